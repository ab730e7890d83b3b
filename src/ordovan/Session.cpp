#include "ordovan/Session.h"

#include "devices/MeasurementResources.h"
#include "devices/ProxyNode.h"
#include "devices/TestResourceFolder.h"
#include "ordovan/CompositeTrace.h"
#include "ordovan/Process.h"
#include "ordovan/RunGate.h"
#include "ordovan/Sequence.h"
#include "ordovan/SessionTree.h"
#include "ordovan/Signal.h"
#include "ordovan/SignalList.h"
#include "ordovan/SignalListFile.h"
#include "ordovan/TestSetup.h"
#include "persist/DB.h"
#include "persist/DBMethodGuard.h"
#include "persist/EMCException.h"
#include "persist/RecordLock.h"
#include "platform/FlagScope.h"
#include "platform/Messages.h"
#include "platform/ResourceStrings.h"
#include "support/LimitLine.h"
#include "toolwell/AppAccess.h"
#include "toolwell/MessageFunctions.h"

#include <algorithm>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <new>
#include <set>
#include <thread>

IMPLEMENT_DYNCREATE(CSession, CTreeNode)

namespace
{
// A text as loaded in the current language ("" when unknown).
CString sText(unsigned int id)
{
    return resource_strings::Load(id).value_or(CString());
}

// A node's dirty marks as a save's write left them.
struct WrittenMark
{
    CTreeNode* node;
    bool bDirty;    // its own mark
    bool bAllClean; // it and everything it holds
};

// Notes the marks of what giving back a save's copies touches (each listed
// node and its parent), into the room made for them before the write.
void NoteWrittenMarks(const std::vector<CTreeNode*>& nodes, std::vector<WrittenMark>& marks)
{
    for (CTreeNode* node : nodes)
        for (CTreeNode* touched : {node, node->pGetParent()})
            if (touched && marks.size() < marks.capacity())
                marks.push_back(
                    WrittenMark{touched, touched->IsDirty(false), !touched->IsDirty(true)});
}

// Puts the marks back: a node written is as clean as its row (an undone
// operation marks it dirty again), and a folder written whole stays so
// although its list of nodes saw a node leave and come back.
void PutBackWrittenMarks(const std::vector<WrittenMark>& marks)
{
    for (const WrittenMark& mark : marks)
        mark.node->SetDirty(mark.bDirty && !mark.bAllClean, mark.bAllClean);
}
} // namespace

std::vector<CTreeNode*> session_tree::SubNodes(CTreeNode* node)
{
    std::vector<CTreeNode*> nodes;
    if (!node)
        return nodes;
    NODEPOS pos;
    for (CTreeNode* sub = node->pGetFirstSubNode(pos); sub; sub = node->pGetNextSubNode(pos))
        nodes.push_back(sub);
    return nodes;
}

CString session_tree::sAfterFirstCaret(const CString& path)
{
    const int caret = path.Find('^');
    return caret < 0 ? CString() : path.Mid(caret + 1);
}

CTreeNode* session_tree::pNextSibling(CTreeNode* parent, CTreeNode* node)
{
    const std::vector<CTreeNode*> nodes = session_tree::SubNodes(parent);
    auto it = std::find(nodes.begin(), nodes.end(), node);
    if (it == nodes.end() || std::next(it) == nodes.end())
        return nullptr;
    return *std::next(it);
}

void session_tree::ReinsertNode(CTreeNode* node)
{
    CTreeNode* parent = node ? node->pGetParent() : nullptr;
    if (!parent)
        return;
    CTreeNode* before = session_tree::pNextSibling(parent, node);
    if (parent->RemoveSubNode(node))
        parent->AddSubNode(node, before);
}

bool session_tree::bTakeListed(CTreeNode* node, std::vector<CString>& names,
                               std::vector<CTreeNode*>& nodes)
{
    auto it = std::find(nodes.begin(), nodes.end(), node);
    if (it == nodes.end())
        return false;
    const auto index = std::distance(nodes.begin(), it);
    nodes.erase(it);
    if (index < static_cast<std::ptrdiff_t>(names.size()))
        names.erase(names.begin() + index);
    return true;
}

void session_tree::DropEmbeddedCopy(CProxyNode* link)
{
    CTreeNode* copy = link->pGetEmbeddedResource();
    if (!copy)
        return;
    if (link->SetEmbeddedResource(nullptr, false))
        delete copy;
}

CString session_tree::sParentPath(const CString& path)
{
    const int caret = path.ReverseFind('^');
    return caret > 0 ? path.Left(caret) : CString();
}

void session_tree::SendToMainWindow(UINT message)
{
    if (IApplication* app = pGetApp())
        if (CMessageTarget* mainWnd = app->pGetMainWnd())
            mainWnd->SendMessage(message, 0, 0);
}

CSession::CSession(bool basePart) : CTreeNode(true)
{
    m_strActiveRunSel = sText(IDS_TEST_SEQUENCE);
    m_CreatedTime = COleDateTime::GetCurrentTime();
    m_ModifiedTime = m_CreatedTime;
    m_pSignalList = new CSignalList(false);
    m_pUndoMgr = new CUndoManager();
    ShareDataLock();
    if (!basePart)
    {
        InitPersistence();
        CreateProps(false);
    }
}

CSession::~CSession()
{
    // The worker uses the test (views, run events, traces): it ends first.
    if (m_pSequence)
        m_pSequence->StopAndWait();
    if (m_pResources)
        m_pResources->RemoveClient(this);
    try
    {
        CProxyNode* link = pGetAmbientLink();
        if (link && m_pSignalList && link->pGetEmbeddedResource() == m_pSignalList)
            link->SetEmbeddedResource(nullptr, false);
    }
    catch (const std::exception&) // the folder could not be read: nothing embeds the list then
    {
    }
    m_children.clear();
    for (CTestResourceFolder** folder :
         {&m_pEquipment, &m_pPaths, &m_pLimitLines, &m_pAmbientLists})
    {
        delete *folder;
        *folder = nullptr;
    }
    delete m_pSequence;
    m_pSequence = nullptr;
    for (CProcess** process :
         {&m_pInteractiveCompositeSweep, &m_pInteractiveMeasure, &m_pInteractiveReport,
          &m_pInteractiveTraceToList, &m_pInteractiveRosteless, &m_pInteractiveGraphProcess})
    {
        delete *process;
        *process = nullptr;
    }
    for (CCompositeTrace* trace : m_CompositeTraces)
        delete trace;
    m_CompositeTraces.clear();
    delete m_pSignalList;
    m_pSignalList = nullptr;
    delete m_pUndoMgr;
    m_pUndoMgr = nullptr;
    delete m_pDB;
    m_pDB = nullptr;
}

void CSession::CreateProps(bool force)
{
    if (!force && iGetNumProps() != 0)
        return;
    CTreeNode::CreateProps(true);
    AddProp("Setup Name", &m_strSetupName);
    AddProp("Operator Name", &m_strOperatorName);
    AddProp("Test Name", &m_strTestName);
    AddProp("Customer Name", &m_strCustomerName);
    AddProp("EUT Description", &m_strEUTDescription);
    AddProp("Project Number", &m_strProjectNumber);
    AddProp("Notes", &m_strNotes);
    AddProp("Created Time", &m_CreatedTime);
    AddProp("Modified Time", &m_ModifiedTime);
    AddProp("Paths", &m_pPaths, false);
    AddProp("Limit Lines", &m_pLimitLines, false);
    AddProp("Ambient Lists", &m_pAmbientLists, false);
    AddProp("Sequence", &m_pSequence, false);
    AddProp("Interactive Composite Sweep", &m_pInteractiveCompositeSweep, false);
    AddProp("Interactive Measure", &m_pInteractiveMeasure, false);
    AddProp("Interactive Report", &m_pInteractiveReport, false);
    AddProp("Interactive Trace to List", &m_pInteractiveTraceToList, false);
    AddProp("Interactive List Process", &m_pInteractiveRosteless, false);
    AddProp("Interactive Graph Process", &m_pInteractiveGraphProcess, false);
    AddProp("Composite Traces", &m_CompositeTraces);
    AddProp("Signal List", &m_pSignalList, false);
    AddProp("Active Path Name", &m_strActivePathName);
    AddProp("Snapshots", &m_Snapshots);
    AddProp("Active Run Selection", &m_strActiveRunSel);
    AddProp("Equipment", &m_pEquipment, false);
    AddProp("Show Header", &m_bShowHeader);
    AddProp("Tune Settings", &m_TuneSettings);
    AddProp("Percent of Freq Uncert", &m_fPercentFreqUncert);
}

// ---------------------------------------------------------------------------
// Links to the application

void CSession::SetMainFrame(CMessageTarget* mainFrame)
{
    m_pMainFrame = mainFrame;
    m_pListView = ::pGetListView();
    m_pGraphView = ::pGetGraphView();
}

void CSession::SetResources(CMeasurementResources* resources)
{
    if (m_pResources)
        m_pResources->RemoveClient(this);
    // Null detaches the test from its library, which may go away afterwards.
    m_pResources = resources;
    // Out of memory here passes to the caller: a test that silently missed
    // the library's changes would be worse.
    if (m_pResources)
        m_pResources->AddClient(this);
}

// ---------------------------------------------------------------------------
// Header and other fields

template <class T> void CSession::SetValue(T& member, const T& value)
{
    if (member == value)
        return;
    SetDirty(true, false);
    member = value;
}

void CSession::SetSetupName(const CString& name)
{
    SetValue(m_strSetupName, name);
}

void CSession::SetOperatorName(const CString& name)
{
    SetValue(m_strOperatorName, name);
}

void CSession::SetTestName(const CString& name)
{
    SetValue(m_strTestName, name);
}

void CSession::SetCustomerName(const CString& name)
{
    SetValue(m_strCustomerName, name);
}

void CSession::SetEUTDescription(const CString& description)
{
    SetValue(m_strEUTDescription, description);
}

void CSession::SetProjectNumber(const CString& number)
{
    SetValue(m_strProjectNumber, number);
}

void CSession::SetNotes(const CString& notes)
{
    SetValue(m_strNotes, notes);
}

void CSession::SetCreatedDateTime(const COleDateTime& time)
{
    SetValue(m_CreatedTime, time);
}

void CSession::SetModifiedDateTime(const COleDateTime& time)
{
    SetValue(m_ModifiedTime, time);
}

void CSession::SetShowHeader(bool show)
{
    SetValue(m_bShowHeader, show);
}

void CSession::SetTuneSettings(const CTuneSettings& settings)
{
    // Settings stored as they were (the options sheet's OK stores them
    // whatever changed) leave the test unmodified.
    if (!m_TuneSettings.bSameSettings(settings))
        m_TuneSettings = settings;
}

void CSession::SetPercentFreqUncert(float percent)
{
    m_fPercentFreqUncert = percent;
    SetDirty(true, false);
}

CString CSession::sGetActivePath() const
{
    if (!m_strActivePathName.IsEmpty() || !m_pPaths)
        return m_strActivePathName;
    try
    {
        NODEPOS pos;
        if (CTreeNode* first = m_pPaths->pGetFirstSubNode(pos))
            return first->sGetName();
    }
    catch (const std::exception&) // the folder could not be read: the stored name stands
    {
    }
    return m_strActivePathName;
}

void CSession::SetActivePath(const CString& name, bool notify)
{
    // A run measures on the path it started with: only its worker changes
    // it while the run is active.
    if (name != m_strActivePathName && run_gate::bRefuseChange(*this, EDIT_TEST))
        return;
    SetValue(m_strActivePathName, name);
    if (notify)
        session_tree::SendToMainWindow(WM_ACTIVE_PATH_CHANGED);
}

const CTreeNode* CSession::pGetPaths() const
{
    return m_pPaths;
}

void CSession::ShareDataLock()
{
    if (m_pSignalList)
        m_pSignalList->SetLock(&m_DataLock);
    std::vector<CCompositeTrace*> traces;
    {
        std::shared_lock lock(m_DataLock);
        traces.assign(m_CompositeTraces.begin(), m_CompositeTraces.end());
    }
    for (CCompositeTrace* trace : traces)
        if (trace)
            trace->SetLock(&m_DataLock);
}

// ---------------------------------------------------------------------------
// Folders and processes

void CSession::SetChild(CHILD_KEY key, CTreeNode* node)
{
    node->SetParent(this);
    m_children[key] = node;
}

template <class T> void CSession::ReplaceChild(T*& member, CHILD_KEY key, T* node)
{
    if (!node || node == member)
        return;
    SetDirty(true, false);
    if (member)
    {
        // Views and clients of the tree (the merged tree of library and
        // test among them) drop the old child before it is deleted, and take
        // up the new one, so none keeps a pointer to a deleted node.
        UpdateViewsNodeDeleted(nullptr, member);
        m_children.erase(key);
        delete member;
    }
    member = node;
    SetChild(key, node);
    UpdateViewsNodeAdded(nullptr, this, node);
}

void CSession::SetLimitLines(CTestResourceFolder* folder)
{
    ReplaceChild(m_pLimitLines, CHILD_LIMIT_LINES, folder);
}

void CSession::SetEquipment(CTestResourceFolder* folder)
{
    ReplaceChild(m_pEquipment, CHILD_EQUIPMENT, folder);
}

void CSession::SetPaths(CTestResourceFolder* folder)
{
    ReplaceChild(m_pPaths, CHILD_PATHS, folder);
}

void CSession::SetAmbientLists(CTestResourceFolder* folder)
{
    ReplaceChild(m_pAmbientLists, CHILD_AMBIENT_LISTS, folder);
}

void CSession::SetSequence(CSequence* sequence)
{
    ReplaceChild(m_pSequence, CHILD_SEQUENCE, sequence);
}

void CSession::SetProcess(CProcess*& member, CProcess* process)
{
    if (!process || process == member)
        return;
    std::unique_ptr<CProcess> replaced(member);
    member = process;
    if (!m_pSequence)
        return;
    // The sequence runs the test's process of that role from now on; a run
    // that may still execute the replaced one keeps it until it has ended.
    if (replaced && m_pSequence->pGetInteractiveProcess() == replaced.get())
        m_pSequence->SetInteractiveProcess(process);
    m_pSequence->DeleteAfterRun(std::move(replaced));
}

void CSession::SetInteractiveCompositeSweep(CProcess* process)
{
    SetProcess(m_pInteractiveCompositeSweep, process);
}

void CSession::SetInteractiveMeasure(CProcess* process)
{
    SetProcess(m_pInteractiveMeasure, process);
}

void CSession::SetInteractiveReport(CProcess* process)
{
    SetProcess(m_pInteractiveReport, process);
}

void CSession::SetInteractiveTraceToList(CProcess* process)
{
    SetProcess(m_pInteractiveTraceToList, process);
}

void CSession::SetInteractiveRosteless(CProcess* process)
{
    SetProcess(m_pInteractiveRosteless, process);
}

void CSession::SetInteractiveGraphProcess(CProcess* process)
{
    SetProcess(m_pInteractiveGraphProcess, process);
}

// ---------------------------------------------------------------------------
// Tree

bool CSession::bAllowSubNodeNameEdit()
{
    return false;
}

CTreeNode* CSession::pGetFirstSubNode(NODEPOS& pos)
{
    pos.nNext = 0;
    return pGetNextSubNode(pos);
}

CTreeNode* CSession::pGetNextSubNode(NODEPOS& pos)
{
    if (pos.nNext >= m_children.size())
        return nullptr;
    auto it = std::next(m_children.begin(), static_cast<std::ptrdiff_t>(pos.nNext));
    ++pos.nNext;
    return it->second;
}

void CSession::AddView(CMessageTarget* view)
{
    m_views.AddView(view);
}

void CSession::RemoveView(CMessageTarget* view)
{
    m_views.RemoveView(view);
}

void CSession::MessageAllViews(const CMessageTarget* sender, UINT message, WPARAM wParam,
                               LPARAM lParam) const
{
    if (m_bQuietTree && (message == WM_TREENODE_ADDED || message == WM_TREENODE_DELETED ||
                         message == WM_TREENODE_MODIFIED || message == WM_TREENODE_RENAMED))
        return;
    m_views.MessageAllViews(sender, message, wParam, lParam);
}

// ---------------------------------------------------------------------------
// Run control

bool CSession::bRunActive() const
{
    return m_pSequence && m_pSequence->bIsRunning();
}

void CSession::Start()
{
    m_bProcessAborting.store(false);
    if (!m_pSequence)
        return;
    if (!m_pSequence->bIsRunning())
    {
        ReadWhatARunReads();
        NoteLibraryReads();
    }
    m_pSequence->Start();
}

void CSession::ReadWhatARunReads()
{
    if (m_pDB)
    {
        RestoreNotInMemory(m_pDB);
        ShareDataLock();
    }
    CDB* libraryDB = m_pResources ? m_pResources->pGetDB() : nullptr;
    if (!libraryDB)
        return;
    // The links of the test resolve into the library: each linked node is
    // found and read whole now.
    std::function<void(CTreeNode*)> visit = [&](CTreeNode* node)
    {
        if (auto* link = dynamic_cast<CProxyNode*>(node); link && !link->pGetEmbeddedResource())
        {
            if (CTreeNode* linked = link->pGetLinkedNode(m_pResources))
                linked->RestoreNotInMemory(libraryDB);
            return;
        }
        NODEPOS pos;
        for (CTreeNode* sub = node->pGetFirstSubNode(pos); sub; sub = node->pGetNextSubNode(pos))
            visit(sub);
    };
    visit(this);
}

void CSession::Stop()
{
    if (m_pSequence)
        m_pSequence->Stop();
}

void CSession::Pause()
{
    if (m_pSequence)
        m_pSequence->Pause();
}

void CSession::SetInteractiveProcess(CProcess* process)
{
    if (!m_pSequence)
        return;
    m_pSequence->SetInteractiveProcess(process);
    CProcess* current = m_pSequence->pGetInteractiveProcess();
    CString target;
    if (current && current == m_pInteractiveCompositeSweep)
        target = sText(IDS_RUN_SWEEP);
    else if (current && current == m_pInteractiveMeasure)
        target = sText(IDS_RUN_MEASURE);
    else
        target = sText(IDS_TEST_SEQUENCE);
    SetValue(m_strActiveRunSel, target);
}

CProcess* CSession::pGetInteractiveProcess() const
{
    return m_pSequence ? m_pSequence->pGetInteractiveProcess() : nullptr;
}

void CSession::SetActiveRunSel(const CString& selection)
{
    SetValue(m_strActiveRunSel, selection);
    if (!m_pSequence)
        return;
    if (selection == sText(IDS_TEST_SEQUENCE))
        m_pSequence->SetInteractiveProcess(nullptr);
    else if (selection == sText(IDS_RUN_MEASURE))
        m_pSequence->SetInteractiveProcess(m_pInteractiveMeasure);
    else
        m_pSequence->SetInteractiveProcess(m_pInteractiveCompositeSweep);
}

// ---------------------------------------------------------------------------
// Persistence

CProxyNode* CSession::pGetAmbientLink() const
{
    if (!m_pAmbientLists)
        return nullptr;
    NODEPOS pos;
    return dynamic_cast<CProxyNode*>(m_pAmbientLists->pGetFirstSubNode(pos));
}

bool CSession::bHeldElsewhere(CDB* db) const
{
    CRecordLockFile* lockFile = db ? db->pGetLockFile() : nullptr;
    if (!lockFile || GetOID().IsEmpty() || db->FindRecordset(GetOID()))
        return false;
    const std::int64_t offset = CRecordLockFile::nOffsetOf(GetOID().GetValue());
    try
    {
        lockFile->Lock(offset, this);
        lockFile->Unlock(offset, this);
        return false;
    }
    catch (const CDaoException& e)
    {
        return CDB::bCheckLockingError(e);
    }
}

std::unique_lock<std::mutex> CSession::HoldRunStill(bool pausedRunToo) const
{
    std::unique_lock<std::mutex> hold;
    if (!m_pSequence)
        return hold;
    // A save command on this thread holds the run still already: a paused
    // run stays in its pause until that hold goes.
    if (m_runHolder == std::this_thread::get_id())
    {
        if (!pausedRunToo && m_pSequence->bIsRunning())
            throw CEMCException(sText(IDS_TEST_RUNNING));
        return hold;
    }
    hold = m_pSequence->HoldStill(pausedRunToo);
    if (!hold.owns_lock())
        throw CEMCException(sText(IDS_TEST_RUNNING));
    return hold;
}

CSession::CRunHold::CRunHold(const CSession& test, std::unique_lock<std::mutex> hold)
    : m_test(test), m_hold(std::move(hold))
{
    if (m_hold.owns_lock())
        m_test.m_runHolder = std::this_thread::get_id();
}

CSession::CRunHold::~CRunHold()
{
    if (m_hold.owns_lock())
        m_test.m_runHolder = std::thread::id();
}

CSession::CRunHold CSession::HoldRunStillForSave() const
{
    return CRunHold(*this, HoldRunStill(true));
}

void CSession::Save(CDB* db, bool release, bool force)
{
    // A working run changes the traces, the signals and its steps: refused.
    // A paused one is held still while the copies embedded for the file come
    // and go again: the test's own bookkeeping, past the run gate.
    const std::unique_lock<std::mutex> still = HoldRunStill(true);
    const run_gate::CBookkeeping bookkeeping;

    // One operation writes the test with what is embedded for the file; it
    // ends (its commit, with any wait for another program's read there)
    // once the test's tree is as it was, so that nothing seen meanwhile
    // shows what the file alone holds.
    CDB* target = db ? db : pGetDB();
    CDBMethodGuard guard(target, "Save Test");
    // What the save made for the file and took out of the tree again is the
    // save's: kept alive until the operation has ended (an undone one marks
    // the objects it wrote dirty again, these among them). Kept with the
    // operation before anything is made, so that nothing can fail after.
    auto made = std::make_shared<std::vector<std::unique_ptr<CTreeNode>>>();
    if (target)
        target->KeepUntilOperationEnds(
            [made](bool)
            {
                const run_gate::CBookkeeping again;
                made->clear();
            });

    // What the save embeds and gives back is its own: the views do not
    // hear it (they would take up, and write into the test, a state only
    // the file holds), on every road out of here.
    const CFlagScope quietTree(m_bQuietTree);

    // Resources embedded and devices cloned only for this save.
    std::vector<CString> names;
    std::vector<CTreeNode*> nodes;
    EmbedForSave(names, nodes);
    // Each node given back leaves the tree once at most: room is made now,
    // so that giving back cannot fail for want of it (not on the road of a
    // failed write either, whose failure is the one told).
    made->reserve(nodes.size());
    // The dirty marks of what giving back touches, room made now as well.
    std::vector<WrittenMark> marks;
    marks.reserve(2 * nodes.size());

    // The signal list is stored once, as the test's own.
    CProxyNode* ambientLink = pGetAmbientLink();
    const bool detached =
        ambientLink && m_pSignalList && ambientLink->pGetEmbeddedResource() == m_pSignalList;
    if (detached)
        ambientLink->SetEmbeddedResource(nullptr, false);

    // Once the rows are written, the tree is the test's again: the links
    // use the library, and the link of the own list is as the file holds
    // it (re-attaching marks it dirty; an undone operation marks it dirty
    // again as it was).
    const auto giveBack = [&]
    {
        NoteWrittenMarks(nodes, marks);
        DiscardEmbeddedResources(names, nodes, made.get());
        PutBackWrittenMarks(marks);
        if (detached)
        {
            const bool dirty = ambientLink->IsDirty(false);
            ambientLink->SetEmbeddedResource(m_pSignalList, false);
            ambientLink->SetDirty(dirty, false);
        }
    };
    try
    {
        CTreeNode::Save(db, release, force);
    }
    catch (...)
    {
        giveBack();
        throw;
    }
    giveBack();

    // The open test keeps its root locked, also in a file it was saved to anew.
    if (target && !GetOID().IsEmpty())
        bLock(target);
    if (target)
        target->MethodExit();
}

void CSession::EmbedForSave(std::vector<CString>& names, std::vector<CTreeNode*>& nodes)
{
    auto record = [&](CTreeNode* node)
    {
        names.push_back(node->sGetNameAndNumber());
        nodes.push_back(node);
    };
    auto recordLinkWithoutCopy = [&](CTreeNode* node)
    {
        auto* link = dynamic_cast<CProxyNode*>(node);
        if (link && !link->pGetEmbeddedResource())
        {
            record(link);
            return true;
        }
        return false;
    };

    if (m_pLimitLines)
    {
        for (CTreeNode* node : session_tree::SubNodes(m_pLimitLines))
            if (!recordLinkWithoutCopy(node))
                for (CTreeNode* sub : session_tree::SubNodes(node))
                    recordLinkWithoutCopy(sub);
        m_pLimitLines->EmbedResources(m_pResources);
    }

    if (m_pEquipment)
        for (CTreeNode* category : session_tree::SubNodes(m_pEquipment))
            for (CTreeNode* device : session_tree::SubNodes(category))
                device->SetTempTag(false);

    if (m_pPaths)
    {
        for (CTreeNode* path : session_tree::SubNodes(m_pPaths))
        {
            if (auto* link = dynamic_cast<CProxyNode*>(path))
            {
                recordLinkWithoutCopy(link);
                link->EmbedResource(m_pResources, false);
            }
            for (CTreeNode* sub : session_tree::SubNodes(path))
            {
                auto* deviceLink = dynamic_cast<CProxyNode*>(sub);
                if (!deviceLink)
                    continue;
                const CString relative =
                    session_tree::sAfterFirstCaret(deviceLink->sGetResourcePath());
                CTreeNode* device =
                    pGetNodeFromPath(relative, deviceLink->nGetType(), deviceLink->nGetNumber());
                if (!device && m_pResources)
                {
                    if (CTreeNode* libraryDevice = m_pResources->pGetNodeFromPath(deviceLink))
                    {
                        const int caret = relative.ReverseFind('^');
                        const CString folderPath = caret > 0 ? relative.Left(caret) : CString();
                        CTreeNode* folder =
                            folderPath.IsEmpty() ? nullptr : pGetNodeFromPath(folderPath, 0, 0);
                        if (folder)
                        {
                            std::unique_ptr<CTreeNode> clone(libraryDevice->pClone());
                            if (clone && folder->AddSubNode(clone.get(), nullptr))
                            {
                                device = clone.release();
                                record(device);
                            }
                        }
                    }
                }
                if (device)
                    device->SetTempTag(true);
            }
        }
    }

    if (m_pEquipment)
        for (CTreeNode* category : session_tree::SubNodes(m_pEquipment))
            for (CTreeNode* device : session_tree::SubNodes(category))
                if (!device->bGetTempTag() && category->RemoveSubNode(device))
                    delete device;
}

void CSession::Restore(CDB* db, bool lock, bool shallow)
{
    CDB* source = db ? db : pGetDB();
    if (lock && bHeldElsewhere(source))
        return;

    CSignalList* listBefore = m_pSignalList;
    auto rebuild = [&]()
    {
        if (m_pSignalList != listBefore)
            delete listBefore;
        if (!m_pSignalList)
            m_pSignalList = new CSignalList(false);
        ShareDataLock();

        m_children.clear();
        const std::pair<CHILD_KEY, CTestResourceFolder*> folders[] = {
            {CHILD_LIMIT_LINES, m_pLimitLines},
            {CHILD_EQUIPMENT, m_pEquipment},
            {CHILD_PATHS, m_pPaths},
            {CHILD_AMBIENT_LISTS, m_pAmbientLists}};
        for (const auto& [key, folder] : folders)
            if (folder)
                SetChild(key, folder);

        if (CProxyNode* link = pGetAmbientLink())
        {
            // A copy the file held in its place is the link's own: it goes.
            CTreeNode* stored = link->pGetEmbeddedResource();
            link->SetEmbeddedResource(m_pSignalList, false);
            if (stored && stored != m_pSignalList)
                delete stored;
            link->pGetLinkedNode(m_pResources);
        }

        if (m_pSequence)
        {
            m_pSequence->SetParent(this);
            if (m_strActiveRunSel == sText(IDS_RUN_SWEEP_RESTORED))
                m_pSequence->SetInteractiveProcess(m_pInteractiveCompositeSweep);
            else if (m_strActiveRunSel == sText(IDS_RUN_MEASURE))
                m_pSequence->SetInteractiveProcess(m_pInteractiveMeasure);
            m_children[CHILD_SEQUENCE] = m_pSequence;
        }
    };
    try
    {
        CTreeNode::Restore(db, lock, shallow);
    }
    catch (...)
    {
        rebuild();
        throw;
    }
    rebuild();
}

bool CSession::SaveTestSetup(CTestSetup* setup)
{
    if (!setup)
        return false;
    // The sequence and the processes change parents here: not under a run,
    // not even a paused one (its worker still walks them when it goes on).
    const std::unique_lock<std::mutex> still = HoldRunStill(false);
    CTestResourceFolder* const folders[] = {m_pLimitLines, m_pPaths, m_pAmbientLists};
    CTreeNode* const others[] = {m_pSequence,
                                 m_pInteractiveCompositeSweep,
                                 m_pInteractiveMeasure,
                                 m_pInteractiveReport,
                                 m_pInteractiveTraceToList,
                                 m_pInteractiveRosteless,
                                 m_pInteractiveGraphProcess};
    // The test's own nodes are the setup's only while it is written: taken
    // back in memory only (without its parent the setup has no database),
    // whichever way the write ends.
    const auto takeBack = [&]
    {
        CTreeNode* setupParent = setup->pGetParent();
        setup->SetParent(nullptr);
        NODEPOS pos;
        while (CTreeNode* node = setup->pGetFirstSubNode(pos))
        {
            setup->RemoveSubNode(node);
            node->SetParent(this);
        }
        setup->SetParent(setupParent);
        setup->SetInMemory(false);
    };
    // One write of the library: the setup's former nodes go and the test's
    // are written in their place, or nothing of it is stored.
    const bool bWritten = setup->bWrite(
        [&]
        {
            // The setup's former nodes are its own: they go.
            {
                NODEPOS pos;
                while (CTreeNode* node = setup->pGetFirstSubNode(pos))
                {
                    if (!setup->RemoveSubNode(node))
                        return;
                    delete node;
                }
            }
            setup->SetTuneSettings(m_TuneSettings);
            setup->SetActivePath(m_strActivePathName);
            setup->SetActiveRunSel(m_strActiveRunSel);
            setup->SetPercentFreqUncert(m_fPercentFreqUncert);
            if (CDB* db = setup->pGetDB())
                setup->Save(db, true, true);
            try
            {
                for (CTestResourceFolder* folder : folders)
                    if (folder)
                    {
                        folder->UnembedResources();
                        folder->ClearOIDs();
                        setup->AddSubNode(folder, nullptr);
                    }
                for (CTreeNode* node : others)
                    if (node)
                    {
                        node->ClearOIDs();
                        setup->AddSubNode(node, nullptr);
                    }
            }
            catch (...) // the test's nodes come back first, the failure passes on
            {
                takeBack();
                throw;
            }
            takeBack();
        });
    for (CTestResourceFolder* folder : folders)
        if (folder)
        {
            folder->ClearOIDs();
            folder->ReembedResources();
        }
    for (CTreeNode* node : others)
        if (node)
            node->ClearOIDs();
    if (!bWritten)
    {
        setup->SetInMemory(false);
        return false;
    }
    SetSetupName(setup->sGetName());
    return true;
}

void CSession::RestoreTestSetup(CTestSetup* setup)
{
    if (!setup)
        return;
    const COleDateTime now = COleDateTime::GetCurrentTime();
    SetCreatedDateTime(now);
    SetModifiedDateTime(now);
    CString name = sText(IDS_UNTITLED);
    name.Replace("%1", sText(IDS_TEST).c_str());
    SetTestName(name);
    SetName(name);
    SetSetupName(setup->sGetName());

    CTestSetup scratch(false);
    scratch.SetInMemory(false);
    scratch.SetOID(setup->GetOID());
    if (CDB* db = setup->pGetDB())
        scratch.CFolder::Restore(db, false, false);

    std::set<CTreeNode*> taken;
    auto find = [&](unsigned int id) { return scratch.pGetSubNode(sText(id), 0, 0); };
    auto takeFolder = [&](unsigned int id, void (CSession::*set)(CTestResourceFolder*))
    {
        if (auto* folder = dynamic_cast<CTestResourceFolder*>(find(id)))
        {
            (this->*set)(folder);
            taken.insert(folder);
        }
    };
    auto takeProcess = [&](unsigned int id, void (CSession::*set)(CProcess*))
    {
        if (auto* process = dynamic_cast<CProcess*>(find(id)))
        {
            (this->*set)(process);
            taken.insert(process);
        }
    };
    takeFolder(IDS_LIMIT_LINES, &CSession::SetLimitLines);
    takeFolder(IDS_SIGNAL_PATHS, &CSession::SetPaths);
    takeFolder(IDS_AMBIENT_LISTS, &CSession::SetAmbientLists);
    if (auto* sequence = dynamic_cast<CSequence*>(find(IDS_TEST_SEQUENCE)))
    {
        SetSequence(sequence);
        taken.insert(sequence);
    }
    takeProcess(IDS_SWEEP_PROCESS, &CSession::SetInteractiveCompositeSweep);
    takeProcess(IDS_SIGNAL_MEASUREMENT, &CSession::SetInteractiveMeasure);
    takeProcess(IDS_REPORT, &CSession::SetInteractiveReport);
    takeProcess(IDS_ADD_PEAKS_TO_LIST, &CSession::SetInteractiveTraceToList);
    takeProcess(IDS_LIST_SETTINGS, &CSession::SetInteractiveRosteless);
    takeProcess(IDS_GRAPH_SETTINGS, &CSession::SetInteractiveGraphProcess);

    SetValue(m_strActivePathName, scratch.sGetActivePath());
    SetValue(m_strActiveRunSel, scratch.sGetActiveRunSel());
    if (m_pSequence)
    {
        if (m_strActiveRunSel == sText(IDS_RUN_SWEEP_RESTORED))
            m_pSequence->SetInteractiveProcess(m_pInteractiveCompositeSweep);
        else if (m_strActiveRunSel == sText(IDS_RUN_MEASURE))
            m_pSequence->SetInteractiveProcess(m_pInteractiveMeasure);
    }
    CTuneSettings tune(scratch.GetTuneSettings(), false);
    tune.m_lTune = 0;
    tune.m_nDemod = 1;
    SetTuneSettings(tune);
    m_fPercentFreqUncert = scratch.fGetPercentFreqUncert();
    SetDirty(true, false);

    // The scratch setup lets go of its nodes: the test keeps those it took
    // (the folders and the sequence with the test as parent); the rest,
    // "Equipment" among them, is deleted.
    {
        NODEPOS pos;
        while (CTreeNode* node = scratch.pGetFirstSubNode(pos))
        {
            scratch.RemoveSubNode(node);
            if (!taken.count(node))
                delete node;
        }
    }
    for (CTreeNode* child :
         {static_cast<CTreeNode*>(m_pLimitLines), static_cast<CTreeNode*>(m_pPaths),
          static_cast<CTreeNode*>(m_pAmbientLists), static_cast<CTreeNode*>(m_pSequence)})
        if (child && taken.count(child))
            child->SetParent(this);

    for (CPersists* object : std::initializer_list<CPersists*>{
             m_pLimitLines, m_pEquipment, m_pPaths, m_pAmbientLists, m_pSequence,
             m_pInteractiveCompositeSweep, m_pInteractiveMeasure, m_pInteractiveReport,
             m_pInteractiveTraceToList, m_pInteractiveRosteless, m_pInteractiveGraphProcess})
        if (object)
            object->ClearOIDs();

    if (CProxyNode* link = pGetAmbientLink())
    {
        CTreeNode* libraryList = link->pGetResourceNode(m_pResources);
        if (libraryList)
        {
            libraryList->Restore(nullptr, false, false);
            if (auto* list = dynamic_cast<CSignalList*>(libraryList); list && m_pSignalList)
                m_pSignalList->TakeAmbientsOf(*list);
        }
    }
}

void CSession::DiscardEmbeddedResources(std::vector<CString>& names, std::vector<CTreeNode*>& nodes,
                                        std::vector<std::unique_ptr<CTreeNode>>* parked)
{
    if (nodes.empty())
        return;
    // What leaves the tree goes, or is parked with the caller.
    const auto drop = [parked](CTreeNode* node)
    {
        if (parked)
            parked->emplace_back(node);
        else
            delete node;
    };

    // Links with a copy go back to the library node.
    auto discardLink = [&](CTreeNode* node)
    {
        auto* link = dynamic_cast<CProxyNode*>(node);
        if (!link || !session_tree::bTakeListed(link, names, nodes))
            return;
        if (CTreeNode* copy = link->pGetEmbeddedResource())
        {
            if (link->SetEmbeddedResource(nullptr, false))
                drop(copy);
            session_tree::ReinsertNode(link);
        }
    };

    auto discardDevice = [&](CTreeNode* device)
    {
        if (!session_tree::bTakeListed(device, names, nodes))
            return;
        if (device->pGetParent()->RemoveSubNode(device))
            drop(device);
    };
    // A path of the test's own is replaced by a clone of the library's.
    auto discardPath = [&](CTreeNode* path)
    {
        if (dynamic_cast<CProxyNode*>(path))
        {
            discardLink(path);
            return;
        }
        if (!session_tree::bTakeListed(path, names, nodes) || !m_pResources)
            return;
        const CString relative = session_tree::sAfterFirstCaret(path->sGetPathFromRoot());
        CTreeNode* libraryPath = m_pResources->CTreeNode::pGetNodeFromPath(
            relative, path->nGetType(), path->nGetNumber());
        if (!libraryPath)
            return;
        std::unique_ptr<CTreeNode> clone(libraryPath->pClone());
        CTreeNode* before = session_tree::pNextSibling(m_pPaths, path);
        if (!clone || !m_pPaths->RemoveSubNode(path))
            return;
        drop(path);
        clone->Enable(true);
        if (m_pPaths->AddSubNode(clone.get(), before))
            clone.release();
    };
    WalkListedResources(nodes, discardLink, discardDevice, discardPath);

    if (nodes.empty())
        return;
    CProxyNode* link = pGetAmbientLink();
    if (link && m_pSignalList && link->pGetEmbeddedResource() == m_pSignalList &&
        session_tree::bTakeListed(link, names, nodes))
    {
        CTreeNode* linked = link->pGetLinkedNode(m_pResources);
        if (linked)
            linked->Restore(nullptr, false, false);
        // The test's own ambient signals that the library list holds as
        // well stay, with their trace names; only the differences are taken.
        if (auto* list = dynamic_cast<CSignalList*>(linked);
            list && link->SetEmbeddedResource(nullptr, false))
            m_pSignalList->TakeAmbientsOf(*list);
    }
}

// ---------------------------------------------------------------------------
// Traces and signals

std::vector<CCompositeTrace*> CSession::GetTraces()
{
    CDB* db = pGetDB();
    if (db && !m_CompositeTraces.bInMemory())
    {
        m_CompositeTraces.Restore(db, false, true);
        ShareDataLock();
    }
    std::vector<CCompositeTrace*> traces;
    {
        std::shared_lock lock(m_DataLock);
        for (CCompositeTrace* trace : m_CompositeTraces)
            if (trace)
                traces.push_back(trace);
    }
    return traces;
}

CCompositeTrace* CSession::pGetCompositeTrace(const CString& name)
{
    CDB* db = pGetDB();
    for (CCompositeTrace* trace : GetTraces())
    {
        if (db && !trace->bInMemory())
            trace->Restore(db, false, true);
        if (trace->sGetName() == name)
        {
            if (db)
                trace->Restore(db, false, false);
            return trace;
        }
    }
    return nullptr;
}

void CSession::GetCompositeTraceNames(std::vector<CString>& names)
{
    CDB* db = pGetDB();
    for (CCompositeTrace* trace : GetTraces())
    {
        if (db && !trace->bInMemory())
            trace->Restore(db, false, true);
        names.push_back(trace->sGetName());
    }
}

// The changes of the traces and signals below pass the run gate
// (ordovan/RunGate.h): refused, they change nothing; a refused trace stays
// the caller's (null returned), refused signals are deleted (the list would
// have taken them over).
CCompositeTrace* CSession::Insert(CCompositeTrace* trace)
{
    if (!trace || run_gate::bRefuseChange(*this, EDIT_TEST))
        return nullptr;
    // Trace names are read under the trace's own (this test's) lock, so the
    // list is copied first and the names compared without holding it.
    const CString name = trace->sGetName();
    std::vector<CCompositeTrace*> traces;
    {
        std::shared_lock lock(m_DataLock);
        traces.assign(m_CompositeTraces.begin(), m_CompositeTraces.end());
    }
    for (CCompositeTrace* existing : traces)
        if (existing && existing->sGetName() == name)
            return existing;
    trace->SetLock(&m_DataLock);
    {
        std::unique_lock lock(m_DataLock);
        m_CompositeTraces.push_front(trace);
    }
    SetDirty(true, false);
    return trace;
}

CLimitLine* CSession::pGetLimitLine(const CString& name) const
{
    if (!m_pLimitLines)
        return nullptr;
    return dynamic_cast<CLimitLine*>(m_pLimitLines->pGetResource(name, m_pResources));
}

bool CSession::GetColorForTraceName(const CString& name, unsigned long& colour)
{
    CCompositeTrace* trace = pGetCompositeTrace(name);
    if (!trace)
        return false;
    colour = trace->GetColor();
    return true;
}

bool CSession::bHoldsTrace(const CCompositeTrace* trace) const
{
    std::shared_lock lock(m_DataLock);
    return trace && std::find(m_CompositeTraces.begin(), m_CompositeTraces.end(), trace) !=
                        m_CompositeTraces.end();
}

bool CSession::bRemove(CCompositeTrace* trace)
{
    if (!trace || run_gate::bRefuseChange(*this, EDIT_TEST))
        return false;
    {
        std::unique_lock lock(m_DataLock);
        auto it = std::find(m_CompositeTraces.begin(), m_CompositeTraces.end(), trace);
        if (it == m_CompositeTraces.end())
            return false;
        m_CompositeTraces.erase(it);
    }
    SetDirty(true, false);
    return true;
}

bool CSession::bDelete(CCompositeTrace* trace)
{
    if (!bRemove(trace))
        return false;
    if (m_pUndoMgr)
        m_pUndoMgr->Push(UNDO_TRACE, CEMCString(trace->sGetName()), std::vector<CPersists*>{trace});
    else
        delete trace;
    return true;
}

bool CSession::bDeleteCompositeTrace(const CString& name)
{
    CCompositeTrace* trace = pGetCompositeTrace(name);
    if (!trace || !bDelete(trace))
        return false;
    SetDirty(true, false);
    return true;
}

void CSession::CreateMaxMinHoldComposite(const std::vector<CString>& names, const CString& newName,
                                         unsigned long colour, TRACETYPE type)
{
    // Checked before anything is built: a first name without a trace, or a
    // new name already in use, leaves the test as it is.
    if (names.empty() || pGetCompositeTrace(newName))
        return;
    CCompositeTrace* first = pGetCompositeTrace(names.front());
    if (!first)
        return;
    auto copy = std::make_unique<CCompositeTrace>(*first, false);
    copy->SetName(newName);
    copy->SetColor(colour);
    copy->SetNameX(0.0);
    copy->SetNameY(0.0);
    for (auto it = std::next(names.begin()); it != names.end(); ++it)
        if (CCompositeTrace* other = pGetCompositeTrace(*it))
            copy->MaxMinHold(*other);
    copy->SetType(type);
    if (Insert(copy.get()) == copy.get())
        copy.release();
    SetDirty(true, false);
}

void CSession::CreateAminusBComposite(CCompositeTrace& a, CCompositeTrace& b,
                                      const CString& newName, unsigned long colour)
{
    if (pGetCompositeTrace(newName))
        return;
    std::unique_ptr<CCompositeTrace> copy;
    try
    {
        copy = std::make_unique<CCompositeTrace>(a, false);
        copy->SetName(newName);
        copy->SetColor(colour);
        copy->SetType(TRACETYPE_AB);
        copy->SetNameX(0.0);
        copy->SetNameY(0.0);
        copy->Subtract(b);
    }
    catch (const std::bad_alloc& e)
    {
        ExceptionMessage(IDS_AB_TRACE_FAILED, &e);
        return;
    }
    if (Insert(copy.get()) == copy.get())
        copy.release();
    SetDirty(true, false);
}

CSignal* CSession::pCreateSignalForFreq(double freq, const CString& traceName)
{
    CCompositeTrace* trace = pGetCompositeTrace(traceName);
    return trace ? trace->pGetSignalAtFreq(freq) : nullptr;
}

// ---------------------------------------------------------------------------
// Limit lines

CLimitLine* CSession::Insert(CLimitLine* line)
{
    if (!line || !m_pLimitLines)
        return line;
    CTreeNode* held = m_pLimitLines->pGetSubNode(line->sGetName(), 0, 0);
    if (held == line)
        return line;
    if (held)
    {
        if (!m_pLimitLines->RemoveSubNode(held))
            return nullptr;
        delete held;
    }
    return m_pLimitLines->AddSubNode(line, nullptr) ? line : nullptr;
}

bool CSession::bDelete(CLimitLine* line)
{
    if (!line || !m_pLimitLines || !m_pLimitLines->pGetSubNode(line) ||
        !m_pLimitLines->RemoveSubNode(line))
        return false;
    delete line;
    return true;
}

bool CSession::bDeleteLimitLine(const CString& name)
{
    if (!m_pLimitLines)
        return false;
    CTreeNode* node = m_pLimitLines->pGetSubNode(name, 0, 0);
    if (!node || !m_pLimitLines->RemoveSubNode(node))
        return false;
    delete node;
    return true;
}

void CSession::GetLimitLineNames(std::vector<CString>& names) const
{
    for (CTreeNode* node : session_tree::SubNodes(m_pLimitLines))
    {
        if (dynamic_cast<CFolder*>(node))
            for (CTreeNode* sub : session_tree::SubNodes(node))
                names.push_back(sub->sGetName());
        else
            names.push_back(node->sGetName());
    }
}

void CSession::GetLimitMargins(std::vector<CLimitMargin>& margins) const
{
    std::vector<CString> names;
    GetLimitLineNames(names);
    for (const CString& name : names)
        margins.emplace_back(name, true, DEFAULT_LIMIT_MARGIN, false);
}

// ---------------------------------------------------------------------------
// Signals

CSignal* CSession::Insert(CSignal* signal)
{
    if (signal && run_gate::bRefuseChange(*this, EDIT_SIGNAL_CELLS))
    {
        delete signal;
        return nullptr;
    }
    return m_pSignalList ? m_pSignalList->Insert(signal, nullptr) : nullptr;
}

void CSession::Insert(std::vector<CSignal*>& signals)
{
    if (!signals.empty() && run_gate::bRefuseChange(*this, EDIT_SIGNAL_CELLS))
    {
        for (CSignal* signal : signals)
            delete signal;
        signals.clear();
        return;
    }
    if (m_pSignalList)
        m_pSignalList->Insert(signals, nullptr);
    SetDirty(true, false);
}

void CSession::DeleteAmbients()
{
    if (run_gate::bRefuseChange(*this, EDIT_TEST))
        return;
    if (m_pSignalList)
        m_pSignalList->DeleteAmbients();
    SetDirty(true, false);
}

void CSession::Delete(CSignal* signal)
{
    if (signal && run_gate::bRefuseChange(*this, EDIT_TEST))
        return;
    CSignal* removed = m_pSignalList && signal ? m_pSignalList->Remove(signal) : nullptr;
    if (removed)
    {
        if (m_pUndoMgr)
            m_pUndoMgr->Push(UNDO_SIGNAL, std::vector<CPersists*>{removed});
        else
            delete removed;
    }
    SetDirty(true, false);
}

void CSession::Delete(const std::vector<CSignal*>& signals)
{
    if (signals.empty() || !m_pSignalList || run_gate::bRefuseChange(*this, EDIT_TEST))
        return;
    std::vector<CPersists*> removed;
    for (CSignal* signal : signals)
        if (CSignal* taken = signal ? m_pSignalList->Remove(signal) : nullptr)
            removed.push_back(taken);
    if (removed.empty())
        return;
    if (m_pUndoMgr)
        m_pUndoMgr->Push(UNDO_SIGNALS, removed);
    else
        for (CPersists* taken : removed)
            delete taken;
}

CSignalList* CSession::pGetLinkedAmbientList() const
{
    CProxyNode* link = pGetAmbientLink();
    if (!link || link->pGetEmbeddedResource() || !m_pResources)
        return nullptr;
    return dynamic_cast<CSignalList*>(m_pResources->pGetNodeFromPath(link));
}

void CSession::DeleteAmbientsFromAmbientList(const std::vector<CSignal*>& signals)
{
    CProxyNode* link = pGetAmbientLink();
    if (!link || link->pGetEmbeddedResource() || !m_pResources)
        return;
    if (CSignalList* list = pGetLinkedAmbientList())
        WriteLibraryList(*list,
                         [&]
                         {
                             list->DeleteAmbients(signals, this);
                             return true;
                         });
    SetDirty(true, false);
}

void CSession::InsertAmbient(const std::vector<CSignal*>& signals)
{
    if (!m_pAmbientLists)
        return;
    CSignalList* target = nullptr;
    NODEPOS pos;
    if (m_pAmbientLists->pGetFirstSubNode(pos))
        target = pGetLinkedAmbientList();
    else if (m_pResources)
    {
        CTreeNode* folder = m_pResources->pGetSubNode(sText(IDS_AMBIENT_LISTS), 0, 0);
        NODEPOS protoPos;
        CTreeNode* proto = folder ? folder->pGetFirstProtoSubNode(protoPos) : nullptr;
        std::unique_ptr<CTreeNode> clone(proto ? proto->pClone() : nullptr);
        if (auto* list = dynamic_cast<CSignalList*>(clone.get()))
        {
            CString name = sText(IDS_UNTITLED);
            name.Replace("%1", sText(IDS_AMBIENT_LIST).c_str());
            list->SetName(name);
            clone.release();
            // The library tells its clients: the test gets a link to the list.
            folder->AddSubNode(list, nullptr);
            target = list;
        }
    }
    if (!target)
        return;

    std::vector<std::unique_ptr<CSignal>> clones;
    for (CSignal* signal : signals)
    {
        std::unique_ptr<CSignal> clone;
        try
        {
            clone.reset(signal ? signal->pClone() : nullptr);
        }
        catch (const std::exception&) // out of memory: the clones made so far are added
        {
            clone.reset();
        }
        if (!clone)
            break;
        clone->SetAmbient(true);
        clone->SetPotentialAmbient(SIGSTATUS_NO);
        clone->SetUserUpdatedDuplicate(false);
        clone->SetUserUpdatedPotentialAmbient(false);
        clone->SetTraceName(CString());
        clones.push_back(std::move(clone));
    }
    WriteLibraryList(*target,
                     [&]
                     {
                         if (!clones.empty())
                         {
                             std::vector<CSignal*> inserted;
                             for (std::unique_ptr<CSignal>& clone : clones)
                                 inserted.push_back(clone.release());
                             target->Insert(inserted, this);
                         }
                         return target->size() != 0;
                     });
}

void CSession::WriteLibraryList(CSignalList& list, const std::function<bool()>& change)
{
    // The change and its save are one write of the library the list is in:
    // a failure is told there, and the list is read again as stored.
    const bool bWritten = list.bWrite(
        [&]
        {
            if (change())
                if (CDB* db = list.pGetDB())
                    list.Save(db, true, false);
        });
    CDB* db = list.pGetDB();
    if (bWritten || !db)
        return;
    try
    {
        list.ReadAgain(db);
    }
    catch (const CException&) // the write's failure has been told
    {
    }
    list.UpdateViewsNodeModified(nullptr, &list, nullptr);
}

void CSession::UpdateDuplicateAndAmbient(CSignal* signal)
{
    if (m_pSignalList)
        m_pSignalList->UpdateDuplicateState(signal);
}

bool CSession::ExportSignalList(std::ostream& file, SEPARATOR separator) const
{
    return m_pSignalList && ::ExportSignalList(*m_pSignalList, file, separator);
}

bool CSession::ImportSignalList(std::istream& file, SEPARATOR separator, CString* error,
                                CString* warning)
{
    return m_pSignalList && ::ImportSignalList(*m_pSignalList, file, separator, error, warning);
}

// ---------------------------------------------------------------------------
// Questions to the signal-list view

void CSession::AskListView(UINT message, WPARAM wParam, std::vector<CSignal*>& signals) const
{
    // Sent without the data lock: the view takes it to read the signals.
    if (m_pListView)
        m_pListView->SendMessage(message, wParam, reinterpret_cast<LPARAM>(&signals));
}

void CSession::GetViewedSignals(std::vector<CSignal*>& signals) const
{
    AskListView(WM_GET_VIEWED_SIGNALS, 0, signals);
}

void CSession::GetSelectedSignals(std::vector<CSignal*>& signals) const
{
    AskListView(WM_GET_SELECTED_SIGNALS, 0, signals);
}

void CSession::GetSignalsFromRange(std::vector<CSignal*>& signals, CFreqRange& range) const
{
    AskListView(WM_GET_SIGNALS_FROM_RANGE, reinterpret_cast<WPARAM>(&range), signals);
}

// ---------------------------------------------------------------------------
// Captures and snapshots

void CSession::InsertCapture(CaptureMap& map, const CString& name, const CString& text)
{
    {
        std::unique_lock lock(m_DataLock);
        map.emplace(name, text);
    }
    SetDirty(true, false);
}

void CSession::GetCaptureNames(const CaptureMap& map, std::vector<CString>& names) const
{
    std::shared_lock lock(m_DataLock);
    for (const auto& entry : map)
        names.push_back(entry.first);
}

void CSession::GetCapture(const CaptureMap& map, const CString& name, CString& text) const
{
    std::shared_lock lock(m_DataLock);
    if (auto it = map.find(name); it != map.end())
        text = it->second;
}

bool CSession::bDeleteCapture(CaptureMap& map, const CString& name, bool markDirty)
{
    {
        std::unique_lock lock(m_DataLock);
        if (map.erase(name) == 0)
            return false;
    }
    if (markDirty)
        SetDirty(true, false);
    return true;
}

bool CSession::RenameCapture(CaptureMap& map, const CString& oldName, const CString& newName)
{
    {
        std::unique_lock lock(m_DataLock);
        auto it = map.find(oldName);
        if (it == map.end() || oldName == newName)
            return false;
        // A name already present is refused: its text would be lost.
        if (map.count(newName) != 0)
            return false;
        map.emplace(newName, it->second);
        map.erase(it);
    }
    SetDirty(true, false);
    return true;
}

void CSession::InsertGraphCapture(const CString& name, const CString& text)
{
    InsertCapture(m_GraphCaptures, name, text);
}

void CSession::InsertListCapture(const CString& name, const CString& text)
{
    InsertCapture(m_ListCaptures, name, text);
}

void CSession::InsertSnapshot(const CString& name, const CString& text)
{
    InsertCapture(m_Snapshots, name, text);
}

void CSession::GetGraphCaptureNames(std::vector<CString>& names) const
{
    GetCaptureNames(m_GraphCaptures, names);
}

void CSession::GetListCaptureNames(std::vector<CString>& names) const
{
    GetCaptureNames(m_ListCaptures, names);
}

void CSession::GetSnapshotNames(std::vector<CString>& names) const
{
    GetCaptureNames(m_Snapshots, names);
}

void CSession::GetGraphCapture(const CString& name, CString& text) const
{
    GetCapture(m_GraphCaptures, name, text);
}

void CSession::GetListCapture(const CString& name, CString& text) const
{
    GetCapture(m_ListCaptures, name, text);
}

void CSession::GetSnapshot(const CString& name, CString& text) const
{
    GetCapture(m_Snapshots, name, text);
}

bool CSession::bDeleteGraphCapture(const CString& name)
{
    return bDeleteCapture(m_GraphCaptures, name, false);
}

bool CSession::bDeleteListCapture(const CString& name)
{
    return bDeleteCapture(m_ListCaptures, name, true);
}

bool CSession::bDeleteSnapshot(const CString& name)
{
    return bDeleteCapture(m_Snapshots, name, true);
}

void CSession::RenameGraphCapture(const CString& oldName, const CString& newName)
{
    RenameCapture(m_GraphCaptures, oldName, newName);
}

void CSession::RenameListCapture(const CString& oldName, const CString& newName)
{
    RenameCapture(m_ListCaptures, oldName, newName);
}

void CSession::RenameSnapshot(const CString& oldName, const CString& newName)
{
    RenameCapture(m_Snapshots, oldName, newName);
}

void CSession::UpdateSnapshot(const CString& name, const CString& text)
{
    bool found = false;
    {
        std::unique_lock lock(m_DataLock);
        if (auto it = m_Snapshots.find(name); it != m_Snapshots.end())
        {
            it->second = text;
            found = true;
        }
    }
    if (found)
        SetDirty(true, false);
}
