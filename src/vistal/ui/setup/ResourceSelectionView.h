#pragma once
// CResourceSelectionView: the property view of a signal path's equipment
// folder. It shows a folder of the resource library in a tree of its own
// (control 1157, without context menu or label editing) and adds the
// selected library node to the target folder as a link (CProxyNode), by
// button 1000 or by a double click. The button reads "Add", or "Select" in
// replace mode, where the link takes the place of the target's first
// sub-node; it is enabled only while the selected node is one the target
// accepts, and off again after an addition. The title (static 1138) is
// "Select <name> From Resources".
//
// Members: the view's tree, the button, the title text, the library folder
// shown, the owner's tree and the replace mode; the base keeps the target
// (the folder, or the pair showing it). The folder, the owner's tree and
// the target are not owned: they are valid while the setup tree keeps the
// equipment folder selected. A target that throws when asked whether it
// accepts a node counts as refusing it. User-interface thread only.

#include "platform/String.h"
#include "vistal/ui/common/TreeNodeView.h"
#include "vistal/ui/setup/TreeNodeCtrlOwner.h"

class CTreeNodeCtrl;
class QLabel;
class QPushButton;

class CResourceSelectionView : public CTreeNodeView, public ITreeNodeCtrlOwner
{
public:
    static constexpr unsigned int TEMPLATE = 147;
    static constexpr unsigned int IDC_TREE = 1157;
    static constexpr unsigned int IDC_BUTTON = 1000;
    static constexpr unsigned int IDC_TITLE = 1138;

    explicit CResourceSelectionView(QWidget* pParent = nullptr);

    const CRuntimeClass* GetRuntimeClass() const override;
    // The view is filled through the four-argument form only.
    void DisplayObject(CTreeNode* pNode) override { (void)pNode; }
    // Shows the library folder's sub-nodes for adding to target.
    void DisplayObject(CTreeNode* pTarget, CTreeNode* pLibraryFolder, CTreeNodeCtrl* pOwnerTree,
                       bool bReplaceMode);
    // Every change is made at once by the button.
    bool bUpdateObject() override { return true; }

    // Adds a link to the selected library node to the target.
    void OnAdd();

    CTreeNodeCtrl& GetTree() const { return *m_pTree; }
    QPushButton& GetButton() const { return *m_pButton; }
    const CString& sGetTitle() const { return m_sTitle; }

    LRESULT OnTreeNodeMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnTreeNodeSelChanged(CTreeNode* pNode) override;

private:
    bool bAccepts(CTreeNode* pTarget, CTreeNode* pNode) const;

    CTreeNodeCtrl* m_pTree;
    QPushButton* m_pButton;
    QLabel* m_pTitle;
    CString m_sTitle;
    CTreeNode* m_pLibraryFolder = nullptr;
    CTreeNodeCtrl* m_pOwnerTree = nullptr;
    bool m_bReplaceMode = false;
};
