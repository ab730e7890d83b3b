#pragma once
// CPromptContinueDlg: the modeless Continue/Cancel prompt (template 301) that
// a prompt step of a running test opens through the main window while the
// run waits paused. It shows the step's text as plain text in a read-only
// multi-line box (1004) under the label "Message" (1006), with the buttons
// Continue (1005, default) and Cancel (2); the caption is "Prompt" and
// "Continue/Cancel" joined by a blank. Controls carry their ids as object
// names.
//
// Continue resumes the current test's run, Cancel (also Escape and the close
// box) stops it. Either way the dialog then tells its window
// (WM_PARENTNOTIFY, wParam WM_DESTROY, lParam the dialog as a QWidget*),
// hides and deletes itself later; the window forgets it on that message. The
// window may also end the dialog itself with delete.
//
// Data: the message text. User-interface thread only.

#include "platform/String.h"

#include <QDialog>

class CMessageTarget;
class QPlainTextEdit;
class QLabel;
class QPushButton;

class CPromptContinueDlg : public QDialog
{
public:
    static constexpr int IDD = 301;
    static constexpr int IDC_MESSAGE = 1004;
    static constexpr int IDC_CONTINUE = 1005;
    static constexpr int IDC_MESSAGE_LABEL = 1006;
    static constexpr int IDC_CANCEL = 2;

    // pFrame: the window told when the dialog ends (null: none); pParent: the
    // widget the dialog belongs to.
    explicit CPromptContinueDlg(CMessageTarget* pFrame, QWidget* pParent = nullptr);

    // Copies the text into the message box.
    void SetMessage(const CString& sMessage);
    CString sGetMessage() const { return m_sMessage; }
    // Loads the caption and the control texts.
    void SetFormText();

    void OnContinue();
    void OnCancel();
    void reject() override { OnCancel(); }

private:
    // Tells the window, then hides and deletes the dialog.
    void End();

    CMessageTarget* m_pFrame;
    CString m_sMessage;
    QPlainTextEdit* m_pMessage = nullptr;
    QLabel* m_pLabel = nullptr;
    QPushButton* m_pContinue = nullptr;
    QPushButton* m_pCancel = nullptr;
    bool m_bEnded = false;
};
