/*
 * Holds the lexicon's shared state (data folder, selected language, choice lists and menus) in one
 * function-local instance guarded by one mutex. LexSetLanguage reads the language table and both
 * data files under that mutex, swaps them in, and installs a text loader that owns the table.
 * Readers copy a shared pointer under the lock and then work on it unlocked, so a later selection
 * replaces what they see without changing what they hold.
 */
#include "lexicon/Lexicon.h"

#include "lexicon/LexLists.h"
#include "lexicon/LexTable.h"
#include "platform/ResourceStrings.h"

#include <memory>
#include <mutex>
#include <string>
#include <system_error>

#ifndef LEXICON_DEFAULT_DATA_DIR
#define LEXICON_DEFAULT_DATA_DIR ""
#endif

namespace
{
struct LexState
{
    // With the default left empty, the folder is empty and file names resolve against the current
    // directory until LexSetDataFolder sets one.
    std::filesystem::path folder = LEXICON_DEFAULT_DATA_DIR;
    CString language;
    std::shared_ptr<const CLexLists> lists = std::make_shared<const CLexLists>();
    std::shared_ptr<const CLexMenus> menus = std::make_shared<const CLexMenus>();
};

std::mutex g_mutex;

LexState& state()
{
    static LexState s;
    return s;
}

// The upper-case code when code is three ASCII letters.
std::optional<CString> normaliseCode(const CString& code)
{
    if (code.GetLength() != 3)
        return std::nullopt;
    CString upper;
    for (int i = 0; i < 3; ++i)
    {
        const char c = code[i];
        if (c >= 'a' && c <= 'z')
            upper += static_cast<char>(c - 'a' + 'A');
        else if (c >= 'A' && c <= 'Z')
            upper += c;
        else
            return std::nullopt;
    }
    return upper;
}

// The table of a language: the file "Lex<code><digit>" with the highest digit.
std::shared_ptr<const CLexTable> loadLanguage(const std::filesystem::path& folder,
                                              const CString& code)
{
    // Digits are tried from 9 down, so LexENU2 wins over LexENU1; a file that exists but cannot be
    // read falls through to the next lower digit.
    for (char digit = '9'; digit >= '0'; --digit)
    {
        const auto file = folder / (std::string("Lex") + code.str() + digit);
        std::error_code ec;
        if (!std::filesystem::is_regular_file(file, ec))
            continue;
        if (auto table = CLexTable::FromFile(file))
            return std::make_shared<const CLexTable>(std::move(*table));
    }
    return nullptr;
}
} // namespace

bool LexSetDataFolder(const std::filesystem::path& folder)
{
    if (!folder.is_absolute())
        return false;
    std::lock_guard lock(g_mutex);
    state().folder = folder;
    return true;
}

std::filesystem::path LexGetDataFolder()
{
    std::lock_guard lock(g_mutex);
    return state().folder;
}

bool LexSetLanguage(const CString& code)
{
    std::lock_guard lock(g_mutex);
    LexState& s = state();

    // "enu" becomes "ENU"; "en1" gives nothing, leaving selected empty so that the default
    // language is tried.
    const auto asked = normaliseCode(code);
    CString selected;
    std::shared_ptr<const CLexTable> table;
    if (asked)
    {
        table = loadLanguage(s.folder, *asked);
        selected = *asked;
    }
    // When the asked code is the default itself and it failed, it is not read a second time.
    if (!table && selected != LEX_DEFAULT_LANGUAGE)
    {
        table = loadLanguage(s.folder, LEX_DEFAULT_LANGUAGE);
        selected = LEX_DEFAULT_LANGUAGE;
    }
    if (!table)
        return false;

    // Lists and menus are read from the folder on every selection; an unreadable file gives empty
    // ones rather than a failure.
    auto lists = CLexLists::FromFile(s.folder / CLexLists::FILE_NAME);
    s.lists = std::make_shared<const CLexLists>(lists ? std::move(*lists) : CLexLists());
    auto menus = CLexMenus::FromFile(s.folder / CLexMenus::FILE_NAME);
    s.menus = std::make_shared<const CLexMenus>(menus ? std::move(*menus) : CLexMenus());
    s.language = selected;
    resource_strings::SetLoader(
        [table](unsigned int id) -> std::optional<CString>
        {
            if (const CString* text = table->pFind(id))
                return *text;
            return std::nullopt;
        });
    // True needs a valid code whose own file was read; a fallback to the default returns false,
    // although the default is now selected.
    return asked && *asked == selected;
}

CString LexGetLanguage()
{
    std::lock_guard lock(g_mutex);
    return state().language;
}

CString LexLoadString(unsigned int id)
{
    return resource_strings::Load(id).value_or(CString());
}

CString LexGetLanguageName(const std::filesystem::path& languageFile)
{
    // Reads the file directly, without the lock or the selected state, so any language file may be
    // named.
    const auto table = CLexTable::FromFile(languageFile);
    if (table)
        if (const CString* name = table->pFind(LEX_LANGUAGE_NAME_ID))
            return *name;
    return LEX_NO_LANGUAGE_NAME;
}

std::vector<LEXLISTITEM> LexGetPredefinedList(int nList)
{
    std::shared_ptr<const CLexLists> lists;
    {
        std::lock_guard lock(g_mutex);
        lists = state().lists;
    }
    std::vector<LEXLISTITEM> items;
    // Each value's text is looked up through the installed loader, so an unknown text comes out as
    // an empty string.
    for (unsigned int value : lists->GetList(nList))
        items.push_back(LEXLISTITEM{LexLoadString(value), value});
    return items;
}

std::optional<LEXMENUITEM> LexGetMenu(unsigned int nMenu)
{
    std::shared_ptr<const CLexMenus> menus;
    {
        std::lock_guard lock(g_mutex);
        menus = state().menus;
    }
    if (const LEXMENUITEM* menu = menus->pGetMenu(nMenu))
        return *menu;
    return std::nullopt;
}

std::vector<LEXACCEL> LexGetAccelerators(unsigned int nTable)
{
    std::shared_ptr<const CLexMenus> menus;
    {
        std::lock_guard lock(g_mutex);
        menus = state().menus;
    }
    return menus->GetAccelerators(nTable);
}

std::filesystem::path LexGetIconFile(unsigned int nIcon)
{
    return LexGetDataFolder() / "icons" / (std::to_string(nIcon) + ".svg");
}
