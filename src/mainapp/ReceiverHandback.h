#pragma once
// CReceiverHandback: the main window's hand-over of the receiver of the
// test's active signal path. Local loads the test's amplitude corrections and
// first two limit lines into the receiver, switches its marker, correction and
// continuous sweep on and returns it to front-panel control with a bus
// command chosen by its communication library; Remote contacts it (which puts
// it under bus control) and switches its own correction off.
//
// Every operation holds the receiver for the main window without waiting
// (devices/ReceiverHold.h, with this object as the owner: a request's hold
// for each step, and a command's hold that closes the connection at the
// operation's end) and gives it back on every
// way out. While a run of the test works (it is active and not halted in a
// pause), or when another party holds the receiver, the operation does
// nothing to it (the receiver is not even looked up, which would contact
// it). Local leaves alone a receiver that a call of this thread waits for,
// or that another operation of this thread holds: the run's request arrived
// in that call's wait or that operation's box (a sheet connecting to read
// the receiver just after a run, a receiver command), and the receiver
// stays theirs. The request is kept, not dropped: it is made again from
// the thread's event loop once that call has ended (the current test's
// receiver then, with the request's run-ended-in-error flag), so the
// receiver is handed back once even when the sheet is then cancelled; a
// Local that runs meanwhile makes it. A receiver call that fails
// throws to the caller from Local and from SendLimitsAndCorrections; Remote
// ignores it. A kept request made from the event loop has no caller: its
// failure is told there as the main window tells a failure of a run's
// request (reported_handler), and goes no further.
//
// Data: the kept request (and its flag) and whether it is being tried (a
// try that meets a call still waiting, or another operation under way,
// keeps it again for a later try); the run-ended-in-error flag, set from
// WM_RECEIVER_LOCAL and cleared by every return of OnReceiverLocal: while it
// is set, Local shows none of its messages for a missing path, a missing
// receiver or a wrong model. A run's request (so set, and cleared likewise)
// leaves alone, without a word, a receiver whose control another program has
// at the asset server. And whether an operation is under way: one that
// a box of another starts in its event loop (the run's own hand-back request
// arriving meanwhile) does nothing, so that the receiver's hold and its
// connection stay the outer operation's until it ends.
//
// The receiver is held on this thread; a run that ends meanwhile (a stop
// from a box's event loop) touches no hold of another thread.
//
// User-interface thread only (message boxes, the receiver's control lock).

#include "platform/RuntimeClass.h"
#include "platform/String.h"

#include <QObject>

#include <chrono>

class CSession;

class CReceiverHandback : public CObject
{
public:
    // The model of the simulated receiver, which is never sent anything.
    static constexpr const char* SIMULATOR_MODEL = "ZR-Simulator";
    // The communication libraries that select the bus command going local.
    static constexpr const char* TRUMO_LIBRARY = "pnzrvisa32.dll";
    static constexpr const char* GPIB_LIBRARY = "nivisa32.dll";

    // WM_RECEIVER_LOCAL: the flag from bRunEndedInError, then Local.
    void OnReceiverLocalRequest(CSession* pTest, bool bRunEndedInError);
    void OnReceiverLocal(CSession* pTest);
    void SendLimitsAndCorrections(CSession* pTest);
    void OnReceiverRemote(CSession* pTest);

    bool bGetRunEndedInError() const { return m_bRunEndedInError; }
    // A request kept for the end of a receiver call is waiting to be made.
    bool bHandbackPending() const { return m_bPending; }

    // How long a kept request waits before it is tried again when the call
    // it waits for had not yet ended at its first try (a box shown inside
    // that call's wait runs the event loop meanwhile).
    static constexpr std::chrono::milliseconds RETRY_INTERVAL{50};

private:
    void LocalSteps(CSession* pTest);
    void RemoteSteps(CSession* pTest);
    // Keeps the run's request for the end of the receiver call it arrived
    // in and has it tried from the event loop.
    void KeepRequest();
    void TryKeptRequest();

    bool m_bRunEndedInError = false;
    // The command runs for a run's request (WM_RECEIVER_LOCAL, or kept).
    bool m_bRunsHandback = false;
    bool m_bBusy = false;
    bool m_bPending = false;
    bool m_bPendingInError = false;
    bool m_bTrying = false; // the kept request is being tried
    // The context of the kept request's tries: none outlives this object.
    QObject m_tries;
};
