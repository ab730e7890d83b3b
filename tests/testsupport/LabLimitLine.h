#pragma once
// The limit line of a lab's test whose label the sweep trace's label meets:
// "Class X Radiated" (short name "Class X", margin -6 dB), 40 dBuV at 30 MHz
// up to its highest point, 47 dBuV at 48 MHz, where the simulated receiver's
// strongest emitter peaks at 45 dBuV, and down to 40 dBuV at 1 GHz. Added to
// the test's limit lines (made when the test has none) and told to the main
// window as the setup tree tells an added node, so that the graph shows it.
// Header-only; main thread only.

#include "devices/TestResourceFolder.h"
#include "mainapp/MainFrame.h"
#include "ordovan/Session.h"
#include "support/LimitLine.h"
#include "support/Segment.h"
#include "support/TreeNode.h"

namespace lab_limit_line
{
inline constexpr const char* NAME = "Class X Radiated";

inline CLimitLine* pAddShown(CMainFrame& frame, CSession& test)
{
    if (!test.pGetLimitLines())
    {
        auto* limits = new CTestResourceFolder;
        limits->SetName("Limit Lines");
        test.SetLimitLines(limits);
    }
    auto* line = new CLimitLine(NAME, "Class X", INTERPOLATION_LOG, INTERPOLATION_LINEAR, FREQ_MHZ,
                                AMP_DBUV, 0);
    // The type of the library's limit lines, which the window shows.
    line->SetType(360);
    line->SetMargin(-6);
    line->Insert(CSegment(30.0, 40.0f, 48.0, 47.0f));
    line->Insert(CSegment(48.0, 47.0f, 1000.0, 40.0f));
    if (test.Insert(line) != line)
        return nullptr;
    TREENODE_PAIR added{test.pGetLimitLines(), line};
    frame.SendMessage(WM_TREENODE_ADDED, 0, reinterpret_cast<LPARAM>(&added));
    return line;
}
} // namespace lab_limit_line
