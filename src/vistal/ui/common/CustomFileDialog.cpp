/*
 * Puts the caller's OK and Cancel texts on a CFileDialog when it opens.
 */
#include "vistal/ui/common/CustomFileDialog.h"

#include "widgery/ui/QtText.h"

CCustomFileDialog::CCustomFileDialog(bool bOpenFileDialog, const CString& okText,
                                     const CString& cancelText, const CString& defExt,
                                     const CString& fileName, unsigned long flags,
                                     const CString& filter, QWidget* pParent)
    : CFileDialog(bOpenFileDialog, defExt, fileName, flags, filter, pParent), m_strOkText(okText),
      m_strCancelText(cancelText)
{
}

void CCustomFileDialog::OnInitDialog()
{
    // DoModal calls this just before exec, so the caller's texts are the ones the dialog shows.
    setLabelText(QFileDialog::Accept, ToQString(m_strOkText));
    setLabelText(QFileDialog::Reject, ToQString(m_strCancelText));
}
