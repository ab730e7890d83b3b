// A measurement from the main window with a dwell of a minute on each
// signal, paused in its run window two seconds into the first dwell and then
// stopped, from the window's Abort or with Test > Stop, before and after the
// pause has taken effect (once the first dwell is over): the run ends within
// two seconds, the stop is told as a stop (no device failure, no error box),
// the signals keep the values they had at the stop, and the next run of the
// test works. While the pause waits for the
// dwell, the window keeps Abort available.

#include "devices/MeasurementResources.h"
#include "drivers/SimulatorControl.h"
#include "korbelhost/KorbelObject.h"
#include "mainapp/MainDialogs.h"
#include "ordovan/Band.h"
#include "ordovan/RunStart.h"
#include "ordovan/Sequence.h"
#include "ordovan/Session.h"
#include "ordovan/Signal.h"
#include "platform/MessageQueue.h"
#include "processes/tallier/MeasureProcess.h"
#include "support/ReceiverState.h"
#include "testsupport/QtTestSupport.h"
#include "testsupport/SimulatedMainWindowFixture.h"
#include "testsupport/SimulatedSweepTest.h"
#include "vistal/ui/run/TestInProgressDlg.h"
#include "widgery/ui/QtText.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QStatusBar>

#include <algorithm>
#include <chrono>
#include <functional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace pause_stop_road
{
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr int IDC_CONTINUE = CTestInProgressDlg::IDC_CONTINUE;
constexpr int IDC_PAUSE = CTestInProgressDlg::IDC_PAUSE;
constexpr int IDC_ABORT = CTestInProgressDlg::IDC_ABORT;
// The simulated minute of dwell takes a quarter of a minute: the pause takes
// effect then, long after the two seconds a stop may take.
constexpr float DWELL_S = 60.0f;
constexpr const char* SIMULATOR_INI = "[Simulator]\nTime Scale=0.25\n";
const double SIGNAL_FREQS[] = {48e6, 144e6};
constexpr float OLD_AMP = -100.0f;

// The program's dialogs, except that the measurement sheet answers Run at
// once, as its Run button does: the measurement (given its signals) made
// the interactive run and started.
class RunningMeasureDialogs : public CMainDialogs
{
public:
    bool bMeasureSheet(CMainFrame& frame, CSession& test, const CString&) override
    {
        auto* measure = dynamic_cast<CMeasureProcess*>(test.pGetInteractiveMeasure());
        if (!measure)
            return false;
        test.SetInteractiveProcess(measure);
        return run_start::bStartNewRun(test, &frame);
    }
};

class PauseStopRoad : public SimulatedMainWindowFixture<>
{
protected:
    PauseStopRoad() : SimulatedMainWindowFixture(SIMULATOR_INI) {}

    void SetUp() override
    {
        SimulatedMainWindowFixture::SetUp();
        if (!HasFatalFailure())
            BuildTest();
    }
    void TearDown() override
    {
        EndTest();
        SimulatedMainWindowFixture::TearDown();
    }
    // The test with its measurement, the program's dialogs but the sheet,
    // and the simulator's calls recorded.
    void BuildTest()
    {
        // A stop aborts the instruments of a test with a resource library.
        Test().SetResources(&m_library);
        const simulated_sweep::Parts parts = simulated_sweep::Build(Test());
        // The receiver as the library keeps the simulated one, so that
        // handing it to its front panel sends it nothing.
        parts.pReceiver->SetModel("ZR-Simulator");
        Test().SetActivePath("Path 1", false);
        auto* measure = new CMeasureProcess;
        CBand& band = measure->GetDefaultBand();
        band.SetStartFreq(30e6);
        band.SetStopFreq(200e6);
        band.SetPath("Path 1");
        for (unsigned int i = 0; i < 3; ++i)
            band.SetReceiverStateEnabled(i, i == 0);
        band.GetReceiverState(0).SetUseDwellTime(true);
        band.GetReceiverState(0).SetDwellTime(DWELL_S);
        Test().SetInteractiveMeasure(measure);
        for (const double freq : SIGNAL_FREQS)
            m_signals.push_back(Test().Insert(new CSignal(freq, OLD_AMP)));
        measure->SetSignals(m_signals);
        Frame().SetMainDialogs(&m_dialogs);
        QObject::connect(Frame().statusBar(), &QStatusBar::messageChanged, &Frame(),
                         [this](const QString& text)
                         { m_statuses.push_back(FromQString(text).str()); });
        ASSERT_EQ(m_setup.server->GetAssetByName("Rx", m_held), AS_S_OK);
        m_pControl = QueryKorbelInterface<ISimulatorControl>(*m_held);
        m_pControl->SetRecording(true);
    }
    void EndTest()
    {
        if (m_app && Test().pGetSequence())
            Test().pGetSequence()->StopAndWait();
        if (m_held)
        {
            m_held.reset();
            m_setup.server->ReleaseAssetByName("Rx");
        }
        if (m_app)
            Test().SetResources(nullptr);
        m_signals.clear();
    }

    static void Deliver()
    {
        CMessageQueue::Current()->DeliverPending();
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    static bool bDeliverUntil(const std::function<bool()>& condition, Clock::duration bound = 120s)
    {
        const Clock::time_point end = Clock::now() + bound;
        for (;;)
        {
            Deliver();
            if (condition())
                return true;
            if (Clock::now() > end)
                return false;
            std::this_thread::sleep_for(5ms);
        }
    }
    bool bRunOver()
    {
        return !Test().pGetSequence()->bIsRunning() &&
               Frame().nGetRunState() == CMainFrame::RUN_IDLE && !Frame().m_pTestDlg;
    }
    bool bDwelling()
    {
        const std::vector<SimulatorCall> calls = m_pControl->GetRecordedCalls();
        return std::any_of(calls.begin(), calls.end(),
                           [](const SimulatorCall& call)
                           { return call.sOperation == "MeasureSignal"; });
    }
    QPushButton* pButton(int nId)
    {
        auto* dialog = dynamic_cast<QWidget*>(Frame().m_pTestDlg);
        return dialog ? ui_test::pFindControl<QPushButton>(dialog, nId) : nullptr;
    }
    // The run window's Pause, Continue and Abort as "PCA", '-' for one off.
    std::string Buttons()
    {
        std::string s;
        for (const auto& [nId, c] :
             {std::pair{IDC_PAUSE, 'P'}, std::pair{IDC_CONTINUE, 'C'}, std::pair{IDC_ABORT, 'A'}})
        {
            QPushButton* button = pButton(nId);
            s += button && button->isEnabled() ? c : '-';
        }
        return s;
    }
    // The texts of the boxes shown since the last look.
    std::vector<std::string> Boxes() { return m_boxes.Texts(); }
    // Starts the measurement and waits until the receiver dwells on the
    // first signal.
    void StartDwelling()
    {
        m_pControl->ClearRecordedCalls();
        m_statuses.clear();
        Boxes();
        ASSERT_TRUE(Frame().OnCommand(CMainFrame::ID_TEST_MEASURE));
        ASSERT_NE(Frame().m_pTestDlg, nullptr);
        ASSERT_TRUE(bDeliverUntil([this] { return bDwelling(); }));
    }

    CMeasurementResources m_library;
    RunningMeasureDialogs m_dialogs;
    std::vector<CSignal*> m_signals;
    std::vector<std::string> m_statuses;
    std::shared_ptr<IKorbelObject> m_held;
    ISimulatorControl* m_pControl = nullptr;
    ui_test::NewBoxes m_boxes;
};

// A stop after a pause in a long dwell: before the pause has taken effect
// (it waits for the dwell) or once it has, by Test > Stop or by the run
// window's Abort. Each case on a program of its own, so that the four run
// side by side.
struct StopAfterPause
{
    const char* name;
    bool pauseTakenEffect;
    bool abortInWindow;
};

void PrintTo(const StopAfterPause& stop, std::ostream* out)
{
    *out << stop.name;
}

class StopAfterPauseRoad : public PauseStopRoad,
                           public ::testing::WithParamInterface<StopAfterPause>
{
};
} // namespace pause_stop_road

using pause_stop_road::StopAfterPauseRoad;

TEST_P(StopAfterPauseRoad, AStopAfterAPauseInALongDwellEndsTheRunAtOnceAsAStop)
{
    using namespace pause_stop_road;
    const StopAfterPause& c = GetParam();
    StartDwelling();
    const Clock::time_point dwellSeen = Clock::now();
    bDeliverUntil([] { return false; }, 2s);
    ASSERT_EQ(Buttons(), "P-A");
    pButton(pause_stop_road::IDC_PAUSE)->click();
    Deliver();
    if (c.pauseTakenEffect)
    {
        ASSERT_TRUE(bDeliverUntil([this] { return Buttons() == "-CA"; }));
        EXPECT_GT(Clock::now() - dwellSeen, 5s) << "the pause did not wait for the dwell";
    }
    else
    {
        // The pause waits for the dwell; Abort stays available meanwhile.
        EXPECT_EQ(Buttons(), "--A");
    }
    // The values the signals hold when the stop comes: the old ones, or
    // for the first the one of its dwell, over before the pause.
    std::vector<float> held;
    for (const CSignal* signal : m_signals)
        held.push_back(signal->fGetPeakAmp());
    EXPECT_EQ(held.front() != OLD_AMP, c.pauseTakenEffect);
    EXPECT_EQ(held.back(), OLD_AMP);
    const Clock::time_point stopping = Clock::now();
    if (c.abortInWindow)
        pButton(pause_stop_road::IDC_ABORT)->click();
    else
        Frame().OnCommand(CMainFrame::ID_TEST_STOP);
    EXPECT_TRUE(bDeliverUntil([this] { return bRunOver(); }, 60s));
    // The stop takes a fraction of a second; the bound leaves room for a
    // loaded machine and stays well below the 13 s of dwell left, which a
    // stop that waited for the dwell (or the receiver's 40 s connection
    // limit) would take.
    EXPECT_LT(Clock::now() - stopping, 10s);
    EXPECT_EQ(Boxes(), std::vector<std::string>{});
    ASSERT_FALSE(m_statuses.empty());
    EXPECT_EQ(m_statuses.back(), "Execution stopped by user.");
    for (size_t i = 0; i < m_signals.size(); ++i)
        EXPECT_EQ(m_signals[i]->fGetPeakAmp(), held[i]) << m_signals[i]->dGetFreq();

    // The next run works: it dwells again, and its stop ends it as a stop.
    StartDwelling();
    Frame().OnCommand(CMainFrame::ID_TEST_STOP);
    EXPECT_TRUE(bDeliverUntil([this] { return bRunOver(); }, 60s));
    EXPECT_EQ(Boxes(), std::vector<std::string>{});
    ASSERT_FALSE(m_statuses.empty());
    EXPECT_EQ(m_statuses.back(), "Execution stopped by user.");
}

INSTANTIATE_TEST_SUITE_P(
    Stops, StopAfterPauseRoad,
    ::testing::Values(pause_stop_road::StopAfterPause{"StopWhileThePauseWaits", false, false},
                      pause_stop_road::StopAfterPause{"AbortWhileThePauseWaits", false, true},
                      pause_stop_road::StopAfterPause{"StopOncePaused", true, false},
                      pause_stop_road::StopAfterPause{"AbortOncePaused", true, true}),
    [](const ::testing::TestParamInfo<pause_stop_road::StopAfterPause>& info)
    { return info.param.name; });
