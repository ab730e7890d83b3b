#pragma once
// CTreeNodeList: the persistent, reference-counted list of tree nodes of
// which a folder's sub-node list and prototype list are made. Its one stored
// member is the embedded persistent list "Nodes" (table "LISTCTREENODE").
//
// The list holds the nodes but does not free them when it is destroyed; the
// last Release frees every node in it and then the list itself (for a list
// made with new). A list embedded in another object is never released: its
// owner frees the nodes (DeleteNodes) and the list goes with its owner.
//
// Single nodes are removed and exchanged in the database at once
// (RemoveNode, SwapNodes) when a database is given; without one the list is
// only changed in memory and marked dirty, to be written with the next save.

#include "persist/Persists.h"
#include "support/PersistsList.h"
#include "support/TreeNode.h"

#include <cstdint>
#include <list>
#include <utility>
#include <vector>

class CDB;

class CTreeNodeList : public CPersists
{
    DECLARE_DYNCREATE(CTreeNodeList)

public:
    static constexpr WORD CLASS_ID = 50;
    using NODES = CPersistsList<CTreeNode*, 44>;
    using iterator = NODES::iterator;
    using const_iterator = NODES::const_iterator;
    using reverse_iterator = NODES::reverse_iterator;
    using const_reverse_iterator = NODES::const_reverse_iterator;

    // Empty, reference count 1; unless basePart, "Nodes" is registered.
    explicit CTreeNodeList(bool basePart = false);
    // The list shares its nodes with nobody: it is not copied.
    CTreeNodeList(const CTreeNodeList&) = delete;
    CTreeNodeList& operator=(const CTreeNodeList&) = delete;
    // Frees no node.
    ~CTreeNodeList() override;

    WORD wGetClassID() const override { return CLASS_ID; }
    WORD wGetClassVer() const override { return 1; }

    iterator begin() { return m_nodes.begin(); }
    iterator end() { return m_nodes.end(); }
    const_iterator begin() const { return m_nodes.begin(); }
    const_iterator end() const { return m_nodes.end(); }
    reverse_iterator rbegin() { return m_nodes.rbegin(); }
    reverse_iterator rend() { return m_nodes.rend(); }
    const_reverse_iterator rbegin() const { return m_nodes.rbegin(); }
    const_reverse_iterator rend() const { return m_nodes.rend(); }
    std::size_t size() const { return m_nodes.size(); }
    bool empty() const { return m_nodes.empty(); }

    // Appends / inserts before pos, and marks the list dirty.
    void push_back(CTreeNode* const& node);
    iterator insert(iterator pos, CTreeNode* const& node);
    // Takes every occurrence of node out in memory only, the dirty marks as
    // they are: what a write that failed had put in.
    void TakeBack(CTreeNode* node) { m_nodes.remove(node); }

    // Count + 1; the new count.
    virtual unsigned long AddRef();
    // Count - 1; at 0 frees every node and the list itself. The new count.
    virtual unsigned long Release();

    // Restore of the list; shallow also restores the embedded node list
    // (shallowly, so its nodes are read without their children).
    void Restore(CDB* db, bool lock, bool shallow) override;

    // Removes every occurrence of node (which is not freed). With a database
    // the element's row (and the node's record) is deleted at once (a
    // failure passes, the list in memory as it was); otherwise the list is
    // marked dirty.
    void RemoveNode(CTreeNode* node, CDB* db);
    // Exchanges the places of a and b. With a database their rows are
    // exchanged at once first (a failure passes; a node the file does not
    // hold yet moves nowhere), and the places in memory only when that
    // succeeded; without one the places in memory are exchanged and the list
    // marked dirty. True when the nodes changed places.
    bool SwapNodes(CTreeNode* a, CTreeNode* b, CDB* db);

    // Frees every node in the list (each once) and empties it.
    void DeleteNodes();

    // The nodes the stored rows of the list hold now, in their saved order:
    // each node's OID and the class name the file gives for it, read from
    // the database whatever the list holds in memory. False when the list
    // was never stored or its rows cannot be read.
    bool bReadStoredNodes(CDB* db, std::vector<std::pair<std::int64_t, CString>>& stored);
    // The list holds exactly nodes, in that order, as its stored rows
    // already do: nothing is written and the dirty marks stay as they are.
    void Assign(const std::vector<CTreeNode*>& nodes);

protected:
    void CreateProps(bool force) override;

private:
    NODES m_nodes;
    unsigned long m_nRefCount = 1;
};
