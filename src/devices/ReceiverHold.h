#pragma once
// CReceiverHold: the one way code takes an automated device (a receiver) for
// itself, and gives back exactly what it took when it ends.
//
// An operation's hold (a run's band, a receiver command, a request of the
// test, a form's call, Check Device, the signal path's correction send, the
// hand-back) makes its owner the device's controller (pSetControllingObject),
// waiting at most the time given for another thread's hold to end. It holds
// only when the owner is the controller afterwards on this thread: while
// another object controls the device (an operation of another thread, or
// one of this thread that is waiting for a call), it holds nothing and
// leaves the device alone. Takes of one owner are counted, so a hold inside
// another hold of the same owner gives back its own take only. While an
// operation's hold holds, it also has the control of the device's driver
// object at the asset server, through a use of the object of its own taken
// with it: other programs' changes are refused for as long as the hold
// lives, whether the device was connected before, connects under the hold
// or lets its connection go.
//
// A run's hold (AT_SERVER) keeps the control at the asset server alone, from
// the run's start to its end, through a use of the device's driver object of
// its own, as an operation's hold has it, but without the control lock:
// between the run's bands and steps, at its prompts and in its pauses, other
// programs' calls that change the instrument are refused, while this
// program's own operations (the run's bands, the main window's commands in
// a pause) take the device as usual.
//
// Both: a server without control (in the process, or one that does not know
// it) or one whose control another program has (which then refuses the
// device's calls that change the instrument) leaves nothing held at the
// server: the use is given back at once. The control is counted per program at the server, so the
// holds of one program nest there too. A server that ended while the hold
// lived is not reached for again at its end (which would only start a new
// one).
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
    // Another program had the control at the server when the hold was
    // taken: a run's hold then holds nothing (a later try may hold).
    bool bRefused() const { return m_bRefused; }
    // A run's hold that has the control at the asset server asks the server
    // to watch this program's data calls on the device until the control
    // ends: those that meet settings somebody else changed since their
    // set-up are then refused (AS_E_STATECHANGED, which the device tells
    // with 11291, the run's stop). Only a run asks: a dialog's or a
    // command's call is never refused so. Nothing when the hold has no
    // control at the server.
    void WatchSettings();
    // The server watches this hold's data calls (WatchSettings was
    // answered), so a run needs no reading of the count of its own. False in
    // the process, with an older server (no control) and with one of an
    // earlier build (control without the watch): the run reads the count.
    bool bHeldAtServer() const { return m_serverControl.bWatched(); }
    CAutoDevice& GetDevice() const { return m_device; }
    // Gives back what the hold took, now; nothing when it holds nothing.
    void GiveBack();

private:
    // Takes a use of the device's driver object and the control over it;
    // keeps the use only when the control was taken.
    void TakeAtServer();

    CAutoDevice& m_device;
    CObject* m_pOwner = nullptr;
    bool m_bHeld = false;
    bool m_bRefused = false;
    // Its asset name, its use of the driver object and the control taken
    // over it.
    CString m_sAsset;
    std::shared_ptr<IKorbelObject> m_pObject;
    CServerControl m_serverControl;
};
