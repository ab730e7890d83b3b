/*
 * Tests CString and the utf8 and cnum helpers. It covers substring extraction that clamps
 * out-of-range counts, searching and in-place edits, and printf-style formatting that takes string
 * objects and keeps point decimals whatever the numeric locale. It also covers UTF-8 character
 * counting, truncation on character boundaries, UTF-16 round trips, sequence validation and
 * Windows-1252 decoding.
 */
#include "platform/String.h"

#include <gtest/gtest.h>

#include <clocale>

TEST(String, ExtractionClampsToTheText)
{
    CString s("abcdef");
    EXPECT_EQ(s.Left(3), "abc");
    EXPECT_EQ(s.Left(99), "abcdef");
    // A negative count is clamped to zero instead of failing.
    EXPECT_EQ(s.Left(-1), "");
    EXPECT_EQ(s.Mid(4), "ef");
    EXPECT_EQ(s.Mid(2, 2), "cd");
    // A count past the end takes only what remains (here the single "f"), and a start past the end
    // gives an empty string.
    EXPECT_EQ(s.Mid(5, 10), "f");
    EXPECT_EQ(s.Mid(10), "");
    EXPECT_EQ(s.Right(2), "ef");
    EXPECT_EQ(s.Right(10), "abcdef");
}

TEST(String, SearchAndEdit)
{
    CString s("a.b.c");
    EXPECT_EQ(s.Find('.'), 1);
    EXPECT_EQ(s.Find('.', 2), 3);
    EXPECT_EQ(s.Find("x"), -1);
    EXPECT_EQ(s.ReverseFind('.'), 3);
    // Replace returns the number of replacements, and Remove the number of characters removed:
    // four dots from "a..b..c".
    EXPECT_EQ(s.Replace(".", ".."), 2);
    EXPECT_EQ(s, "a..b..c");
    EXPECT_EQ(s.Remove('.'), 4);
    EXPECT_EQ(s, "abc");
    // Trimming strips spaces, tabs, carriage returns and line feeds from the ends but keeps the
    // inner space.
    CString t("  x y \t\r\n");
    t.TrimLeft();
    t.TrimRight();
    EXPECT_EQ(t, "x y");
    EXPECT_EQ(CString("ABC").CompareNoCase("abc"), 0);
}

TEST(String, FormatTakesStringsAndUsesPointDecimals)
{
    CString name("Trace 1");
    // %s accepts CString and std::string arguments directly, not only C strings.
    EXPECT_EQ(CString::Formatted("%s: %d", name, 7), "Trace 1: 7");
    EXPECT_EQ(CString::Formatted("%s", std::string("std")), "std");
    EXPECT_EQ(CString::Formatted("100%%"), "100%");

    // The numeric locale is saved and restored so that later tests are unaffected. The checks run
    // only if a comma-decimal locale is installed, and even then they expect a point.
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    std::string saved = old ? old : "C";
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") || std::setlocale(LC_NUMERIC, "fr_FR.UTF-8"))
    {
        EXPECT_EQ(CString::Formatted("%.2f", 1.5), "1.50");
        EXPECT_DOUBLE_EQ(cnum::toDouble("2.25"), 2.25);
    }
    std::setlocale(LC_NUMERIC, saved.c_str());

    // A thousand-character argument checks that the formatted result keeps its full length.
    std::string longText(1000, 'x');
    EXPECT_EQ(CString::Formatted("%s", longText.c_str()).GetLength(), 1000);
}

TEST(Utf8, TruncationNeverSplitsACharacter)
{
    CString s("M\xC3\xBCller\xE2\x82\xAC"); // Müller€
    // Length counts characters, not bytes: the text has seven characters in ten bytes.
    EXPECT_EQ(utf8::Length(s), 7);
    EXPECT_EQ(utf8::Left(s, 2), "M\xC3\xBC");
    EXPECT_EQ(utf8::Left(s, 100), s);
    // FitBytes keeps the longest prefix of whole characters within the limit. Two bytes would
    // split the umlaut after M, so only M fits. Nine bytes would split the three-byte euro sign,
    // so the seven-byte word is kept.
    EXPECT_EQ(utf8::FitBytes(s, 2), "M");
    EXPECT_EQ(utf8::FitBytes(s, 3), "M\xC3\xBC");
    EXPECT_EQ(utf8::FitBytes(s, 9), "M\xC3\xBCller");
    EXPECT_EQ(utf8::FitBytes(s, 0), "");
}

TEST(Utf8, Utf16RoundTrip)
{
    // The last two units form a surrogate pair that becomes one four-byte UTF-8 character, so five
    // code units make the round trip.
    const unsigned short wide[] = {'A', 0x00FC, 0x20AC, 0xD83D, 0xDE00, 0};
    CString s = utf8::FromUtf16(wide);
    EXPECT_EQ(s, "A\xC3\xBC\xE2\x82\xAC\xF0\x9F\x98\x80");
    std::u16string back = utf8::ToUtf16(s);
    EXPECT_EQ(back, std::u16string(reinterpret_cast<const char16_t*>(wide), 5));
    // A lone high surrogate becomes the three-byte replacement character, and the following x is
    // kept.
    const unsigned short lone[] = {0xD800, 'x', 0};
    EXPECT_EQ(utf8::FromUtf16(lone), "\xEF\xBF\xBDx");
}

TEST(Utf8, ValidityOfSequences)
{
    struct Case
    {
        const char* what;
        std::string text;
        bool valid;
    };
    // Each case passes its label to the failure message, so a failing check names the sequence.
    for (const Case& c : {
             Case{"empty", "", true},
             Case{"ASCII with a tab", "a\tb", true},
             Case{"two, three and four bytes", "\xC3\xBC\xE2\x82\xAC\xF0\x9F\x98\x80", true},
             Case{"a replacement character written as such", "\xEF\xBF\xBD", true},
             Case{"the last code point", "\xF4\x8F\xBF\xBF", true},
             Case{"a Windows-1252 u umlaut", "f\xFCr", false},
             Case{"a stray continuation byte", "\x80", false},
             Case{"a sequence cut at the end", "ab\xE2\x82", false},
             Case{"a lead byte followed by ASCII", "\xC3x", false},
             Case{"an overlong slash", "\xC0\xAF", false},
             Case{"an overlong three-byte form", "\xE0\x80\xAF", false},
             Case{"a surrogate", "\xED\xA0\x80", false},
             Case{"past U+10FFFF", "\xF4\x90\x80\x80", false},
             Case{"a byte never used in UTF-8", "\xFF", false},
         })
        EXPECT_EQ(utf8::IsValid(c.text), c.valid) << c.what;
}

TEST(Utf8, Windows1252Decoding)
{
    struct Case
    {
        const char* what;
        std::string text;
        const char* utf8; // null: refused
    };
    for (const Case& c : {
             Case{"ASCII stays", "dBuV\t30", "dBuV\t30"},
             Case{"Latin-1 range", "\xB5V f\xFCr \xC4\xD6\xDC\xDF \xA0\xFF",
                  "\xC2\xB5V f\xC3\xBCr \xC3\x84\xC3\x96\xC3\x9C\xC3\x9F \xC2\xA0\xC3\xBF"},
             Case{"the code page's own characters in 0x80 to 0x9F", "\x80\x84\x8A\x96\x99\x9F",
                  "\xE2\x82\xAC\xE2\x80\x9E\xC5\xA0\xE2\x80\x93\xE2\x84\xA2\xC5\xB8"},
             Case{"undefined 0x81", "f\x81r", nullptr},
             Case{"undefined 0x8D", "\x8D", nullptr},
             Case{"undefined 0x8F", "\x8F", nullptr},
             Case{"undefined 0x90", "\x90", nullptr},
             Case{"undefined 0x9D", "x\x9D", nullptr},
         })
    {
        // out starts non-empty so that a refused input can be seen to leave it untouched and a
        // decoded one to replace it.
        std::string out = "before";
        // Bytes 0x81, 0x8D, 0x8F, 0x90 and 0x9D have no character in the code page, so the whole
        // conversion is refused.
        EXPECT_EQ(utf8::FromWindows1252(c.text, out), c.utf8 != nullptr) << c.what;
        EXPECT_EQ(out, c.utf8 ? c.utf8 : "before") << c.what;
    }
}
