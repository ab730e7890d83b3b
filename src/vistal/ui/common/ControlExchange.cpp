/*
 * Moves values between a dialog's members and its check boxes, radio groups and combo boxes. Each
 * function finds its control through the exchange's PrepareCtrl and branches on
 * m_bSaveAndValidate: when it is set, the function reads the control into the member, and
 * otherwise it writes the member into the control.
 */
#include "vistal/ui/common/ControlExchange.h"

#include "widgery/ui/DataExchange.h"
#include "widgery/ui/QtText.h"

#include <QAbstractButton>
#include <QComboBox>

#include <stdexcept>
#include <string>

namespace
{
template <class W> W* prepare(CDataExchange* pDX, int nIDC)
{
    // A control of another class, or a null from PrepareCtrl, gives null here, and the exchange
    // then stops with std::invalid_argument naming the id.
    auto* control = dynamic_cast<W*>(pDX->PrepareCtrl(nIDC));
    if (!control)
        throw std::invalid_argument("control " + std::to_string(nIDC) + " is of another kind");
    return control;
}
} // namespace

void DDX_Check(CDataExchange* pDX, int nIDC, int& value)
{
    auto* box = prepare<QAbstractButton>(pDX, nIDC);
    if (pDX->m_bSaveAndValidate)
        value = box->isChecked() ? 1 : 0;
    else
        box->setChecked(value != 0);
}

void DDX_Radio(CDataExchange* pDX, std::initializer_list<int> ids, int& value)
{
    int index = 0;
    if (pDX->m_bSaveAndValidate)
        value = -1;
    for (int id : ids)
    {
        auto* button = prepare<QAbstractButton>(pDX, id);
        if (pDX->m_bSaveAndValidate)
        {
            // The first checked button wins: for ids {10, 11, 12} with 11 checked, value ends as
            // 1; with none checked it stays -1.
            if (button->isChecked() && value < 0)
                value = index;
        }
        else
        {
            // Auto-exclusive buttons refuse to be cleared one by one.
            const bool exclusive = button->autoExclusive();
            button->setAutoExclusive(false);
            button->setChecked(index == value);
            button->setAutoExclusive(exclusive);
        }
        ++index;
    }
}

void DDX_CBString(CDataExchange* pDX, int nIDC, CString& value)
{
    auto* combo = prepare<QComboBox>(pDX, nIDC);
    if (pDX->m_bSaveAndValidate)
    {
        value = FromQString(combo->currentText());
        return;
    }
    const QString text = ToQString(value);
    if (combo->isEditable())
    {
        const int exact = combo->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
        // An index of -1 clears the selection, so the edit text set next belongs to no item.
        combo->setCurrentIndex(exact);
        if (exact < 0)
            combo->setEditText(text);
        return;
    }
    const int found = combo->findText(text, Qt::MatchStartsWith);
    if (found >= 0)
        combo->setCurrentIndex(found);
}
