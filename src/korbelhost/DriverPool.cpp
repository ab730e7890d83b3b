#include "korbelhost/DriverPool.h"

#include <algorithm>

std::shared_ptr<IKorbelObject> CDriverPool::Use(const CString& name)
{
    for (Entry& entry : m_entries)
        if (entry.name == name)
        {
            ++entry.uses;
            return entry.object;
        }
    return nullptr;
}

void CDriverPool::Add(const CString& name, std::shared_ptr<IKorbelObject> object)
{
    m_entries.push_back(Entry{name, std::move(object), 1});
}

bool CDriverPool::Release(const CString& name, std::shared_ptr<IKorbelObject>& released)
{
    auto it = std::find_if(m_entries.begin(), m_entries.end(),
                           [&](const Entry& e) { return e.name == name; });
    if (it == m_entries.end())
        return false;
    if (--it->uses <= 0)
    {
        released = std::move(it->object);
        m_entries.erase(it);
    }
    return true;
}
