#pragma once
// CNameDlg: the small modal dialog (template 144) that asks for one name,
// used to rename a trace. The caller constructs it with the title and the
// label, sets m_strName before DoModal and reads it after IDOK.
//
// Controls: label 1002, edit 1004 (exchanged with m_strName), OK 1 and
// Cancel 2. OK is enabled only while the edit holds at least one character,
// evaluated when the dialog opens, at every change of the text and whenever
// the edit gains the focus.
//
// Data: the title and label (from the caller) and the name (empty after
// construction). User-interface thread only; modal, on the caller's stack.

#include "platform/String.h"
#include "vistal/ui/common/BaseDialog.h"

class QLabel;
class QLineEdit;

class CNameDlg : public CBaseDialog
{
public:
    static constexpr unsigned int TEMPLATE = 144;
    static constexpr int IDC_LABEL = 1002;
    static constexpr int IDC_NAME = 1004;

    CNameDlg(const CString& title, const CString& label, QWidget* pParent = nullptr);

    CString m_strName;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

private:
    CString m_strTitle;
    CString m_strLabel;
    QLabel* m_pLabel;
    QLineEdit* m_pName;
};
