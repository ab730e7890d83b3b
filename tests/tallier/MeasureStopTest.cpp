// A stop of a signal measurement while the simulated receiver (in real time)
// takes a dwell of a minute: the run ends long before the dwell is over, as
// stopped by the user, the signals measured before keep their new values,
// the one being measured keeps its old ones, and the next run measures it;
// in a test with a resource library and in a bare one (no library), whose
// path holds the receiver itself.

#include "devices/MeasurementResources.h"
#include "ordovan/Signal.h"
#include "ordovan/SignalList.h"
#include "processes/tallier/MeasureProcess.h"
#include "rangor/SweepFixture.h"
#include "testsupport/Frequencies.h"

#include <chrono>

namespace
{
constexpr const char* REAL_TIME_INI = "[Simulator]\nTime Scale=1\n"
                                      "[Emitter 1]\nFrequency=1200000\nPeak=-58\n"
                                      "[Emitter 2]\nFrequency=48000000\nPeak=-62\n"
                                      "[Emitter 3]\nFrequency=144000000\nPeak=-70\n";
} // namespace

// The parameter: whether the test has a resource library.
class MeasureStop : public SweepFixture, public ::testing::WithParamInterface<bool>
{
protected:
    MeasureStop() : SweepFixture(REAL_TIME_INI) {}

    void SetUp() override
    {
        SweepFixture::SetUp();
        if (GetParam())
            m_pSession->SetResources(&m_library);
        m_pSweep->Enable(false);
        m_pMeasure = new CMeasureProcess;
        m_pMeasure->SetName("Measure");
        m_pSequence->AddSubNode(m_pMeasure);
        AddMeasureBand("Short", 1 * MHz, 100 * MHz);
        m_pLong = AddMeasureBand("Long", 100 * MHz, 200 * MHz);
        m_pLong->GetReceiverState(0).SetDwellTime(60.0f);
    }

    // A band of the measurement on "Path 1" with the peak detector and a
    // short dwell.
    CBand* AddMeasureBand(const char* name, double start, double stop)
    {
        auto* band = new CBand;
        band->SetName(name);
        m_pMeasure->AddSubNode(band);
        band->SetStartFreq(start);
        band->SetStopFreq(stop);
        band->SetPath("Path 1");
        band->SetReceiverStateEnabled(0, true);
        band->GetReceiverState(0).SetDwellTime(0.01f);
        return band;
    }

    CMeasurementResources m_library;
    CMeasureProcess* m_pMeasure = nullptr;
    CBand* m_pLong = nullptr;
};

TEST_P(MeasureStop, StopDuringADwellEndsTheRunAndTheNextRunMeasures)
{
    CSignal* first = m_pSession->Insert(new CSignal(1.2 * MHz, -100.0f));
    CSignal* second = m_pSession->Insert(new CSignal(48 * MHz, -100.0f));
    CSignal* third = m_pSession->Insert(new CSignal(144 * MHz, -100.0f));
    m_pMeasure->SetSignals({first, second, third});
    // The window as a view of the test: it sees the run's own statuses.
    m_pSession->AddView(m_pMainWnd.get());
    Record();
    std::chrono::steady_clock::duration stopToEnd{};
    bool failed = true;
    ASSERT_TRUE(bRunStoppedAt("MeasureSignal", 3, stopToEnd, failed));
    EXPECT_LT(stopToEnd, std::chrono::seconds(20));
    EXPECT_EQ(m_pMainWnd->GetStatuses().back().sText, "Execution stopped by user.");
    EXPECT_FALSE(failed);
    EXPECT_TRUE(ShownIds().empty()) << ::testing::PrintToString(ShownIds());
    EXPECT_EQ(nCalls("Abort"), 1u);
    EXPECT_NEAR(first->fGetPeakAmp(), -58.0f, 1.0f);
    EXPECT_NEAR(second->fGetPeakAmp(), -62.0f, 1.0f);
    EXPECT_EQ(third->fGetPeakAmp(), -100.0f);
    EXPECT_EQ(third->dGetFreq(), 144 * MHz);
    EXPECT_EQ(m_pMainWnd->nCount(WM_SIGNAL_UPDATED), 2u);

    // The next run, without the long dwell, measures the third signal too.
    m_pLong->GetReceiverState(0).SetDwellTime(0.01f);
    ASSERT_TRUE(bRun(&failed));
    EXPECT_FALSE(failed) << ::testing::PrintToString(ShownIds());
    EXPECT_NEAR(third->fGetPeakAmp(), -70.0f, 1.0f);
    EXPECT_EQ(m_pMainWnd->nCount(WM_SIGNAL_UPDATED), 2u + 3u);
}

INSTANTIATE_TEST_SUITE_P(Library, MeasureStop, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info)
                         { return info.param ? "WithLibrary" : "BareTest"; });
