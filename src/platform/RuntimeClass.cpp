/*
 * Keeps a process-wide, mutex-guarded list of runtime-class records keyed by class name.
 * Registration objects add entries when constructed and remove them when destroyed. Lookups by
 * name, full listings and base-chain checks all read this list. Keys are string_views of each
 * record's own name, so a record's name must outlive its Registration.
 */
#include "platform/RuntimeClass.h"

#include <cstring>
#include <map>
#include <mutex>
#include <string_view>

namespace
{
struct ClassList
{
    std::mutex lock;
    // Equal names keep their registration order, so the first loaded wins.
    std::multimap<std::string_view, const CRuntimeClass*> byName;
};

ClassList& List()
{
    // A function-local static is built on first call, so Registrations constructed during other
    // files' static initialization find the list ready.
    static ClassList list;
    return list;
}
} // namespace

const CRuntimeClass CObject::classCObject = {"CObject", static_cast<int>(sizeof(CObject)), nullptr,
                                             nullptr};

const CRuntimeClass* CObject::GetRuntimeClass() const
{
    return &classCObject;
}

bool CObject::IsKindOf(const CRuntimeClass* cls) const
{
    return GetRuntimeClass()->IsDerivedFrom(cls);
}

CObject* CRuntimeClass::CreateObject() const
{
    return m_pfnCreateObject ? m_pfnCreateObject() : nullptr;
}

bool CRuntimeClass::IsDerivedFrom(const CRuntimeClass* base) const
{
    // Walks the base-record chain starting with this class itself, so a class counts as derived
    // from itself; the walk ends at the first null base.
    for (const CRuntimeClass* c = this; c; c = c->m_pBaseClass)
        if (c == base)
            return true;
    return false;
}

const CRuntimeClass* CRuntimeClass::FromName(const char* className)
{
    if (!className)
        return nullptr;
    ClassList& list = List();
    std::lock_guard<std::mutex> guard(list.lock);
    auto it = list.byName.find(std::string_view(className));
    return it == list.byName.end() ? nullptr : it->second;
}

std::vector<const CRuntimeClass*> CRuntimeClass::All()
{
    ClassList& list = List();
    std::lock_guard<std::mutex> guard(list.lock);
    std::vector<const CRuntimeClass*> all;
    all.reserve(list.byName.size());
    for (const auto& entry : list.byName)
        all.push_back(entry.second);
    return all;
}

namespace runtime_class
{
Registration::Registration(const CRuntimeClass* cls) : m_cls(cls)
{
    ClassList& list = List();
    std::lock_guard<std::mutex> guard(list.lock);
    list.byName.emplace(std::string_view(cls->m_lpszClassName), cls);
}

Registration::~Registration()
{
    ClassList& list = List();
    std::lock_guard<std::mutex> guard(list.lock);
    auto [first, last] = list.byName.equal_range(std::string_view(m_cls->m_lpszClassName));
    // Removes only this record's entry; other records registered under the same name stay listed.
    for (auto it = first; it != last; ++it)
        if (it->second == m_cls)
        {
            list.byName.erase(it);
            break;
        }
}
} // namespace runtime_class
