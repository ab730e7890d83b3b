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
// Data: the refused field (a guarded pointer), its text and enabled state,
// the radio buttons' states when told. User-interface thread only.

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

private:
    static std::vector<bool> ChoicesOf(const QWidget& form);

    QPointer<QLineEdit> m_pField;
    QString m_text;
    bool m_bEnabled = false;
    std::vector<bool> m_choices;
};
