// CSession: the gate between a run of the test and the user's edits, and
// the run gate where the test's traces and signals are changed.

#include "ordovan/CompositeTrace.h"
#include "ordovan/RunGate.h"
#include "ordovan/Sequence.h"
#include "ordovan/Session.h"
#include "ordovan/SignalList.h"
#include "toolwell/AppAccess.h"
#include "toolwell/MessageFunctions.h"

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

bool run_gate::bRefuseChange(const CSession& test, CSession::EDIT_KIND kind)
{
    if (const CSequence* sequence = test.pGetSequence(); sequence && bIsRunThread(*sequence))
        return false;
    return test.bRefuseEdit(kind, nullptr);
}

bool run_gate::bRenameTrace(CSession& test, CCompositeTrace& trace, const CString& name)
{
    if (bRefuseChange(test, CSession::EDIT_TEST) || !test.bHoldsTrace(&trace))
        return false;
    trace.SetName(name);
    return true;
}

bool CSession::bIsPartOfTest(const CTreeNode* node) const
{
    for (const CTreeNode* up = node; up; up = up->pGetParent())
        if (up == this || up == m_pSignalList ||
            (m_pResourcesAndSetup && up == m_pResourcesAndSetup))
            return true;
    return false;
}

const CSession* CSession::pGetTestOf(const CTreeNode* node)
{
    for (const CTreeNode* up = node; up; up = up->pGetParent())
        if (const auto* test = dynamic_cast<const CSession*>(up))
            return test;
    const CSession* open = node ? ::pGetSession() : nullptr;
    return open && open->bIsPartOfTest(node) ? open : nullptr;
}
