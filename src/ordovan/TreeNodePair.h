#pragma once
// CTreeNodePair: one node of a tree that shows two trees as one. The main
// window's tree shows the resource library (the first tree) and the test (the
// second tree) merged: a pair stands for a node of the first tree, a node of
// the second tree, or both when they match, and its sub-nodes are again pairs,
// built on the first walk by matching the sub-nodes of both sides by name,
// type and number (CTreeNode::pGetSubNode); two devices match only under one
// name as well, so that the label and the pane of a pair always show one
// device. Every tree-node operation is
// passed to the first node, the second node or both, so that editing the
// merged tree edits the real nodes.
//
// A pair is the owner (SetOwner) of the two nodes it stands for, so their
// change notifications reach it (as a resource client) and keep the merged
// tree in step. While the pair itself changes its nodes it is busy and
// ignores those notifications; SetOwner does nothing on a pair and pGetOwner
// gives null.
//
// Ownership: the sub-pairs are owned; the two nodes are not, unless they are
// pairs themselves. A pair is never stored. Pairs are not copied (they own
// their sub-pairs and maybe a view set); pClone builds a new pair over clones
// of the two nodes.
//
// Views: a pair built with its own view set (the application's top pair) is
// the root of the merged tree and answers AddView, RemoveView and
// MessageAllViews; any other pair passes them to its parent.
//
// Signal paths: under a signal path only one side's sub-nodes are shown, the
// second's when the second node is a path (or a link whose copy is a path),
// else the first's when the first node is a path.
//
// GUI thread only.

#include "support/ResourceClient.h"
#include "support/TreeNode.h"
#include "support/TreeViewSet.h"

#include <memory>
#include <vector>

class CTreeNodePair : public CTreeNode, public CResourceClient
{
public:
    // An empty pair, not enabled; with ownViews it keeps the views of its
    // tree itself.
    explicit CTreeNodePair(bool ownViews = false);
    CTreeNodePair(const CTreeNodePair&) = delete;
    CTreeNodePair& operator=(const CTreeNodePair&) = delete;
    // Clears the owner of both nodes, deletes those that are pairs and every
    // sub-pair.
    ~CTreeNodePair() override;

    // Stores the node (nothing when it is the one held) as this pair's owned
    // side, tells the views the pair was modified and matches built sub-pairs
    // again against the new node's sub-nodes.
    void SetFirst(CTreeNode* node);
    void SetSecond(CTreeNode* node);
    CTreeNode* pGetFirst() const { return m_pFirst; }
    CTreeNode* pGetSecond() const { return m_pSecond; }

    // A new pair over clones of both nodes (each when present).
    CTreeNode* pClone() const override;

    // In the application's top pair: every device inside the signal paths
    // with the node's type and number gets the node's name and is saved; an
    // entry of links only when one of them finds the node (or the other node
    // of the node's pair): links that find no device, or another device of
    // that number (one the test kept of its own), keep their name. Nothing
    // for a node without a type and number.
    void ChangeSigPathEquipName(CTreeNode* node);

    // Which sides' sub-nodes are shown (see the top of the file).
    bool bSecondSubNodesOnly() const;
    bool bFirstSubNodesOnly() const;

    // Own data, forwarded to the nodes.
    void SetName(const CString& name) override;
    CString sGetName() const override;
    unsigned int nGetType() const override;
    int nGetNumber() const override;
    unsigned long lGetFlags() const override;
    unsigned int nGetIconRsrcID(bool open = false) const override;
    bool bShowEnabledState() const override;
    bool bIsEnabled() const override;
    void Enable(bool enable) override;
    bool bIsValid() const override;
    void SetValid(bool valid) override;

    // Sub-nodes: the sub-pairs.
    bool bCanAddSubNode(CTreeNode* node) override;
    bool AddSubNode(CTreeNode* node, CTreeNode* before = nullptr) override;
    // The same, each side added as it is (CTreeNode::AddSubNodeAsIs).
    bool AddSubNodeAsIs(CTreeNode* node, CTreeNode* before = nullptr) override;
    // The node leaves the merged tree and the real trees; it is not deleted
    // (the caller owns it then, with its nodes).
    bool RemoveSubNode(CTreeNode* node) override;
    CTreeNode* pGetFirstSubNode(NODEPOS& pos) override;
    CTreeNode* pGetNextSubNode(NODEPOS& pos) override;
    bool ReplaceSubNode(CTreeNode* oldNode, CTreeNode* replacement) override;
    bool bCanMoveSubNodeUp(CTreeNode* node) override;
    bool bCanMoveSubNodeDown(CTreeNode* node) override;
    bool bMoveSubNodeUp(CTreeNode* node) override;
    bool bMoveSubNodeDown(CTreeNode* node) override;
    bool bAllowSubNodeNameEdit() override;
    // Renames the node's first side, then its second; when the second side
    // refuses, the first gets its old name back and false is returned.
    bool bSetSubNodeName(CTreeNode* node, const CString& name) override;

    // Prototypes: those of the first node (else the second's).
    bool AddProtoSubNode(CTreeNode* node) override;
    bool RemoveProtoSubNode(CTreeNode* node) override;
    CTreeNode* pGetFirstProtoSubNode(NODEPOS& pos) override;
    CTreeNode* pGetNextProtoSubNode(NODEPOS& pos) override;
    CTreeNode* pGetProtoSubNode(const CString& name) override;
    CTreeNode* pGetProtoSubNode(int index) override;
    void RestoreProtoSubNodesShallow(CDB* db, bool lock) override;
    void RestoreSubNodesShallow(CDB* db, bool lock) override;

    void AddView(CMessageTarget* view) override;
    void RemoveView(CMessageTarget* view) override;
    void MessageAllViews(const CMessageTarget* sender, UINT message, WPARAM wParam,
                         LPARAM lParam) const override;

    void SetOwner(CResourceClient* owner) override;
    CResourceClient* pGetOwner() const override;

    // Each side in turn.
    void Save(CDB* db, bool release, bool force) override;
    // Each side in turn; the sub-pairs are built anew on the next walk.
    void Restore(CDB* db, bool lock, bool shallow) override;

    // Notifications from the two nodes (ignored while the pair is busy).
    void ResourceAdded(CTreeNode* parent, CTreeNode* node) override;
    void ResourceDeleted(CTreeNode* node) override;
    void ResourceModified(CTreeNode* node) override;
    void ResourceRenamed(CTreeNode* node, CString oldName) override;

private:
    // AddSubNode, the sides added as they are when asIs.
    bool bAddSubPair(CTreeNode* node, CTreeNode* before, bool asIs);
    // Whether the change gate refuses a change of the sides of this pair
    // that a change of node (a sub-pair: the sides it has; a plain node: the
    // first side this pair has) reaches; a refusal is told. A side of the
    // library that a run does not read takes changes during the run.
    bool bSidesRefused(const CTreeNode* node) const;
    // Takes the sub-pair's nodes out of both sides, the test's first; false,
    // and nothing taken out, where the library's side refused or failed.
    bool bRemoveSides(CTreeNodePair& pair);
    enum SIDE
    {
        FIRST,
        SECOND
    };
    class BusyScope;

    CTreeNode*& Side(SIDE side) { return side == FIRST ? m_pFirst : m_pSecond; }
    static SIDE Other(SIDE side) { return side == FIRST ? SECOND : FIRST; }
    void SetSide(SIDE side, CTreeNode* node);
    void BuildSubPairs();
    // Matches the sub-pairs again against the current sub-nodes of side.
    void Rematch(SIDE side);
    // Whether the sub-nodes of side are shown.
    bool bShown(SIDE side) const;
    std::size_t nIndexOf(const CTreeNode* node) const;
    // After a restore: below this pair, drops (without touching them) the
    // nodes that are no longer sub-nodes of their parent pair's nodes.
    void PruneGone();

    CTreeNode* m_pFirst = nullptr;
    CTreeNode* m_pSecond = nullptr;
    std::vector<CTreeNodePair*> m_subPairs;
    bool m_bBuilt = false;
    bool m_bBusy = false;
    std::unique_ptr<CTreeViewSet> m_pViews;
};
