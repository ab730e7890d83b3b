#pragma once
// The run gate where a test's traces and signals are changed. The test's
// trace and signal changes (CSession::Insert, bRemove, bDelete, Delete,
// DeleteAmbients, GetReceiverTrace) and the rename of a trace pass through
// bRefuseChange, so that no view, command or button reaches the data of an
// active run, whether or not it asked CSession::bMayEdit first: the run's own
// worker thread always passes; any other caller is refused as by
// CSession::bRefuseEdit (3526 "The test is already running." told to the
// user), and then changes nothing.
// Signals are added while no run works (idle or paused), under the data lock;
// everything else only while no run is active.
//
// User-interface thread, and the run's worker (which always passes).

#include "ordovan/Session.h"

class CCompositeTrace;
class CSequence;

namespace run_gate
{
// Whether the calling thread is the worker of the sequence's run.
bool bIsRunThread(const CSequence& sequence);
// Whether a change of that kind to the test's data must be refused now; a
// refusal has been told to the user.
bool bRefuseChange(const CSession& test, CSession::EDIT_KIND kind);
// Gives a trace of the test the name (the caller has checked that no other
// trace holds it); false when the trace is not the test's or the gate
// refuses.
bool bRenameTrace(CSession& test, CCompositeTrace& trace, const CString& name);
} // namespace run_gate
