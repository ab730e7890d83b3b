#pragma once
// CTreeNodeCtrl: the tree control that shows a tree of CTreeNode
// objects and keeps itself in step with it; a node's context-menu command
// receives it (the model only passes the pointer on).
//
// Items: one a node, the node kept in the item (NODE_ROLE); the label is the
// node's sGetNameAndNumber. Beside the label an item shows the node's icon
// (IMAGE_ROLE, an index of the class-wide icon list), the invalid overlay
// composed onto it (OVERLAY_ROLE) and, left of the icon, the enabled-state
// picture (STATE_ROLE: STATE_DISABLED, STATE_ENABLED or -1 for none). The
// state picture is not a check box: a click on it, or Space on the selected
// item, asks the owner before anything changes.
//
// Members: the root shown (not owned; null after construction), the owner
// (not owned) and the selection-notice suppression count, above zero while
// the control changes or rebuilds the selection itself. The icon list is
// class-wide and made on first need: icons by number, state pictures drawn
// by this system, the invalid overlay (icon 149).
//
// While it shows a root the control is one of the root's views: the model's
// messages 35040 to 35043 update the items and are passed on to the owner
// (see vistal/ui/TreeNodeCtrlOwner.h). A message sent from another thread
// waits in the message layer until the user-interface thread handles it, so
// a deleted node's item is gone before the sender frees the node. The
// control, like all of its members, is for the user-interface thread only.

#include "platform/MessageTarget.h"
#include "platform/String.h"

#include <QPixmap>
#include <QTreeWidget>

class CTreeNode;
class ITreeNodeCtrlOwner;

class CTreeNodeCtrl : public QTreeWidget, public CMessageTarget
{
public:
    static constexpr int NODE_ROLE = Qt::UserRole;
    static constexpr int IMAGE_ROLE = Qt::UserRole + 1;
    static constexpr int STATE_ROLE = Qt::UserRole + 2;
    static constexpr int OVERLAY_ROLE = Qt::UserRole + 3;
    // The state pictures of the disabled and the enabled node.
    static constexpr int STATE_DISABLED = 1;
    static constexpr int STATE_ENABLED = 2;
    // The icon of a node that names none, and the invalid overlay.
    static constexpr unsigned int DEFAULT_ICON = 158;
    static constexpr unsigned int INVALID_ICON = 149;

    explicit CTreeNodeCtrl(QWidget* pParent = nullptr);
    ~CTreeNodeCtrl() override;

    // The owner is not owned; null sends nothing (every answer 0).
    void SetOwner(ITreeNodeCtrlOwner* pOwner) { m_pOwner = pOwner; }

    // Shows the tree of root (null: nothing); with showRoot 0 the root's
    // sub-nodes are the top items, unless the root has none.
    virtual void Display(CTreeNode* pRoot, int nShowRoot);
    // Inserts the item of a node the model has just added under parent.
    virtual void AddSubNode(CTreeNode* pParent, CTreeNode* pNode);
    // Lets the item of old show replacement (the same node: a refresh).
    virtual void ReplaceNode(CTreeNode* pOld, CTreeNode* pReplacement);
    // Exchange the node's item with the one above or below it (the model
    // has already moved the node).
    virtual void MoveNodeUp(CTreeNode* pNode);
    virtual void MoveNodeDown(CTreeNode* pNode);
    // Removes the node's item and its sub-items.
    virtual void RemoveNode(CTreeNode* pNode);
    virtual void SelectNode(CTreeNode* pNode, bool bCollapseOthers, bool bExpand,
                            bool bExpandSubNodes);
    virtual void ExpandNode(CTreeNode* pNode, bool bExpandSubNodes);
    virtual CTreeNode* pGetSelectedNode() const;
    virtual CTreeNode* pGetSelectedNodeParent() const;
    // The labels of the node's item and its ancestors, top first, joined by "^".
    virtual CString sGetNodePath(CTreeNode* pNode) const;
    virtual CTreeNode* pGetTree() const { return m_pRoot; }

    CTreeNode* pGetNodeFromItem(const QTreeWidgetItem* pItem) const;
    bool bHasChildren(CTreeNode* pNode) const;
    // The item of the node, or null: looked for at the selection first. With
    // bMatchPairs an item of a node pair matches either node of the pair.
    QTreeWidgetItem* hGetItemFromNode(CTreeNode* pNode, bool bMatchPairs = false) const;
    // Where the item's state picture is drawn, in viewport coordinates.
    QRect GetStatePictureRect(QTreeWidgetItem* pItem) const;

    // The index of icon nIcon in the class-wide list (loaded on first need),
    // -1 when it does not load; and the pictures of the list.
    static int nFindOrCreateImage(unsigned int nIcon);
    static QPixmap GetImage(int nIndex);
    static QPixmap GetStateImage(int nState);

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    class LabelDelegate;
    class Suppress;

    LRESULT Tell(UINT message, WPARAM wParam, LPARAM lParam) const;
    QTreeWidgetItem* pSelectedItem() const;
    void SelectItem(QTreeWidgetItem* pItem);
    void ClearSelection();
    QTreeWidgetItem* pFindNode(QTreeWidgetItem* pItem, CTreeNode* pNode, bool bMatchPairs) const;
    void AssignNodeToItem(QTreeWidgetItem* pItem, CTreeNode* pNode, bool bKeepSubItems);
    QTreeWidgetItem* pInsertItem(QTreeWidgetItem* pParentItem, int nIndex, CTreeNode* pNode);
    void ShowState(QTreeWidgetItem* pItem, CTreeNode* pNode);
    void ShowIcon(QTreeWidgetItem* pItem);
    void OnItemExpanded(QTreeWidgetItem* pItem, bool bExpanded);
    void SaveExpandInfo(CTreeNode* pNode);
    void LoadExpandInfo(CTreeNode* pNode);
    void MoveNode(CTreeNode* pNode, int nStep);
    void ToggleEnable(QTreeWidgetItem* pItem);
    void EnableItemRecursively(QTreeWidgetItem* pItem, bool bEnable);
    void EndLabelEdit(QTreeWidgetItem* pItem, const CString& text);

    CTreeNode* m_pRoot = nullptr;
    ITreeNodeCtrlOwner* m_pOwner = nullptr;
    int m_nSuppressSelNotice = 0;
};
