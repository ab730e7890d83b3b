#include "vistal/ui/common/ToldRefusal.h"

#include <QLineEdit>
#include <QWidget>

CToldRefusal::Input CToldRefusal::InputOf(const QWidget& form)
{
    Input input;
    for (const QLineEdit* edit : form.findChildren<QLineEdit*>())
        input.emplace_back(edit->text(), edit->isEnabled());
    return input;
}

void CToldRefusal::Remember(QWidget& form)
{
    m_told = InputOf(form);
    m_pField = form.focusWidget();
}

void CToldRefusal::Forget()
{
    m_told.reset();
    m_pField.clear();
}

bool CToldRefusal::bRefuseAgain(const QWidget& form)
{
    if (!m_told || *m_told != InputOf(form))
    {
        Forget();
        return false;
    }
    if (m_pField)
    {
        m_pField->setFocus(Qt::OtherFocusReason);
        if (auto* edit = qobject_cast<QLineEdit*>(m_pField.data()))
            edit->selectAll();
    }
    return true;
}
