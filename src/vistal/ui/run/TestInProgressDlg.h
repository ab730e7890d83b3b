#pragma once
// CTestInProgressDlg: the small modeless window that accompanies a sweep run
// or a signal-measurement run (template 185). The user follows the run in it
// and pauses, continues or aborts it; it asks the current test (CSession) to
// pause, resume or stop, learns when the worker has halted, hands the
// receiver to its front panel while the run is paused (WM_RECEIVER_LOCAL to
// the main window) and prepares the receiver again before the run resumes.
//
// Data: the three buttons, the string numbers of the caption, title and
// message, the placement number (0 sweep, 1 measurement; the placement
// section is "Test in progress" with that digit appended), the success flag
// (true), the aborting flag and the program-pause flag (false), and whether
// its close sequence is running (and has ended). Modeless or not is the
// dialog base's.
//
// The user-interface thread never blocks on the worker: the waits for the
// test's run-halted event are handed to a CRunHaltedWatcher, whose news
// continues the handler, so the order pause request, halted,
// WM_RECEIVER_LOCAL, Continue and Abort enabled is kept while messages go on
// being handled (the worker may be waiting on this thread in a question).
// Abort stays available while a requested pause waits for the worker (an
// instrument's long dwell, say), and the title says that the pause is asked
// (11295) until it is made; Abort stays available right after Continue too. A halt that turns out
// to be the run's end rather than its pause hands nothing over: the ended worker does that. The
// close sequence ends the dialog as soon as its run has ended (at once when the run is over or
// paused, else once the worker has halted), its buttons all off from its start. The dialog does not
// reset the run event: the run's starter does that before the run starts (see ResetRunEvent), so a
// run that ends before its dialog exists keeps its end.
//
// Escape and the title-bar close box never close it; Abort, TestNotSuccess
// and the main window's close request (OnClose) run the close sequence,
// after which a modeless dialog deletes itself. WM_TEST_DIALOG_CLOSED goes
// to the main window at the start of the close sequence and from the
// destructor, so the main window forgets its pointer. Once the close
// sequence runs, buttons and requests are no longer handled. Widgets carry
// their control ids as objectName. User-interface thread only.
//
// The main window reaches the entry points through the dialog's message
// target (GetTarget): 35096 to 35100 and 35102 under their own numbers,
// WM_CLOSE for its close request, and WM_COMMAND with the id of Pause or
// Continue (wParam) for its own Pause and Start, which press these buttons
// here, so that the dialog follows a pause and a resume made anywhere. A
// pause is asked once: until the run is continued, a second request and the
// worker's late 35096 and 35098 leave the pause's buttons as they are. The
// target goes with the dialog.

#include "platform/String.h"
#include "vistal/ui/common/BaseDialog.h"
#include "vistal/ui/run/CallbackTarget.h"
#include "vistal/ui/run/RunHaltedWatcher.h"
#include "widgery/ui/WindowPersistence.h"

#include <functional>

class CSession;
class QLabel;
class QPlainTextEdit;
class QPushButton;

class CTestInProgressDlg : public CBaseDialog, public virtual CWindowPersistence
{
public:
    static constexpr unsigned int TEMPLATE = 185;
    // Control ids.
    static constexpr int IDC_TITLE = 1427;
    static constexpr int IDC_CONTINUE = 1428;
    static constexpr int IDC_PAUSE = 1429;
    static constexpr int IDC_ABORT = 1430;
    static constexpr int IDC_HELP = 1431;
    static constexpr int IDC_MESSAGE = 1432;
    // The texts of the two uses: caption, title, message, placement number.
    static constexpr unsigned int IDS_SWEEP_CAPTION = 1298;   // "Sweep Control"
    static constexpr unsigned int IDS_SWEEP_TITLE = 1296;     // "Sweep In Progress"
    static constexpr unsigned int IDS_SWEEP_MESSAGE = 1291;   // "Sweep in Progress. ..."
    static constexpr unsigned int IDS_MEASURE_CAPTION = 1297; // "Measure Control"
    static constexpr unsigned int IDS_MEASURE_TITLE = 1295;   // "Measure In Progress"
    static constexpr unsigned int IDS_MEASURE_MESSAGE = 1292; // "Measure in Progress. ..."
    static constexpr unsigned int PLACEMENT_SWEEP = 0;
    static constexpr unsigned int PLACEMENT_MEASURE = 1;
    // Stores the numbers and the flags' first values; makes no window (the
    // creator passes no parent). The run event is left alone.
    CTestInProgressDlg(unsigned int nCaption, unsigned int nTitle, unsigned int nMessage,
                       unsigned int nPlacement, QWidget* pParent = nullptr);
    // Sends WM_TEST_DIALOG_CLOSED to the main window.
    ~CTestInProgressDlg() override;

    // Resets the test's run-halted event; the starter of a run calls it just
    // before CSession::Start, so that a set left by an earlier run cannot end
    // a wait of this one.
    static void ResetRunEvent(CSession& session);

    // The target of the main window's requests (see above).
    CMessageTarget& GetTarget() { return m_target; }

    // Made modeless (SetModelessFlag) it deletes itself after its close
    // sequence. Create (template 185, no parent) makes the controls with
    // their texts, all three buttons disabled, and reads the placement; the
    // window is not shown.

    // The entry points of the main window.
    void InitButtons();               // 35098: Continue off, Pause and Abort on
    void ContinueComplete();          // 35096: Pause and Abort on
    void PauseComplete() {}           // 35097: nothing
    void PauseButtonsOff();           // 35099: a pause without request and wait, all off after it
    void Continue() { OnContinue(); } // 35100
    void Abort() { OnAbort(); }       // 35102
    // The run failed: the close sequence waits for the worker.
    void TestNotSuccess();

    // The handlers of the buttons and of the main window's close request.
    void OnPause();
    void OnContinue();
    void OnAbort();
    // The close sequence.
    void OnClose() override;
    // Escape does nothing.
    void OnCancel() override {}

    // "Test in progress" with the placement number appended.
    CString sGetPlacementSection() const;
    unsigned int nGetPlacement() const { return m_nPlacement; }
    bool bIsClosing() const { return m_bClosing; }
    bool bGetSuccess() const { return m_bSuccess; }
    bool bGetAborting() const { return m_bAborting; }

protected:
    bool OnInitDialog() override;
    // The close box is not offered and a close from outside is refused: only
    // the close sequence ends the dialog.
    void closeEvent(QCloseEvent* pEvent) override;

private:
    void OnRequest(UINT message, WPARAM wParam);
    // Step 4 on of the Pause handler, once the run has halted.
    void PauseTakenEffect();
    // The end of the close sequence: the placement written, the dialog gone.
    void FinishClose();
    void SetButtons(bool bPause, bool bContinue, bool bAbort);

    unsigned int m_nCaption;
    unsigned int m_nTitle;
    unsigned int m_nMessage;
    unsigned int m_nPlacement;
    bool m_bSuccess = true;
    bool m_bAborting = false;
    bool m_bProgramPause = false;
    // A user's pause was asked and the run has not been continued since.
    bool m_bPauseAsked = false;
    // The pause waited for was asked of a run that was active then.
    bool m_bPauseOfActiveRun = false;
    bool m_bClosing = false;
    bool m_bFinished = false;

    QPushButton* m_pPause = nullptr;
    QPushButton* m_pContinue = nullptr;
    QPushButton* m_pAbort = nullptr;
    QPushButton* m_pHelp = nullptr;
    QLabel* m_pTitle = nullptr;
    QPlainTextEdit* m_pMessage = nullptr;

    CRunHaltedWatcher m_watcher;
    // Hands the main window's requests to the entry points.
    CCallbackTarget m_target{[this](UINT message, WPARAM wParam, LPARAM)
                             { OnRequest(message, wParam); }};
};
