#pragma once
// CAmbientListView: the property view of an ambient list (a signal list in
// an ambient-list folder of a test or of the resource library), on form
// 145. It shows the list's name and number (static 1145) and hands the
// signals to the ambient list grid (control 1209), where the user edits
// them; bUpdateObject stores the grid into the list. Unit changes of the
// application (35081, 35082) reload the grid in the new unit, dropping
// unsaved edits.
//
// Members: the node (the base's; not owned, valid while the tree shows it),
// the title and the grid (a Qt child). User-interface thread only.

#include "platform/String.h"
#include "vistal/ui/common/TreeNodeView.h"

class CAmbientListGridCtrl;
class CDataExchange;
class CSignalList;

class CAmbientListView : public CTreeNodeView
{
public:
    static constexpr unsigned int TEMPLATE = 145;
    static constexpr int IDC_TITLE = 1145;
    static constexpr int IDC_GRID = 1209;

    explicit CAmbientListView(QWidget* pParent = nullptr);

    const CRuntimeClass* GetRuntimeClass() const override;
    // Shows a signal list (null or another node: nothing shown).
    void DisplayObject(CTreeNode* pNode) override;
    // False while an update runs or when the store fails (reported; the
    // edits stay in the grid).
    bool bUpdateObject() override;
    // The form sets no texts of its own.
    void SetFormText() {}

    CAmbientListGridCtrl& GetGrid() const { return *m_pGrid; }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    CSignalList* pGetList() const;
    void DoDataExchange(CDataExchange* pDX);

    CString m_sTitle;
    CAmbientListGridCtrl* m_pGrid;
};
