#pragma once
// CString: the system's basic text type, UTF-8 in a std::string, with the
// operations the framework string offered (lengths and indices are bytes).

#include <compare>
#include <cstddef>
#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

class CString;

namespace strfmt
{
// Formats with printf rules in the "C" numeric locale, whatever the
// process locale is, so that numbers always carry '.' decimals.
std::string vformat(const char* fmt, ...);

template <class T> inline auto arg(const T& v)
{
    if constexpr (std::is_base_of_v<CString, T>)
        return static_cast<const char*>(v.c_str());
    else if constexpr (std::is_same_v<T, std::string>)
        return v.c_str();
    else
    {
        static_assert(std::is_scalar_v<T> || std::is_array_v<T>,
                      "only scalars, pointers and strings can be formatted");
        return v;
    }
}
} // namespace strfmt

class CString
{
public:
    CString() = default;
    CString(const char* s) : m_s(s ? s : "") {}
    CString(const unsigned char* s) : m_s(s ? reinterpret_cast<const char*>(s) : "") {}
    CString(const std::string& s) : m_s(s) {}
    CString(std::string&& s) : m_s(std::move(s)) {}
    CString(std::string_view s) : m_s(s) {}
    CString(char ch, int n) : m_s(n > 0 ? static_cast<size_t>(n) : 0, ch) {}
    CString(const char* p, int n);

    // Access
    int GetLength() const { return static_cast<int>(m_s.size()); }
    bool IsEmpty() const { return m_s.empty(); }
    void Empty() { m_s.clear(); }
    char GetAt(int i) const { return m_s.at(static_cast<size_t>(i)); }
    void SetAt(int i, char c) { m_s.at(static_cast<size_t>(i)) = c; }
    char operator[](int i) const { return GetAt(i); }
    operator const char*() const { return m_s.c_str(); }
    const char* c_str() const { return m_s.c_str(); }
    const std::string& str() const { return m_s; }
    std::string& str() { return m_s; }

    // Comparison
    int Compare(const char* s) const;
    int CompareNoCase(const char* s) const;

    // Extraction (indices are clamped to the text)
    CString Left(int n) const;
    CString Mid(int first) const;
    CString Mid(int first, int n) const;
    CString Right(int n) const;
    CString SpanIncluding(const char* set) const;
    CString SpanExcluding(const char* set) const;

    // Searching: -1 when not found
    int Find(char c, int start = 0) const;
    int Find(const char* s, int start = 0) const;
    int ReverseFind(char c) const;
    int FindOneOf(const char* set) const;

    // Modification in place
    CString& MakeUpper();
    CString& MakeLower();
    CString& MakeReverse();
    CString& TrimLeft();
    CString& TrimRight();
    CString& TrimLeft(char c);
    CString& TrimRight(char c);
    CString& TrimLeft(const char* set);
    CString& TrimRight(const char* set);
    int Replace(char from, char to);
    int Replace(const char* from, const char* to);
    int Remove(char c);
    int Insert(int index, char c);
    int Insert(int index, const char* s);
    int Delete(int index, int count = 1);

    template <class... A> void Format(const char* fmt, const A&... args)
    {
        m_s = strfmt::vformat(fmt, strfmt::arg(args)...);
    }
    template <class... A> static CString Formatted(const char* fmt, const A&... args)
    {
        return CString(strfmt::vformat(fmt, strfmt::arg(args)...));
    }

    CString& operator+=(const CString& s)
    {
        m_s += s.m_s;
        return *this;
    }
    CString& operator+=(const char* s)
    {
        if (s)
            m_s += s;
        return *this;
    }
    CString& operator+=(char c)
    {
        m_s += c;
        return *this;
    }

    friend CString operator+(const CString& a, const CString& b) { return CString(a.m_s + b.m_s); }
    friend CString operator+(const CString& a, const char* b)
    {
        return CString(a.m_s + (b ? b : ""));
    }
    friend CString operator+(const char* a, const CString& b)
    {
        return CString((a ? a : "") + b.m_s);
    }
    friend CString operator+(const CString& a, char b) { return CString(a.m_s + b); }
    friend CString operator+(char a, const CString& b) { return CString(a + b.m_s); }

    friend bool operator==(const CString& a, const CString& b) { return a.m_s == b.m_s; }
    friend bool operator==(const CString& a, const char* b) { return a.m_s == (b ? b : ""); }
    friend std::strong_ordering operator<=>(const CString& a, const CString& b)
    {
        return a.m_s <=> b.m_s;
    }
    friend std::strong_ordering operator<=>(const CString& a, const char* b)
    {
        return a.m_s <=> std::string_view(b ? b : "");
    }

private:
    std::string m_s;
};

std::ostream& operator<<(std::ostream& os, const CString& s);

template <> struct std::hash<CString>
{
    size_t operator()(const CString& s) const noexcept { return std::hash<std::string>()(s.str()); }
};

// Number parsing in the "C" numeric locale (strtod/strtol rules: leading
// white space, optional sign, the leading number; 0 when there is none).
namespace cnum
{
double toDouble(const char* s, const char** end = nullptr);
long toLong(const char* s, const char** end = nullptr);
} // namespace cnum

// UTF-8 helpers for truncations that must never split a character.
namespace utf8
{
// The first maxChars characters (code points) of s.
CString Left(const CString& s, int maxChars);
// The longest prefix of s that fits into maxBytes bytes without splitting a character.
CString FitBytes(const CString& s, int maxBytes);
// Number of characters (code points) in s.
int Length(const CString& s);
// Appends the code point as UTF-8 (invalid code points become U+FFFD).
void Append(std::string& out, char32_t cp);
// Decodes one UTF-8 sequence at text[i], advancing i; malformed sequences
// (overlong, surrogates, truncated) give U+FFFD and advance by one byte.
char32_t Decode(std::string_view text, size_t& i);
// True when text is well-formed UTF-8 (no stray or truncated sequences,
// overlong forms, surrogates or values past U+10FFFF).
bool IsValid(std::string_view text);
// A zero-terminated UTF-16 text as UTF-8; unpaired surrogates become U+FFFD.
CString FromUtf16(const unsigned short* w);
std::u16string ToUtf16(const CString& s);
// Windows-1252 (the Western European Windows code page) text as UTF-8 in
// out: 0x80 to 0x9F by the code page's table, the other bytes as the code
// points of the same value. False, with out unchanged, when text holds one of
// the five bytes the code page leaves undefined (0x81, 0x8D, 0x8F, 0x90,
// 0x9D): such text is in another code page, and guessing would give wrong
// characters.
bool FromWindows1252(std::string_view text, std::string& out);
} // namespace utf8
