#pragma once
// CMenu: a context menu as data: commands (id, text, enabled), separators
// and sub-menus, in order. The tree control fills one, lets the nodes add
// their own commands to it, and shows it with the toolkit of the user
// interface.

#include "platform/Messages.h"
#include "platform/String.h"

#include <memory>
#include <vector>

class CMenu
{
public:
    struct ITEM
    {
        UINT nID = 0;
        CString strText;
        bool bEnabled = true;
        bool bSeparator = false;
        std::shared_ptr<CMenu> pPopup; // set for a sub-menu
    };

    void AppendMenu(UINT nID, const CString& text, bool bEnabled = true);
    void AppendSeparator();
    // A separator before item nPos (0 <= nPos <= GetMenuItemCount()).
    void InsertSeparator(int nPos);
    // A sub-menu shown under text; it lives as long as this menu.
    CMenu& AppendPopup(const CString& text);

    int GetMenuItemCount() const { return static_cast<int>(m_items.size()); }
    // Item i (0 <= i < GetMenuItemCount()).
    const ITEM& GetItem(int i) const { return m_items.at(static_cast<size_t>(i)); }

private:
    std::vector<ITEM> m_items;
};
