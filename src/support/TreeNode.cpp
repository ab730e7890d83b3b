#include "support/TreeNode.h"

#include "persist/ClassRegistry.h"
#include "persist/Exception.h"
#include "support/TreeNodeViewClass.h"

#include <atomic>
#include <exception>
#include <memory>
#include <utility>

IMPLEMENT_DYNCREATE(CTreeNode, CNamedPersist)

namespace
{
// Flag values are stored in 32 bits.
constexpr unsigned long STORED_FLAG_BITS = 0xFFFFFFFFUL;

// The pieces of a '^'-separated path, empty pieces left out.
std::vector<CString> SplitPath(const CString& path)
{
    std::vector<CString> pieces;
    const std::string& text = path.str();
    std::size_t start = 0;
    while (start <= text.size())
    {
        std::size_t end = text.find('^', start);
        if (end == std::string::npos)
            end = text.size();
        if (end > start)
            pieces.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    return pieces;
}
} // namespace

CTreeNode::CTreeNode(bool basePart) : CNamedPersist(true)
{
    if (!basePart)
    {
        InitPersistence();
        CreateProps(false);
    }
}

CTreeNode::CTreeNode(const CTreeNode& other, bool basePart)
    : CNamedPersist(other, true), m_nIconID(other.m_nIconID), m_lFlags(other.m_lFlags),
      m_pViewClass(other.m_pViewClass)
{
    if (!basePart)
    {
        InitPersistence();
        CreateProps(false);
    }
}

CTreeNode& CTreeNode::operator=(const CTreeNode& other)
{
    if (this == &other)
        return *this;
    CNamedPersist::operator=(other);
    m_nIconID = other.m_nIconID;
    m_lFlags = other.m_lFlags;
    m_pViewClass = other.m_pViewClass;
    return *this;
}

CTreeNode::~CTreeNode() = default;

void CTreeNode::CreateProps(bool force)
{
    if (!force && iGetNumProps() != 0)
        return;
    CNamedPersist::CreateProps(true);
    AddProp("Icon Resource ID", &m_nIconID);
    // A class named by a file is taken only when it is a property view.
    AddProp("View Class", &m_pViewClass, VIEW_CLASS(CTreeNodeView));
    AddProp("Flags", &m_lFlags);
}

CTreeNode* CTreeNode::pClone() const
{
    try
    {
        return new CTreeNode(*this, false);
    }
    catch (const std::exception&) // construction failed: out of memory or our own failure
    {
        return nullptr;
    }
}

CTreeNode* CTreeNode::pCloneAsProto() const
{
    return pClone();
}

bool CTreeNode::operator==(const CTreeNode& other) const
{
    return CNamedPersist::operator==(other) && m_nIconID == other.m_nIconID &&
           m_pViewClass == other.m_pViewClass;
}

bool CTreeNode::bIsEqual(const CPersists& other) const
{
    const auto* node = dynamic_cast<const CTreeNode*>(&other);
    return node && *this == *node;
}

namespace
{
std::atomic<CTreeNode::ChangeWatch> g_changeWatch{nullptr};
std::atomic<CTreeNode::ChangeGate> g_changeGate{nullptr};
} // namespace

void CTreeNode::SetDirty(bool dirty, bool recurse)
{
    CNamedPersist::SetDirty(dirty, recurse);
    if (const ChangeWatch watch = g_changeWatch.load(); dirty && watch)
        watch(*this);
}

void CTreeNode::SetChangeWatch(ChangeWatch watch)
{
    g_changeWatch.store(watch);
}

void CTreeNode::SetChangeGate(ChangeGate gate)
{
    g_changeGate.store(gate);
}

bool CTreeNode::bChangeRefused() const
{
    const ChangeGate gate = g_changeGate.load();
    return gate && gate(*this, true);
}

bool CTreeNode::bChangeHeld() const
{
    const ChangeGate gate = g_changeGate.load();
    return gate && gate(*this, false);
}

void CTreeNode::SetName(const CString& name)
{
    const CString oldName = sGetName();
    if (!(oldName == name) && bChangeRefused())
        return;
    CNamedPersist::SetName(name);
    if (!(oldName == name))
        UpdateViewsNodeRenamed(nullptr, this, oldName);
}

void CTreeNode::SetViewRTClass(const CRuntimeClass* viewClass)
{
    if (viewClass == m_pViewClass)
        return;
    m_pViewClass = viewClass;
    SetDirty(true, false);
}

const CRuntimeClass* CTreeNode::pGetViewRTClass() const
{
    return m_pViewClass;
}

void CTreeNode::SetFlags(unsigned long flags)
{
    flags &= STORED_FLAG_BITS;
    if (flags == m_lFlags)
        return;
    m_lFlags = flags;
    SetDirty(true, false);
}

unsigned long CTreeNode::lGetFlags() const
{
    return m_lFlags;
}

void CTreeNode::SetIconRsrcID(unsigned int id, bool)
{
    if (id == m_nIconID)
        return;
    m_nIconID = id;
    SetDirty(true, false);
}

unsigned int CTreeNode::nGetIconRsrcID(bool) const
{
    return m_nIconID;
}

bool CTreeNode::bIsDefaultProto() const
{
    return (m_lFlags & FLAG_DEFAULT_PROTO) != 0;
}

void CTreeNode::SetDefaultProto(bool defaultProto)
{
    if (defaultProto == bIsDefaultProto())
        return;
    m_lFlags ^= FLAG_DEFAULT_PROTO;
    SetDirty(true, false);
}

bool CTreeNode::bShowEnabledState() const
{
    return true;
}

bool CTreeNode::bIsEnabled() const
{
    return (m_lFlags & FLAG_DISABLED) == 0;
}

void CTreeNode::Enable(bool enable)
{
    if (enable == bIsEnabled() || bChangeRefused())
        return;
    m_lFlags ^= FLAG_DISABLED;
    SetDirty(true, false);
    UpdateViewsNodeModified(nullptr, this, nullptr);
}

bool CTreeNode::bIsValid() const
{
    return (m_lFlags & FLAG_INVALID) == 0;
}

void CTreeNode::SetValid(bool valid)
{
    if (valid == bIsValid())
        return;
    m_lFlags ^= FLAG_INVALID;
    SetDirty(true, false);
    UpdateViewsNodeModified(nullptr, this, nullptr);
}

void CTreeNode::AddCommandsToMenu(CMenu&, CTreeNode*, CTreeNode*, CDB*) {}

bool CTreeNode::OnCommand(short, CTreeNode*, CTreeNodeCtrl*)
{
    return false;
}

bool CTreeNode::bCanAddSubNode(CTreeNode*)
{
    return false;
}

bool CTreeNode::AddSubNode(CTreeNode*, CTreeNode*)
{
    return true;
}

bool CTreeNode::AddSubNodeAsIs(CTreeNode* node, CTreeNode* before)
{
    return AddSubNode(node, before);
}

bool CTreeNode::RemoveSubNode(CTreeNode*)
{
    return true;
}

CTreeNode* CTreeNode::pGetFirstSubNode(NODEPOS& pos)
{
    pos = NODEPOS();
    return nullptr;
}

CTreeNode* CTreeNode::pGetNextSubNode(NODEPOS&)
{
    return nullptr;
}

CTreeNode* CTreeNode::pGetSubNode(CString name, unsigned int type, int number)
{
    const bool byNumber = type != 0 && number > 0;
    NODEPOS pos;
    for (CTreeNode* node = pGetFirstSubNode(pos); node; node = pGetNextSubNode(pos))
    {
        if (byNumber ? (node->nGetType() == type && node->nGetNumber() == number)
                     : node->sGetName() == name)
            return node;
    }
    return nullptr;
}

CTreeNode* CTreeNode::pGetSubNode(const CTreeNode* wanted)
{
    NODEPOS pos;
    for (CTreeNode* node = pGetFirstSubNode(pos); node; node = pGetNextSubNode(pos))
    {
        if (node == wanted)
            return node;
    }
    return nullptr;
}

CTreeNode* CTreeNode::pGetNodeFromPath(CString path, unsigned int type, int number)
{
    const std::vector<CString> pieces = SplitPath(path);
    if (pieces.empty())
        return nullptr;
    std::size_t i = 0;
    if (pieces.size() > 1 && pieces.front() == sGetName())
        i = 1;
    CTreeNode* current = this;
    for (; i + 1 < pieces.size(); ++i)
    {
        current = current->pGetSubNode(pieces[i], 0, 0);
        if (!current)
            return nullptr;
    }
    current = current->pGetSubNode(pieces.back(), type, number);
    if (current && !current->bInMemory())
        current->Restore(pGetDB(), false, true);
    return current;
}

bool CTreeNode::ReplaceSubNode(CTreeNode*, CTreeNode*)
{
    return true;
}

bool CTreeNode::bCanMoveSubNodeUp(CTreeNode*)
{
    return true;
}

bool CTreeNode::bCanMoveSubNodeDown(CTreeNode*)
{
    return true;
}

bool CTreeNode::bMoveSubNodeUp(CTreeNode*)
{
    return false;
}

bool CTreeNode::bMoveSubNodeDown(CTreeNode*)
{
    return false;
}

bool CTreeNode::bAllowSubNodeNameEdit()
{
    return true;
}

bool CTreeNode::bSetSubNodeName(CTreeNode*, const CString&)
{
    return true;
}

void CTreeNode::SetParent(CTreeNode* parent)
{
    m_pParent = parent;
}

CTreeNode* CTreeNode::pGetParent() const
{
    return m_pParent;
}

CString CTreeNode::sGetPathFromRoot() const
{
    CString path = sGetName();
    for (const CTreeNode* ancestor = pGetParent(); ancestor; ancestor = ancestor->pGetParent())
        path = ancestor->sGetName() + "^" + path;
    return path;
}

bool CTreeNode::AddProtoSubNode(CTreeNode*)
{
    return false;
}

bool CTreeNode::RemoveProtoSubNode(CTreeNode*)
{
    return false;
}

CTreeNode* CTreeNode::pGetFirstProtoSubNode(NODEPOS& pos)
{
    pos = NODEPOS();
    return nullptr;
}

CTreeNode* CTreeNode::pGetNextProtoSubNode(NODEPOS&)
{
    return nullptr;
}

CTreeNode* CTreeNode::pGetProtoSubNode(const CString&)
{
    return nullptr;
}

CTreeNode* CTreeNode::pGetProtoSubNode(int)
{
    return nullptr;
}

void CTreeNode::RestoreProtoSubNodesShallow(CDB*, bool) {}

// The operations passed to the parent never fail their caller: a root that
// cannot answer (out of memory, a failure of ours) leaves the node without a
// database, view or client, as a node without a parent is. Anything else, a
// run's stop request above all, passes.
CDB* CTreeNode::pGetDB() const
{
    try
    {
        return m_pParent ? m_pParent->pGetDB() : nullptr;
    }
    catch (const std::exception&) // see above
    {
        return nullptr;
    }
}

void CTreeNode::RestoreSubNodesShallow(CDB*, bool) {}

void CTreeNode::AddView(CMessageTarget* view)
{
    try
    {
        if (m_pParent)
            m_pParent->AddView(view);
    }
    catch (const std::exception&) // see above
    {
    }
}

void CTreeNode::RemoveView(CMessageTarget* view)
{
    try
    {
        if (m_pParent)
            m_pParent->RemoveView(view);
    }
    catch (const std::exception&) // see above
    {
    }
}

void CTreeNode::MessageAllViews(const CMessageTarget* sender, UINT message, WPARAM wParam,
                                LPARAM lParam) const
{
    try
    {
        if (m_pParent)
            m_pParent->MessageAllViews(sender, message, wParam, lParam);
    }
    catch (const std::exception&) // see above
    {
    }
}

void CTreeNode::AddClient(CResourceClient* client)
{
    try
    {
        if (m_pParent)
            m_pParent->AddClient(client);
    }
    catch (const std::exception&) // see above
    {
    }
}

void CTreeNode::RemoveClient(CResourceClient* client)
{
    try
    {
        if (m_pParent)
            m_pParent->RemoveClient(client);
    }
    catch (const std::exception&) // see above
    {
    }
}

void CTreeNode::GetClients(std::vector<CResourceClient*>& clients) const
{
    try
    {
        if (m_pParent)
            m_pParent->GetClients(clients);
    }
    catch (const std::exception&) // see above
    {
    }
}

// A notification never fails the change it tells of. Each view (through the
// root's view set) and each client is told on its own, and a failure of one
// is swallowed so that the others still hear of the change: one that missed
// a deletion would keep a pointer to the deleted node. Anything else than a
// failure, a run's stop request above all, passes and ends the notification.
template <class F> void CTreeNode::TellClients(const CNodeSender& sender, F tell) const
{
    auto tellOne = [&](CResourceClient* client)
    {
        if (!client || client == sender.pGetClient())
            return;
        try
        {
            tell(client);
        }
        catch (const std::exception&) // see above
        {
        }
    };
    tellOne(pGetOwner());
    std::vector<CResourceClient*> clients;
    GetClients(clients);
    for (CResourceClient* client : clients)
        tellOne(client);
}

void CTreeNode::UpdateViewsNodeRenamed(CNodeSender sender, CTreeNode* node,
                                       const CString& oldName) const
{
    try
    {
        MessageAllViews(sender.pGetView(), WM_TREENODE_RENAMED, reinterpret_cast<WPARAM>(&oldName),
                        reinterpret_cast<LPARAM>(this));
        TellClients(sender,
                    [&](CResourceClient* client) { client->ResourceRenamed(node, oldName); });
    }
    catch (const std::exception&) // see above
    {
    }
}

void CTreeNode::UpdateViewsNodeModified(CNodeSender sender, CTreeNode* node,
                                        CTreeNode* second) const
{
    try
    {
        TREENODE_PAIR record(node, second ? second : node);
        MessageAllViews(sender.pGetView(), WM_TREENODE_MODIFIED, 0,
                        reinterpret_cast<LPARAM>(&record));
        TellClients(sender, [&](CResourceClient* client) { client->ResourceModified(node); });
    }
    catch (const std::exception&) // see above
    {
    }
}

void CTreeNode::UpdateViewsNodeAdded(CNodeSender sender, CTreeNode* parent, CTreeNode* node) const
{
    try
    {
        TREENODE_PAIR record(parent, node);
        MessageAllViews(sender.pGetView(), WM_TREENODE_ADDED, 0, reinterpret_cast<LPARAM>(&record));
        TellClients(sender, [&](CResourceClient* client) { client->ResourceAdded(parent, node); });
    }
    catch (const std::exception&) // see above
    {
    }
}

void CTreeNode::UpdateViewsNodeDeleted(CNodeSender sender, CTreeNode* node) const
{
    try
    {
        MessageAllViews(sender.pGetView(), WM_TREENODE_DELETED, 0, reinterpret_cast<LPARAM>(node));
        TellClients(sender, [&](CResourceClient* client) { client->ResourceDeleted(node); });
    }
    catch (const std::exception&) // see above
    {
    }
}

void CTreeNode::SetOwner(CResourceClient* owner)
{
    m_pOwner = owner;
}

CResourceClient* CTreeNode::pGetOwner() const
{
    return m_pOwner;
}

void CTreeNode::SetExpanded(int expanded)
{
    m_nExpanded = expanded;
}

int CTreeNode::GetExpanded() const
{
    return m_nExpanded;
}

void CTreeNode::Save(CDB* db, bool release, bool force)
{
    if (!db)
        db = pGetDB();
    if (!db)
        return;
    CNamedPersist::Save(db, release, force);
}

namespace
{
thread_local int t_nTakingOutsideChanges = 0;
} // namespace

CTreeNode::CTakingOutsideChanges::CTakingOutsideChanges()
{
    ++t_nTakingOutsideChanges;
}

CTreeNode::CTakingOutsideChanges::~CTakingOutsideChanges()
{
    --t_nTakingOutsideChanges;
}

bool CTreeNode::bTakingOutsideChanges()
{
    return t_nTakingOutsideChanges > 0;
}

void CTreeNode::TakeOutsideChanges()
{
    if (m_pParent)
        m_pParent->TakeOutsideChanges();
}

namespace
{
// The top of the node's tree: the write is answered there, so that it ends
// where it began although the take of another program's changes took the
// node (or a folder above it) out of its tree meanwhile.
CTreeNode& TopOf(CTreeNode& node)
{
    CTreeNode* top = &node;
    while (CTreeNode* parent = top->pGetParent())
        top = parent;
    return *top;
}
} // namespace

bool CTreeNode::bWrite(const std::function<void()>& write, const CTreeNode* pAsRead)
{
    return TopOf(*this).bWriteAtTop(*this, write, pAsRead);
}

bool CTreeNode::bWriteAtTop(CTreeNode& node, const std::function<void()>& write, const CTreeNode*)
{
    if (node.bChangeRefused())
        return false;
    write();
    return true;
}

bool CTreeNode::bTakeStoredCopy(CDB* db, const CTreeNode* pAsRead)
{
    // Library nodes are written at each change, so what differs from the
    // stored rows here is another program's change (a pane's edits stay in
    // the pane until it writes them; the write of a pane compares the rows
    // with the copy the pane showed, pAsRead, as the node holds its values).
    const std::unique_ptr<CTreeNode> stored = pReadStoredCopy(db, false);
    if (!stored)
        return false;
    if (pAsRead ? pAsRead->bIsEqual(*stored) : bHoldsAsStored(db, *stored))
        return false;
    const CString oldName = sGetName();
    ReadAgain(db);
    ++m_nOutsideReloads;
    const CTakingOutsideChanges taking;
    if (!(oldName == sGetName()))
        UpdateViewsNodeRenamed(nullptr, this, oldName);
    UpdateViewsNodeModified(nullptr, this, nullptr);
    return true;
}

bool CTreeNode::bHoldsAsStored(CDB* db, const CTreeNode& stored)
{
    // What this node has not read yet (a node read shallowly) it reads now,
    // so that only what it holds is compared. A part it can no longer read
    // (another program stored it anew, under other identifiers) is a
    // change: the node is read again whole.
    try
    {
        RestoreNotInMemory(db);
    }
    catch (const CException&) // see above
    {
        return false;
    }
    return bIsEqual(stored);
}

void CTreeNode::ReadAgain(CDB* db)
{
    // Every part, its tables' rows included, is read from the node's row
    // down, by the identifiers stored now.
    SetInMemory(false);
    Restore(db, false, false);
    SetDirty(false, true);
}

std::unique_ptr<CTreeNode> CTreeNode::pReadStoredCopy(CDB* db, bool ownRowOnly) const
{
    if (!db || GetOID().IsEmpty() || !bInMemory())
        return nullptr;
    std::unique_ptr<CPersists> made(CClassRegistry::pCreateObject(GetClassNameA()));
    auto* node = dynamic_cast<CTreeNode*>(made.get());
    if (!node)
        return nullptr;
    made.release();
    std::unique_ptr<CTreeNode> stored(node);
    stored->SetOID(GetOID());
    stored->SetInMemory(false);
    if (ownRowOnly)
        stored->CTreeNode::Restore(db, false, true);
    else
        stored->Restore(db, false, false);
    if (!stored->bInMemory())
        return nullptr;
    return stored;
}

void CTreeNode::Restore(CDB* db, bool lock, bool shallow)
{
    if (!db)
        db = pGetDB();
    if (!db)
        return;
    CNamedPersist::Restore(db, lock, shallow);
}
