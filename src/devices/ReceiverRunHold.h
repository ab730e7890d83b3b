#pragma once
// CReceiverRunHold: a run's hold on a receiver its bands and steps measure
// on, from the run's start to its end (devices/ReceiverHold.h states the
// rule). It takes no connection: it keeps the control of the device's
// driver object at the asset server, so that between the run's bands and
// steps, at its prompts and in its pauses other programs' calls that change
// the instrument are refused, while this program's own operations (the
// run's bands, the main window's commands in a pause) take the device as
// usual, taking nothing at the server again. While it lives the device
// counts as held for a run, held at the server or not. It asks for the
// watch of this program's data calls once, with its take (one wait for
// both), for the whole run; at its end it gives the control back, waiting,
// and the use without waiting for the server's answer. When it has the
// control it is told when that server ends (the bus's notice of its
// departure, IServerEnd: nothing is asked of the server), so that the run
// stops at once instead of going on without the control at the new server
// that the next call would start.
//
// Data: the device, the control at the server and the watch of its end.
// Not copyable; made and ended on any one thread.

#include "devices/ServerControl.h"

#include <functional>

class CAutoDevice;
class IServerEnd;

class CReceiverRunHold
{
public:
    // When it has the control at the server, onServerEnd (when given) is
    // called once if that server ends while the hold has it: on the bus's
    // event thread (it returns soon and throws nothing), or at once when the
    // server has ended already. Never once the hold has ended.
    CReceiverRunHold(CAutoDevice& device, std::function<void()> onServerEnd = {});
    ~CReceiverRunHold();
    CReceiverRunHold(const CReceiverRunHold&) = delete;
    CReceiverRunHold& operator=(const CReceiverRunHold&) = delete;

    CAutoDevice& GetDevice() const { return m_device; }
    // The control at the server is the run's.
    bool bHeld() const { return m_serverControl.bTaken(); }
    // Another program had the control when the hold was taken: it holds
    // nothing at the server (a later try may hold).
    bool bRefused() const { return m_bRefused; }
    // The server watches this program's data calls on the device until the
    // control ends: those that meet settings somebody else changed since
    // their set-up are refused (AS_E_STATECHANGED, which the device tells
    // with 11291, the run's stop). The watch covers every data call of this
    // program on the device meanwhile: outside the run's bands, in its
    // pause above all, a dialog's or a command's data call (a marker or a
    // trace read) is refused so too when the settings are not those this
    // program's own calls left. False in the process, with an older server
    // (no control) and with one of an earlier build (control without the
    // watch): the run then reads the count itself.
    bool bWatched() const { return m_serverControl.bWatched(); }

private:
    CAutoDevice& m_device;
    bool m_bRefused = false;
    CServerControl m_serverControl;
    // The watch of the server's end, and its number.
    IServerEnd* m_pServerEnd = nullptr;
    long m_lEndWatch = 0;
};
