#include "platform/String.h"

#include <gtest/gtest.h>

#include <clocale>

TEST(String, ExtractionClampsToTheText)
{
    CString s("abcdef");
    EXPECT_EQ(s.Left(3), "abc");
    EXPECT_EQ(s.Left(99), "abcdef");
    EXPECT_EQ(s.Left(-1), "");
    EXPECT_EQ(s.Mid(4), "ef");
    EXPECT_EQ(s.Mid(2, 2), "cd");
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
    EXPECT_EQ(s.Replace(".", ".."), 2);
    EXPECT_EQ(s, "a..b..c");
    EXPECT_EQ(s.Remove('.'), 4);
    EXPECT_EQ(s, "abc");
    CString t("  x y \t\r\n");
    t.TrimLeft();
    t.TrimRight();
    EXPECT_EQ(t, "x y");
    EXPECT_EQ(CString("ABC").CompareNoCase("abc"), 0);
}

TEST(String, FormatTakesStringsAndUsesPointDecimals)
{
    CString name("Trace 1");
    EXPECT_EQ(CString::Formatted("%s: %d", name, 7), "Trace 1: 7");
    EXPECT_EQ(CString::Formatted("%s", std::string("std")), "std");
    EXPECT_EQ(CString::Formatted("100%%"), "100%");

    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    std::string saved = old ? old : "C";
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") || std::setlocale(LC_NUMERIC, "fr_FR.UTF-8"))
    {
        EXPECT_EQ(CString::Formatted("%.2f", 1.5), "1.50");
        EXPECT_DOUBLE_EQ(cnum::toDouble("2.25"), 2.25);
    }
    std::setlocale(LC_NUMERIC, saved.c_str());

    std::string longText(1000, 'x');
    EXPECT_EQ(CString::Formatted("%s", longText.c_str()).GetLength(), 1000);
}

TEST(Utf8, TruncationNeverSplitsACharacter)
{
    CString s("M\xC3\xBCller\xE2\x82\xAC"); // Müller€
    EXPECT_EQ(utf8::Length(s), 7);
    EXPECT_EQ(utf8::Left(s, 2), "M\xC3\xBC");
    EXPECT_EQ(utf8::Left(s, 100), s);
    EXPECT_EQ(utf8::FitBytes(s, 2), "M");
    EXPECT_EQ(utf8::FitBytes(s, 3), "M\xC3\xBC");
    EXPECT_EQ(utf8::FitBytes(s, 9), "M\xC3\xBCller");
    EXPECT_EQ(utf8::FitBytes(s, 0), "");
}

TEST(Utf8, Utf16RoundTrip)
{
    const unsigned short wide[] = {'A', 0x00FC, 0x20AC, 0xD83D, 0xDE00, 0};
    CString s = utf8::FromUtf16(wide);
    EXPECT_EQ(s, "A\xC3\xBC\xE2\x82\xAC\xF0\x9F\x98\x80");
    std::u16string back = utf8::ToUtf16(s);
    EXPECT_EQ(back, std::u16string(reinterpret_cast<const char16_t*>(wide), 5));
    const unsigned short lone[] = {0xD800, 'x', 0};
    EXPECT_EQ(utf8::FromUtf16(lone), "\xEF\xBF\xBDx");
}
