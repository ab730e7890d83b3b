#pragma once
// COptionsPageDirectories: the options sheet's page of the resource database
// path (edit 1202) and the test files folder (edit 1203). Both edits are
// read-only to the user; the paths change only through the Browse buttons:
// 1200 chooses the resource database in a file dialog whose OK button reads
// "Select" (CSelectDlg), 1201 the folder in the folder browser (CDirDialog).
// Choosing another resource database makes the open test forget its undo
// entries of tree nodes at once (they belong to the library being left), so
// they stay forgotten when the sheet is then cancelled; choosing the same
// one again keeps them. While a run of the open test is active (paused
// included) the resource database Browse is refused with 3526 and changes
// nothing. Leaving the resource database edit empty is refused with 4805
// and the focus goes back to it.
//
// Data: the two paths, filled and read by the sheet. User-interface thread
// only.

#include "platform/String.h"
#include "vistal/ui/common/PropertyPage.h"

class COptionsPageDirectories : public CPropertyPage
{
public:
    static constexpr unsigned int TEMPLATE_ID = 151;
    static constexpr int IDC_BROWSE_RESOURCE_FILE = 1200;
    static constexpr int IDC_BROWSE_TEST_FILES = 1201;
    static constexpr int IDC_RESOURCE_FILE = 1202;
    static constexpr int IDC_TEST_FILES = 1203;
    static constexpr unsigned int IDS_ENTER_NAME = 4805;

    COptionsPageDirectories();
    ~COptionsPageDirectories() override;

    CString m_sResourceFile;
    CString m_sTestFiles;

    // OK takes the values from the controls.
    bool OnApply() override { return UpdateData(true); }

    // The Browse buttons' handlers.
    void OnBrowseResourceFile();
    void OnBrowseTestFiles();
    // The resource database edit lost the focus: an empty (trimmed) text is
    // refused with 4805 and the edit takes the focus back.
    void OnKillFocusResourceFile();

protected:
    void SetFormText() override;
    void OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;
};
