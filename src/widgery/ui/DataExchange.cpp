/*
 * Runs one value exchange over a dialog. PrepareCtrl finds controls and remembers the last one,
 * Fail returns the focus there and throws CUserException, and UpdateData turns that exception into
 * false.
 */
#include "widgery/ui/DataExchange.h"

#include "persist/Exception.h"

#include <QLineEdit>
#include <QWidget>

#include <stdexcept>

CDataExchange::CDataExchange(QWidget* pDlgWnd, bool bSaveAndValidate)
    : m_bSaveAndValidate(bSaveAndValidate), m_pDlgWnd(pDlgWnd)
{
}

QWidget* CDataExchange::PrepareCtrl(int nIDC)
{
    // Ids are matched against objectName as decimal text, so id 42 finds the child named "42"
    // anywhere below the dialog.
    QWidget* control = m_pDlgWnd ? m_pDlgWnd->findChild<QWidget*>(QString::number(nIDC)) : nullptr;
    if (!control)
        throw std::invalid_argument("the dialog has no control " + std::to_string(nIDC));
    m_pLastControl = control;
    return control;
}

QLineEdit* CDataExchange::PrepareEditCtrl(int nIDC)
{
    auto* edit = dynamic_cast<QLineEdit*>(PrepareCtrl(nIDC));
    if (!edit)
        throw std::invalid_argument("control " + std::to_string(nIDC) + " is no edit box");
    return edit;
}

void CDataExchange::Fail()
{
    // The focus moves only while saving; when loading, Fail only throws.
    if (m_bSaveAndValidate && m_pLastControl)
    {
        m_pLastControl->setFocus(Qt::OtherFocusReason);
        if (auto* edit = dynamic_cast<QLineEdit*>(m_pLastControl))
            edit->selectAll();
    }
    throw CUserException();
}

bool UpdateData(QWidget* pDialog, bool bSaveAndValidate,
                const std::function<void(CDataExchange*)>& exchange)
{
    CDataExchange dx(pDialog, bSaveAndValidate);
    try
    {
        exchange(&dx);
    }
    catch (const CUserException&)
    {
        // Other exceptions, such as std::invalid_argument from PrepareCtrl, pass through to the
        // caller.
        return false;
    }
    return true;
}
