// The road of a sweep from the main window, with the program's own dialogs
// over a real test on the simulated receiver: the Sweep command, "Run" on
// the sweep sheet, the test-in-progress dialog shown and following the run,
// the trace growing in the graph, the worker's end reaching the main window
// and the dialog closing itself. The dialogs are reached as widgets with
// their control ids (this file sees the graph's headers, whose colour type
// the dialogs' base does not share).

#include "devices/EMIReceiver.h"
#include "devices/SignalPath.h"
#include "drivers/SimulatorControl.h"
#include "korbelhost/KorbelObject.h"
#include "mainapp/GraphListView.h"
#include "ordovan/Band.h"
#include "ordovan/Session.h"
#include "platform/MessageQueue.h"
#include "processes/rangor/CompositeSweepProcess.h"
#include "testsupport/QtTestSupport.h"
#include "testsupport/SimulatedMainWindowFixture.h"
#include "testsupport/SimulatedSweepTest.h"
#include "toolwell/UserMessages.h"
#include "vistal/ui/graph/CompositeTraceView.h"
#include "widgery/ui/QtText.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

namespace
{
// The test-in-progress dialog's Pause button.
constexpr int IDC_PAUSE = 1429;

class MainWindowRoad : public SimulatedMainWindowFixture<>
{
protected:
    // Simulated time at half of real time: the sweep takes a second or two,
    // segment by segment.
    MainWindowRoad() : SimulatedMainWindowFixture("[Simulator]\nTime Scale=0.5\n") {}

    void SetUp() override
    {
        SimulatedMainWindowFixture::SetUp();
        // The receiver as the library keeps the simulated one, so that
        // handing it to its front panel sends it nothing.
        simulated_sweep::Build(*m_app->m_pSession).pReceiver->SetModel("ZR-Simulator");
    }
    void TearDown() override
    {
        if (m_held)
        {
            m_held.reset();
            m_setup.server->ReleaseAssetByName("Rx");
        }
        SimulatedMainWindowFixture::TearDown();
    }

    // The points the main graph draws: those of its subsets that hold a value.
    int nGraphPoints()
    {
        const CGraph& graph = Graph().GetMainGraph();
        const int points = graph.nGetInt(GRAPH_PROP_POINTS);
        std::vector<float> y(static_cast<size_t>(points));
        int shown = 0;
        for (int subset = 0; subset < graph.nGetInt(GRAPH_PROP_SUBSETS); ++subset)
        {
            std::fill(y.begin(), y.end(), NOVAL);
            graph.GetSubsetYData(y.data(), subset, points);
            shown += static_cast<int>(
                std::count_if(y.begin(), y.end(), [](float v) { return v != NOVAL; }));
        }
        return shown;
    }
    CCompositeTraceView& Graph() { return *Frame().pGetGraphListView()->pGetGraphView(); }

    // The simulator's calls from now on, in order (the test holds a use of
    // the pooled driver until its end).
    ISimulatorControl* Record()
    {
        EXPECT_EQ(m_setup.server->GetAssetByName("Rx", m_held), AS_S_OK);
        auto* control = QueryKorbelInterface<ISimulatorControl>(*m_held);
        control->SetRecording(true);
        return control;
    }

    std::shared_ptr<IKorbelObject> m_held;
};
} // namespace

TEST_F(MainWindowRoad, SweepRunsWithItsDialogUntilTheDialogClosesItself)
{
    // "Run" on the sweep sheet once it shows, over 30 to 300 MHz in
    // segments of 10 MHz.
    QTimer::singleShot(0,
                       []
                       {
                           QWidget* sheet = QApplication::activeModalWidget();
                           ASSERT_NE(sheet, nullptr);
                           sheet->findChild<QPushButton*>(QString::number(IDOK))->click();
                       });
    CSession& test = *m_app->m_pSession;
    auto* sweep = new CCompositeSweepProcess;
    test.SetInteractiveCompositeSweep(sweep);
    sweep->SetOutputTraceName("Scan");
    CBand& band = sweep->GetDefaultBand();
    band.SetStartFreq(30e6);
    band.SetStopFreq(300e6);
    band.SetAutoSegmentSize(false);
    band.SetSegmentSize(10e6);
    ISimulatorControl* simulator = Record();
    ASSERT_TRUE(Frame().OnCommand(CMainFrame::ID_TEST_SWEEP));

    auto* dialog = dynamic_cast<QWidget*>(Frame().m_pTestDlg);
    ASSERT_NE(dialog, nullptr);
    const QPointer<QWidget> held(dialog);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(FromQString(dialog->windowTitle()), "Sweep Control");
    // A window of the main window's own, which keeps it above itself.
    EXPECT_TRUE(dialog->isWindow());
    EXPECT_EQ(dialog->parentWidget(), &Frame());

    // The worker's first act waits for the main window to take its
    // "Starting execution...", so a pause asked for now meets the worker's
    // first check, after the first segment: the graph then shows that
    // segment alone, whatever the load on the machine.
    test.Pause();
    const auto queue = CMessageQueue::Current();
    auto deliver = [&queue]
    {
        queue->DeliverPending();
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    std::vector<int> points{nGraphPoints()};
    const auto paused = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!test.pGetSequence()->bIsPaused() && std::chrono::steady_clock::now() < paused)
    {
        deliver();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_TRUE(test.pGetSequence()->bIsPaused());
    // What the worker posted before it paused: the dialog's buttons and the
    // redraw after the segment.
    deliver();
    points.push_back(nGraphPoints());
    ASSERT_TRUE(held);
    const bool pauseOn = ui_test::pFindControl<QPushButton>(held.data(), IDC_PAUSE)->isEnabled();
    test.Start();

    // The rest of the sweep, the graph's points as they grow.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (held && std::chrono::steady_clock::now() < end)
    {
        deliver();
        if (const int n = nGraphPoints(); n != points.back())
            points.push_back(n);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_FALSE(held) << "the dialog closes itself after the run";
    EXPECT_TRUE(pauseOn);
    EXPECT_GE(points.size(), 3u) << "the trace grows segment by segment";
    for (size_t i = 1; i < points.size(); ++i)
        EXPECT_GT(points[i], points[i - 1]);
    EXPECT_EQ(Frame().m_pTestDlg, nullptr);
    EXPECT_FALSE(test.pGetSequence()->bIsRunning());
    EXPECT_EQ(Frame().nGetRunState(), CMainFrame::RUN_IDLE);
    // The dialog closes on the finished status; the worker posts its 35067
    // after that, as its last act, so it is awaited by joining the worker
    // and delivering what it posted.
    test.pGetSequence()->StopAndWait();
    queue->DeliverPending();
    // The worker's 35067 reached the main window, which took the receiver
    // back for its front panel: looking the path's receiver up connects
    // nothing, and the simulated receiver has no front panel to give back,
    // so no connection of either thread stands after the run.
    const std::vector<SimulatorCall> calls = simulator->GetRecordedCalls();
    auto last = [&](const char* operation)
    {
        long at = -1;
        for (size_t i = 0; i < calls.size(); ++i)
            if (calls[i].sOperation == operation)
                at = static_cast<long>(i);
        return at;
    };
    EXPECT_GT(last("GetTrace"), 0);
    RCV_FAIL_CODE code = RCV_FAIL_CODE_NO_RECEIVER;
    CSignalPath* path = test.pGetActivePath();
    ASSERT_NE(path, nullptr);
    CEMIReceiver* receiver = path->pGetReceiver(test.pGetResources(), code);
    ASSERT_NE(receiver, nullptr);
    EXPECT_FALSE(receiver->IsConnected());
    EXPECT_TRUE(ui_test::Messages().GetIds().empty())
        << ::testing::PrintToString(ui_test::Messages().GetIds()) << " "
        << (ui_test::Messages().GetTexts().empty() ? "" : ui_test::Messages().GetTexts()[0].str());
}
