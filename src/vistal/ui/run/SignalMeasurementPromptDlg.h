#pragma once
// CSignalMeasurementPromptDlg: the modeless prompt (template 163) that a
// signal-measurement run shows before each signal when its process prompts
// before measuring or tunes and listens. The worker has paused itself; the
// user measures the signal, skips it, deletes it from the signal list or
// stops the run. The answer goes into the running CMeasureProcess, and a
// continue request (WM_TEST_DIALOG_CONTINUE, 35100) is posted to the main
// window, which resumes the run; Stop stops the test instead and posts
// nothing.
//
// Data: the prompt text (shown as plain text: it comes from a stored
// process), the current-signal line, the process (not owned; null until
// Display) and the main window's target (not owned). Placement section
// "SigMeasPromptDlg". All four buttons stay disabled until InitButtons
// (WM_INIT_PROMPT_BUTTONS, 35101, posted once the worker has paused), so
// nothing touches the process or the signal list while the worker may still
// run.
//
// A prompt answers once: after its action a button sends WM_PARENTNOTIFY
// (wParam WM_DESTROY, lParam the dialog as QWidget*) to the main window,
// writes the placement, and the dialog deletes itself (later, once its
// handler has returned). Deleting it from outside sends nothing. Failures
// while filling the prompt or in a button's action are caught by type and
// leave the dialog as it was. Widgets carry their control ids as
// objectName. User-interface thread only.

#include "platform/String.h"
#include "widgery/ui/WindowPersistence.h"

#include <QDialog>

class CMeasureProcess;
class CMessageTarget;
class QLabel;
class QPlainTextEdit;
class QPushButton;

class CSignalMeasurementPromptDlg : public QDialog, public virtual CWindowPersistence
{
public:
    static constexpr unsigned int TEMPLATE = 163;
    // Control ids.
    static constexpr int IDC_PROMPT = 1004;
    static constexpr int IDC_MEASURE = 1005;
    static constexpr int IDC_DELETE = 1047;
    static constexpr int IDC_STOP = 1284;
    static constexpr int IDC_SKIP = 1285;
    static constexpr int IDC_CURRENT_SIGNAL = 1286;
    static constexpr const char* PLACEMENT_SECTION = "SigMeasPromptDlg";

    // Makes no window yet.
    explicit CSignalMeasurementPromptDlg(QWidget* pParent = nullptr);
    ~CSignalMeasurementPromptDlg() override;

    // Makes the window on first use (placement read, buttons disabled), then
    // shows the text and the process's current signal, and takes the focus.
    // pMainWnd receives the continue request and WM_PARENTNOTIFY.
    void Display(const CString& sPrompt, CMeasureProcess* pProcess, CMessageTarget* pMainWnd);
    // Measure, Skip, Stop and Delete enabled.
    void InitButtons();

    // The buttons.
    void OnMeasure();
    void OnSkip();
    void OnDelete();
    void OnStop();

    const CString& sGetPrompt() const { return m_strPrompt; }
    const CString& sGetCurrentSignal() const { return m_strCurrentSignal; }
    // "Current Signal:" and, for a current signal with a frequency, the
    // frequency in the application's unit ("%f " and the unit's name).
    static CString sMakeCurrentSignalLine(CMeasureProcess* pProcess);

    // Escape does nothing: the prompt needs an answer.
    void reject() override {}

protected:
    void closeEvent(QCloseEvent* pEvent) override;

private:
    void CreateControls();
    // The end of every answer: the main window told, placement written, the
    // dialog deleted once its handler has returned.
    void EndPrompt();
    // Posts the continue request to the main window.
    void PostContinue();

    QPushButton* m_pStop = nullptr;
    QPushButton* m_pSkip = nullptr;
    QPushButton* m_pMeasure = nullptr;
    QPushButton* m_pDelete = nullptr;
    CString m_strPrompt;
    CString m_strCurrentSignal;
    CMeasureProcess* m_pProcess = nullptr;
    CMessageTarget* m_pMainWnd = nullptr;
    QLabel* m_pCurrentSignal = nullptr;
    QPlainTextEdit* m_pPrompt = nullptr;
    bool m_bAnswered = false;
};
