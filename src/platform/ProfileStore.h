#pragma once
// Profile store: the per-user settings of the system in INI files.
//
// Every profile key ("Vosbeck\ZR Z3107K\A.01.00", the asset server's
// "Software\Vosbeck\Talmund\Asset Server") is one INI file in the folder
// $XDG_CONFIG_HOME/emi-profiles (XDG_CONFIG_HOME defaults to ~/.config).
// The file name is the key with '%', '/', '\' and control characters written
// as %XX (so "Vosbeck\ZR Z3107K\A.01.00" becomes "Vosbeck%5CZR Z3107K%5CA.01.00.ini").
//
// Section and value names are kept literally: "Import/Export Separator" is one
// value name, "Assets\1" one section (a sub-key below the profile key).
// Names compare case-insensitively (ASCII), as registry names do, and keep the
// spelling they were first written with.
//
// Reading is defensive: over-long lines, lines without '=', values before the
// first section and unreadable numbers are ignored (the caller's default is
// returned). Every write reads the file, changes it in memory and replaces the
// file atomically (temporary file in the same folder, fsync, rename); a failed
// write returns false and leaves the old file untouched.
//
// All stores of the process share one mutex, so worker and GUI threads may
// read and write at the same time.

#include "platform/String.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace profile_keys
{
// The main program's profile key.
inline constexpr const char* APPLICATION = "Vosbeck\\ZR Z3107K\\A.01.00";
// The asset server's profile key.
inline constexpr const char* ASSET_SERVER = "Software\\Vosbeck\\Talmund\\Asset Server";
} // namespace profile_keys

// The contents of one profile file: ordered sections of ordered name/value pairs.
class CProfileData
{
public:
    // Upper limits of what is read from (and written to) a file.
    static constexpr size_t MAX_FILE_BYTES = 4u << 20;
    static constexpr size_t MAX_LINE_BYTES = 16u << 10;
    static constexpr size_t MAX_LINES = 100000;

    // Fills the data from file text; malformed lines are skipped.
    void Parse(std::string_view text);
    // The file text of the data.
    std::string Serialize() const;

    // Section and value names that can be stored: not empty, no line breaks or
    // NUL, no blanks at either end; a section name holds no ']', a value name
    // no '=' and does not begin with '[', ';' or '#'.
    static bool bIsValidSectionName(std::string_view name);
    static bool bIsValidEntryName(std::string_view name);

    // Reading. A missing section or value gives the default.
    bool bGetString(const CString& section, const CString& entry, CString& value) const;
    CString GetString(const CString& section, const CString& entry,
                      const CString& defaultValue) const;
    // A value that is not a whole decimal number in the range of int gives the default.
    int GetInt(const CString& section, const CString& entry, int defaultValue) const;

    bool bHasSection(const CString& section) const;
    // The section names in file order.
    std::vector<CString> GetSectionNames() const;
    // The value names of a section in file order (empty for a missing section).
    std::vector<CString> GetEntryNames(const CString& section) const;
    // The distinct names of the sections directly below a section ("ACMs" gives
    // "X" for section "ACMs\X"), in file order.
    std::vector<CString> GetSubsectionNames(const CString& section) const;

    // Writing. False, and nothing changed, for a name that cannot be stored or
    // a value whose line would be longer than MAX_LINE_BYTES.
    bool SetString(const CString& section, const CString& entry, const CString& value);
    bool SetInt(const CString& section, const CString& entry, int value);
    // Removes one value; false when it was not there.
    bool DeleteEntry(const CString& section, const CString& entry);
    // Removes a section together with every section below it (as a registry
    // key is deleted with its sub-keys); false when none was there.
    bool DeleteSection(const CString& section);

private:
    struct Entry
    {
        CString name;
        CString value;
    };
    struct Section
    {
        CString name;
        std::vector<Entry> entries;
    };

    const Section* pFindSection(std::string_view name) const;
    Section* pFindSection(std::string_view name);

    std::vector<Section> m_sections;
};

// One profile key and its file.
class CProfileStore
{
public:
    explicit CProfileStore(const CString& key);

    // $XDG_CONFIG_HOME/emi-profiles (or ~/.config/emi-profiles); empty when
    // neither XDG_CONFIG_HOME nor a home folder is known.
    static CString sGetProfileFolder();
    // The file name of a profile key (without folder).
    static CString sFileNameForKey(const CString& key);

    const CString& sGetKey() const { return m_sKey; }
    // The full path of the key's file; empty when no folder is known.
    const CString& sGetPath() const { return m_sPath; }

    CString GetProfileString(const CString& section, const CString& entry,
                             const CString& defaultValue = CString()) const;
    int GetProfileInt(const CString& section, const CString& entry, int defaultValue) const;
    bool WriteProfileString(const CString& section, const CString& entry, const CString& value);
    bool WriteProfileInt(const CString& section, const CString& entry, int value);

    // Reads the whole file. A missing file gives empty data and true; a file
    // that cannot be read (or is larger than CProfileData::MAX_FILE_BYTES)
    // gives empty data and false.
    bool bLoad(CProfileData& data) const;
    // Reads the file, lets edit change the data and writes the result in one
    // atomic replacement. Nothing is written when the file cannot be read or
    // edit returns false. True only when the new file is in place.
    bool bUpdate(const std::function<bool(CProfileData&)>& edit);

private:
    bool bLoadLocked(CProfileData& data) const;
    bool bWriteLocked(const CProfileData& data) const;

    CString m_sKey;
    CString m_sPath;
};
