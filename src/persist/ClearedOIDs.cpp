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
    t_pClearedOIDs = m_pOuter;
}

void CClearedOIDs::Restore() noexcept
{
    for (auto& [obj, held] : m_held)
    {
        obj->SetOID(held.oid);
        obj->SetDirty(held.bDirty, false);
    }
    m_held.clear();
}

void CClearedOIDs::Note(CPersists* obj, const COID& oid, bool dirty)
{
    if (CClearedOIDs* scope = t_pClearedOIDs)
        scope->m_held.try_emplace(obj, Held{oid, dirty});
}

void CClearedOIDs::Forget(CPersists* obj) noexcept
{
    for (CClearedOIDs* scope = t_pClearedOIDs; scope; scope = scope->m_pOuter)
        scope->m_held.erase(obj);
}
