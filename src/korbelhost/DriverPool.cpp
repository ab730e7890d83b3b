/*
 * Maps each asset to an instrument key (driver class id plus a normalised resource) and keeps one
 * entry per key, with use counts per asset name. Use and Find look entries up by the asset's
 * instrument, while UseByName and Release look them up by name alone. Add appends without checking
 * for an existing entry of that instrument.
 */
#include "korbelhost/DriverPool.h"

#include "visa/resource/ResourceName.h"

#include <algorithm>
#include <string>

namespace
{
CString Trimmed(CString text)
{
    text.TrimLeft();
    text.TrimRight();
    return text;
}

// A primary address written as decimal digits alone ("18", "018"), as its
// number in decimal; empty for any other text.
std::string DecimalAddress(const CString& address)
{
    // The nine-digit cap keeps std::stoul in range, so it never throws, and conversion drops
    // leading zeros: "018" gives "18".
    const std::string& digits = address.str();
    if (digits.empty() || digits.size() > 9 ||
        digits.find_first_not_of("0123456789") != std::string::npos)
        return {};
    return std::to_string(std::stoul(digits));
}

// The asset's resource in the bus library's one spelling: the whole
// resource typed into the address field, else the bus interface and the
// primary address as a GPIB resource ("GPIB" is board 0); empty when neither
// is a resource the bus library reads.
std::string ResourceKey(const CString& bus, const CString& address)
{
    CVisaResourceName resource;
    if (resource.bParse(address.str()))
        return resource.sGetKey();
    // With bus "GPIB" and address "018", this parses "GPIB::18::INSTR".
    const std::string number = DecimalAddress(address);
    if (!number.empty() && resource.bParse(bus.str() + "::" + number + "::INSTR"))
        return resource.sGetKey();
    return {};
}
} // namespace

CDriverPool::Instrument CDriverPool::InstrumentOf(const Asset& asset)
{
    const CString bus = Trimmed(asset.Interface);
    const CString address = Trimmed(asset.Address);
    // A readable resource leaves the bus empty, so assets match on the key alone, whatever
    // interface text they carry.
    if (const std::string key = ResourceKey(bus, address); !key.empty())
        return Instrument{asset.DriverID, CString(), CString(key)};
    // MakeUpper changes its own string, hence the copies; "com1" and "COM1" become one instrument.
    CString busText = bus;
    CString addressText = address;
    return Instrument{asset.DriverID, busText.MakeUpper(), addressText.MakeUpper()};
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
    // An index turns the const iterator from FindInstrument into a mutable entry.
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
    // A count that reaches zero is erased, so the emptiness test below sees only names still in
    // use.
    if (--use->second <= 0)
        it->uses.erase(use);
    if (it->uses.empty())
    {
        // The object is moved out before the erase, so the caller, not the pool, drops this
        // reference.
        released = std::move(it->object);
        m_entries.erase(it);
    }
    return true;
}
