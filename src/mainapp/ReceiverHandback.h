#pragma once
// CReceiverHandback: the main window's hand-over of the receiver of the
// test's active signal path. Local loads the test's amplitude corrections and
// first two limit lines into the receiver, switches its marker, correction and
// continuous sweep on and returns it to front-panel control with a bus
// command chosen by its communication library; Remote contacts it (which puts
// it under bus control) and switches its own correction off.
//
// Every operation claims the receiver for the main window without waiting
// (CReceiverClaim, with this object as the controller) and gives the claim
// back on every way out. While a run of the test works (it is active and not
// halted in a pause), or when another party holds the receiver, the
// operation does nothing to it (the receiver is not even looked up, which
// would contact it). Local does nothing at once to a receiver that a call of
// this thread waits for: the run's request arrived in that call's wait (a
// sheet connecting to read the receiver just after a run), and the
// connection stays the call's; the request is kept and Local is done once
// that call has ended (the thread back in an event loop), never dropped. A receiver call that fails
// throws to the caller from Local and from SendLimitsAndCorrections; Remote
// ignores it.
//
// Data: the run-ended-in-error flag, set from WM_RECEIVER_LOCAL and cleared by
// every return of OnReceiverLocal (a kept request keeps its own copy): while
// it is set, Local shows none of its messages for a missing path, a missing
// receiver or a wrong model. Whether an operation is under way: one that a
// box of another starts in its event loop (the run's own hand-back request
// arriving meanwhile) does nothing, so that the receiver's claim and this
// thread's connection to it stay the outer operation's until it ends. And
// the context of the kept requests' timers.
//
// The receiver is connected on this thread and released by it; a run that
// ends meanwhile (a stop from a box's event loop) lets go only of what its
// worker connected.
//
// User-interface thread only (message boxes, the receiver's control lock).

#include "platform/RuntimeClass.h"
#include "platform/String.h"

#include <QObject>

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

private:
    void LocalSteps(CSession* pTest);
    // Keeps Local, with the flag as it stands, until a waiting call ends.
    void DeferLocal();
    void RemoteSteps(CSession* pTest);

    bool m_bRunEndedInError = false;
    bool m_bBusy = false;
    // The context of a kept Local: it goes with this object.
    QObject m_deferred;
};
