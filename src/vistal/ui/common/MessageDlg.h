#pragma once
// CMessageDlg: a small window (template 196) with one centred text (control
// 1496) and no buttons. Display sets the text and shows the window; its
// caller closes or deletes it.
//
// Data: none beyond the text control. User-interface thread only.

#include "platform/String.h"
#include "vistal/ui/common/BaseDialog.h"

class QLabel;

class CMessageDlg : public CBaseDialog
{
public:
    static constexpr unsigned int TEMPLATE = 196;
    static constexpr int IDC_TEXT = 1496;

    explicit CMessageDlg(QWidget* pParent = nullptr);

    void Display(const CString& text);

private:
    QLabel* m_pText;
};
