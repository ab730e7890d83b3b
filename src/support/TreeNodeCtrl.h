#pragma once
// CTreeNodeCtrl: the tree control that shows the resource and test trees
// (built by the user interface). A node's OnCommand receives the control on
// which a context-menu command was chosen; the model touches nothing of it.
// The control reads the capability bits of the node flags to build its
// context menu and receives the tree-node messages (WM_TREENODE_ADDED to
// WM_TREENODE_RENAMED) as a view of the tree.

class CTreeNodeCtrl
{
public:
    virtual ~CTreeNodeCtrl() = default;

protected:
    CTreeNodeCtrl() = default;
    CTreeNodeCtrl(const CTreeNodeCtrl&) = default;
    CTreeNodeCtrl& operator=(const CTreeNodeCtrl&) = default;
};
