/*
 * After a refused read, records the focused line edit, its text and enabled state, and the form's
 * radio states. Each later read compares against that record. Remember also sets a flag that a
 * zero-delay timer clears, and ForgetToldEarlier relies on it to keep only a refusal told during
 * the current event.
 */
#include "vistal/ui/common/ToldRefusal.h"

#include <QLineEdit>
#include <QRadioButton>
#include <QTimer>
#include <QWidget>

std::vector<bool> CToldRefusal::ChoicesOf(const QWidget& form)
{
    std::vector<bool> choices;
    // Positions come from findChildren order, so the saved and current vectors are compared radio
    // by radio.
    for (const QRadioButton* radio : form.findChildren<QRadioButton*>())
        choices.push_back(radio->isChecked());
    return choices;
}

void CToldRefusal::Remember(QWidget& form)
{
    m_pField = qobject_cast<QLineEdit*>(form.focusWidget());
    // When the focus is not a line edit, m_pField stays null, and the next bRefuseAgain answers
    // false.
    if (!m_pField)
        return;
    m_text = m_pField->text();
    m_bEnabled = m_pField->isEnabled();
    m_choices = ChoicesOf(form);
    // The message box has been answered: the action that told goes on
    // until the event loop takes its next event.
    m_bToldInThisAction = true;
    // The timer is tied to the form, so it is dropped if the form is destroyed first.
    QTimer::singleShot(0, &form, [this] { m_bToldInThisAction = false; });
}

void CToldRefusal::ForgetToldEarlier()
{
    if (!m_bToldInThisAction)
        Forget();
}

void CToldRefusal::Forget()
{
    m_pField.clear();
    m_choices.clear();
}

bool CToldRefusal::bRefuseAgain(const QWidget& form)
{
    // A destroyed field reads as null through the QPointer and counts as a change.
    if (!m_pField || m_pField->text() != m_text || m_pField->isEnabled() != m_bEnabled ||
        ChoicesOf(form) != m_choices)
    {
        Forget();
        return false;
    }
    m_pField->setFocus(Qt::OtherFocusReason);
    m_pField->selectAll();
    return true;
}
