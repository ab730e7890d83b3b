/*
 * Chains a thread's layers through a thread_local pointer to the innermost one. Each constructor
 * pushes itself, each destructor pops it, and every forwarded call goes to the outer layer or to
 * the process-wide implementation.
 */
#include "toolwell/ThreadUserMessages.h"

#include <cassert>

namespace
{
thread_local CThreadUserMessages* t_pInnermostLayer = nullptr;
} // namespace

CThreadUserMessages::CThreadUserMessages() : m_pOuter(t_pInnermostLayer)
{
    t_pInnermostLayer = this;
}

CThreadUserMessages::~CThreadUserMessages()
{
    assert(t_pInnermostLayer == this && "a thread's message layers end in reverse order");
    t_pInnermostLayer = m_pOuter;
}

CThreadUserMessages* CThreadUserMessages::pOfThisThread()
{
    return t_pInnermostLayer;
}

IUserMessages& CThreadUserMessages::Next() const
{
    // GetShared is read at each call, so a later Install also reaches layers that already exist.
    return m_pOuter ? *m_pOuter : user_messages::GetShared();
}

int CThreadUserMessages::nMessageBox(const CMessageBoxRequest& request)
{
    return Next().nMessageBox(request);
}

bool CThreadUserMessages::bErrorDialog(QWidget* pParent, const CString& text)
{
    return Next().bErrorDialog(pParent, text);
}

void CThreadUserMessages::BeginWaitCursor()
{
    Next().BeginWaitCursor();
}

void CThreadUserMessages::EndWaitCursor()
{
    Next().EndWaitCursor();
}
