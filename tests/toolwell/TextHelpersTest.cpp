/*
 * Checks small text helpers. These cover stripping line-end characters, strict float parsing,
 * moving a stream to a named section, separator characters and keywords, and rounding to the
 * nearest ten.
 */
#include "toolwell/TextHelpers.h"
#include "toolwell/Rounding.h"
#include "toolwell/Separators.h"

#include <gtest/gtest.h>

#include <climits>
#include <sstream>
#include <string>

// Only the first '\r' and the first '\n' are removed, wherever they are. For example,
// "a\nb\rc\nd\r" loses the '\n' after a and the '\r' after b, leaving "abc\nd\r".
TEST(TextHelpersTest, StripCRLFRemovesOneOfEach)
{
    const std::pair<const char*, const char*> cases[] = {
        {"line\r\n", "line"},         {"a\n\nb", "a\nb"}, {"\r\rx", "\rx"},
        {"a\nb\rc\nd\r", "abc\nd\r"}, {"plain", "plain"}, {"", ""},
    };
    for (const auto& [in, out] : cases)
    {
        CEMCString text(in);
        StripCRLF(text);
        EXPECT_EQ(text, out) << in;
    }
}

TEST(TextHelpersTest, SimpleFloatParse)
{
    // Blanks around the number are allowed, but a leading dot, "-0", trailing characters, blank
    // text and a comma are rejected. Even on failure the value is written with what was read:
    // "12abc" leaves 12, "1 2" and "1,5" leave 1, and text without digits leaves 0.
    const std::tuple<const char*, bool, double> cases[] = {
        {"0.5", true, 0.5},  {"1e3", true, 1000.0},  {" \t-12.25\t ", true, -12.25},
        {"0", true, 0.0},    {"00.000", true, 0.0},  {".0", false, 0.0},
        {"-0", false, 0.0},  {"12abc", false, 12.0}, {"", false, 0.0},
        {"   ", false, 0.0}, {"1 2", false, 1.0},    {"abc", false, 0.0},
        {"1,5", false, 1.0},
    };
    for (const auto& [text, ok, expected] : cases)
    {
        double value = -1.0;
        EXPECT_EQ(SimpleFloatParse(text, &value), ok) << text;
        EXPECT_EQ(value, expected) << text;
    }
    double value = -1.0;
    // A null text fails. A null output pointer is allowed, and only the result is reported.
    EXPECT_FALSE(SimpleFloatParse(nullptr, &value));
    EXPECT_TRUE(SimpleFloatParse("3", nullptr));
}

TEST(TextHelpersTest, SetFileToSection)
{
    // Lines may end in CRLF or LF. The "[HEADER]" line has blanks before it and text after it and
    // still matches. After a match, the stream stands at the line following the section name.
    std::istringstream file("[DESCRIPTION]\r\nx\n  [HEADER] here\nName=1\n[DATA]\n1,2\n[data]");
    std::string line;
    ASSERT_TRUE(bSetFileToSection(&file, "[HEADER]"));
    std::getline(file, line);
    EXPECT_EQ(line, "Name=1");
    // Rewound each time: a section before the current position is found.
    ASSERT_TRUE(bSetFileToSection(&file, "[DESCRIPTION]"));
    std::getline(file, line);
    EXPECT_EQ(line, "x");
    ASSERT_TRUE(bSetFileToSection(&file, "[DATA]"));
    std::getline(file, line);
    EXPECT_EQ(line, "1,2");
    // Case-sensitive; a last line without a line end is still searched.
    ASSERT_TRUE(bSetFileToSection(&file, "[data]"));
    EXPECT_FALSE(bSetFileToSection(&file, "[Data]"));
    EXPECT_FALSE(bSetFileToSection(&file, "[MISSING]"));
    // After a failure the file can be searched again.
    EXPECT_TRUE(bSetFileToSection(&file, "[HEADER]"));
    EXPECT_FALSE(bSetFileToSection(nullptr, "[HEADER]"));
}

TEST(TextHelpersTest, SetFileToSectionSurvivesAHugeLine)
{
    // A line three times MAX_SECTION_LINE_BYTES long before the section does not stop the search.
    std::istringstream file(std::string(MAX_SECTION_LINE_BYTES * 3, 'x') + "\n[DATA]\nrow\n");
    ASSERT_TRUE(bSetFileToSection(&file, "[DATA]"));
    std::string line;
    std::getline(file, line);
    EXPECT_EQ(line, "row");
}

// Any code outside the four named separators gives '\0' for the character and an empty keyword.
TEST(SeparatorsTest, CharactersAndKeywords)
{
    EXPECT_EQ(sGetSeparator(SEPARATOR_COMMA), ',');
    EXPECT_EQ(sGetSeparator(SEPARATOR_TAB), '\t');
    EXPECT_EQ(sGetSeparator(SEPARATOR_SPACE), ' ');
    EXPECT_EQ(sGetSeparator(SEPARATOR_SEMICOLON), ';');
    EXPECT_EQ(sGetSeparator(4), '\0');
    EXPECT_EQ(sGetSeparator(-1), '\0');
    EXPECT_EQ(sGetDelimiter(SEPARATOR_COMMA), "COMMA");
    EXPECT_EQ(sGetDelimiter(SEPARATOR_TAB), "TAB");
    EXPECT_EQ(sGetDelimiter(SEPARATOR_SPACE), "SPACE");
    EXPECT_EQ(sGetDelimiter(SEPARATOR_SEMICOLON), "SEMICOLON");
    EXPECT_EQ(sGetDelimiter(4), "");
}

TEST(RoundingTest, NearestTenHalvesAwayFromZero)
{
    // Halves round away from zero: 15 becomes 20, -15 becomes -20 and -5 becomes -10. INT_MAX ends
    // in 7 but gives 2147483640, since 2147483650 does not fit in an int; INT_MIN likewise stays
    // at -2147483640.
    const std::pair<int, int> cases[] = {{15, 20},
                                         {14, 10},
                                         {-15, -20},
                                         {-14, -10},
                                         {3175, 3180},
                                         {2540, 2540},
                                         {0, 0},
                                         {-5, -10},
                                         {4, 0},
                                         {INT_MAX, 2147483640},
                                         {INT_MIN, -2147483640}};
    for (const auto& [in, out] : cases)
        EXPECT_EQ(nRoundToTen(in), out) << in;
}
