#include "support/TreeViewSet.h"

#include <algorithm>
#include <exception>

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
    std::vector<std::pair<const CMessageTarget*, CTargetHandle>> views;
    {
        std::lock_guard lock(m_mutex);
        views = m_views;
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
