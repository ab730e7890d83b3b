#pragma once
// What the measuring processes (the sweep and the signal measurement) share
// about the receiver of a band: claiming it for the process and giving it
// back, and the warning about an AC-coupled input at low frequencies. Plain
// functions over the process's test; they run on the sequence worker, where
// the processes command the receiver.

#include "platform/String.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>

class CBand;
class CEMIReceiver;
class CProcess;
class CReceiverState;

namespace band_receiver
{
// The receiver of the band's signal path in the process's test, claimed for
// the process without waiting. Null, after telling the user, when the test
// has no such path (11009, stop icon), the path has no receiver (11010, stop
// icon, when the path says so) or another party holds it (11008 with
// busyIcon); then nothing is done to the receiver. With savedState (a claim
// in the middle of a band, which meets a receiver connected anew), the
// receiver is set to that state and saves it, so that the band's closing
// restore finds it. Any failure on the way gives null, and a claim made is
// given back first.
CEMIReceiver* pClaim(CProcess& process, const CBand& band, unsigned int busyIcon,
                     CReceiverState* savedState);
// Gives up the process's claim and disconnects the receiver, which the
// pointer then forgets. Nothing when it is null.
void GiveBack(CProcess& process, CEMIReceiver*& receiver);
// The receiver's count of changed settings, read after a measurement's
// set-up (none when its driver does not count): the mark that
// CheckSettingsKept compares after the data.
std::optional<std::uint64_t> SettingsMark(CEMIReceiver& receiver);
// After a measurement's data: when anyone changed the receiver's settings
// since the mark, the data are not the set-up's; says so (11291) and throws
// CUserException, which stops the run before the data are stored (what was
// stored before stays). A failing receiver call throws as it does.
void CheckSettingsKept(CEMIReceiver& receiver, const std::optional<std::uint64_t>& mark);
// Warns of the amplitude errors an AC-coupled input of the model makes below
// 100 kHz (10 MHz for the model family ZR-Z2203R) when the measurement
// starts at startFreq() Hz on an input whose lowest frequency is inputLow
// Hz: once while pending holds (it is cleared when the warning shows), and
// not at all when the user turned the warning off. startFreq is called only
// when the warning may still show. Each library keeps its own pending flag.
void WarnOfInputCoupling(std::atomic<bool>& pending, const CString& model,
                         const std::function<double()>& startFreq, double inputLow);
} // namespace band_receiver
