#pragma once
// The run state that the main window's command states and refusals follow.
// The window's own run state (CMainFrame::nGetRunState) is the last one the
// run's status records brought, and the first of them arrives only some time
// after Start; the test knows at once. While the open test's run is active,
// from the moment Start is asked until it has ended, this is running or
// paused as the test itself says; otherwise the window's own state.
//
// User-interface thread only.

class CMainFrame;

int nTestRunState(const CMainFrame& frame);
