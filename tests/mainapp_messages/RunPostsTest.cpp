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
#include "ordovan/UndoManager.h"
#include "platform/MessageQueue.h"
#include "testsupport/ConfigHome.h"
#include "testsupport/QuietShellSteps.h"
#include "testsupport/RecordingUserMessages.h"
#include "vistal/ui/graph/CompositeTraceView.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

class RunPostsTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(LexSetLanguage("ENU")); }
    void SetUp() override
    {
        m_app.emplace(&m_steps);
        ASSERT_TRUE(m_app->InitInstance());
    }
    void TearDown() override
    {
        m_app->ExitInstance();
        m_app.reset();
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
