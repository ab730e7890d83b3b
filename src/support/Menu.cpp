/*
 * Builds a menu as a flat, ordered list of items; a popup item shares ownership of its sub-menu.
 */
#include "support/Menu.h"

void CMenu::AppendMenu(UINT nID, const CString& text, bool bEnabled)
{
    ITEM item;
    item.nID = nID;
    item.strText = text;
    item.bEnabled = bEnabled;
    m_items.push_back(std::move(item));
}

void CMenu::AppendSeparator()
{
    ITEM item;
    item.bSeparator = true;
    m_items.push_back(std::move(item));
}

void CMenu::InsertSeparator(int nPos)
{
    ITEM item;
    item.bSeparator = true;
    // A position outside 0 to the item count is undefined behaviour for the vector insert.
    m_items.insert(m_items.begin() + nPos, std::move(item));
}

CMenu& CMenu::AppendPopup(const CString& text)
{
    ITEM item;
    item.strText = text;
    item.pPopup = std::make_shared<CMenu>();
    m_items.push_back(item);
    // The sub-menu is heap-held, so this reference stays valid when m_items reallocates.
    return *item.pPopup;
}
