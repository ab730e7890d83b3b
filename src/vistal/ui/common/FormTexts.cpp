/*
 * Finds a form's controls by the decimal text of their control id as object name, puts loaded
 * texts into them, and moves a text value between a CString and an edit box, multi-line edit or
 * label in either direction of a data exchange.
 */
#include "vistal/ui/common/FormTexts.h"

#include "lexicon/Lexicon.h"
#include "widgery/ui/DataExchange.h"
#include "widgery/ui/QtText.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

QString sLabelText(const QWidget& form, int nId)
{
    // The search is recursive, so a label anywhere under the form counts; with two of the same id,
    // the first found wins.
    const auto* label = form.findChild<QLabel*>(QString::number(nId));
    return label ? label->text() : QString();
}

void SetFormTexts(QWidget& form, std::initializer_list<CFormText> texts)
{
    for (const CFormText& text : texts)
        if (auto* widget = form.findChild<QWidget*>(QString::number(text.nId)))
        {
            // A widget found by id that is not a label, button or group box still has its text
            // loaded, but nothing is set.
            const QString shown = ToQString(LexLoadString(text.nText));
            if (auto* label = qobject_cast<QLabel*>(widget))
                label->setText(shown);
            else if (auto* button = qobject_cast<QAbstractButton*>(widget))
                button->setText(shown);
            else if (auto* group = qobject_cast<QGroupBox*>(widget))
                group->setTitle(shown);
        }
}

void DDX_Text(CDataExchange* pDX, int nIDC, CString& value)
{
    // m_bSaveAndValidate picks the direction: true reads the control into value, false writes
    // value into it. A control of any other type, or a null one, leaves value unchanged.
    QWidget* control = pDX->PrepareCtrl(nIDC);
    if (auto* edit = qobject_cast<QLineEdit*>(control))
    {
        if (pDX->m_bSaveAndValidate)
            value = FromQString(edit->text());
        else
            edit->setText(ToQString(value));
    }
    else if (auto* notes = qobject_cast<QPlainTextEdit*>(control))
    {
        if (pDX->m_bSaveAndValidate)
            value = FromQString(notes->toPlainText());
        else
            notes->setPlainText(ToQString(value));
    }
    else if (auto* label = qobject_cast<QLabel*>(control))
    {
        if (pDX->m_bSaveAndValidate)
            value = FromQString(label->text());
        else
            label->setText(ToQString(value));
    }
}
