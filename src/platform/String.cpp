#include "platform/String.h"

#include <algorithm>
#include <cctype>
#include <clocale>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <locale.h>
#include <ostream>

namespace
{
locale_t cLocale()
{
    // Created on first use and kept for the whole process; the scope guard and both number parsers
    // share it.
    static locale_t loc = newlocale(LC_ALL_MASK, "C", nullptr);
    return loc;
}

// Sets the calling thread's locale to "C" for the scope.
class CLocaleScope
{
public:
    // uselocale changes only the calling thread, so other threads keep their locale; the
    // destructor restores the previous one.
    CLocaleScope() : m_old(uselocale(cLocale())) {}
    ~CLocaleScope() { uselocale(m_old); }
    CLocaleScope(const CLocaleScope&) = delete;
    CLocaleScope& operator=(const CLocaleScope&) = delete;

private:
    locale_t m_old;
};

size_t clampIndex(int i, size_t len)
{
    // Negative values become 0 and values past the end become len: i=9 with len 4 gives 4.
    if (i < 0)
        return 0;
    return std::min(static_cast<size_t>(i), len);
}

bool isSpace(char c)
{
    // The cast keeps bytes of 0x80 and above out of the negative range that std::isspace does not
    // accept.
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

bool isContinuation(unsigned char c)
{
    // UTF-8 continuation bytes have the bit form 10xxxxxx.
    return (c & 0xC0) == 0x80;
}
} // namespace

namespace strfmt
{
std::string vformat(const char* fmt, ...)
{
    if (!fmt)
        return {};
    CLocaleScope cScope;
    va_list ap;
    va_start(ap, fmt);
    va_list ap2;
    // The first vsnprintf consumes ap, so the second pass, needed when the text exceeds the small
    // buffer, works from this copy.
    va_copy(ap2, ap);
    char small[256];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    int n = std::vsnprintf(small, sizeof small, fmt, ap);
    va_end(ap);
    std::string out;
    // A negative result is a formatting error and yields an empty string.
    if (n < 0)
    {
        va_end(ap2);
        return out;
    }
    // n excludes the terminator, so n of 256 or more takes the second pass with n+1 bytes; the
    // last resize drops the terminator again.
    if (static_cast<size_t>(n) < sizeof small)
        out.assign(small, static_cast<size_t>(n));
    else
    {
        out.resize(static_cast<size_t>(n) + 1);
        std::vsnprintf(out.data(), out.size(), fmt, ap2);
        out.resize(static_cast<size_t>(n));
    }
#pragma GCC diagnostic pop
    va_end(ap2);
    return out;
}
} // namespace strfmt

namespace cnum
{
double toDouble(const char* s, const char** end)
{
    char* e = nullptr;
    // A null s is parsed as empty text and gives 0; *end then points at that empty literal, not
    // into s.
    double v = strtod_l(s ? s : "", &e, cLocale());
    if (end)
        *end = e;
    return v;
}

long toLong(const char* s, const char** end)
{
    char* e = nullptr;
    long v = strtol_l(s ? s : "", &e, 10, cLocale());
    if (end)
        *end = e;
    return v;
}
} // namespace cnum

CString::CString(const char* p, int n)
{
    // Takes at most n bytes and stops early at a NUL, so p need not be terminated within n.
    if (p && n > 0)
        m_s.assign(p, strnlen(p, static_cast<size_t>(n)));
}

int CString::Compare(const char* s) const
{
    int r = std::strcmp(m_s.c_str(), s ? s : "");
    // strcmp's sign is reduced to -1, 0 or 1; a null s compares as empty text.
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

int CString::CompareNoCase(const char* s) const
{
    int r = strcasecmp(m_s.c_str(), s ? s : "");
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

CString CString::Left(int n) const
{
    return CString(m_s.substr(0, clampIndex(n, m_s.size())));
}

CString CString::Mid(int first) const
{
    return CString(m_s.substr(clampIndex(first, m_s.size())));
}

CString CString::Mid(int first, int n) const
{
    size_t f = clampIndex(first, m_s.size());
    // The count is clamped to what remains after f: Mid(3, 10) on "abcde" gives "de".
    return CString(m_s.substr(f, clampIndex(n, m_s.size() - f)));
}

CString CString::Right(int n) const
{
    size_t k = clampIndex(n, m_s.size());
    // k never exceeds the length, so the start cannot wrap below zero; Right(-1) gives empty text.
    return CString(m_s.substr(m_s.size() - k));
}

CString CString::SpanIncluding(const char* set) const
{
    size_t k = m_s.find_first_not_of(set ? set : "");
    // k is the length of the leading run made only of characters from set; when no other character
    // occurs, the whole text is kept.
    return Left(k == std::string::npos ? GetLength() : static_cast<int>(k));
}

CString CString::SpanExcluding(const char* set) const
{
    size_t k = m_s.find_first_of(set ? set : "");
    // k is the length of the leading run free of characters from set, or the whole text when none
    // occurs.
    return Left(k == std::string::npos ? GetLength() : static_cast<int>(k));
}

int CString::Find(char c, int start) const
{
    // start may equal the length; anything outside 0 to length returns -1 without searching.
    if (start < 0 || static_cast<size_t>(start) > m_s.size())
        return -1;
    size_t k = m_s.find(c, static_cast<size_t>(start));
    return k == std::string::npos ? -1 : static_cast<int>(k);
}

int CString::Find(const char* s, int start) const
{
    if (start < 0 || static_cast<size_t>(start) > m_s.size())
        return -1;
    size_t k = m_s.find(s ? s : "", static_cast<size_t>(start));
    return k == std::string::npos ? -1 : static_cast<int>(k);
}

int CString::ReverseFind(char c) const
{
    size_t k = m_s.rfind(c);
    return k == std::string::npos ? -1 : static_cast<int>(k);
}

int CString::FindOneOf(const char* set) const
{
    size_t k = m_s.find_first_of(set ? set : "");
    return k == std::string::npos ? -1 : static_cast<int>(k);
}

CString& CString::MakeUpper()
{
    for (char& c : m_s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return *this;
}

CString& CString::MakeLower()
{
    for (char& c : m_s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return *this;
}

CString& CString::MakeReverse()
{
    std::reverse(m_s.begin(), m_s.end());
    return *this;
}

CString& CString::TrimLeft()
{
    // Leading white space is whatever std::isspace reports in the current locale.
    auto it = std::find_if_not(m_s.begin(), m_s.end(), isSpace);
    m_s.erase(m_s.begin(), it);
    return *this;
}

CString& CString::TrimRight()
{
    while (!m_s.empty() && isSpace(m_s.back()))
        m_s.pop_back();
    return *this;
}

CString& CString::TrimLeft(char c)
{
    size_t k = m_s.find_first_not_of(c);
    // npos means every byte equals c, so the whole text is erased.
    m_s.erase(0, k == std::string::npos ? m_s.size() : k);
    return *this;
}

CString& CString::TrimRight(char c)
{
    size_t k = m_s.find_last_not_of(c);
    // npos means every byte equals c, so erasing starts at 0; otherwise everything after the last
    // other byte goes.
    m_s.erase(k == std::string::npos ? 0 : k + 1);
    return *this;
}

CString& CString::TrimLeft(const char* set)
{
    size_t k = m_s.find_first_not_of(set ? set : "");
    m_s.erase(0, k == std::string::npos ? m_s.size() : k);
    return *this;
}

CString& CString::TrimRight(const char* set)
{
    size_t k = m_s.find_last_not_of(set ? set : "");
    m_s.erase(k == std::string::npos ? 0 : k + 1);
    return *this;
}

int CString::Replace(char from, char to)
{
    int n = 0;
    for (char& c : m_s)
        if (c == from)
        {
            c = to;
            ++n;
        }
    return n;
}

int CString::Replace(const char* from, const char* to)
{
    std::string f = from ? from : "";
    std::string t = to ? to : "";
    // An empty pattern would match at every position without consuming text, so nothing is
    // replaced.
    if (f.empty())
        return 0;
    int n = 0;
    size_t pos = 0;
    while ((pos = m_s.find(f, pos)) != std::string::npos)
    {
        m_s.replace(pos, f.size(), t);
        // Resuming after the inserted text keeps it from matching again: replacing "a" by "aa" in
        // "aa" gives "aaaa" and returns 2.
        pos += t.size();
        ++n;
    }
    return n;
}

int CString::Remove(char c)
{
    size_t before = m_s.size();
    m_s.erase(std::remove(m_s.begin(), m_s.end(), c), m_s.end());
    // The number removed is the drop in length.
    return static_cast<int>(before - m_s.size());
}

int CString::Insert(int index, char c)
{
    // A negative index inserts at the front and one past the end appends; the return value is the
    // new byte length.
    m_s.insert(clampIndex(index, m_s.size()), 1, c);
    return GetLength();
}

int CString::Insert(int index, const char* s)
{
    m_s.insert(clampIndex(index, m_s.size()), s ? s : "");
    return GetLength();
}

int CString::Delete(int index, int count)
{
    size_t i = clampIndex(index, m_s.size());
    // A count of zero or less changes nothing; erase itself stops at the end of the text.
    if (count > 0)
        m_s.erase(i, static_cast<size_t>(count));
    return GetLength();
}

std::ostream& operator<<(std::ostream& os, const CString& s)
{
    return os << s.str();
}

namespace utf8
{
namespace
{
// Length of the UTF-8 sequence that starts with lead byte c (1 for stray bytes).
size_t seqLength(unsigned char c)
{
    if (c < 0x80)
        return 1;
    if ((c & 0xE0) == 0xC0)
        return 2;
    if ((c & 0xF0) == 0xE0)
        return 3;
    if ((c & 0xF8) == 0xF0)
        return 4;
    // Continuation bytes and bytes from 0xF8 up are taken as one byte.
    return 1;
}
} // namespace

CString Left(const CString& s, int maxChars)
{
    const std::string& t = s.str();
    size_t pos = 0;
    // Each step takes the lead byte's claimed length and then any further continuation bytes, so
    // stray continuations stay with the character before them: "aé" (61 C3 A9) with maxChars 1
    // stops at pos 1.
    for (int n = 0; n < maxChars && pos < t.size(); ++n)
    {
        pos += seqLength(static_cast<unsigned char>(t[pos]));
        while (pos < t.size() && isContinuation(static_cast<unsigned char>(t[pos])))
            ++pos;
    }
    // The min covers a lead byte that claims more bytes than remain.
    return CString(t.substr(0, std::min(pos, t.size())));
}

CString FitBytes(const CString& s, int maxBytes)
{
    const std::string& t = s.str();
    if (maxBytes <= 0)
        return CString();
    size_t cut = static_cast<size_t>(maxBytes);
    if (cut >= t.size())
        return s;
    // t[cut] is the first byte left out; while it is a continuation the cut moves back onto its
    // lead byte, dropping that character whole: "aé" with maxBytes 2 gives "a".
    while (cut > 0 && isContinuation(static_cast<unsigned char>(t[cut])))
        --cut;
    return CString(t.substr(0, cut));
}

int Length(const CString& s)
{
    int n = 0;
    // Counting every byte that is not a continuation counts one per lead or ASCII byte.
    for (char c : s.str())
        if (!isContinuation(static_cast<unsigned char>(c)))
            ++n;
    return n;
}

void Append(std::string& out, char32_t cp)
{
    // Surrogates and values past U+10FFFF have no UTF-8 form, so they are written as U+FFFD.
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        cp = 0xFFFD;
    if (cp < 0x80)
        out += static_cast<char>(cp);
    else if (cp < 0x800)
    {
        // For U+00E9: 0xC0|0x03 and 0x80|0x29 give C3 A9.
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
    else if (cp < 0x10000)
    {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
    else
    {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

char32_t Decode(std::string_view text, size_t& i)
{
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x80)
    {
        ++i;
        return c;
    }
    size_t n = 0;
    char32_t cp = 0;
    char32_t least = 0;
    // C0 and C1 could only start overlong forms, so like continuation bytes and F5 and above they
    // leave n at 0.
    if (c >= 0xC2 && c <= 0xDF)
    {
        n = 2;
        cp = c & 0x1F;
        least = 0x80;
    }
    else if (c >= 0xE0 && c <= 0xEF)
    {
        n = 3;
        cp = c & 0x0F;
        least = 0x800;
    }
    else if (c >= 0xF0 && c <= 0xF4)
    {
        n = 4;
        cp = c & 0x07;
        least = 0x10000;
    }
    // Stray lead bytes and sequences running past the end advance one byte, so decoding resumes at
    // the very next byte.
    if (n == 0 || i + n > text.size())
    {
        ++i;
        return 0xFFFD;
    }
    for (size_t k = 1; k < n; ++k)
    {
        const unsigned char d = static_cast<unsigned char>(text[i + k]);
        if ((d & 0xC0) != 0x80)
        {
            ++i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (d & 0x3F);
    }
    // least rejects overlong forms: E0 80 80 decodes to 0, below 0x800, and gives U+FFFD.
    if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
    {
        ++i;
        return 0xFFFD;
    }
    i += n;
    return cp;
}

bool IsValid(std::string_view text)
{
    for (size_t i = 0; i < text.size();)
    {
        const size_t at = i;
        // Decode gives U+FFFD for a malformed sequence and advances by one
        // byte; a U+FFFD written in the text takes three.
        if (Decode(text, i) == 0xFFFD && i - at != 3)
            return false;
    }
    return true;
}

CString FromUtf16(const unsigned short* w)
{
    std::string out;
    if (!w)
        return CString();
    for (; *w; ++w)
    {
        char32_t u = *w;
        // A high surrogate is combined only with a following low surrogate; D83D DE00 gives
        // 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        if (u >= 0xD800 && u <= 0xDBFF && w[1] >= 0xDC00 && w[1] <= 0xDFFF)
        {
            Append(out, 0x10000 + ((u - 0xD800) << 10) + (w[1] - 0xDC00));
            // Skips the low surrogate just consumed.
            ++w;
        }
        else
            Append(out, u); // an unpaired surrogate becomes U+FFFD
    }
    return CString(std::move(out));
}

std::u16string ToUtf16(const CString& s)
{
    std::u16string out;
    const std::string& t = s.str();
    for (size_t i = 0; i < t.size();)
    {
        char32_t cp = Decode(t, i);
        // Code points above U+FFFF become a pair: 0x1F600 less 0x10000 is 0xF600, giving D83D and
        // DE00.
        if (cp >= 0x10000)
        {
            cp -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (cp >> 10));
            out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        }
        else
            out += static_cast<char16_t>(cp);
    }
    return out;
}

bool FromWindows1252(std::string_view text, std::string& out)
{
    // 0x80 to 0x9F; 0 marks the bytes the code page leaves undefined.
    static constexpr char16_t HIGH_CONTROLS[32] = {
        0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
    std::string decoded;
    // Every byte of 0x80 and above grows to two or three UTF-8 bytes, so extra room is reserved up
    // front.
    decoded.reserve(text.size() + text.size() / 2);
    for (char c : text)
    {
        const auto byte = static_cast<unsigned char>(c);
        char32_t cp = byte;
        if (byte >= 0x80 && byte <= 0x9F)
        {
            // The table is indexed by byte minus 0x80; a zero entry stops the conversion with
            // false.
            cp = HIGH_CONTROLS[byte - 0x80];
            if (cp == 0)
                return false;
        }
        Append(decoded, cp);
    }
    // out is assigned only after the whole text converted, so a failure leaves it untouched.
    out = std::move(decoded);
    return true;
}
} // namespace utf8
