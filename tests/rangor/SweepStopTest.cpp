// A stop of a sweep while the simulated receiver (in real time) sweeps a
// segment with a sweep time of a minute: the run ends long before the sweep
// is over, as stopped by the user, the segment is not stored as swept, and
// the next run sweeps it under its own name; in a test with a resource
// library and in a bare one (no library), whose path holds the receiver
// itself.

#include "SweepFixture.h"

#include "devices/MeasurementResources.h"

#include <chrono>

namespace
{
constexpr const char* REAL_TIME_INI = "[Simulator]\nTime Scale=1\n"
                                      "[Emitter 1]\nFrequency=48000000\nPeak=-62\n";
} // namespace

// The parameter: whether the test has a resource library.
class SweepStop : public SweepFixture, public ::testing::WithParamInterface<bool>
{
protected:
    SweepStop() : SweepFixture(REAL_TIME_INI) {}

    void SetUp() override
    {
        SweepFixture::SetUp();
        if (GetParam())
            m_pSession->SetResources(&m_library);
        // The window as a view of the test: it sees the run's own statuses.
        m_pSession->AddView(m_pMainWnd.get());
    }

    CMeasurementResources m_library;
};

TEST_P(SweepStop, StopDuringALongSweepEndsTheRunAndTheNextRunSweeps)
{
    CReceiverState& state = AddBandOfSegments(2)->GetReceiverState(0);
    state.SetAutoSweepTime(false);
    state.SetSweepTime(60.0f);
    Record();
    std::chrono::steady_clock::duration stopToEnd{};
    bool failed = true;
    ASSERT_TRUE(bRunStoppedAt("Sweep", 1, stopToEnd, failed));
    EXPECT_LT(stopToEnd, std::chrono::seconds(20));
    EXPECT_EQ(m_pMainWnd->GetStatuses().back().sText, "Execution stopped by user.");
    EXPECT_FALSE(failed);
    EXPECT_TRUE(ShownIds().empty()) << ::testing::PrintToString(ShownIds());
    EXPECT_EQ(nCalls("Sweep"), 1u);
    EXPECT_EQ(nCalls("Abort"), 1u);
    EXPECT_EQ(nCalls("GetTrace"), 0u) << "the segment is not read as swept";
    CCompositeTrace* trace = m_pSession->pGetCompositeTrace("Scan");
    EXPECT_TRUE(!trace || trace->nGetTotalPoints() == 0u);

    // The next run, with an automatic sweep time, sweeps both segments.
    state.SetAutoSweepTime(true);
    m_pControl->ClearRecordedCalls();
    ASSERT_TRUE(bRun(&failed));
    EXPECT_FALSE(failed) << ::testing::PrintToString(ShownIds());
    EXPECT_EQ(nCalls("Sweep"), 2u);
    EXPECT_EQ(nCalls("GetTrace"), 2u);
    EXPECT_EQ(m_pMainWnd->GetStatuses().back().sText, "Done");
    // The empty trace the stopped run left has no detector of its own, so
    // the next run takes it under the same name.
    EXPECT_EQ(m_pSweep->sGetOutputTraceName(), CString("Scan"));
    trace = m_pSession->pGetCompositeTrace("Scan");
    ASSERT_NE(trace, nullptr);
    EXPECT_GT(trace->nGetTotalPoints(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Library, SweepStop, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info)
                         { return info.param ? "WithLibrary" : "BareTest"; });
