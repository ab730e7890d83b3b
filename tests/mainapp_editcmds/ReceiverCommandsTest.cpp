// The main window's receiver commands over the simulated receiver: what is
// sent and shown for each way the receiver can be missing, held, of another
// model or failing; tune and demodulation; the path combo; and
// the receiver trace's proposed name and its reading.

#include "devices/ReceiverCommandHold.h"
#include "devices/SignalPath.h"
#include "devices/TestResourceFolder.h"
#include "processes/rangor/CompositeSweepProcess.h"
#include "testsupport/HeadlessLoop.h"
#include "testsupport/MainFrameCommandsFixture.h"
#include "testsupport/RunEnds.h"
#include "widgery/ui/FlatComboBox.h"

#include <QCheckBox>

#include <algorithm>

namespace
{
constexpr unsigned int ID_PREAMP_ON = 32961;
constexpr unsigned int ID_MAX_HOLD_ON = 32972;
constexpr unsigned int ID_MAX_HOLD_OFF = 32974;

// Whether another thread can take control of the receiver (no one holds it).
bool bReceiverIsFree(CEMIReceiver& receiver)
{
    CObject other;
    CHeadlessLoop thread;
    return thread.Invoke(
        [&]
        {
            CObject* controller = receiver.pSetControllingObject(&other, true, 0);
            receiver.pSetControllingObject(&other, false, 0);
            return controller == &other;
        });
}
} // namespace

class ReceiverCommandsTest : public MainFrameCommandsFixture
{
protected:
    void SetUp() override
    {
        MainFrameCommandsFixture::SetUp();
        // A receiver model of its own, and no bus library to go local with.
        m_parts.pReceiver->SetModel("ZR-Z2203R");
        m_parts.pReceiver->SetLibrary("other.dll");
    }
};

TEST_F(ReceiverCommandsTest, PreampAndMaxHoldSendOnlyToAFreeReceiverOfTheRightModel)
{
    const std::string wrongModel =
        "The actual device model does not match the specified driver: the actual device doesn't "
        "appear to be a ZR-Z2203R. If the device is a ZR-Z2203R, check cabling, power, "
        "communication interface, and address settings.";
    // What handing the receiver back to its front panel sends.
    const std::vector<std::string> local = {"GetAvailAmpCorrectionPoints", "ClearAmpCorrection",
                                            "SetMarker", "SetCorrection", "SetContinuousSweep"};
    const auto then = [](std::vector<std::string> first, const std::vector<std::string>& more)
    {
        first.insert(first.end(), more.begin(), more.end());
        return first;
    };
    struct Case
    {
        const char* name;
        std::function<void()> arrange;
        unsigned int id;
        std::vector<std::string> calls; // besides VerifyHardwareModel
        std::vector<std::string> boxes;
    };
    const Case cases[] = {
        {"preamp", [] {}, ID_PREAMP_ON, {"SetUsePreamp"}, {}},
        // Max hold ends by handing the receiver back, also after a failing
        // call (which the receiver layer reports).
        {"max hold", [] {}, ID_MAX_HOLD_ON, then({"SetMaxHold"}, local), {}},
        {"max hold failing",
         [this] { m_pControl->SetFailure("SetMaxHold", RCV_E_FAIL); },
         ID_MAX_HOLD_ON,
         then({"SetMaxHold"}, local),
         {"Device communication failure: Rx returned code: 0xa0100400"}},
        {"wrong model",
         [this] { m_pControl->SetFailure("VerifyHardwareModel", RCV_E_FAIL); },
         ID_MAX_HOLD_ON,
         {},
         {wrongModel}},
        // The path without its receiver, then no path at all.
        {"no receiver",
         [this]
         {
             auto* paths = new CTestResourceFolder;
             paths->SetName("Signal Paths");
             auto* path = new CSignalPath;
             path->SetName("Path 1");
             path->SetType(368);
             paths->AddSubNode(path);
             m_parts.pReceiver->Release();
             m_parts.pReceiver = nullptr;
             Test().SetPaths(paths);
         },
         ID_PREAMP_ON,
         {},
         {"Receiver not found!"}},
        {"no path", [this] { Test().SetPaths(new CTestResourceFolder); }, ID_PREAMP_ON, {}, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        c.arrange();
        Calls();
        Boxes();
        Frame().OnCommand(c.id);
        std::vector<std::string> calls = Calls();
        std::erase(calls, "VerifyHardwareModel");
        EXPECT_EQ(calls, c.calls);
        EXPECT_EQ(Boxes(), c.boxes);
        m_pControl->ClearFaults();
        if (m_parts.pReceiver)
        {
            EXPECT_TRUE(bReceiverIsFree(*m_parts.pReceiver));
            EXPECT_FALSE(m_parts.pReceiver->IsConnected());
        }
    }
}

TEST_F(ReceiverCommandsTest, AReceiverHeldByARunIsSentNothingAndKeptHeld)
{
    CObject run;
    CHeadlessLoop holder;
    CEMIReceiver& receiver = *m_parts.pReceiver;
    // The run's band, connected on its worker.
    std::unique_ptr<CReceiverHold> band;
    ASSERT_TRUE(holder.Invoke(
        [&]
        {
            band = std::make_unique<CReceiverCommandHold>(receiver, &run);
            return band->bHeld() && receiver.bVerifyHardwareModel();
        }));
    Calls();
    for (unsigned int id : {ID_PREAMP_ON, ID_MAX_HOLD_ON})
    {
        Frame().OnCommand(id);
        EXPECT_TRUE(Calls().empty()) << id;
        EXPECT_TRUE(Boxes().empty()) << id;
        EXPECT_FALSE(bReceiverIsFree(receiver)) << id;
        EXPECT_TRUE(receiver.IsConnected()) << id;
    }
    holder.Invoke(
        [&]
        {
            band.reset();
            return 0;
        });
}

namespace
{
// The sweep sheet answered as a user fills it: a band of 100 kHz at 30 MHz
// swept by one segment with the detector and the preamplifier the test
// gives, into "Scan".
class SweepingDialogs : public main_frame_commands::Dialogs
{
public:
    bool bSweepSheet(CMainFrame&, CSession& test, CCompositeSweepProcess& process) override
    {
        process.SetUseCISPRSettings(false);
        process.SetDetector(m_eDetector);
        process.SetOutputTraceName("Scan");
        CBand& band = process.GetDefaultBand();
        band.SetStartFreq(30.0e6);
        band.SetStopFreq(30.1e6);
        CReceiverState& state = band.GetReceiverState(0);
        state.SetAutoRBW(false);
        state.SetRBW(10e3f);
        state.SetAutoTracePoints(false);
        state.SetNumTracePoints(401);
        state.SetDetector(m_eDetector);
        band.SetUsePreamp(m_bPreamp);
        test.SetInteractiveProcess(&process);
        return true;
    }
    DETECTOR m_eDetector = DETECTOR_PEAK;
    bool m_bPreamp = false;
};
} // namespace

// The receiver's switches over a simulated receiver with an emitter whose
// peak is far above its average.
class ReceiverSwitchesTest : public ReceiverCommandsTest
{
protected:
    ReceiverSwitchesTest()
    {
        m_simulatorIni =
            "[Simulator]\nTime Scale=0\n[Emitter 1]\nFrequency=30050000\nPeak=-40\nAverage=-70\n";
    }
};

// The Receiver menu's switches stay on the instrument until the user
// switches them back or a run's set-up sets them: Preamp On, then Max Hold
// On (the preamplifier stays on), then a sweep with the peak detector whose
// band has the preamplifier off (the band sets it off for its segment, and
// puts the receiver back as it found it; max hold stays on), then a sweep
// with the average detector and the preamplifier on: its trace is a max-hold
// trace, the emitter's peak held; once Max Hold Off, the average sweep's
// trace is its own, the emitter lower.
TEST_F(ReceiverSwitchesTest, TheReceiverMenusSwitchesStayUntilSwitchedBackOrARunSetsThem)
{
    SweepingDialogs dialogs;
    Frame().SetMainDialogs(&dialogs);
    auto* simulator = QueryKorbelInterface<IEMIReceiver>(*m_held);
    ASSERT_NE(simulator, nullptr);
    const auto preamp = [simulator]
    {
        __MIDL_IEMIReceiver_0004 state;
        EXPECT_EQ(simulator->GetState(&state), RCV_S_OK);
        return state.bUsePreAmp;
    };
    // A sweep's highest level in the trace the instrument swept last; its
    // segment's settings as the band says.
    const auto sweep = [&](DETECTOR detector, bool withPreamp)
    {
        dialogs.m_eDetector = detector;
        dialogs.m_bPreamp = withPreamp;
        m_pControl->ClearRecordedCalls();
        Frame().OnCommand(CMainFrame::ID_TEST_SWEEP);
        EXPECT_TRUE(run_ends::bRunEnds(Frame(), Test()));
        const std::string band = withPreamp ? "preamp=1" : "preamp=0";
        size_t segments = 0;
        for (const SimulatorCall& call : m_pControl->GetRecordedCalls())
            if (call.sOperation == "SetState" && call.sArguments.Find(" flag=1") >= 0)
            {
                ++segments;
                EXPECT_NE(call.sArguments.Find(band.c_str()), -1) << call.sArguments.str();
            }
        EXPECT_GT(segments, 0u);
        std::vector<float> levels(401);
        unsigned int count = static_cast<unsigned int>(levels.size());
        EXPECT_EQ(simulator->GetTrace(levels.data(), count), RCV_S_OK);
        EXPECT_EQ(count, levels.size());
        return *std::max_element(levels.begin(), levels.end());
    };
    EXPECT_EQ(preamp(), 0);
    Frame().OnCommand(ID_PREAMP_ON);
    EXPECT_EQ(preamp(), 1);
    Frame().OnCommand(ID_MAX_HOLD_ON);
    EXPECT_EQ(preamp(), 1);

    EXPECT_NEAR(sweep(DETECTOR_PEAK, false), -40.0f, 1.0f);
    EXPECT_EQ(preamp(), 1);
    // The average sweep's trace holds the peak.
    EXPECT_NEAR(sweep(DETECTOR_AVERAGE, true), -40.0f, 1.0f);
    EXPECT_EQ(preamp(), 1);

    Frame().OnCommand(ID_MAX_HOLD_OFF);
    EXPECT_NEAR(sweep(DETECTOR_AVERAGE, true), -70.0f, 1.0f);
    EXPECT_TRUE(Boxes().empty()) << Boxes().front();
    Frame().SetMainDialogs(&m_dialogs);
}

TEST_F(ReceiverCommandsTest, TuneOffClearsAndDisablesDemodWhateverItShowed)
{
    Frame().SetTuneCheck(true);
    Frame().OnCommand(CMainFrame::IDC_TUNE);
    EXPECT_TRUE(Frame().bIsDemodEnabled());
    EXPECT_EQ(Test().GetTuneSettings().m_lTune, 1);
    Frame().SetDemodCheck(true);
    Frame().OnCommand(CMainFrame::IDC_DEMOD);
    EXPECT_EQ(Test().GetTuneSettings().m_nDemod, DEMOD_ON);

    Frame().SetTuneCheck(false);
    Frame().OnCommand(CMainFrame::IDC_TUNE);
    EXPECT_FALSE(Frame().bIsDemodEnabled());
    EXPECT_FALSE(Frame().bGetDemodCheck());
    EXPECT_EQ(Test().GetTuneSettings().m_lTune, 0);
    EXPECT_EQ(Test().GetTuneSettings().m_nDemod, DEMOD_OFF);
}

TEST_F(ReceiverCommandsTest, PathChosenInTheComboIsTakenWithoutTellingTheWindow)
{
    auto* second = new CSignalPath;
    second->SetName("Path 2");
    second->SetType(368);
    const_cast<CTreeNode*>(Test().pGetPaths())->AddSubNode(second);
    Frame().FillActivePathCombo();
    ASSERT_TRUE(Frame().GetCommandMap().bIsEnabled(CMainFrame::IDC_ACTIVE_PATH));
    CFlatComboBox& combo = *Frame().pGetActivePathCombo();
    combo.setCurrentIndex(combo.findText("Path 2"));
    // The window told of the change would refill the combo.
    int changes = 0;
    QObject::connect(&combo, &QComboBox::currentIndexChanged, [&changes] { ++changes; });
    Frame().OnCommand(CMainFrame::IDC_ACTIVE_PATH);
    EXPECT_EQ(Test().sGetActivePath(), "Path 2");
    EXPECT_EQ(changes, 0);
}

TEST_F(ReceiverCommandsTest, ReceiverTraceWithoutNamesProposesUntitledTraceAndShowsIt)
{
    Test().SetRcvTraceName("");
    m_dialogs.m_bOk = true;
    Frame().OnCommand(32788);
    EXPECT_EQ(m_dialogs.m_log, (main_frame_commands::Log{"trace props Untitled Trace"}));
    EXPECT_EQ(Test().sGetRcvTraceName(), "Untitled Trace");
    CCompositeTrace* trace = Test().pGetCompositeTrace("Untitled Trace");
    ASSERT_NE(trace, nullptr);
    int index = 0;
    EXPECT_TRUE(Graph().LocateSubsetInfo(trace, CCompositeTraceView::SUBSET_TRACE, &index));
    EXPECT_TRUE(bReceiverIsFree(*m_parts.pReceiver));
}
