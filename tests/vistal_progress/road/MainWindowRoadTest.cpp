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
#include "ordovan/Sequence.h"
#include "ordovan/Session.h"
#include "platform/MessageQueue.h"
#include "processes/rangor/CompositeSweepProcess.h"
#include "testsupport/ChildProcess.h"
#include "testsupport/QtTestSupport.h"
#include "testsupport/SimulatedMainWindowFixture.h"
#include "testsupport/SimulatedSweepTest.h"
#include "toolwell/UserMessages.h"
#include "vistal/ui/graph/CompositeTraceView.h"
#include "widgery/ui/QtText.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace
{
// The test-in-progress dialog's buttons.
constexpr int IDC_CONTINUE = 1428;
constexpr int IDC_PAUSE = 1429;
constexpr int IDC_ABORT = 1430;

// The run window's Pause, Continue and Abort as "PCA", '-' for one off.
std::string Buttons(QWidget& dialog)
{
    std::string shown;
    for (const auto& [id, c] :
         {std::pair{IDC_PAUSE, 'P'}, std::pair{IDC_CONTINUE, 'C'}, std::pair{IDC_ABORT, 'A'}})
        shown += ui_test::pFindControl<QPushButton>(&dialog, id)->isEnabled() ? c : '-';
    return shown;
}

// The run window's buttons each time one of them changes, and whether the
// run was paused then.
class ButtonWatch : public QObject
{
public:
    ButtonWatch(QWidget& dialog, const CSequence& sequence) : m_dialog(dialog), m_sequence(sequence)
    {
        for (int id : {IDC_PAUSE, IDC_CONTINUE, IDC_ABORT})
            ui_test::pFindControl<QPushButton>(&dialog, id)->installEventFilter(this);
    }
    // The states seen since the last look.
    std::vector<std::string> Seen() { return std::exchange(m_seen, {}); }
    bool bPausedAt(const std::string& buttons) const { return m_paused.at(buttons); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::EnabledChange)
        {
            const std::string now = Buttons(m_dialog);
            if (m_seen.empty() || m_seen.back() != now)
                m_seen.push_back(now);
            m_paused[now] = m_sequence.bIsPaused();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget& m_dialog;
    const CSequence& m_sequence;
    std::vector<std::string> m_seen;
    std::map<std::string, bool> m_paused;
};

// Chooses the command in the main window's menu as the user does: its menu
// opened (which sets the entries' states), then the entry; false when the
// entry is greyed or missing.
bool bChooseFromMenu(QMenu& menu, unsigned int command)
{
    Q_EMIT menu.aboutToShow();
    for (QAction* action : menu.actions())
    {
        if (QMenu* sub = action->menu())
        {
            if (bChooseFromMenu(*sub, command))
                return true;
        }
        else if (action->data().toUInt() == command && action->isEnabled())
        {
            action->trigger();
            return true;
        }
    }
    return false;
}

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

    // The test's interactive sweep into "Scan" from 30 MHz to stop in
    // segments of that size, and "Run" pressed on the sweep sheet once it
    // shows.
    void RunOnTheSweepSheet(double stopHz, double segmentHz)
    {
        QTimer::singleShot(0,
                           []
                           {
                               QWidget* sheet = QApplication::activeModalWidget();
                               ASSERT_NE(sheet, nullptr);
                               sheet->findChild<QPushButton*>(QString::number(IDOK))->click();
                           });
        auto* sweep = new CCompositeSweepProcess;
        m_app->m_pSession->SetInteractiveCompositeSweep(sweep);
        sweep->SetOutputTraceName("Scan");
        CBand& band = sweep->GetDefaultBand();
        band.SetStartFreq(30e6);
        band.SetStopFreq(stopHz);
        band.SetAutoSegmentSize(false);
        band.SetSegmentSize(segmentHz);
    }

    // Delivers the window's messages until the condition holds (a minute
    // at most).
    static bool bDeliverUntil(const std::function<bool()>& condition)
    {
        const auto queue = CMessageQueue::Current();
        return bEventually(
            [&]
            {
                queue->DeliverPending();
                QCoreApplication::processEvents();
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                return condition();
            },
            std::chrono::seconds(60));
    }

    std::shared_ptr<IKorbelObject> m_held;
};
} // namespace

TEST_F(MainWindowRoad, SweepRunsWithItsDialogUntilTheDialogClosesItself)
{
    // Over 30 to 300 MHz in segments of 10 MHz.
    RunOnTheSweepSheet(300e6, 10e6);
    CSession& test = *m_app->m_pSession;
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

// A sweep from the main window paused with Test > Pause and continued in its
// run window, then paused in the window and resumed with Test > Start: the
// window goes through the same states, in the same order, for the menu's
// commands as for its own buttons: Pause off at the request, Continue and
// Abort on once the run has halted; all off at the resume, Pause and Abort
// on once the run goes on.
TEST_F(MainWindowRoad, TheRunWindowFollowsAPauseAndAResumeFromTheMenu)
{
    // Segments enough to last through two pauses.
    RunOnTheSweepSheet(1000e6, 2e6);
    CSession& test = *m_app->m_pSession;
    ASSERT_TRUE(Frame().OnCommand(CMainFrame::ID_TEST_SWEEP));
    auto* dialog = dynamic_cast<QWidget*>(Frame().m_pTestDlg);
    ASSERT_NE(dialog, nullptr);
    const QPointer<QWidget> held(dialog);
    const CSequence& sequence = *test.pGetSequence();
    ButtonWatch watch(*dialog, sequence);
    QMenu& menu = *Frame().pGetMenu();
    const auto buttonsAre = [&](const char* wanted)
    { return bDeliverUntil([&] { return held && Buttons(*held) == wanted; }); };
    const auto press = [&](int id) { ui_test::pFindControl<QPushButton>(held, id)->click(); };

    ASSERT_TRUE(buttonsAre("P-A"));
    watch.Seen();
    ASSERT_TRUE(bChooseFromMenu(menu, CMainFrame::ID_TEST_PAUSE));
    ASSERT_TRUE(buttonsAre("-CA")) << Buttons(*held);
    const std::vector<std::string> menuPause = watch.Seen();
    EXPECT_TRUE(watch.bPausedAt("-CA"));
    press(IDC_CONTINUE);
    ASSERT_TRUE(buttonsAre("P-A"));
    const std::vector<std::string> windowContinue = watch.Seen();
    EXPECT_FALSE(sequence.bIsPaused());

    press(IDC_PAUSE);
    ASSERT_TRUE(buttonsAre("-CA"));
    const std::vector<std::string> windowPause = watch.Seen();
    ASSERT_TRUE(bDeliverUntil([&] { return Frame().nGetRunState() == CMainFrame::RUN_PAUSED; }));
    ASSERT_TRUE(bChooseFromMenu(menu, CMainFrame::ID_TEST_START));
    ASSERT_TRUE(buttonsAre("P-A")) << Buttons(*held);
    const std::vector<std::string> menuStart = watch.Seen();
    EXPECT_TRUE(sequence.bIsRunning());
    EXPECT_FALSE(sequence.bIsPaused());

    EXPECT_EQ(menuPause, windowPause);
    EXPECT_EQ(menuPause.front(), "--A");
    EXPECT_EQ(menuStart, windowContinue);
    press(IDC_ABORT);
    EXPECT_TRUE(bDeliverUntil([&] { return !held && !sequence.bIsRunning(); }));
    EXPECT_TRUE(ui_test::Messages().GetIds().empty())
        << ::testing::PrintToString(ui_test::Messages().GetIds());
}
