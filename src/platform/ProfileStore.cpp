/*
 * Keeps each profile key as an INI file and reads or changes its sections and values. CProfileData
 * holds one file's ordered sections and entries in memory: Parse builds them from file text, the
 * getters and setters work on them with ASCII case-insensitive names, and Serialize turns them
 * back into text. CProfileStore maps a key to a path under the config folder. Every read loads the
 * whole file afresh, and every write runs load, edit and atomic replace under one process-wide
 * mutex. Nothing is cached between calls.
 */
#include "platform/ProfileStore.h"

#include "platform/AtomicFile.h"
#include "platform/RegularFile.h"

#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <system_error>

#include <pwd.h>
#include <unistd.h>

namespace
{
constexpr const char* PROFILE_FOLDER = "emi-profiles";
constexpr const char* PROFILE_EXTENSION = ".ini";

// One lock for every profile file of the process: writes are rare and short.
std::mutex& ProfileMutex()
{
    // A function-local static is built on first use, so every store in every thread gets the same
    // mutex.
    static std::mutex m;
    return m;
}

char AsciiLower(char c)
{
    // Only 'A' to 'Z' are folded, so bytes outside ASCII compare exactly.
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualsNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (AsciiLower(a[i]) != AsciiLower(b[i]))
            return false;
    return true;
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

std::string_view TrimBlanks(std::string_view s)
{
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

bool HasLineBreakOrNul(std::string_view s)
{
    // The explicit length of 3 keeps the NUL in the set; the literal alone would end before it.
    return s.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

// Values are written on one line: backslash, line breaks and NUL are escaped.
std::string EscapeValue(std::string_view v)
{
    // Example: a value made of 'a', a line break and 'b' becomes "a\nb", a backslash followed by
    // 'n', and fits on one line. Serialize and the line-length check in SetString both rely on
    // this.
    std::string out;
    out.reserve(v.size());
    for (char c : v)
    {
        switch (c)
        {
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\0':
            out += "\\0";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// The reverse of EscapeValue; a backslash before any other character (as in a
// hand-edited file) is kept as it stands.
std::string UnescapeValue(std::string_view v)
{
    std::string out;
    out.reserve(v.size());
    for (size_t i = 0; i < v.size(); ++i)
    {
        char c = v[i];
        // A backslash as the last character has no successor and is copied as it stands.
        if (c == '\\' && i + 1 < v.size())
        {
            char n = v[i + 1];
            if (n == '\\' || n == 'n' || n == 'r' || n == '0')
            {
                out += n == '\\' ? '\\' : n == 'n' ? '\n' : n == 'r' ? '\r' : '\0';
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

bool ParseInt(std::string_view s, int& result)
{
    s = TrimBlanks(s);
    // One leading '+' is dropped because from_chars takes only '-'. So " +42 " gives 42, while
    // "4x" and "3000000000" fail: the first has characters left over and the second is beyond
    // INT_MAX.
    if (!s.empty() && s.front() == '+')
        s.remove_prefix(1);
    if (s.empty())
        return false;
    long long v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size() || v < INT_MIN || v > INT_MAX)
        return false;
    result = static_cast<int>(v);
    return true;
}

std::string HomeFolder()
{
    const char* home = std::getenv("HOME");
    // Only an absolute HOME is taken; otherwise the password database is asked.
    if (home && home[0] == '/')
        return home;
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf may give -1 when there is no fixed limit, and 16384 bytes is used then.
    std::string buf(size > 0 ? static_cast<size_t>(size) : 16384u, '\0');
    struct passwd pw;
    struct passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &pw, buf.data(), buf.size(), &found) == 0 && found &&
        found->pw_dir && found->pw_dir[0] == '/')
        return found->pw_dir;
    return std::string();
}
} // namespace

// ---------------------------------------------------------------------------
// CProfileData

bool CProfileData::bIsValidSectionName(std::string_view name)
{
    // The name must survive the trim in Parse unchanged, or a written section would read back
    // under another name.
    return !name.empty() && !HasLineBreakOrNul(name) && TrimBlanks(name).size() == name.size() &&
           name.find(']') == std::string_view::npos;
}

bool CProfileData::bIsValidEntryName(std::string_view name)
{
    // A name beginning with '[', ';' or '#' would read back as a header or a comment line, and an
    // '=' would split it.
    return !name.empty() && !HasLineBreakOrNul(name) && TrimBlanks(name).size() == name.size() &&
           name.find('=') == std::string_view::npos && name.front() != '[' && name.front() != ';' &&
           name.front() != '#';
}

void CProfileData::Parse(std::string_view text)
{
    m_sections.clear();
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);

    Section* current = nullptr;
    size_t lines = 0;
    // Reading stops after MAX_LINES lines; the lines after that are ignored.
    while (!text.empty() && lines < MAX_LINES)
    {
        size_t eol = text.find('\n');
        std::string_view line = text.substr(0, eol);
        text.remove_prefix(eol == std::string_view::npos ? text.size() : eol + 1);
        ++lines;

        // The length is measured before a trailing '\r' is removed, and a line that is too long is
        // dropped as a whole.
        if (line.size() > MAX_LINE_BYTES)
            continue;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        std::string_view trimmed = TrimBlanks(line);
        if (trimmed.empty() || trimmed.front() == ';' || trimmed.front() == '#')
            continue;

        if (trimmed.front() == '[')
        {
            // A broken header ends the current section, so that its lines are
            // not taken into the section before it.
            current = nullptr;
            if (trimmed.back() != ']')
                continue;
            // Example: "[ Assets\1 ]" names the section "Assets\1", because blanks inside the
            // brackets are trimmed.
            std::string_view name = TrimBlanks(trimmed.substr(1, trimmed.size() - 2));
            if (!bIsValidSectionName(name))
                continue;
            // A header repeated in another case joins the earlier section, which keeps its first
            // spelling.
            current = pFindSection(name);
            if (!current)
            {
                m_sections.push_back(Section{CString(name), {}});
                current = &m_sections.back();
            }
            continue;
        }

        // The value is everything after the first '=' of the untrimmed line and is not trimmed.
        // "Name = x" therefore stores " x", and the '=' of "a=b=c" gives the value "b=c".
        size_t eq = line.find('=');
        if (!current || eq == std::string_view::npos)
            continue;
        std::string_view name = TrimBlanks(line.substr(0, eq));
        if (!bIsValidEntryName(name))
            continue;
        bool known = false;
        for (const Entry& e : current->entries)
            known = known || EqualsNoCase(e.name.str(), name);
        if (!known) // the first of two equal names counts
            current->entries.push_back(
                Entry{CString(name), CString(UnescapeValue(line.substr(eq + 1)))});
    }
}

std::string CProfileData::Serialize() const
{
    std::string out;
    for (const Section& s : m_sections)
    {
        // Each section after the first is preceded by a blank line. A section without entries is
        // still written as its header alone.
        if (!out.empty())
            out += '\n';
        out += '[';
        out += s.name.str();
        out += "]\n";
        for (const Entry& e : s.entries)
        {
            out += e.name.str();
            out += '=';
            out += EscapeValue(e.value.str());
            out += '\n';
        }
    }
    return out;
}

const CProfileData::Section* CProfileData::pFindSection(std::string_view name) const
{
    for (const Section& s : m_sections)
        if (EqualsNoCase(s.name.str(), name))
            return &s;
    return nullptr;
}

CProfileData::Section* CProfileData::pFindSection(std::string_view name)
{
    // The const overload does the search. Casting its result back is sound only because this
    // object is non-const here.
    return const_cast<Section*>(static_cast<const CProfileData*>(this)->pFindSection(name));
}

bool CProfileData::bGetString(const CString& section, const CString& entry, CString& value) const
{
    const Section* s = pFindSection(section.str());
    if (!s)
        return false;
    for (const Entry& e : s->entries)
        if (EqualsNoCase(e.name.str(), entry.str()))
        {
            // The value is returned as stored, still unescaped as Parse left it.
            value = e.value;
            return true;
        }
    return false;
}

CString CProfileData::GetString(const CString& section, const CString& entry,
                                const CString& defaultValue) const
{
    CString value;
    return bGetString(section, entry, value) ? value : defaultValue;
}

int CProfileData::GetInt(const CString& section, const CString& entry, int defaultValue) const
{
    CString text;
    int value = 0;
    if (bGetString(section, entry, text) && ParseInt(text.str(), value))
        return value;
    return defaultValue;
}

bool CProfileData::bHasSection(const CString& section) const
{
    return pFindSection(section.str()) != nullptr;
}

std::vector<CString> CProfileData::GetSectionNames() const
{
    std::vector<CString> names;
    for (const Section& s : m_sections)
        names.push_back(s.name);
    return names;
}

std::vector<CString> CProfileData::GetEntryNames(const CString& section) const
{
    std::vector<CString> names;
    if (const Section* s = pFindSection(section.str()))
        for (const Entry& e : s->entries)
            names.push_back(e.name);
    return names;
}

std::vector<CString> CProfileData::GetSubsectionNames(const CString& section) const
{
    std::vector<CString> names;
    const std::string& parent = section.str();
    for (const Section& s : m_sections)
    {
        std::string_view name = s.name.str();
        // Example: for parent "ACMs", the sections "ACMs\X" and "ACMs\X\Y" both give "X", which is
        // listed once. "ACMsX" is skipped because the character at the parent's length must be a
        // backslash.
        if (name.size() <= parent.size() + 1 || name[parent.size()] != '\\' ||
            !EqualsNoCase(name.substr(0, parent.size()), parent))
            continue;
        std::string_view child = name.substr(parent.size() + 1);
        child = child.substr(0, child.find('\\'));
        if (child.empty())
            continue;
        bool known = false;
        for (const CString& n : names)
            known = known || EqualsNoCase(n.str(), child);
        if (!known)
            names.emplace_back(child);
    }
    return names;
}

bool CProfileData::SetString(const CString& section, const CString& entry, const CString& value)
{
    if (!bIsValidSectionName(section.str()) || !bIsValidEntryName(entry.str()))
        return false;
    // What is written must read back: no line may exceed the read limit.
    std::string escaped = EscapeValue(value.str());
    // This checks the lines Serialize would write: entry, '=' and escaped value, and the section
    // name with its two brackets. Escaping can double the value's length.
    if (entry.str().size() + 1 + escaped.size() > MAX_LINE_BYTES ||
        section.str().size() + 2 > MAX_LINE_BYTES)
        return false;

    Section* s = pFindSection(section.str());
    if (!s)
    {
        // No validity check is done beyond the one above. Pointers into m_sections are not kept
        // across calls, so the push_back cannot leave one dangling.
        m_sections.push_back(Section{section, {}});
        s = &m_sections.back();
    }
    for (Entry& e : s->entries)
        if (EqualsNoCase(e.name.str(), entry.str()))
        {
            // The entry's first spelling is kept; only its value is replaced.
            e.value = value;
            return true;
        }
    s->entries.push_back(Entry{entry, value});
    return true;
}

bool CProfileData::SetInt(const CString& section, const CString& entry, int value)
{
    return SetString(section, entry, CString::Formatted("%d", value));
}

bool CProfileData::DeleteEntry(const CString& section, const CString& entry)
{
    Section* s = pFindSection(section.str());
    if (!s)
        return false;
    for (auto it = s->entries.begin(); it != s->entries.end(); ++it)
        if (EqualsNoCase(it->name.str(), entry.str()))
        {
            s->entries.erase(it);
            return true;
        }
    return false;
}

bool CProfileData::DeleteSection(const CString& section)
{
    const std::string& key = section.str();
    size_t before = m_sections.size();
    std::erase_if(m_sections,
                  [&](const Section& s)
                  {
                      std::string_view name = s.name.str();
                      if (EqualsNoCase(name, key))
                          return true;
                      // Example: deleting "ACMs" removes "acms" and "ACMs\X", but keeps "ACMsX".
                      return name.size() > key.size() && name[key.size()] == '\\' &&
                             EqualsNoCase(name.substr(0, key.size()), key);
                  });
    return m_sections.size() != before;
}

// ---------------------------------------------------------------------------
// CProfileStore

CProfileStore::CProfileStore(const CString& key) : m_sKey(key)
{
    // The path stays empty when no folder is known or the key is empty. Reads then give empty data
    // and true, and writes give false.
    CString folder = sGetProfileFolder();
    if (!folder.IsEmpty() && !key.IsEmpty())
        m_sPath = folder + "/" + sFileNameForKey(key);
}

CString CProfileStore::sGetProfileFolder()
{
    std::string base;
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    // Relative values are invalid and ignored.
    if (xdg && xdg[0] == '/')
        base = xdg;
    else
    {
        std::string home = HomeFolder();
        if (home.empty())
            return CString();
        base = home + "/.config";
    }
    return CString(base + "/" + PROFILE_FOLDER);
}

CString CProfileStore::sFileNameForKey(const CString& key)
{
    static const char* hex = "0123456789ABCDEF";
    std::string name;
    for (size_t i = 0; i < key.str().size(); ++i)
    {
        // Bytes from 0x80 up pass through unchanged. Escaping '%' itself keeps two different keys
        // from sharing a file name.
        unsigned char c = static_cast<unsigned char>(key.str()[i]);
        // '.' only at the start, so that no key names "." or ".." or a hidden file.
        if (c == '%' || c == '/' || c == '\\' || c < 0x20 || c == 0x7F || (i == 0 && c == '.'))
        {
            // Example: '/' (0x2F) becomes "%2F", so "A/B" gives "A%2FB.ini".
            name += '%';
            name += hex[c >> 4];
            name += hex[c & 0xF];
        }
        else
            name += static_cast<char>(c);
    }
    return CString(name + PROFILE_EXTENSION);
}

CString CProfileStore::GetProfileString(const CString& section, const CString& entry,
                                        const CString& defaultValue) const
{
    CProfileData data;
    // The result of bLoad is ignored: failed loads leave empty data, so the default is returned.
    bLoad(data);
    return data.GetString(section, entry, defaultValue);
}

int CProfileStore::GetProfileInt(const CString& section, const CString& entry,
                                 int defaultValue) const
{
    CProfileData data;
    bLoad(data);
    return data.GetInt(section, entry, defaultValue);
}

bool CProfileStore::WriteProfileString(const CString& section, const CString& entry,
                                       const CString& value)
{
    // The lambda's false from an invalid name reaches the caller, and the file is not touched
    // then.
    return bUpdate([&](CProfileData& data) { return data.SetString(section, entry, value); });
}

bool CProfileStore::WriteProfileInt(const CString& section, const CString& entry, int value)
{
    return bUpdate([&](CProfileData& data) { return data.SetInt(section, entry, value); });
}

bool CProfileStore::bLoad(CProfileData& data) const
{
    std::lock_guard lock(ProfileMutex());
    return bLoadLocked(data);
}

bool CProfileStore::bUpdate(const std::function<bool(CProfileData&)>& edit)
{
    // The lock is held from read to write, so two updates in this process cannot both read the old
    // file and lose one change.
    std::lock_guard lock(ProfileMutex());
    CProfileData data;
    // A file that exists but cannot be read is not overwritten: its contents
    // would be lost.
    if (!bLoadLocked(data))
        return false;
    if (!edit(data))
        return false;
    return bWriteLocked(data);
}

bool CProfileStore::bLoadLocked(CProfileData& data) const
{
    // The data is reset first, so that each failure below leaves empty data.
    data = CProfileData();
    if (m_sPath.IsEmpty())
        return true;

    // Only a regular file is read, without waiting: a FIFO or a device in
    // place of the file cannot hang the reader.
    std::string text;
    int errorNumber = 0;
    switch (regular_file::eRead(m_sPath.str(), CProfileData::MAX_FILE_BYTES, text, errorNumber))
    {
    case regular_file::STATUS::OK:
        data.Parse(text);
        return true;
    case regular_file::STATUS::MISSING:
        // Only ENOENT counts as "no file yet". An ENOTDIR, from a file standing where a folder is
        // needed, fails and stops bUpdate from writing.
        return errorNumber == ENOENT;
    case regular_file::STATUS::NOT_REGULAR:
    case regular_file::STATUS::OPEN_DATABASE:
    case regular_file::STATUS::TOO_LARGE:
    case regular_file::STATUS::FAILED:
        break;
    }
    return false;
}

bool CProfileStore::bWriteLocked(const CProfileData& data) const
{
    if (m_sPath.IsEmpty())
        return false;
    const std::string& path = m_sPath.str();
    // m_sPath is always built as folder + "/" + name, so rfind finds a slash.
    std::string folder = path.substr(0, path.rfind('/'));

    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec)
        return false;

    std::string text = data.Serialize();
    // A file over the read limit would not load again, and the next update would then refuse to
    // write, so it is not written.
    if (text.size() > CProfileData::MAX_FILE_BYTES)
        return false;

    int errorNumber = 0;
    // 0600 is asked for a newly created file only, which keeps new profiles to their owner.
    return atomic_file::bReplace(path, text, atomic_file::nNewFileMode(0600), errorNumber);
}
