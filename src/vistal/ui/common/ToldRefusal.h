#pragma once
// CToldRefusal: a form's refused input that the user has been told of. A
// form whose fields are checked both when one is left and when the form is
// stored or left remembers, after a refused read, what its edit boxes held
// (text and whether enabled) and which field was refused (the one the read
// gave the focus back to). Until the user changes an edit box, a read finds
// the same input again: the form refuses it without a second message and
// gives the focus back to that field, so a refused value gets one message
// however many checks the user's way out of the form passes through.
//
// Data: the edit boxes' texts and states when told, the refused field (a
// guarded pointer). User-interface thread only.

#include <QPointer>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

class QWidget;

class CToldRefusal
{
public:
    // After a read of the form refused a value and told the user.
    void Remember(QWidget& form);
    // After a read of the form took every value.
    void Forget();
    // Whether the form holds the input already refused; if so the refused
    // field takes the focus back, its text selected.
    bool bRefuseAgain(const QWidget& form);

private:
    using Input = std::vector<std::pair<QString, bool>>;
    static Input InputOf(const QWidget& form);

    std::optional<Input> m_told;
    QPointer<QWidget> m_pField;
};
