#pragma once
// CRefusalQuestion: closing the main window while the setup pane holds a
// value it refuses to store. Closing is never locked by such a value: the
// pane's store tells the refusal (naming the field and its range) and this
// object turns that one message into a question with the choice to close
// without the edit (the value stored before stays) or to go back to the
// field, so the user gets one message for the close. Installed as the user
// messages while it lives, it rewrites the first OK-only warning or error
// box, or the first error dialog (OK or Undo Edit, as the device, correction
// and limit-line panes ask), that the user-interface thread shows, and
// passes every other message on to the messages installed before it. The
// error dialog's answer is the question's: Yes is Undo Edit (the pane shows
// its stored values again and the close goes on), No is OK (back to the
// field). When the store refused without a word, the question is asked on
// its own. A box that tells of a receiver that could not be updated
// (CReceiverAction) is no refusal and passes on as it is.
//
// Data: the window that owns the question and the answer (none until
// asked). Made and ended on the user-interface thread, scoped.

#include "toolwell/ThreadUserMessages.h"

#include <optional>

class QWidget;

class CRefusalQuestion : public CThreadUserMessages
{
public:
    // "Do you want to close without this change? ..."
    static constexpr unsigned int IDS_CLOSE_WITHOUT_CHANGE = 11243;

    explicit CRefusalQuestion(QWidget* pParent);
    CRefusalQuestion(const CRefusalQuestion&) = delete;
    CRefusalQuestion& operator=(const CRefusalQuestion&) = delete;

    // After the store refused: true when the user chose to close without
    // the edit; asks first when the refusal was not told.
    bool bCloseWithoutChange();
    // Whether the question has been asked (with a box the store showed).
    bool bAsked() const { return m_answer.has_value(); }

    int nMessageBox(const CMessageBoxRequest& request) override;
    bool bErrorDialog(QWidget* pParent, const CString& text) override;

private:
    int nAsk(CMessageBoxRequest question);

    QWidget* m_pParent;
    std::optional<int> m_answer;
};
