// A signal measurement paused in a dwell on the simulated receiver and then
// stopped, once the pause has taken effect or while it still waits for the
// dwell, over and over, with the stop's release of the instruments (if it
// makes one) landing at chosen moments of the worker's unwinding (held until
// the worker gets there) or wherever it falls: every run ends as a stop,
// without a message, nothing takes or sets up the receiver again after the
// stop, and no abort of the stop is left on the receiver the run has given
// back.

#include "ordovan/RunDevices.h"
#include "ordovan/Signal.h"
#include "ordovan/UnwindingHook.h"
#include "processes/tallier/MeasureProcess.h"
#include "rangor/SweepFixture.h"
#include "testsupport/Frequencies.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace
{
using Point = unwinding_hook::Point;
using namespace std::chrono_literals;

// A simulated second of dwell takes a twentieth of a second.
constexpr const char* SCALED_INI = "[Simulator]\nTime Scale=0.05\n"
                                   "[Emitter 1]\nFrequency=48000000\nPeak=-62\n"
                                   "[Emitter 2]\nFrequency=144000000\nPeak=-70\n";
constexpr float DWELL_S = 1.0f;
// How long a held release may wait for its point or for the stop's return;
// far beyond any wait of these runs, only a fault reaches it (the holds that
// do are counted and checked).
constexpr auto BOUND = 30s;

// The built-in run devices, except that a stop's release can be held until
// the worker reaches a chosen point of its unwinding, where the worker then
// waits until the release has been made (or the stop has returned without
// one).
class CLandingRelease : public IRunDevices
{
public:
    CLandingRelease() : m_builtIn(*run_devices::pGet())
    {
        run_devices::Install(this);
        unwinding_hook::Set([this](Point point) { Reached(point); });
    }
    ~CLandingRelease() override
    {
        unwinding_hook::Set({});
        run_devices::Install(nullptr);
    }
    CLandingRelease(const CLandingRelease&) = delete;
    CLandingRelease& operator=(const CLandingRelease&) = delete;

    // Where the next stop's release lands: at a point, or (none) at once.
    void Arm(std::optional<Point> landAt)
    {
        m_reached.Reset();
        m_released.Reset();
        m_landAt = landAt ? static_cast<int>(*landAt) : NONE;
    }
    // The stop has returned: a worker held at the point goes on.
    void StopReturned() { m_released.Set(); }
    // Holds that ran into their bound (the point or the release never came).
    int nOverrun() const { return m_nOverrun.load(); }

    void SignalAbort(CSession& session, CRunAbortRight& right) override
    {
        if (m_landAt.load() != NONE && !m_reached.Wait(BOUND))
            ++m_nOverrun;
        m_builtIn.SignalAbort(session, right);
        m_released.Set();
    }
    void EndAbort(CSession& session) override { m_builtIn.EndAbort(session); }
    void Release(CSession& session, bool unheld) override { m_builtIn.Release(session, unheld); }

private:
    static constexpr int NONE = -1;
    void Reached(Point point)
    {
        if (m_landAt.load() != static_cast<int>(point))
            return;
        m_reached.Set();
        if (!m_released.Wait(BOUND))
            ++m_nOverrun;
    }

    IRunDevices& m_builtIn;
    std::atomic<int> m_landAt{NONE};
    std::atomic<int> m_nOverrun{0};
    CEvent m_reached{true};
    CEvent m_released{true};
};
} // namespace

class MeasurePausedStop : public SweepFixture
{
protected:
    MeasurePausedStop() : SweepFixture(SCALED_INI) {}

    void SetUp() override
    {
        SweepFixture::SetUp();
        m_pSweep->Enable(false);
        auto* measure = new CMeasureProcess;
        measure->SetName("Measure");
        m_pSequence->AddSubNode(measure);
        auto* band = new CBand;
        band->SetName("Band 1");
        measure->AddSubNode(band);
        band->SetStartFreq(30 * MHz);
        band->SetStopFreq(200 * MHz);
        band->SetPath("Path 1");
        band->SetReceiverStateEnabled(0, true);
        band->GetReceiverState(0).SetUseDwellTime(true);
        band->GetReceiverState(0).SetDwellTime(DWELL_S);
        measure->SetSignals({m_pSession->Insert(new CSignal(48 * MHz, -100.0f)),
                             m_pSession->Insert(new CSignal(144 * MHz, -100.0f))});
        // The window as a view of the test: it sees the run's own statuses.
        m_pSession->AddView(m_pMainWnd.get());
        Record();
    }

    // Waits until condition holds; a run that never gets there is ended by
    // the test's own time limit.
    static void Until(const std::function<bool()>& condition)
    {
        while (!condition())
            std::this_thread::sleep_for(1ms);
    }
    // Waits until the run has ended, after ends ends of runs.
    void UntilTheRunEnds(size_t ends)
    {
        while (m_pMainWnd->nCount(WM_RECEIVER_LOCAL) == ends)
            m_runEnded.Wait();
    }
    // The operations the receiver was asked for from call first on.
    std::vector<std::string> CallsFrom(size_t first) const
    {
        std::vector<std::string> operations;
        const std::vector<SimulatorCall> calls = m_pControl->GetRecordedCalls();
        for (size_t i = first; i < calls.size(); ++i)
            operations.push_back(calls[i].sOperation.str());
        return operations;
    }
};

TEST_F(MeasurePausedStop, AStopOfAPausedOrPausingRunIsAStopWhereverItsReleaseLands)
{
    struct Case
    {
        const char* name;
        bool bPaused; // the pause has taken effect; else it waits for the dwell
        std::optional<Point> landAt;
    };
    const Case cases[] = {
        {"once paused, release at once", true, std::nullopt},
        {"once paused, release as the stop is taken", true, Point::STOP_TAKEN},
        {"once paused, release once the steps unwound", true, Point::STEPS_UNWOUND},
        {"once paused, release once the devices are back", true, Point::DEVICES_GIVEN_BACK},
        {"pause pending, release at once", false, std::nullopt},
        {"pause pending, release as the stop is taken", false, Point::STOP_TAKEN},
        {"pause pending, release once the steps unwound", false, Point::STEPS_UNWOUND},
        {"pause pending, release once the devices are back", false, Point::DEVICES_GIVEN_BACK},
    };
    // What a stop while the step runs may still ask of the receiver: the end
    // of the dwell in progress and the state the step found, put back.
    const std::set<std::string> runningStop = {"Abort", "SystemControl", "RestoreState"};
    constexpr int REPEATS = 13;
    CLandingRelease landing;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        for (int repeat = 0; repeat < REPEATS; ++repeat)
        {
            SCOPED_TRACE(repeat);
            landing.Arm(c.landAt);
            m_pControl->ClearRecordedCalls();
            const size_t ends = m_pMainWnd->nCount(WM_RECEIVER_LOCAL);
            m_pSession->Start();
            // The pause is asked for before the first measurement can end,
            // so the worker takes it after that measurement: asked for once
            // the measurement was seen, it could come after the run's last
            // look at its requests, however short the wait (the run then
            // ends as done).
            m_pSession->Pause();
            Until([this] { return nCalls("MeasureSignal") > 0; });
            if (c.bPaused)
                Until([this] { return m_pSequence->bIsPaused(); });
            const size_t beforeStop = m_pControl->GetRecordedCalls().size();
            m_pSession->Stop();
            landing.StopReturned();
            UntilTheRunEnds(ends);
            m_pSequence->StopAndWait();

            EXPECT_EQ(m_pMainWnd->GetReceived().back().lParam, 0) << "the run ended in error";
            EXPECT_EQ(m_pMainWnd->GetStatuses().back().sText, "Execution stopped by user.");
            EXPECT_TRUE(Shown().empty()) << ::testing::PrintToString(ShownIds());
            const std::vector<std::string> after = CallsFrom(beforeStop);
            if (c.bPaused)
            {
                EXPECT_TRUE(after.empty()) << ::testing::PrintToString(after);
            }
            else
            {
                EXPECT_TRUE(std::all_of(after.begin(), after.end(),
                                        [&](const std::string& call)
                                        { return runningStop.count(call) != 0; }))
                    << ::testing::PrintToString(after);
            }
            EXPECT_FALSE(m_pReceiver->bIsAborting());
            if (HasFailure())
                return;
        }
    }
    EXPECT_EQ(landing.nOverrun(), 0);
}

// A stop while the step runs, its release of the instruments landing as the
// worker takes the stop (that is, while the step puts the receiver back):
// the receiver still gets every call of the restore, so it is left as the
// band found it.
TEST_F(MeasurePausedStop, AStopWhileRunningPutsTheReceiverBackWhole)
{
    CLandingRelease landing;
    for (int repeat = 0; repeat < 5; ++repeat)
    {
        SCOPED_TRACE(repeat);
        landing.Arm(Point::STOP_TAKEN);
        m_pControl->ClearRecordedCalls();
        const size_t ends = m_pMainWnd->nCount(WM_RECEIVER_LOCAL);
        m_pSession->Start();
        // The stop is asked for at once: its release waits for the worker to
        // take it, after the first measurement, so it can never come after
        // the run's last look at its requests.
        m_pSession->Stop();
        landing.StopReturned();
        UntilTheRunEnds(ends);
        m_pSequence->StopAndWait();
        EXPECT_EQ(nCalls("MeasureSignal"), 1u);

        EXPECT_EQ(m_pMainWnd->GetStatuses().back().sText, "Execution stopped by user.");
        EXPECT_EQ(nCalls("SaveState"), 1u);
        EXPECT_EQ(nCalls("RestoreState"), 1u) << ::testing::PrintToString(CallsFrom(0));
        EXPECT_FALSE(m_pReceiver->bIsAborting());
        if (HasFailure())
            return;
    }
    EXPECT_EQ(landing.nOverrun(), 0);
}
