/*
 * Keeps a per-thread stack of scopes through a thread-local pointer to the innermost one:
 * construction pushes, destruction drops the notes and pops, and Note records into the innermost
 * scope only.
 */
#include "persist/ClearedOIDs.h"

#include "persist/Persists.h"

namespace
{
thread_local CClearedOIDs* t_pClearedOIDs = nullptr;
}

CClearedOIDs::CClearedOIDs() noexcept : m_pOuter(t_pClearedOIDs)
{
    t_pClearedOIDs = this;
}

CClearedOIDs::~CClearedOIDs()
{
    Drop();
    t_pClearedOIDs = m_pOuter;
}

void CClearedOIDs::Restore() noexcept
{
    for (auto& [obj, held] : m_held)
    {
        obj->SetOID(held.oid);
        obj->SetDirty(held.bDirty, false);
    }
    Drop();
}

void CClearedOIDs::Drop() noexcept
{
    for (auto& entry : m_held)
        Release(entry.first);
    m_held.clear();
    CloseNotes();
}

void CClearedOIDs::Note(CPersists* obj, const COID& oid, bool dirty)
{
    CClearedOIDs* scope = t_pClearedOIDs;
    if (!scope)
        return;
    // Only an object's first clearing is kept, and Take runs once per object noted.
    if (scope->m_held.try_emplace(obj, Held{oid, dirty}).second)
        scope->Take(obj);
}

void CClearedOIDs::Forget(CPersists* obj) noexcept
{
    m_held.erase(obj);
}
