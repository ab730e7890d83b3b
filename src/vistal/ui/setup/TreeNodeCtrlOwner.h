#pragma once
// ITreeNodeCtrlOwner: what a tree-node control tells the window that embeds
// it (the test-setup tree view, the resource selection view). The control
// sends the tree-node messages synchronously on the user-interface thread:
//
//   message                          wParam                 lParam          answer
//   WM_TREENODE_ADDED 35040          0                      TREENODE_PAIR*  ignored
//   WM_TREENODE_DELETED..RENAMED     as the model sent them (passed on)     ignored
//   WM_TREENODE_ENABLE_CHANGING      new state (0 or 1)     the node        non-zero refuses
//   WM_TREENODE_NAME_CHANGING        const CString* name    the node        non-zero refuses
//   WM_TREENODE_GET_ENABLE           bool* (preset)         the node        owner may overwrite
//   WM_TREENODE_GET_VALID            bool* (preset)         the node        owner may overwrite
//   WM_TREENODE_DBLCLK               0                      the node        ignored
//
// Records passed by address live for the call only. Besides the messages the
// owner hears of selection changes the user made (never of those the control
// makes itself), of a label edit that renamed a node, which the owner
// saves, and of every click of the left or right mouse button in the
// control, after the control's own handling of it.

#include "platform/Messages.h"

class CTreeNode;

class ITreeNodeCtrlOwner
{
public:
    virtual ~ITreeNodeCtrlOwner() = default;

    virtual LRESULT OnTreeNodeMessage(UINT message, WPARAM wParam, LPARAM lParam) = 0;
    // The node now selected (null: none).
    virtual void OnTreeNodeSelChanged(CTreeNode* pNode) { (void)pNode; }
    virtual void OnTreeNodeLabelEdited(CTreeNode* pNode) { (void)pNode; }
    // A click of the left button (after a click on the state picture has
    // toggled the node) or of the right button (after the item under it was
    // selected and its context menu, if any, has closed). The node of the
    // item under the cursor; null when the click fell on no item.
    virtual void OnTreeNodeClick(CTreeNode* pNode) { (void)pNode; }
    virtual void OnTreeNodeRightClick(CTreeNode* pNode) { (void)pNode; }
};
