#pragma once
// CQtUserMessages: message boxes and the error dialog as Qt dialogs. Created
// on the user-interface thread; a call from another thread is carried out on
// that thread through the message layer while the caller waits, and the box
// is then shown over no window. Every box is modal for the whole
// application and a window of its own, kept above the window it is shown
// over (the parent asked for, else the active window) but never owned by
// it: when that window ends while the box is open (a run's window at the
// run's end), the box stays until it is answered. Texts are shown as plain
// text.

#include "toolwell/UserMessages.h"

#include <QMessageBox>

#include <memory>

class CErrorDialog;
class CMessageQueue;

class CQtUserMessages : public IUserMessages
{
public:
    CQtUserMessages();
    ~CQtUserMessages() override;

    int nMessageBox(const CMessageBoxRequest& request) override;
    bool bErrorDialog(QWidget* pParent, const CString& text) override;
    void BeginWaitCursor() override;
    void EndWaitCursor() override;

protected:
    // Run the prepared dialog on the user-interface thread: the button
    // pressed (NoButton when the box was closed otherwise), the error dialog's answer.
    virtual QMessageBox::StandardButton eRunBox(QMessageBox& box);
    virtual bool bRunErrorDialog(CErrorDialog& dialog);

private:
    int nShowBox(const CMessageBoxRequest& request, QWidget* pOver);
    std::shared_ptr<CMessageQueue> m_gui;
};
