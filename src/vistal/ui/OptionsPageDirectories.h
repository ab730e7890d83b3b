#pragma once
// COptionsPageDirectories: the options sheet's page of the resource database
// path (edit 1202) and the test files folder (edit 1203). Both edits are
// read-only to the user.
//
// Data: the two paths, filled and read by the sheet. User-interface thread
// only.

#include "platform/String.h"
#include "vistal/ui/PropertyPage.h"

class COptionsPageDirectories : public CPropertyPage
{
public:
    static constexpr unsigned int TEMPLATE_ID = 151;
    static constexpr int IDC_RESOURCE_FILE = 1202;
    static constexpr int IDC_TEST_FILES = 1203;

    COptionsPageDirectories();
    ~COptionsPageDirectories() override;

    CString m_sResourceFile;
    CString m_sTestFiles;

    // OK takes the values from the controls.
    bool OnApply() override { return UpdateData(true); }

protected:
    void OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
};
