// CSession: the gate between a run of the test and the user's edits, and
// the run gate where the test's traces and signals are changed.

#include "devices/MeasurementResources.h"
#include "devices/ProxyNode.h"
#include "ordovan/CompositeTrace.h"
#include "ordovan/RunGate.h"
#include "ordovan/Sequence.h"
#include "ordovan/Session.h"
#include "ordovan/SignalList.h"
#include "platform/MessageTarget.h"
#include "toolwell/AppAccess.h"
#include "toolwell/MessageFunctions.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace
{
std::mutex g_breachMutex;
run_gate::BreachHandler g_breachHandler;
std::atomic<bool> g_bHandlerSet{false};

// Every tree node marked changed passes the check, and every node asks the
// gate before it changes.
[[maybe_unused]] const bool g_bWatching =
    (CTreeNode::SetChangeWatch(&run_gate::NoteNodeChange),
     CTreeNode::SetChangeGate(&run_gate::bRefuseNodeChange), true);

// Scopes of the test's own bookkeeping open on this thread.
thread_local int t_nBookkeeping = 0;

// The node above node: its parent, or for a link's embedded (or parked)
// copy, which has no parent, the link that owns it. Null at a root.
const CTreeNode* pAbove(const CTreeNode* node)
{
    if (const CTreeNode* parent = node->pGetParent())
        return parent;
    return dynamic_cast<const CProxyNode*>(node->pGetOwner());
}

// Tells the node gate's refusal once for all the refusals of one user
// action on its thread: a message posted to itself after telling marks the
// end of the action; it is handled once the thread is back in its loop.
class CRefusalNotice : public CMessageTarget
{
public:
    void Tell()
    {
        if (m_bTold)
            return;
        m_bTold = true;
        WarningMessage(CSession::IDS_TEST_RUNNING, nullptr);
        PostMessage(MSG_ACTION_ENDED, 0, 0);
    }

protected:
    LRESULT WindowProc(UINT, WPARAM, LPARAM) override
    {
        m_bTold = false;
        return 0;
    }

private:
    static constexpr UINT MSG_ACTION_ENDED = 1;
    bool m_bTold = false;
};

CRefusalNotice& ThreadRefusalNotice()
{
    thread_local CRefusalNotice notice;
    return notice;
}

// The kind of edit a change of node is: the signal list's own node takes
// cell edits, every other node of the test is the test's.
CSession::EDIT_KIND eKindOf(const CSession& test, const CTreeNode& node)
{
    return &node == static_cast<const CTreeNode*>(test.pGetSignalList())
               ? CSession::EDIT_SIGNAL_CELLS
               : CSession::EDIT_TEST;
}

bool bChecking()
{
#ifdef EMI_RUN_GATE_CHECK
    return true;
#else
    return g_bHandlerSet.load();
#endif
}

// Whether the calling thread may not make a change of that kind now.
bool bBreaches(const CSession& test, CSession::EDIT_KIND kind)
{
    const CSequence* sequence = test.pGetSequence();
    return t_nBookkeeping == 0 && sequence && sequence->bIsRunning() &&
           !run_gate::bIsRunThread(*sequence) && !test.bMayEdit(kind);
}

void Breach(const std::string& what)
{
    const std::string text = what + " changed during a run by a thread other than its worker";
    run_gate::BreachHandler handler;
    {
        std::lock_guard lock(g_breachMutex);
        handler = g_breachHandler;
    }
    if (handler)
    {
        handler(text);
        return;
    }
    std::fprintf(stderr, "Run gate breach: %s\n", text.c_str());
    std::abort();
}

// Whether a change of node by the calling thread now is one the gate
// refuses: a node below a test (not the test's own node), changed beyond
// what the test's run allows.
bool bGuardedNow(const CTreeNode& node)
{
    // Without an active run nothing is guarded: the test is not looked for.
    if (!CSequence::bAnyRunActive())
        return false;
    if (const CSession* test = CSession::pGetTestOf(&node))
    {
        // A save of the test marks its nodes to be written (and a whole
        // write gives them new identifiers): no change of what a run reads.
        if (test == &node || test->bSavingTest())
            return false;
        return bBreaches(*test, eKindOf(*test, node));
    }
    // A library node that the open test's run reads through a link.
    const CSession* open = ::pGetSession();
    return open && !open->bSavingTest() && bBreaches(*open, CSession::EDIT_TEST) &&
           open->bRunReadsLibraryNode(node);
}
} // namespace

bool CSession::bMayEdit(EDIT_KIND kind) const
{
    if (!m_pSequence || !m_pSequence->bIsRunning())
        return true;
    return kind == EDIT_SIGNAL_CELLS && m_pSequence->bIsPaused();
}

bool CSession::bRefuseEdit(EDIT_KIND kind, QWidget* pParent) const
{
    if (bMayEdit(kind))
        return false;
    WarningMessage(IDS_TEST_RUNNING, pParent);
    return true;
}

bool CSession::bRefuseRestore(bool bOnlySignals) const
{
    return run_gate::bRefuseChange(*this, bOnlySignals ? EDIT_SIGNAL_CELLS : EDIT_TEST);
}

bool run_gate::bRefuseChange(const CSession& test, CSession::EDIT_KIND kind)
{
    if (const CSequence* sequence = test.pGetSequence(); sequence && bIsRunThread(*sequence))
        return false;
    return test.bRefuseEdit(kind, nullptr);
}

bool run_gate::bRefuseChange(const CTreeNode& node, CSession::EDIT_KIND kind)
{
    // Without an active run every test may be edited: the node's test is not
    // looked for (a walk up its tree on every change of a signal).
    if (!CSequence::bAnyRunActive())
        return false;
    const CSession* test = CSession::pGetTestOf(&node);
    return test && bRefuseChange(*test, kind);
}

run_gate::BreachHandler run_gate::SetBreachHandler(BreachHandler handler)
{
    std::lock_guard lock(g_breachMutex);
    g_bHandlerSet.store(static_cast<bool>(handler));
    std::swap(handler, g_breachHandler);
    return handler;
}

void run_gate::NoteChange(const CSession& test, CSession::EDIT_KIND kind, const char* what)
{
    if (bChecking() && bBreaches(test, kind))
        Breach(what);
}

void run_gate::NoteNodeChange(const CTreeNode& node)
{
    if (bChecking() && bGuardedNow(node))
        Breach(std::string(node.GetRuntimeClass()->m_lpszClassName) + " \"" +
               node.sGetName().str() + "\"");
}

bool run_gate::bRefuseNodeChange(const CTreeNode& node, bool tell)
{
    if (t_nBookkeeping > 0 || !bGuardedNow(node))
        return false;
    if (tell)
        ThreadRefusalNotice().Tell();
    return true;
}

run_gate::CBookkeeping::CBookkeeping()
{
    ++t_nBookkeeping;
}

run_gate::CBookkeeping::~CBookkeeping()
{
    --t_nBookkeeping;
}

bool run_gate::bRenameTrace(CSession& test, CCompositeTrace& trace, const CString& name)
{
    if (bRefuseChange(test, CSession::EDIT_TEST) || !test.bHoldsTrace(&trace))
        return false;
    trace.SetName(name);
    // The name is stored with the trace: a Save writes it, and closing asks
    // about it, as after every other edit of the test.
    trace.SetDirty(true, false);
    test.SetDirty(true, false);
    return true;
}

bool run_gate::bPlaceTraceLabel(CSession& test, CCompositeTrace& trace, double x, double y)
{
    if (bRefuseChange(test, CSession::EDIT_TEST) || !test.bHoldsTrace(&trace))
        return false;
    if (trace.dGetNameX() == x && trace.dGetNameY() == y)
        return true;
    trace.SetNameX(x);
    trace.SetNameY(y);
    // The label's place is stored with the trace, as its name is.
    trace.SetDirty(true, false);
    test.SetDirty(true, false);
    return true;
}

bool CSession::bIsPartOfTest(const CTreeNode* node) const
{
    for (const CTreeNode* up = node; up; up = pAbove(up))
        if (up == this || up == m_pSignalList ||
            (m_pResourcesAndSetup && up == m_pResourcesAndSetup))
            return true;
    return false;
}

const CSession* CSession::pGetTestOf(const CTreeNode* node)
{
    for (const CTreeNode* up = node; up; up = pAbove(up))
        if (const auto* test = dynamic_cast<const CSession*>(up))
            return test;
    const CSession* open = node ? ::pGetSession() : nullptr;
    return open && open->bIsPartOfTest(node) ? open : nullptr;
}

void CSession::NoteLibraryReads()
{
    std::unordered_set<const CTreeNode*> reads;
    std::unordered_set<const CTreeNode*> ways;
    // Every link of the test without a copy, and every link inside a library
    // node so reached (a library path's devices), names a node the run may
    // read. Nodes of the test's own tree are the test's and guarded as such.
    std::function<void(CTreeNode*)> visit = [&](CTreeNode* node)
    {
        NODEPOS pos;
        for (CTreeNode* sub = node->pGetFirstSubNode(pos); sub; sub = node->pGetNextSubNode(pos))
        {
            auto* link = dynamic_cast<CProxyNode*>(sub);
            if (!link || link->pGetEmbeddedResource())
            {
                visit(sub);
                continue;
            }
            CTreeNode* linked = link->pGetLinkedNode(m_pResources);
            if (!linked || reads.count(linked) != 0)
                continue;
            const CTreeNode* root = linked;
            while (const CTreeNode* up = pAbove(root))
                root = up;
            if (root != m_pResources)
                continue;
            reads.insert(linked);
            for (const CTreeNode* up = pAbove(linked); up; up = pAbove(up))
                ways.insert(up);
            visit(linked);
        }
    };
    if (m_pResources)
        visit(this);
    std::lock_guard lock(m_libraryReadsMutex);
    m_libraryReads = std::move(reads);
    m_libraryWays = std::move(ways);
}

bool CSession::bRunReadsLibraryNode(const CTreeNode& node) const
{
    std::lock_guard lock(m_libraryReadsMutex);
    if (m_libraryWays.count(&node) != 0)
        return true;
    for (const CTreeNode* up = &node; up; up = pAbove(up))
        if (m_libraryReads.count(up) != 0)
            return true;
    return false;
}
