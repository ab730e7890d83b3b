/*
 * Checks CAmpCorrection, a table of frequency and amplitude points, by reading values back with
 * fGetCorrectionAtFreq and by inspecting its copies, its report and its stored form. The tests
 * cover interpolation between points on a linear or log frequency scale, NOVAL wherever a value
 * cannot be formed, how duplicate frequencies and deletions are handled, and filling a CTrace
 * bucket by bucket. Most tests start from TwoPoints, which puts 10 dB at 30 MHz and 20 dB at 300
 * MHz. Each test first switches the lexicon to English, so the report text below can be compared
 * word for word.
 */
#include "support/AmpCorrection.h"
#include "lexicon/Lexicon.h"
#include "richtext/RichText.h"
#include "richtext/TableStops.h"
#include "support/Trace.h"
#include "testsupport/Frequencies.h"
#include "testsupport/TempDatabase.h"
#include "units/NoValueMarks.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

class AmpCorrectionTest : public ::testing::Test
{
protected:
    // ASSERT inside SetUp ends the test at once if the language cannot be set, before any report
    // text is built.
    void SetUp() override { ASSERT_TRUE(LexSetLanguage("ENU")); }

    // 30 MHz: 10 dB and 300 MHz: 20 dB on the given frequency scale.
    static CAmpCorrection TwoPoints(INTERPOLATION scale)
    {
        CAmpCorrection table;
        table.SetFreqScale(scale);
        table.Insert(CFreqAmp(30 * MHz, 10.0f));
        table.Insert(CFreqAmp(300 * MHz, 20.0f));
        return table;
    }
};

TEST_F(AmpCorrectionTest, DefaultsAndCoveredRange)
{
    CAmpCorrection table;
    EXPECT_EQ(table.eGetFreqScale(), INTERPOLATION_LINEAR);
    EXPECT_EQ(table.eGetAmpScale(), INTERPOLATION_LOG);
    EXPECT_EQ(table.eGetFreqUnits(), FREQ_MHZ); // the application's unit
    EXPECT_EQ(table.eGetAmpUnits(), AMP_DB);
    EXPECT_TRUE(table.sGetAntennaUnit().IsEmpty());

    // An empty table covers no range, so both ends come back as NOFREQ rather than staying at 0.
    double low = 0, high = 0;
    table.GetCoveredFreqRange(low, high);
    EXPECT_EQ(low, NOFREQ);
    EXPECT_EQ(high, NOFREQ);

    table = TwoPoints(INTERPOLATION_LINEAR);
    table.GetCoveredFreqRange(low, high);
    EXPECT_EQ(low, 30 * MHz);
    EXPECT_EQ(high, 300 * MHz);
}

TEST_F(AmpCorrectionTest, InterpolatesOnLinearAndLogFrequencyScales)
{
    const CAmpCorrection linear = TwoPoints(INTERPOLATION_LINEAR);
    // Linear scale: 165 MHz is halfway from 30 to 300 MHz, so 10 + 0.5 × 10 = 15 dB. 57 MHz is
    // 27/270 = 0.1 of the way, so 11 dB.
    EXPECT_FLOAT_EQ(linear.fGetCorrectionAtFreq(165 * MHz, AMP_DB), 15.0f);
    EXPECT_FLOAT_EQ(linear.fGetCorrectionAtFreq(57 * MHz, AMP_DBM), 11.0f); // unit not used
    // The two points themselves are exact, while anything just outside them, or NaN, gives NOVAL
    // rather than an extrapolated value.
    EXPECT_EQ(linear.fGetCorrectionAtFreq(30 * MHz), 10.0f);
    EXPECT_EQ(linear.fGetCorrectionAtFreq(300 * MHz), 20.0f);
    EXPECT_EQ(linear.fGetCorrectionAtFreq(29.9 * MHz), NOVAL);
    EXPECT_EQ(linear.fGetCorrectionAtFreq(300.1 * MHz), NOVAL);
    EXPECT_EQ(linear.fGetCorrectionAtFreq(std::nan("")), NOVAL);

    // Halfway in log frequency: sqrt(30 x 300) MHz, about 94.9 MHz.
    const CAmpCorrection log = TwoPoints(INTERPOLATION_LOG);
    EXPECT_FLOAT_EQ(log.fGetCorrectionAtFreq(std::sqrt(30.0 * 300.0) * MHz), 15.0f);
    EXPECT_NEAR(log.fGetCorrectionAtFreq(94.9 * MHz), 15.0f, 0.01f);
    // 90 MHz lies log10(90/30) = log10 3 of the way along the one-decade span, so 10 + 10 × log10
    // 3, about 14.77 dB.
    EXPECT_FLOAT_EQ(log.fGetCorrectionAtFreq(3 * 30 * MHz), 10.0f + 10.0f * std::log10(3.0f));

    CAmpCorrection unset = TwoPoints(INTERPOLATION_NOT_SET);
    // With no scale set, no value can be formed between points, but a frequency that is itself a
    // point still gives that point's value.
    EXPECT_EQ(unset.fGetCorrectionAtFreq(165 * MHz), NOVAL);
    EXPECT_EQ(unset.fGetCorrectionAtFreq(30 * MHz), 10.0f); // a point itself needs no scale
}

TEST_F(AmpCorrectionTest, LogScaleWithAPointAtZeroHertzGivesNoValue)
{
    CAmpCorrection table = TwoPoints(INTERPOLATION_LOG);
    // On the log scale the segment from 0 Hz to 30 MHz would need the log of 0, so 10 MHz gives
    // NOVAL. 0 Hz itself still gives 4, and 165 MHz gives log10 5.5 of the decade above 30 MHz.
    table.Insert(CFreqAmp(0.0, 4.0f));
    EXPECT_EQ(table.fGetCorrectionAtFreq(10 * MHz), NOVAL);
    EXPECT_EQ(table.fGetCorrectionAtFreq(0.0), 4.0f);
    EXPECT_FLOAT_EQ(table.fGetCorrectionAtFreq(165 * MHz),
                    10.0f + 10.0f * static_cast<float>(std::log10(5.5)));

    table.SetFreqScale(INTERPOLATION_LINEAR);
    // On the linear scale the same segment works: 15 MHz is halfway from 4 to 10, so 7.
    EXPECT_FLOAT_EQ(table.fGetCorrectionAtFreq(15 * MHz), 7.0f);
}

TEST_F(AmpCorrectionTest, NeighbourWithoutValueGivesNoValue)
{
    CAmpCorrection table = TwoPoints(INTERPOLATION_LINEAR);
    // A NOVAL point at 100 MHz breaks both segments that end at it, so frequencies between 30 and
    // 100 MHz and between 100 and 300 MHz both give NOVAL.
    table.Insert(CFreqAmp(100 * MHz, NOVAL));
    EXPECT_EQ(table.fGetCorrectionAtFreq(50 * MHz), NOVAL);
    EXPECT_EQ(table.fGetCorrectionAtFreq(200 * MHz), NOVAL);
}

TEST_F(AmpCorrectionTest, InsertKeepsTheLargerAmplitudeDeleteRemovesExactPoints)
{
    CAmpCorrection table;
    // Trace of a duplicate frequency: 7 then 5 keeps 7, and a later 9 replaces it. One point
    // remains each time.
    table.Insert(CFreqAmp(100 * MHz, 7.0f));
    table.Insert(CFreqAmp(100 * MHz, 5.0f));
    EXPECT_EQ(table.fGetCorrectionAtFreq(100 * MHz), 7.0f);
    table.Insert(CFreqAmp(100 * MHz, 9.0f));
    EXPECT_EQ(table.fGetCorrectionAtFreq(100 * MHz), 9.0f);
    EXPECT_EQ(table.Count(), 1);

    table.Insert(CFreqAmp(50 * MHz, 1.0f));
    table.Insert(CFreqAmp(200 * MHz, 2.0f));
    // Delete with a point removes only when both frequency and amplitude match. Delete with a
    // number removes the point at that frequency, and does nothing when none is there.
    table.Delete(CFreqAmp(50 * MHz, 1.5f)); // other amplitude: stays
    EXPECT_EQ(table.Count(), 3);
    table.Delete(CFreqAmp(50 * MHz, 1.0f));
    table.Delete(123.0); // no point there
    EXPECT_EQ(table.Count(), 2);
    table.Delete(200 * MHz);

    std::vector<CFreqAmp> points{CFreqAmp(1.0, 1.0f)};
    // The (1, 1) point put in beforehand stays first, so the table's only remaining point, 9 dB at
    // 100 MHz, lands at index 1.
    table.GetCorrections(points); // appends
    ASSERT_EQ(points.size(), 2u);
    EXPECT_EQ(points[1], CFreqAmp(100 * MHz, 9.0f));

    table.DeleteAll();
    EXPECT_EQ(table.Count(), 0);
}

TEST_F(AmpCorrectionTest, CorrectionTraceFollowsTheTableAndLeavesTheRestEmpty)
{
    CAmpCorrection table;
    table.Insert(CFreqAmp(1.0e9, 1.0f));
    table.Insert(CFreqAmp(1.5e9, 6.0f));

    // 1 GHz to 2 GHz in 11 buckets of 100 MHz.
    CTrace trace(11, 1.0e9, 2.0e9, INTERPOLATION_LINEAR);
    // The points rise 5 dB over 500 MHz, 1 dB per 100 MHz, so bucket i at 1.0 + 0.1·i GHz gets 1 +
    // i for i up to 5. Above 1.5 GHz the table gives nothing.
    table.GetCorrectionTrace(trace);
    for (unsigned int i = 0; i < 11; ++i)
    {
        if (i <= 5)
            EXPECT_NEAR(trace[i], 1.0f + static_cast<float>(i), 1e-4f) << i;
        else
            EXPECT_EQ(trace[i], NOVAL) << i;
    }

    // A trace beyond the table, and an empty table, give only NOVAL.
    for (unsigned int i = 0; i < 11; ++i)
        trace[i] = 3.0f;
    CTrace above(5, 2.0e9, 3.0e9, INTERPOLATION_LINEAR);
    table.GetCorrectionTrace(above);
    // The trace was filled with 3.0 first, so the empty table must overwrite every bucket with
    // NOVAL, not just leave old values in place.
    CAmpCorrection().GetCorrectionTrace(trace);
    for (unsigned int i = 0; i < 11; ++i)
        EXPECT_EQ(trace[i], NOVAL);
    for (unsigned int i = 0; i < 5; ++i)
        EXPECT_EQ(above[i], NOVAL);
}

TEST_F(AmpCorrectionTest, CopiesAndEqualityLeaveOutTheAntennaUnit)
{
    CAmpCorrection table = TwoPoints(INTERPOLATION_LOG);
    table.SetAmpUnits(AMP_DBUV_M);
    table.SetAntennaUnit("dB/m");

    // The copy drops the antenna unit, yet == and bIsEqual still hold, so equality ignores that
    // unit. bIsEqual is false against an object of another class.
    CAmpCorrection copy(table);
    EXPECT_TRUE(copy.sGetAntennaUnit().IsEmpty());
    EXPECT_TRUE(copy == table);
    EXPECT_TRUE(copy.bIsEqual(table));
    EXPECT_FALSE(copy.bIsEqual(CFreqAmp(1.0, 1.0f)));

    CAmpCorrection assigned;
    assigned.Insert(CFreqAmp(1.0, 1.0f));
    // Assignment replaces the target's own point instead of merging, so two points remain, not
    // three.
    assigned = table;
    EXPECT_EQ(assigned, table);
    EXPECT_EQ(assigned.Count(), 2);

    // 21 dB is larger than 20 dB at 300 MHz, so it replaces that point and the tables differ. The
    // amplitude scale also takes part in equality.
    copy.Insert(CFreqAmp(300 * MHz, 21.0f)); // a larger amplitude
    EXPECT_NE(copy, table);
    copy = table;
    copy.SetAmpScale(INTERPOLATION_LINEAR);
    EXPECT_NE(copy, table);
}

TEST_F(AmpCorrectionTest, SettersMarkDirtyOnlyOnChange)
{
    CAmpCorrection table;
    // Dirtiness is cleared first, then each setter is given the value the table already holds.
    // Nothing is marked until the frequency unit really changes.
    table.SetDirty(false, false);
    table.SetFreqScale(INTERPOLATION_LINEAR);
    table.SetAmpScale(INTERPOLATION_LOG);
    table.SetFreqUnits(FREQ_MHZ);
    table.SetAmpUnits(AMP_DB);
    EXPECT_FALSE(table.IsDirty(false));
    table.SetFreqUnits(FREQ_KHZ);
    EXPECT_TRUE(table.IsDirty(false));
}

TEST_F(AmpCorrectionTest, ReportListsScaleUnitsAndPointsUnderTabStops)
{
    CAmpCorrection table = TwoPoints(INTERPOLATION_LOG);
    table.SetFreqUnits(FREQ_KHZ);
    table.Insert(CFreqAmp(1234.5678e6, -3.25f));

    CRichText report;
    // The report is RTF; parsing it back gives plain text and per-paragraph formats to check.
    // Frequencies print with two decimals and amplitudes with one.
    ASSERT_TRUE(report.SetTextRTF(table.sGetReport(5)));
    EXPECT_EQ(report.sGetPlainText().str(), "Frequency Scale : Log\r\n"
                                            "Frequency Units : KHz\r\n"
                                            "Frequency\tAmplitude\r\n"
                                            "\r\n"
                                            "30.00\t10.0\r\n"
                                            "300.00\t20.0\r\n"
                                            "1234.57\t-3.2\r\n");

    const auto& paragraphs = report.GetParagraphs();
    ASSERT_GE(paragraphs.size(), 3u);
    EXPECT_EQ(paragraphs[0].format.nLeftIndent, 2 * 1440); // 5 / 2 inches
    // Fixed metric: a bold character 120 twips, a plain one 100.
    // Widest first column: "Frequency" in bold (1080); second: "Amplitude"
    // (1080); each followed by the gap between columns.
    constexpr int gap = table_stops::COLUMN_GAP;
    // Worked numbers: "Frequency" has 9 letters × 120 = 1080 twips, plus one gap. The second stop
    // adds the width of "Amplitude", also 1080, to the first stop, giving 2160 plus two gaps.
    EXPECT_EQ(paragraphs[2].format.tabStops, (std::vector<int>{1080 + gap, 2160 + 2 * gap}));
    ASSERT_FALSE(paragraphs[2].runs.empty());
    // Paragraph 2 is the bold heading row, 3 is the blank line, and 4 is the first data row in
    // plain text.
    EXPECT_TRUE(paragraphs[2].runs.front().format.bBold);
    ASSERT_FALSE(paragraphs[4].runs.empty());
    EXPECT_FALSE(paragraphs[4].runs.front().format.bBold);
    EXPECT_TRUE(table.bReportable());
}

TEST_F(AmpCorrectionTest, SavedAndRestoredWithItsPoints)
{
    TempDatabase file("table.tdb");

    CAmpCorrection table = TwoPoints(INTERPOLATION_LOG);
    table.SetAmpUnits(AMP_DBUV_M);
    table.SetAntennaUnit("dB/m");
    table.Insert(CFreqAmp(1.0e9, -2.5f));
    // ASSERT_NO_FATAL_FAILURE stops the test here if an assertion inside the save helper failed.
    ASSERT_NO_FATAL_FAILURE(file.SaveNew(table, true, false));
    CAmpCorrection restored;
    ASSERT_NO_FATAL_FAILURE(file.Restore(restored));
    EXPECT_EQ(restored, table);
    // Unlike a copy, a restore from the file brings the antenna unit back, and the point added at
    // 1 GHz as well.
    EXPECT_EQ(restored.sGetAntennaUnit(), "dB/m");
    EXPECT_EQ(restored.fGetCorrectionAtFreq(1.0e9), -2.5f);
}
} // namespace
