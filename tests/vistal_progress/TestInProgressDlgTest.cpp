// The test-in-progress dialog following real runs of the simulated
// receiver: its buttons through pause, continue and the program's pause,
// the close sequence (the run-halted event taken by the dialog's watcher,
// never by the user-interface thread), the
// failures of Continue, a pause while the worker waits in the OK/Skip
// question, and the placement per use.

#include "RunDialogFixture.h"

#include "devices/SignalPath.h"
#include "devices/TestResourceFolder.h"
#include "ordovan/SignalList.h"
#include "platform/ProfileStore.h"
#include "vistal/ui/run/OkSkipDlg.h"
#include "widgery/ui/QtText.h"
#include "widgery/ui/WindowRecords.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>

namespace
{
using D = CTestInProgressDlg;

class TestInProgress : public RunDialogFixture
{
protected:
    CEvent& Halted() { return m_pSession->GetRunEvent(CSession::RUN_EVENT_HALTED); }

    // A sweep of many segments started with its dialog, its buttons on.
    void StartLongSweep()
    {
        AddSweepBand(400);
        MakeDialog();
        StartRun();
        ASSERT_TRUE(bPumpUntil([this] { return Buttons() == "P-A"; }));
    }
    // Pauses it through the dialog and waits until the pause took effect.
    void PauseSweep()
    {
        m_pHeld->OnPause();
        ASSERT_TRUE(bPumpUntil([this] { return Buttons() == "-CA"; }));
    }
};
} // namespace

// The sweep's texts; all buttons off when made; 35098 turns Pause and Abort
// on; Pause turns Pause off (Abort stays on) until the worker has halted,
// then 35067 goes to the main window (Continue still off), then Continue
// comes on;
// the title says that the pause is asked until it is made; Continue turns
// Continue off and leaves Abort on until the resumed worker's 35096 turns
// Pause on too; the program's pause sends no pause request, waits for
// nothing, sends 35067 and leaves all off. Escape and the close box never
// close it.
TEST_F(TestInProgress, SweepButtonsFollowPauseContinueAndTheProgramPause)
{
    AddSweepBand(400);
    D* dlg = MakeDialog();
    EXPECT_EQ(FromQString(dlg->windowTitle()), "Sweep Control");
    EXPECT_EQ(FromQString(ui_test::pFindControl<QLabel>(dlg, D::IDC_TITLE)->text()),
              "Sweep In Progress");
    EXPECT_TRUE(
        FromQString(ui_test::pFindControl<QPlainTextEdit>(dlg, D::IDC_MESSAGE)->toPlainText())
            .Find("Press Pause to halt the execution of the Sweep.") > 0);
    EXPECT_FALSE(ui_test::pFindControl<QPushButton>(dlg, D::IDC_HELP)->isVisible());
    EXPECT_EQ(Buttons(), "---");

    StartRun();
    ASSERT_TRUE(bPumpUntil([this] { return Buttons() == "P-A"; }));
    const auto title = [dlg]
    { return FromQString(ui_test::pFindControl<QLabel>(dlg, D::IDC_TITLE)->text()); };
    dlg->OnPause();
    EXPECT_EQ(Buttons(), "--A");
    EXPECT_EQ(title(),
              "Pausing: the run pauses once the segment or measurement under way is done.");
    ASSERT_TRUE(bPumpUntil([this] { return Buttons() == "-CA"; }));
    EXPECT_EQ(title(), "Sweep In Progress");
    EXPECT_EQ(m_buttonsAtLocal, std::vector<std::string>{"--A"});
    // The worker reports "Paused" just after the halt that the buttons follow.
    EXPECT_TRUE(bPumpUntil([this] { return nStatuses("Paused") == 1u; }));
    EXPECT_TRUE(m_pSequence->bIsRunning());

    dlg->OnContinue();
    EXPECT_EQ(Buttons(), "--A");
    ASSERT_TRUE(bPumpUntil([this] { return Buttons() == "P-A"; }));
    EXPECT_EQ(nGot(WM_CONTINUE_COMPLETE), 1u);

    dlg->PauseButtonsOff();
    EXPECT_EQ(m_buttonsAtLocal.size(), 2u);
    EXPECT_EQ(Buttons(), "---");
    // No pause was asked: the sweep goes on.
    Pump();
    EXPECT_EQ(nStatuses("Paused"), 1u);

    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(dlg, &escape);
    dlg->close();
    Pump();
    EXPECT_TRUE(m_pHeld);
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_FALSE(dlg->bIsClosing());
    EXPECT_FALSE(dlg->windowFlags() & Qt::WindowCloseButtonHint);
}

// The main window presses Pause and Continue through the dialog's target
// (WM_COMMAND with the button's id), as the buttons do. A pause asked keeps
// its buttons until the run is continued: the worker's 35098 and 35096,
// posted before it came to the pause, change nothing, and neither does a
// second pause.
TEST_F(TestInProgress, APauseAskedKeepsItsButtonsUntilTheRunIsContinued)
{
    StartLongSweep();
    CMessageTarget& target = m_pHeld->GetTarget();
    target.SendMessage(WM_COMMAND, D::IDC_PAUSE, 0);
    EXPECT_EQ(Buttons(), "--A");
    for (UINT late : {WM_INIT_TEST_BUTTONS, WM_CONTINUE_COMPLETE})
        target.SendMessage(late, 0, 0);
    target.SendMessage(WM_COMMAND, D::IDC_PAUSE, 0);
    EXPECT_EQ(Buttons(), "--A");
    ASSERT_TRUE(bPumpUntil([this] { return Buttons() == "-CA"; }));
    for (UINT late : {WM_INIT_TEST_BUTTONS, WM_CONTINUE_COMPLETE})
        target.SendMessage(late, 0, 0);
    EXPECT_EQ(Buttons(), "-CA");
    EXPECT_EQ(m_buttonsAtLocal, std::vector<std::string>{"--A"});

    target.SendMessage(WM_COMMAND, D::IDC_CONTINUE, 0);
    EXPECT_EQ(Buttons(), "--A");
    ASSERT_TRUE(bPumpUntil([this] { return Buttons() == "P-A"; }));
    EXPECT_FALSE(m_pSequence->bIsPaused());
    // Paused again: the pause before is over.
    target.SendMessage(WM_COMMAND, D::IDC_PAUSE, 0);
    ASSERT_TRUE(bPumpUntil([this] { return Buttons() == "-CA"; }));
    EXPECT_EQ(m_buttonsAtLocal.size(), 2u);
}

// The close sequence ends the dialog as soon as its run has ended, every
// button off from its start: a normal end closes at the main window's close
// request without taking the event; an abort of a running sweep closes once
// the worker has halted; an abort while paused closes at once (the pause
// took the event, the stop ends the run); a failed run whose end came
// before its dialog was made closes once it has taken the event it left set.
// Each tells the main window first and stops the run.
TEST_F(TestInProgress, CloseSequenceEndsTheDialogWhenItsRunHasEnded)
{
    enum Way
    {
        ENDED_THEN_CLOSE,
        ABORT_RUNNING,
        ABORT_PAUSED,
        ENDED_BEFORE_DIALOG_NOT_SUCCESS
    };
    struct Case
    {
        const char* name;
        Way way;
        bool goneAtOnce; // without waiting for news of the run
        // Whether the run's last set of the event is still there (-1: the
        // worker sets it twice on a stop, so either).
        int eventLeftSet;
    };
    for (const Case& c : {Case{"ended, closed", ENDED_THEN_CLOSE, true, true},
                          Case{"abort running", ABORT_RUNNING, false, -1},
                          Case{"abort paused", ABORT_PAUSED, true, true},
                          Case{"failed", ENDED_BEFORE_DIALOG_NOT_SUCCESS, false, false}})
    {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        m_buttonsAtLocal.clear();
        const size_t closedBefore = nGot(WM_TEST_DIALOG_CLOSED);
        switch (c.way)
        {
        case ENDED_THEN_CLOSE:
            AddSweepBand(2);
            MakeDialog();
            StartRun();
            ASSERT_TRUE(bPumpUntil([this] { return !m_pSequence->bIsRunning(); }));
            m_pDlg->GetTarget().PostMessage(WM_CLOSE, 0, 0);
            CMessageQueue::Current()->DeliverPending();
            break;
        case ABORT_RUNNING:
            StartLongSweep();
            m_pHeld->OnAbort();
            EXPECT_TRUE(m_pSession->bGetProcessAborting());
            break;
        case ABORT_PAUSED:
            StartLongSweep();
            PauseSweep();
            m_pHeld->OnAbort();
            break;
        case ENDED_BEFORE_DIALOG_NOT_SUCCESS:
            AddSweepBand(2);
            StartRun();
            ASSERT_TRUE(bPumpUntil([this] { return !m_pSequence->bIsRunning(); }));
            MakeDialog();
            m_pHeld->TestNotSuccess();
            break;
        }
        EXPECT_EQ(nGot(WM_TEST_DIALOG_CLOSED), closedBefore + 1);
        EXPECT_EQ(m_pDlg, nullptr);
        ASSERT_TRUE(m_pHeld);
        EXPECT_TRUE(m_pHeld->bIsClosing());
        EXPECT_EQ(Buttons(), "---");
        // Only the deletion the dialog asked for, no news of the run.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(!m_pHeld, c.goneAtOnce);
        EXPECT_TRUE(bPumpUntil([this] { return !m_pHeld; })) << "the dialog deletes itself";
        EXPECT_TRUE(bPumpUntil([this] { return !m_pSequence->bIsRunning(); }));
        if (c.eventLeftSet >= 0)
        {
            EXPECT_EQ(Halted().bIsSet(), c.eventLeftSet == 1);
        }
    }
}

// Continue while paused without an active path says " Signal path not
// found!", with a path without receiver "Receiver not found!"; both leave
// the run paused (Continue and Abort on) and start nothing.
TEST_F(TestInProgress, ContinueWithoutPathOrReceiverStaysPaused)
{
    struct Case
    {
        bool keepPath;
        const char* shown;
    };
    for (const Case& c :
         {Case{false, " Signal path not found!"}, Case{true, "Receiver not found!"}})
    {
        TearDown();
        SetUp();
        if (c.keepPath)
        {
            CSignalPath* path = m_pSession->pGetPath("Path 1");
            NODEPOS pos{};
            CTreeNode* receiver = path->pGetFirstSubNode(pos);
            path->RemoveSubNode(receiver);
            delete receiver;
        }
        else
            m_pSession->SetPaths(new CTestResourceFolder);
        D* dlg = MakeDialog();
        // No run: the pause's wait ends when the event is set.
        dlg->OnPause();
        Halted().Set();
        ASSERT_TRUE(bPumpUntil([this] { return Buttons() == "-CA"; }));
        const size_t before = ui_test::Messages().GetTexts().size();
        dlg->OnContinue();
        const std::vector<CString> texts = ui_test::Messages().GetTexts();
        ASSERT_EQ(texts.size(), before + 1);
        EXPECT_EQ(texts.back(), c.shown);
        EXPECT_EQ(Buttons(), "-CA");
        EXPECT_FALSE(m_pSequence->bIsRunning());
    }
}

// Pause pressed while the worker waits in the OK/Skip question (the main
// window handles 35039): nothing hangs; once answered the worker halts at
// its next check point, 35067 reaches the main window and Continue and
// Abort come on. Abort then ends the run.
TEST_F(TestInProgress, PauseDuringTheOkSkipQuestionDoesNotHang)
{
    UseMeasurement();
    m_pMeasure->SetUpdate(CMeasureProcess::UPDATE_PROMPT);
    std::vector<CSignal*> signals = {m_pSession->Insert(new CSignal(48e6, -100.0f)),
                                     m_pSession->Insert(new CSignal(48.5e6, -100.0f))};
    m_pMeasure->SetSignals(signals);
    int questions = 0;
    m_onMessage = [&](UINT message, WPARAM, LPARAM lParam)
    {
        if (message != WM_OK_SKIP_PROMPT)
            return;
        if (questions++ == 0)
            m_pHeld->OnPause();
        COkSkipDlg question(reinterpret_cast<MEASURE_SKIP_UPDATE*>(lParam));
        question.OnUpdate();
    };
    MakeDialog(false);
    StartRun();
    ASSERT_TRUE(bPumpUntil([this] { return Buttons() == "-CA"; }));
    EXPECT_EQ(questions, 1);
    EXPECT_EQ(m_buttonsAtLocal.size(), 1u);
    EXPECT_TRUE(m_pSequence->bIsRunning());
    EXPECT_NEAR(signals[0]->fGetPeakAmp(), -62.0f, 1.0f);

    m_pHeld->OnAbort();
    ASSERT_TRUE(bPumpUntil([this] { return !m_pSequence->bIsRunning(); }));
    EXPECT_TRUE(bPumpUntil([this] { return !m_pHeld; }));
}

// The sweep's and the measurement's dialogs keep their placements apart,
// in "Test in progress0" and "Test in progress1", written at the end of
// the close sequence and read when the next one is made.
TEST_F(TestInProgress, SweepAndMeasurementKeepSeparatePlacements)
{
    struct Case
    {
        bool sweep;
        int left;
        const char* section;
        int leftAtClose = 0;
    };
    Case cases[] = {{true, 120, "Test in progress0"}, {false, 340, "Test in progress1"}};
    for (Case& c : cases)
    {
        D* dlg = MakeDialog(c.sweep);
        EXPECT_EQ(dlg->sGetPlacementSection(), c.section);
        dlg->move(c.left, 60);
        c.leftAtClose = dlg->geometry().left();
        dlg->OnClose();
        ASSERT_TRUE(bPumpUntil([this] { return !m_pHeld; }));
    }
    EXPECT_NE(cases[0].leftAtClose, cases[1].leftAtClose);
    for (const Case& c : cases)
    {
        EXPECT_EQ(CProfileStore(profile_keys::APPLICATION).GetProfileInt(c.section, "Left", -1),
                  c.leftAtClose);
        D* dlg = MakeDialog(c.sweep);
        EXPECT_EQ(dlg->geometry().left(), c.leftAtClose) << c.section;
        delete dlg;
    }
}
