#include "korbelhost/DriverPool.h"

#include <algorithm>

CDriverPool::Instrument CDriverPool::InstrumentOf(const Asset& asset)
{
    const auto resourcePart = [](CString part)
    {
        part.TrimLeft();
        part.TrimRight();
        part.MakeUpper();
        return part;
    };
    return Instrument{asset.DriverID, resourcePart(asset.Interface), resourcePart(asset.Address)};
}

std::vector<CDriverPool::Entry>::iterator CDriverPool::FindName(const CString& name)
{
    return std::find_if(m_entries.begin(), m_entries.end(),
                        [&](const Entry& e) { return e.uses.count(name) != 0; });
}

std::vector<CDriverPool::Entry>::const_iterator
CDriverPool::FindInstrument(const Instrument& instrument) const
{
    return std::find_if(m_entries.begin(), m_entries.end(),
                        [&](const Entry& e) { return e.instrument == instrument; });
}

std::shared_ptr<IKorbelObject> CDriverPool::UseByName(const CString& name)
{
    auto it = FindName(name);
    if (it == m_entries.end())
        return nullptr;
    ++it->uses[name];
    return it->object;
}

std::shared_ptr<IKorbelObject> CDriverPool::Use(const Asset& asset)
{
    auto found = FindInstrument(InstrumentOf(asset));
    if (found == m_entries.end())
        return nullptr;
    Entry& entry = m_entries[static_cast<std::size_t>(found - m_entries.cbegin())];
    ++entry.uses[asset.Name];
    return entry.object;
}

std::shared_ptr<IKorbelObject> CDriverPool::Find(const Asset& asset) const
{
    auto found = FindInstrument(InstrumentOf(asset));
    return found == m_entries.end() ? nullptr : found->object;
}

void CDriverPool::Add(const Asset& asset, std::shared_ptr<IKorbelObject> object)
{
    m_entries.push_back(Entry{InstrumentOf(asset), std::move(object), {{asset.Name, 1}}});
}

bool CDriverPool::Release(const CString& name, std::shared_ptr<IKorbelObject>& released)
{
    auto it = FindName(name);
    if (it == m_entries.end())
        return false;
    auto use = it->uses.find(name);
    if (--use->second <= 0)
        it->uses.erase(use);
    if (it->uses.empty())
    {
        released = std::move(it->object);
        m_entries.erase(it);
    }
    return true;
}
