#include "support/TextFile.h"

#include "platform/AtomicFile.h"
#include "platform/ResourceStrings.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <limits>
#include <string_view>
#include <strings.h>
#include <sys/stat.h>
#include <type_traits>
#include <unistd.h>
#include <utility>

namespace textfile
{
namespace
{
// The errors, texts of the string table: "The file cannot be read.", "The
// file is larger than %1 bytes.", "The file has more than %1 lines.",
// "Line %1 is longer than %2 characters.", "Line %1 holds a control
// character; the file is not a text file.", "Line %1 is neither UTF-8 nor
// Windows-1252 text.", "No file name was given.", ""%1" is not a file." and
// ""%1" cannot be written: %2".
constexpr unsigned int IDS_CANNOT_READ = 11211;
constexpr unsigned int IDS_TOO_LARGE = 11212;
constexpr unsigned int IDS_TOO_MANY_LINES = 11213;
constexpr unsigned int IDS_LINE_TOO_LONG = 11214;
constexpr unsigned int IDS_CONTROL_CHARACTER = 11215;
constexpr unsigned int IDS_NOT_TEXT = 11216;
constexpr unsigned int IDS_NO_FILE_NAME = 11217;
constexpr unsigned int IDS_NOT_A_FILE = 11218;
constexpr unsigned int IDS_CANNOT_WRITE = 11219;

// A text of the table with %2 and then %1 replaced, so that a path in %1
// is put in last and no mark in it is replaced; the text's number when the
// table lacks it, so that an error never reads empty.
CString Text(unsigned int id, const CString& first = CString(), const CString& second = CString())
{
    CString text = resource_strings::Text(id);
    text.Replace("%2", second.c_str());
    text.Replace("%1", first.c_str());
    return text;
}

CString Number(std::size_t value)
{
    return CString::Formatted("%zu", value);
}

// The bytes of a line converted to UTF-8 text: a line that is valid UTF-8
// is taken as it is, any other line is read as Windows-1252 (files are
// exchanged with installations and tools that write that code page). The
// control characters other than the tab are refused, in either encoding.
// 0 when the line is acceptable, else the text that says why not.
unsigned int nConvertLine(std::string& line)
{
    for (const char c : line)
        if ((static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == 0x7F)
            return IDS_CONTROL_CHARACTER;
    if (utf8::IsValid(line))
        return 0;
    std::string converted;
    if (!utf8::FromWindows1252(line, converted))
        return IDS_NOT_TEXT;
    line = std::move(converted);
    return 0;
}

// Trims blanks and tabs from both ends.
std::string_view TrimBlanks(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

template <class T> bool ParseNumber(const CString& text, T& value)
{
    std::string_view s = TrimBlanks(text.str());
    if (!s.empty() && s.front() == '+')
    {
        s.remove_prefix(1);
        if (!s.empty() && s.front() == '-')
            return false;
    }
    if (s.empty())
        return false;
    T parsed{};
    const char* end = s.data() + s.size();
    std::from_chars_result result;
    if constexpr (std::is_floating_point_v<T>)
        result = std::from_chars(s.data(), end, parsed, std::chars_format::general);
    else
        result = std::from_chars(s.data(), end, parsed);
    if (result.ec != std::errc() || result.ptr != end)
        return false;
    if constexpr (std::is_floating_point_v<T>)
        if (!std::isfinite(parsed))
            return false;
    value = parsed;
    return true;
}
} // namespace

bool bReadLines(std::istream& file, std::vector<CString>& lines, CString& error)
{
    lines.clear();
    error.Empty();
    std::streambuf* buffer = file.rdbuf();
    if (!buffer || !file.good())
    {
        error = Text(IDS_CANNOT_READ);
        return false;
    }
    // Reads at most one byte more than allowed, to see that there is more.
    std::string text;
    char chunk[16384];
    for (;;)
    {
        const std::streamsize got = buffer->sgetn(chunk, sizeof chunk);
        if (got <= 0)
            break;
        text.append(chunk, static_cast<std::size_t>(got));
        if (text.size() > MAX_FILE_BYTES)
        {
            error = Text(IDS_TOO_LARGE, Number(MAX_FILE_BYTES));
            return false;
        }
    }

    // An end-of-file mark that old editors leave as the last byte.
    if (!text.empty() && text.back() == '\x1A')
        text.pop_back();
    std::size_t pos = 0;
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0)
        pos = 3;
    std::vector<CString> read;
    while (pos < text.size())
    {
        std::size_t end = text.find('\n', pos);
        const std::size_t next = end == std::string::npos ? text.size() : end + 1;
        if (end == std::string::npos)
            end = text.size();
        while (end > pos && text[end - 1] == '\r')
            --end;
        const std::size_t lineNumber = read.size() + 1;
        if (lineNumber > MAX_LINES)
        {
            error = Text(IDS_TOO_MANY_LINES, Number(MAX_LINES));
            return false;
        }
        if (end - pos > MAX_LINE_BYTES)
        {
            error = Text(IDS_LINE_TOO_LONG, Number(lineNumber), Number(MAX_LINE_BYTES));
            return false;
        }
        std::string line = text.substr(pos, end - pos);
        if (const unsigned int why = nConvertLine(line); why != 0)
        {
            error = Text(why, Number(lineNumber));
            return false;
        }
        read.emplace_back(std::move(line));
        pos = next;
    }
    lines = std::move(read);
    return true;
}

bool bContainsNoCase(const CString& text, const char* word)
{
    const std::string& s = text.str();
    const std::size_t n = std::strlen(word);
    if (n == 0)
        return true;
    if (s.size() < n)
        return false;
    for (std::size_t i = 0; i + n <= s.size(); ++i)
        if (::strncasecmp(s.data() + i, word, n) == 0)
            return true;
    return false;
}

bool bParseDouble(const CString& text, double& value)
{
    return ParseNumber(text, value);
}

bool bParseFloat(const CString& text, float& value)
{
    double parsed = 0.0;
    if (!ParseNumber(text, parsed) || std::fabs(parsed) > std::numeric_limits<float>::max())
        return false;
    value = static_cast<float>(parsed);
    return true;
}

bool bParseInt(const CString& text, int& value)
{
    return ParseNumber(text, value);
}

bool bFindSection(const std::vector<CString>& lines, const char* marker, int& first, int& end)
{
    using namespace textfile_keys;
    static const char* const SECTIONS[] = {SECTION_DESCRIPTION, SECTION_HEADER, SECTION_DATA};
    const int at =
        nFindLine(lines, 0, [marker](const CString& line) { return line.Find(marker) >= 0; });
    if (at < 0)
        return false;
    first = at + 1;
    end = nFindLine(lines, first,
                    [marker](const CString& line)
                    {
                        for (const char* other : SECTIONS)
                            if (std::strcmp(other, marker) != 0 && bContainsNoCase(line, other))
                                return true;
                        return false;
                    });
    if (end < 0)
        end = static_cast<int>(lines.size());
    return true;
}

bool bGetDelimiterChar(const CString& word, char& separator)
{
    static constexpr struct
    {
        const char* word;
        char separator;
    } WORDS[] = {{"TAB", '\t'}, {"COMMA", ','}, {"SEMICOLON", ';'}, {"SPACE", ' '}};
    for (const auto& entry : WORDS)
        if (word.CompareNoCase(entry.word) == 0)
        {
            separator = entry.separator;
            return true;
        }
    return false;
}

bool bReplaceFile(const CString& path, const std::string& bytes, CString& error)
{
    error.Empty();
    const std::string& target = path.str();
    if (target.empty())
    {
        error = Text(IDS_NO_FILE_NAME);
        return false;
    }
    struct stat info;
    if (::stat(target.c_str(), &info) == 0 && !S_ISREG(info.st_mode))
    {
        error = Text(IDS_NOT_A_FILE, path);
        return false;
    }

    int errorNumber = 0;
    if (!atomic_file::bReplace(target, bytes, atomic_file::nReplacementMode(target, 0666),
                               errorNumber))
    {
        error = Text(IDS_CANNOT_WRITE, path, std::strerror(errorNumber));
        return false;
    }
    return true;
}
} // namespace textfile
