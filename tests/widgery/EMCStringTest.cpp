/*
 * Tests CEMCString as a tab-separated row of elements with range reads, padded writes, lookups and
 * typed getters, plus its per-thread separator that SeparatorScope changes and restores. It also
 * covers flag-driven trimming, in-place and copying edits, counting, justification, quoting,
 * point-decimal numbers under a comma locale, the clipboard and resource-string loading. The
 * helper T lets each case write '|' where the separator goes. Tests that change the separator, the
 * C locale or the resource loader put them back before they end.
 */
#include "widgery/EMCString.h"

#include "platform/ResourceStrings.h"

#include <gtest/gtest.h>

#include <clocale>
#include <thread>

namespace
{
// Texts are written with '|' for the separator and converted to tabs.
CEMCString T(const char* s)
{
    // Qualified with CString:: because CEMCString's own Replace overloads hide the base overload
    // that swaps single characters.
    CEMCString t(s);
    t.CString::Replace('|', '\t');
    return t;
}
} // namespace

TEST(EMCString, Elements)
{
    // first and last are inclusive element indices and last -1 means to the end; indices past the
    // end yield empty elements still joined, so {"a|b",1,3} gives "b" plus two empty elements,
    // "b||".
    struct Case
    {
        const char* text;
        int first, last;
        const char* expected;
    } cases[] = {
        {"", 0, 0, ""},          {"a|b", 3, 3, ""},    {"a|b|c", 0, -1, "a|b|c"},
        {"a|b|c", 1, -1, "b|c"}, {"a|b|c", 1, 1, "b"}, {"a|b|c", 0, 1, "a|b"},
        {"a|b", 1, 3, "b||"},    {"a|b", 5, 7, "||"},  {"a|b", -1, 1, ""},
        {"a|b", 1, 0, ""},       {"a|b", 4, -1, ""},   {"a||c", 1, 1, ""},
        {"a|b|", 2, 2, ""},
    };
    // The streamed text and range name the failing case in the output.
    for (const auto& c : cases)
        EXPECT_EQ(T(c.text).Elements(c.first, c.last), T(c.expected))
            << c.text << " [" << c.first << "," << c.last << "]";
}

TEST(EMCString, SetElementAndIndex)
{
    // Writing past the end pads with empty elements: "a" set at 4 gains three empty elements
    // before "x"; a negative index leaves the text as it was.
    EXPECT_EQ(T("a|b|c").SetElement(1, "x"), T("a|x|c"));
    EXPECT_EQ(T("a").SetElement(4, "x"), T("a||||x"));
    EXPECT_EQ(T("a|b").SetElement(-1, "x"), T("a|b"));
    EXPECT_EQ(T("a|b").SetElement(2, 7), T("a|b|7"));
    EXPECT_EQ(T("").SetElement(0, 'z'), "z");
    // ElementIndex needs an exact, case-sensitive match ("B" is not found) and an empty string
    // finds the first empty element.
    EXPECT_EQ(T("a|b|c").ElementIndex("c"), 2);
    EXPECT_EQ(T("c").ElementIndex("c"), 0);
    EXPECT_EQ(T("a|b").ElementIndex("B"), -1);
    EXPECT_EQ(T("a||b").ElementIndex(""), 1);
}

TEST(EMCString, TypedElementsReadLeadingNumbers)
{
    // Each getter reads the leading number of its element: "42x" gives 42, and "abc", with no
    // number, gives 0.
    CEMCString row = T("1.5|-7|abc|42x");
    EXPECT_DOUBLE_EQ(row.GetDouble(0), 1.5);
    EXPECT_EQ(row.GetInt(1), -7);
    EXPECT_EQ(row.GetInt(2), 0);
    EXPECT_EQ(row.GetLong(3), 42);
    EXPECT_FLOAT_EQ(row.GetFloat(0), 1.5f);
    // GetDate on "1.5" reports a valid date whose value is 0.0, so it does not read the number as
    // a day count.
    EXPECT_EQ(row.GetDate(0).GetStatus(), COleDateTime::valid);
    EXPECT_EQ(row.GetDate(0).Value(), 0.0);
}

TEST(EMCString, SeparatorIsPerThreadAndRestoredByScope)
{
    // The tab is the default; the thread started inside the comma scope still sees a tab, and
    // leaving the inner '=' scope brings back ',' rather than the default.
    EXPECT_EQ(CEMCString::GetSeparator(), '\t');
    {
        CEMCString::SeparatorScope comma(',');
        EXPECT_EQ(CEMCString("a,b").Element(1), "b");
        std::thread other([] { EXPECT_EQ(CEMCString::GetSeparator(), '\t'); });
        other.join();
        {
            CEMCString::SeparatorScope eq('=');
            EXPECT_EQ(CEMCString("k=v").Element(1), "v");
        }
        EXPECT_EQ(CEMCString::GetSeparator(), ',');
    }
    EXPECT_EQ(CEMCString::GetSeparator(), '\t');
}

TEST(EMCString, Trim)
{
    // TRIM_INNER collapses each run of inner spaces to one; flags 7 gives all three effects
    // together.
    struct Case
    {
        int flags;
        const char* expected;
    } cases[] = {
        {0, "  a   b  "},
        {CEMCString::TRIM_LEADING | CEMCString::TRIM_TRAILING, "a   b"},
        {CEMCString::TRIM_INNER, "  a b  "},
        {7, "a b"},
        {CEMCString::TRIM_LEADING, "a   b  "},
        {CEMCString::TRIM_TRAILING, "  a   b"},
    };
    for (const auto& c : cases)
    {
        CEMCString s("  a   b  ");
        EXPECT_EQ(s.Trim(c.flags), c.expected) << c.flags;
    }
    CEMCString spaces("   ");
    // A string made only of spaces has no inner text left, so inner trimming alone empties it.
    EXPECT_EQ(spaces.Trim(CEMCString::TRIM_INNER), "");
    CEMCString tabs("\t a\t");
    EXPECT_EQ(tabs.Trim(7), "\t a\t"); // only spaces count: tabs are ordinary characters
    CEMCString ws(" \t a \r\n");
    // Called with no flags, Trim also strips tabs, CR and LF, and it changes the object itself, as
    // the next check shows.
    EXPECT_EQ(ws.Trim(), "a");
    EXPECT_EQ(ws, "a");
}

TEST(EMCString, Replace)
{
    // In place: every occurrence, never searching inserted text again.
    struct Case
    {
        const char* text;
        const char* from;
        const char* to;
        const char* expected;
    } cases[] = {
        {"a.b.c", ".", "-", "a-b-c"}, {"aaa", "a", "aa", "aaaaaa"}, {"x", "x", "xx", "xx"},
        {"abc", "", "z", "abc"},      {"abab", "ab", "", ""},
    };
    for (const auto& c : cases)
    {
        CEMCString s(c.text);
        s.Replace(CEMCString(c.from), CEMCString(c.to));
        EXPECT_EQ(s, c.expected) << c.text << " " << c.from << "->" << c.to;
    }
    const CEMCString words("an old old text");
    // On a const string the first argument is the replacement and the second the text sought; only
    // the first "old" changes and a copy is returned.
    EXPECT_EQ(words.Replace(CEMCString("new"), CEMCString("old")), "an new old text");
    EXPECT_EQ(words.Replace(CEMCString("new"), CEMCString("none")), words);
    // Positions 1 up to but not including 3 ("bc") are replaced by "XY".
    EXPECT_EQ(CEMCString("abcdef").Replace(CEMCString("XY"), 1, 3), "aXYdef");
}

TEST(EMCString, InsertRemoveAndCount)
{
    const CEMCString s("abcabc");
    // Insert returns a copy; a position past the length (7 on six characters) or below zero
    // returns the text unchanged.
    EXPECT_EQ(s.Insert("X", 3), "abcXabc");
    EXPECT_EQ(s.Insert("X", 7), s);
    EXPECT_EQ(s.Insert("X", -1), s);
    // Remove drops only the first match; Remove(1, 3) drops positions 1 and 2, and a reversed or
    // negative range changes nothing.
    EXPECT_EQ(s.Remove(CEMCString("bc")), "aabc");
    EXPECT_EQ(s.Remove('c'), "ababc");
    EXPECT_EQ(s.Remove(1, 3), "aabc");
    EXPECT_EQ(s.Remove(3, 1), s);
    EXPECT_EQ(s.Remove(-1, 2), s);
    EXPECT_EQ(s.RemoveAll('b'), "acac");
    EXPECT_EQ(s.RemoveAll(CEMCString("ab")), "cc");
    EXPECT_EQ(CEMCString("abc").NCRemove(CEMCString("AB")), "c");
    EXPECT_EQ(CEMCString("xAbc").NCRemove('a'), "xbc");
    // Counting overlaps: "aaaa" holds "aa" at 0, 1 and 2, giving 3; an empty pattern counts 0.
    EXPECT_EQ(CEMCString("aaaa").Count(CEMCString("aa")), 3);
    EXPECT_EQ(s.Count(CEMCString("")), 0);
    EXPECT_EQ(s.Count('a'), 2);
    EXPECT_EQ(CEMCString("").Count('a'), 0);
    EXPECT_EQ(CEMCString("Hello").NCFind(CEMCString("LL")), 2);
    EXPECT_EQ(CEMCString("Hello").NCFind('z'), -1);
    EXPECT_TRUE(CEMCString("").IsBlank());
    EXPECT_TRUE(CEMCString("   ").IsBlank());
    // Only spaces count as blank, so a tab makes the string non-blank.
    EXPECT_FALSE(CEMCString(" \t").IsBlank());

    CEMCString e("abc");
    // Prefix decrement drops the last character and returns the shortened string.
    EXPECT_EQ(--e, "ab");
    e.InsertAt(1, "XY");
    EXPECT_EQ(e, "aXYb");
    // Deleting two characters at 1 turns "aXYb" back into "ab" before ">" is prepended.
    e.DeleteAt(1, 2);
    e.Prepend(">");
    EXPECT_EQ(e, ">ab");
}

TEST(EMCString, JustifyFillAndQuote)
{
    // RightJustify pads on the left with the fill character and keeps only the rightmost width
    // characters of a longer text: "12345" at 3 gives "345".
    struct Case
    {
        const char* text;
        int width;
        const char* expected;
    } cases[] = {{"7", 3, "007"}, {"12345", 3, "345"}, {"123", 3, "123"}, {"", 2, "00"}};
    for (const auto& c : cases)
    {
        CEMCString s(c.text);
        s.RightJustify(c.width, '0');
        EXPECT_EQ(s, c.expected);
    }
    // Fill pads on the right with spaces and never shortens.
    EXPECT_EQ(CEMCString("ab").Fill(4), "ab  ");
    EXPECT_EQ(CEMCString("abcde").Fill(2), "abcde");

    CEMCString q("x=");
    // Double quotes by default; single quotes when the value holds a double quote but no
    // apostrophe; with both, double quotes with the inner double quotes doubled.
    q.QuoteAppend("plain");
    EXPECT_EQ(q, "x=\"plain\"");
    q = "x=";
    q.QuoteAppend("say \"hi\"");
    EXPECT_EQ(q, "x='say \"hi\"'");
    q = "x=";
    q.QuoteAppend("it's \"x\"");
    EXPECT_EQ(q, "x=\"it's \"\"x\"\"\"");
}

TEST(EMCString, NumericConstructorsUsePointDecimalsInAnyLocale)
{
    // The locale is saved so it can be restored even when the comma locale is missing.
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    bool commaLocale = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
    EXPECT_EQ(CEMCString(42), "42");
    EXPECT_EQ(CEMCString(4000000000u), "4000000000");
    // Floating values default to six decimals; a precision argument overrides it, and -0.5 at 0
    // decimals keeps its sign as "-0".
    EXPECT_EQ(CEMCString(1.5), "1.500000");
    EXPECT_EQ(CEMCString(2.5f), "2.500000");
    EXPECT_EQ(CEMCString(3.14159, 2), "3.14");
    EXPECT_EQ(CEMCString(-0.5f, 0), "-0");
    EXPECT_DOUBLE_EQ(CEMCString("12.75").Double(), 12.75);
    EXPECT_EQ(T("a|b").SetElement(1, 0.25), T("a|0.250000"));
    // Restored before skipping; the skip only marks that the checks ran without a comma locale,
    // and failures above still count.
    std::setlocale(LC_ALL, saved.c_str());
    if (!commaLocale)
        GTEST_SKIP() << "no decimal-comma locale on this machine";
}

TEST(EMCString, ClipboardAndStringTable)
{
    CEMCString out("copied text");
    // Both calls must succeed and the read replaces the earlier text of in.
    EXPECT_TRUE(out.SetClipboardData());
    CEMCString in("old");
    EXPECT_TRUE(in.GetClipboardData());
    EXPECT_EQ(in, "copied text");

    // The test loader answers one id and fails for every other, so LoadString's success and
    // failure paths both run.
    resource_strings::SetLoader(
        [](unsigned id) -> std::optional<CString>
        {
            if (id == 57345)
                return CString("Ready");
            return std::nullopt;
        });
    CEMCString s("unchanged");
    EXPECT_TRUE(s.LoadString(57345));
    EXPECT_EQ(s, "Ready");
    // A failed load returns false and leaves the previous text in place.
    EXPECT_FALSE(s.LoadString(1));
    EXPECT_EQ(s, "Ready");
    // Reset so later tests do not read strings from this lambda.
    resource_strings::SetLoader(nullptr);
}
