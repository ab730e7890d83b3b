/*
 * Implements the reference-counted node list that folders use. Adding nodes marks the list dirty
 * so the next save writes it. The last Release frees the nodes, then the list. With a database,
 * RemoveNode and SwapNodes change the stored rows at once and keep the list in memory matching
 * them.
 */
#include "support/TreeNodeList.h"

#include "persist/EMCException.h"
#include "support/TreeNode.h"

#include <algorithm>
#include <unordered_set>

IMPLEMENT_DYNCREATE(CTreeNodeList, CPersists)

CTreeNodeList::CTreeNodeList(bool basePart) : CPersists(true)
{
    if (!basePart)
    {
        InitPersistence();
        CreateProps(false);
    }
}

CTreeNodeList::~CTreeNodeList() = default;

void CTreeNodeList::CreateProps(bool force)
{
    // Without force, properties already registered are kept.
    if (!force && iGetNumProps() != 0)
        return;
    CPersists::CreateProps(true);
    AddProp("Nodes", &m_nodes);
}

void CTreeNodeList::push_back(CTreeNode* const& node)
{
    SetDirty(true, false);
    m_nodes.push_back(node);
}

CTreeNodeList::iterator CTreeNodeList::insert(iterator pos, CTreeNode* const& node)
{
    SetDirty(true, false);
    return m_nodes.insert(pos, node);
}

unsigned long CTreeNodeList::AddRef()
{
    return ++m_nRefCount;
}

unsigned long CTreeNodeList::Release()
{
    // Count 2 gives 1 and the list lives; count 1 gives 0, then the nodes and the list are freed.
    if (m_nRefCount > 0)
        --m_nRefCount;
    if (m_nRefCount != 0)
        return m_nRefCount;
    DeleteNodes();
    delete this;
    return 0;
}

void CTreeNodeList::DeleteNodes()
{
    // A node listed twice is freed once.
    std::unordered_set<CTreeNode*> freed;
    std::list<CTreeNode*> nodes;
    // The list is emptied before any node is deleted, so it never holds a freed pointer.
    nodes.swap(m_nodes);
    for (CTreeNode* node : nodes)
    {
        if (!node || !freed.insert(node).second)
            continue;
        delete node; // destructors do not throw
    }
}

void CTreeNodeList::Restore(CDB* db, bool lock, bool shallow)
{
    CPersists::Restore(db, lock, shallow);
    if (shallow)
        m_nodes.Restore(db, lock, shallow);
}

void CTreeNodeList::RemoveNode(CTreeNode* node, CDB* db)
{
    if (!db)
    {
        m_nodes.remove(node);
        SetDirty(true, false);
        return;
    }
    // The copy lets the list go back to its stored state if the row deletion throws.
    const std::list<CTreeNode*> before = m_nodes;
    m_nodes.remove(node);
    try
    {
        m_nodes.DeleteObject(db, node);
    }
    catch (...) // the list stays as its rows are, the failure passes
    {
        m_nodes.assign(before.begin(), before.end());
        throw;
    }
}

bool CTreeNodeList::SwapNodes(CTreeNode* a, CTreeNode* b, CDB* db)
{
    auto itA = std::find(m_nodes.begin(), m_nodes.end(), a);
    auto itB = std::find(m_nodes.begin(), m_nodes.end(), b);
    // A node the file does not hold yet cannot change places there.
    if (db && (!a || !b || a->GetOID().IsEmpty() || b->GetOID().IsEmpty()))
        return false;
    // Rows are exchanged before memory, so a failed database swap leaves both in the old order.
    if (db && !m_nodes.SwapObjects(db, a, b))
        return false;
    if (itA == m_nodes.end() || itB == m_nodes.end())
        return false;
    std::iter_swap(itA, itB);
    // With a database the rows are already written, so nothing is marked dirty.
    if (!db)
        SetDirty(true, false);
    return true;
}

bool CTreeNodeList::bReadStoredNodes(CDB* db, std::vector<std::pair<std::int64_t, CString>>& stored)
{
    return m_nodes.bReadStoredElements(db, stored);
}

void CTreeNodeList::Assign(const std::vector<CTreeNode*>& nodes)
{
    // Not marked dirty, since the stored rows already hold this order.
    m_nodes.assign(nodes.begin(), nodes.end());
}
