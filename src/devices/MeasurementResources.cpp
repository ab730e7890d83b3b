#include "devices/MeasurementResources.h"

#include "devices/ProxyNode.h"
#include "persist/DB.h"
#include "persist/Exception.h"
#include "platform/FlagScope.h"
#include "platform/ResourceStrings.h"
#include "toolwell/HeldMessages.h"
#include "toolwell/MessageFunctions.h"

#include <algorithm>

IMPLEMENT_DYNCREATE(CMeasurementResources, CFolder)

namespace
{
constexpr unsigned int IDS_ERROR = 4825;   // "Error:"
constexpr unsigned int IDS_UNREAD = 11302; // "%1 could not be read from the resource library ..."
} // namespace

bool CMeasurementResources::bWriteAtTop(CTreeNode& node, const std::function<void()>& write,
                                        const CTreeNode* pAsRead)
{
    // The gate is asked before anything is locked: its refusal is a box.
    if (node.bChangeRefused())
        return false;
    // A write inside the one under way is part of it; a library without a
    // file is written in memory only.
    if (m_bWriting || !m_pDB || !m_pDB->IsOpen())
    {
        write();
        return true;
    }
    std::unique_ptr<CException> failure;
    CString unread;
    bool bChangedElsewhere = false;
    std::vector<CMessageBoxRequest> held;
    {
        // Every other program waits while the write lock is held: a box
        // that only tells waits until the transaction has ended.
        CHeldMessages holding;
        const CFlagScope writing(m_bWriting);
        try
        {
            m_pDB->BeginTrans();
            try
            {
                // No other program commits between what the tree takes and
                // what it writes. A node whose change cannot be read is not
                // written over from an older copy: nothing is written.
                // A node that holds changes not written yet is compared with
                // the copy it was changed from.
                CTake take;
                take.pPassOver = pAsRead ? &node : nullptr;
                bTakeCommits(take);
                if (take.pFailure)
                    unread = take.sUnread;
                else if (pAsRead && node.bTakeStoredCopy(m_pDB, pAsRead))
                    bChangedElsewhere = true;
                else
                    write();
                if (!unread.IsEmpty() || bChangedElsewhere)
                    m_pDB->Rollback();
                else
                    m_pDB->CommitTrans();
            }
            catch (...) // the transaction is undone, the failure passes on as it came
            {
                if (m_pDB->bInTransaction())
                {
                    // A rollback that fails (the engine ended the
                    // transaction and undid it itself) must not take the
                    // place of the failure that is passing.
                    try
                    {
                        m_pDB->Rollback();
                    }
                    catch (const CException&) // undone either way
                    {
                    }
                }
                throw;
            }
        }
        catch (const CException& e)
        {
            failure = e.Clone();
        }
        held = holding.TakeHeld();
    }
    CHeldMessages::Show(held);
    if (!unread.IsEmpty())
    {
        ErrorMessage(IDS_UNREAD, nullptr, 0, unread.c_str());
        return false;
    }
    if (failure)
    {
        ExceptionMessage(IDS_ERROR, failure.get(), nullptr);
        return false;
    }
    return !bChangedElsewhere;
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
    if (!db || db == m_pDB)
        return;
    // The first save into a new file makes the library its root.
    if (db->GetRootOID().IsEmpty())
        db->SetRootOID(GetOID());
    m_nOthersCommits = db->nOthersCommits();
    Attach(db);
}

void CMeasurementResources::Restore(CDB* db, bool lock, bool shallow)
{
    if (db && db != m_pDB)
        m_nOthersCommits = db->nOthersCommits();
    CFolder::Restore(db, lock, shallow);
    Attach(db);
    if (m_pTestSetups)
        m_pTestSetups->SetParent(this);
}

void CMeasurementResources::Attach(CDB* db)
{
    if (!db || db == m_pDB)
        return;
    m_pDB = db;
    m_pDB->GuardWrites();
}

void CMeasurementResources::TakeOutsideChanges()
{
    // Not inside a write or an operation of the library's database: what
    // they read and write is of the tree as it stands.
    if (!m_pDB || m_bTakingChanges || m_bWriting || m_pDB->nGetFunctionCallDepth() > 0)
        return;
    CTake take;
    if (!bTakeCommits(take) || !take.pFailure)
        return;
    const std::int64_t commits = m_pDB->nOthersCommits();
    if (commits == m_nToldUnreadAt)
        return;
    m_nToldUnreadAt = commits;
    ErrorMessage(IDS_UNREAD, nullptr, 0, take.sUnread.c_str());
}

bool CMeasurementResources::bTakeCommits(CTake& take)
{
    const std::int64_t commits = m_pDB->nOthersCommits();
    if (commits < 0 || commits == m_nOthersCommits || m_bTakingChanges)
        return false;
    {
        const CFlagScope taking(m_bTakingChanges);
        TakeStoredTree(m_pDB, take);
        if (m_pTestSetups)
            m_pTestSetups->TakeStoredTree(m_pDB, take);
    }
    for (CTreeNode* node : take.left)
        m_left.emplace_back(node);
    // The tree agrees with the file only once every node took it: a node
    // passed over under a run, or one that could not be read, takes it at
    // the next call.
    if (!take.pFailure && !take.bPassedOver)
        m_nOthersCommits = commits;
    return true;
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
