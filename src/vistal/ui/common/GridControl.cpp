#include "vistal/ui/common/GridControl.h"

#include <QLineEdit>
#include <QValidator>

namespace
{
// Passes the texts the control's character filter allows; the judgement of
// the whole text waits until the user leaves the cell.
class CharacterFilter : public QValidator
{
public:
    CharacterFilter(const CGridControl& control, QObject* pParent)
        : QValidator(pParent), m_control(control)
    {
    }
    State validate(QString& text, int&) const override
    {
        return m_control.ValidateString(text) ? Acceptable : Invalid;
    }

private:
    const CGridControl& m_control;
};
} // namespace

QLineEdit* CGridControl::CreateEditor(QWidget* pParent) const
{
    auto* editor = new QLineEdit(pParent);
    editor->setFrame(false);
    editor->setValidator(new CharacterFilter(*this, editor));
    return editor;
}

bool CGridControl::ValidateString(const QString&) const
{
    return true;
}

bool CGridControl::OnValidate(const QString&) const
{
    return true;
}
