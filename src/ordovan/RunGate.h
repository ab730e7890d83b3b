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
// The same holds for the test's signal list, whoever calls it, and for
// putting back what the undo manager holds.
//
// Every other node of a test (its sequence with the steps, bands and process
// settings, limit lines, equipment with the automated devices' connection
// settings, signal paths and their corrections, the folders that hold them,
// and the copies its links embed, which hang below their link) asks the
// gate through CTreeNode's change gate, which this library installs: the
// node classes' mutators and the folders' insertions, removals,
// replacements and moves ask CTreeNode::bChangeRefused before they change
// anything, and a refusal changes nothing. The signal list node itself
// counts as the signal-list cells (allowed while paused). So does every
// node of the resource library that the open test's active run reads
// through a link without a copy (CSession::bRunReadsLibraryNode), and the
// library folders on the way down to it.
// The user is told 3526 once for all the refusals one user action meets:
// the next refusal on that thread is told again once the thread has gone
// back to its message loop.
//
// Missed roads. A check finds changes that passed no gate: every tree node of
// a test (or of the library, where the test's run reads it) marked changed
// and every change of its signal list or traces during
// an active run, by a thread other than the run's worker and beyond what a
// paused run allows, is a breach told to the breach handler. The check is
// off unless a handler is installed, or the program was built with
// EMI_RUN_GATE_CHECK (the test build), where a breach without a handler
// ends the program with its description.
//
// User-interface thread, and the run's worker (which always passes).

#include "ordovan/Session.h"

#include <functional>
#include <string>

class CCompositeTrace;
class CSequence;

namespace run_gate
{
// Whether the calling thread is the worker of the sequence's run.
bool bIsRunThread(const CSequence& sequence);
// The change gate of the test's nodes (installed as CTreeNode's): whether a
// change of node must be refused now; with tell, a refusal has been told
// (once for the user action, see above).
bool bRefuseNodeChange(const CTreeNode& node, bool tell);
// While one lives, the calling thread's changes of a test pass the gate
// and are no breach: the test's own bookkeeping, which leaves the data a run
// reads as it was (a save embeds copies of the test's resources for the
// file and takes them out again). One thread, nested scopes allowed.
class CBookkeeping
{
public:
    CBookkeeping();
    ~CBookkeeping();
    CBookkeeping(const CBookkeeping&) = delete;
    CBookkeeping& operator=(const CBookkeeping&) = delete;
};
// Whether a change of that kind to the test's data must be refused now; a
// refusal has been told to the user.
bool bRefuseChange(const CSession& test, CSession::EDIT_KIND kind);
// As above for the test the node belongs to (CSession::pGetTestOf); false
// for a node of no test.
bool bRefuseChange(const CTreeNode& node, CSession::EDIT_KIND kind);
// Gives a trace of the test the name (the caller has checked that no other
// trace holds it) and marks the trace and the test modified; false when the
// trace is not the test's or the gate refuses.
bool bRenameTrace(CSession& test, CCompositeTrace& trace, const CString& name);
// Puts the trace's name label at x (Hz), y (dBm; dB for an A-B trace), as a
// drop of the label on the graph does, and marks the trace and the test
// modified when it moved; false when the trace is not the test's or the gate
// refuses.
bool bPlaceTraceLabel(CSession& test, CCompositeTrace& trace, double x, double y);

// Told of each breach, with what was changed.
using BreachHandler = std::function<void(const std::string& what)>;
// Installs the breach handler (an empty one: none) and returns the one
// before. Set it while no run is active.
BreachHandler SetBreachHandler(BreachHandler handler);
// A change of that kind to the test's data is being made now by the calling
// thread: a breach when the gate would refuse it (without telling anyone).
void NoteChange(const CSession& test, CSession::EDIT_KIND kind, const char* what);
// A tree node was marked changed (CTreeNode's change watch): a breach when
// it lies under a test (its signal list as EDIT_SIGNAL_CELLS, every other
// node but the test itself as EDIT_TEST), or is a library node the open
// test's run reads (as EDIT_TEST), and the gate would refuse that.
void NoteNodeChange(const CTreeNode& node);
} // namespace run_gate
