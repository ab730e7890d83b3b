#pragma once
// CReceiverHold: the one way code takes an automated device (a receiver) for
// itself, and gives back exactly what it took when it ends.
//
// An operation's hold (a run's band, a receiver command, a request of the
// test, the signal path's correction send, the hand-back) makes its owner the
// device's controller (pSetControllingObject), waiting at most the time given
// for another thread's hold to end. It holds only when the owner is the
// controller afterwards on this thread: while another object controls the
// device (an operation of another thread, or one of this thread that is
// waiting for a call), it holds nothing and leaves the device alone. Takes
// of one owner are counted, so a hold inside another hold of the same owner
// gives back its own take only. While a hold holds and the device is
// connected on its thread, the device has the control of its driver object
// at the asset server too, so other programs' changes are refused.
//
// A run's hold (AT_SERVER) keeps the control at the asset server alone, from
// the run's start to its end, through a use of the device's driver object of
// its own: between the run's bands and steps, at its prompts and in its
// pauses, other programs' calls that change the instrument are refused,
// while this program's own operations (the run's bands, the main window's
// commands in a pause) take the device as usual. A server without control
// (in the process, or one that does not know it) or one whose control
// another program has leaves nothing held: the use is given back at once.
// A server that ended while the hold lived is not reached for again at its
// end (which would only start a new one).
//
// Data: the device, the owner, what was taken. Not copyable. An operation's
// hold is made and ended on one thread (the control lock is given back only
// by the thread that took it); a run's hold on any one thread.

#include "devices/ServerControl.h"
#include "platform/String.h"

#include <memory>

class CAutoDevice;
class CObject;
class IKorbelObject;

class CReceiverHold
{
public:
    struct AtServer
    {
    };
    static constexpr AtServer AT_SERVER{};

    // An operation's hold for owner (see above).
    CReceiverHold(CAutoDevice& device, CObject* owner, unsigned long timeout = 0);
    // A run's hold at the asset server (see above).
    CReceiverHold(CAutoDevice& device, AtServer);
    ~CReceiverHold();
    CReceiverHold(const CReceiverHold&) = delete;
    CReceiverHold& operator=(const CReceiverHold&) = delete;

    bool bHeld() const { return m_bHeld; }
    // A run's hold that holds nothing because another program had the
    // control when it was taken (a later try may hold).
    bool bRefused() const { return m_bRefused; }
    CAutoDevice& GetDevice() const { return m_device; }
    // Gives back what the hold took, now; nothing when it holds nothing.
    void GiveBack();

private:
    CAutoDevice& m_device;
    CObject* m_pOwner = nullptr;
    bool m_bHeld = false;
    bool m_bRefused = false;
    // A run's hold: its asset name, its use of the driver object and the
    // control taken over it.
    CString m_sAsset;
    std::shared_ptr<IKorbelObject> m_pObject;
    CServerControl m_serverControl;
};
