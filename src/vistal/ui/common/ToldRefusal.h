#pragma once
// CToldRefusal: a form's refused value that the user has been told of. A
// form whose fields are checked both when one is left and when the form is
// stored or left (or an Auto box is clicked) remembers, after a refused
// read, the refused field (the one the read gave the focus back to), its
// text and whether it was enabled, and the form's radio choices, which set
// the ranges of some fields. Until the user changes one of them, a read
// would refuse the same value again: the form refuses it without a second
// message and gives the focus back to that field, so a refused value gets
// one message however many checks the user's way out of the form passes
// through. Other fields' texts and enabled states do not count: they do not
// change whether the refused value is taken.
//
// A store of the form (the pane left, a command, Save, closing) is an action
// of its own: it refuses silently only what the user was told of during the
// same action (the field left by the click that leaves the pane); a refusal
// told by an earlier action is told again, so no action that the value stops
// ends without a word. An action ends when the event loop takes the next
// event.
//
// Data: the refused field (a guarded pointer), its text and enabled state,
// the radio buttons' states when told, whether the telling action is still
// going on. User-interface thread only.

#include <QPointer>
#include <QString>

#include <vector>

class QLineEdit;
class QWidget;

class CToldRefusal
{
public:
    // After a read of the form refused a value and told the user.
    void Remember(QWidget& form);
    // After a read of the form took every value.
    void Forget();
    // Whether the form holds the value already refused; if so the refused
    // field takes the focus back, its text selected.
    bool bRefuseAgain(const QWidget& form);
    // Before a store of the form: a refusal told by an earlier action is
    // forgotten, so that the store's read tells it again.
    void ForgetToldEarlier();

private:
    static std::vector<bool> ChoicesOf(const QWidget& form);

    QPointer<QLineEdit> m_pField;
    QString m_text;
    bool m_bEnabled = false;
    std::vector<bool> m_choices;
    // Set when told, cleared once the event loop goes on to the next event.
    bool m_bToldInThisAction = false;
};
