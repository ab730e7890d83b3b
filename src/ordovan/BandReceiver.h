#pragma once
// What the measuring processes (the sweep and the signal measurement) share
// about the receiver of a band: holding it for the process and giving it
// back, the check that nobody else changed its settings between a
// measurement's set-up and its data, and the warning about an AC-coupled
// input at low frequencies. Plain functions over the process's test; they
// run on the sequence worker, where the processes command the receiver.

#include "platform/String.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class CBand;
class CEMIReceiver;
class CProcess;
class CReceiverHold;
class CReceiverState;
class CSession;
class CSignalPath;

namespace band_receiver
{
// Whether the test finds every device of the path's enabled links
// (CSignalPath::pGetLinkWithoutDevice). When it does not, the user is told
// the path and the device by name (11018, stop icon) and the caller measures
// nothing on the path: a path is never measured with one of its devices'
// corrections left out.
bool bPathDevicesFound(CSession& session, CSignalPath& path);
// The receiver of the band's signal path in the process's test, held for
// the process without waiting (hold keeps the hold, a command's, which
// closes the connection at its end: devices/ReceiverHold.h; a hold of the
// process on that receiver that hold keeps already, the sweep's cutting's,
// becomes the band's). Null, after telling the
// user, when the test has no such path (11009, stop icon), a device of the
// path is found nowhere (11018, stop icon, bPathDevicesFound), the path has no
// receiver (11010, stop icon, when the path says so) or another party holds
// it (11008 with busyIcon); then nothing is done to the receiver. The hold
// asks the asset server to watch the run's data calls. With
// savedState (a hold in the middle of a band, which meets a receiver
// connected anew), the receiver is set to that state and saves it, so that
// the band's closing restore finds it. Any failure on the way gives null,
// and a hold taken is given back first.
CEMIReceiver* pClaim(CProcess& process, const CBand& band, unsigned int busyIcon,
                     CReceiverState* savedState, std::unique_ptr<CReceiverHold>& hold);
// Ends the process's hold on the receiver, which closes its connection; the
// pointers then forget them. Nothing when there is no hold.
void GiveBack(std::unique_ptr<CReceiverHold>& hold, CEMIReceiver*& receiver);
// The receiver's count of changed settings (none when its driver does not
// count) and of the changes this program made over its connection, read
// before a measurement's set-up (the receiver is connected first, so that a
// connect's own changes come before it): what CheckSettingsKept compares
// after the data. No count when the asset server watches the data calls of
// the process's hold (pClaim asks it to): the server then refuses those that
// meet changed settings (told with 11291 by the receiver), so neither
// reading is made.
struct SettingsMark
{
    std::optional<std::uint64_t> count;
    std::uint64_t own = 0;
};
SettingsMark MarkSettings(CEMIReceiver& receiver, const CReceiverHold* hold);
// After a measurement's data: when the receiver's settings changed since the
// mark more often than this program changed them (its set-up), somebody
// else changed them and the data are not the set-up's; says so (11291) and
// throws CUserException, which stops the run before the data are stored
// (what was stored before stays). A failing receiver call throws as it does.
void CheckSettingsKept(CEMIReceiver& receiver, const SettingsMark& mark);
// Warns of the amplitude errors an AC-coupled input of the model makes below
// 100 kHz (10 MHz for the model family ZR-Z2203R) when the measurement
// starts at startFreq() Hz on an input whose lowest frequency is inputLow
// Hz: once while pending holds (it is cleared when the warning shows), and
// not at all when the user turned the warning off. startFreq is called only
// when the warning may still show. Each library keeps its own pending flag.
void WarnOfInputCoupling(std::atomic<bool>& pending, const CString& model,
                         const std::function<double()>& startFreq, double inputLow);
} // namespace band_receiver
