/*
 * Checks how unit numbers map to names. English names work both ways, localised names are looked
 * up through the current lexicon language and resource strings, and each amplitude unit has a
 * display precision. The fixture sets the language to ENU before each test and resets it after.
 * The precision test does not use the fixture.
 */
#include "toolwell/UnitNames.h"

#include "lexicon/Lexicon.h"
#include "platform/ResourceStrings.h"

#include <gtest/gtest.h>

#include <map>

namespace
{
class UnitNamesTest : public testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(LexSetLanguage("ENU")); }
    void TearDown() override { LexSetLanguage("ENU"); }
};

// Every unit with its English name.
const std::map<int, const char*> ENGLISH = {
    {64, "Hz"},     {65, "KHz"},  {66, "MHz"},    {67, "GHz"}, {42, "dBm"}, {43, "dBuV"},
    {44, "dBuV/m"}, {45, "dBmV"}, {46, "dBV"},    {47, "V"},   {48, "mV"},  {49, "uV"},
    {50, "W"},      {51, "mW"},   {52, "uW"},     {53, "nW"},  {54, "pW"},  {55, "dBpT"},
    {56, "mA"},     {58, "dBA"},  {60, "dBuA/m"}, {61, "dBG"}, {74, "uA"}};
} // namespace

TEST_F(UnitNamesTest, EnglishNamesBothWays)
{
    for (const auto& [unit, name] : ENGLISH)
    {
        SCOPED_TRACE(name);
        // Units 64 to 67 are the frequency units; every other unit in the table is an amplitude
        // unit.
        const bool freq = unit >= 64 && unit <= 67;
        EXPECT_EQ(freq ? sGetFreqUnitEnu(unit) : sGetAmpUnitEnu(unit), name);
        // The English lookup ignores case: the name, its upper-case form and its lower-case form
        // all give the same unit.
        for (CString text : {CString(name), CString(name).MakeUpper(), CString(name).MakeLower()})
            EXPECT_EQ(freq ? static_cast<int>(eGetFreqUnitEnu(text))
                           : static_cast<int>(eGetAmpUnitEnu(text)),
                      unit);
    }
    // Numbers missing from the table give an empty name from both functions.
    for (int other : {0, 41, 57, 59, 62, 63, 68, 1532})
    {
        EXPECT_EQ(sGetAmpUnitEnu(other), "") << other;
        EXPECT_EQ(sGetFreqUnitEnu(other), "") << other;
    }
    // "db" matches AMP_DB. Any unknown text, empty text, or a known name with a leading blank
    // falls back to AMP_DBUV_M for amplitude and FREQ_MHZ for frequency.
    EXPECT_EQ(eGetAmpUnitEnu("db"), AMP_DB);
    EXPECT_EQ(eGetAmpUnitEnu("dbuv/m"), AMP_DBUV_M);
    EXPECT_EQ(eGetAmpUnitEnu("furlong"), AMP_DBUV_M);
    EXPECT_EQ(eGetAmpUnitEnu(""), AMP_DBUV_M);
    EXPECT_EQ(eGetAmpUnitEnu(" dBm"), AMP_DBUV_M);
    EXPECT_EQ(eGetFreqUnitEnu("furlong"), FREQ_MHZ);
    EXPECT_EQ(eGetFreqUnitEnu(""), FREQ_MHZ);
}

// Unlike the English lookup, the localised one is case-sensitive, so "mhz" is not found. It also
// keeps amplitude and frequency apart. dBuA is found as 59, while dBpT, dBG and dB are not found
// although English names exist for 55 and 61. On a miss, the output stays at -7.
TEST_F(UnitNamesTest, LocalisedNames)
{
    struct Case
    {
        const char* text;
        bool amp;
        int unit; // 0: not found
    };
    const Case cases[] = {
        {"MHz", false, 66}, {"KHz", false, 65},   {"mhz", false, 0},  {"dBm", true, 42},
        {"dBuV", true, 43}, {"dBuV/m", true, 44}, {"dBuA", true, 59}, {"uA", true, 74},
        {"dBmV", true, 45}, {"dBuv", true, 0},    {"MHz", true, 0},   {"dBm", false, 0},
        {"", true, 0},      {"dB", true, 0},      {"dBpT", true, 0},  {"dBG", true, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        int unit = -7;
        const bool found =
            c.amp ? GetAmpUnitForStr(c.text, &unit) : GetFreqUnitForStr(c.text, &unit);
        EXPECT_EQ(found, c.unit != 0);
        EXPECT_EQ(unit, c.unit != 0 ? c.unit : -7);
    }
}

// The loader names only units 42, 48 and 66. Names it does not give, such as "dBm" and "MHz", are
// no longer found, and the loader is what the lookup goes by.
TEST_F(UnitNamesTest, LocalisedNamesFollowTheLanguageAndTheLastMatchWins)
{
    // A language that names two units alike: the later of the two wins.
    resource_strings::SetLoader(
        [](unsigned int id) -> std::optional<CString>
        {
            switch (id)
            {
            case 42:
                return CString("Pegel");
            case 48:
                return CString("Pegel");
            case 66:
                return CString("Megahertz");
            default:
                return std::nullopt;
            }
        });
    int unit = 0;
    EXPECT_TRUE(GetAmpUnitForStr("Pegel", &unit));
    EXPECT_EQ(unit, 48);
    EXPECT_FALSE(GetAmpUnitForStr("dBm", &unit));
    EXPECT_TRUE(GetFreqUnitForStr("Megahertz", &unit));
    EXPECT_EQ(unit, 66);
    EXPECT_FALSE(GetFreqUnitForStr("MHz", &unit));
}

TEST(UnitPrecisionTest, LinearUnitsShowThreeDecimals)
{
    for (int unit = 0; unit < 80; ++unit)
    {
        // Over units 0 to 79, 47 to 54, 56 and 74 show three decimals, and every other unit shows
        // one.
        const bool linear = (unit >= 47 && unit <= 54) || unit == 56 || unit == 74;
        EXPECT_EQ(nGetAmpPrecision(unit), linear ? 3 : 1) << unit;
    }
}
