#pragma once
// CCustomFileDialog: a file dialog (see CFileDialog) whose OK and Cancel
// buttons take the caller's texts once it opens; used to choose a report
// file.
//
// Data: the two texts. User-interface thread only; modal, on the caller's
// stack.

#include "vistal/ui/common/FileDialog.h"

class CCustomFileDialog : public CFileDialog
{
public:
    CCustomFileDialog(bool bOpenFileDialog, const CString& okText, const CString& cancelText,
                      const CString& defExt = CString(), const CString& fileName = CString(),
                      unsigned long flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                      const CString& filter = CString(), QWidget* pParent = nullptr);

protected:
    void OnInitDialog() override;

private:
    CString m_strOkText;
    CString m_strCancelText;
};
