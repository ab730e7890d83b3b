// A run posts the main window the trace it shows and the signals it measured
// anew; the window delivers them later, when the test may have let them go
// and freed them (a run that ended, then Clear Test Data or a closed test).
// The window touches only what the test still holds.

#include "lexicon/Lexicon.h"
#include "mainapp/GraphListView.h"
#include "mainapp/MainAppApp.h"
#include "mainapp/MainFrame.h"
#include "ordovan/CompositeTrace.h"
#include "ordovan/Session.h"
#include "ordovan/Signal.h"
#include "ordovan/SignalList.h"
#include "ordovan/UndoManager.h"
#include "platform/MessageQueue.h"
#include "testsupport/ConfigHome.h"
#include "testsupport/QuietShellSteps.h"
#include "testsupport/RecordingUserMessages.h"
#include "vistal/ui/graph/CompositeTraceView.h"
#include "vistal/ui/signallist/SignalListView.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <thread>
#include <vector>

class RunPostsTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(LexSetLanguage("ENU")); }
    void SetUp() override
    {
        // The signal list below the graph, as the program has it.
        CGraphListView::SetListPaneMaker([](QWidget* pParent)
                                         { return new CSignalListView(pParent); });
        m_app.emplace(&m_steps);
        ASSERT_TRUE(m_app->InitInstance());
    }
    void TearDown() override
    {
        m_app->ExitInstance();
        m_app.reset();
        CGraphListView::SetListPaneMaker({});
    }
    CMainFrame& Frame() { return *m_app->pGetMainFrame(); }
    CSession& Test() { return *m_app->m_pSession; }

    ConfigHome m_config;
    CRecordingUserMessages m_messages;
    QuietShellSteps m_steps;
    std::optional<CMainAppApp> m_app;
};

TEST_F(RunPostsTest, APostedTraceOrSignalIsTouchedOnlyWhileTheTestHoldsIt)
{
    CCompositeTraceView* graph = Frame().pGetGraphListView()->pGetGraphView();
    ASSERT_NE(graph, nullptr);
    const auto shown = [graph](const CCompositeTrace* trace)
    { return graph->LocateSubsetInfo(trace, CCompositeTraceView::SUBSET_TRACE, nullptr); };
    std::vector<CCompositeTrace*> traces;
    std::vector<CSignal*> signals;
    for (double freq : {50e6, 60e6})
    {
        const CString name = freq == 50e6 ? "Kept" : "Gone";
        traces.push_back(Test().Insert(new CCompositeTrace(name, 0, TRACETYPE_MEASURED, 0, 0)));
        signals.push_back(Test().Insert(new CSignal(freq, 10.0f)));
        Frame().PostMessage(WM_SHOW_TRACE, 0, reinterpret_cast<LPARAM>(traces.back()));
        Frame().PostMessage(WM_SIGNAL_UPDATED, 0, reinterpret_cast<LPARAM>(signals.back()));
    }
    const CCompositeTrace* gone = traces[1];
    ASSERT_TRUE(Test().bRemove(traces[1]));
    delete traces[1];
    Test().Delete(signals[1]);
    Test().pGetUndoMgr()->ClearStack();

    // Under AddressSanitizer: nothing freed is read.
    QApplication::processEvents();
    CMessageQueue::Current()->DeliverPending();
    EXPECT_TRUE(shown(traces[0]));
    EXPECT_FALSE(shown(gone));
    EXPECT_TRUE(m_messages.GetTexts().empty());
}

// The run's notices reach the list in one delivery of the window's queue: the
// list follows them once the last is handled, in that delivery, not at the
// event loop's next turn, and a burst is followed in one pass, not in one
// for each notice.
TEST_F(RunPostsTest, TheListFollowsTheRunsNoticesOnceTheLastOfThemIsHandled)
{
    auto* view = dynamic_cast<CSignalListView*>(Frame().pGetGraphListView()->pGetListPane());
    ASSERT_NE(view, nullptr);
    // The window is not shown, so that no paint makes a pass wait for the
    // frame after it.
    ASSERT_FALSE(view->isVisible());
    std::vector<CSignal*> signals;
    for (double freq : {40e6, 50e6, 60e6, 70e6})
        signals.push_back(Test().Insert(new CSignal(freq, 10.0f)));
    // A pass is spaced after the last by that pass's length: each round
    // starts once the last pass, timed around it, has surely been made up.
    using Clock = std::chrono::steady_clock;
    Clock::time_point passStart = Clock::now();
    view->FollowNotices();
    Clock::time_point passEnd = Clock::now();
    ASSERT_EQ(view->Grid().GetRowCount(), signals.size());
    const auto measure = [&](const std::vector<std::size_t>& which, float amp)
    {
        for (std::size_t i : which)
        {
            {
                std::unique_lock lock(*Test().pGetSignalList()->pGetLock());
                signals[i]->SetPeakAmp(amp);
            }
            Frame().PostMessage(WM_SIGNAL_UPDATED, 0, reinterpret_cast<LPARAM>(signals[i]));
        }
    };
    const auto peakShown = [&](std::size_t i)
    {
        CListSettings settings;
        view->GetSettings(settings);
        int column = -1;
        EXPECT_TRUE(settings.bGetColumnNameIndex(COL_PEAK, column));
        return view->Grid()
            .GetShownText(view->GetRowForSignal(signals[i]), static_cast<unsigned long>(column + 1))
            .toStdString();
    };

    for (const auto& [which, amp] :
         std::vector<std::pair<std::vector<std::size_t>, float>>{{{0, 1, 3}, 30.0f}, {{2}, 40.0f}})
    {
        std::vector<std::string> before;
        for (std::size_t i = 0; i < signals.size(); ++i)
            before.push_back(peakShown(i));
        const unsigned long passes = view->nGetPassCount();
        std::this_thread::sleep_until(passEnd + (passEnd - passStart));
        measure(which, amp);
        passStart = Clock::now();
        CMessageQueue::Current()->DeliverPending();
        passEnd = Clock::now();
        EXPECT_FALSE(view->bNoticesPending());
        EXPECT_EQ(view->nGetPassCount(), passes + 1);
        for (std::size_t i = 0; i < signals.size(); ++i)
            EXPECT_EQ(peakShown(i) != before[i],
                      std::find(which.begin(), which.end(), i) != which.end())
                << i;
    }
}
