#pragma once
// CGraphSettingsView: the property view of a graph-settings step of a test
// sequence, on form 135. It shows the step's name (label 1314) over the graph
// settings sheet (CGraphSettingsDlg, made embedded with no caption and its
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

class CGraphSettingsDlg;
class QLabel;

class CGraphSettingsView : public CProcessView
{
public:
    static constexpr unsigned int TEMPLATE = 135;
    static constexpr int IDC_NAME = 1314;

    explicit CGraphSettingsView(QWidget* pParent = nullptr);

    const CRuntimeClass* GetRuntimeClass() const override;
    using CProcessView::DisplayObject;
    // Shows the step's name and hands a graph-settings step (null for
    // another node) and the test to the sheet.
    void DisplayObject(CTreeNode* pNode, CSession* pSession) override;
    // The sheet's store; false when one of its pages refuses.
    bool bUpdateObject() override;

    CGraphSettingsDlg& GetSheet() const { return *m_pSettings; }
    const CString& sGetName() const { return m_strName; }

private:
    CGraphSettingsDlg* m_pSettings = nullptr;
    QLabel* m_pName = nullptr;
    CString m_strName;
};
