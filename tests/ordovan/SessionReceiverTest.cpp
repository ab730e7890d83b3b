// The test's requests to the receiver of its active path, against the
// simulated receiver's call recording and what the test stores.

#include "devices/LibraryFixture.h"
#include "devices/TestResourceFolder.h"
#include "ordovan/CompositeTrace.h"
#include "ordovan/Session.h"
#include "ordovan/Signal.h"
#include "ordovan/SignalList.h"
#include "platform/Messages.h"
#include "support/GraphSettings.h"
#include "support/LimitLine.h"
#include "support/ReceiverState.h"
#include "support/Segment.h"
#include "support/Trace.h"
#include "testsupport/FakeApplication.h"
#include "testsupport/FakeMainWindow.h"
#include "testsupport/Frequencies.h"
#include "testsupport/HeadlessLoop.h"
#include "toolwell/AppAccess.h"
#include "units/NoValueMarks.h"

#include <algorithm>

namespace
{

// A main window whose graph view shows the margin m_nGraphMargin for the
// line "Class B".
class GraphMainWindow : public CFakeMainWindow
{
public:
    // Zero leaves the graph settings untouched, so the limit line keeps its own margin; any other
    // value is written as the margin of the line "Class B".
    int m_nGraphMargin = 0;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // Only the graph-settings request is changed, and lParam is taken to point at the
        // CGraphSettings being filled; every message still goes on to the base window, whose
        // counts the tests read with nCount.
        if (message == WM_GET_GRAPH_SETTINGS && m_nGraphMargin != 0)
            reinterpret_cast<CGraphSettings*>(lParam)->SetMargin("Class B", m_nGraphMargin);
        return CFakeMainWindow::WindowProc(message, wParam, lParam);
    }
};
} // namespace

class SessionReceiverTest : public LibraryFixture
{
protected:
    // The simulated receiver sees one emitter at 48 MHz with peak -62, quasi-peak -63 and average
    // -64 dBm; the marker test expects the peak reading within 3 dB.
    SessionReceiverTest()
        : LibraryFixture("[Simulator]\nTime Scale=0\n[Emitter 1]\nFrequency=48000000\n"
                         "Peak=-62\nQuasi-peak=-63\nAverage=-64\n")
    {
    }

    // The order matters: the receiver and the library path "Bench" come first, so the test's path
    // folder can link that path before the test is given the resource root and made the
    // application's test.
    void SetUp() override
    {
        LibraryFixture::SetUp();
        m_pReceiver = AddReceiver("Rx");
        CSignalPath* path = AddPath("Bench", {Link(m_pReceiver)});
        auto* paths = new CTestResourceFolder;
        paths->SetName("Signal Paths");
        paths->AddSubNode(Link(path));
        m_session.SetPaths(paths);
        m_session.SetResources(&m_root);
        m_app.m_pMainWnd = &m_main;
        m_app.m_pSession = &m_session;
        SetApp(&m_app);
        // The asset is held in m_held for the whole test, and m_pControl is taken from it;
        // recording is switched on so that Calls() sees the commands.
        ASSERT_EQ(m_setup.server->GetAssetByName("Rx", m_held), AS_S_OK);
        m_pControl = QueryKorbelInterface<ISimulatorControl>(*m_held);
        m_pControl->SetRecording(true);
    }
    // This runs in the reverse order of SetUp: the application is cleared first, and the held
    // asset is reset before the server releases it by name.
    void TearDown() override
    {
        SetApp(nullptr);
        m_held.reset();
        m_setup.server->ReleaseAssetByName("Rx");
        LibraryFixture::TearDown();
    }

    // The receiver commands recorded since the last look (connection and
    // logging calls left out).
    std::vector<std::string> Calls()
    {
        // Connection and logging operations are dropped so that the expected lists name only the
        // receiver commands a request causes.
        static const char* const quiet[] = {"LogEventMsg", "SystemControl", "Initialize", "Cleanup",
                                            "VerifyHardwareModel"};
        std::vector<std::string> calls;
        // Each kept call becomes "operation arguments", with the space only when there are
        // arguments, for example "Tune 43000000 53000000" or "GetCapabilities".
        for (const SimulatorCall& call : m_pControl->GetRecordedCalls())
            if (std::none_of(std::begin(quiet), std::end(quiet),
                             [&](const char* q) { return call.sOperation == q; }))
                calls.push_back(
                    (call.sOperation + (call.sArguments.IsEmpty() ? "" : " ") + call.sArguments)
                        .str());
        // Clearing means each call returns only what happened since the one before, so the tests
        // call Calls() once just to discard earlier commands.
        m_pControl->ClearRecordedCalls();
        return calls;
    }

    bool bReceiverIsFree() { return LibraryFixture::bReceiverIsFree(*m_pReceiver); }

    // The test stores the flags as 1 or 0 in longs, and the span in Hz.
    void SetTuning(bool tune, bool autoSpan, double span)
    {
        CTuneSettings settings;
        settings.m_lTune = tune ? 1 : 0;
        settings.m_lAutoSpan = autoSpan ? 1 : 0;
        settings.m_dSpan = span;
        m_session.SetTuneSettings(settings);
    }

    CEMIReceiver* m_pReceiver = nullptr;
    std::shared_ptr<IKorbelObject> m_held;
    ISimulatorControl* m_pControl = nullptr;
    CFakeApplication m_app;
    GraphMainWindow m_main;
    CSession m_session;
};

TEST_F(SessionReceiverTest, TunesToASignalAndReadsItAtTheMarker)
{
    struct Case
    {
        const char* what;
        bool tune, autoSpan;
        double span;       // Hz
        float uncertainty; // Hz, NOVAL: none
        std::vector<std::string> commands;
    };
    // Cases traced for a 48 MHz signal: automatic span without uncertainty tunes 48 MHz ± 5 MHz,
    // which gives 43 to 53 MHz; an uncertainty of 100 kHz gives 47.9 to 48.1 MHz; a fixed span of
    // 0 tunes 48 to 48 MHz and places no marker.
    const Case cases[] = {
        {"tuning off: nothing", false, true, 0, NOVAL, {}},
        {"automatic span without uncertainty: 5 MHz either side",
         true,
         true,
         0,
         NOVAL,
         {"Tune 43000000 53000000", "PositionMarker 48000000"}},
        {"automatic span: the uncertainty either side",
         true,
         true,
         0,
         100000,
         {"Tune 47900000 48100000", "PositionMarker 48000000"}},
        {"span 0: no marker", true, false, 0, NOVAL, {"Tune 48000000 48000000"}},
    };
    for (const Case& c : cases)
    {
        SetTuning(c.tune, c.autoSpan, c.span);
        CSignal signal(48 * MHz, -60.0f);
        signal.SetFreqUncertainty(c.uncertainty);
        Calls();
        // A receiver-local notice is expected once for each tune with tuning on, and never with it
        // off, so the count is taken relative to this point.
        const size_t localBefore = m_main.nCount(WM_RECEIVER_LOCAL);
        m_session.TuneReceiver(&signal);
        std::vector<std::string> tuning;
        // rfind with position 0 is a starts-with test: only the Tune and PositionMarker commands
        // are compared.
        for (const std::string& call : Calls())
            if (call.rfind("Tune", 0) == 0 || call.rfind("PositionMarker", 0) == 0)
                tuning.push_back(call);
        EXPECT_EQ(tuning, c.commands) << c.what;
        EXPECT_EQ(m_main.nCount(WM_RECEIVER_LOCAL) - localBefore, c.tune ? 1u : 0u) << c.what;
        // Each request must hand the receiver back, whatever it sent.
        EXPECT_TRUE(bReceiverIsFree()) << c.what;
    }

    // The last tune put the marker on the emitter: its signal joins the list.
    SetTuning(true, true, 0);
    CSignal signal(48 * MHz, -60.0f);
    m_session.TuneReceiver(&signal);
    ASSERT_TRUE(m_session.GetReceiverMarker());
    std::vector<CSignal*> read;
    // The list hands out copies, which the caller owns and deletes.
    m_session.pGetSignalList()->GetSignalListCopy(read);
    ASSERT_EQ(read.size(), 1u);
    EXPECT_NEAR(read[0]->dGetFreq(), 48 * MHz, 0.2 * MHz);
    EXPECT_NEAR(read[0]->fGetPeakAmp(), -62.0f, 3.0f);
    for (CSignal* copy : read)
        delete copy;
    EXPECT_TRUE(bReceiverIsFree());
    // A successful tune and marker read show no message to the user.
    EXPECT_TRUE(Shown().empty());
}

TEST_F(SessionReceiverTest, TakesTheReceiverTraceIntoTheTest)
{
    m_session.SetRcvTraceName("Rx Trace");
    // A trace of that name without a detector: the peak trace gets its own name.
    m_session.Insert(new CCompositeTrace("Rx Trace", 0, TRACETYPE_MEASURED, 0.0, 0.0));
    // With tuning off the range form touches nothing and tells nobody.
    SetTuning(false, true, 0);
    Calls();
    // With tuning off, the range form is called here to show that it sends nothing at all.
    m_session.TuneReceiver(40 * MHz, 60 * MHz);
    EXPECT_TRUE(Calls().empty());
    EXPECT_EQ(m_main.nCount(WM_RECEIVER_LOCAL), 0u);

    SetTuning(true, true, 0);
    m_session.TuneReceiver(40 * MHz, 60 * MHz);
    ASSERT_TRUE(m_session.GetReceiverTrace());
    EXPECT_EQ(m_session.sGetRcvTraceName(), CString("Rx Trace - Peak"));
    CCompositeTrace* trace = m_session.pGetCompositeTrace("Rx Trace - Peak");
    ASSERT_NE(trace, nullptr);
    // A new receiver trace takes the test's default receiver-trace colour.
    EXPECT_EQ(trace->GetColor(), CSession::DEFAULT_RCV_TRACE_COLOR);
    const unsigned int points = trace->nGetTotalPoints();
    EXPECT_GT(points, 0u);
    EXPECT_NEAR(trace->dGetStartFreq(), 40 * MHz, 1.0);

    // Read again with create status 0 the points of the span are replaced.
    ASSERT_TRUE(m_session.GetReceiverTrace());
    // The same span is read again, and the count stays the same because the points are replaced
    // rather than appended.
    EXPECT_EQ(trace->nGetTotalPoints(), points);
    EXPECT_TRUE(bReceiverIsFree());

    // Zero span stores nothing.
    m_session.TuneReceiver(48 * MHz, 48 * MHz);
    // With start equal to stop there is nothing to store: message 11012 is shown and the earlier
    // trace keeps its points.
    EXPECT_FALSE(m_session.GetReceiverTrace());
    EXPECT_EQ(Shown().back().first, 11012u);
    EXPECT_EQ(trace->nGetTotalPoints(), points);
    EXPECT_TRUE(bReceiverIsFree());
}

TEST_F(SessionReceiverTest, SendsTheLimitLineWithinTheReceiversSegmentLimit)
{
    // The line runs at -50 dBm from 30 to 230 MHz and at -43 dBm from 230 to 1000 MHz, with its
    // own margin of 4.
    CLimitLine line("Class B", "B", INTERPOLATION_LOG, INTERPOLATION_LINEAR, FREQ_MHZ, AMP_DBM, 4);
    line.Insert(CSegment(30, -50.0f, 230, -50.0f));
    line.Insert(CSegment(230, -43.0f, 1000, -43.0f));
    struct Case
    {
        const char* what;
        int graphMargin;
        std::string sent;
    };
    // Only the margin differs between the cases: 4 from the line when the graph gives none, -3
    // when the graph's margin is set.
    const Case cases[] = {
        {"the line's own margin", 0,
         "SendLimitLine count=50 margin=4 freqScale=1533 ampScale=1532 "
         "index=2"},
        {"the graph's margin", -3,
         "SendLimitLine count=50 margin=-3 freqScale=1533 ampScale=1532 "
         "index=2"},
    };
    for (const Case& c : cases)
    {
        m_main.m_nGraphMargin = c.graphMargin;
        Calls();
        m_session.SendLimitLine(&line, 2);
        // Each send asks for the receiver's capabilities first and then sends the line once.
        EXPECT_EQ(Calls(), (std::vector<std::string>{"GetCapabilities", c.sent})) << c.what;
        EXPECT_TRUE(bReceiverIsFree()) << c.what;
    }
    EXPECT_TRUE(Shown().empty());

    // A receiver held by a run is not touched.
    CObject run;
    CHeadlessLoop holder;
    // The helper loop runs the lambda and returns its result; getting &run back shows that the run
    // now controls the receiver.
    ASSERT_EQ(holder.Invoke([&] { return m_pReceiver->pSetControllingObject(&run, true, 0); }),
              &run);
    Calls();
    m_session.SendLimitLine(&line, 2);
    EXPECT_FALSE(m_session.GetReceiverTrace());
    EXPECT_TRUE(Calls().empty());
    // While the run holds the receiver, both requests fail without any command and show message
    // 11008.
    EXPECT_EQ(Shown().back().first, 11008u);
    // Control is given back so that the receiver is free again when the test ends.
    holder.Invoke([&] { return m_pReceiver->pSetControllingObject(&run, false, 0); });
}

TEST_F(SessionReceiverTest, SaysWhyThereIsNoReceiver)
{
    // A path without a receiver.
    auto* bare = new CSignalPath;
    bare->SetName("Bare");
    auto* paths = new CTestResourceFolder;
    paths->SetName("Signal Paths");
    paths->AddSubNode(bare);
    m_session.SetPaths(paths);
    // A path with no receiver gives null and message 11017, whose text names the path.
    EXPECT_EQ(m_session.pGetActiveReceiver(), nullptr);
    ASSERT_FALSE(Shown().empty());
    EXPECT_EQ(Shown().back().first, 11017u);
    EXPECT_NE(Shown().back().second.find("path Bare."), std::string::npos);

    // No path at all.
    m_session.SetPaths(new CTestResourceFolder);
    // With no path at all the marker read fails with message 11016, and no path names are listed.
    EXPECT_FALSE(m_session.GetReceiverMarker());
    EXPECT_EQ(Shown().back().first, 11016u);
    std::vector<CString> names;
    m_session.GetPathNames(names);
    EXPECT_TRUE(names.empty());
}

TEST_F(SessionReceiverTest, ReceiverTraceNamesAreUniquePerDetector)
{
    // A trace of the name whose lowest point was read with the detector.
    auto addTrace = [&](const char* name, DETECTOR detector)
    {
        // Each trace holds two points from 1 to 2 MHz, and its receiver state records the detector
        // that read them.
        auto* trace = new CCompositeTrace(name, 0, TRACETYPE_MEASURED, 0.0, 0.0);
        CReceiverState state;
        state.SetStartFreq(1 * MHz);
        state.SetStopFreq(2 * MHz);
        state.SetDetector(detector);
        const float amplitudes[2] = {-50.0f, -51.0f};
        const CTrace corrections(2, 1 * MHz, 2 * MHz, INTERPOLATION_LINEAR);
        trace->Insert(2, amplitudes, corrections, corrections, state);
        m_session.Insert(trace);
    };
    addTrace("QP", DETECTOR_QUASI_PEAK);
    // "QP" is taken by a quasi-peak reading and "QP - Avg" by a peak reading.
    addTrace("QP - Avg", DETECTOR_PEAK);
    struct Case
    {
        const char* name;
        DETECTOR detector;
        const char* refined;
        bool changed;
    };
    // Traced: a name with no trace, the same detector, or no detector stays as it is; a peak
    // reading of "QP" becomes "QP - Peak"; an average reading would become "QP - Avg", which is
    // already taken, so it becomes "QP - Avg - Avg".
    const Case cases[] = {
        {"New", DETECTOR_PEAK, "New", false},     {"QP", DETECTOR_QUASI_PEAK, "QP", false},
        {"QP", DETECTOR_PEAK, "QP - Peak", true}, {"QP", DETECTOR_AVERAGE, "QP - Avg - Avg", true},
        {"QP", DETECTOR_NONE, "QP", false},
    };
    for (const Case& c : cases)
    {
        CString name = c.name;
        // The return value tells whether the name was changed.
        EXPECT_EQ(RefineTraceName(name, c.detector), c.changed) << c.name << " " << c.detector;
        EXPECT_EQ(name, CString(c.refined)) << c.name << " " << c.detector;
    }
}
