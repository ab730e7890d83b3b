/*
 * Implements a link that names a resource-library node by path, type and number, and may hold an
 * embedded copy of that node instead. To resolve a link, the code looks first in the link's own
 * tree and then in the library, reading the library node in full. The embedded copy can be set
 * aside as the parked copy and brought back later; each copy carries its own ownership flag, and
 * the destructor deletes only the owned ones. While a copy is embedded, sub-node calls and renames
 * go to the copy, and the copy's change notices are passed on to the link's views.
 */
#include "devices/ProxyNode.h"

#include "devices/MeasurementResources.h"

#include <utility>

IMPLEMENT_DYNCREATE(CProxyNode, CTreeNode)

namespace
{
// The path without its first component (the library root's name).
CString sWithoutRoot(const CString& path)
{
    // Drops everything up to and including the first '^': "Lib^Paths^P1" gives "Paths^P1". A path
    // with no '^' gives an empty string.
    const int caret = path.Find('^');
    return caret < 0 ? CString() : path.Mid(caret + 1);
}

// Visits only the node's direct sub-nodes that are links. The deeper levels are reached because
// each callback calls itself on that link's copy; sub-nodes that are not links are not descended
// into.
template <class F> void ForEachLinkBelow(CTreeNode* node, F f)
{
    if (!node)
        return;
    NODEPOS pos;
    for (CTreeNode* sub = node->pGetFirstSubNode(pos); sub; sub = node->pGetNextSubNode(pos))
        if (auto* link = dynamic_cast<CProxyNode*>(sub))
            f(link);
}
} // namespace

CProxyNode::CProxyNode(bool basePart) : CTreeNode(true)
{
    // With basePart, InitPersistence and CreateProps are not called here.
    if (!basePart)
    {
        InitPersistence();
        CreateProps(false);
    }
}

CProxyNode::CProxyNode(const CProxyNode& other, bool basePart)
    : CTreeNode(other, true), CResourceClient(other), m_nNumber(other.m_nNumber),
      m_strPath(other.m_strPath)
{
    if (!basePart)
    {
        InitPersistence();
        CreateProps(false);
    }
    // The clones are the new link's own, whoever owned the originals (a
    // clone nobody owned would be lost).
    if (other.m_pEmbedded)
    {
        m_pEmbedded = other.m_pEmbedded->pClone();
        if (m_pEmbedded)
            m_pEmbedded->SetOwner(this);
        m_bOwning = m_pEmbedded != nullptr;
    }
    if (other.m_pParked)
    {
        m_pParked = other.m_pParked->pClone();
        if (m_pParked)
            m_pParked->SetOwner(this);
        m_bParkedOwning = m_pParked != nullptr;
    }
}

// Each copy's owner is cleared, even a copy the link does not own, so no copy still names the
// destroyed link; only the owned copies are deleted.
CProxyNode::~CProxyNode()
{
    for (auto [copy, owning] :
         {std::pair(m_pEmbedded, m_bOwning), std::pair(m_pParked, m_bParkedOwning)})
    {
        if (!copy)
            continue;
        copy->SetOwner(nullptr);
        if (owning)
            delete copy;
    }
}

void CProxyNode::CreateProps(bool force)
{
    // Without force, a node that already has props keeps them. The AddProp order fixes the stored
    // order: number, path, copy.
    if (!force && iGetNumProps() != 0)
        return;
    CTreeNode::CreateProps(true);
    AddProp("Number", &m_nNumber);
    AddProp("Actual Resource Path", &m_strPath);
    AddProp("Embedded Resource", &m_pEmbedded, false);
}

CTreeNode* CProxyNode::pClone() const
{
    try
    {
        // A failed copy comes back as null, and callers such as EmbedResource test for it.
        return new CProxyNode(*this, false);
    }
    catch (const std::exception&) // construction failed: out of memory or our own failure
    {
        return nullptr;
    }
}

void CProxyNode::SetResourceNode(CTreeNode* node, const CString& path)
{
    if (!node)
        return;
    SetName(node->sGetName());
    SetType(node->nGetType());
    SetFlags(node->lGetFlags());
    SetIconRsrcID(node->nGetIconRsrcID(false), false);
    m_nNumber = node->nGetNumber();
    m_strPath = path;
}

CTreeNode* CProxyNode::pGetResourceNode(CMeasurementResources* resources)
{
    return m_pEmbedded ? m_pEmbedded : pGetLinkedNode(resources);
}

CTreeNode* CProxyNode::pGetLinkedNode(CMeasurementResources* resources)
{
    // For example, the path "Lib^Paths^P1" is looked up as "Paths^P1" under this link's topmost
    // ancestor, and the link itself never counts as a match.
    const CString rest = sWithoutRoot(m_strPath);
    CTreeNode* ownRoot = this;
    while (ownRoot->pGetParent())
        ownRoot = ownRoot->pGetParent();
    if (!rest.IsEmpty())
    {
        CTreeNode* own = ownRoot->pGetNodeFromPath(rest, nGetType(), m_nNumber);
        if (own && own != this)
            return own;
    }
    // When the link's own root is the library, the library has already been searched above, so
    // null is returned.
    if (!resources || resources == ownRoot)
        return nullptr;
    CTreeNode* node = resources->CTreeNode::pGetNodeFromPath(rest, nGetType(), m_nNumber);
    if (node)
        node->Restore(nullptr, false, false);
    return node;
}

void CProxyNode::EmbedResource(CMeasurementResources* resources, bool deep)
{
    // The change gate is asked only before making a new copy; with deep, the links below an
    // existing copy are still embedded.
    if (!m_pEmbedded && !bChangeRefused())
    {
        if (CTreeNode* linked = pGetResourceNode(resources))
        {
            if (CTreeNode* clone = linked->pClone())
            {
                m_pEmbedded = clone;
                clone->SetOwner(this);
                m_bOwning = true;
            }
        }
    }
    if (deep && m_pEmbedded)
        ForEachLinkBelow(m_pEmbedded,
                         [resources](CProxyNode* link) { link->EmbedResource(resources, true); });
}

void CProxyNode::UnembedResource()
{
    if (!m_pEmbedded)
        return;
    // The links below are parked first, so a later ReembedResource restores the whole tree level
    // by level.
    ForEachLinkBelow(m_pEmbedded, [](CProxyNode* link) { link->UnembedResource(); });
    // A copy parked earlier and owned would be lost under the new one.
    if (m_pParked && m_bParkedOwning)
        delete m_pParked;
    m_pParked = m_pEmbedded;
    m_bParkedOwning = m_bOwning;
    m_pEmbedded = nullptr;
}

void CProxyNode::ReembedResource()
{
    // A link that already has a copy does nothing here, and does not reach the links below it
    // either.
    if (m_pEmbedded)
        return;
    if (m_pParked)
    {
        m_pEmbedded = m_pParked;
        m_bOwning = m_bParkedOwning;
        m_pParked = nullptr;
        m_bParkedOwning = false;
    }
    if (m_pEmbedded)
        ForEachLinkBelow(m_pEmbedded, [](CProxyNode* link) { link->ReembedResource(); });
}

void CProxyNode::UpdateValidity(CMeasurementResources* resources)
{
    CTreeNode* named = resources ? resources->pGetNodeFromPath(this) : nullptr;
    if (!m_pEmbedded)
    {
        SetValid(named != nullptr);
        return;
    }
    // With a copy, the link is valid only when the library still names a node and that node equals
    // the copy.
    SetValid(named && named->bIsEqual(*m_pEmbedded));
    ForEachLinkBelow(m_pEmbedded,
                     [resources](CProxyNode* link) { link->UpdateValidity(resources); });
}

bool CProxyNode::SetEmbeddedResource(CTreeNode* node, bool owning)
{
    CTreeNode* old = m_pEmbedded;
    const bool changed = node != old;
    if (changed && bChangeRefused())
        return false;
    if (changed)
    {
        // The link is marked dirty before the swap. The ownership flag and the copy's owner are
        // set even when the node is unchanged.
        SetDirty(true, false);
        m_pEmbedded = node;
        // The parked copy given back is embedded now, never held twice.
        if (node && node == m_pParked)
        {
            m_pParked = nullptr;
            m_bParkedOwning = false;
        }
    }
    if (m_pEmbedded)
        m_pEmbedded->SetOwner(this);
    m_bOwning = owning;
    if (!changed)
        return true;
    // The views are told only after the link's state is final, so a view that throws leaves the
    // new copy in place.
    try
    {
        if (old)
        {
            old->SetOwner(nullptr);
            UpdateViewsNodeDeleted(nullptr, old);
        }
        UpdateViewsNodeModified(nullptr, this, nullptr);
    }
    catch (const std::exception&) // the views' trouble does not undo the link's change
    {
    }
    return true;
}

void CProxyNode::SetName(const CString& name)
{
    const CString current = sGetName();
    if (name == current)
        return;
    if (!m_strPath.IsEmpty())
    {
        const int caret = m_strPath.ReverseFind('^');
        const CString last = caret < 0 ? m_strPath : m_strPath.Mid(caret + 1);
        // The path is renamed only when its last component was the old name. For example,
        // "Lib^Rx1" renamed from Rx1 to Rx2 becomes "Lib^Rx2", while a path with no '^' becomes
        // the bare new name.
        if (last == current)
            m_strPath = (caret < 0 ? CString() : m_strPath.Left(caret + 1)) + name;
    }
    if (m_pEmbedded)
    {
        try
        {
            m_pEmbedded->SetName(name);
        }
        catch (const std::exception&) // the link is renamed even when its copy is not
        {
        }
    }
    CTreeNode::SetName(name);
}

bool CProxyNode::bCanAddSubNode(CTreeNode* node)
{
    return m_pEmbedded ? m_pEmbedded->bCanAddSubNode(node) : false;
}

bool CProxyNode::AddSubNode(CTreeNode* node, CTreeNode* before)
{
    if (m_pEmbedded)
        return m_pEmbedded->AddSubNode(node, before);
    // Without a copy, the offered node is destroyed and true is returned, so the caller must not
    // use it afterwards.
    delete node;
    return true;
}

bool CProxyNode::RemoveSubNode(CTreeNode* node)
{
    // Without a copy there is nothing to remove, and the call counts as a success.
    return !m_pEmbedded || m_pEmbedded->RemoveSubNode(node);
}

CTreeNode* CProxyNode::pGetFirstSubNode(NODEPOS& pos)
{
    return m_pEmbedded ? m_pEmbedded->pGetFirstSubNode(pos) : nullptr;
}

CTreeNode* CProxyNode::pGetNextSubNode(NODEPOS& pos)
{
    return m_pEmbedded ? m_pEmbedded->pGetNextSubNode(pos) : nullptr;
}

void CProxyNode::Restore(CDB* db, bool lock, bool shallow)
{
    // A copy read from the database belongs to the link; a copy the link
    // already held (possibly one it does not own) keeps its ownership.
    CTreeNode* before = m_pEmbedded;
    CTreeNode::Restore(db, lock, shallow);
    // Ownership is decided by pointer identity: only a copy that was not held before the restore
    // is taken as owned.
    if (m_pEmbedded && m_pEmbedded != before)
    {
        m_bOwning = true;
        m_pEmbedded->SetOwner(this);
    }
}

void CProxyNode::ResourceAdded(CTreeNode* parent, CTreeNode* node)
{
    UpdateViewsNodeAdded(nullptr, parent, node);
}

void CProxyNode::ResourceDeleted(CTreeNode* node)
{
    UpdateViewsNodeDeleted(nullptr, node);
}

void CProxyNode::ResourceModified(CTreeNode* node)
{
    UpdateViewsNodeModified(nullptr, node, nullptr);
}

void CProxyNode::ResourceRenamed(CTreeNode* node, CString)
{
    // The link follows the copy's new name, and the last component of its path changes with it.
    if (node)
        SetName(node->sGetName());
}
