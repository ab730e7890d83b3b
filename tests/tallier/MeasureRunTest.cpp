// The signal measurement process run on the sequence's worker against the
// simulated receiver: the signals found by a sweep and add peaks measured
// with all three detectors, the update rules, the OK/Skip and measurement
// prompts answered by the test, the checks before a band, and the limit
// lines sent to the receiver.

#include "devices/TestResourceFolder.h"
#include "ordovan/Signal.h"
#include "ordovan/SignalList.h"
#include "processes/pekkel/TraceToRosteless.h"
#include "support/LimitLine.h"
#include "tallier/MeasureRunFixture.h"
#include "testsupport/Frequencies.h"

#include <cmath>
#include <stdexcept>

namespace
{
constexpr float NEAR_DB = 1.0f;
} // namespace

// A sweep, add peaks and a measurement with the peak, quasi-peak and average
// detectors, steps of one sequence run: the measurement takes the signals the
// list shows when it begins, the peaks just added, and measures them in one
// receiver call per signal: each emitter's signal takes the receiver's
// frequency (the frequency search finds the emitter within the signal's
// uncertainty) and all three values.
TEST_F(MeasureRun, MeasuresThePeaksOfASweepWithAllThreeDetectors)
{
    m_pSweep->Enable(true);
    AddBand(1 * MHz, 200 * MHz)->GetReceiverState(0).SetAutoRBW(false);
    auto* addPeaks = new CTraceToRosteless;
    addPeaks->SetName("Add Peaks");
    addPeaks->SetTraceNames({"Scan"});
    m_pSequence->AddSubNode(addPeaks, m_pMeasure);
    // The receiver searches the whole frequency uncertainty of a peak.
    m_pSession->SetPercentFreqUncert(100.0f);
    ISimulatorControl* control = Record();
    bool failed = true;
    ASSERT_TRUE(bRun(&failed));
    EXPECT_FALSE(failed) << ::testing::PrintToString(ShownIds());

    std::vector<CSignal*> listed;
    m_pSession->pGetSignalList()->GetSignalList(nullptr, listed);
    ASSERT_EQ(listed.size(), 3u);
    EXPECT_EQ(nCalls("MeasureSignal"), 3u);
    const std::vector<SimulatorCall> calls = control->GetRecordedCalls();
    for (const SimulatorCall& call : calls)
    {
        if (call.sOperation != "MeasureSignal")
            continue;
        EXPECT_NE(call.sArguments.Find("peak=1 qp=1 avg=1"), -1) << call.sArguments.c_str();
    }
    const std::pair<double, float> emitters[] = {
        {1.2 * MHz, -58.0f}, {48 * MHz, -62.0f}, {144 * MHz, -70.0f}};
    for (size_t i = 0; i < 3; ++i)
    {
        const CSignal& signal = *listed[i];
        EXPECT_EQ(signal.dGetFreq(), emitters[i].first);
        EXPECT_NEAR(signal.fGetPeakAmp(), emitters[i].second, NEAR_DB) << i;
        EXPECT_NEAR(signal.fGetQPAmp(), emitters[i].second, NEAR_DB) << i;
        EXPECT_NEAR(signal.fGetAvgAmp(), emitters[i].second, NEAR_DB) << i;
        EXPECT_NE(signal.fGetRBW(), NOVAL);
    }
    EXPECT_EQ(m_pMainWnd->nCount(WM_SIGNAL_UPDATED), 3u);
    EXPECT_EQ(nMeasuringStatuses(), 3u);
}

// The update rules: "Always" (1305) takes every reading; "Only if larger"
// (836) takes a reading above the old uncorrected value (a value without
// one counts as below); "Prompt for OK or Skip" (1304) asks the main window
// (35039) and takes every reading on OK, none on Skip. A signal without a
// frequency is passed over without a word.
TEST_F(MeasureRun, UpdatesSignalsByTheUpdateRule)
{
    using P = CMeasureProcess;
    struct Case
    {
        P::UPDATE_CRITERIA update;
        P::STATUS_SKIP_UPDATE answer;
        bool lowTaken;  // the signal whose old peak is below the reading
        bool highTaken; // the signal whose old peak is above it (its peak)
        bool othersTaken;
        size_t asked;
    };
    for (const Case& c : {Case{P::UPDATE_ALWAYS, P::STATUS_SKIP, true, true, true, 0},
                          Case{P::UPDATE_ONLY_IF_LARGER, P::STATUS_SKIP, true, false, true, 0},
                          Case{P::UPDATE_PROMPT, P::STATUS_UPDATE, true, true, true, 2},
                          Case{P::UPDATE_PROMPT, P::STATUS_SKIP, false, false, false, 2}})
    {
        SetUp();
        m_pMeasure->SetUpdate(c.update);
        CSignal* low = AddSignal(48 * MHz, -100.0f);
        CSignal* high = AddSignal(144 * MHz, 0.0f);
        CSignal* unset = AddSignal(NOFREQ, -50.0f);
        m_pMeasure->SetSignals({unset, high, low});
        std::vector<CSignal*> asked;
        bool refused = false;
        m_onMessage = [&](UINT message, LPARAM lParam)
        {
            if (message != WM_OK_SKIP_PROMPT)
                return;
            auto* question = reinterpret_cast<MEASURE_SKIP_UPDATE*>(lParam);
            asked.push_back(question->pSignal);
            EXPECT_EQ(question->nDetector, DETECTOR_PEAK);
            EXPECT_EQ(question->measuredSignal.dFreq, question->pSignal->dGetFreq());
            // A process that is running is not assigned.
            try
            {
                *question->pProcess = CMeasureProcess();
            }
            catch (const std::logic_error&)
            {
                refused = true;
            }
            question->pProcess->SetSkipUpdate(c.answer);
        };
        Record();
        bool failed = true;
        ASSERT_TRUE(bRun(&failed));
        EXPECT_FALSE(failed) << ::testing::PrintToString(ShownIds());
        EXPECT_TRUE(Shown().empty()) << ::testing::PrintToString(ShownIds());

        EXPECT_EQ(nCalls("MeasureSignal"), 2u);
        EXPECT_EQ(nMeasuringStatuses(), 2u);
        EXPECT_EQ(asked.size(), c.asked);
        EXPECT_EQ(refused, c.asked > 0);
        if (c.lowTaken)
            EXPECT_NEAR(low->fGetPeakAmp(), -62.0f, NEAR_DB);
        else
            EXPECT_EQ(low->fGetPeakAmp(), -100.0f);
        if (c.highTaken)
            EXPECT_NEAR(high->fGetPeakAmp(), -70.0f, NEAR_DB);
        else
            EXPECT_EQ(high->fGetPeakAmp(), 0.0f);
        for (const CSignal* signal : {low, high})
        {
            if (c.othersTaken)
            {
                EXPECT_NE(signal->fGetQPAmp(), NOVAL);
                EXPECT_NE(signal->fGetAvgAmp(), NOVAL);
                EXPECT_NE(signal->fGetRBW(), NOVAL);
            }
            else
                EXPECT_EQ(signal->fGetQPAmp(), NOVAL);
        }
        EXPECT_EQ(unset->fGetPeakAmp(), -50.0f);
        EXPECT_EQ(unset->fGetQPAmp(), NOVAL);
        EXPECT_EQ(m_pMainWnd->nCount(WM_SIGNAL_UPDATED), c.othersTaken ? 2u : 0u) << c.update;
        TearDown();
    }
}

// While the test is aborting, "Prompt for OK or Skip" does not ask; no
// answer keeps the old values.
TEST_F(MeasureRun, AnAbortingTestIsNotAskedAndKeepsTheOldValues)
{
    m_pMeasure->SetUpdate(CMeasureProcess::UPDATE_PROMPT);
    m_pMeasure->SetPromptBeforeMeasure(true);
    CSignal* signal = AddSignal(48 * MHz, -100.0f);
    m_pMeasure->SetSignals({signal});
    m_onMessage = [this](UINT message, LPARAM lParam)
    {
        if (message == WM_TEST_STATUS && lParam &&
            reinterpret_cast<const CTestStatus*>(lParam)->m_eState == CTestStatus::PAUSED)
        {
            m_pSession->Start();
            m_pSession->SetProcessAborting(true);
        }
    };
    Record();
    ASSERT_TRUE(bRun());
    EXPECT_EQ(nCalls("MeasureSignal"), 1u);
    EXPECT_EQ(m_pMainWnd->nCount(WM_OK_SKIP_PROMPT), 0u);
    EXPECT_EQ(signal->fGetPeakAmp(), -100.0f);
    EXPECT_EQ(m_pMainWnd->nCount(WM_SIGNAL_UPDATED), 0u);
}

// Another party changes the receiver's settings while the second signal is
// measured, or right after its set-up: the run stops with 11291, the first
// signal keeps its new values, the second its old ones; the next run
// measures both.
TEST_F(MeasureRun, ASettingsChangeDuringAMeasurementStopsTheRunAndKeepsTheSignalsBefore)
{
    // Each signal's set-up switches the demodulation off, then measures.
    for (const char* operation : {"MeasureSignal", "SetDemod"})
    {
        SCOPED_TRACE(operation);
        SetUp();
        m_pMeasure->SetUpdate(CMeasureProcess::UPDATE_ALWAYS);
        CSignal* first = AddSignal(48 * MHz, -100.0f);
        CSignal* second = AddSignal(144 * MHz, -100.0f);
        m_pMeasure->SetSignals({first, second});
        ISimulatorControl* control = Record();
        ASSERT_TRUE(control->SetSettingsChangeAfter(operation, 2));
        bool failed = false;
        ASSERT_TRUE(bRun(&failed));
        EXPECT_TRUE(failed);
        EXPECT_EQ(ShownIds(), std::vector<unsigned int>{11291});
        EXPECT_EQ(nCalls("MeasureSignal"), 2u);
        EXPECT_NEAR(first->fGetPeakAmp(), -62.0f, NEAR_DB);
        EXPECT_EQ(second->fGetPeakAmp(), -100.0f);

        ASSERT_TRUE(bRun(&failed));
        EXPECT_FALSE(failed) << ::testing::PrintToString(ShownIds());
        EXPECT_NEAR(second->fGetPeakAmp(), -70.0f, NEAR_DB);
    }
}

// Without signals, an interactive measurement says so (4911) and ends
// normally; one in a sequence measures nothing and says nothing.
TEST_F(MeasureRun, WithoutSignals)
{
    for (bool interactive : {true, false})
    {
        SetUp();
        if (interactive)
        {
            auto* process = new CMeasureProcess;
            process->GetDefaultBand().SetPath("Path 1");
            m_pSession->SetInteractiveMeasure(process);
            m_pSession->SetInteractiveProcess(process);
        }
        Record();
        bool failed = true;
        ASSERT_TRUE(bRun(&failed));
        EXPECT_FALSE(failed);
        EXPECT_EQ(ShownIds(),
                  interactive ? std::vector<unsigned int>{4911} : std::vector<unsigned int>{});
        EXPECT_EQ(nCalls("MeasureSignal"), 0u);
        EXPECT_EQ(nCalls("SaveState"), interactive ? 0u : 1u);
        TearDown();
    }
}

// With "Prompt Before Measure" (or "Tune and Listen") the prompt is posted
// with its text and the run paused until the operator measures, skips or
// deletes the signal. The
// simulated receiver stays with the program; another model is handed to its
// front panel (limit lines and corrections sent, marker on), which fails
// here for want of the instrument library (4913).
TEST_F(MeasureRun, PromptsBeforeMeasuringAndHandsTheReceiverToItsPanel)
{
    enum Action
    {
        MEASURE,
        SKIP,
        DELETE
    };
    struct Case
    {
        const char* model;
        Action action;
        bool tuneListen; // instead of "Prompt Before Measure"
        size_t markerCalls;
        std::vector<unsigned int> shown;
    };
    for (const Case& c :
         {Case{"ZR-Simulator", MEASURE, false, 0, {}}, Case{"ZR-Other", MEASURE, false, 1, {4913}},
          Case{"ZR-Simulator", SKIP, false, 0, {}}, Case{"ZR-Simulator", DELETE, false, 0, {}},
          Case{"ZR-Simulator", MEASURE, true, 0, {}}})
    {
        SetUp();
        m_pReceiver->SetModel(c.model);
        m_pMeasure->SetPromptBeforeMeasure(!c.tuneListen);
        m_pMeasure->SetTuneListen(c.tuneListen);
        m_pMeasure->SetPromptMessage("Turn the antenna");
        m_pMeasure->SetSignals({AddSignal(48 * MHz, -100.0f)});
        std::vector<CString> prompts;
        m_onMessage = [&](UINT message, LPARAM lParam)
        {
            if (message == WM_SIGNAL_MEASUREMENT_PROMPT)
            {
                const auto* record = PeekMessageRecord<CMeasurePromptRecord>(lParam);
                ASSERT_NE(record, nullptr);
                const MEASURE_PROMPT_INFO* info = &record->info;
                prompts.push_back(info->pszPrompt);
                EXPECT_EQ(info->pProcess->pGetCurrentSignal()->dGetFreq(), 48 * MHz);
            }
            if (message != WM_TEST_STATUS || !lParam ||
                reinterpret_cast<const CTestStatus*>(lParam)->m_eState != CTestStatus::PAUSED)
                return;
            if (c.action == SKIP)
                m_pMeasure->SetSkipSignal(true);
            if (c.action == DELETE)
            {
                m_pMeasure->SetDeleteSignal(true);
                m_pMeasure->DeleteCurrentSignal();
            }
            m_pSession->Start();
        };
        Record();
        bool failed = true;
        ASSERT_TRUE(bRun(&failed));
        EXPECT_FALSE(failed) << c.model;
        EXPECT_EQ(prompts, std::vector<CString>{"Turn the antenna"});
        EXPECT_EQ(m_pMainWnd->nCount(WM_INIT_PROMPT_BUTTONS), 1u);
        EXPECT_EQ(nCalls("SetMarker"), c.markerCalls) << c.model;
        // Listening puts the marker on the signal.
        EXPECT_EQ(nCalls("PositionMarker"), c.tuneListen ? 1u : 0u);
        EXPECT_EQ(ShownIds(), c.shown) << c.model;
        const size_t measured = c.action == MEASURE ? 1 : 0;
        EXPECT_EQ(nCalls("MeasureSignal"), measured) << c.action;
        EXPECT_EQ(m_pMainWnd->nCount(WM_SIGNAL_UPDATED), measured) << c.action;
        EXPECT_EQ(m_pSession->pGetSignalList()->size(), c.action == DELETE ? 0u : 1u);
        EXPECT_EQ(m_pMeasure->GetSignals().size(), c.action == DELETE ? 0u : 1u);
        TearDown();
    }
}

// Signals outside the frequency range of the band's input are shown to the
// user (35080) and not measured; an input the receiver does not know ends
// the band with a failure.
TEST_F(MeasureRun, LeavesSignalsOutsideTheInput)
{
    struct Case
    {
        const char* input; // "Input 1": 9 kHz to 3 GHz, "Input 2": 1 to 18 GHz
        std::vector<double> outside;
        size_t measured;
        bool failed;
    };
    for (const Case& c : {Case{"Input 1", {5e3, 5e9}, 1, false},
                          Case{"Input 2", {5e3, 48 * MHz}, 1, false}, Case{"Input 9", {}, 0, true}})
    {
        SetUp();
        m_pBand->GetReceiverState(0).SetInput(c.input);
        m_pMeasure->SetSignals(
            {AddSignal(5e3, -100.0f), AddSignal(48 * MHz, -100.0f), AddSignal(5e9, -100.0f)});
        std::vector<double> outside;
        m_onMessage = [&](UINT message, LPARAM lParam)
        {
            if (message == WM_UNMEASURED_SIGNALS)
                for (const CSignal* signal : *reinterpret_cast<std::vector<CSignal*>*>(lParam))
                    outside.push_back(signal->dGetFreq());
        };
        Record();
        bool failed = false;
        ASSERT_TRUE(bRun(&failed));
        EXPECT_EQ(failed, c.failed) << c.input;
        EXPECT_EQ(outside, c.outside) << c.input;
        EXPECT_EQ(nCalls("MeasureSignal"), c.measured) << c.input;
        TearDown();
    }
}

// The measured values carry the path's correction: a cable of 2.5 dB in the
// path raises each detector's reading of the 48 MHz emitter by it.
TEST_F(MeasureRun, TheReadingsCarryThePathsCorrection)
{
    auto* cable = new CDevice;
    cable->SetName("Cable");
    cable->SetType(CDevice::TYPE_CABLE);
    cable->pGetAmpCorrection()->Insert(CFreqAmp(1e6, 2.5f, false));
    cable->pGetAmpCorrection()->Insert(CFreqAmp(1e9, 2.5f, false));
    m_pSession->pGetPath("Path 1")->CFolder::AddSubNode(cable);
    CSignal* signal = AddSignal(48 * MHz, -100.0f);
    bool failed = true;
    ASSERT_TRUE(bRun(&failed));
    EXPECT_FALSE(failed) << ::testing::PrintToString(ShownIds());
    EXPECT_NEAR(signal->fGetPeakAmp(), -62.0f + 2.5f, NEAR_DB);
    EXPECT_NEAR(signal->fGetQPAmp(), -62.0f + 2.5f, NEAR_DB);
    EXPECT_NEAR(signal->fGetAvgAmp(), -62.0f + 2.5f, NEAR_DB);
}

// A path whose link names a device found neither in the test nor in the
// library is never measured with: the band stops before its first signal
// with 11018 naming the path and the device, and the signal keeps its values.
TEST_F(MeasureRun, APathWithADeviceFoundNowhereIsNeverMeasured)
{
    AddLinkToAGoneDevice("Cable 2", CDevice::TYPE_CABLE);
    CSignal* signal = AddSignal(48 * MHz, -100.0f);
    Record();
    bool failed = false;
    ASSERT_TRUE(bRun(&failed));
    EXPECT_TRUE(failed);
    EXPECT_EQ(nCalls("MeasureSignal"), 0u);
    EXPECT_EQ(ShownIds(), std::vector<unsigned int>{11018});
    EXPECT_NE(m_messages.GetTexts().back().Find("Path 1 holds the device Cable 2,"), -1);
    EXPECT_EQ(signal->fGetPeakAmp(), -100.0f);
}

// Of five limit lines in the test the first two go to the receiver, as its
// limit lines 1 and 2.
TEST_F(MeasureRun, SendsTheFirstTwoLimitLines)
{
    auto* lines = new CTestResourceFolder;
    lines->SetName("Limit Lines");
    m_pSession->SetLimitLines(lines);
    for (const char* name : {"A", "B", "C", "D", "E"})
    {
        auto* line = new CLimitLine(name, name, INTERPOLATION_LINEAR, INTERPOLATION_LOG, FREQ_MHZ,
                                    AMP_DBM, 6);
        line->Insert(CSegment(30.0, -60.0f, 1000.0, -60.0f));
        m_pSession->Insert(line);
    }
    ISimulatorControl* control = Record();
    m_pMeasure->SendLimitAndAmpCorrection();
    std::vector<CString> sent;
    for (const SimulatorCall& call : control->GetRecordedCalls())
        if (call.sOperation == "SendLimitLine")
            sent.push_back(call.sArguments.Mid(call.sArguments.Find("index=")));
    EXPECT_EQ(sent, (std::vector<CString>{"index=1", "index=2"}));
    EXPECT_TRUE(Shown().empty()) << ::testing::PrintToString(ShownIds());
}
