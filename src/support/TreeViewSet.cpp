#include "support/TreeViewSet.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <exception>
#include <memory_resource>

void CTreeViewSet::AddView(CMessageTarget* view)
{
    if (!view)
        return;
    std::lock_guard lock(m_mutex);
    auto it = std::find_if(m_views.begin(), m_views.end(),
                           [view](const auto& entry) { return entry.first == view; });
    if (it == m_views.end())
        m_views.emplace_back(view, view->GetHandle());
    else if (!it->second.bIsAlive())
        it->second = view->GetHandle(); // a new view at the address of a gone one
}

void CTreeViewSet::RemoveView(CMessageTarget* view)
{
    std::lock_guard lock(m_mutex);
    std::erase_if(m_views, [view](const auto& entry) { return entry.first == view; });
}

void CTreeViewSet::MessageAllViews(const CMessageTarget* sender, UINT message, WPARAM wParam,
                                   LPARAM lParam) const
{
    // The views are copied (the set may change while they are told) into
    // memory on the stack while they are few: a message allocates nothing.
    std::array<std::byte, 512> memory;
    std::pmr::monotonic_buffer_resource scratch(memory.data(), memory.size());
    std::pmr::vector<std::pair<const CMessageTarget*, CTargetHandle>> views(&scratch);
    {
        std::lock_guard lock(m_mutex);
        views.assign(m_views.begin(), m_views.end());
    }
    for (const auto& [view, handle] : views)
    {
        if (view == sender)
            continue;
        try
        {
            handle.SendMessage(message, wParam, lParam);
        }
        catch (const std::exception&)
        {
            // A view that fails must not keep the message from the views
            // after it. Anything else, a run's stop request above all, passes.
        }
    }
}

std::size_t CTreeViewSet::nGetCount() const
{
    std::lock_guard lock(m_mutex);
    return m_views.size();
}
