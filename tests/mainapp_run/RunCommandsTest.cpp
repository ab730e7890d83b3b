// The main window's run commands over a real test on the simulated
// receiver, with dialogs that record what they are asked and answer as the
// test sets: the command states by run state, the refusals while a test
// runs, the configured sweep and measurement, Start by run selection, the
// test header, a failing add-peaks dialog and the test-in-progress dialog;
// and the command map over a menu of its own.

#include "devices/AssetServerConnection.h"
#include "lexicon/Lexicon.h"
#include "mainapp/CommandMap.h"
#include "mainapp/EMCOutlookCtrl.h"
#include "mainapp/GraphListView.h"
#include "mainapp/MainAppApp.h"
#include "mainapp/MainFrame.h"
#include "ordovan/Band.h"
#include "ordovan/Sequence.h"
#include "ordovan/Session.h"
#include "persist/EMCException.h"
#include "platform/MessageQueue.h"
#include "processes/pekkel/TraceToRosteless.h"
#include "processes/tallier/MeasureProcess.h"
#include "testsupport/AssetServerSetup.h"
#include "testsupport/ChildProcess.h"
#include "testsupport/EndMainProgram.h"
#include "testsupport/QuietShellSteps.h"
#include "testsupport/RecordingUserMessages.h"
#include "testsupport/RunEnds.h"
#include "testsupport/SimulatedSweepTest.h"
#include "testsupport/SimulatorInstallation.h"
#include "testsupport/TempFolder.h"
#include "vistal/ui/graph/CompositeTraceView.h"
#include "widgery/ui/FlatComboBox.h"
#include "widgery/ui/ToolBarEx.h"

#include <QAction>
#include <QMenu>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace
{
using Log = std::vector<std::string>;

// The start-up steps as the program has them, except that the library is
// not opened and the outlook bar's folder changes are recorded.
class RunSteps : public QuietShellSteps
{
public:
    void OpenResourceDatabase(CMainAppApp&) override {}
    // These tests give the attached test new folders behind the tree pair's
    // back, so the setup window (which would build the pair's sub-pairs over
    // the folders replaced) is left out.
    void AttachSession(CMainAppApp& app, CSession* pSession) override
    {
        app.pGetMainFrame()->SetSetupView(nullptr);
        CShellSteps::AttachSession(app, pSession);
    }
    void SelectOutlookFolder(CMainAppApp&, int nFolder) override
    {
        m_log.push_back("outlook " + std::to_string(nFolder));
    }
    Log m_log;
};

class FakeProgressDlg : public ITestInProgressDlg
{
public:
    explicit FakeProgressDlg(const IMainDialogs::PROGRESS_TEXTS& texts) : m_texts(texts) {}
    CMessageTarget& GetTarget() override { return m_target; }
    void ShowWindow(bool bShow) override { m_shown = bShow; }
    IMainDialogs::PROGRESS_TEXTS m_texts;
    std::optional<bool> m_shown;
    CMessageTarget m_target;
};

// Records each dialog in m_log and answers m_bOk; m_onSweepOk and
// m_onMeasureOk do what the real sheet does on OK.
class RecordingDialogs : public IMainDialogs
{
public:
    bool bSweepSheet(CMainFrame&, CSession& test, CCompositeSweepProcess& process) override
    {
        m_log.push_back("sweep");
        m_sweeps.push_back(&process);
        if (!m_bOk)
            return false;
        // What the user entered, and the sheet makes the process the
        // sequence's interactive process.
        process.GetDefaultBand().SetStartFreq(30e6);
        process.GetDefaultBand().SetStopFreq(40e6);
        process.SetOutputTraceName("Scan");
        test.SetInteractiveProcess(&process);
        return true;
    }
    bool bMeasureSheet(CMainFrame&, CSession& test, const CString& caption) override
    {
        m_log.push_back("measure " + caption.str());
        if (m_bOk && m_onMeasureOk)
            m_onMeasureOk(test);
        return m_bOk;
    }
    bool bTraceToList(CMainFrame&, CSession&, CTraceToRosteless&) override
    {
        m_log.push_back("trace to list");
        if (m_bThrow)
            throw CEMCException("no trace");
        return m_bOk;
    }
    bool bTraceMath(CMainFrame&, CSession&, CTraceMathProcess&) override
    {
        m_log.push_back("trace math");
        return m_bOk;
    }
    bool bTestHeader(CMainFrame&, CSession&) override
    {
        m_log.push_back("header");
        return m_bOk;
    }
    ITestInProgressDlg* pCreateTestInProgress(CMainFrame&, const PROGRESS_TEXTS& texts) override
    {
        m_log.push_back("progress " + std::to_string(texts.nCaption));
        if (m_atProgress)
            m_atProgress();
        m_progress.push_back(std::make_unique<FakeProgressDlg>(texts));
        return m_progress.back().get();
    }

    bool m_bOk = false;
    bool m_bThrow = false;
    Log m_log;
    std::vector<CCompositeSweepProcess*> m_sweeps;
    std::vector<std::unique_ptr<FakeProgressDlg>> m_progress;
    std::function<void(CSession&)> m_onMeasureOk;
    std::function<void()> m_atProgress;
};

// The actions of the menu and its submenus that carry the command.
std::vector<QAction*> ActionsOf(const QMenu* pMenu, unsigned int nCommand)
{
    std::vector<QAction*> found;
    for (QAction* action : pMenu->actions())
    {
        if (const QMenu* sub = action->menu())
        {
            const std::vector<QAction*> inSub = ActionsOf(sub, nCommand);
            found.insert(found.end(), inSub.begin(), inSub.end());
        }
        else if (action->data().toUInt() == nCommand)
            found.push_back(action);
    }
    return found;
}

constexpr unsigned int RUN_COMMANDS[] = {
    CMainFrame::ID_TEST_SWEEP,        CMainFrame::ID_TEST_MEASURE,  CMainFrame::ID_TRACE_MATH,
    CMainFrame::ID_RUN_TEST_SEQUENCE, CMainFrame::ID_TRACE_TO_LIST, CMainFrame::ID_TEST_START,
    CMainFrame::ID_TEST_PAUSE,        CMainFrame::ID_TEST_STOP};

class RunCommandsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_setup.emplace(m_simulatorIni);
        ASSERT_EQ(m_setup->server->AMAddNewAsset(AssetServerSetup::SimulatorAsset("Rx")), AS_S_OK);
        IKorbelServer* server = m_setup->server.get();
        CAssetServerConnection::SetServerSource(
            [server](const CString&)
            { return std::shared_ptr<IKorbelServer>(std::shared_ptr<void>(), server); });
        m_app.emplace(&m_steps);
        ASSERT_TRUE(m_app->InitInstance());
        // Commands that need the library open it here.
        m_app->m_options.m_sResourceFile = CString((m_folder.Path() / "Resources.rdb").string());
        m_parts = simulated_sweep::Build(Test());
        Frame().SetMainDialogs(&m_dialogs);
        m_steps.m_log.clear();
    }
    void TearDown() override { EndMainProgram(m_app); }

    CMainFrame& Frame() { return *m_app->pGetMainFrame(); }
    CSession& Test() { return *m_app->m_pSession; }
    CFlatComboBox& RunCombo() { return *Frame().pGetRunSelectionCombo(); }
    CCompositeTraceView& Graph() { return *Frame().pGetGraphListView()->pGetGraphView(); }
    // Whether a run of the test started and ended; delivers the window's
    // messages while it runs.
    bool bRunEnds() { return run_ends::bRunEnds(Frame(), Test()); }
    void ChooseRunSelection(const char* text)
    {
        RunCombo().setCurrentIndex(RunCombo().findText(text));
        Frame().OnRunSelectionChanged();
    }
    std::vector<std::string> Boxes() const
    {
        std::vector<std::string> texts;
        for (const CString& text : m_messages.GetTexts())
            texts.push_back(text.str());
        return texts;
    }

    std::string m_simulatorIni = SimulatorInstallation::QUICK_INI;
    std::optional<AssetServerSetup> m_setup;
    TempFolder m_folder;
    CRecordingUserMessages m_messages;
    RunSteps m_steps;
    RecordingDialogs m_dialogs;
    std::optional<CMainAppApp> m_app;
    simulated_sweep::Parts m_parts;
};

// Run state 4 follows a state: Sweep, Measure and Trace Math are disabled,
// the others keep what that state gave them.
TEST_F(RunCommandsTest, CommandStatesFollowTheRunStateAndStateFourLeavesAllButTheIdleOnes)
{
    // Enabled flags in the order of RUN_COMMANDS.
    const struct
    {
        int state;
        std::vector<bool> enabled;
    } cases[] = {
        {0, {true, true, true, true, true, true, false, false}},
        {1, {false, false, false, false, false, false, true, true}},
        {2, {false, false, false, true, true, true, false, true}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.state);
        for (int state : {c.state, CMainFrame::RUN_ERROR})
        {
            Frame().SetRunState(state);
            for (size_t i = 0; i < std::size(RUN_COMMANDS); ++i)
            {
                const bool expected =
                    state == CMainFrame::RUN_ERROR && i < 3 ? false : c.enabled[i];
                EXPECT_EQ(Frame().GetCommandMap().bIsEnabled(RUN_COMMANDS[i]), expected)
                    << "state " << state << " command " << RUN_COMMANDS[i];
            }
            // The run bar's buttons and the menu entries show the kept states.
            std::vector<QAction*> sweeps = ActionsOf(Frame().pGetMenu(), CMainFrame::ID_TEST_SWEEP);
            for (QAction* action : Frame().pGetToolBar(183)->actions())
                if (action->data().toUInt() == CMainFrame::ID_TEST_SWEEP)
                    sweeps.push_back(action);
            ASSERT_EQ(sweeps.size(), 2u);
            for (const QAction* action : sweeps)
                EXPECT_EQ(action->isEnabled(), state == CMainFrame::RUN_IDLE);
        }
    }
}

TEST_F(RunCommandsTest, RunCommandsRefuseWhileATestRunsAndTraceToListGoesOnWhenPaused)
{
    Test().SetInteractiveTraceToList(new CTraceToRosteless);
    const struct
    {
        int state;
        unsigned int nCommand;
        Log dialogs;
    } cases[] = {
        {CMainFrame::RUN_PAUSED, CMainFrame::ID_TEST_SWEEP, {}},
        {CMainFrame::RUN_PAUSED, CMainFrame::ID_TEST_MEASURE, {}},
        {CMainFrame::RUN_PAUSED, CMainFrame::ID_RUN_TEST_SEQUENCE, {}},
        {CMainFrame::RUN_RUNNING, CMainFrame::ID_TRACE_TO_LIST, {}},
        {CMainFrame::RUN_PAUSED, CMainFrame::ID_TRACE_TO_LIST, {"trace to list"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.nCommand);
        ChooseRunSelection("Measure");
        Frame().SetRunState(c.state);
        m_dialogs.m_log.clear();
        const size_t boxes = Boxes().size();
        ASSERT_TRUE(Frame().OnCommand(c.nCommand));
        EXPECT_EQ(m_dialogs.m_log, c.dialogs);
        EXPECT_EQ(Boxes().size(), boxes + (c.dialogs.empty() ? 1 : 0));
        if (c.dialogs.empty())
        {
            EXPECT_EQ(Boxes().back(), "The test is already running.");
        }
        EXPECT_EQ(Frame().m_bSweepConfigured, 0);
        EXPECT_EQ(Frame().m_bMeasureConfigured, 0);
        EXPECT_EQ(Frame().sGetRunSelection(), "Measure");
        EXPECT_FALSE(Test().pGetSequence()->bIsRunning());
        Frame().SetRunState(CMainFrame::RUN_IDLE);
    }
}

TEST_F(RunCommandsTest, ConfiguredSweepRepeatsOverTheGraphRangeAndPathUntilTheFirstSheetIsConfirmed)
{
    // The first sheet cancelled: not configured, so Start opens it again.
    Frame().OnCommand(CMainFrame::ID_TEST_SWEEP);
    EXPECT_EQ(Frame().m_bSweepConfigured, 0);
    EXPECT_EQ(RunCombo().currentText().toStdString(), "Sweep");
    Frame().OnCommand(CMainFrame::ID_TEST_START);
    EXPECT_EQ(m_dialogs.m_log, (Log{"sweep", "sweep"}));
    EXPECT_FALSE(Test().pGetSequence()->bIsRunning());

    // Confirmed: the run starts and its dialog shows the sweep texts.
    m_dialogs.m_bOk = true;
    Frame().OnCommand(CMainFrame::ID_TEST_SWEEP);
    EXPECT_EQ(Frame().m_bSweepConfigured, 1);
    ASSERT_EQ(m_dialogs.m_progress.size(), 1u);
    EXPECT_EQ(m_dialogs.m_progress[0]->m_texts,
              (IMainDialogs::PROGRESS_TEXTS{1298, 1296, 1291, 0}));
    EXPECT_EQ(m_dialogs.m_progress[0]->m_shown, true);
    EXPECT_EQ(Frame().m_pTestDlg, m_dialogs.m_progress[0].get());
    ASSERT_TRUE(bRunEnds());

    // Start repeats it without a sheet or dialog over the range on view.
    CBand& band = m_dialogs.m_sweeps.back()->GetDefaultBand();
    for (bool zoomed : {false, true})
    {
        SCOPED_TRACE(zoomed);
        if (zoomed)
            Graph().GraphZoomingIn(100, 200);
        double start = 0.0;
        double stop = 0.0;
        Graph().GetActiveRange(&start, &stop);
        band.SetPath("");
        m_dialogs.m_log.clear();
        Frame().OnCommand(CMainFrame::ID_TEST_START);
        EXPECT_EQ(m_dialogs.m_log, Log{});
        EXPECT_EQ(band.dGetStartFreq(), start);
        EXPECT_EQ(band.dGetStopFreq(), stop);
        EXPECT_EQ(band.sGetPath(), "Path 1");
        ASSERT_TRUE(bRunEnds());
    }
    double start = 0.0;
    double stop = 0.0;
    Graph().GetActiveRange(&start, &stop);
    EXPECT_EQ(start, 100e6);
    EXPECT_EQ(stop, 200e6);
    EXPECT_EQ(m_dialogs.m_progress.size(), 1u);

    // A later cancelled sheet keeps the sweep configured.
    m_dialogs.m_bOk = false;
    Frame().OnCommand(CMainFrame::ID_TEST_SWEEP);
    EXPECT_EQ(Frame().m_bSweepConfigured, 1);
}

TEST_F(RunCommandsTest, FirstSweepGivesTheTestAnInteractiveSweepThatTheSecondReuses)
{
    Test().SetInteractiveCompositeSweep(nullptr);
    Frame().OnCommand(CMainFrame::ID_TEST_SWEEP);
    CProcess* made = Test().pGetInteractiveCompositeSweep();
    ASSERT_NE(made, nullptr);
    Frame().OnCommand(CMainFrame::ID_TEST_SWEEP);
    ASSERT_EQ(m_dialogs.m_sweeps.size(), 2u);
    EXPECT_EQ(m_dialogs.m_sweeps[0], made);
    EXPECT_EQ(m_dialogs.m_sweeps[1], made);
    EXPECT_EQ(Test().pGetInteractiveCompositeSweep(), made);
}

TEST_F(RunCommandsTest, StartDoesNothingWithoutSelectionAndSelectionsWhileRunningAreIgnored)
{
    RunCombo().setCurrentIndex(-1);
    Frame().OnCommand(CMainFrame::ID_TEST_START);
    EXPECT_EQ(m_dialogs.m_log, Log{});
    EXPECT_FALSE(Test().pGetSequence()->bIsRunning());

    ChooseRunSelection("Sweep");
    for (int state : {CMainFrame::RUN_RUNNING, CMainFrame::RUN_PAUSED})
    {
        Frame().SetRunState(state);
        ChooseRunSelection("Measure");
        EXPECT_EQ(Frame().sGetRunSelection(), "Sweep");
        EXPECT_EQ(Test().sGetActiveRunSel(), "Sweep");
        Frame().SelectRunSelection(369);
        EXPECT_EQ(Test().sGetActiveRunSel(), "Sweep");
    }
}

// The run selection box on the run bar follows the run rule: greyed while a
// run is active, running or paused; a pick that reaches it all the same is
// refused with 3526, and the box shows the selection in force again. Once
// the run has ended a pick is taken without a word.
TEST_F(RunCommandsTest, TheRunSelectionBoxIsGreyedDuringARunAndAPickThenIsRefusedAloud)
{
    const auto pick = [this](const char* text)
    {
        const int index = RunCombo().findText(text);
        RunCombo().setCurrentIndex(index);
        RunCombo().activated(index);
    };
    ChooseRunSelection("Sweep");
    for (int state : {CMainFrame::RUN_RUNNING, CMainFrame::RUN_PAUSED})
    {
        SCOPED_TRACE(state);
        Frame().SetRunState(state);
        Frame().UpdateCommandStates();
        EXPECT_FALSE(Frame().GetCommandMap().bIsEnabled(CMainFrame::IDC_RUN_SELECTION));
        EXPECT_FALSE(RunCombo().isEnabled());
        const size_t boxes = Boxes().size();
        pick("Measure");
        EXPECT_EQ(Boxes().size(), boxes + 1);
        EXPECT_EQ(Boxes().back(), "The test is already running.");
        EXPECT_EQ(RunCombo().currentText().toStdString(), "Sweep");
        EXPECT_EQ(Frame().sGetRunSelection(), "Sweep");
        EXPECT_EQ(Test().sGetActiveRunSel(), "Sweep");
    }
    Frame().SetRunState(CMainFrame::RUN_IDLE);
    Frame().UpdateCommandStates();
    EXPECT_TRUE(RunCombo().isEnabled());
    const size_t boxes = Boxes().size();
    pick("Measure");
    EXPECT_EQ(Boxes().size(), boxes);
    EXPECT_EQ(Frame().sGetRunSelection(), "Measure");
    EXPECT_EQ(Test().sGetActiveRunSel(), "Measure");
}

TEST_F(RunCommandsTest, StartWithTestSequenceAsksTheHeaderFirstWhateverItAnswers)
{
    simulated_sweep::AddBand(*m_parts.pSweep, 30e6, 40e6);
    for (bool ok : {true, false})
    {
        SCOPED_TRACE(ok);
        for (bool showHeader : {true, false})
        {
            Test().SetShowHeader(showHeader);
            m_dialogs.m_bOk = ok;
            m_dialogs.m_log.clear();
            ChooseRunSelection("Test Sequence");
            Frame().OnCommand(CMainFrame::ID_TEST_START);
            EXPECT_EQ(m_dialogs.m_log, showHeader ? Log{"header"} : Log{});
            EXPECT_TRUE(Test().pGetSequence()->bIsRunning() ||
                        Test().GetRunEvent(CSession::RUN_EVENT_HALTED).bIsSet());
            ASSERT_TRUE(bRunEnds());
            EXPECT_EQ(Test().pGetSequence()->pGetInteractiveProcess(), nullptr);
        }
    }
}

// Simulated seconds take real seconds, so a run lasts until it is paused.
class SlowRunCommandsTest : public RunCommandsTest
{
protected:
    SlowRunCommandsTest() { m_simulatorIni = "[Simulator]\nTime Scale=1\n"; }
};

TEST_F(SlowRunCommandsTest, StartWhilePausedResumesTheRun)
{
    simulated_sweep::AddBand(*m_parts.pSweep, 30e6, 1000e6);
    CEvent& halted = Test().GetRunEvent(CSession::RUN_EVENT_HALTED);
    const auto queue = CMessageQueue::Current();
    const auto pauseHalts = [&]
    {
        Frame().SetRunState(CMainFrame::RUN_RUNNING);
        Frame().OnCommand(CMainFrame::ID_TEST_PAUSE);
        return bEventually(
            [&]
            {
                queue->DeliverPending();
                return halted.bIsSet();
            },
            std::chrono::seconds(60));
    };
    Frame().OnCommand(CMainFrame::ID_RUN_TEST_SEQUENCE);
    ASSERT_TRUE(pauseHalts());
    ASSERT_TRUE(Test().pGetSequence()->bIsRunning());
    halted.Reset();
    Frame().SetRunState(CMainFrame::RUN_PAUSED);
    Frame().OnCommand(CMainFrame::ID_TEST_START);
    EXPECT_EQ(m_dialogs.m_log, Log{});
    // Only a resumed run can be paused again (a paused one ignores it).
    EXPECT_TRUE(pauseHalts());
    EXPECT_TRUE(Test().pGetSequence()->bIsRunning());
}

// A run reads the library it started with, here none (the library failed to
// open before). Graph Settings opened during the run leaves the
// library unopened, and Open Resource Library says that the test is running;
// once the run has ended, the library opens and the test links it.
TEST_F(SlowRunCommandsTest, NoLibraryIsOpenedUnderARun)
{
    constexpr unsigned int ID_OPEN_RESOURCE_LIBRARY = 32786;
    constexpr unsigned int ID_GRAPH_SETTINGS = 32801;
    simulated_sweep::AddBand(*m_parts.pSweep, 30e6, 1000e6);
    // The library file is no database: the library does not open. The
    // option then names a file that would open.
    const std::filesystem::path broken = m_folder.Path() / "Broken.rdb";
    std::ofstream(broken) << "no database";
    const CString resourceFile = m_app->m_options.m_sResourceFile;
    m_app->m_options.m_sResourceFile = CString(broken.string());
    m_app->OpenResourceDatabase();
    ASSERT_EQ(m_app->m_pResources, nullptr);
    ASSERT_EQ(Test().pGetResources(), nullptr);
    m_app->m_options.m_sResourceFile = resourceFile;
    const auto queue = CMessageQueue::Current();
    Frame().OnCommand(CMainFrame::ID_RUN_TEST_SEQUENCE);
    ASSERT_TRUE(bEventually(
        [&]
        {
            queue->DeliverPending();
            return Frame().nGetRunState() == CMainFrame::RUN_RUNNING;
        },
        std::chrono::seconds(60)));
    const size_t boxes = Boxes().size();
    Frame().OnCommand(ID_GRAPH_SETTINGS);
    // (The library used to open here, under the run.)
    EXPECT_EQ(m_app->m_pResources, nullptr);
    EXPECT_EQ(Test().pGetResources(), nullptr);
    EXPECT_EQ(Boxes().size(), boxes);
    Frame().OnCommand(ID_OPEN_RESOURCE_LIBRARY);
    EXPECT_EQ(m_app->m_pResources, nullptr);
    EXPECT_EQ(Test().pGetResources(), nullptr);
    EXPECT_EQ(Boxes().size(), boxes + 1);
    EXPECT_EQ(Boxes().back(), "The test is already running.");

    Frame().OnCommand(CMainFrame::ID_TEST_STOP);
    ASSERT_TRUE(bRunEnds());
    Frame().OnCommand(ID_OPEN_RESOURCE_LIBRARY);
    ASSERT_NE(m_app->m_pResources, nullptr);
    EXPECT_EQ(Test().pGetResources(), m_app->m_pResources);
}

TEST_F(SlowRunCommandsTest, AnEndSignalOfAnEarlierRunIsClearedBeforeTheSweepStarts)
{
    CEvent& halted = Test().GetRunEvent(CSession::RUN_EVENT_HALTED);
    halted.Set();
    std::optional<bool> setAtDialog;
    m_dialogs.m_atProgress = [&] { setAtDialog = halted.bIsSet(); };
    m_dialogs.m_bOk = true;
    Frame().OnCommand(CMainFrame::ID_TEST_SWEEP);
    EXPECT_EQ(setAtDialog, false);
}

// The run-halted event when the sweep's test-in-progress dialog is made,
// after an earlier run left it set: a run that already ended has set it
// again (its end is not lost); one still going has not (the old signal was
// cleared before the run started).
TEST_F(RunCommandsTest, ARunEndingBeforeItsDialogExistsKeepsItsEndSignal)
{
    simulated_sweep::AddBand(*m_parts.pSweep, 30e6, 40e6);
    CEvent& halted = Test().GetRunEvent(CSession::RUN_EVENT_HALTED);
    halted.Set();
    std::optional<bool> setAtDialog;
    m_dialogs.m_atProgress = [&]
    {
        EXPECT_TRUE(bRunEnds());
        setAtDialog = halted.bIsSet();
    };
    m_dialogs.m_bOk = true;
    Frame().OnCommand(CMainFrame::ID_TEST_SWEEP);
    EXPECT_EQ(setAtDialog, true);
}

TEST_F(RunCommandsTest, TraceToListFailureIsReportedWithItsNumber)
{
    Test().SetInteractiveTraceToList(new CTraceToRosteless);
    m_dialogs.m_bThrow = true;
    Frame().OnCommand(CMainFrame::ID_TRACE_TO_LIST);
    EXPECT_EQ(Boxes(),
              (std::vector<std::string>{"4919 - Failed to add trace peaks to signal list."}));
    EXPECT_EQ(Frame().pGetOutlookBar()->GetSelectedFolder(), CMainFrame::OUTLOOK_TEST_FOLDER);
}

TEST_F(RunCommandsTest, MeasurementThatPromptsBeforeEachSignalHidesItsProgressDialog)
{
    const struct
    {
        const char* name;
        bool hasProcess;
        bool prompt;
        bool shown;
    } cases[] = {{"prompts", true, true, false},
                 {"does not prompt", true, false, true},
                 {"no process", false, false, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_dialogs.m_bOk = true;
        m_dialogs.m_onMeasureOk = [&](CSession& test)
        {
            CMeasureProcess* process = nullptr;
            if (c.hasProcess)
            {
                process = new CMeasureProcess;
                process->SetPromptBeforeMeasure(c.prompt);
            }
            test.SetInteractiveMeasure(process);
        };
        Frame().OnCommand(CMainFrame::ID_TEST_MEASURE);
        ASSERT_FALSE(m_dialogs.m_progress.empty());
        EXPECT_EQ(m_dialogs.m_progress.back()->m_texts,
                  (IMainDialogs::PROGRESS_TEXTS{1297, 1295, 1292, 1}));
        EXPECT_EQ(m_dialogs.m_progress.back()->m_shown, c.shown);
        EXPECT_EQ(m_dialogs.m_log.front(), "measure Measure");
        EXPECT_EQ(Frame().m_bMeasureConfigured, 1);
        m_dialogs.m_log.clear();
    }
}
} // namespace

// A command map over a menu of its own: each showing of the menu evaluates
// the rule again; a rule that leaves the state keeps the last one, and
// choosing an entry runs its command.
TEST(CommandMap, MenuShowingEvaluatesAgainAndAStateLeftAloneStaysAsItWas)
{
    QMenu menu;
    QMenu* sub = menu.addMenu("Run");
    QAction* action = sub->addAction("Go");
    action->setData(7u);
    std::optional<bool> decided;
    int runs = 0;
    CCommandMap map;
    map.Add(
        7, [&] { ++runs; },
        [&](CCmdUI& cmd)
        {
            if (decided)
                cmd.bEnabled = *decided;
        });
    std::vector<UINT> chosen;
    map.Attach(&menu, [&](UINT nId) { chosen.push_back(nId); });
    const struct
    {
        std::optional<bool> decided;
        bool enabled;
    } steps[] = {{std::nullopt, true}, {false, false}, {std::nullopt, false}, {true, true}};
    for (const auto& step : steps)
    {
        decided = step.decided;
        Q_EMIT sub->aboutToShow();
        EXPECT_EQ(action->isEnabled(), step.enabled);
        EXPECT_EQ(map.bIsEnabled(7), step.enabled);
    }
    action->trigger();
    EXPECT_EQ(chosen, std::vector<UINT>{7});
    EXPECT_TRUE(map.bRun(7));
    EXPECT_FALSE(map.bRun(8));
    EXPECT_EQ(runs, 1);
}
