#pragma once
// CListSettingsView: the property view of a list-settings step of a test
// sequence, on form 139. It shows the step's name (label 1315) over the list
// settings sheet (CListSettingsDlg, made embedded with no caption and its
// first page), which it hosts as a child widget where the hidden container
// 1055 stands. Showing a step hands the step and the test to the sheet;
// storing is the sheet's: false as soon as one of its shown pages refuses a
// value (that page is made current and the host keeps the user in the view).
//
// Data: the node and the test (the bases'; not owned, kept for the host's
// questions only: the sheet holds what it edits), the shown name, and the
// sheet and the controls (Qt children; the sheet goes with the view).
// User-interface thread only.

#include "platform/String.h"
#include "vistal/ui/ProcessView.h"

class CListSettingsDlg;
class QLabel;

class CListSettingsView : public CProcessView
{
public:
    static constexpr unsigned int TEMPLATE = 139;
    static constexpr int IDC_NAME = 1315;

    explicit CListSettingsView(QWidget* pParent = nullptr);

    const CRuntimeClass* GetRuntimeClass() const override;
    using CProcessView::DisplayObject;
    // Shows the step's name and hands a list-settings step (null for
    // another node) and the test to the sheet.
    void DisplayObject(CTreeNode* pNode, CSession* pSession) override;
    // The sheet's store; false when one of its pages refuses.
    bool bUpdateObject() override;

    CListSettingsDlg& GetSheet() const { return *m_pSettings; }
    const CString& sGetName() const { return m_strName; }

private:
    CListSettingsDlg* m_pSettings = nullptr;
    QLabel* m_pName = nullptr;
    CString m_strName;
};
