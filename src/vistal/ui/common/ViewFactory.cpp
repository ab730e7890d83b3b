/*
 * Keeps a map from a view's runtime record to its maker. Bindings fill and empty the map, and
 * makerOf reads it, all under one mutex. pCreateView falls back to CBlankView when no maker is
 * found or the maker returns null.
 */
#include "vistal/ui/common/ViewFactory.h"

#include "support/TreeNodeViewClass.h"
#include "vistal/ui/common/BlankView.h"

#include <map>
#include <mutex>

namespace
{
std::mutex g_mutex;

std::map<const CRuntimeClass*, view_factory::Maker>& makers()
{
    // A function-local static, so Bindings constructed at namespace scope in other libraries find
    // the map built whatever the load order.
    static std::map<const CRuntimeClass*, view_factory::Maker> map;
    return map;
}

view_factory::Maker makerOf(const CRuntimeClass* record)
{
    // Null and non-view records return an empty maker without the map being searched.
    if (!record || !record->IsDerivedFrom(VIEW_CLASS(CTreeNodeView)))
        return {};
    std::lock_guard lock(g_mutex);
    const auto it = makers().find(record);
    return it == makers().end() ? view_factory::Maker() : it->second;
}
} // namespace

namespace view_factory
{
Binding::Binding(const CRuntimeClass* record, Maker maker) : m_record(record)
{
    std::lock_guard lock(g_mutex);
    // A second Binding for the same record replaces the maker, and destroying either one erases
    // the entry.
    makers()[record] = std::move(maker);
}

Binding::~Binding()
{
    std::lock_guard lock(g_mutex);
    makers().erase(m_record);
}

bool bIsBound(const CRuntimeClass* record)
{
    return static_cast<bool>(makerOf(record));
}

CTreeNodeView* pCreateView(const CRuntimeClass* record, QWidget* pParent)
{
    if (const Maker maker = makerOf(record))
        if (CTreeNodeView* view = maker(pParent))
            return view;
    return new CBlankView(pParent);
}

CTreeNodeView* pCreateView(const char* szClassName, QWidget* pParent)
{
    // A null name becomes a null record, which gives a blank view.
    return pCreateView(szClassName ? CRuntimeClass::FromName(szClassName) : nullptr, pParent);
}
} // namespace view_factory
