#pragma once
// Lexicon: the program's numbered texts in the selected language, and the
// predefined choice lists.
//
// Each language is one data file in the data folder, named "Lex", the
// three-letter language code and a digit ("LexENU2" for English); its text
// 65535 describes the language ("English;ENU": display name; code). Choice
// lists are in the data file "LexLists" of the same folder, menus and
// accelerator tables in "LexMenus" (captions are text numbers), icons in the
// folder "icons" as "<number>.svg". Data files are only read, never executed.
//
// Selecting a language installs the text loader that every library reaches
// through resource_strings::Load and CEMCString::LoadString.

#include "lexicon/LexMenus.h"
#include "platform/String.h"

#include <filesystem>
#include <optional>
#include <vector>

// Id of the text that describes a language.
inline constexpr unsigned int LEX_LANGUAGE_NAME_ID = 65535;
// What LexGetLanguageName answers for a file without a description.
inline constexpr const char* LEX_NO_LANGUAGE_NAME = "?????";
// Language selected when the asked one has no data file.
inline constexpr const char* LEX_DEFAULT_LANGUAGE = "ENU";

// One entry of a predefined list: its text and its value (the text number).
struct LEXLISTITEM
{
    CString sText;
    unsigned int nValue = 0;
};

// The folder of the data files. It starts as the data folder of the source
// tree; only an absolute path is taken (false and unchanged otherwise). The
// new folder is read by the next LexSetLanguage.
bool LexSetDataFolder(const std::filesystem::path& folder);
std::filesystem::path LexGetDataFolder();

// Selects the language of the three-letter code (letters of either case)
// for all later calls and reads the choice lists. When the code is not three
// letters or its file is missing or unreadable, English is selected instead;
// when that fails too, the selection stays as it was. True only when the
// asked language itself was selected.
bool LexSetLanguage(const CString& code);

// The code of the selected language ("" before any selection).
CString LexGetLanguage();

// The text numbered id in the selected language; "" for an unknown id.
CString LexLoadString(unsigned int id);

// Text 65535 of a language data file, or "?????" when the file cannot be
// read or has no such text.
CString LexGetLanguageName(const std::filesystem::path& languageFile);

// The entries of predefined list nList in order, each with the text of its
// value in the selected language; empty for an unknown list.
std::vector<LEXLISTITEM> LexGetPredefinedList(int nList);

// The menu of that number (its entries as a POPUP without caption), read
// with the choice lists by LexSetLanguage; nothing for an unknown menu.
std::optional<LEXMENUITEM> LexGetMenu(unsigned int nMenu);

// The keys of an accelerator table in order; empty for an unknown table.
std::vector<LEXACCEL> LexGetAccelerators(unsigned int nTable);

// The file of an icon number in the data folder: "icons/<number>.svg".
std::filesystem::path LexGetIconFile(unsigned int nIcon);
