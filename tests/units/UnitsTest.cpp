/*
 * Tests amplitude and frequency unit conversion. Every amplitude unit is checked against dBm at 50
 * ohm, with round trips through every unit. The same unit and the no-value marks come back bit for
 * bit, and ratios and unknown codes pass through. The array forms must equal the single-value
 * forms, and the checked forms refuse results that are not finite. Results are compared through
 * std::bit_cast where NaN, −0.0 or a mark is involved, because == cannot tell those apart.
 */
#include "units/Units.h"
#include "units/NoValueMarks.h"
#include "units/UnitsChecked.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace
{
// These are the twenty display units. AMP_DB, a ratio, is left out and tested on its own.
const AMPUNITS ALL_AMP_UNITS[] = {AMP_DBM, AMP_DBUV, AMP_DBUV_M, AMP_DBMV, AMP_DBV,
                                  AMP_V,   AMP_MV,   AMP_UV,     AMP_W,    AMP_MW,
                                  AMP_UW,  AMP_NW,   AMP_PW,     AMP_DBPT, AMP_MA,
                                  AMP_DBA, AMP_DBUA, AMP_DBUA_M, AMP_DBG,  AMP_UA};
const FREQUNITS ALL_FREQ_UNITS[] = {FREQ_HZ, FREQ_KHZ, FREQ_MHZ, FREQ_GHZ};

// 0 dBm at 50 ohm in dBuV.
const double DBM0_IN_DBUV = 90.0 + 10.0 * std::log10(50.0);

// Comparing encodings lets NaN equal itself and keeps −0.0 distinct from 0.0.
uint32_t bits(float f)
{
    return std::bit_cast<uint32_t>(f);
}
uint64_t bits(double d)
{
    return std::bit_cast<uint64_t>(d);
}
} // namespace

TEST(UnitsTest, NoValueMarkHasItsBitPattern)
{
    EXPECT_EQ(bits(NOVAL), 0xF2FC6ED7u);
}

// One level, 0 dBm, in every unit; and some exact anchors of each family.
TEST(UnitsTest, AmplitudeTable)
{
    struct Case
    {
        float value;
        AMPUNITS unit;
        double dbm;
    };
    // The dB families share the dBuV scale, except dBmV (60 lower), dBV and dBA (120 lower) and
    // dBG (160 lower). Among the linear units, 1 V squared over 50 ohm is 20 mW, about 13.01 dBm,
    // and 1 uV is 0 dBuV, about −106.99 dBm.
    const Case cases[] = {
        {0.0f, AMP_DBM, 0.0},
        {static_cast<float>(DBM0_IN_DBUV), AMP_DBUV, 0.0},
        {static_cast<float>(DBM0_IN_DBUV), AMP_DBUV_M, 0.0},
        {static_cast<float>(DBM0_IN_DBUV), AMP_DBUA, 0.0},
        {static_cast<float>(DBM0_IN_DBUV), AMP_DBUA_M, 0.0},
        {static_cast<float>(DBM0_IN_DBUV), AMP_DBPT, 0.0},
        {static_cast<float>(DBM0_IN_DBUV - 60.0), AMP_DBMV, 0.0},
        {static_cast<float>(DBM0_IN_DBUV - 120.0), AMP_DBV, 0.0},
        {static_cast<float>(DBM0_IN_DBUV - 120.0), AMP_DBA, 0.0},
        {static_cast<float>(DBM0_IN_DBUV - 160.0), AMP_DBG, 0.0},
        // 1 V at 50 ohm is 20 mW.
        {1.0f, AMP_V, 10.0 * std::log10(20.0)},
        {1000.0f, AMP_MV, 10.0 * std::log10(20.0)},
        {1e6f, AMP_UV, 10.0 * std::log10(20.0)},
        {1.0f, AMP_UV, -DBM0_IN_DBUV},
        {1.0f, AMP_UA, -DBM0_IN_DBUV},
        {1.0f, AMP_MA, 60.0 - DBM0_IN_DBUV},
        {1.0f, AMP_W, 30.0},
        {1.0f, AMP_MW, 0.0},
        {1.0f, AMP_UW, -30.0},
        {1.0f, AMP_NW, -60.0},
        {1.0f, AMP_PW, -90.0},
        {2.0f, AMP_MW, 10.0 * std::log10(2.0)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "unit " << c.unit << " value " << c.value);
        // The forward result must be within 1e-4 dB. The backward tolerance is relative: for 1e6
        // uV it allows about 10.
        EXPECT_NEAR(UnitsConvertAmp(c.value, c.unit, AMP_DBM), c.dbm, 1e-4);
        const float back = UnitsConvertAmp(static_cast<float>(c.dbm), AMP_DBM, c.unit);
        EXPECT_NEAR(back, c.value, std::abs(c.value) * 1e-5 + 1e-4);
    }
    // dBuV and dBuA/m share a scale, so 0 stays 0. 0 dBA is 1 A, which is 1000 mA.
    EXPECT_NEAR(UnitsConvertAmp(0.0f, AMP_DBUV, AMP_DBUA_M), 0.0, 1e-6);
    EXPECT_NEAR(UnitsConvertAmp(1.0f, AMP_MA, AMP_UA), 1000.0, 1e-3);
    EXPECT_NEAR(UnitsConvertAmp(0.0f, AMP_DBA, AMP_MA), 1000.0, 1e-2);
}

TEST(UnitsTest, AmplitudeRoundTripsThroughEveryUnit)
{
    const float levels[] = {-150.0f, -107.0f, -60.5f, -13.2f, 0.0f, 7.25f, 30.0f};
    for (AMPUNITS unit : ALL_AMP_UNITS)
        for (float dbm : levels)
        {
            SCOPED_TRACE(testing::Message() << "unit " << unit << " level " << dbm);
            const float shown = UnitsConvertAmp(dbm, AMP_DBM, unit);
            EXPECT_NEAR(UnitsConvertAmp(shown, unit, AMP_DBM), dbm, 1e-4);
            // Also between two display units directly.
            const float other = UnitsConvertAmp(shown, unit, AMP_DBUV);
            EXPECT_NEAR(UnitsConvertAmp(other, AMP_DBUV, unit), shown,
                        std::abs(shown) * 1e-5 + 1e-4);
        }
}

TEST(UnitsTest, SameUnitAndMarksComeBackBitForBit)
{
    // A same-unit conversion returns its input unchanged, even NaN, −0.0 and a denormal. NOVAL
    // stays NOVAL between any two units.
    const float odd[] = {NOVAL, 12.345678f,
                         -0.0f, std::numeric_limits<float>::quiet_NaN(),
                         -3.0f, std::numeric_limits<float>::denorm_min()};
    for (AMPUNITS unit : ALL_AMP_UNITS)
        for (float v : odd)
            EXPECT_EQ(bits(UnitsConvertAmp(v, unit, unit)), bits(v)) << unit;
    for (AMPUNITS from : ALL_AMP_UNITS)
        for (AMPUNITS to : ALL_AMP_UNITS)
            EXPECT_EQ(bits(UnitsConvertAmp(NOVAL, from, to)), bits(NOVAL)) << from << "->" << to;

    const double freqs[] = {NOFREQ, 123456.789012345, -0.0,
                            std::numeric_limits<double>::quiet_NaN()};
    for (FREQUNITS unit : ALL_FREQ_UNITS)
        for (double f : freqs)
            EXPECT_EQ(bits(UnitsConvertFreq(f, unit, unit)), bits(f)) << unit;
    for (FREQUNITS from : ALL_FREQ_UNITS)
        for (FREQUNITS to : ALL_FREQ_UNITS)
            EXPECT_EQ(bits(UnitsConvertFreq(NOFREQ, from, to)), bits(NOFREQ));
}

TEST(UnitsTest, RatiosAndUnknownCodesAreLeftAlone)
{
    // A ratio on either side, or an unknown code, passes the value through unchanged.
    EXPECT_EQ(UnitsConvertAmp(6.5f, AMP_DB, AMP_DBUV), 6.5f);
    EXPECT_EQ(UnitsConvertAmp(6.5f, AMP_DBM, AMP_DB), 6.5f);
    EXPECT_EQ(UnitsConvertAmp(6.5f, static_cast<AMPUNITS>(57), AMP_DBM), 6.5f);
    EXPECT_EQ(UnitsConvertFreq(6.5, static_cast<FREQUNITS>(68), FREQ_HZ), 6.5);
}

TEST(UnitsTest, LinearValueWithoutLevelGivesNoValue)
{
    // Zero and negative linear values have no level, so they give NOVAL even from mW to uW. By the
    // same route, 1000 dBm is 1e109 pW, beyond a float's largest value of about 3.4e38.
    for (float v : {0.0f, -1.0f})
    {
        EXPECT_EQ(bits(UnitsConvertAmp(v, AMP_V, AMP_DBM)), bits(NOVAL));
        EXPECT_EQ(bits(UnitsConvertAmp(v, AMP_MW, AMP_UW)), bits(NOVAL));
    }
    // A level too high for a float becomes infinite rather than undefined.
    EXPECT_TRUE(std::isinf(UnitsConvertAmp(1000.0f, AMP_DBM, AMP_PW)));
}

TEST(UnitsTest, FrequencyTable)
{
    struct Case
    {
        double value;
        FREQUNITS from;
        FREQUNITS to;
        double expected;
    };
    // Each pair of neighbouring units differs by a factor of 1000.
    const Case cases[] = {
        {1.0, FREQ_MHZ, FREQ_HZ, 1e6},    {1e6, FREQ_HZ, FREQ_MHZ, 1.0},
        {30.0, FREQ_MHZ, FREQ_GHZ, 0.03}, {0.15, FREQ_MHZ, FREQ_KHZ, 150.0},
        {2.5, FREQ_GHZ, FREQ_HZ, 2.5e9},  {9000.0, FREQ_HZ, FREQ_KHZ, 9.0},
        {1.0, FREQ_GHZ, FREQ_KHZ, 1e6},   {150.0, FREQ_KHZ, FREQ_HZ, 150000.0},
    };
    // The first loop allows a few ulps. The round trip below must be exact.
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(UnitsConvertFreq(c.value, c.from, c.to), c.expected)
            << c.value << " " << c.from << "->" << c.to;
    // Hz -> MHz -> Hz of typical values is exact.
    for (double hz : {30e6, 1e9, 150e3, 9e3, 123456789.0})
        EXPECT_EQ(UnitsConvertFreq(UnitsConvertFreq(hz, FREQ_HZ, FREQ_MHZ), FREQ_MHZ, FREQ_HZ), hz);
}

TEST(UnitsTest, ArrayFormsEqualTheSingleValueForms)
{
    // The arrays include NOVAL and −0.0, so marks and signed zeros follow the same path as in the
    // single-value form.
    const std::vector<float> amps = {-100.0f, NOVAL, 0.0f, 23.5f, -0.0f, 3.0f};
    for (AMPUNITS from : ALL_AMP_UNITS)
        for (AMPUNITS to : ALL_AMP_UNITS)
        {
            std::vector<float> converted = amps;
            UnitsConvertAmpArray(converted.data(), static_cast<unsigned>(converted.size()), from,
                                 to);
            for (size_t i = 0; i < amps.size(); ++i)
                EXPECT_EQ(bits(converted[i]), bits(UnitsConvertAmp(amps[i], from, to)));
        }
    const std::vector<double> freqs = {1e6, NOFREQ, 0.0, 2.5e9, 7.0};
    for (FREQUNITS from : ALL_FREQ_UNITS)
        for (FREQUNITS to : ALL_FREQ_UNITS)
        {
            std::vector<double> converted = freqs;
            UnitsConvertFreqArray(converted.data(), static_cast<unsigned>(converted.size()), from,
                                  to);
            for (size_t i = 0; i < freqs.size(); ++i)
                EXPECT_EQ(bits(converted[i]), bits(UnitsConvertFreq(freqs[i], from, to)));
        }
    // A count of 0 or a missing array changes nothing.
    UnitsConvertAmpArray(nullptr, 5, AMP_DBM, AMP_DBUV);
    UnitsConvertFreqArray(nullptr, 5, FREQ_HZ, FREQ_MHZ);
}

// The checked forms give only what can be kept and shown in every unit.
TEST(UnitsTest, CheckedConversionsRefuseWhatIsNoFiniteNumber)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // A value is kept only if its result is a finite float in every unit. 500 dBuV is about 393
    // dBm, roughly 1e48 pW, which overflows. 1e30 pW is 1e21 mW, about 210 dBm, and fits
    // everywhere. −1e30 dBuV is kept.
    const struct
    {
        double value;
        AMPUNITS from;
        bool bKept;
    } amps[] = {
        {50.0, AMP_DBUV, true},
        {-1e30, AMP_DBUV, true},
        {1e308, AMP_DBUV, false},
        {-1e308, AMP_DBM, false},
        {inf, AMP_DBM, false},
        {nan, AMP_DBUV, false},
        // Finite in dBuV and in dBm, but no float in pW.
        {500.0, AMP_DBUV, false},
        {1e30, AMP_DBUV, false},
        {1e30, AMP_PW, true},
    };
    for (const auto& c : amps)
    {
        const auto dBm = UnitsConvertAmpChecked(c.value, c.from, AMP_DBM);
        EXPECT_EQ(dBm.has_value(), c.bKept) << c.value << " in " << c.from;
        if (dBm)
        {
            // A kept result equals the unchecked float conversion.
            EXPECT_FLOAT_EQ(*dBm, UnitsConvertAmp(static_cast<float>(c.value), c.from, AMP_DBM));
        }
    }
    EXPECT_EQ(UnitsConvertFreqChecked(1.5, FREQ_MHZ, FREQ_HZ), 1.5e6);
    // 1e303 MHz times 1e6 overflows a double. In the ToFloat check, 1e35 MHz is 1e41 Hz, which
    // fits a double but not a float.
    for (double v : {1e303, inf, nan})
        EXPECT_FALSE(UnitsConvertFreqChecked(v, FREQ_MHZ, FREQ_HZ)) << v;
    EXPECT_EQ(UnitsConvertFreqToFloat(9.0, FREQ_KHZ, FREQ_HZ), 9000.0f);
    EXPECT_FALSE(UnitsConvertFreqToFloat(1e35, FREQ_MHZ, FREQ_HZ));
}
