#include "ordovan/Session.h"

#include "ordovan/Process.h"
#include "ordovan/Sequence.h"

#include <iterator>

IMPLEMENT_DYNCREATE(CSession, CTreeNode)

CSession::CSession(bool basePart) : CTreeNode(true)
{
    if (!basePart)
    {
        InitPersistence();
        CreateProps(false);
    }
}

CSession::~CSession()
{
    try
    {
        // The worker uses the test (views, run events, the tree): it ends first.
        if (m_pSequence)
            m_pSequence->StopAndWait();
    }
    catch (...)
    {
    }
    try
    {
        m_children.clear();
        delete m_pSequence;
        m_pSequence = nullptr;
    }
    catch (...)
    {
    }
}

void CSession::CreateProps(bool force)
{
    if (!force && iGetNumProps() != 0)
        return;
    CTreeNode::CreateProps(true);
}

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
    m_views.MessageAllViews(sender, message, wParam, lParam);
}

void CSession::SetChild(CHILD_KEY key, CTreeNode* node)
{
    node->SetParent(this);
    m_children[key] = node;
}

void CSession::SetSequence(CSequence* sequence)
{
    if (!sequence || sequence == m_pSequence)
        return;
    SetDirty(true, false);
    if (m_pSequence)
    {
        m_children.erase(CHILD_SEQUENCE);
        delete m_pSequence;
    }
    m_pSequence = sequence;
    SetChild(CHILD_SEQUENCE, sequence);
}

void CSession::Start()
{
    m_bProcessAborting.store(false);
    if (m_pSequence)
        m_pSequence->Start();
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
    if (m_pSequence)
        m_pSequence->SetInteractiveProcess(process);
}

CProcess* CSession::pGetInteractiveProcess() const
{
    return m_pSequence ? m_pSequence->pGetInteractiveProcess() : nullptr;
}
