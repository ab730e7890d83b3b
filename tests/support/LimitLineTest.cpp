/*
 * Unit tests for limit lookup on a CLimitLine built from frequency/amplitude segments. The lookup
 * interpolates on log or linear frequency and amplitude scales, converts the query frequency and
 * the answer's amplitude units, and returns NOVAL outside the segments or where no interpolation
 * rule applies. Further tests cover margins, inserting and deleting segments, segment records,
 * copy, assignment, comparison and dirty tracking. The last tests cover CLimitMargin defaults,
 * ordering and copying, and CSegment ordering and equality. MakeLine and ClassBQuasiPeak build the
 * lines under test; ClassBSlope gives expected values computed apart from the class.
 */
#include "support/LimitLine.h"
#include "persist/ClassRegistry.h"
#include "support/LimitMargin.h"
#include "units/NoValueMarks.h"
#include "units/Units.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
// A line in MHz and dBuV on log/log scales with the given segments.
std::unique_ptr<CLimitLine> MakeLine(const std::vector<CSegment>& segments,
                                     INTERPOLATION freqScale = INTERPOLATION_LOG,
                                     INTERPOLATION ampScale = INTERPOLATION_LOG)
{
    // The line otherwise keeps its constructor defaults, MHz and dBuV among them, as
    // DefaultsAndNamedConstructor checks.
    auto line = std::make_unique<CLimitLine>(false);
    line->SetFreqScale(freqScale);
    line->SetAmpScale(ampScale);
    for (const CSegment& s : segments)
        line->Insert(s);
    return line;
}

// The conducted-emission quasi-peak limit of class B equipment: 66 to 56 dBuV
// falling with the logarithm of frequency from 150 kHz to 500 kHz, 56 dBuV to
// 5 MHz, 60 dBuV to 30 MHz.
std::unique_ptr<CLimitLine> ClassBQuasiPeak()
{
    return MakeLine({CSegment(0.15, 66.0f, 0.5, 56.0f), CSegment(0.5, 56.0f, 5.0, 56.0f),
                     CSegment(5.0, 60.0f, 30.0, 60.0f)});
}

// 66 - 10 * log10(f / 0.15) / log10(0.5 / 0.15), worked out independently.
double ClassBSlope(double mhz)
{
    // At 0.2 MHz: 66 - 10 * 0.1249 / 0.5229 = 63.61 dBuV.
    return 66.0 - 10.0 * std::log10(mhz / 0.15) / std::log10(0.5 / 0.15);
}

struct LimitCase
{
    double freq;
    double expected; // NOVAL for none
};
} // namespace

TEST(LimitLine, DefaultsAndNamedConstructor)
{
    CLimitLine line(false);
    EXPECT_EQ(line.eGetFreqScale(), INTERPOLATION_LOG);
    EXPECT_EQ(line.eGetAmpScale(), INTERPOLATION_LOG);
    EXPECT_EQ(line.eGetFreqUnits(), FREQ_MHZ);
    EXPECT_EQ(line.eGetAmpUnits(), AMP_DBUV);
    EXPECT_EQ(line.nGetMargin(), -6);
    EXPECT_EQ(line.GetColor(), 255UL);
    EXPECT_EQ(line.Count(), 0U);
    // The class id is a fixed number the line reports for itself.
    EXPECT_EQ(line.wGetClassID(), 8);

    CLimitLine named("EN 55032 B QP", "B QP", INTERPOLATION_LINEAR, INTERPOLATION_LINEAR, FREQ_KHZ,
                     AMP_DBM, 3);
    EXPECT_EQ(named.sGetName(), "EN 55032 B QP");
    EXPECT_EQ(named.sGetShortName(), "B QP");
    EXPECT_EQ(named.eGetFreqScale(), INTERPOLATION_LINEAR);
    EXPECT_EQ(named.eGetFreqUnits(), FREQ_KHZ);
    EXPECT_EQ(named.eGetAmpUnits(), AMP_DBM);
    EXPECT_EQ(named.nGetMargin(), 3);
}

TEST(LimitLine, OneSegmentLogLog)
{
    auto line = MakeLine({CSegment(30.0, 40.0f, 230.0, 30.0f)});
    EXPECT_EQ(line->fGetLimitAtFreq(30.0, FREQ_MHZ, AMP_DBUV), 40.0f);
    EXPECT_EQ(line->fGetLimitAtFreq(230.0, FREQ_MHZ, AMP_DBUV), 30.0f);
    // 83.06 MHz is halfway between 30 and 230 MHz in log frequency.
    EXPECT_NEAR(line->fGetLimitAtFreq(83.1, FREQ_MHZ, AMP_DBUV), 35.0, 0.01);
    // Any frequency outside every segment, even just past an end, gives the NOVAL sentinel rather
    // than the nearest end.
    EXPECT_EQ(line->fGetLimitAtFreq(231.0, FREQ_MHZ, AMP_DBUV), NOVAL);
    EXPECT_EQ(line->fGetLimitAtFreq(29.9, FREQ_MHZ, AMP_DBUV), NOVAL);
    // Asked in Hz; answered in dBm.
    EXPECT_EQ(line->fGetLimitAtFreq(30000000.0, FREQ_HZ, AMP_DBUV), 40.0f);
    EXPECT_EQ(line->fGetLimitAtFreq(30000000.0, FREQ_HZ, AMP_DBM),
              UnitsConvertAmp(40.0f, AMP_DBUV, AMP_DBM));
}

TEST(LimitLine, TwoSegmentsInsideAtTheJoinsAndInAGap)
{
    // Contiguous: 30-230 MHz 40 to 30 dBuV, 230-1000 MHz 37 dBuV.
    auto joined =
        MakeLine({CSegment(30.0, 40.0f, 230.0, 30.0f), CSegment(230.0, 37.0f, 1000.0, 37.0f)});
    // With a gap from 230 to 300 MHz.
    auto gapped =
        MakeLine({CSegment(30.0, 40.0f, 230.0, 30.0f), CSegment(300.0, 37.0f, 1000.0, 37.0f)});

    // The geometric mean is the log-frequency midpoint, where 40 falls to 35.
    const double mid1 = std::sqrt(30.0 * 230.0);
    const LimitCase joinedCases[] = {
        {30.0, 40.0},  {mid1, 35.0},   {230.0, 30.0}, // the join: the earlier segment's stop
        {500.0, 37.0}, {1000.0, 37.0}, {1000.1, NOVAL}, {10.0, NOVAL},
    };
    for (const LimitCase& c : joinedCases)
    {
        SCOPED_TRACE(c.freq);
        const float got = joined->fGetLimitAtFreq(c.freq, FREQ_MHZ, AMP_DBUV);
        // NOVAL is a sentinel value, so it is compared exactly instead of within a tolerance.
        if (c.expected == NOVAL)
            EXPECT_EQ(got, NOVAL);
        else
            EXPECT_NEAR(got, c.expected, 1e-4);
    }
    // Inside the gap no segment covers the frequency, so 231 to 299.999 MHz all give NOVAL while
    // both gap edges still answer.
    const LimitCase gappedCases[] = {
        {230.0, 30.0}, {231.0, NOVAL}, {265.0, NOVAL}, {299.999, NOVAL}, {300.0, 37.0},
    };
    for (const LimitCase& c : gappedCases)
    {
        SCOPED_TRACE(c.freq);
        const float got = gapped->fGetLimitAtFreq(c.freq, FREQ_MHZ, AMP_DBUV);
        if (c.expected == NOVAL)
            EXPECT_EQ(got, NOVAL);
        else
            EXPECT_NEAR(got, c.expected, 1e-4);
    }
}

TEST(LimitLine, ConductedEmissionClassBQuasiPeak)
{
    auto line = ClassBQuasiPeak();
    // Covers the slope, both flat parts, the step at 5 MHz and both outer edges.
    const LimitCase cases[] = {
        {0.15, 66.0},
        {0.2, ClassBSlope(0.2)}, // 63.61
        {0.25, ClassBSlope(0.25)},
        {0.4, ClassBSlope(0.4)},
        {0.5, 56.0},
        {1.0, 56.0},
        {5.0, 56.0}, // at the step the earlier (lower) limit applies
        {5.001, 60.0},
        {10.0, 60.0},
        {30.0, 60.0},
        {0.149, NOVAL},
        {30.001, NOVAL},
    };
    for (const LimitCase& c : cases)
    {
        SCOPED_TRACE(c.freq);
        const float got = line->fGetLimitAtFreq(c.freq, FREQ_MHZ, AMP_DBUV);
        if (c.expected == NOVAL)
            EXPECT_EQ(got, NOVAL);
        else
            EXPECT_NEAR(got, c.expected, 1e-4);
    }
    EXPECT_NEAR(line->fGetLimitAtFreq(0.2, FREQ_MHZ, AMP_DBUV), 63.61, 0.005);
    // As the peak search asks: Hz in, dBm out (dBuV at 50 ohm less 107 dB).
    EXPECT_NEAR(line->fGetLimitAtFreq(1.0e6, FREQ_HZ, AMP_DBM), 56.0 - 106.99, 0.01);
    // 200 kHz is 0.2 MHz, so the answer matches the MHz query.
    EXPECT_NEAR(line->fGetLimitAtFreq(200.0, FREQ_KHZ, AMP_DBUV), 63.61, 0.005);
}

TEST(LimitLine, InterpolationScales)
{
    // Linear frequency, log amplitude: a straight line in dB over frequency.
    auto linLog =
        MakeLine({CSegment(10.0, 40.0f, 20.0, 30.0f)}, INTERPOLATION_LINEAR, INTERPOLATION_LOG);
    // 12.5 MHz is a quarter of the way from 10 to 20 MHz: 40 - 0.25 * 10 = 37.5.
    EXPECT_NEAR(linLog->fGetLimitAtFreq(12.5, FREQ_MHZ, AMP_DBUV), 37.5, 1e-4);

    // Linear amplitude: interpolated in millivolts. 60 dBuV = 1 mV, 80 dBuV
    // = 10 mV; halfway 5.5 mV = 74.81 dBuV.
    auto linLin =
        MakeLine({CSegment(10.0, 60.0f, 20.0, 80.0f)}, INTERPOLATION_LINEAR, INTERPOLATION_LINEAR);
    // Interpolated in microvolts: 1000 and 10000 average to 5500, and 20 * log10(5500) = 74.81
    // dBuV, not the 70 of a dB midpoint.
    EXPECT_NEAR(linLin->fGetLimitAtFreq(15.0, FREQ_MHZ, AMP_DBUV), 20.0 * std::log10(5500.0), 1e-3);
    // Linear amplitude over log frequency: halfway in log frequency.
    auto logLin =
        MakeLine({CSegment(10.0, 60.0f, 1000.0, 80.0f)}, INTERPOLATION_LOG, INTERPOLATION_LINEAR);
    // 100 MHz is halfway between 10 and 1000 MHz in log frequency, so the same 5500 microvolt
    // midpoint applies.
    EXPECT_NEAR(logLin->fGetLimitAtFreq(100.0, FREQ_MHZ, AMP_DBUV), 20.0 * std::log10(5500.0),
                1e-3);

    // A logarithmic axis that starts at 0 Hz has no interpolation, and scale
    // combinations without a rule give no value; the ends still answer.
    auto fromZero = MakeLine({CSegment(0.0, 40.0f, 10.0, 30.0f)});
    // The logarithm of a zero start frequency is undefined, so no value is interpolated.
    EXPECT_EQ(fromZero->fGetLimitAtFreq(5.0, FREQ_MHZ, AMP_DBUV), NOVAL);
    // An exact segment end is answered without interpolation, so it still gives a value.
    EXPECT_EQ(fromZero->fGetLimitAtFreq(10.0, FREQ_MHZ, AMP_DBUV), 30.0f);
    auto fromZeroLin =
        MakeLine({CSegment(0.0, 60.0f, 10.0, 80.0f)}, INTERPOLATION_LOG, INTERPOLATION_LINEAR);
    EXPECT_EQ(fromZeroLin->fGetLimitAtFreq(5.0, FREQ_MHZ, AMP_DBUV), NOVAL);
    auto unset =
        MakeLine({CSegment(10.0, 40.0f, 20.0, 30.0f)}, INTERPOLATION_NOT_SET, INTERPOLATION_LOG);
    // With no frequency scale set, no rule applies between the ends.
    EXPECT_EQ(unset->fGetLimitAtFreq(15.0, FREQ_MHZ, AMP_DBUV), NOVAL);
    EXPECT_EQ(unset->fGetLimitAtFreq(10.0, FREQ_MHZ, AMP_DBUV), 40.0f);
    // A segment end without value gives no value between the ends.
    auto noValue = MakeLine({CSegment(10.0, NOVAL, 20.0, 30.0f)});
    // One NOVAL end leaves nothing to interpolate from.
    EXPECT_EQ(noValue->fGetLimitAtFreq(15.0, FREQ_MHZ, AMP_DBUV), NOVAL);
}

TEST(LimitLine, Margins)
{
    auto line = MakeLine({CSegment(30.0, 40.0f, 230.0, 30.0f)});
    // The margin is added to the limit: 40 + (-6) = 34.
    EXPECT_EQ(line->fGetMarginAtFreq(30.0, FREQ_MHZ, AMP_DBUV), 34.0f); // own margin -6
    // A margin passed in is used instead of the line's own: 40 + (-3) = 37.
    EXPECT_EQ(line->fGetMarginAtFreq(30.0, -3, FREQ_MHZ, AMP_DBUV), 37.0f);
    // Without a limit there is no margin, with either overload.
    EXPECT_EQ(line->fGetMarginAtFreq(500.0, FREQ_MHZ, AMP_DBUV), NOVAL);
    EXPECT_EQ(line->fGetMarginAtFreq(500.0, -3, FREQ_MHZ, AMP_DBUV), NOVAL);
}

TEST(LimitLine, SegmentsInsertDeleteAndRecords)
{
    auto line = MakeLine({CSegment(30.0, 40.0f, 230.0, 30.0f)});
    line->Insert(CSegment(230.0, 37.0f, 1000.0, 37.0f));
    // Insertion is keyed on the start frequency, so a second segment starting at 30 MHz is dropped
    // and the first keeps its 40 dBuV.
    line->Insert(CSegment(30.0, 99.0f, 50.0, 99.0f)); // start already present: not added
    ASSERT_EQ(line->Count(), 2U);
    EXPECT_EQ(line->fGetLimitAtFreq(30.0, FREQ_MHZ, AMP_DBUV), 40.0f);

    FREQAMPSEGMENT records[4];
    // Records past the last segment are filled with NOFREQ and NOVAL.
    line->GetSegmentData(4, records);
    EXPECT_EQ(records[0].dStartFreq, 30.0);
    EXPECT_EQ(records[0].fStartAmp, 40.0f);
    EXPECT_EQ(records[0].dStopFreq, 230.0);
    EXPECT_EQ(records[0].fStopAmp, 30.0f);
    EXPECT_EQ(records[1].dStartFreq, 230.0);
    for (int i : {2, 3})
    {
        EXPECT_EQ(records[i].dStartFreq, NOFREQ);
        EXPECT_EQ(records[i].fStartAmp, NOVAL);
        EXPECT_EQ(records[i].dStopFreq, NOFREQ);
        EXPECT_EQ(records[i].fStopAmp, NOVAL);
    }
    FREQAMPSEGMENT one{};
    // With room for one record, only the first segment is copied.
    line->GetSegmentData(1, &one); // a longer line is cut to the records given
    EXPECT_EQ(one.dStartFreq, 30.0);

    // SetIterator finds a segment by its start frequency; a frequency inside a segment that is not
    // its start gives end().
    EXPECT_EQ(line->SetIterator(230.0)->fGetStartAmp(), 37.0f);
    EXPECT_EQ(line->SetIterator(231.0), line->GetSegments().end());

    // Deletion needs both the start and the stop frequency to match.
    line->Delete(230.0, 999.0); // stop differs: nothing
    EXPECT_EQ(line->Count(), 2U);
    line->Delete(CSegment(230.0, 0.0f, 1000.0, 0.0f)); // amplitudes do not matter
    EXPECT_EQ(line->Count(), 1U);
    std::vector<CSegment> copies;
    line->GetSegmentData(copies);
    ASSERT_EQ(copies.size(), 1U);
    EXPECT_EQ(copies[0], CSegment(30.0, 40.0f, 230.0, 30.0f));
    // The 30 to 230 MHz span of 200 MHz over 4 buckets gives 50 MHz each.
    EXPECT_DOUBLE_EQ(line->dFreqPerBkt(4), 50.0);
    // Zero buckets give 0 rather than a division by zero.
    EXPECT_EQ(line->dFreqPerBkt(0), 0.0);
    line->DeleteAll();
    EXPECT_EQ(line->Count(), 0U);
    // A line without segments has no span, so the width is 0.
    EXPECT_EQ(line->dFreqPerBkt(4), 0.0);
}

TEST(LimitLine, CopyAssignCompare)
{
    auto line = ClassBQuasiPeak();
    line->SetName("B QP");
    line->SetShortName("QP");
    line->SetNotes("class B");
    line->SetColor(0x00FF00);
    line->SetNameX(1.0);

    // pClone returns a new CTreeNode that the unique_ptr owns; the cast checks that it is really a
    // CLimitLine.
    std::unique_ptr<CTreeNode> clone(line->pClone());
    auto* copy = dynamic_cast<CLimitLine*>(clone.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(*copy == *line);
    EXPECT_EQ(copy->Count(), 3U);
    EXPECT_EQ(copy->dGetNameX(), 1.0);
    EXPECT_TRUE(copy->bIsEqual(*line));

    copy->SetNameY(5.0); // the label position is not compared
    EXPECT_TRUE(*copy == *line);
    // An extra segment is enough to make the lines differ.
    copy->Insert(CSegment(40.0, 1.0f, 50.0, 1.0f));
    EXPECT_FALSE(*copy == *line);

    CLimitLine assigned(false);
    assigned.Insert(CSegment(1.0, 1.0f, 2.0, 1.0f));
    // Clearing the dirty flag first shows that assignment itself sets it.
    assigned.SetDirty(false, false);
    assigned = *line;
    EXPECT_TRUE(assigned == *line);
    EXPECT_EQ(assigned.sGetName(), "B QP");
    EXPECT_EQ(assigned.Count(), 3U); // the old segment is gone
    EXPECT_TRUE(assigned.IsDirty(false));

    // A plain CTreeNode with the same name is still unequal to a limit line.
    CTreeNode plain(false);
    plain.SetName("B QP");
    EXPECT_FALSE(line->bIsEqual(plain));
}

TEST(LimitLine, SettersMarkDirtyOnlyOnChange)
{
    CLimitLine line(false);
    // After the dirty flag is cleared, each setter is given the value already held, so none of
    // them marks the line dirty.
    line.SetDirty(false, false);
    line.SetMargin(-6);
    line.SetFreqScale(INTERPOLATION_LOG);
    line.SetAmpUnits(AMP_DBUV);
    line.SetColor(255);
    line.SetShortName("");
    EXPECT_FALSE(line.IsDirty(false));
    // A real change of margin marks the line dirty.
    line.SetMargin(-10);
    EXPECT_TRUE(line.IsDirty(false));
    EXPECT_EQ(line.nGetMargin(), -10);
}

TEST(LimitMargin, DefaultsOrderAndCopy)
{
    // The registry creates the object from its class name; the defaults are an empty name, used,
    // margin -6 and class id 69.
    std::unique_ptr<CPersists> created(CClassRegistry::pCreateObject("CLimitMargin"));
    auto* margin = dynamic_cast<CLimitMargin*>(created.get());
    ASSERT_NE(margin, nullptr);
    EXPECT_EQ(margin->sGetName(), "");
    EXPECT_TRUE(margin->bGetUsed());
    EXPECT_EQ(margin->nGetMargin(), -6);
    EXPECT_EQ(margin->wGetClassID(), 69);

    CLimitMargin a("B QP", false, -3);
    CLimitMargin b("b QP", true, 0);
    EXPECT_TRUE(a < b); // byte order: 'B' before 'b'
    EXPECT_FALSE(b < a);
    // The copy constructor carries over name, used flag and margin.
    CLimitMargin c(a);
    EXPECT_EQ(c.sGetName(), "B QP");
    EXPECT_FALSE(c.bGetUsed());
    EXPECT_EQ(c.nGetMargin(), -3);
    c = b;
    EXPECT_EQ(c.sGetName(), "b QP");
    EXPECT_EQ(c.nGetMargin(), 0);
}

TEST(Segment, OrderAndEquality)
{
    // An empty segment has NOFREQ and NOVAL at both ends.
    CSegment empty(false);
    EXPECT_EQ(empty.dGetStartFreq(), NOFREQ);
    EXPECT_EQ(empty.fGetStopAmp(), NOVAL);
    CSegment a(30.0, 40.0f, 230.0, 30.0f);
    CSegment b(30.0, 40.0f, 230.0, 31.0f);
    EXPECT_FALSE(a == b);
    EXPECT_TRUE(a != b);
    // Ordering uses only the start frequency, so two unequal segments with the same start are not
    // ordered either way.
    EXPECT_FALSE(a < b); // same start frequency
    EXPECT_TRUE(a < CSegment(31.0, 0.0f, 32.0, 0.0f));
    b = a;
    EXPECT_TRUE(a == b);
}
