/*
 * Tests CTrace, a row of amplitude buckets spread from a start to a stop frequency on a linear or
 * log scale, together with CTraceState. The tests map frequencies to buckets and back at the
 * edges, on degenerate spans and for every bucket. They query amplitudes at a bucket, at a
 * frequency and over a range, add traces, cut out a part, and order trace states. They also save
 * and load a trace through SupportDBFixture, including amplitude blocks whose length does not
 * match the stored size. Ramp fills bucket i with the value i, so an amplitude read names its
 * bucket.
 */
#include "SupportDBFixture.h"

#include "support/ReceiverState.h"
#include "support/Trace.h"
#include "support/TraceState.h"
#include "testsupport/Frequencies.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>
#include <vector>

namespace
{

CTrace Ramp(unsigned int n, double start, double stop, INTERPOLATION scale)
{
    CTrace t(n, start, stop, scale);
    // Bucket i holds i. With 11 buckets from 10 to 20 MHz, each bucket is 1 MHz wide, so the
    // amplitude at 15 MHz is 5.
    for (unsigned int i = 0; i < n; ++i)
        t[i] = static_cast<float>(i);
    return t;
}
} // namespace

TEST(TraceTest, LinearBucketsAtTheEdges)
{
    // 401 buckets from 30 to 1000 MHz give a step of 970 / 400 = 2.425 MHz, so bucket 200 is 30 +
    // 200 × 2.425 = 515 MHz.
    const CTrace t(401, 30 * MHz, 1000 * MHz, INTERPOLATION_LINEAR);
    EXPECT_EQ(t.nGetBktForFreq(30 * MHz), 0);
    EXPECT_EQ(t.nGetBktForFreq(1000 * MHz), 400);
    // Frequencies beyond either end, and NaN, give NO_BUCKET instead of being clamped to an end
    // bucket.
    EXPECT_EQ(t.nGetBktForFreq(1000.1 * MHz), CTrace::NO_BUCKET);
    EXPECT_EQ(t.nGetBktForFreq(29.9 * MHz), CTrace::NO_BUCKET);
    EXPECT_EQ(t.nGetBktForFreq(NAN), CTrace::NO_BUCKET);
    EXPECT_EQ(t.dGetFreqAtBkt(0), 30 * MHz);
    EXPECT_EQ(t.dGetFreqAtBkt(400), 1000 * MHz) << "the last bucket is exactly the stop";
    // A bucket index past the end gives NOFREQ.
    EXPECT_EQ(t.dGetFreqAtBkt(401), NOFREQ);
    EXPECT_DOUBLE_EQ(t.dGetFreqAtBkt(200), 515 * MHz);
    EXPECT_DOUBLE_EQ(t.dGetResolution(), 970 * MHz / 400);
    // Truncated toward zero: just below a bucket's frequency is the bucket before.
    EXPECT_EQ(t.nGetBktForFreq(t.dGetFreqAtBkt(7) - 1.0), 6);
    EXPECT_EQ(t.nGetBktForFreq(t.dGetFreqAtBkt(7) + 1.0), 7);
    // iUpperBound is the last valid index: 401 points give 400.
    EXPECT_EQ(t.iUpperBound(), 400);
}

TEST(TraceTest, LogBucketsAtTheEdges)
{
    const CTrace t(401, 30 * MHz, 1000 * MHz, INTERPOLATION_LOG);
    // On a log scale the middle bucket is the geometric mean of the ends: sqrt(30e6 × 1e9) ≈ 173.2
    // MHz.
    const double mean = std::sqrt(30 * MHz * 1000 * MHz);
    EXPECT_NEAR(t.dGetFreqAtBkt(200), mean, 1e-3);
    EXPECT_NEAR(t.dGetFreqAtBkt(200), 173.2 * MHz, 0.1 * MHz);
    // A frequency just above the mean stays in bucket 200, because the lookup truncates.
    EXPECT_EQ(t.nGetBktForFreq(mean * 1.000001), 200);
    EXPECT_EQ(t.nGetBktForFreq(30 * MHz), 0);
    EXPECT_EQ(t.nGetBktForFreq(1000 * MHz), 400);
    EXPECT_EQ(t.dGetFreqAtBkt(400), 1000 * MHz);
    EXPECT_EQ(t.nGetBktForFreq(1000.1 * MHz), CTrace::NO_BUCKET);
}

TEST(TraceTest, EveryBucketsFrequencyFallsIntoThatBucket)
{
    for (INTERPOLATION scale : {INTERPOLATION_LINEAR, INTERPOLATION_LOG})
    {
        // 1001 buckets from 9 kHz to 3 GHz on both scales. Each bucket's frequency must map back
        // to the same bucket, so rounding error in the truncation must not drop any of them into
        // the bucket below.
        const CTrace t(1001, 9e3, 3e9, scale);
        for (unsigned int b = 0; b < t.nGetPoints(); ++b)
            ASSERT_EQ(t.nGetBktForFreq(t.dGetFreqAtBkt(b)), static_cast<int>(b))
                << "scale " << scale << " bucket " << b;
    }
}

TEST(TraceTest, DegenerateSpansAndScales)
{
    // Start equal to stop: every frequency inside is bucket n / 2, every
    // bucket is the start.
    const CTrace point(11, 50 * MHz, 50 * MHz, INTERPOLATION_LINEAR);
    // Start equals stop with 11 buckets, so the matching frequency lands in 11 / 2 = 5.
    EXPECT_EQ(point.nGetBktForFreq(50 * MHz), 5);
    EXPECT_EQ(point.dGetFreqAtBkt(0), 50 * MHz);
    EXPECT_EQ(point.dGetFreqAtBkt(7), 50 * MHz);
    EXPECT_EQ(point.dGetFreqAtBkt(10), 50 * MHz);

    // A scale that is not set: bucket 0, and no frequency between the ends.
    const CTrace unset(11, 10 * MHz, 20 * MHz, INTERPOLATION_NOT_SET);
    // With an unset scale, an inside frequency maps to 0 and an interior bucket has no frequency,
    // though the last bucket still returns the stop.
    EXPECT_EQ(unset.nGetBktForFreq(15 * MHz), 0);
    EXPECT_EQ(unset.dGetFreqAtBkt(5), NOFREQ);
    EXPECT_EQ(unset.dGetFreqAtBkt(10), 20 * MHz);

    // No buckets: nothing to find.
    const CTrace empty;
    // A default trace has no buckets, so every query returns its no-value mark and iUpperBound is
    // -1.
    EXPECT_EQ(empty.nGetBktForFreq(0.0), CTrace::NO_BUCKET);
    EXPECT_EQ(empty.dGetFreqAtBkt(0), NOFREQ);
    EXPECT_EQ(empty.fGetAmpAtBkt(0), NOVAL);
    EXPECT_EQ(empty.fGetAmpFromFreqRange(0.0, 1e9), NOVAL);
    EXPECT_EQ(empty.iUpperBound(), -1);

    // A log span from 0 Hz has no logarithmic buckets.
    const CTrace fromZero(11, 0.0, 20 * MHz, INTERPOLATION_LOG);
    // The lookup gives NO_BUCKET even for a frequency inside the span.
    EXPECT_EQ(fromZero.nGetBktForFreq(10 * MHz), CTrace::NO_BUCKET);
}

TEST(TraceTest, AmplitudeQueriesOutsideTheTraceGiveNoValue)
{
    const CTrace t = Ramp(11, 10 * MHz, 20 * MHz, INTERPOLATION_LINEAR);
    // Bucket 10 is the last bucket and bucket 11 is past the end, so NOVAL.
    EXPECT_EQ(t.fGetAmpAtBkt(10), 10.0f);
    EXPECT_EQ(t.fGetAmpAtBkt(11), NOVAL);
    EXPECT_EQ(t.fGetAmpAtFreq(15 * MHz), 5.0f);
    EXPECT_EQ(t.fGetAmpAtFreq(21 * MHz), NOVAL);

    struct Case
    {
        double f1, f2;
        float expected;
    };
    // The range is clipped to the trace, and on this rising ramp the result is the value of the
    // highest bucket it covers. For example, 12 to 14 MHz covers buckets 2 to 4 and gives 4. A
    // range with no overlap, or with f1 above f2, gives NOVAL.
    const Case cases[] = {
        {0.0, 1e9, 10.0f},           // covers the whole trace
        {5 * MHz, 12 * MHz, 2.0f},   // from below the start
        {13 * MHz, 30 * MHz, 10.0f}, // to above the stop
        {12 * MHz, 14 * MHz, 4.0f},  // inside
        {21 * MHz, 30 * MHz, NOVAL}, // wholly above the stop
        {1 * MHz, 9 * MHz, NOVAL},   // wholly below the start
        {15 * MHz, 12 * MHz, NOVAL}, // reversed
    };
    for (const Case& c : cases)
        EXPECT_EQ(t.fGetAmpFromFreqRange(c.f1, c.f2), c.expected) << c.f1 << " .. " << c.f2;
}

TEST(TraceTest, AddingStopsAtTheShorterTraceAndKeepsNoValueRules)
{
    CTrace sum(4, 1.0, 4.0, INTERPOLATION_LINEAR);
    sum[1] = 1.0f;
    sum[2] = 2.0f;
    CTrace other(6, 1.0, 6.0, INTERPOLATION_LINEAR); // longer than sum
    other[0] = 5.0f;
    other[1] = NOVAL;
    other[2] = 3.0f;
    other[3] = NOVAL;
    other[4] = 99.0f;
    // Only sum's four buckets are visited. NOVAL acts as empty: empty plus a value takes the
    // value, a value plus empty is unchanged, and empty plus empty stays empty. Bucket 2 becomes 2
    // + 3 = 5.
    sum += other;
    EXPECT_EQ(sum.nGetPoints(), 4u);
    EXPECT_EQ(sum[0], 5.0f) << "an empty bucket takes the other's value";
    EXPECT_EQ(sum[1], 1.0f) << "the other's empty bucket changes nothing";
    EXPECT_EQ(sum[2], 5.0f);
    // Bucket 3 is empty in both traces, so it stays NOVAL. other[4] = 99 lies past sum's end and
    // is never read.
    EXPECT_EQ(sum[3], NOVAL);

    CTrace shorter(2, 1.0, 2.0, INTERPOLATION_LINEAR);
    shorter[0] = 1.0f;
    shorter[1] = 1.0f;
    sum += shorter;
    // Bucket 0 becomes 5 + 1 = 6.
    EXPECT_EQ(sum[0], 6.0f);
    EXPECT_EQ(sum[2], 5.0f) << "past the shorter trace nothing changes";

    CTrace empties(4, 1.0, 4.0, INTERPOLATION_LINEAR);
    CTrace blank(4, 1.0, 4.0, INTERPOLATION_LINEAR);
    blank += empties;
    // Two all-empty traces add to an all-empty trace.
    EXPECT_EQ(blank[0], NOVAL);
}

TEST(TraceTest, PartOfATraceBetweenTwoFrequencies)
{
    const CTrace source = Ramp(11, 10 * MHz, 20 * MHz, INTERPOLATION_LINEAR);
    // 12 to 15 MHz at 1 MHz a bucket takes source buckets 2 through 5: four buckets holding 2..5.
    // The part's start and stop are the frequencies asked for, and it keeps the source's scale.
    const CTrace part(source, 12 * MHz, 15 * MHz);
    EXPECT_EQ(part.nGetPoints(), 4u);
    EXPECT_EQ(part.dGetStartFreq(), 12 * MHz);
    EXPECT_EQ(part.dGetStopFreq(), 15 * MHz);
    EXPECT_EQ(part.eGetFreqScale(), INTERPOLATION_LINEAR);
    EXPECT_EQ(part[0], 2.0f);
    EXPECT_EQ(part[3], 5.0f);

    // A range wholly beside the trace gives zero buckets, and a wider range is clipped to all 11.
    const CTrace missing(source, 25 * MHz, 30 * MHz);
    EXPECT_EQ(missing.nGetPoints(), 0u) << "a range beside the trace has no buckets";
    const CTrace wider(source, 1 * MHz, 30 * MHz);
    EXPECT_EQ(wider.nGetPoints(), 11u);
}

TEST(TraceStateTest, EqualityAndOrderingAreByAllFields)
{
    const CTraceState none;
    EXPECT_EQ(none.fGetRBW(), NOVAL);
    EXPECT_EQ(none.eGetDetector(), DETECTOR_NONE);
    EXPECT_EQ(none.fGetAttenuation(), NOVAL);

    // The constructor arguments are RBW, VBW, detector, frequency uncertainty and attenuation, as
    // the receiver-state case below confirms. a and b differ only in attenuation.
    const CTraceState a(9e3f, 30e3f, DETECTOR_PEAK, 1.0f, 10.0f);
    const CTraceState b(9e3f, 30e3f, DETECTOR_PEAK, 1.0f, 20.0f);
    const CTraceState c(120e3f, 10e3f, DETECTOR_PEAK, 1.0f, 0.0f);
    EXPECT_TRUE(a == CTraceState(a));
    EXPECT_TRUE(a != b);
    EXPECT_TRUE(a < b && !(b < a)) << "the last field decides when the others are equal";
    // b is below c because 9e3 < 120e3 in the RBW, even though c's VBW is smaller.
    EXPECT_TRUE(b < c) << "the first field decides first";
    EXPECT_FALSE(a < a);
    // A strict weak ordering: a set keeps each distinct state once.
    const std::set<CTraceState> states = {c, a, b, CTraceState(a)};
    // c, a, b and a copy of a leave three distinct entries.
    EXPECT_EQ(states.size(), 3u);

    CReceiverState rs;
    rs.SetRBW(120e3f);
    rs.SetVBW(300e3f);
    rs.SetDetector(DETECTOR_AVERAGE);
    rs.SetFreqUncertainty(2.5);
    rs.SetAttenuation(10.0f);
    // Built from a receiver state, the trace state takes RBW, VBW, detector, the frequency
    // uncertainty (the double 2.5 as a float) and attenuation.
    const CTraceState fromReceiver(rs);
    EXPECT_EQ(fromReceiver, CTraceState(120e3f, 300e3f, DETECTOR_AVERAGE, 2.5f, 10.0f));
}

class TraceDBTest : public SupportDBFixture
{
};

TEST_F(TraceDBTest, TraceRoundTripsWithItsColumns)
{
    CTrace saved = Ramp(5, 30 * MHz, 1000 * MHz, INTERPOLATION_LOG);
    saved[2] = NOVAL;
    SaveNew(saved);
    EXPECT_EQ(Columns("CTrace"), (std::vector<std::string>{"OID", "Start Freq", "Stop Freq", "Size",
                                                           "Amp Points", "Freq Scale"}));
    // The amplitudes are stored as one blob of 4 bytes per float: 5 × 4 = 20 bytes.
    EXPECT_EQ(Column("SELECT length(\"Amp Points\") FROM \"CTrace\""),
              std::vector<std::string>{"20"});

    CTrace read;
    EXPECT_EQ(Load(read), "");
    EXPECT_EQ(read.nGetPoints(), 5u);
    EXPECT_EQ(read.dGetStartFreq(), 30 * MHz);
    EXPECT_EQ(read.dGetStopFreq(), 1000 * MHz);
    EXPECT_EQ(read.eGetFreqScale(), INTERPOLATION_LOG);
    // Bucket 2, saved as NOVAL, reads back as NOVAL too.
    for (unsigned int i = 0; i < 5; ++i)
        EXPECT_EQ(read[i], saved[i]) << i;
}

TEST_F(TraceDBTest, AmplitudeBlockOfOddLengthOrBeyondSizeIsReadSafely)
{
    CTrace saved = Ramp(5, 1 * MHz, 5 * MHz, INTERPOLATION_LINEAR);
    SaveNew(saved);
    struct Case
    {
        unsigned int bytes;  // length of "Amp Points"
        unsigned int points; // buckets read
    };
    // 13 bytes hold three whole floats and one stray byte, so 3 buckets are read; 1 and 0 bytes
    // hold no whole float.
    for (const Case c : {Case{13, 3}, Case{1, 0}, Case{0, 0}})
    {
        std::vector<unsigned char> block(c.bytes, 0);
        // Writes the value k at byte offset 4k for each whole float that fits, so loaded bucket i
        // must read i.
        for (unsigned int i = 0; i + 4 <= c.bytes; i += 4)
        {
            const float v = static_cast<float>(i / 4);
            std::memcpy(block.data() + i, &v, 4);
        }
        // Only the blob changes; the stored "Size" stays at 5, so the block decides the count
        // here.
        Sql("UPDATE \"CTrace\" SET \"Amp Points\" = ?", &block);
        CTrace read;
        EXPECT_EQ(Load(read), "");
        EXPECT_EQ(read.nGetPoints(), c.points) << c.bytes << " bytes";
        for (unsigned int i = 0; i < read.nGetPoints(); ++i)
            EXPECT_EQ(read[i], static_cast<float>(i));
        // The bucket just past the count reads NOVAL, so nothing beyond the block is exposed.
        EXPECT_EQ(read.fGetAmpAtBkt(c.points), NOVAL);
    }
    // "Size" smaller than the block: the smaller count wins.
    Sql("UPDATE \"CTrace\" SET \"Amp Points\" = (SELECT zeroblob(40)), \"Size\" = 2");
    CTrace read;
    Load(read);
    EXPECT_EQ(read.nGetPoints(), 2u);
}
