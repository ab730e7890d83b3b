/*
 * Implements the string helpers. Numbers are formatted with printf-style formats and read back
 * with cnum. Texts are cut into elements at a separator held per thread, and most search and edit
 * helpers return a changed copy. SeparatorScope saves and restores that thread_local separator,
 * while SetSeparator changes it without restoring. Elements, ElementIndex and SetElement read the
 * separator once at entry, so each call splits with one separator throughout. Clipboard and
 * resource texts come from the platform layer; on failure the string is left unchanged.
 */
#include "widgery/EMCString.h"

#include "platform/Clipboard.h"
#include "platform/ResourceStrings.h"

#include <algorithm>
#include <cctype>

namespace
{
// Each thread starts with a tab; a change is seen only by the thread that made it.
thread_local char t_separator = '\t';

// [begin, end) of element i, or begin == npos when the text has fewer elements.
std::pair<size_t, size_t> elementSpan(const std::string& s, int i, char sep)
{
    size_t begin = 0;
    for (int k = 0; k < i; ++k)
    {
        size_t p = s.find(sep, begin);
        if (p == std::string::npos)
            return {std::string::npos, std::string::npos};
        begin = p + 1;
    }
    size_t end = s.find(sep, begin);
    return {begin, end == std::string::npos ? s.size() : end};
}

std::string upper(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}
} // namespace

// The destructor restores the saved value, so nested scopes unwind in reverse order.
CEMCString::SeparatorScope::SeparatorScope(char separator) : m_previous(t_separator)
{
    t_separator = separator;
}

CEMCString::SeparatorScope::~SeparatorScope()
{
    t_separator = m_previous;
}

CEMCString::CEMCString(int value) : CString(CString::Formatted("%d", value)) {}
CEMCString::CEMCString(unsigned int value) : CString(CString::Formatted("%u", value)) {}
// "%f" writes six decimals, e.g. 1.5 becomes "1.500000".
CEMCString::CEMCString(double value) : CString(CString::Formatted("%f", value)) {}
CEMCString::CEMCString(float value) : CString(CString::Formatted("%f", static_cast<double>(value)))
{
}
CEMCString::CEMCString(double value, int precision)
    : CString(CString::Formatted("%.*f", precision, value))
{
}
CEMCString::CEMCString(float value, int precision)
    : CString(CString::Formatted("%.*f", precision, static_cast<double>(value)))
{
}

double CEMCString::Double() const
{
    return cnum::toDouble(c_str());
}

long CEMCString::Long() const
{
    return cnum::toLong(c_str());
}

char CEMCString::SetSeparator(char separator)
{
    t_separator = separator;
    return t_separator;
}

char CEMCString::GetSeparator()
{
    return t_separator;
}

CEMCString CEMCString::Elements(int first, int last) const
{
    // A negative first, or a last before first, gives an empty text; a negative last means
    // everything from first to the end.
    if (first < 0 || (last >= 0 && last < first))
        return CEMCString();
    const char sep = t_separator;
    const std::string& s = str();
    auto [begin, end] = elementSpan(s, first, sep);
    if (last < 0)
        return begin == std::string::npos ? CEMCString() : CEMCString(s.substr(begin));

    const int wanted = last - first + 1;
    // When first lies past the end, the result is still wanted elements long: "a\tb" with (5, 7)
    // gives two separators.
    if (begin == std::string::npos)
        return CEMCString(sep, wanted - 1);
    int have = 1;
    // The loop widens end over later elements and pads any missing ones: "a\tb" with (1, 3) gives
    // "b" plus two tabs.
    while (have < wanted && end < s.size())
    {
        size_t next = s.find(sep, end + 1);
        end = next == std::string::npos ? s.size() : next;
        ++have;
    }
    std::string out = s.substr(begin, end - begin);
    out.append(static_cast<size_t>(wanted - have), sep);
    return CEMCString(out);
}

int CEMCString::ElementIndex(const CEMCString& text) const
{
    const char sep = t_separator;
    const std::string& s = str();
    size_t begin = 0;
    for (int i = 0;; ++i)
    {
        size_t end = s.find(sep, begin);
        size_t stop = end == std::string::npos ? s.size() : end;
        // The comparison is exact and case-sensitive; an empty text matches the first empty
        // element, e.g. 1 in "a\t\tb".
        if (s.compare(begin, stop - begin, text.str()) == 0)
            return i;
        if (end == std::string::npos)
            return -1;
        begin = end + 1;
    }
}

CEMCString CEMCString::SetElement(int i, const CEMCString& text) const
{
    if (i < 0)
        return *this;
    const char sep = t_separator;
    std::string s = str();
    auto [begin, end] = elementSpan(s, i, sep);
    // Past the end, separators are added so the text lands at index i: "a" with i = 2 becomes "a",
    // two tabs, then the text.
    if (begin == std::string::npos)
    {
        int separators = static_cast<int>(std::count(s.begin(), s.end(), sep));
        s.append(static_cast<size_t>(i - separators), sep);
        s += text.str();
    }
    else
        s.replace(begin, end - begin, text.str());
    return CEMCString(s);
}

CEMCString CEMCString::SetElement(int i, double value) const
{
    return SetElement(i, CEMCString(value));
}
CEMCString CEMCString::SetElement(int i, float value) const
{
    return SetElement(i, CEMCString(value));
}
CEMCString CEMCString::SetElement(int i, int value) const
{
    return SetElement(i, CEMCString(value));
}
CEMCString CEMCString::SetElement(int i, long value) const
{
    // A long is formatted here with "%ld"; the class has no long constructor.
    return SetElement(i, CEMCString(CString::Formatted("%ld", value)));
}
CEMCString CEMCString::SetElement(int i, unsigned int value) const
{
    return SetElement(i, CEMCString(value));
}
CEMCString CEMCString::SetElement(int i, unsigned short value) const
{
    return SetElement(i, CEMCString(static_cast<unsigned int>(value)));
}
CEMCString CEMCString::SetElement(int i, char value) const
{
    // The char becomes a one-character text, not its number.
    return SetElement(i, CEMCString(value, 1));
}

int CEMCString::Count(char c) const
{
    return static_cast<int>(std::count(str().begin(), str().end(), c));
}

int CEMCString::Count(const CEMCString& text) const
{
    if (text.IsEmpty())
        return 0;
    int n = 0;
    // The search resumes one past each match, so overlaps count: "aa" occurs twice in "aaa". An
    // empty text counts 0.
    for (size_t p = str().find(text.str()); p != std::string::npos;
         p = str().find(text.str(), p + 1))
        ++n;
    return n;
}

int CEMCString::NCFind(const CEMCString& text) const
{
    // Both copies are upper-cased byte by byte with toupper; the position returned is valid in the
    // original text.
    size_t p = upper(str()).find(upper(text.str()));
    return p == std::string::npos ? -1 : static_cast<int>(p);
}

int CEMCString::NCFind(char c) const
{
    return NCFind(CEMCString(c, 1));
}

bool CEMCString::IsBlank() const
{
    // An empty text is blank; tabs and other whitespace are not.
    return std::all_of(str().begin(), str().end(), [](char c) { return c == ' '; });
}

CEMCString& CEMCString::Trim(int trimFlags)
{
    // Zero flags leave the text as it is; any nonzero flags empty a text made only of spaces.
    if (trimFlags == 0)
        return *this;
    const std::string& s = str();
    std::string out;
    size_t i = 0;
    while (i < s.size())
    {
        if (s[i] != ' ')
        {
            out += s[i++];
            continue;
        }
        // Each run of spaces is kept, dropped or cut to one by its place. For example, "  a   b  "
        // with only TRIM_INNER becomes "  a b  ".
        size_t runEnd = s.find_first_not_of(' ', i);
        const bool leading = i == 0;
        const bool trailing = runEnd == std::string::npos;
        if (leading && trailing)
            break; // only spaces: nothing stays
        if (leading)
        {
            if (!(trimFlags & TRIM_LEADING))
                out.append(runEnd - i, ' ');
        }
        else if (trailing)
        {
            if (!(trimFlags & TRIM_TRAILING))
                out.append(s.size() - i, ' ');
        }
        else
            out.append((trimFlags & TRIM_INNER) ? 1 : runEnd - i, ' ');
        i = trailing ? s.size() : runEnd;
    }
    str() = std::move(out);
    return *this;
}

void CEMCString::Replace(const CEMCString& from, const CEMCString& to)
{
    CString::Replace(from.c_str(), to.c_str());
}

CEMCString CEMCString::Replace(const CEMCString& newText, const CEMCString& oldText) const
{
    std::string s = str();
    // Note the order: new text first, old second. An empty oldText returns an unchanged copy.
    size_t p = oldText.IsEmpty() ? std::string::npos : s.find(oldText.str());
    if (p != std::string::npos)
        s.replace(p, oldText.str().size(), newText.str());
    return CEMCString(s);
}

CEMCString CEMCString::Replace(const CEMCString& text, int first, int last) const
{
    // The range is half-open: "abcdef" with ("X", 1, 3) loses "bc", then gets X at 1, giving
    // "aXdef".
    return Remove(first, last).Insert(text, first);
}

CEMCString CEMCString::Insert(const CEMCString& text, int pos) const
{
    if (pos < 0 || pos > GetLength())
        return *this;
    std::string s = str();
    s.insert(static_cast<size_t>(pos), text.str());
    return CEMCString(s);
}

CEMCString CEMCString::Remove(const CEMCString& text) const
{
    return Replace(CEMCString(), text);
}

CEMCString CEMCString::Remove(char c) const
{
    return Remove(CEMCString(c, 1));
}

CEMCString CEMCString::Remove(int first, int last) const
{
    // last is clamped to the length, and first equal to the length erases nothing.
    if (first < 0 || last < 0 || last < first || first > GetLength())
        return *this;
    std::string s = str();
    s.erase(static_cast<size_t>(first), static_cast<size_t>(std::min(last, GetLength()) - first));
    return CEMCString(s);
}

CEMCString CEMCString::RemoveAll(char c) const
{
    CEMCString s(*this);
    // Unlike Remove, CString's own Remove and Replace take out every occurrence.
    s.CString::Remove(c);
    return s;
}

CEMCString CEMCString::RemoveAll(const CEMCString& text) const
{
    CEMCString s(*this);
    s.CString::Replace(text.c_str(), "");
    return s;
}

CEMCString CEMCString::NCRemove(const CEMCString& text) const
{
    // Only the first case-insensitive match is removed.
    int p = text.IsEmpty() ? -1 : NCFind(text);
    if (p < 0)
        return *this;
    return Remove(p, p + text.GetLength());
}

CEMCString CEMCString::NCRemove(char c) const
{
    return NCRemove(CEMCString(c, 1));
}

CEMCString CEMCString::Fill(int width) const
{
    CEMCString s(*this);
    // Pads on the right with spaces and never shortens.
    if (width > s.GetLength())
        s.str().append(static_cast<size_t>(width - s.GetLength()), ' ');
    return s;
}

void CEMCString::RightJustify(int width, char fill)
{
    if (width < 0)
        width = 0;
    // A text that is too long keeps its last width characters, e.g. "12345" at width 3 becomes
    // "345"; a shorter one is padded on the left with fill.
    if (GetLength() > width)
        str().erase(0, static_cast<size_t>(GetLength() - width));
    else
        str().insert(0, static_cast<size_t>(width - GetLength()), fill);
}

void CEMCString::QuoteAppend(const CString& text)
{
    const std::string& t = text.str();
    if (t.find('"') == std::string::npos)
        str() += '"' + t + '"';
    else if (t.find('\'') == std::string::npos)
        str() += '\'' + t + '\'';
    else
    {
        // For example, He said "it's" is appended as "He said ""it's""".
        std::string doubled;
        for (char c : t)
        {
            doubled += c;
            if (c == '"')
                doubled += '"';
        }
        str() += '"' + doubled + '"';
    }
}

bool CEMCString::SetClipboardData() const
{
    return clipboard::Get().SetText(*this);
}

bool CEMCString::GetClipboardData()
{
    auto text = clipboard::Get().GetText();
    // With no text on the clipboard, the string is left unchanged.
    if (!text)
        return false;
    CString::operator=(*text);
    return true;
}

bool CEMCString::LoadString(unsigned int id, const void* /*module*/)
{
    // The module argument is ignored; only the id chooses the text.
    auto text = resource_strings::Load(id);
    if (!text)
        return false;
    CString::operator=(*text);
    return true;
}
