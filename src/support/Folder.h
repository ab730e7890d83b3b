#pragma once
// CFolder: a tree node with an ordered list of sub-nodes and a list of
// prototype sub-nodes (templates from which new nodes are made). Resource
// folders, test setups, sequences, processes and the resource library root
// derive from it.
//
// Stored members after those of CTreeNode: "Subitems" (the embedded sub-node
// list) and "Proto Subitems" (the prototype list, owned through a pointer).
// The folder owns every node of both lists and frees them when it is
// destroyed.
//
// Lazy restore: a folder read shallowly from a database has empty lists in
// memory; the first walk over its sub-nodes (or prototypes) reads them, and
// gives each node this folder as its parent. Sub-node names are kept unique
// ("Limit", "Copy of Limit", "Copy (2) of Limit", ...). With a database the
// sub-node list is written at once when a node is added, and rows are
// removed or exchanged at once; without one the folder is only marked dirty.
//
// Walks keep their own positions (NODEPOS), so nested walks over the same
// folder do not disturb each other; a position is an index, so a walk that
// removes nodes stays within the list.

#include "persist/Exception.h"
#include "support/TreeNode.h"
#include "support/TreeNodeList.h"

#include <memory>
#include <vector>

class CFolder : public CTreeNode
{
    DECLARE_DYNCREATE(CFolder)

public:
    static constexpr WORD CLASS_ID = 45;
    static constexpr unsigned int ICON_CLOSED = 144;
    static constexpr unsigned int ICON_OPEN = 145;

    // Empty lists; throws CMemoryException when the prototype list cannot be
    // made.
    explicit CFolder(bool basePart = false);
    // The tree-node part, then a clone of every sub-node and prototype of
    // other that is in memory (no database access), in order, each with this
    // folder as its parent. Throws CMemoryException when a clone fails. The
    // last argument is not used.
    CFolder(const CFolder& other, bool basePart = false, bool unused = false);
    // A folder owns its nodes: it is copied only by cloning.
    CFolder& operator=(const CFolder&) = delete;
    ~CFolder() override;

    WORD wGetClassID() const override { return CLASS_ID; }
    WORD wGetClassVer() const override { return 1; }

    CTreeNode* pClone() const override;
    unsigned int nGetIconRsrcID(bool open = false) const override;
    bool bShowEnabledState() const override;

    bool bCanAddSubNode(CTreeNode* node) override;
    // Gives node a unique name and this folder as parent, places it (a node
    // with a type and a number by its number; otherwise before before, or at
    // the end), writes the list (with a database) and notifies the addition.
    // The change gate asks this folder first (all three: false, nothing
    // changed, when it refuses).
    bool AddSubNode(CTreeNode* node, CTreeNode* before = nullptr) override;
    // Takes node out of the list (with a database its row and record are
    // deleted at once), notifies the deletion and clears node's parent. The
    // node is not freed.
    bool RemoveSubNode(CTreeNode* node) override;
    // Puts replacement in oldNode's place (unique name, oldNode's number and
    // type), saves a replacement that was never saved and notifies the
    // modification {oldNode, replacement}. oldNode is not freed.
    bool ReplaceSubNode(CTreeNode* oldNode, CTreeNode* replacement) override;
    CTreeNode* pGetFirstSubNode(NODEPOS& pos) override;
    CTreeNode* pGetNextSubNode(NODEPOS& pos) override;
    using CTreeNode::pGetSubNode;
    // node when it is in the sub-node list (in memory), else null.
    CTreeNode* pGetSubNode(const CTreeNode* node) override;
    bool bCanMoveSubNodeUp(CTreeNode* node) override;
    bool bCanMoveSubNodeDown(CTreeNode* node) override;
    // Exchange node with its neighbour; false when node is missing, already
    // first (last), could not be moved or the change gate refused.
    bool bMoveSubNodeUp(CTreeNode* node) override;
    bool bMoveSubNodeDown(CTreeNode* node) override;
    // Exchanges node with its neighbour before it (step < 0) or after it.
    bool bMoveSubNode(CTreeNode* node, int step);
    // Flag CAP_RENAME of this folder.
    bool bAllowSubNodeNameEdit() override;
    // False (nothing changed) when another sub-node has exactly that name;
    // otherwise renames node.
    bool bSetSubNodeName(CTreeNode* node, const CString& name) override;

    // Appends a prototype and writes the prototype list (with a database) or
    // marks the folder dirty. No notification. With a database the list is
    // read first and takes what other programs stored (a shared write), so
    // that the write keeps every prototype another program added.
    bool AddProtoSubNode(CTreeNode* node) override;
    // Takes a prototype out (not freed: the caller owns it now, also one that
    // another program had removed meanwhile) and clears its parent. No
    // notification.
    bool RemoveProtoSubNode(CTreeNode* node) override;
    CTreeNode* pGetFirstProtoSubNode(NODEPOS& pos) override;
    CTreeNode* pGetNextProtoSubNode(NODEPOS& pos) override;
    CTreeNode* pGetProtoSubNode(const CString& name) override;
    // The prototype at that zero-based position, or null.
    CTreeNode* pGetProtoSubNode(int index) override;

    void RestoreProtoSubNodesShallow(CDB* db, bool lock) override;
    void RestoreSubNodesShallow(CDB* db, bool lock) override;
    // Unless shallow, every sub-node and prototype gets this folder as its
    // parent afterwards.
    void Restore(CDB* db, bool lock, bool shallow) override;

    // Walks the sub-nodes; produces no output.
    virtual void PrintSubNodes();

    // Takes the folder's sub-node list as another program may have stored it
    // since this program read it: nodes the stored list holds and this one
    // does not are read (shallowly) and added where they stand there, nodes
    // it no longer holds are taken out of the list into left (not freed: a
    // window or a client may still hold them; the caller keeps them), and
    // the list takes the stored order; views and clients are told of each
    // node added or taken out. Nodes never stored stay at the end. Nothing
    // when the list was not read yet (its first walk reads it as stored).
    void TakeStoredSubNodes(CDB* db, std::vector<CTreeNode*>& left);
    // The same for the prototype list: prototypes the stored list holds and
    // this one does not are read and added where they stand there, those it
    // no longer holds are taken out (kept by the folder until it goes or
    // RemoveProtoSubNode hands one to its caller: a pane may still show
    // them). No notification, as for every change of the prototypes.
    // Nothing when the list was not read yet.
    void TakeStoredProtoSubNodes(CDB* db);
    // What a take of the tree as stored met (TakeStoredTree).
    struct CTake
    {
        // Nodes taken out of their folders (not freed: the caller keeps
        // them).
        std::vector<CTreeNode*> left;
        // A node a run reads (CTreeNode::bChangeHeld), or a folder on the way
        // to one, was passed over: the tree does not hold all the file holds.
        bool bPassedOver = false;
        // The first node that could not be read, and why.
        CString sUnread;
        std::unique_ptr<CException> pFailure;
        // A node that holds changes not written yet: left to the write
        // that checks it on its own.
        const CTreeNode* pPassOver = nullptr;
    };
    // The same for this folder's row, its two lists and, below it, every node
    // in memory (bTakeStoredCopy, and the lists of the folders among them),
    // passing over what a run reads. A node that cannot be read is noted in
    // take and left as it is; the others are still taken.
    void TakeStoredTree(CDB* db, CTake& take);
    // The folder's own row: its name, type, read-only mark and flags, when
    // another program changed them (its list is TakeStoredSubNodes').
    bool bTakeStoredCopy(CDB* db, const CTreeNode* pAsRead = nullptr) override;

    // The first free name among wanted, "Copy of <wanted>", "Copy (2) of
    // <wanted>", ... (texts 363 and 364); current, when not empty, counts as
    // free (a node's own name). A wanted name of blanks only gives current.
    CString sCreateUniqueName(const CString& wanted, CString current);

protected:
    void CreateProps(bool force) override;

private:
    // Reads the sub-node list on first use (with a database).
    void RestoreSubNodesOnFirstUse();
    void RestoreProtoSubNodesOnFirstUse();
    // Makes list hold the nodes its stored rows hold, in their order (nodes
    // never stored at the end): the nodes read for it are put into added
    // (read shallowly, this folder their parent), the nodes it no longer
    // holds into gone (not freed, their parent as it was). False, nothing
    // changed, when the stored rows cannot be read.
    bool bMergeStoredList(CDB* db, CTreeNodeList& list, std::vector<CTreeNode*>& added,
                          std::vector<CTreeNode*>& gone);

    CTreeNodeList m_subNodes{false};
    CTreeNodeList* m_pProtoList = nullptr;
    // Prototypes another program removed while this folder held them.
    std::vector<std::unique_ptr<CTreeNode>> m_takenOutProtos;
};
