/*
 * Implements the resource folder's set-up, cloning, lookup by name and the passing of embedding
 * and validity requests down the tree. ForEachSubNode is the one walker behind the four request
 * methods: each link directly in the folder gets the request itself, and each nested resource
 * folder gets the same method, which walks its own sub-nodes in turn. So every link at any depth
 * is reached, signal paths included because CSignalPath derives from this class. Sub-nodes that
 * are neither links nor resource folders are passed over.
 */
#include "devices/TestResourceFolder.h"

#include "devices/ProxyNode.h"

IMPLEMENT_DYNCREATE(CTestResourceFolder, CFolder)

namespace
{
// Calls onLink for every link and onFolder for every nested resource folder
// among the folder's sub-nodes, in order.
template <class L, class F> void ForEachSubNode(CFolder& folder, L onLink, F onFolder)
{
    NODEPOS pos;
    // A sub-node that casts to a link goes only to onLink, never also to onFolder.
    for (CTreeNode* node = folder.pGetFirstSubNode(pos); node; node = folder.pGetNextSubNode(pos))
    {
        if (auto* link = dynamic_cast<CProxyNode*>(node))
            onLink(link);
        else if (auto* sub = dynamic_cast<CTestResourceFolder*>(node))
            onFolder(sub);
    }
}
} // namespace

// CFolder is always built with true, so only this constructor, and only when basePart is false,
// runs InitPersistence and CreateProps.
CTestResourceFolder::CTestResourceFolder(bool basePart) : CFolder(true)
{
    if (!basePart)
    {
        InitPersistence();
        CreateProps(false);
    }
}

CTestResourceFolder::CTestResourceFolder(const CTestResourceFolder& other, bool basePart)
    : CFolder(other, true)
{
    if (!basePart)
    {
        InitPersistence();
        CreateProps(false);
    }
}

CTestResourceFolder::~CTestResourceFolder() = default;

void CTestResourceFolder::CreateProps(bool force)
{
    // Without force, properties already present are kept. Once any exist, a second call does
    // nothing.
    if (!force && iGetNumProps() != 0)
        return;
    CFolder::CreateProps(true);
}

CTreeNode* CTestResourceFolder::pClone() const
{
    // Callers get null instead of an exception and must check for it.
    try
    {
        return new CTestResourceFolder(*this, false);
    }
    catch (const std::exception&) // construction failed: out of memory or our own failure
    {
        return nullptr;
    }
}

CTreeNode* CTestResourceFolder::pGetResource(CString name, CMeasurementResources* resources)
{
    // Direct sub-nodes win. Only when none matches is each sub-node searched one level down, in
    // order, and the loop stops at the first hit. Example: the folder holds a path "P1" whose
    // sub-node is "Rx". pGetResource("Rx") returns that sub-node unless the folder itself also
    // holds an "Rx".
    CTreeNode* found = pGetSubNode(name, 0, 0);
    if (!found)
    {
        NODEPOS pos;
        for (CTreeNode* node = pGetFirstSubNode(pos); node && !found; node = pGetNextSubNode(pos))
            found = node->pGetSubNode(name, 0, 0);
    }
    // A found link is replaced by what pGetResourceNode returns for it, and that result is handed
    // back unchecked.
    if (auto* link = dynamic_cast<CProxyNode*>(found))
        return link->pGetResourceNode(resources);
    return found;
}

void CTestResourceFolder::EmbedResources(CMeasurementResources* resources)
{
    ForEachSubNode(
        *this, [resources](CProxyNode* link) { link->EmbedResource(resources, true); },
        [resources](CTestResourceFolder* sub) { sub->EmbedResources(resources); });
}

void CTestResourceFolder::UnembedResources()
{
    ForEachSubNode(
        *this, [](CProxyNode* link) { link->UnembedResource(); },
        [](CTestResourceFolder* sub) { sub->UnembedResources(); });
}

void CTestResourceFolder::ReembedResources()
{
    ForEachSubNode(
        *this, [](CProxyNode* link) { link->ReembedResource(); },
        [](CTestResourceFolder* sub) { sub->ReembedResources(); });
}

void CTestResourceFolder::UpdateValidity(CMeasurementResources* resources)
{
    ForEachSubNode(
        *this, [resources](CProxyNode* link) { link->UpdateValidity(resources); },
        [resources](CTestResourceFolder* sub) { sub->UpdateValidity(resources); });
}
