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
// (see vistal/ui/setup/TreeNodeCtrlOwner.h). A message sent from another thread
// waits in the message layer until the user-interface thread handles it, so
// a deleted node's item is gone before the sender frees the node. The
// control, like all of its members, is for the user-interface thread only.
//
// Clicks of the left and the right button go on to the owner once the
// control has handled them (a toggled state picture, a new selection, a
// closed context menu).
//
// Context menu (right button or the menu key, while ShowRightButtonMenu is
// on): a CMenu filled by the control from the capability bits of the
// selected node and its parent (AddCommandsToMenu), then by the node hooks,
// then by the owner (35090), shown as a QMenu whose actions carry the
// command ids. A command goes to the owner first (WM_COMMAND), then to the
// node hooks, then to the control's own operations. The node held by Copy
// is kept as a weak reference: whoever deletes that node (this control,
// the undo stack, a replace, another window, closing the test), Paste
// finds it gone and is greyed.
//
// A node of a test (CSession::pGetTestOf) changes only while the test allows
// edits (CSession::bMayEdit): while a run is active every changing command,
// the state picture and a label edit are refused with 3526 and change
// nothing; Copy stays.

#include "platform/MessageTarget.h"
#include "platform/String.h"

#include <QPixmap>
#include <QTreeWidget>
#include <exception>
#include <memory>
#include <vector>

class CMenu;
class CTreeNode;
class ITreeNodeCtrlOwner;
class QMenu;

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

    // Command ids of the context menu; New and Replace add the index of
    // the prototype or sub-node to their first id.
    enum COMMAND : UINT
    {
        ID_DELETE = 2,
        ID_DUPLICATE = 3,
        ID_RENAME = 4,
        ID_MOVE_UP = 5,
        ID_MOVE_DOWN = 6,
        ID_ENABLE_ALL = 7,
        ID_DISABLE_ALL = 8,
        ID_COPY = 9,
        ID_PASTE = 10,
        ID_FIRST_INDEXED = 40, // ids from here on carry an index
        ID_NEW_FIRST = 0x2000,
        ID_REPLACE_FIRST = 0x4000
    };

    // Whether the right button and the menu key open the context menu (on
    // after construction).
    void ShowRightButtonMenu(bool bShow) { m_bRightButtonMenu = bShow; }
    // Appends the control's entries for the current selection.
    virtual void AddCommandsToMenu(CMenu& menu);
    // The whole context menu of the selection: the control's entries, the
    // node hook's, then the owner's (35090).
    void FillContextMenu(CMenu& menu);
    // The menu as a QMenu (owned by parent): each action carries its id as
    // data, a sub-menu becomes a QMenu of its own.
    static QMenu* pCreateQMenu(const CMenu& menu, QWidget* pParent);
    // Runs a command; lParam 0: from the menu (owner, node hooks, then the
    // control's operations). True when handled.
    virtual bool OnCommand(WPARAM wParam, LPARAM lParam);

    virtual void OnDelete();
    virtual void OnDuplicate();
    virtual void OnRename();
    virtual void OnMoveUp();
    virtual void OnMoveDown();
    virtual void OnEnableNode();
    virtual void OnDisableNode();
    virtual void OnCopy();
    virtual void OnPaste();
    virtual void OnNew(UINT nID);
    virtual void OnReplace(UINT nID);
    virtual void OnAddToLibrary();

    // The node Copy holds while it lives; null when none or gone.
    CTreeNode* pGetHeldNode() const;
    // Deletes the node with its subtree, sub-nodes first, each removed from
    // its parent; a pair's two nodes go after the pair.
    static void DeleteNodeRecursively(CTreeNode* pNode);

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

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
    // The renamed node's item takes its new name, and the owner is told
    // (it saves the node).
    void ShowRenamed(CTreeNode* pNode);
    // The node a rename or a move of the node writes into the shared
    // library: a pair's first (library) node where it has one, else the
    // node itself (its CTreeNode::bWrite is the library's one write).
    static CTreeNode& WrittenSide(CTreeNode& node);
    // A message box of text nId, captioned by nCaptionId or, for 0, the
    // application's name; the button pressed.
    static int nShowBox(unsigned int nId, unsigned int nType, QWidget* pParent,
                        unsigned int nCaptionId = 0);
    static std::vector<CTreeNode*> SubNodes(CTreeNode* pNode);
    void SetEnabledRecursively(QTreeWidgetItem* pItem, bool bEnable);
    void ShowContextMenu(const QPoint& globalPos);
    bool bRunOperation(UINT nID);
    void AddNodeToUndoStack(CTreeNode* pNode, CTreeNode* pParent);
    void ReportFailure(const std::exception& failure);
    void AddCopy(CTreeNode* pSource, CTreeNode* pTarget);
    void MoveSelected(int nStep);
    void RenameSignalPathEntries(CTreeNode* pSelected, CTreeNode* pCopy);
    // Whether the test that pNode belongs to refuses changes now (a run is
    // active); the user is told (3526). A node of the resource library alone
    // (or a pair holding one alone) is refused only where the run reads it
    // (the change gate); false for a node of no test.
    bool bRefusedByRun(const CTreeNode* pNode);

    CTreeNode* m_pRoot = nullptr;
    ITreeNodeCtrlOwner* m_pOwner = nullptr;
    int m_nSuppressSelNotice = 0;
    bool m_bRightButtonMenu = true;
    // The node held by Copy (not owned) and its life token.
    CTreeNode* m_pHeldNode = nullptr;
    std::weak_ptr<const void> m_heldLife;
};
