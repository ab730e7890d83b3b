/*
 * Parses the menu data file line by line, with at most one menu or accelerator table open at a
 * time. MENU and ACCEL are taken only when neither is open, END closes the innermost pop-up or the
 * table, and other lines go to whichever is open. A stack of pointers tracks the open pop-ups,
 * with the menu itself at the bottom. Finished menus and tables move into maps keyed by number,
 * where emplace leaves an existing entry.
 */
#include "lexicon/LexMenus.h"

#include "lexicon/LexFile.h"

namespace
{
// The words of a line (at most four).
std::vector<std::string_view> words(std::string_view line)
{
    std::vector<std::string_view> list;
    // Collecting up to five words lets a line with extra words fail the exact word counts that
    // FromText checks.
    while (list.size() < 5)
    {
        const auto start = line.find_first_not_of(" \t\r");
        if (start == std::string_view::npos)
            break;
        line.remove_prefix(start);
        const auto end = line.find_first_of(" \t\r");
        list.push_back(line.substr(0, end));
        if (end == std::string_view::npos)
            break;
        line.remove_prefix(end);
    }
    return list;
}

std::optional<unsigned int> number(std::string_view word)
{
    return lexfile::ParseNumber(word, 0xFFFF);
}

// Keys are written with letters, digits and the signs of key names only.
bool isKeyText(std::string_view keys)
{
    // "Ctrl+O" passes; a key over 40 characters or with any other sign drops its KEY line.
    if (keys.empty() || keys.size() > CLexMenus::MAX_KEY_CHARS)
        return false;
    for (char c : keys)
    {
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                        (c >= '0' && c <= '9') || c == '+' || c == '-' || c == ',' || c == '.' ||
                        c == '/' || c == '=';
        if (!ok)
            return false;
    }
    return true;
}
} // namespace

std::optional<CLexMenus> CLexMenus::FromFile(const std::filesystem::path& file)
{
    auto bytes = lexfile::ReadFile(file);
    if (!bytes)
        return std::nullopt;
    return FromText(*bytes);
}

CLexMenus CLexMenus::FromText(std::string_view text)
{
    CLexMenus menus;
    // The menu being read: its number and the chain of open pop-ups.
    std::optional<unsigned int> menuNumber;
    LEXMENUITEM menu;
    // Each pointer in open stays valid while it is open, because new entries go only to the
    // innermost pop-up, never into its ancestors' item vectors.
    std::vector<LEXMENUITEM*> open;
    // The accelerator table being read.
    std::optional<unsigned int> tableNumber;
    std::vector<LEXACCEL> table;

    auto closeMenu = [&]
    {
        if (menuNumber)
            menus.m_menus.emplace(*menuNumber, std::move(menu));
        menuNumber.reset();
        menu = LEXMENUITEM();
        open.clear();
    };
    auto closeTable = [&]
    {
        if (tableNumber)
            menus.m_tables.emplace(*tableNumber, std::move(table));
        tableNumber.reset();
        table.clear();
    };

    for (std::string_view line : lexfile::DataLines(text))
    {
        const std::vector<std::string_view> w = words(line);
        if (w.empty())
            continue;
        const std::string_view keyword = w[0];
        // A MENU whose number does not parse leaves menuNumber empty, so the lines up to its END
        // fall outside any menu and are skipped.
        if (keyword == "MENU" && w.size() == 2 && !menuNumber && !tableNumber)
        {
            if (const auto id = number(w[1]))
            {
                menuNumber = *id;
                menu.eKind = LEXMENUITEM::POPUP;
                open.push_back(&menu);
            }
        }
        else if (keyword == "ACCEL" && w.size() == 2 && !menuNumber && !tableNumber)
            tableNumber = number(w[1]);
        else if (keyword == "END")
        {
            if (menuNumber)
            {
                // END pops one pop-up; when the menu's own level is popped, the whole menu is
                // stored.
                open.pop_back();
                if (open.empty())
                    closeMenu();
            }
            else if (tableNumber)
                closeTable();
        }
        else if (tableNumber)
        {
            // Once the table holds MAX_ENTRIES keys, later KEY lines are dropped; the key sequence
            // is the second word and the command the third.
            if (keyword != "KEY" || w.size() != 3 || table.size() >= MAX_ENTRIES)
                continue;
            const auto command = number(w[2]);
            if (command && isKeyText(w[1]))
                table.push_back({CString(w[1]), *command});
        }
        else if (menuNumber)
        {
            LEXMENUITEM& parent = *open.back();
            if (parent.items.size() >= MAX_ENTRIES)
                continue;
            LEXMENUITEM item;
            if (keyword == "SEPARATOR" && w.size() == 1)
                item.eKind = LEXMENUITEM::SEPARATOR;
            else if (keyword == "ITEM" && (w.size() == 2 || w.size() == 3))
            {
                const auto command = number(w[1]);
                // "ITEM 40 7" gives command 40 with caption text 7; "ITEM 40" uses 40 for both.
                const auto caption = w.size() == 3 ? number(w[2]) : command;
                if (!command || !caption)
                    continue;
                item.nCommand = *command;
                item.nText = *caption;
            }
            else if (keyword == "POPUP" && w.size() == 2 && open.size() < MAX_DEPTH)
            {
                const auto caption = number(w[1]);
                if (!caption)
                    continue;
                item.eKind = LEXMENUITEM::POPUP;
                item.nText = *caption;
                parent.items.push_back(std::move(item));
                // The pop-up is added first and then opened, so the lines after it fill its items
                // until its END.
                open.push_back(&parent.items.back());
                continue;
            }
            else
                continue;
            parent.items.push_back(std::move(item));
        }
    }
    // Closing here keeps a menu or table that a missing END left open.
    closeMenu();
    closeTable();
    return menus;
}

const LEXMENUITEM* CLexMenus::pGetMenu(unsigned int nMenu) const
{
    const auto it = m_menus.find(nMenu);
    return it == m_menus.end() ? nullptr : &it->second;
}

std::vector<LEXACCEL> CLexMenus::GetAccelerators(unsigned int nTable) const
{
    const auto it = m_tables.find(nTable);
    return it == m_tables.end() ? std::vector<LEXACCEL>() : it->second;
}
