/*
 * Implements a tree node that owns an ordered list of sub-nodes and a reference-counted prototype
 * list, and reads both from the database only on the first walk. Each change to a list runs inside
 * bWrite. Adds put the node into the list first and take it back when bWrite returns false or the
 * save throws; replacements and notifications wait until the write has held. The take methods
 * bring in what another program stored: bMergeStoredList rebuilds a list in stored-row order.
 * TakeStoredSubNodes and TakeStoredProtoSubNodes apply it, and TakeStoredTree repeats that down
 * the in-memory tree, collecting passes and the first read failure in a CTake.
 */
#include "support/Folder.h"

#include "persist/ClassRegistry.h"
#include "persist/EMCException.h"
#include "persist/Exception.h"
#include "platform/ResourceStrings.h"

#include <algorithm>
#include <exception>
#include <iterator>
#include <map>
#include <memory>
#include <new>
#include <utility>

IMPLEMENT_DYNCREATE(CFolder, CTreeNode)

namespace
{
constexpr unsigned int IDS_COPY_OF = 363;   // "Copy of %1"
constexpr unsigned int IDS_COPY_N_OF = 364; // "Copy (%1) of %2"
constexpr const char* DEFAULT_COPY_OF = "Copy of %1";
constexpr const char* DEFAULT_COPY_N_OF = "Copy (%1) of %2";

// The text numbered id when it holds every placeholder the caller fills,
// else the built-in English text (so that the candidates stay distinct).
CString sNameTemplate(unsigned int id, const char* fallback, bool needsSecond)
{
    // Load yields an optional; an absent text becomes an empty string, which has no "%1" and so
    // falls back to the built-in text.
    const CString text = resource_strings::Load(id).value_or(CString());
    if (text.Find("%1") < 0 || (needsSecond && text.Find("%2") < 0))
        return fallback;
    return text;
}

// The template with "%1" and "%2" replaced in one pass (replacement texts are
// not searched again).
CString sFill(const CString& format, const CString& p1, const CString& p2)
{
    // Replacement texts are appended and never searched again, so a wanted name such as "A%2"
    // stays "A%2". A "%" that is not followed by 1 or 2, or that ends the text, is copied as it
    // is.
    std::string out;
    const std::string& text = format.str();
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] == '%' && i + 1 < text.size() && (text[i + 1] == '1' || text[i + 1] == '2'))
        {
            out += (text[i + 1] == '1' ? p1 : p2).str();
            ++i;
        }
        else
            out += text[i];
    }
    return CString(std::move(out));
}

template <class List> CTreeNode* pNodeAt(List& list, std::size_t index)
{
    // Past the end the result is null, which is how the walks below detect their end.
    if (index >= list.size())
        return nullptr;
    // std::next steps from the start, so each lookup walks index steps into the list.
    return *std::next(list.begin(), static_cast<std::ptrdiff_t>(index));
}
} // namespace

CFolder::CFolder(bool basePart) : CTreeNode(true)
{
    try
    {
        // The prototype list is reference counted (see Release and AddRef below), so it lives on
        // the heap rather than as a member object.
        m_pProtoList = new CTreeNodeList(false);
    }
    catch (const std::bad_alloc&)
    {
        // Allocation failure is reported as the application's CMemoryException, the same type the
        // copy constructor throws.
        throw CMemoryException();
    }
    // With basePart the persistence setup and property creation are skipped here.
    if (!basePart)
    {
        InitPersistence();
        CreateProps(false);
    }
}

CFolder::CFolder(const CFolder& other, bool basePart, bool) : CTreeNode(other, true)
{
    // A constructor that throws runs no CFolder destructor, so the clones made so far must be
    // freed here; m_pProtoList may still be null if sub-node cloning failed.
    auto releaseCopies = [this]
    {
        m_subNodes.DeleteNodes();
        if (m_pProtoList)
            m_pProtoList->Release();
    };
    try
    {
        for (CTreeNode* node : other.m_subNodes)
        {
            // Sub-nodes are cloned with pClone, prototypes below with pCloneAsProto. A null clone
            // counts as a failure of the whole copy.
            CTreeNode* clone = node->pClone();
            if (!clone)
                throw CMemoryException();
            // Each clone's parent is this new folder, not the source folder.
            clone->SetParent(this);
            m_subNodes.push_back(clone);
        }
        m_pProtoList = new CTreeNodeList(false);
        for (CTreeNode* node : *other.m_pProtoList)
        {
            CTreeNode* clone = node->pCloneAsProto();
            if (!clone)
                throw CMemoryException();
            clone->SetParent(this);
            m_pProtoList->push_back(clone);
        }
    }
    catch (const std::exception&) // a clone or a list that could not be made
    {
        releaseCopies();
        throw CMemoryException();
    }
    catch (...) // anything else, a run's stop request above all, passes as it is
    {
        releaseCopies();
        throw;
    }
    if (!basePart)
    {
        InitPersistence();
        CreateProps(false);
    }
}

CFolder::~CFolder()
{
    // Sub-nodes are deleted outright. The prototype list is only released because Restore may
    // share it with another object. Prototypes parked in m_takenOutProtos are freed by their
    // unique_ptr.
    m_subNodes.DeleteNodes();
    if (m_pProtoList)
        m_pProtoList->Release();
}

void CFolder::CreateProps(bool force)
{
    // Properties are created once unless force is set, so the stored column order stays:
    // CTreeNode's columns first, then the two lists.
    if (!force && iGetNumProps() != 0)
        return;
    // force is passed to the base so its properties are added even though it is called from inside
    // a derived CreateProps.
    CTreeNode::CreateProps(true);
    AddProp("Subitems", &m_subNodes);
    AddProp("Proto Subitems", &m_pProtoList, false);
}

CTreeNode* CFolder::pClone() const
{
    try
    {
        return new CFolder(*this, false, false);
    }
    catch (const std::exception&) // construction failed: out of memory or our own failure
    {
        // Only std::exception-derived failures turn into a null result; any other exception
        // reaches the caller.
        return nullptr;
    }
}

unsigned int CFolder::nGetIconRsrcID(bool open) const
{
    return open ? ICON_OPEN : ICON_CLOSED;
}

bool CFolder::bShowEnabledState() const
{
    return false;
}

bool CFolder::bCanAddSubNode(CTreeNode*)
{
    return true;
}

CString CFolder::sCreateUniqueName(const CString& wanted, CString current)
{
    // The trimmed copy only detects an all-blank name; candidates keep wanted's leading blanks.
    CString trimmed = wanted;
    trimmed.TrimLeft();
    if (trimmed.IsEmpty())
        return current;

    const CString copyOf = sNameTemplate(IDS_COPY_OF, DEFAULT_COPY_OF, false);
    const CString copyNOf = sNameTemplate(IDS_COPY_N_OF, DEFAULT_COPY_N_OF, true);
    // Example: with "Limit" and "Copy of Limit" present, n=1 and n=2 are taken, and n=3 fills
    // "Copy (%1) of %2" with "2" and "Limit", giving "Copy (2) of Limit". The loop ends only when
    // a free candidate is found.
    for (int n = 1;; ++n)
    {
        CString candidate;
        if (n == 1)
            candidate = wanted;
        else if (n == 2)
            candidate = sFill(copyOf, wanted, CString());
        else
            candidate = sFill(copyNOf, CString::Formatted("%d", n - 1), wanted);
        // Names are checked with CTreeNode's name lookup; a candidate equal to current is accepted
        // even though a node already carries it.
        if (!pGetSubNode(candidate, 0, 0) || (!current.IsEmpty() && current == candidate))
            return candidate;
    }
}

bool CFolder::AddSubNode(CTreeNode* node, CTreeNode* before)
{
    // A null node is treated as nothing to add and reports success.
    if (!node)
        return true;
    // The list written holds every node another program added since this
    // one read it, up to the write itself. Where the write fails, nothing of
    // it holds: the node stays the caller's (inside a write of the caller's
    // the failure passes on after that).
    const auto takeBack = [this, node]
    {
        // Undoes the list insertion, and clears the parent only if nothing else has re-parented
        // the node meanwhile.
        m_subNodes.TakeBack(node);
        if (node->pGetParent() == this)
            node->SetParent(nullptr);
    };
    const bool bWritten = bWrite(
        [&]
        {
            // Uniqueness is checked before insertion, so the node does not collide with its own
            // name.
            node->SetName(sCreateUniqueName(node->sGetName(), CString()));
            node->SetParent(this);
            CDB* db = pGetDB();
            // The stored list is read before inserting so that the save below keeps the nodes
            // another program stored.
            if (db && !m_subNodes.bInMemory())
                m_subNodes.Restore(db, false, true);

            auto pos = m_subNodes.end();
            // Numbered, typed nodes go before the first node with a larger number. Example: with
            // numbers 1, 3, 5, a new 4 lands before 5, and a tie goes after the equal number.
            // Otherwise the node goes before `before`, or at the end when `before` is absent.
            if (node->nGetType() != 0 && node->nGetNumber() != 0)
            {
                const int number = node->nGetNumber();
                pos =
                    std::find_if(m_subNodes.begin(), m_subNodes.end(),
                                 [number](const CTreeNode* n) { return n->nGetNumber() > number; });
            }
            else if (before)
                pos = std::find(m_subNodes.begin(), m_subNodes.end(), before);
            m_subNodes.insert(pos, node);
            try
            {
                if (db)
                    m_subNodes.Save(db, true, false);
                else
                    SetDirty(true, false);
            }
            catch (...) // see above
            {
                takeBack();
                throw;
            }
        });
    if (!bWritten)
    {
        // Reached when bWrite refuses or swallows a failure; the caller keeps ownership of node.
        takeBack();
        return false;
    }
    // Views hear of the addition only after the write has held.
    UpdateViewsNodeAdded(nullptr, this, node);
    return true;
}

bool CFolder::RemoveSubNode(CTreeNode* node)
{
    if (!node)
        return true;
    // A refused or failed write leaves node listed and its parent unchanged.
    if (!bWrite([&] { m_subNodes.RemoveNode(node, pGetDB()); }))
        return false;
    // Views are told while node still names this folder as its parent; the parent is cleared
    // afterwards.
    UpdateViewsNodeDeleted(nullptr, node);
    if (node->pGetParent() == this)
        node->SetParent(nullptr);
    return true;
}

bool CFolder::ReplaceSubNode(CTreeNode* oldNode, CTreeNode* replacement)
{
    if (!replacement)
        return true;
    auto it = std::find(m_subNodes.begin(), m_subNodes.end(), oldNode);
    // Decides before the write whether replacement takes oldNode's number, type and a unique name.
    const bool bListed = oldNode && it != m_subNodes.end();
    const bool bWritten = bWrite(
        [&]
        {
            if (bListed)
            {
                replacement->SetName(sCreateUniqueName(replacement->sGetName(), CString()));
                replacement->SetNumber(oldNode->nGetNumber());
                replacement->SetType(oldNode->nGetType());
            }
            // Only a never-saved replacement (empty OID) is saved here, so it has a row before it
            // takes oldNode's place.
            if (replacement->GetOID().IsEmpty())
                replacement->Save(pGetDB(), true, false);
        });
    if (!bWritten)
        return false;
    // The lists change only once the write held.
    it = std::find(m_subNodes.begin(), m_subNodes.end(), oldNode);
    if (oldNode && it != m_subNodes.end())
    {
        replacement->SetParent(this);
        if (oldNode->pGetParent() == this)
            oldNode->SetParent(nullptr);
        *it = replacement;
        // Both the list and the folder are marked dirty, because the slot is overwritten in memory
        // without a list save.
        m_subNodes.SetDirty(true, false);
        SetDirty(true, false);
    }
    // Sent even when oldNode was not listed, in which case nothing in the list changed.
    UpdateViewsNodeModified(nullptr, oldNode, replacement);
    return true;
}

bool CFolder::bMergeStoredList(CDB* db, CTreeNodeList& list, std::vector<CTreeNode*>& added,
                               std::vector<CTreeNode*>& gone)
{
    std::vector<std::pair<std::int64_t, CString>> stored;
    // A failed read returns before any change, so list, added and gone stay as they were.
    if (!list.bReadStoredNodes(db, stored))
        return false;
    std::map<std::int64_t, CTreeNode*> held;
    std::vector<CTreeNode*> unsaved;
    // Example: memory holds A(oid 1), B(oid 2) and unsaved N, and the stored rows are 2 and 3. The
    // order becomes B, a new node for 3, then N, and A ends up in gone.
    for (CTreeNode* node : list)
    {
        if (!node)
            continue;
        if (node->GetOID().IsEmpty())
            unsaved.push_back(node);
        else
            held.emplace(node->GetOID().GetValue(), node);
    }
    std::vector<CTreeNode*> order;
    for (const auto& [oid, className] : stored)
    {
        if (auto it = held.find(oid); it != held.end())
        {
            order.push_back(it->second);
            held.erase(it);
            continue;
        }
        // Rows are made by class name; an object that is not a tree node is freed by the
        // unique_ptr and skipped.
        std::unique_ptr<CPersists> made(CClassRegistry::pCreateObject(className));
        auto* node = dynamic_cast<CTreeNode*>(made.get());
        if (!node)
            continue;
        made.release();
        // The new node carries only its OID and is marked not in memory, so the Restore below
        // reads its row.
        node->SetOID(COID(oid));
        node->SetInMemory(false);
        node->SetParent(this);
        order.push_back(node);
        added.push_back(node);
    }
    order.insert(order.end(), unsaved.begin(), unsaved.end());
    list.Assign(order);
    // The reads of added nodes happen while this guard is alive, marking them as outside changes.
    const CTakingOutsideChanges taking;
    for (CTreeNode* node : added)
    {
        try
        {
            node->Restore(db, false, true);
        }
        catch (const CEMCException&) // a node that does not read stays as the list names it
        {
        }
    }
    // What is left in held had an OID the stored list no longer names.
    for (const auto& [oid, node] : held)
        gone.push_back(node);
    return true;
}

void CFolder::TakeStoredSubNodes(CDB* db, std::vector<CTreeNode*>& left)
{
    // A list never read is skipped, because its first walk reads it as stored anyway.
    if (!db || !m_subNodes.bInMemory())
        return;
    std::vector<CTreeNode*> added;
    std::vector<CTreeNode*> gone;
    if (!bMergeStoredList(db, m_subNodes, added, gone))
        return;
    // Deletions are announced before additions, all under the outside-changes guard.
    const CTakingOutsideChanges taking;
    for (CTreeNode* node : gone)
    {
        left.push_back(node);
        UpdateViewsNodeDeleted(nullptr, node);
        if (node->pGetParent() == this)
            node->SetParent(nullptr);
    }
    for (CTreeNode* node : added)
        UpdateViewsNodeAdded(nullptr, this, node);
}

void CFolder::TakeStoredProtoSubNodes(CDB* db)
{
    if (!db || !m_pProtoList || !m_pProtoList->bInMemory())
        return;
    std::vector<CTreeNode*> added;
    std::vector<CTreeNode*> gone;
    if (!bMergeStoredList(db, *m_pProtoList, added, gone))
        return;
    // Reserving first means the emplace_back calls below need no allocation, so no node is
    // detached without being parked.
    m_takenOutProtos.reserve(m_takenOutProtos.size() + gone.size());
    for (CTreeNode* node : gone)
    {
        if (node->pGetParent() == this)
            node->SetParent(nullptr);
        // The folder now owns each removed prototype until RemoveProtoSubNode hands it to a caller
        // or the folder is destroyed.
        m_takenOutProtos.emplace_back(node);
    }
}

namespace
{
// Runs one node's part of a take; a failure to read it is noted (the first
// one only) and the take goes on with the next node.
template <class Read> void TakeNode(CFolder::CTake& take, const CTreeNode& node, Read read)
{
    try
    {
        // Only CException failures are caught; other exception types stop the whole take.
        read();
    }
    catch (const CException& failure)
    {
        // Only the first failure is recorded, with the node's name; later ones are dropped and the
        // take goes on.
        if (!take.pFailure)
        {
            take.sUnread = node.sGetName();
            take.pFailure = failure.Clone();
        }
    }
}
} // namespace

void CFolder::TakeStoredTree(CDB* db, CTake& take)
{
    // A folder not yet read has nothing in memory below it to compare.
    if (!db || !bInMemory())
        return;
    // A folder a run reads, or goes through to what it reads, keeps its list
    // until the run has ended; what hangs below it is taken all the same.
    if (bChangeHeld())
        take.bPassedOver = true;
    else
        TakeNode(take, *this,
                 [&]
                 {
                     // The pass-over folder skips only its own row; its lists are still taken.
                     if (this != take.pPassOver)
                         bTakeStoredCopy(db);
                     TakeStoredSubNodes(db, take.left);
                     TakeStoredProtoSubNodes(db);
                 });
    // Without a read sub-node list there are no in-memory nodes to descend into.
    if (!m_subNodes.bInMemory())
        return;
    // The loop walks a snapshot, so a change to m_subNodes during a node's take does not disturb
    // the iteration.
    const std::vector<CTreeNode*> nodes(m_subNodes.begin(), m_subNodes.end());
    for (CTreeNode* node : nodes)
    {
        if (!node || !node->bInMemory())
            continue;
        // Sub-folders recurse unconditionally, and check their own held state inside. A non-folder
        // equal to pPassOver is skipped entirely.
        if (auto* folder = dynamic_cast<CFolder*>(node))
            folder->TakeStoredTree(db, take);
        else if (node == take.pPassOver)
            continue;
        else if (node->bChangeHeld())
            take.bPassedOver = true;
        else
            TakeNode(take, *node, [&] { node->bTakeStoredCopy(db); });
    }
}

bool CFolder::bTakeStoredCopy(CDB* db, const CTreeNode* pAsRead)
{
    // Its own row alone: CTreeNode's restore reads no sub-node list.
    const std::unique_ptr<CTreeNode> stored = pReadStoredCopy(db, true);
    if (!stored)
        return false;
    // The folder's own fields, its list left out (compared without the
    // virtual operator, which would walk the stored folder's list).
    const CTreeNode& held = pAsRead ? *pAsRead : *this;
    // Comparison is against pAsRead when given, otherwise against this folder's current values.
    const bool renamed = !(stored->sGetName() == held.sGetName());
    const bool changed = stored->nGetType() != held.nGetType() ||
                         stored->bIsReadOnly() != held.bIsReadOnly() ||
                         stored->lGetFlags() != held.lGetFlags();
    if (!renamed && !changed)
        return false;
    const CString oldName = sGetName();
    // The base-class setters are called by qualified name, so the overriding setters of the
    // tree-node classes are not dispatched.
    CNamedPersist::SetName(stored->sGetName());
    if (changed)
    {
        SetType(stored->nGetType());
        // The read-only mark is set only when it differs; type and flags are always set once
        // anything changed.
        if (stored->bIsReadOnly() != bIsReadOnly())
            CNamedPersist::SetReadOnly(stored->bIsReadOnly());
        SetFlags(stored->lGetFlags());
    }
    // Clearing the dirty mark makes the taken values count as stored.
    SetDirty(false, false);
    const CTakingOutsideChanges taking;
    if (renamed)
        UpdateViewsNodeRenamed(nullptr, this, oldName);
    if (changed)
        UpdateViewsNodeModified(nullptr, this, nullptr);
    return true;
}

void CFolder::RestoreSubNodesOnFirstUse()
{
    CDB* db = pGetDB();
    if (!db)
        return;
    // The folder's own row is read first if needed, which may itself fill the list.
    if (!bInMemory())
        Restore(db, false, true);
    // A non-empty list means the nodes were already read, so nothing more is done.
    if (!m_subNodes.empty())
        return;
    try
    {
        if (!m_subNodes.bInMemory())
            m_subNodes.Restore(db, false, true);
    }
    catch (const CEMCException&)
    {
    }
    for (CTreeNode* node : m_subNodes)
    {
        try
        {
            if (!node->bInMemory())
                node->Restore(db, false, true);
        }
        catch (const CEMCException&)
        {
        }
        // Every node gets this folder as parent, even one whose restore failed.
        node->SetParent(this);
    }
}

CTreeNode* CFolder::pGetFirstSubNode(NODEPOS& pos)
{
    RestoreSubNodesOnFirstUse();
    pos = NODEPOS();
    return pGetNextSubNode(pos);
}

CTreeNode* CFolder::pGetNextSubNode(NODEPOS& pos)
{
    // pos advances only when a node is found, so repeated calls at the end keep returning null.
    CTreeNode* node = pNodeAt(m_subNodes, pos.nNext);
    if (node)
        ++pos.nNext;
    return node;
}

CTreeNode* CFolder::pGetSubNode(const CTreeNode* node)
{
    // Searches the in-memory list only; it never triggers a lazy read.
    auto it = std::find(m_subNodes.begin(), m_subNodes.end(), node);
    return it == m_subNodes.end() ? nullptr : *it;
}

bool CFolder::bCanMoveSubNodeUp(CTreeNode* node)
{
    // An empty list, or a node not in the list, also yields true.
    return m_subNodes.empty() || *m_subNodes.begin() != node;
}

bool CFolder::bCanMoveSubNodeDown(CTreeNode* node)
{
    return m_subNodes.empty() || *m_subNodes.rbegin() != node;
}

bool CFolder::bMoveSubNodeUp(CTreeNode* node)
{
    return bMoveSubNode(node, -1);
}

bool CFolder::bMoveSubNodeDown(CTreeNode* node)
{
    return bMoveSubNode(node, 1);
}

bool CFolder::bMoveSubNode(CTreeNode* node, int step)
{
    // The node changes places with its neighbour as the list is stored now,
    // another program's nodes included, up to the write itself.
    bool bMoved = false;
    const bool bWritten = bWrite(
        [&]
        {
            auto it = std::find(m_subNodes.begin(), m_subNodes.end(), node);
            // A node that is missing or already at the edge leaves bMoved false, so the call
            // reports false even though the write held.
            if (it == m_subNodes.end() || (step < 0 && it == m_subNodes.begin()) ||
                (step > 0 && std::next(it) == m_subNodes.end()))
                return;
            CTreeNode* neighbour = step < 0 ? *std::prev(it) : *std::next(it);
            // The swap goes through the list with the database, so the stored order changes as
            // well.
            bMoved = m_subNodes.SwapNodes(node, neighbour, pGetDB());
        });
    return bWritten && bMoved;
}

bool CFolder::bAllowSubNodeNameEdit()
{
    return (lGetFlags() & CAP_RENAME) != 0;
}

bool CFolder::bSetSubNodeName(CTreeNode* node, const CString& name)
{
    if (!node)
        return false;
    // The name is checked against, and given to, the nodes as stored now
    // (the caller's write took them in).
    NODEPOS pos;
    // The walk starts with pGetFirstSubNode, which reads the list on first use. Names are compared
    // exactly, and node itself is excluded so it can keep its own name.
    for (CTreeNode* other = pGetFirstSubNode(pos); other; other = pGetNextSubNode(pos))
    {
        if (other != node && other->sGetName() == name)
            return false;
    }
    node->SetName(name);
    return true;
}

bool CFolder::AddProtoSubNode(CTreeNode* node)
{
    // Unlike AddSubNode, a null node returns false here.
    if (!node || !m_pProtoList)
        return false;
    // The list written holds the stored one and every prototype another
    // program added since this one read it, up to the write itself (a list
    // never read would be written as this one alone).
    const auto takeBack = [this, node]
    {
        m_pProtoList->TakeBack(node);
        if (node->pGetParent() == this)
            node->SetParent(nullptr);
    };
    const bool bWritten = bWrite(
        [&]
        {
            CDB* db = pGetDB();
            // Reads the stored prototypes before appending, so the save keeps the ones another
            // program added.
            if (db)
                RestoreProtoSubNodesOnFirstUse();
            node->SetParent(this);
            m_pProtoList->push_back(node);
            try
            {
                if (db)
                    m_pProtoList->Save(db, true, false);
                else
                    SetDirty(true, false);
            }
            catch (...) // nothing of it holds; the failure passes on
            {
                takeBack();
                throw;
            }
        });
    if (bWritten)
        return true;
    takeBack();
    return false;
}

bool CFolder::RemoveProtoSubNode(CTreeNode* node)
{
    if (!node || !m_pProtoList)
        return false;
    // One that another program removed has left the list and the file
    // already: the caller owns it now, as it owns one removed here.
    const auto bTakenOut = [&]
    {
        return std::any_of(m_takenOutProtos.begin(), m_takenOutProtos.end(),
                           [node](const auto& held) { return held.get() == node; });
    };
    const bool bWritten = bWrite(
        [&]
        {
            // A prototype parked in m_takenOutProtos already has no row, so only the list is
            // changed and nothing is deleted.
            if (!bTakenOut())
                m_pProtoList->RemoveNode(node, pGetDB());
        });
    if (!bWritten)
        return false;
    auto taken = std::find_if(m_takenOutProtos.begin(), m_takenOutProtos.end(),
                              [node](const auto& held) { return held.get() == node; });
    if (taken != m_takenOutProtos.end())
    {
        // Ownership passes back to the caller: release stops the unique_ptr from freeing the node
        // when it is erased.
        taken->release();
        m_takenOutProtos.erase(taken);
    }
    if (node->pGetParent() == this)
        node->SetParent(nullptr);
    return true;
}

void CFolder::RestoreProtoSubNodesOnFirstUse()
{
    CDB* db = pGetDB();
    if (!db)
        return;
    if (!bInMemory())
        Restore(db, false, true);
    // A non-empty list counts as already read; without a list object there is nothing to read.
    if (!m_pProtoList || !m_pProtoList->empty())
        return;
    if (!m_pProtoList->bInMemory())
        m_pProtoList->Restore(db, false, true);
    for (CTreeNode* node : *m_pProtoList)
    {
        // Unlike the sub-node version, every prototype is restored whether or not it is in memory,
        // and failures pass to the caller.
        node->Restore(db, false, true);
        node->SetParent(this);
    }
}

CTreeNode* CFolder::pGetFirstProtoSubNode(NODEPOS& pos)
{
    RestoreProtoSubNodesOnFirstUse();
    pos = NODEPOS();
    return pGetNextProtoSubNode(pos);
}

CTreeNode* CFolder::pGetNextProtoSubNode(NODEPOS& pos)
{
    // With no list object the walk yields nothing.
    if (!m_pProtoList)
        return nullptr;
    CTreeNode* node = pNodeAt(*m_pProtoList, pos.nNext);
    if (node)
        ++pos.nNext;
    return node;
}

CTreeNode* CFolder::pGetProtoSubNode(const CString& name)
{
    NODEPOS pos;
    // Returns the first prototype whose name matches exactly; the walk reads the list on first
    // use.
    for (CTreeNode* node = pGetFirstProtoSubNode(pos); node; node = pGetNextProtoSubNode(pos))
    {
        if (node->sGetName() == name)
            return node;
    }
    return nullptr;
}

CTreeNode* CFolder::pGetProtoSubNode(int index)
{
    if (index < 0)
        return nullptr;
    NODEPOS pos;
    CTreeNode* node = pGetFirstProtoSubNode(pos);
    // Example: index 2 takes the first prototype, then steps twice; a shorter list gives null.
    for (int i = 0; node && i < index; ++i)
        node = pGetNextProtoSubNode(pos);
    return node;
}

void CFolder::RestoreSubNodesShallow(CDB* db, bool lock)
{
    // Falls back to the folder's own database when none is given; with neither, nothing is read.
    if (!db)
        db = pGetDB();
    if (!db)
        return;
    // The list is re-read unconditionally, then each node is read shallowly with the same lock
    // setting and re-parented.
    m_subNodes.Restore(db, lock, true);
    for (CTreeNode* node : m_subNodes)
    {
        node->Restore(db, lock, true);
        node->SetParent(this);
    }
}

void CFolder::RestoreProtoSubNodesShallow(CDB* db, bool lock)
{
    if (!db)
        db = pGetDB();
    // Nothing happens without a database or without a prototype list object.
    if (!db || !m_pProtoList)
        return;
    m_pProtoList->Restore(db, lock, true);
    for (CTreeNode* node : *m_pProtoList)
    {
        node->Restore(db, lock, true);
        node->SetParent(this);
    }
}

void CFolder::Restore(CDB* db, bool lock, bool shallow)
{
    {
        // The stored prototype list replaces ours only as a list object: a
        // row without one keeps ours, and a list that another object already
        // holds (read earlier in the pass) is shared by reference.
        struct KeepProtoList
        {
            CFolder& folder;
            CTreeNodeList* before;
            // The destructor runs when the block ends, and also during unwinding if the base
            // Restore throws, so the list pointer is repaired in both cases.
            ~KeepProtoList()
            {
                CTreeNodeList*& list = folder.m_pProtoList;
                if (list == before)
                    return;
                // A restore that cleared the pointer gets the previous list back.
                if (!list)
                    list = before;
                else
                {
                    // A new list is referenced here before the previous one is released, since the
                    // list may be shared with an object read earlier.
                    list->AddRef();
                    if (before)
                        before->Release();
                }
            }
        } keep{*this, m_pProtoList};
        CTreeNode::Restore(db, lock, shallow);
    }
    if (shallow)
        return;
    NODEPOS pos;
    // These walks read both lists on first use; pos is reset by each pGetFirst call, so one
    // NODEPOS serves both loops.
    for (CTreeNode* node = pGetFirstSubNode(pos); node; node = pGetNextSubNode(pos))
        node->SetParent(this);
    for (CTreeNode* node = pGetFirstProtoSubNode(pos); node; node = pGetNextProtoSubNode(pos))
        node->SetParent(this);
}

void CFolder::PrintSubNodes()
{
    NODEPOS pos;
    // The empty loop still reads the sub-node list on first use.
    for (CTreeNode* node = pGetFirstSubNode(pos); node; node = pGetNextSubNode(pos))
    {
    }
}
