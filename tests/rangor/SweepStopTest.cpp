// A stop of a sweep while the simulated receiver (in real time) sweeps a
// segment with a sweep time of a minute: the run ends long before the sweep
// is over, as stopped by the user, the segment is not stored as swept, and
// the next run sweeps it under its own name; in a test with a resource
// library and in a bare one (no library), whose path holds the receiver
// itself.

#include "SweepFixture.h"

#include "devices/MeasurementResources.h"
#include "testsupport/UnansweringServer.h"

#include <chrono>
#include <iostream>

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

// A stop while the run's connect to the receiver waits for a server that
// does not answer: the run ends as stopped while the server still holds the
// request (the connect's own bound is five seconds; the time from the stop
// to the run's end is printed), without a message; once the server answers,
// the next run sweeps, and the abandoned connect has left no sink behind.
TEST_F(SweepFixture, AStopDuringTheReceiversConnectEndsTheRunAtOnce)
{
    using Clock = std::chrono::steady_clock;
    AddBandOfSegments(2);
    Record();
    m_pSession->AddView(m_pMainWnd.get());
    CUnansweringServer server(*m_setup.server);
    CAssetServerConnection::SetServerSource(
        [&server](const CString&)
        { return std::shared_ptr<IKorbelServer>(std::shared_ptr<void>(), &server); });

    const size_t ends = m_pMainWnd->nCount(WM_RECEIVER_LOCAL);
    m_pSession->Start();
    ASSERT_TRUE(server.m_entered.Wait(std::chrono::seconds(60)));
    const Clock::time_point stopped = Clock::now();
    m_pSession->Stop();
    while (m_pMainWnd->nCount(WM_RECEIVER_LOCAL) == ends)
        ASSERT_TRUE(m_runEnded.Wait(std::chrono::seconds(60)));
    const Clock::duration stopToEnd = Clock::now() - stopped;
    EXPECT_EQ(server.m_nAdvised.load(), 0) << "the server answered before the run ended";
    std::cout << "stop to run end during an unanswered connect: "
              << std::chrono::duration<double, std::milli>(stopToEnd).count() << " ms\n";
    m_pSequence->StopAndWait();
    EXPECT_EQ(m_pMainWnd->GetStatuses().back().sText, "Execution stopped by user.");
    EXPECT_EQ(m_pMainWnd->GetReceived().back().lParam, 0);
    EXPECT_TRUE(ShownIds().empty()) << ::testing::PrintToString(ShownIds());
    EXPECT_EQ(nCalls("Sweep"), 0u);
    EXPECT_FALSE(m_pReceiver->IsConnected());

    server.Answer();
    bool failed = true;
    ASSERT_TRUE(bRun(&failed));
    EXPECT_FALSE(failed) << ::testing::PrintToString(ShownIds());
    EXPECT_EQ(nCalls("Sweep"), 2u);
    EXPECT_EQ(m_pMainWnd->GetStatuses().back().sText, "Done");
    EXPECT_EQ(server.m_nAdvised.load(), 0);
    CAssetServerConnection::SetServerSource({});
}

// A stop of a run over a trace that holds earlier points: band "Low" (30-31
// MHz) sweeps at once (unless a case gives it a sweep time), band "High"
// (31-32 MHz) takes a minute a sweep. The trace holds points of its own at
// -10 dBm over both bands (no simulated level comes near), off the sweeps'
// frequencies. A stop in the low band comes while the receiver never
// completes the operation.
struct EarlierTraceStop
{
    const char* name;
    int nTraceCreateStatus;
    // The stop comes while the receiver does the nth call of the operation.
    const char* operation;
    size_t nth;
    // The operation's completions are lost from this call on (0: none); the
    // fault is set while the call before runs.
    size_t nLostFrom;
    // The sweep's "Num Sweeps" and the low band's sweep time (0: automatic).
    unsigned short wNumSweeps;
    float fLowSweepTime;
    // Whether the low band was swept whole before the stop.
    bool bLowSwept;
};

void PrintTo(const EarlierTraceStop& stop, std::ostream* out)
{
    *out << stop.name;
}

class SweepStopOverEarlierTrace : public SweepFixture,
                                  public ::testing::WithParamInterface<EarlierTraceStop>
{
protected:
    static constexpr float EARLIER_DBM = -10.0f;
    // The high band's points from here: the low band's last point lies at
    // 31 MHz.
    static constexpr double HIGH_FROM = 31.0001e6;

    SweepStopOverEarlierTrace() : SweepFixture(REAL_TIME_INI) {}

    void SetUp() override
    {
        SweepFixture::SetUp();
        m_pSession->AddView(m_pMainWnd.get());
        m_pSweep->SetTraceCreateStatus(GetParam().nTraceCreateStatus);
        m_pSweep->SetSegmentOverlapPercent(0.0);
        m_pSweep->SetNumSweeps(GetParam().wNumSweeps);
        m_pLowState = &AddOneSegmentBand(30e6, 31e6, "Low")->GetReceiverState(0);
        if (GetParam().fLowSweepTime > 0.0f)
        {
            m_pLowState->SetAutoSweepTime(false);
            m_pLowState->SetSweepTime(GetParam().fLowSweepTime);
        }
        m_pHighState = &AddOneSegmentBand(31e6, 32e6, "High")->GetReceiverState(0);
        m_pHighState->SetAutoSweepTime(false);
        m_pHighState->SetSweepTime(60.0f);

        // 199 points from 30.0013 MHz in steps of 10 kHz (no sweep of 401
        // points over 1 MHz reaches these frequencies).
        const unsigned int count = 199;
        CReceiverState earlier;
        earlier.SetStartFreq(30.0013e6);
        earlier.SetStopFreq(30.0013e6 + (count - 1) * 10e3);
        earlier.SetDetector(m_pSweep->eGetDetector());
        earlier.SetSweepStyle(INTERPOLATION_LINEAR);
        const std::vector<float> amplitudes(count, EARLIER_DBM);
        const CTrace noCorrection(count, earlier.dGetStartFreq(), earlier.dGetStopFreq(),
                                  INTERPOLATION_LINEAR);
        auto trace = std::make_unique<CCompositeTrace>("Scan", 0, TRACETYPE_MEASURED, 0.0, 0.0);
        trace->Insert(count, amplitudes.data(), noCorrection, noCorrection, earlier);
        ASSERT_EQ(m_pSession->Insert(trace.get()), trace.get());
        m_earlier = trace.release()->GetPoints();
    }

    CBand* AddOneSegmentBand(double start, double stop, const char* name)
    {
        CBand* band = AddBand(start, stop, name);
        band->GetReceiverState(0).SetAutoRBW(false);
        band->SetAutoSegmentSize(false);
        band->SetSegmentSize(stop - start);
        return band;
    }

    // The points of a trace within [start, stop).
    static CCompositeTrace::PointMap Within(const CCompositeTrace::PointMap& points, double start,
                                            double stop)
    {
        return {points.lower_bound(start), points.lower_bound(stop)};
    }

    // The earlier points of [start, stop) are there unchanged, and only they.
    void ExpectEarlier(const CCompositeTrace::PointMap& now, double start, double stop) const
    {
        const CCompositeTrace::PointMap mine = Within(now, start, stop);
        const CCompositeTrace::PointMap earlier = Within(m_earlier, start, stop);
        ASSERT_FALSE(earlier.empty());
        ASSERT_EQ(mine.size(), earlier.size()) << "from " << start;
        for (const auto& [freq, point] : earlier)
        {
            ASSERT_EQ(mine.count(freq), 1u) << freq;
            EXPECT_EQ(mine.at(freq).fMaxAmp, point.fMaxAmp) << freq;
            EXPECT_EQ(mine.at(freq).fMinAmp, point.fMinAmp) << freq;
        }
    }

    // The new sweep's points are in [start, stop): with "Trace Create Status"
    // 0 in place of the earlier ones, otherwise merged with them.
    void ExpectSwept(const CCompositeTrace::PointMap& now, double start, double stop) const
    {
        const CCompositeTrace::PointMap mine = Within(now, start, stop);
        const CCompositeTrace::PointMap earlier = Within(m_earlier, start, stop);
        size_t kept = 0;
        for (const auto& [freq, point] : earlier)
            kept += mine.count(freq);
        const bool replaced = GetParam().nTraceCreateStatus == 0;
        EXPECT_EQ(kept, replaced ? 0u : earlier.size()) << "from " << start;
        EXPECT_GT(mine.size(), kept + 100u) << "from " << start;
    }

    CCompositeTrace::PointMap Points() const
    {
        CCompositeTrace* trace = m_pSession->pGetCompositeTrace("Scan");
        return trace ? trace->GetPoints() : CCompositeTrace::PointMap();
    }

    CReceiverState* m_pLowState = nullptr;
    CReceiverState* m_pHighState = nullptr;
    CCompositeTrace::PointMap m_earlier;
};

TEST_P(SweepStopOverEarlierTrace, KeepsTheStoppedSegmentsPointsAndTheNextRunSweeps)
{
    const EarlierTraceStop& stop = GetParam();
    ISimulatorControl* control = Record();
    bool lost = false;
    const auto loseCompletions = [&](size_t calls)
    {
        if (!lost && stop.nLostFrom > 0 && calls + 1 >= stop.nLostFrom)
            lost = control->SetLostCompletion(stop.operation);
    };
    loseCompletions(0);
    std::chrono::steady_clock::duration stopToEnd{};
    bool failed = true;
    ASSERT_TRUE(bRunStoppedAt(stop.operation, stop.nth, stopToEnd, failed, loseCompletions));
    // Each sweep before the stop returned and was read; a stop in the set-up
    // ends the band before the receiver is set for its segments.
    EXPECT_EQ(nCalls("GetTrace"), stop.nth - 1);
    if (CString(stop.operation) == "Setup")
    {
        EXPECT_EQ(nCalls("SetDemod"), 0u);
    }
    EXPECT_LT(stopToEnd, std::chrono::seconds(20));
    EXPECT_FALSE(failed);
    EXPECT_EQ(m_pMainWnd->GetStatuses().back().sText, "Execution stopped by user.");
    EXPECT_TRUE(ShownIds().empty()) << ::testing::PrintToString(ShownIds());
    EXPECT_EQ(m_pSweep->sGetOutputTraceName(), CString("Scan"));
    CCompositeTrace::PointMap points = Points();
    if (stop.bLowSwept)
        ExpectSwept(points, 30e6, 31e6);
    else
        ExpectEarlier(points, 30e6, 31e6);
    ExpectEarlier(points, HIGH_FROM, 32.1e6);

    // The next run sweeps both bands.
    control->ClearFaults();
    m_pLowState->SetAutoSweepTime(true);
    m_pHighState->SetAutoSweepTime(true);
    ASSERT_TRUE(bRun(&failed));
    EXPECT_FALSE(failed) << ::testing::PrintToString(ShownIds());
    EXPECT_EQ(m_pMainWnd->GetStatuses().back().sText, "Done");
    points = Points();
    ExpectSwept(points, 30e6, 31e6);
    ExpectSwept(points, HIGH_FROM, 32.1e6);
}

INSTANTIATE_TEST_SUITE_P(
    Stops, SweepStopOverEarlierTrace,
    ::testing::Values(
        // A stop in the first band's set-up, in its sweep, in the second of
        // its two sweeps (the first returned), and in the second band's sweep.
        EarlierTraceStop{"SetUpReplacing", 0, "Setup", 1, 1, 1, 0.0f, false},
        EarlierTraceStop{"FirstSweepReplacing", 0, "Sweep", 1, 1, 1, 0.0f, false},
        EarlierTraceStop{"SecondSweepOfSegmentReplacing", 0, "Sweep", 2, 2, 2, 3.0f, false},
        EarlierTraceStop{"SecondBandReplacing", 0, "Sweep", 2, 0, 1, 0.0f, true},
        EarlierTraceStop{"SetUpMaxHold", 1, "Setup", 1, 1, 1, 0.0f, false},
        EarlierTraceStop{"FirstSweepMaxHold", 1, "Sweep", 1, 1, 1, 0.0f, false},
        EarlierTraceStop{"SecondSweepOfSegmentMaxHold", 1, "Sweep", 2, 2, 2, 3.0f, false},
        EarlierTraceStop{"SecondBandMaxHold", 1, "Sweep", 2, 0, 1, 0.0f, true}),
    [](const ::testing::TestParamInfo<EarlierTraceStop>& info) { return info.param.name; });
