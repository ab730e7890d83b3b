#pragma once
// CLexMenus: the menus and accelerator tables, read from the data file
// "LexMenus". Menus are language-neutral: a caption is a text number of the
// selected language (a command's caption is its own command number unless a
// text number is given), so one file serves every language.
//
// File format (UTF-8), one entry a line, words separated by blanks or tabs:
//   MENU <menu number>           a menu; its entries follow until END
//   POPUP <text number>          a sub-menu; its entries follow until END
//   ITEM <command> [<text>]      a command
//   SEPARATOR
//   END
//   ACCEL <table number>         an accelerator table; keys follow until END
//   KEY <key sequence> <command> a key such as Ctrl+O, F5 or Del
// Empty lines and lines starting with '#' are ignored. Numbers run from 0 to
// 65535. A line that does not fit where it stands is skipped; entries left
// open at the end of the file are closed. Sub-menus nest at most MAX_DEPTH
// deep, a menu or table holds at most MAX_ENTRIES entries, and a menu or
// table number given twice keeps its first definition.
//
// Read-only once built; any thread may read it.

#include "platform/String.h"

#include <filesystem>
#include <map>
#include <optional>
#include <string_view>
#include <vector>

// One entry of a menu.
struct LEXMENUITEM
{
    enum KIND
    {
        COMMAND,
        POPUP,
        SEPARATOR
    };
    KIND eKind = COMMAND;
    unsigned int nCommand = 0;      // COMMAND
    unsigned int nText = 0;         // COMMAND and POPUP: the caption's text number
    std::vector<LEXMENUITEM> items; // POPUP
};

// One key of an accelerator table: the key sequence as written ("Ctrl+O").
struct LEXACCEL
{
    CString sKeys;
    unsigned int nCommand = 0;
};

class CLexMenus
{
public:
    static constexpr std::size_t MAX_DEPTH = 8;
    static constexpr std::size_t MAX_ENTRIES = 512;
    static constexpr std::size_t MAX_KEY_CHARS = 40;
    // Name of the data file in the data folder.
    static constexpr const char* FILE_NAME = "LexMenus";

    // The menus of a data file; nothing when the file cannot be read.
    static std::optional<CLexMenus> FromFile(const std::filesystem::path& file);
    static CLexMenus FromText(std::string_view text);

    // The menu (its top-level entries as a POPUP without caption), or null.
    const LEXMENUITEM* pGetMenu(unsigned int nMenu) const;
    // The table's keys in file order; empty for an unknown table.
    std::vector<LEXACCEL> GetAccelerators(unsigned int nTable) const;

private:
    std::map<unsigned int, LEXMENUITEM> m_menus;
    std::map<unsigned int, std::vector<LEXACCEL>> m_tables;
};
