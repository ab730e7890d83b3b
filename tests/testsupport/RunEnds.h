#pragma once
// Whether a run of the window's test ends: the window's messages delivered
// until the sequence no longer runs and the window has taken in the run's
// last status (idle), within a minute. Header-only, for the test programs
// that drive the main window.

#include "mainapp/MainFrame.h"
#include "ordovan/Sequence.h"
#include "ordovan/Session.h"
#include "platform/MessageQueue.h"
#include "testsupport/ChildProcess.h"

#include <chrono>

namespace run_ends
{
inline bool bRunEnds(CMainFrame& frame, CSession& test)
{
    const auto queue = CMessageQueue::Current();
    return bEventually(
        [&]
        {
            queue->DeliverPending();
            return !test.pGetSequence()->bIsRunning() &&
                   frame.nGetRunState() == CMainFrame::RUN_IDLE;
        },
        std::chrono::seconds(60));
}
} // namespace run_ends
