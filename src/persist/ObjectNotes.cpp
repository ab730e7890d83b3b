#include "persist/ObjectNotes.h"

#include "persist/Persists.h"

namespace
{
// The holders that keep notes on this thread, newest first.
thread_local CObjectNotes* t_pOpenNotes = nullptr;
} // namespace

CObjectNotes::~CObjectNotes()
{
    CloseNotes();
}

void CObjectNotes::ObjectGone(CPersists* obj) noexcept
{
    for (CObjectNotes* holder = t_pOpenNotes; holder; holder = holder->m_pNextOpen)
        holder->Forget(obj);
    obj->m_nNotes = 0;
}

void CObjectNotes::Take(CPersists* obj) noexcept
{
    if (!m_ppOpenList)
    {
        m_ppOpenList = &t_pOpenNotes;
        m_pNextOpen = t_pOpenNotes;
        t_pOpenNotes = this;
    }
    ++obj->m_nNotes;
}

void CObjectNotes::Release(CPersists* obj) noexcept
{
    if (obj->m_nNotes > 0)
        --obj->m_nNotes;
}

void CObjectNotes::CloseNotes() noexcept
{
    if (!m_ppOpenList)
        return;
    // The list of the thread that took the first note.
    for (CObjectNotes** link = m_ppOpenList; *link; link = &(*link)->m_pNextOpen)
        if (*link == this)
        {
            *link = m_pNextOpen;
            break;
        }
    m_pNextOpen = nullptr;
    m_ppOpenList = nullptr;
}
