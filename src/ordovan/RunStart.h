#pragma once
// Starting a new run of a test from the user interface: the run-halted event
// is reset first, so that a run which ends before its starter waits for it
// keeps its end signal; a test that cannot be read for the run is reported
// to the user in a message box and the run does not start. Main thread only.

class CSession;
class QWidget;

namespace run_start
{
// Resets the test's run-halted event and starts the test; false (after
// telling the user, over pParent) when it cannot start.
bool bStartNewRun(CSession& session, QWidget* pParent);
} // namespace run_start
