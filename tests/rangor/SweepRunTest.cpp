// A sequence of one sweep process run on its worker against the simulated
// receiver: the segments, the output trace, what the worker posts, the
// checks of a band and pause and stop while sweeping.

#include "SweepFixture.h"
#include "devices/ReceiverCommandHold.h"
#include "ordovan/Signal.h"
#include "processes/rangor/ReceiverResolution.h"
#include "testsupport/Frequencies.h"
#include "units/NoValueMarks.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double kHz = 1e3;

// The segments of the run whose stop lies within tolerance of freq.
size_t nSegmentsEndingAt(const std::deque<CBand>& segments, double freq, double tolerance)
{
    return std::count_if(segments.begin(), segments.end(),
                         [&](const CBand& s)
                         { return std::fabs(s.dGetStopFreq() - freq) <= tolerance; });
}
} // namespace

class SweepRun : public SweepFixture
{
};

TEST_F(SweepRun, SweepsNineKilohertzToOneGigahertzIntoTheOutputTrace)
{
    CBand* band = AddBand(9 * kHz, 1000 * MHz);
    // The user-interface thread reads the trace on every redraw request, as
    // the graph does, while the worker goes on merging segments into it (the
    // trace takes the test's data lock for both).
    std::vector<double> freqs(1000);
    std::vector<float> amps(1000);
    size_t reads = 0;
    m_onMessage = [&](UINT message, LPARAM lParam)
    {
        if (message != WM_SHOW_TRACE)
            return;
        auto* shown = reinterpret_cast<CCompositeTrace*>(lParam);
        shown->GetMaxTrace(9 * kHz, 1000 * MHz, freqs.data(), amps.data(), 1000, INTERPOLATION_LOG,
                           true);
        ++reads;
    };
    bool failed = true;
    ASSERT_TRUE(bRun(&failed));
    EXPECT_FALSE(failed) << ::testing::PrintToString(ShownIds());

    // Three pieces, cut at 150 kHz and 30 MHz, each of segments of the
    // receiver's resolution at the piece's RBW (200 Hz, 9 kHz, 120 kHz).
    const std::deque<CBand>& segments = m_pSweep->GetSegments();
    ASSERT_EQ(band->GetSegmentIndices().size(), segments.size());
    EXPECT_LT(segments.front().dGetStartFreq(), 9 * kHz);
    EXPECT_EQ(nSegmentsEndingAt(segments, 150 * kHz, 1 * kHz), 1u);
    EXPECT_EQ(nSegmentsEndingAt(segments, 30 * MHz, 100 * kHz), 1u);
    EXPECT_GT(segments.back().dGetStopFreq(), 1000 * MHz);
    EXPECT_LT(segments.back().dGetStopFreq(), 1000 * MHz + 1 * MHz);
    auto widest = [&](double low, double high)
    {
        double width = 0;
        for (const CBand& s : segments)
            if (s.dGetStartFreq() >= low && s.dGetStopFreq() <= high)
                width = std::max(width, s.dGetStopFreq() - s.dGetStartFreq());
        return width;
    };
    EXPECT_NEAR(widest(0, 151 * kHz), 200 * 200.0, 1 * kHz);
    EXPECT_NEAR(widest(140 * kHz, 31 * MHz), 200 * 9 * kHz, 20 * kHz);
    EXPECT_NEAR(widest(29 * MHz, 1001 * MHz), 200 * 120 * kHz, 200 * kHz);
    for (size_t i = 1; i < segments.size(); ++i)
        EXPECT_LE(segments[i].dGetStartFreq(), segments[i - 1].dGetStopFreq()) << i;

    // The output trace: the simulator's emitters stand out of the noise.
    CCompositeTrace* trace = m_pSession->pGetCompositeTrace("Scan");
    ASSERT_NE(trace, nullptr);
    EXPECT_EQ(trace->GetColor(), 0xFF0000u);
    std::vector<CSignal*> peaks;
    trace->FindPeaks(nullptr, peaks, 6.0, CCompositeTrace::LimitFunction());
    for (const auto& [freq, level] :
         {std::pair{1.2 * MHz, -58.0f}, std::pair{48 * MHz, -62.0f}, std::pair{144 * MHz, -70.0f}})
    {
        float highest = -1000.0f;
        for (CSignal* peak : peaks)
            if (std::fabs(peak->dGetFreq() - freq) < 0.5 * MHz)
                highest = std::max(highest, peak->fGetPeakAmp());
        EXPECT_NEAR(highest, level, 3.0) << freq;
    }
    for (CSignal* peak : peaks)
        delete peak;

    // Posted: the test buttons once, then a redraw after every segment of
    // a band of fewer than 100 segments.
    EXPECT_EQ(m_pMainWnd->nCount(WM_INIT_TEST_BUTTONS), 1u);
    EXPECT_EQ(m_pMainWnd->nCount(WM_SHOW_TRACE), segments.size());
    EXPECT_EQ(reads, segments.size());
    std::vector<CFakeMainWindow::Status> sweeping;
    for (const CFakeMainWindow::Status& status : m_pMainWnd->GetStatuses())
        if (status.sText.Find("Sweeping") == 0)
            sweeping.push_back(status);
    ASSERT_EQ(sweeping.size(), segments.size());
    EXPECT_EQ(sweeping.front().sText, CString::Formatted("Sweeping %.3f MHz to %.3f MHz...",
                                                         segments.front().dGetStartFreq() / MHz,
                                                         segments.front().dGetStopFreq() / MHz));
    EXPECT_EQ(sweeping.front().eState, CTestStatus::PROGRESS);
    EXPECT_NEAR(sweeping.back().dValue, 100.0, 1e-9);
}

// A band added to the sweep is a copy of the sweep's default band with a
// range a run can sweep: an edge the default band has not set is that of a
// new band, 30 MHz or 1 GHz, which the band's view shows for a band without
// one.
TEST_F(SweepRun, ANewBandHoldsARangeWhereTheDefaultBandHasNone)
{
    struct Case
    {
        double defaultStart;
        double defaultStop;
        double start;
        double stop;
    };
    const Case cases[] = {{NOFREQ, NOFREQ, 30 * MHz, 1000 * MHz},
                          {150 * kHz, NOFREQ, 150 * kHz, 1000 * MHz},
                          {NOFREQ, 200 * MHz, 30 * MHz, 200 * MHz},
                          {9 * kHz, 30 * MHz, 9 * kHz, 30 * MHz}};
    CBand& defaultBand = m_pSweep->GetDefaultBand();
    for (const Case& c : cases)
    {
        defaultBand.SetStartFreq(c.defaultStart);
        defaultBand.SetStopFreq(c.defaultStop);
        defaultBand.SetSegmentSize(5 * MHz);
        auto* band = new CBand;
        band->SetName("New Band");
        ASSERT_TRUE(m_pSweep->AddSubNode(band));
        EXPECT_EQ(band->sGetName(), "New Band");
        EXPECT_EQ(band->dGetStartFreq(), c.start) << c.defaultStart;
        EXPECT_EQ(band->dGetStopFreq(), c.stop) << c.defaultStop;
        EXPECT_EQ(band->dGetSegmentSize(), 5 * MHz);
        // The default band keeps its own range.
        EXPECT_EQ(defaultBand.dGetStartFreq(), c.defaultStart);
        ASSERT_TRUE(m_pSweep->RemoveSubNode(band));
        delete band;
    }
}

TEST_F(SweepRun, LongRunsCountTheRemainingTimeDown)
{
    CBand* band = AddBandOfSegments(3);
    CReceiverState& state = band->GetReceiverState(0);
    state.SetAutoSweepTime(false);
    state.SetSweepTime(50.0f);
    ASSERT_TRUE(bRun());
    std::vector<CString> texts;
    for (const CFakeMainWindow::Status& status : m_pMainWnd->GetStatuses())
        if (status.sText.Find("Sweeping") == 0)
            texts.push_back(status.sText);
    EXPECT_EQ(texts, (std::vector<CString>{
                         "Sweeping 30.000 MHz to 31.000 MHz - about 0 hour(s), 2 minute(s), "
                         "30.00 second(s) remaining...",
                         "Sweeping 31.000 MHz to 32.000 MHz - about 0 hour(s), 1 minute(s), "
                         "40.00 second(s) remaining...",
                         "Sweeping 32.000 MHz to 33.000 MHz - about 0 hour(s), 0 minute(s), "
                         "50.00 second(s) remaining..."}));
    // The first segment's time is counted down only by the run's next one.
    EXPECT_EQ(m_pSweep->lGetExecutionTime(), 50);
}

// Bands of fewer than 100 segments redraw after each; from 100 on after the
// first, every fifth of the run and the last.
TEST_F(SweepRun, RedrawsByTheNumberOfSegments)
{
    struct Case
    {
        int nSegments;
        size_t nRedraws;
    };
    for (const Case& c : {Case{99, 99}, Case{100, 21}})
    {
        SetUp();
        AddBandOfSegments(c.nSegments);
        ASSERT_TRUE(bRun());
        EXPECT_EQ(m_pSweep->GetSegments().size(), size_t(c.nSegments));
        EXPECT_EQ(m_pMainWnd->nCount(WM_SHOW_TRACE), c.nRedraws) << c.nSegments;
        TearDown();
    }
}

TEST_F(SweepRun, NumSweepsAndDwellDecideTheSweepsPerSegment)
{
    struct Case
    {
        const char* what;
        unsigned short numSweeps;
        bool dwell;
        unsigned int videoAverages;
        size_t sweepsPerSegment;
    };
    for (const Case& c :
         {Case{"no sweeps", 0, false, 0, 0}, Case{"two sweeps", 2, false, 0, 2},
          Case{"short dwell", 3, true, 0, 1}, Case{"video averages", 3, true, 4, 1}})
    {
        SetUp();
        CBand* band = AddBandOfSegments(4);
        m_pSweep->SetNumSweeps(c.numSweeps);
        CReceiverState& state = band->GetReceiverState(0);
        state.SetUseDwellTime(c.dwell);
        state.SetDwellTime(0.0001f);
        state.SetNumVideoAvgs(c.videoAverages);
        Record();
        ASSERT_TRUE(bRun());
        EXPECT_EQ(nCalls("Sweep"), 4 * c.sweepsPerSegment) << c.what;
        CCompositeTrace* trace = m_pSession->pGetCompositeTrace("Scan");
        ASSERT_NE(trace, nullptr);
        EXPECT_EQ(trace->nGetTotalPoints() == 0, c.sweepsPerSegment == 0) << c.what;
        TearDown();
    }
}

TEST_F(SweepRun, RefusesBadBandsAndSegmentsThatCannotAdvance)
{
    struct Case
    {
        const char* what;
        std::function<void()> spoil;
        unsigned int message;
    };
    const Case cases[] = {
        {"stop below start", [this] { AddBand(2 * MHz, 1 * MHz); }, 3544},
        {"stop at start", [this] { AddBand(2 * MHz, 2 * MHz); }, 3544},
        {"no output trace",
         [this]
         {
             AddBand(1 * MHz, 2 * MHz);
             m_pSweep->SetOutputTraceName("");
         },
         3543},
        {"no such path", [this] { AddBand(1 * MHz, 2 * MHz)->SetPath("Nowhere"); }, 11009},
        {"above the input", [this] { AddBand(1 * MHz, 5000 * MHz); }, 3523},
        {"overlap as large as the segment",
         [this]
         {
             AddBand(30 * MHz, 60 * MHz);
             m_pSweep->SetSegmentOverlapPercent(40000.0);
         },
         11069},
        // Bands as a stored test may hold them, never checked by a dialog:
        // refused before they are cut into segments.
        {"1 kHz to 1e300 Hz", [this] { AddBand(1 * kHz, 1e300); }, 3523},
        {"below the input", [this] { AddBand(1 * kHz, 2 * MHz); }, 3523},
        {"stop infinite", [this] { AddBand(1 * MHz, INFINITY); }, 3523},
        {"stop not a number", [this] { AddBand(1 * MHz, NAN); }, 3544},
        {"start not a number", [this] { AddBand(NAN, 2 * MHz); }, 3544},
        {"more segments than a run holds",
         [this]
         {
             CBand* band = AddBand(30 * MHz, 1000 * MHz);
             band->SetAutoSegmentSize(false);
             band->SetSegmentSize(1.0);
         },
         11100},
        {"more points than a run holds",
         [this]
         {
             // 48500 segments of 401 points.
             CBand* band = AddBand(30 * MHz, 1000 * MHz);
             band->GetReceiverState(0).SetAutoRBW(false);
             band->SetAutoSegmentSize(false);
             band->SetSegmentSize(20 * kHz);
         },
         11100},
    };
    for (const Case& c : cases)
    {
        SetUp();
        c.spoil();
        bool failed = false;
        Record();
        ASSERT_TRUE(bRun(&failed)) << c.what;
        EXPECT_TRUE(failed) << c.what;
        EXPECT_EQ(nCalls("Sweep"), 0u) << c.what;
        ASSERT_FALSE(ShownIds().empty()) << c.what;
        EXPECT_EQ(ShownIds().back(), c.message) << c.what;
        // Every refusal is a text of the string table, the sizes filled in.
        const CString shown = m_messages.GetTexts().back();
        EXPECT_EQ(shown.Find("%1"), -1) << c.what;
        if (c.message == 11069)
        {
            EXPECT_GE(shown.Find("(segment size "), 0) << shown.str();
        }
        // The receiver was given back on the way out.
        EXPECT_EQ(m_pReceiver->pSetControllingObject(m_pSweep, true, 0), m_pSweep) << c.what;
        m_pReceiver->pSetControllingObject(m_pSweep, false, 0);
        TearDown();
    }
}

// A refused band leaves the test and the receiver as they were: the next
// run of a band within the receiver's range sweeps it.
TEST_F(SweepRun, AfterABandBeyondTheReceiverTheNextRunSweeps)
{
    CBand* band = AddBand(1 * kHz, 1e300);
    bool failed = false;
    ASSERT_TRUE(bRun(&failed));
    EXPECT_TRUE(failed);
    EXPECT_EQ(ShownIds(), std::vector<unsigned int>{3523});
    EXPECT_TRUE(m_pSweep->GetSegments().empty());

    band->SetStartFreq(30 * MHz);
    band->SetStopFreq(60 * MHz);
    ASSERT_TRUE(bRun(&failed));
    EXPECT_FALSE(failed) << ::testing::PrintToString(m_messages.GetTexts());
    CCompositeTrace* trace = m_pSession->pGetCompositeTrace("Scan");
    ASSERT_NE(trace, nullptr);
    EXPECT_GT(trace->nGetTotalPoints(), 0u);
}

namespace
{
// A step of the sweep's own ahead of its bands that uses the receiver under
// a command's hold of its own: whether it held the receiver and the
// receiver answered.
class CReceiverUsingStep : public CProcess
{
public:
    explicit CReceiverUsingStep(CEMIReceiver& receiver)
        : CProcess(0, "Step", true, false), m_receiver(receiver)
    {
    }
    void Start() override
    {
        const CReceiverCommandHold hold(m_receiver, this);
        m_bUsed = hold.bHeld() && m_receiver.Ping();
    }
    void CheckResources() override {}
    long lGetExecutionTime() override { return 0; }
    bool m_bUsed = false;

private:
    CEMIReceiver& m_receiver;
};
} // namespace

// The cutting of a run's bands holds the first band's receiver and hands
// its hold, with the connection it made, to that band: two bands on one
// receiver connect twice, once each (each band's hold closes its
// connection). A step ahead of the first band finds the receiver free (the
// cutting's hold is let go before it).
TEST_F(SweepRun, TheCuttingsConnectionIsTheFirstBandsAndAStepAheadFindsTheReceiverFree)
{
    AddBandOfSegments(2);
    AddBand(40 * MHz, 41 * MHz, "Band 2")->SetPath("Path 1");
    Record();
    bool failed = true;
    ASSERT_TRUE(bRun(&failed));
    EXPECT_FALSE(failed) << ::testing::PrintToString(ShownIds());
    EXPECT_EQ(nCalls("Initialize"), 2u);
    EXPECT_FALSE(m_pReceiver->IsConnected());

    auto* step = new CReceiverUsingStep(*m_pReceiver);
    NODEPOS pos;
    ASSERT_TRUE(m_pSweep->AddSubNode(step, m_pSweep->pGetFirstSubNode(pos)));
    ASSERT_TRUE(bRun(&failed));
    EXPECT_FALSE(failed) << ::testing::PrintToString(ShownIds());
    EXPECT_TRUE(step->m_bUsed);
    EXPECT_FALSE(m_pReceiver->IsConnected());
}

// A stop asked for while a large band is cut into segments ends the run
// there: no segment is swept and the band is not cut to its end. The run is
// the process's own Start on this thread, with the stop already queued, as
// the worker would find it between two segments.
TEST_F(SweepRun, StopWhileTheBandIsCutEndsTheRun)
{
    // 20000 segments of 100 kHz: legal, and long to cut over the bus.
    CBand* band = AddBand(30 * MHz, 2030 * MHz);
    band->SetAutoSegmentSize(false);
    band->SetSegmentSize(100 * kHz);
    m_pSweep->SetSegmentOverlapPercent(0.0);
    Record();
    CMessageQueue::Current()->PostThreadMessage(WM_PROCESS_STOP);
    bool stopped = false;
    try
    {
        m_pSweep->Start();
    }
    catch (CProcess::STATUS_EXCEPTION)
    {
        stopped = true;
    }
    EXPECT_TRUE(stopped);
    EXPECT_EQ(nCalls("Sweep"), 0u);
    EXPECT_LT(nCalls("GetSpanUncertainty"), 20000u);
    EXPECT_LT(m_pSweep->GetSegments().size(), 20000u);
    // Nothing is left claimed: the receiver can be had.
    EXPECT_EQ(m_pReceiver->pSetControllingObject(m_pSweep, true, 0), m_pSweep);
    m_pReceiver->pSetControllingObject(m_pSweep, false, 0);
}

TEST_F(SweepRun, WarnsOfInputCouplingOncePerLoad)
{
    m_pReceiver->SetModel("ZR-Z2201R");
    AddBand(9 * kHz, 140 * kHz, "Band 1");
    AddBand(9 * kHz, 140 * kHz, "Band 2");
    ASSERT_TRUE(bRun());
    std::vector<CString> captions;
    for (const CRecordingUserMessages::Shown& box : Shown())
        captions.push_back(box.request.sCaption);
    EXPECT_EQ(captions, std::vector<CString>{"Input Coupling Mode"});
}

TEST_F(SweepRun, NoCouplingWarningWhenTheUserTurnedItOff)
{
    m_app.m_bCouplingMessage = true;
    m_pReceiver->SetModel("ZR-Z2201R");
    AddBand(9 * kHz, 140 * kHz);
    ASSERT_TRUE(bRun());
    EXPECT_TRUE(m_messages.GetShown().empty());
}

TEST_F(SweepRun, ReceiverOfAnotherModelEndsTheRun)
{
    AddBand(1 * MHz, 2 * MHz);
    Record()->SetFailure("VerifyHardwareModel", RCV_E_FAIL);
    m_pReceiver->SetModel("ZR-Z2203R");
    bool failed = false;
    ASSERT_TRUE(bRun(&failed));
    EXPECT_TRUE(failed);
    ASSERT_EQ(m_messages.GetTexts().size(), 1u);
    EXPECT_EQ(m_messages.GetTexts()[0].Find("doesn't appear to be a ZR-Z2203R. If the device is a "
                                            "ZR-Z2203R,"),
              m_messages.GetTexts()[0].Find("doesn't"));
    EXPECT_GE(m_messages.GetTexts()[0].Find("doesn't"), 0);
}

// Pause and stop are honoured after the segment being swept when they were
// asked for; a band of 100 segments (redrawn after its first segment, every
// fifth and its last) is redrawn once more when the run pauses or stops.
// The request is made while the worker waits for the window (a view of the
// test here) to take its "Starting execution...", so that it reaches the
// worker before the band's first segment ends, however far the worker would
// otherwise run ahead of the window's handler on a loaded machine; the
// segments are counted at the receiver: those swept when the request was
// made, and those swept when the run halted.
TEST_F(SweepRun, PauseAndStopWhileSweeping)
{
    for (bool stop : {false, true})
    {
        SetUp();
        AddBandOfSegments(100);
        Record();
        // The window as a view of the test: the worker's first status waits
        // for it.
        m_pSession->AddView(m_pMainWnd.get());
        size_t sweptAtRequest = 0;
        size_t sweptAtPause = 0;
        size_t redrawsAtPause = 0;
        bool requested = false;
        m_onMessage = [&, stop](UINT message, LPARAM lParam)
        {
            if (message == WM_TEST_STATUS && lParam && !requested &&
                reinterpret_cast<const CTestStatus*>(lParam)->m_eState == CTestStatus::RUNNING)
            {
                requested = true;
                stop ? m_pSession->Stop() : m_pSession->Pause();
                sweptAtRequest = nCalls("Sweep");
            }
            if (message == WM_TEST_STATUS && lParam &&
                reinterpret_cast<const CTestStatus*>(lParam)->m_eState == CTestStatus::PAUSED)
            {
                sweptAtPause = nCalls("Sweep");
                redrawsAtPause = m_pMainWnd->nCount(WM_SHOW_TRACE);
                m_pSession->Start();
            }
        };
        bool failed = false;
        ASSERT_TRUE(bRun(&failed)) << stop;
        CCompositeTrace* trace = m_pSession->pGetCompositeTrace("Scan");
        if (stop)
        {
            // Stopped after the segment it was sweeping, redrawn once more;
            // a stop that reaches the run while its bands are still being
            // cut ends it before any segment is swept.
            const size_t swept = nCalls("Sweep");
            EXPECT_GE(swept, sweptAtRequest);
            EXPECT_LE(swept, sweptAtRequest + 1);
            if (swept == 0)
            {
                EXPECT_TRUE(!trace || trace->nGetTotalPoints() == 0u);
            }
            else
            {
                EXPECT_EQ(m_pMainWnd->nCount(WM_SHOW_TRACE), 1 + swept / 5 + 1);
                ASSERT_NE(trace, nullptr);
                EXPECT_GT(trace->nGetTotalPoints(), 0u);
                EXPECT_LT(trace->dGetStopFreq(), 130 * MHz);
            }
        }
        else
        {
            ASSERT_NE(trace, nullptr);
            EXPECT_FALSE(failed) << ::testing::PrintToString(m_messages.GetTexts());
            EXPECT_GE(sweptAtPause, sweptAtRequest);
            EXPECT_LE(sweptAtPause, sweptAtRequest + 1);
            // The redraws of the segments swept, then the one of the pause;
            // after the resume the rest, each segment swept once.
            EXPECT_EQ(redrawsAtPause, 1 + sweptAtPause / 5 + 1);
            EXPECT_EQ(m_pMainWnd->nCount(WM_SHOW_TRACE), 22u);
            EXPECT_EQ(nCalls("Sweep"), 100u);
            EXPECT_GE(trace->dGetStopFreq(), 130 * MHz - 1);
        }
        EXPECT_EQ(m_pReceiver->pSetControllingObject(m_pSweep, true, 0), m_pSweep);
        m_pReceiver->pSetControllingObject(m_pSweep, false, 0);
        TearDown();
    }
}

// The output trace holds the receiver's reading plus the corrections of the
// path's devices: a cable and a transducer (an antenna's factor) of the
// path, flat over the band, raise the emitter at 48 MHz by their sum.
TEST_F(SweepRun, TheTraceCarriesTheCorrectionsOfThePathsDevices)
{
    struct Case
    {
        const char* name;
        float cable;      // dB, 0: no cable
        float transducer; // dB/m, 0: no transducer
        float raised;
    };
    for (const Case& c : {Case{"none", 0, 0, 0}, Case{"cable", 2.5f, 0, 2.5f},
                          Case{"cable and antenna", 2.5f, 12, 14.5f}})
    {
        SCOPED_TRACE(c.name);
        SetUp();
        CSignalPath* path = m_pSession->pGetPath("Path 1");
        ASSERT_NE(path, nullptr);
        const auto addDevice = [path](const char* name, int type, float dB)
        {
            auto* device = new CDevice;
            device->SetName(name);
            device->SetType(type);
            device->pGetAmpCorrection()->Insert(CFreqAmp(1e6, dB, false));
            device->pGetAmpCorrection()->Insert(CFreqAmp(1e9, dB, false));
            path->CFolder::AddSubNode(device);
        };
        if (c.cable != 0)
            addDevice("Cable", CDevice::TYPE_CABLE, c.cable);
        if (c.transducer != 0)
            addDevice("Antenna", CDevice::TYPE_TRANSDUCER, c.transducer);
        AddBand(40 * MHz, 60 * MHz)->GetReceiverState(0).SetAutoRBW(false);
        bool failed = true;
        ASSERT_TRUE(bRun(&failed));
        EXPECT_FALSE(failed) << ::testing::PrintToString(ShownIds());
        CCompositeTrace* trace = m_pSession->pGetCompositeTrace("Scan");
        ASSERT_NE(trace, nullptr);
        std::vector<CSignal*> peaks;
        trace->FindPeaks(nullptr, peaks, 6.0, CCompositeTrace::LimitFunction());
        float highest = -1000.0f;
        for (CSignal* peak : peaks)
        {
            if (std::fabs(peak->dGetFreq() - 48 * MHz) < 0.5 * MHz)
                highest = std::max(highest, peak->fGetPeakAmp());
            delete peak;
        }
        EXPECT_NEAR(highest, -62.0f + c.raised, 0.5f);
        TearDown();
    }
}

// A path whose link names a device that neither the test nor the library
// holds (a stored test whose device was deleted) is never swept without it:
// the sequence's band stops before its first segment with 11018 naming the
// path and the device, whatever the kind of the device; the trace holds
// nothing. A link the user turned off leaves nothing out, and the path is
// swept.
TEST_F(SweepRun, APathWithADeviceFoundNowhereIsNeverSwept)
{
    struct Case
    {
        const char* device;
        unsigned int type;
        bool linkOn;
    };
    for (const Case& c :
         {Case{"Pre 3", CDevice::TYPE_PREAMP, true}, Case{"Ant 7", CDevice::TYPE_TRANSDUCER, true},
          Case{"Cable 2", CDevice::TYPE_CABLE, true}, Case{"LISN 1", CDevice::TYPE_LISN, true},
          Case{"Ant 7", CDevice::TYPE_TRANSDUCER, false}})
    {
        SCOPED_TRACE(std::string(c.device) + (c.linkOn ? "" : ", turned off"));
        SetUp();
        AddLinkToAGoneDevice(c.device, c.type)->Enable(c.linkOn);
        AddBand(40 * MHz, 60 * MHz);
        Record();
        bool failed = !c.linkOn;
        ASSERT_TRUE(bRun(&failed));
        EXPECT_EQ(failed, c.linkOn);
        EXPECT_EQ(nCalls("Sweep") == 0, c.linkOn);
        if (c.linkOn)
        {
            ASSERT_EQ(ShownIds(), std::vector<unsigned int>{11018});
            const std::string shown = m_messages.GetTexts().back().str();
            EXPECT_NE(shown.find("The signal path Path 1 holds the device " +
                                 std::string(c.device) + ", which is neither"),
                      std::string::npos)
                << shown;
            CCompositeTrace* trace = m_pSession->pGetCompositeTrace("Scan");
            EXPECT_TRUE(!trace || trace->GetPoints().empty());
        }
        else
            EXPECT_TRUE(ShownIds().empty()) << ::testing::PrintToString(ShownIds());
        TearDown();
    }
}

TEST_F(SweepRun, ReceiverResolutionIsHalfThePointsTimesTheRBW)
{
    CObject reading;
    const CReceiverCommandHold hold(*m_pReceiver, &reading);
    EXPECT_DOUBLE_EQ(dGetReceiverResolution(m_pReceiver, 120000.0f), 24000000.0);
    EXPECT_DOUBLE_EQ(dGetReceiverResolution(m_pReceiver, 200.0f), 40000.0);
}
