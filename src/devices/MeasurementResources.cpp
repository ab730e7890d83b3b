#include "devices/MeasurementResources.h"

#include "devices/ProxyNode.h"
#include "persist/DB.h"
#include "persist/Exception.h"
#include "platform/ResourceStrings.h"
#include "toolwell/MessageFunctions.h"

#include <algorithm>
#include <atomic>

IMPLEMENT_DYNCREATE(CMeasurementResources, CFolder)

namespace
{
constexpr unsigned int IDS_LIBRARY_READ_FAILED = 4825; // "Error:"
std::atomic<CMeasurementResources::TakeGate> g_takeGate{nullptr};
std::atomic<CMeasurementResources::WriteHook> g_sharedWriteHook{nullptr};
} // namespace

void CMeasurementResources::SetTakeGate(TakeGate gate)
{
    g_takeGate.store(gate);
}

void CMeasurementResources::SetSharedWriteHook(WriteHook hook)
{
    g_sharedWriteHook.store(hook);
}

bool CMeasurementResources::bBeginSharedWrite()
{
    bool begun = false;
    const TakeGate gate = g_takeGate.load();
    if (m_pDB && !m_bTakingChanges && m_pDB->nGetFunctionCallDepth() == 0 &&
        !m_pDB->bInTransaction() && (!gate || gate()))
    {
        // A lock not had now (another program writes for longer than the
        // engine waits, or the file is read-only) is met again by the write,
        // which tells it.
        try
        {
            m_pDB->BeginTrans();
            begun = true;
        }
        catch (const CException&) // see above
        {
        }
    }
    try
    {
        TakeOutsideChanges();
        if (const WriteHook hook = g_sharedWriteHook.load(); begun && hook)
            hook();
    }
    catch (...) // the write is undone, and the failure passes on as it came
    {
        if (begun)
        {
            // A rollback that fails (the engine ended the transaction and
            // undid it itself) must not take the place of the failure that
            // is passing: that one is what the caller tells, or a stop.
            try
            {
                EndSharedWrite(false);
            }
            catch (const CException&) // the transaction is undone either way
            {
            }
        }
        throw;
    }
    return begun;
}

void CMeasurementResources::EndSharedWrite(bool commit)
{
    // The transaction's end tells a failure that ended it meanwhile.
    if (!m_pDB)
        return;
    if (commit)
        m_pDB->CommitTrans();
    else
        m_pDB->Rollback();
}

CMeasurementResources::CMeasurementResources(bool basePart) : CFolder(true)
{
    m_pTestSetups = new CFolder(false);
    m_pTestSetups->SetName(resource_strings::Load(IDS_TEST_SETUPS).value_or("Test Setups"));
    m_pTestSetups->SetParent(this);
    if (!basePart)
    {
        InitPersistence();
        CreateProps(false);
    }
}

CMeasurementResources::~CMeasurementResources()
{
    m_pDB = nullptr;
    try
    {
        NODEPOS pos;
        for (CTreeNode* node = pGetFirstSubNode(pos); node; node = pGetNextSubNode(pos))
            UpdateViewsNodeDeleted(nullptr, node);
        UpdateViewsNodeDeleted(nullptr, this);
    }
    catch (const std::exception&) // the library goes whatever a view makes of it
    {
    }
    m_views.clear();
    m_clients.clear();
    delete m_pTestSetups;
}

void CMeasurementResources::CreateProps(bool force)
{
    if (!force && iGetNumProps() != 0)
        return;
    CFolder::CreateProps(true);
    AddProp("Test Setups", &m_pTestSetups, false);
}

void CMeasurementResources::Save(CDB* db, bool release, bool force)
{
    CTreeNode::Save(db, release, force);
    if (db && db != m_pDB)
    {
        m_pDB = db;
        m_nOthersCommits = db->nOthersCommits();
    }
}

void CMeasurementResources::Restore(CDB* db, bool lock, bool shallow)
{
    if (db && db != m_pDB)
        m_nOthersCommits = db->nOthersCommits();
    CFolder::Restore(db, lock, shallow);
    if (db)
        m_pDB = db;
    if (m_pTestSetups)
        m_pTestSetups->SetParent(this);
}

void CMeasurementResources::TakeOutsideChanges()
{
    // Not inside an operation of the library's database: what it reads and
    // writes is of the tree as it stands.
    if (!m_pDB || m_bTakingChanges || m_pDB->nGetFunctionCallDepth() > 0)
        return;
    if (const TakeGate gate = g_takeGate.load(); gate && !gate())
        return;
    const std::int64_t commits = m_pDB->nOthersCommits();
    if (commits < 0 || commits == m_nOthersCommits)
        return;
    m_bTakingChanges = true;
    std::vector<CTreeNode*> left;
    try
    {
        TakeStoredTree(m_pDB, left);
        if (m_pTestSetups)
            m_pTestSetups->TakeStoredTree(m_pDB, left);
    }
    catch (const CException& e) // the tree stays as far as it took the file
    {
        ExceptionMessage(IDS_LIBRARY_READ_FAILED, &e, nullptr);
    }
    // A failure is told once; what a later commit of another program brings
    // is taken at the next call.
    m_nOthersCommits = commits;
    m_bTakingChanges = false;
    for (CTreeNode* node : left)
        m_left.emplace_back(node);
}

CDB* CMeasurementResources::pGetDB() const
{
    return m_pDB;
}

CFolder* CMeasurementResources::pGetTestSetups()
{
    if (m_pTestSetups && m_pDB && !m_pTestSetups->bInMemory())
        m_pTestSetups->Restore(m_pDB, false, true);
    return m_pTestSetups;
}

void CMeasurementResources::AddView(CMessageTarget* view)
{
    m_views.push_back(view);
}

void CMeasurementResources::RemoveView(CMessageTarget* view)
{
    std::erase(m_views, view);
}

void CMeasurementResources::MessageAllViews(const CMessageTarget* sender, UINT message,
                                            WPARAM wParam, LPARAM lParam) const
{
    const std::vector<CMessageTarget*> views = m_views;
    for (CMessageTarget* view : views)
    {
        if (view == sender)
            continue;
        // A view whose handler fails must not keep the change from the
        // others (one that missed a deletion would keep a dead pointer).
        // Anything but a failure, a run's stop request above all, passes.
        try
        {
            view->SendMessage(message, wParam, lParam);
        }
        catch (const std::exception&) // see above
        {
        }
    }
}

void CMeasurementResources::AddClient(const CResourceClient* client)
{
    m_clients.push_back(client);
}

void CMeasurementResources::RemoveClient(const CResourceClient* client)
{
    std::erase(m_clients, client);
}

void CMeasurementResources::GetClients(std::vector<CResourceClient*>& clients) const
{
    // Out of memory passes: a caller that told only some clients would not know.
    for (const CResourceClient* client : m_clients)
        clients.push_back(const_cast<CResourceClient*>(client));
}

CTreeNode* CMeasurementResources::pGetNodeFromPath(const CProxyNode* link)
{
    if (!link)
        return nullptr;
    CTreeNode* node =
        CTreeNode::pGetNodeFromPath(link->sGetResourcePath(), link->nGetType(), link->nGetNumber());
    if (node && m_pDB)
        node->Restore(m_pDB, false, false);
    return node;
}
