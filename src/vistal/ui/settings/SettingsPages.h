#pragma once
// What the graph and list settings dialogs do with each of their pages: a
// page shows the settings, and stores them, only once it has been shown
// itself (a page never opened has no window and keeps what it had).

namespace settings_pages
{
// Shows the settings on the page when it has a window.
template <class Page> void Show(Page* pPage)
{
    if (pPage->bHasWindow())
        pPage->ShowSettings();
}

// Whether the page's settings are stored: true for a page without a window.
template <class Page> bool bStored(Page* pPage)
{
    return !pPage->bHasWindow() || pPage->bStoreSettings();
}
} // namespace settings_pages
