/*
 * Keeps each thread's scopes in a chain through a thread-local pointer, each scope remembering the
 * one it hides, so that Told marks only the innermost.
 */
#include "devices/ToldFailures.h"

namespace
{
thread_local CToldFailures* t_pInnermostNote = nullptr;
} // namespace

CToldFailures::CToldFailures() : m_pOuter(t_pInnermostNote)
{
    t_pInnermostNote = this;
}

CToldFailures::~CToldFailures()
{
    t_pInnermostNote = m_pOuter;
}

void CToldFailures::Told(KSTATUS status)
{
    CToldFailures* note = t_pInnermostNote;
    if (!note)
        return;
    if (status == AS_E_INUSE)
        note->m_bRefused = true;
    else if (status == AS_E_NOSERVER)
        note->m_bServerEnded = true;
}
