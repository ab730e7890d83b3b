// The test's resources against the resource library: following the
// library's changes while the test is open, and bringing the complete copies
// of a test file back in line with the library when it is opened.

#include "devices/Device.h"
#include "devices/MeasurementResources.h"
#include "devices/ProxyNode.h"
#include "devices/SignalPath.h"
#include "devices/TestResourceFolder.h"
#include "ordovan/Process.h"
#include "ordovan/Sequence.h"
#include "ordovan/Session.h"
#include "ordovan/SessionTree.h"
#include "ordovan/Signal.h"
#include "ordovan/SignalList.h"
#include "platform/Messages.h"
#include "support/LimitLine.h"
#include "toolwell/MessageFunctions.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <vector>

namespace
{
// The type of a limit-line folder ("Limit Line").
constexpr unsigned int TYPE_LIMIT_LINE_FOLDER = 360;
// "%1 (the resource database holds %2 under this number)".
constexpr unsigned int IDS_MISMATCH_OTHER_DEVICE = 11310;

bool bIsLimitLineFolder(const CTreeNode* node)
{
    return !dynamic_cast<const CLimitLine*>(node) && node->nGetType() == TYPE_LIMIT_LINE_FOLDER;
}

// A link that stands for a device of a signal path.
bool bIsDeviceReference(CTreeNode* node)
{
    return dynamic_cast<CProxyNode*>(node) && dynamic_cast<CSignalPath*>(node->pGetParent());
}

// The path of a node below its root.
CString sRelativePath(const CTreeNode* node)
{
    return session_tree::sAfterFirstCaret(node->sGetPathFromRoot());
}

void Record(CTreeNode* node, std::vector<CString>& names, std::vector<CTreeNode*>& nodes)
{
    names.push_back(node->sGetNameAndNumber());
    nodes.push_back(node);
}

// Whether node is the ancestor itself or lies below it.
bool bIsAtOrBelow(const CTreeNode* node, const CTreeNode* ancestor)
{
    for (; node; node = node->pGetParent())
        if (node == ancestor)
            return true;
    return false;
}

// The link with an embedded copy that node is, or null.
CProxyNode* pLinkWithCopy(CTreeNode* node)
{
    auto* link = dynamic_cast<CProxyNode*>(node);
    return link && link->pGetEmbeddedResource() ? link : nullptr;
}
} // namespace

// ---------------------------------------------------------------------------
// Following the library

void CSession::ResourceAdded(CTreeNode* /*parent*/, CTreeNode* node)
{
    if (m_bAutoAddResources)
        AddResource(node);
}

void CSession::ResourceDeleted(CTreeNode* node)
{
    // What the test's paths measure with stays, whatever the library loses.
    KeepLinkedDevices(node);
    RemoveResource(node);
}

void CSession::TellProcesses(bool interactiveToo, const std::function<void(CProcess&)>& tell)
{
    if (interactiveToo)
        for (CProcess* process :
             {m_pInteractiveTraceToList, m_pInteractiveRosteless, m_pInteractiveGraphProcess})
            if (process)
                tell(*process);
    if (m_pSequence)
        for (CTreeNode* node : session_tree::SubNodes(m_pSequence))
            if (auto* process = dynamic_cast<CProcess*>(node))
                tell(*process);
}

bool CSession::bIsOwnFolder(const CTreeNode* node) const
{
    return std::any_of(m_children.begin(), m_children.end(),
                       [node](const auto& child) { return child.second == node; });
}

void CSession::AddResource(CTreeNode* node)
{
    if (!node || !node->pGetParent())
        return;
    auto* line = dynamic_cast<CLimitLine*>(node);
    auto* path = dynamic_cast<CSignalPath*>(node);
    auto* list = dynamic_cast<CSignalList*>(node);
    const bool lineFolder = bIsLimitLineFolder(node);
    const bool deviceReference = bIsDeviceReference(node);
    if (!line && !path && !list && !lineFolder && !deviceReference)
        return;
    const CString relative = sRelativePath(node);
    if (pGetNodeFromPath(relative, node->nGetType(), node->nGetNumber()))
        return;

    CTreeNode* parent = node->pGetParent();
    const CString parentPath = sRelativePath(parent);
    CTreeNode* folder = parentPath.IsEmpty() ? nullptr : pGetNodeFromPath(parentPath, 0, 0);
    if (!folder)
    {
        AddResource(parent);
        folder = parentPath.IsEmpty() ? nullptr : pGetNodeFromPath(parentPath, 0, 0);
        if (!folder || pGetNodeFromPath(relative, node->nGetType(), node->nGetNumber()))
            return;
    }

    if (list)
    {
        // A test holds one ambient list: the one it held goes first.
        for (CTreeNode* old : session_tree::SubNodes(folder))
        {
            if (auto* link = dynamic_cast<CProxyNode*>(old);
                link && link->pGetEmbeddedResource() == m_pSignalList &&
                !link->SetEmbeddedResource(nullptr, false))
                return;
            if (folder->RemoveSubNode(old))
                delete old;
        }
    }

    CTreeNode* added = nullptr;
    if (line || list)
    {
        auto* link = new CProxyNode;
        link->SetResourceNode(node, node->sGetPathFromRoot());
        added = link;
    }
    else if (path || deviceReference)
        added = node->pClone();
    else
    {
        auto* copy = new CTestResourceFolder(false);
        copy->SetName(node->sGetName());
        copy->SetType(node->nGetType());
        copy->SetNumber(node->nGetNumber());
        copy->SetFlags(node->lGetFlags());
        copy->SetIconRsrcID(node->nGetIconRsrcID(false), false);
        copy->SetViewRTClass(node->pGetViewRTClass());
        added = copy;
    }
    if (!added)
        return;
    added->Enable(true);
    if (!folder->AddSubNode(added, nullptr))
    {
        delete added;
        return;
    }

    TellProcesses(line != nullptr,
                  [&](CProcess& process) { process.ResourceAdded(folder, line ? node : nullptr); });
    if (line || path)
        session_tree::SendToMainWindow(WM_SETUP_SUMMARY_UPDATE);
}

void CSession::RemoveResource(CTreeNode* node)
{
    if (!node || !node->pGetParent() || bIsDeviceReference(node))
        return;
    const bool line = dynamic_cast<CLimitLine*>(node) != nullptr;
    TellProcesses(line, [&](CProcess& process) { process.ResourceDeleted(node); });
    CTreeNode* mine = pGetNodeFromPath(sRelativePath(node), node->nGetType(), node->nGetNumber());
    // The test's own folders stay: the test holds them as members; so do
    // the devices its paths measure with.
    if (!mine || mine == this || bIsOwnFolder(mine) || !mine->pGetParent() ||
        bHoldsLinkedDevice(mine))
        return;
    if (auto* link = dynamic_cast<CProxyNode*>(mine);
        link && link->pGetEmbeddedResource() == m_pSignalList &&
        !link->SetEmbeddedResource(nullptr, false))
        return;
    if (!mine->pGetParent()->RemoveSubNode(mine))
        return;
    delete mine;
    if (line || dynamic_cast<CSignalPath*>(node))
        session_tree::SendToMainWindow(WM_SETUP_SUMMARY_UPDATE);
}

std::vector<CTreeNode*> CSession::KeepLinkedDevices(CTreeNode* node)
{
    std::vector<CTreeNode*> kept;
    if (!node || !node->pGetParent() || !m_pPaths || dynamic_cast<CLimitLine*>(node) ||
        dynamic_cast<CSignalPath*>(node) || dynamic_cast<CSignalList*>(node))
        return kept;
    for (CTreeNode* path : session_tree::SubNodes(m_pPaths))
        for (CTreeNode* sub : session_tree::SubNodes(path))
        {
            auto* link = dynamic_cast<CProxyNode*>(sub);
            if (!link || link->pGetEmbeddedResource())
                continue;
            const CString relative = session_tree::sAfterFirstCaret(link->sGetResourcePath());
            CTreeNode* copy = pGetNodeFromPath(relative, link->nGetType(), link->nGetNumber());
            CTreeNode* device = pGetLinkedBelow(*link, relative, node);
            if (!device)
                continue;
            if (!copy)
                copy = pAddDeviceCopy(*device, relative);
            if (copy && std::find(kept.begin(), kept.end(), copy) == kept.end())
                kept.push_back(copy);
        }
    return kept;
}

bool CSession::bHoldsLinkedDevice(CTreeNode* mine)
{
    if (!m_pPaths)
        return false;
    for (CTreeNode* path : session_tree::SubNodes(m_pPaths))
        for (CTreeNode* sub : session_tree::SubNodes(path))
            if (auto* link = dynamic_cast<CProxyNode*>(sub);
                link && !link->pGetEmbeddedResource() &&
                bIsAtOrBelow(link->pGetLinkedNode(m_pResources), mine))
                return true;
    return false;
}

CTreeNode* CSession::pGetLinkedBelow(const CProxyNode& link, const CString& relative,
                                     CTreeNode* node)
{
    // The library has let go of the node already (its folder no longer
    // lists it), so the link's path is matched against the node's own.
    const CString nodePath = sRelativePath(node);
    CTreeNode* device = nullptr;
    if (session_tree::sParentPath(relative) == session_tree::sParentPath(nodePath))
    {
        const int caret = relative.ReverseFind('^');
        const CString last = caret < 0 ? relative : relative.Mid(caret + 1);
        const bool numbered = link.nGetType() != 0 && link.nGetNumber() > 0;
        if (numbered
                ? node->nGetType() == link.nGetType() && node->nGetNumber() == link.nGetNumber()
                : node->sGetName() == last)
            device = node;
    }
    else if (relative.GetLength() > nodePath.GetLength() + 1 &&
             relative.Left(nodePath.GetLength() + 1) == nodePath + "^")
        device = node->pGetNodeFromPath(relative.Mid(nodePath.GetLength() + 1), link.nGetType(),
                                        link.nGetNumber());
    return dynamic_cast<CDevice*>(device) ? device : nullptr;
}

CTreeNode* CSession::pAddDeviceCopy(CTreeNode& device, const CString& relative)
{
    const CString folderPath = session_tree::sParentPath(relative);
    CTreeNode* folder = folderPath.IsEmpty() ? nullptr : pGetNodeFromPath(folderPath, 0, 0);
    // A device that is going has no record left to read: only one in memory
    // is copied.
    if (!folder || !device.bInMemory())
        return nullptr;
    std::unique_ptr<CTreeNode> clone(device.pClone());
    if (!clone || !folder->AddSubNode(clone.get(), nullptr))
        return nullptr;
    return clone.release();
}

void CSession::NoteDeviceNumbersInUse(unsigned int type, std::set<int>& numbers)
{
    if (m_pEquipment)
        for (CTreeNode* category : session_tree::SubNodes(m_pEquipment))
            for (CTreeNode* device : session_tree::SubNodes(category))
                if (device->nGetType() == type)
                    numbers.insert(device->nGetNumber());
    if (m_pPaths)
        for (CTreeNode* path : session_tree::SubNodes(m_pPaths))
            for (CTreeNode* sub : session_tree::SubNodes(path))
                if (dynamic_cast<CProxyNode*>(sub) && sub->nGetType() == type)
                    numbers.insert(sub->nGetNumber());
}

void CSession::ResourceRenamed(CTreeNode* node, CString oldName)
{
    if (!node)
        return;
    const bool line = dynamic_cast<CLimitLine*>(node) != nullptr;
    if (line)
        MessageAllViews(nullptr, WM_TREENODE_RENAMED, reinterpret_cast<WPARAM>(&oldName),
                        reinterpret_cast<LPARAM>(node));
    if (line || dynamic_cast<CSignalPath*>(node))
        session_tree::SendToMainWindow(WM_SETUP_SUMMARY_UPDATE);
    // The test's node still carries the old name, so it is looked up at the
    // old path (a node matched by type and number is found at the new one).
    const CString newPath = sRelativePath(node);
    const int caret = newPath.ReverseFind('^');
    const CString oldPath = (caret < 0 ? CString() : newPath.Left(caret + 1)) + oldName;
    CTreeNode* mine = pGetNodeFromPath(oldPath, node->nGetType(), node->nGetNumber());
    if (!mine)
        mine = pGetNodeFromPath(newPath, node->nGetType(), node->nGetNumber());
    // A device of the test's own under another name than the library's (one
    // it kept after the library's device of that number was deleted) is
    // another device: it keeps its name.
    if (mine && dynamic_cast<CDevice*>(mine) && mine->sGetName() != oldName &&
        mine->sGetName() != node->sGetName())
        mine = nullptr;
    if (mine && mine != this)
    {
        mine->SetName(node->sGetName());
        RelinkBelow(mine, node, oldName);
    }
    TellProcesses(true, [&](CProcess& process) { process.ResourceRenamed(node, oldName); });
    if (node->nGetType() == TYPE_LIMIT_LINE_FOLDER)
        for (CTreeNode* sub : session_tree::SubNodes(node))
            if (sub->bIsEnabled())
            {
                RemoveResource(sub);
                AddResource(sub);
            }
}

void CSession::RelinkBelow(CTreeNode* mine, CTreeNode* node, const CString& oldName)
{
    const CString newFull = node->sGetPathFromRoot();
    const int caret = newFull.ReverseFind('^');
    const CString oldFull = (caret < 0 ? CString() : newFull.Left(caret + 1)) + oldName;
    for (CTreeNode* sub : session_tree::SubNodes(mine))
    {
        if (auto* link = dynamic_cast<CProxyNode*>(sub))
        {
            const CString path = link->sGetResourcePath();
            if (path.GetLength() > oldFull.GetLength() &&
                path.Left(oldFull.GetLength()) == oldFull && path[oldFull.GetLength()] == '^')
            {
                const CString rest = path.Mid(oldFull.GetLength());
                if (CTreeNode* linked = node->pGetNodeFromPath(
                        node->sGetName() + rest, link->nGetType(), link->nGetNumber()))
                    link->SetResourceNode(linked, newFull + rest);
            }
        }
        RelinkBelow(sub, node, oldName);
    }
}

void CSession::ResourceModified(CTreeNode* node)
{
    try
    {
        if (dynamic_cast<CLimitLine*>(node))
            UpdateViewsNodeModified(nullptr, node, nullptr);
        auto* libraryList = dynamic_cast<CSignalList*>(node);
        CProxyNode* link = pGetAmbientLink();
        if (!libraryList || !m_pSignalList || !link || link->pGetEmbeddedResource() ||
            link->sGetResourcePath() != node->sGetPathFromRoot())
            return;
        const std::vector<CSignal*>* deleted = nullptr;
        const std::vector<CSignal*>* inserted = nullptr;
        const std::vector<CSignal*>* modified = nullptr;
        const std::vector<CSignal*>* newValues = nullptr;
        libraryList->GetModifiedSignals(deleted, inserted, modified, newValues);
        if (deleted)
        {
            std::vector<CSignal*> mine;
            for (const CSignal* signal : *deleted)
                if (CSignal* found = m_pSignalList->pFindByValue(signal))
                    mine.push_back(found);
            if (!mine.empty())
                m_pSignalList->Delete(mine, nullptr);
        }
        if (modified && newValues)
            m_pSignalList->UpdateByValue(*modified, *newValues);
        if (inserted)
        {
            std::vector<CSignal*> copies;
            for (const CSignal* signal : *inserted)
                copies.push_back(signal->pClone());
            m_pSignalList->Insert(copies, nullptr);
        }
    }
    catch (const std::exception&) // a change the test cannot follow leaves it as it was
    {
    }
}

void CSession::AddToResource(CTreeNode* node)
{
    CTreeNode* parent = node ? node->pGetParent() : nullptr;
    if (!parent || parent->pGetProtoSubNode(node->sGetName()))
        return;
    if (std::unique_ptr<CTreeNode> proto{node->pClone()})
    {
        proto->SetDefaultProto(false);
        if (parent->AddProtoSubNode(proto.get()))
            proto.release(); // the folder owns it now
    }
}

// ---------------------------------------------------------------------------
// Reconciliation with the library

bool CSession::bResourceMismatch(CTreeNode* node, CMeasurementResources* resources)
{
    if (!node)
        return false;
    if (CProxyNode* link = pLinkWithCopy(node))
    {
        CTreeNode* copy = link->pGetEmbeddedResource();
        CTreeNode* linked = link->pGetLinkedNode(resources);
        if (!linked)
            return false;
        if (auto* list = dynamic_cast<CSignalList*>(linked))
            if (auto* copyList = dynamic_cast<CSignalList*>(copy))
                return !list->bIsEqual(*copyList, true);
        return !linked->bIsEqual(*copy);
    }
    if (!dynamic_cast<CDevice*>(node) && !dynamic_cast<CSignalPath*>(node))
        return false;
    CTreeNode* library = pGetLibraryCounterpart(node, resources);
    return library && !library->bIsEqual(*node);
}

CTreeNode* CSession::pGetLibraryCounterpart(CTreeNode* node, CMeasurementResources* resources)
{
    const CString relative = sRelativePath(node);
    if (!resources || relative.IsEmpty())
        return nullptr;
    CTreeNode* library =
        resources->CTreeNode::pGetNodeFromPath(relative, node->nGetType(), node->nGetNumber());
    if (library)
        library->Restore(nullptr, false, false);
    return library;
}

void CSession::FindMismatchingResources(CMeasurementResources* resources,
                                        std::vector<CString>& mismatchNames,
                                        std::vector<CTreeNode*>& mismatchNodes,
                                        std::vector<CString>& orphanNames,
                                        std::vector<CTreeNode*>& orphanNodes)
{
    mismatchNames.clear();
    mismatchNodes.clear();
    orphanNames.clear();
    orphanNodes.clear();
    if (!resources)
        return;

    // A link whose copy equals the library's node becomes a plain link
    // (true); one whose node is missing is an orphan, one that differs a
    // mismatch.
    auto settleLink = [&](CProxyNode* link, bool orphansToo)
    {
        CTreeNode* linked = link->pGetLinkedNode(resources);
        if (!linked)
        {
            if (orphansToo)
                Record(link, orphanNames, orphanNodes);
            return false;
        }
        if (!linked->bIsEqual(*link->pGetEmbeddedResource()))
        {
            Record(link, mismatchNames, mismatchNodes);
            return false;
        }
        session_tree::DropEmbeddedCopy(link);
        return true;
    };

    if (m_pLimitLines)
        for (CTreeNode* node : session_tree::SubNodes(m_pLimitLines))
        {
            if (dynamic_cast<CProxyNode*>(node))
            {
                if (CProxyNode* link = pLinkWithCopy(node); link && settleLink(link, true))
                    session_tree::ReinsertNode(link);
                continue;
            }
            for (CTreeNode* sub : session_tree::SubNodes(node))
                if (CProxyNode* link = pLinkWithCopy(sub); link && settleLink(link, true))
                    session_tree::ReinsertNode(link);
        }

    if (m_pEquipment)
        for (CTreeNode* category : session_tree::SubNodes(m_pEquipment))
            for (CTreeNode* device : session_tree::SubNodes(category))
            {
                if (!dynamic_cast<CDevice*>(device) || sRelativePath(device).IsEmpty())
                    continue;
                CTreeNode* library = pGetLibraryCounterpart(device, resources);
                if (!library)
                    Record(device, orphanNames, orphanNodes);
                else if (!library->bIsEqual(*device))
                {
                    Record(device, mismatchNames, mismatchNodes);
                    // The library holds the number under another name (a
                    // device made after the test's was deleted, or renamed):
                    // the entry names both.
                    if (library->sGetName() != device->sGetName())
                        if (const CString both = sGetMessageText(
                                IDS_MISMATCH_OTHER_DEVICE, device->sGetNameAndNumber().c_str(),
                                library->sGetNameAndNumber().c_str());
                            !both.IsEmpty())
                            mismatchNames.back() = both;
                }
                else if (category->RemoveSubNode(device))
                    delete device;
            }

    if (m_pPaths)
        for (CTreeNode* path : session_tree::SubNodes(m_pPaths))
        {
            if (dynamic_cast<CProxyNode*>(path))
            {
                // Paths missing from the library are not recorded.
                if (CProxyNode* link = pLinkWithCopy(path); link && settleLink(link, false))
                    session_tree::ReinsertNode(link);
                continue;
            }
            if (CTreeNode* library = pGetLibraryCounterpart(path, resources);
                library && !library->bIsEqual(*path))
                Record(path, mismatchNames, mismatchNodes);
        }

    if (CProxyNode* link = pLinkWithCopy(pGetAmbientLink()))
    {
        auto* copy = dynamic_cast<CSignalList*>(link->pGetEmbeddedResource());
        auto* library = dynamic_cast<CSignalList*>(link->pGetLinkedNode(resources));
        if (copy && library)
        {
            if (!library->bIsEqual(*copy, true))
                Record(link, mismatchNames, mismatchNodes);
            else // the copy is the test's own signal list: kept
                link->SetEmbeddedResource(nullptr, false);
        }
    }
}

void CSession::WalkListedResources(const std::vector<CTreeNode*>& nodes,
                                   const std::function<void(CTreeNode*)>& limitLineLink,
                                   const std::function<void(CTreeNode*)>& device,
                                   const std::function<void(CTreeNode*)>& path)
{
    if (m_pLimitLines)
        for (CTreeNode* node : session_tree::SubNodes(m_pLimitLines))
        {
            if (nodes.empty())
                return;
            if (dynamic_cast<CProxyNode*>(node))
                limitLineLink(node);
            else
                for (CTreeNode* sub : session_tree::SubNodes(node))
                    limitLineLink(sub);
        }
    if (m_pEquipment)
        for (CTreeNode* category : session_tree::SubNodes(m_pEquipment))
            for (CTreeNode* node : session_tree::SubNodes(category))
            {
                if (nodes.empty())
                    return;
                device(node);
            }
    if (m_pPaths)
        for (CTreeNode* node : session_tree::SubNodes(m_pPaths))
        {
            if (nodes.empty())
                return;
            path(node);
        }
}

bool CSession::bMoveToLibrary(CTreeNode* node, const CString& resourcePath,
                              CMeasurementResources* resources)
{
    const CString folderPath =
        session_tree::sAfterFirstCaret(session_tree::sParentPath(resourcePath));
    CTreeNode* folder =
        folderPath.IsEmpty() ? nullptr : resources->CTreeNode::pGetNodeFromPath(folderPath, 0, 0);
    // The node leaves the test whole or not at all: the library takes a
    // copy first, and the test lets go of its node only once the library's
    // write of it held.
    if (!folder || node->bChangeRefused())
        return false;
    auto* link = dynamic_cast<CProxyNode*>(node);
    const CTreeNode* source = link ? link->pGetEmbeddedResource() : node;
    std::unique_ptr<CTreeNode> copy(source ? source->pClone() : nullptr);
    if (!copy)
        return false;
    copy->ClearOIDs();
    // A device keeps the number the test's links name it by (an orphan's is
    // free in the library; a copy put beside the library's device of its
    // number takes a new one).
    if (!folder->AddSubNodeAsIs(copy.get(), nullptr))
        return false;
    CTreeNode* added = copy.release(); // the library's folder owns it now
    CTreeNode* parent = node->pGetParent();
    if (parent && parent->RemoveSubNode(node))
        delete node;
    // The library told the test of its new node while the test still held
    // its own: the test takes it now, as it takes any node added.
    ResourceAdded(folder, added);
    return true;
}

void CSession::CopyResourcesToLibrary(CMeasurementResources* resources, std::vector<CString>& names,
                                      std::vector<CTreeNode*>& nodes)
{
    if (!resources || nodes.empty())
        return;

    // A write of the library that failed has been told: the test keeps
    // the rest, and the user is not told the same failure again.
    bool bFailed = false;
    const auto move = [&](CTreeNode* node, const CString& resourcePath)
    {
        if (bFailed)
            return;
        const CString folderPath =
            session_tree::sAfterFirstCaret(session_tree::sParentPath(resourcePath));
        const bool bFolder =
            !folderPath.IsEmpty() && resources->CTreeNode::pGetNodeFromPath(folderPath, 0, 0);
        bFailed = !bMoveToLibrary(node, resourcePath, resources) && bFolder;
    };
    // A listed link with a copy: the copy goes to the library in the link's
    // place there, and the link goes.
    auto moveLink = [&](CTreeNode* node)
    {
        CProxyNode* link = pLinkWithCopy(node);
        if (link && session_tree::bTakeListed(link, names, nodes))
            move(link, link->sGetResourcePath());
    };
    // A listed node of the test's own goes to the library at its own path.
    auto moveOwn = [&](CTreeNode* node)
    {
        if (session_tree::bTakeListed(node, names, nodes))
            move(node, node->sGetPathFromRoot());
    };

    WalkListedResources(nodes, moveLink, moveOwn,
                        [&](CTreeNode* path)
                        { dynamic_cast<CProxyNode*>(path) ? moveLink(path) : moveOwn(path); });

    if (nodes.empty() || bFailed)
        return;
    CProxyNode* link = pGetAmbientLink();
    if (!link || !m_pSignalList || link->pGetEmbeddedResource() != m_pSignalList ||
        !session_tree::bTakeListed(link, names, nodes))
        return;
    const CString folderPath =
        session_tree::sAfterFirstCaret(session_tree::sParentPath(link->sGetResourcePath()));
    CTreeNode* folder =
        folderPath.IsEmpty() ? nullptr : resources->CTreeNode::pGetNodeFromPath(folderPath, 0, 0);
    if (!folder || link->bChangeRefused())
        return;
    NODEPOS pos;
    CTreeNode* proto = folder->pGetFirstProtoSubNode(pos);
    std::unique_ptr<CTreeNode> clone(proto ? proto->pClone() : nullptr);
    auto* list = dynamic_cast<CSignalList*>(clone.get());
    if (!list)
        return;
    std::vector<CSignal*> ambients;
    std::vector<CSignal*> all;
    m_pSignalList->GetSignalListCopy(all);
    for (CSignal* signal : all)
        if (signal->bGetAmbient())
            ambients.push_back(signal);
        else
            delete signal;
    list->Insert(ambients, nullptr);
    list->SetName(link->sGetName());
    list->ClearOIDs();
    // The test lets go of its list only once the library holds the new one.
    if (!folder->AddSubNode(list, nullptr))
        return;
    clone.release(); // the library's folder owns it now
    link->SetEmbeddedResource(nullptr, false);
    if (link->pGetParent()->RemoveSubNode(link))
        delete link;
}
