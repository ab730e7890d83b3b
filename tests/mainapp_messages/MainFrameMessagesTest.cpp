// The main window's handling of a running test's messages, offscreen over a
// real test: the run's statuses with the progress bar and the run's dialogs
// (recorded stand-ins where the dialogs are another's), the process status
// records from a worker, captures, the command states asked by the views and
// the receiver's hand-over after an error-ended run.

#include "devices/TestResourceFolder.h"
#include "lexicon/Lexicon.h"
#include "mainapp/ISignalMeasurementPromptDlg.h"
#include "mainapp/MainAppApp.h"
#include "mainapp/MainFrame.h"
#include "mainapp/PromptContinueDlg.h"
#include "ordovan/Session.h"
#include "platform/Clipboard.h"
#include "platform/MessageQueue.h"
#include "processes/snapwell/CaptureProcess.h"
#include "processes/tallier/MeasureProcess.h"
#include "richtext/RichText.h"
#include "testsupport/ConfigHome.h"
#include "testsupport/QuietShellSteps.h"
#include "testsupport/RecordingTarget.h"
#include "testsupport/RecordingUserMessages.h"
#include "toolwell/TestStatus.h"
#include "toolwell/ui/ProgressBar.h"

#include <QApplication>
#include <QProgressBar>
#include <QStatusBar>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{
// Shell steps for these tests: the resource database is not opened and no outlook folder is
// selected, so InitInstance starts the app without them.
class QuietSteps : public QuietShellSteps
{
public:
    void OpenResourceDatabase(CMainAppApp&) override {}
    // These tests give the attached test new folders behind the tree pair's
    // back, so the setup window (which would build the pair's sub-pairs over
    // the folders replaced) is left out.
    void AttachSession(CMainAppApp& app, CSession* pSession) override
    {
        // The frame's setup view is cleared before the base attach runs, so the attach finds no
        // setup window to build over the folders.
        app.pGetMainFrame()->SetSetupView(nullptr);
        CShellSteps::AttachSession(app, pSession);
    }
    void SelectOutlookFolder(CMainAppApp&, int) override {}
};

// Records every message that reaches its target, which the first test compares after Deliver;
// ShowWindow does nothing, so no window appears.
class FakeProgressDlg : public ITestInProgressDlg
{
public:
    CMessageTarget& GetTarget() override { return m_target; }
    void ShowWindow(bool) override {}
    CRecordingTarget m_target;
};

// A per-signal prompt that says when it is deleted.
class FakeSignalPrompt : public ISignalMeasurementPromptDlg
{
public:
    // The flag lives in StandInDialogs, which outlives the prompt, so the test can still read it
    // after the frame has deleted the prompt.
    explicit FakeSignalPrompt(bool& deleted) : m_deleted(deleted) {}
    ~FakeSignalPrompt() override { m_deleted = true; }
    void Display(const CString& sText, CMeasureProcess*, CMessageTarget*) override
    {
        m_texts.push_back(sText.str());
    }
    void InitButtons() override { ++m_nInits; }
    QWidget* pGetWindow() override { return reinterpret_cast<QWidget*>(this); }
    std::vector<std::string> m_texts;
    int m_nInits = 0;
    bool& m_deleted;
};

// The run commands' dialogs answer Cancel; the run's dialogs are stand-ins.
class StandInDialogs : public IMainDialogs
{
public:
    bool bSweepSheet(CMainFrame&, CSession&, CCompositeSweepProcess&) override { return false; }
    bool bMeasureSheet(CMainFrame&, CSession&, const CString&) override { return false; }
    bool bTraceToList(CMainFrame&, CSession&, CTraceToRosteless&) override { return false; }
    bool bTraceMath(CMainFrame&, CSession&, CTraceMathProcess&) override { return false; }
    bool bTestHeader(CMainFrame&, CSession&) override { return false; }
    // Keeps the caption number for the test to check, and keeps the dialog alive in m_progress
    // after the frame lets go of it, so its record can be read once the run has finished.
    ITestInProgressDlg* pCreateTestInProgress(CMainFrame&, const PROGRESS_TEXTS& texts) override
    {
        m_captions.push_back(texts.nCaption);
        m_progress.push_back(std::make_unique<FakeProgressDlg>());
        return m_progress.back().get();
    }
    // Each call clears the deleted flag and replaces m_pPrompt, so the flag always belongs to the
    // latest prompt; m_pPrompt is read only while that prompt is alive.
    ISignalMeasurementPromptDlg* pCreateSignalMeasurementPrompt() override
    {
        m_bPromptDeleted = false;
        return m_pPrompt = new FakeSignalPrompt(m_bPromptDeleted);
    }
    std::vector<unsigned int> m_captions;
    std::vector<std::unique_ptr<FakeProgressDlg>> m_progress;
    FakeSignalPrompt* m_pPrompt = nullptr;
    bool m_bPromptDeleted = false;
};

// A status record that owns its text, as a process posts it.
struct OwnedStatus : CTestStatus
{
    // The base gets a null text because sText is not built yet when the base is initialised;
    // m_pText is then pointed at the record's own copy, so a record posted from a worker thread
    // carries its text with it.
    OwnedStatus(const char* text, double progress, RUN_STATE state)
        : CTestStatus(nullptr, progress, state), sText(text)
    {
        m_pText = &sText;
    }
    CString sText;
};

// Wraps plain text in a rich-text document and returns its RTF, which is what the view capture
// callbacks hand back.
CString Rtf(const char* text)
{
    CRichText doc;
    doc.AppendText(text);
    return doc.GetTextRTF();
}
} // namespace

class MainFrameMessagesTest : public ::testing::Test
{
protected:
    // Set once for the whole suite, so the frame's texts are English; the last test matches the "
    // Signal path not found!" text.
    static void SetUpTestSuite() { ASSERT_TRUE(LexSetLanguage("ENU")); }
    // The app is built in place on the quiet steps; the dialogs are installed only after
    // InitInstance, because the frame is reached through the started app.
    void SetUp() override
    {
        m_app.emplace(&m_steps);
        ASSERT_TRUE(m_app->InitInstance());
        Frame().SetMainDialogs(&m_dialogs);
    }
    // ExitInstance runs before the app is destroyed, so shutdown still sees the fixture's steps
    // and dialogs.
    void TearDown() override
    {
        m_app->ExitInstance();
        m_app.reset();
    }

    CMainFrame& Frame() { return *m_app->pGetMainFrame(); }
    CSession& Test() { return *m_app->m_pSession; }
    // Sent synchronously, so a stack record and a local text are enough: SendMessage returns only
    // after the frame has handled it, unlike the worker's posts, which need OwnedStatus.
    void Status(CTestStatus::RUN_STATE state, double progress, const char* text)
    {
        CString sText(text);
        CTestStatus status(&sText, progress, state);
        Frame().SendMessage(WM_TEST_STATUS, 0, reinterpret_cast<LPARAM>(&status));
    }
    QProgressBar* Bar() { return Frame().pGetProgressBar()->GetControl(); }
    // Posted messages, such as the WM_CLOSE sent to the test dialog and the worker's status
    // records, arrive only here: Qt events first, then the pending queue.
    void Deliver()
    {
        QApplication::processEvents();
        CMessageQueue::Current()->DeliverPending();
    }

    ConfigHome m_config;
    // Records the boxes the frame shows; the last test reads it to check that the error-ended
    // request shows nothing and the command after it shows one box.
    CRecordingUserMessages m_messages;
    QuietSteps m_steps;
    StandInDialogs m_dialogs;
    // Declared last, so it is destroyed first, while the steps and dialogs it points to still
    // exist; optional, so SetUp can build it and TearDown can drop it.
    std::optional<CMainAppApp> m_app;
};

TEST_F(MainFrameMessagesTest, StatusesFollowTheRunAndCloseItsDialogs)
{
    Status(CTestStatus::RUNNING, -1, "Sweeping");
    // RUNNING with a progress of -1 sets the run state to 1.
    EXPECT_EQ(Frame().nGetRunState(), 1);

    // A progress report within a step keeps the run state.
    Status(CTestStatus::PROGRESS, 50, "Band 1");
    EXPECT_EQ(Frame().nGetRunState(), 1);
    // A find result of 0 means the status bar's message starts with the step's text.
    EXPECT_EQ(Frame().statusBar()->currentMessage().toStdString().find("Band 1"), 0u);
    ASSERT_NE(Bar(), nullptr);
    // The reported progress of 50 goes straight to the bar's value.
    EXPECT_EQ(Bar()->value(), 50);
    EXPECT_TRUE(Bar()->isVisible());

    // Both prompts stay open while paused and close when the run goes on.
    const char* text = "Connect the antenna.";
    Frame().SendMessage(WM_PROMPT_CONTINUE, 0, std::make_unique<CString>(text));
    Frame().SendMessage(WM_SIGNAL_MEASUREMENT_PROMPT, 0,
                        std::make_unique<CMeasurePromptRecord>("Listen to the signal.", nullptr));
    // Handled by the signal prompt's InitButtons, counted once below.
    Frame().SendMessage(WM_INIT_PROMPT_BUTTONS);
    ASSERT_NE(Frame().m_pPromptDlg, nullptr);
    EXPECT_EQ(Frame().m_pPromptDlg->sGetMessage(), CString(text));
    ASSERT_NE(m_dialogs.m_pPrompt, nullptr);
    EXPECT_EQ(m_dialogs.m_pPrompt->m_texts, std::vector<std::string>{"Listen to the signal."});
    EXPECT_EQ(m_dialogs.m_pPrompt->m_nInits, 1);
    // Pausing leaves both prompts open: the Continue prompt stays, and the signal prompt is not
    // deleted.
    Status(CTestStatus::PAUSED, -1, "Paused");
    EXPECT_EQ(Frame().nGetRunState(), 2);
    EXPECT_NE(Frame().m_pPromptDlg, nullptr);
    EXPECT_FALSE(m_dialogs.m_bPromptDeleted);
    // Going back to RUNNING closes both prompts, and the frame deletes the signal prompt.
    Status(CTestStatus::RUNNING, -1, "Resuming from pause");
    EXPECT_EQ(Frame().m_pPromptDlg, nullptr);
    EXPECT_EQ(Frame().m_pSignalPromptDlg, nullptr);
    EXPECT_TRUE(m_dialogs.m_bPromptDeleted);

    // The test dialog gets the run's requests, then is closed at the end.
    Frame().SendMessage(WM_CREATE_TEST_DIALOG, 0, 0);
    // Exactly one progress dialog was created, with caption number 1298.
    ASSERT_EQ(m_dialogs.m_captions, std::vector<unsigned int>{1298});
    FakeProgressDlg& dialog = *m_dialogs.m_progress.back();
    // Each request is passed on to the dialog's target in this order, which the final comparison
    // checks.
    for (UINT request : {WM_INIT_TEST_BUTTONS, WM_CONTINUE_COMPLETE, WM_TEST_DIALOG_ABORT})
        Frame().SendMessage(request);
    // FINISHED sets the run state to 0 and drops the frame's dialog pointer; the WM_CLOSE it posts
    // shows up only after Deliver.
    Status(CTestStatus::FINISHED, -1, "Done");
    EXPECT_EQ(Frame().nGetRunState(), 0);
    EXPECT_EQ(Frame().m_pTestDlg, nullptr);
    Deliver();
    EXPECT_EQ(dialog.m_target.GetMessages(),
              (std::vector<UINT>{WM_INIT_TEST_BUTTONS, WM_CONTINUE_COMPLETE, WM_TEST_DIALOG_ABORT,
                                 WM_CLOSE}));
    EXPECT_FALSE(Bar()->isVisible());
}

TEST_F(MainFrameMessagesTest, AnErrorShowsTheDialogOfASweepOrMeasurementAgain)
{
    struct Case
    {
        unsigned int selection;
        int sweepConfigured, measureConfigured;
    };
    // Selection, then the expected sweep and measure flags after an error; for example, selection
    // 1093 drops the sweep flag to 0 and keeps the measure flag at 1, while 369 keeps both at 1.
    const Case cases[] = {{1093, 0, 1}, {851, 1, 0}, {369, 1, 1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.selection);
        // The selection changes only while no run is going.
        Frame().SetRunState(0);
        Frame().SelectRunSelection(c.selection);
        // Both flags are set again each round, so a flag cleared in one case does not carry over
        // into the next.
        Frame().m_bSweepConfigured = 1;
        Frame().m_bMeasureConfigured = 1;
        Status(CTestStatus::ERROR, -1, "Execution halted due to error.");
        EXPECT_EQ(Frame().nGetRunState(), 4);
        EXPECT_EQ(Frame().m_bSweepConfigured, c.sweepConfigured);
        EXPECT_EQ(Frame().m_bMeasureConfigured, c.measureConfigured);
        EXPECT_FALSE(Bar()->isVisible());
    }
}

TEST_F(MainFrameMessagesTest, ProcessStatusRecordsFromAWorkerAreFreedWithOrWithoutATest)
{
    // Many records are posted so that every record queued from the other thread must be handled,
    // whether or not a test is attached.
    constexpr int RECORDS = 10000;
    for (bool withTest : {false, true})
    {
        SCOPED_TRACE(withTest);
        CSession* test = m_app->m_pSession;
        if (!withTest)
            m_app->m_pSession = nullptr;
        const CString before = CString(Frame().statusBar()->currentMessage().toStdString());
        std::thread worker(
            [&]
            {
                for (int i = 1; i <= RECORDS; ++i)
                    Frame().PostMessage<CTestStatus>(
                        WM_PROCESS_STATUS, 0,
                        std::make_unique<OwnedStatus>(std::to_string(i).c_str(), -1,
                                                      CTestStatus::PROGRESS));
            });
        // Joined before Deliver, so all the records are queued before any is handled; with a test,
        // the last one's text, "10000", is what remains shown.
        worker.join();
        Deliver();
        m_app->m_pSession = test;
        EXPECT_EQ(Frame().statusBar()->currentMessage().toStdString(),
                  withTest ? std::to_string(RECORDS) : before.str());
    }
}

TEST_F(MainFrameMessagesTest, CaptureStoresTheGraphAndAnEmptyParagraphAndKeepsTheClipboard)
{
    // Set before the captures and compared at the end: capturing must not leave its own text on
    // the clipboard.
    clipboard::Get().SetText("the user's copy");
    Frame().SetViewCaptures([] { return Rtf("Graph"); }, [] { return Rtf("List"); });
    struct Case
    {
        const char* name;
        const char* stored; // null: nothing
    };
    // An empty name stores no snapshot; the name "Scan" stores the graph alone, with plain text
    // "Graph" followed by an empty paragraph, since the list capture is turned off.
    for (const Case& c : {Case{"", nullptr}, Case{"Scan", "Graph\r\n\r\n"}})
    {
        CCaptureProcess step;
        step.SetSnapshotName(c.name);
        step.SetReportList(false);
        Frame().SendMessage(WM_CAPTURE_FOR_REPORT, 0, reinterpret_cast<LPARAM>(&step));
        std::vector<CString> names;
        Test().GetSnapshotNames(names);
        if (!c.stored)
        {
            EXPECT_TRUE(names.empty());
            continue;
        }
        CString text;
        Test().GetSnapshot(c.name, text);
        CRichText stored;
        ASSERT_TRUE(stored.SetTextRTF(text));
        EXPECT_EQ(stored.sGetPlainText().str(), c.stored);
    }
    EXPECT_EQ(clipboard::Get().GetText(), std::optional<CString>("the user's copy"));
}

TEST_F(MainFrameMessagesTest, ViewsAskTheCommandStatesOfTheRunState)
{
    struct Case
    {
        int runState;
        UINT rule;
        bool before, after;
    };
    // Run state, handler message, enable flag before and after: under NOT_RUNNING, state 4 keeps
    // the flag as it was, state 2 enables it and state 1 disables it; under IDLE, only state 0
    // enables it.
    const Case cases[] = {
        {4, WM_UPDATE_CMDUI_NOT_RUNNING, true, true},
        {4, WM_UPDATE_CMDUI_NOT_RUNNING, false, false},
        {4, WM_UPDATE_CMDUI_IDLE, true, false},
        {2, WM_UPDATE_CMDUI_NOT_RUNNING, false, true},
        {1, WM_UPDATE_CMDUI_NOT_RUNNING, true, false},
        {0, WM_UPDATE_CMDUI_IDLE, false, true},
    };
    for (const Case& c : cases)
    {
        Frame().SetRunState(c.runState);
        CCmdUI cmd;
        cmd.nID = 32945;
        cmd.bEnabled = c.before;
        Frame().SendMessage(c.rule, 0, reinterpret_cast<LPARAM>(&cmd));
        EXPECT_EQ(cmd.bEnabled, c.after) << c.runState << " " << c.rule << " " << c.before;
    }
}

TEST_F(MainFrameMessagesTest, ARunEndedInErrorWithoutAPathIsSilentAndTheNextLocalIsNot)
{
    // An empty paths folder means no signal path can be found, so a local command that is not
    // silenced reports that.
    Test().SetPaths(new CTestResourceFolder);
    // lParam 1 marks the run as ended in error, which silences this request only; the direct
    // command below then shows one box.
    Frame().PostMessage(WM_RECEIVER_LOCAL, 0, 1);
    Deliver();
    EXPECT_TRUE(m_messages.GetIds().empty());
    ASSERT_TRUE(Frame().OnCommand(CMainFrame::ID_RECEIVER_LOCAL));
    ASSERT_EQ(m_messages.GetTexts().size(), 1u);
    EXPECT_EQ(m_messages.GetTexts()[0].str().rfind(" Signal path not found!", 0), 0u);
}
