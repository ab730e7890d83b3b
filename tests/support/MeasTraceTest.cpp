/*
 * Checks CMeasTrace, an amplitude trace over a frequency span whose buckets each point into a
 * table of distinct CTraceState receiver settings or hold NO_STATE. Insert adds to that table,
 * SetTraceState and GetTraceState map buckets or frequencies to its entries, and copies and
 * sub-ranges keep that mapping. The database tests save a trace and read it back. They then
 * overwrite its amplitude, size and state columns with damaged contents, to check that a read
 * keeps only what the blocks hold.
 */
#include "SupportDBFixture.h"

#include "support/MeasTrace.h"
#include "support/ReceiverState.h"
#include "support/TraceState.h"
#include "testsupport/Frequencies.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{

// Lays the floats out in native byte order and appends filler bytes, so a block can have a length
// that isn't a whole number of floats.
std::vector<unsigned char> FloatBytes(const std::vector<float>& values, std::size_t extra = 0)
{
    std::vector<unsigned char> bytes(values.size() * sizeof(float) + extra, 0xAB);
    std::memcpy(bytes.data(), values.data(), values.size() * sizeof(float));
    return bytes;
}
} // namespace

TEST(MeasTraceTest, InsertFindsReplacesByLargerRBWOrAppends)
{
    const CTraceState narrow(9e3f, 30e3f, DETECTOR_PEAK, 1.0f, 0.0f);
    const CTraceState wide(120e3f, 300e3f, DETECTOR_PEAK, 1.0f, 0.0f);

    CMeasTrace t1(5, 1.0, 5.0, INTERPOLATION_LINEAR);
    // Insert returns the state's position in the table; a wider RBW takes over the narrow entry
    // instead of adding a new one.
    EXPECT_EQ(t1.Insert(narrow), 0);
    EXPECT_EQ(t1.Insert(wide), 0) << "a larger RBW overwrites the entry";
    EXPECT_EQ(t1.GetTraceStates().size(), 1u);

    CMeasTrace t2(5, 1.0, 5.0, INTERPOLATION_LINEAR);
    EXPECT_EQ(t2.Insert(wide), 0);
    // A narrower RBW added after a wider one goes to position 1, and inserting it again finds that
    // entry.
    EXPECT_EQ(t2.Insert(narrow), 1);
    EXPECT_EQ(t2.Insert(narrow), 1) << "an equal entry is found";
    EXPECT_EQ(t2.GetTraceStates().size(), 2u);
}

TEST(MeasTraceTest, StatesOfBucketsInsideAndOutsideTheTrace)
{
    float amps[4] = {1.0f, 2.0f, 3.0f, 4.0f};
    CReceiverState rs;
    rs.SetRBW(120e3f);
    rs.SetDetector(DETECTOR_QUASI_PEAK);
    // Four buckets over 10 to 13 MHz, 1 MHz apart, all given the state built from rs.
    CMeasTrace t(4, amps, 10 * MHz, 13 * MHz, INTERPOLATION_LINEAR, rs);
    EXPECT_EQ(t.GetTraceState(0u), CTraceState(rs)) << "the given state is at position 0";
    // The frequency overload finds the bucket that holds 11 MHz.
    EXPECT_EQ(t.GetTraceState(11 * MHz), CTraceState(rs));
    EXPECT_EQ(t[3], 4.0f);

    const CTraceState none;
    // Buckets out of range, frequencies outside the span and buckets without a state all give a
    // default CTraceState.
    EXPECT_EQ(t.GetTraceState(4u), none) << "past the last bucket";
    EXPECT_EQ(t.GetTraceState(20 * MHz), none) << "outside the span";
    CMeasTrace blank(4, 10 * MHz, 13 * MHz, INTERPOLATION_LINEAR);
    EXPECT_EQ(blank.nGetStateIndex(2), CMeasTrace::NO_STATE);
    EXPECT_EQ(blank.GetTraceState(2u), none) << "a bucket without a state";

    const CTraceState other(9e3f, 30e3f, DETECTOR_PEAK, 0.0f, 0.0f);
    t.SetTraceState(2u, other);
    t.SetTraceState(99u, other);      // ignored
    t.SetTraceState(99 * MHz, other); // ignored
    EXPECT_EQ(t.GetTraceState(2u), other);
    EXPECT_EQ(t.GetTraceState(1u), CTraceState(rs));
}

TEST(MeasTraceTest, CopiesAndPartsKeepTheStatesOfTheirBuckets)
{
    CMeasTrace source(6, 1 * MHz, 6 * MHz, INTERPOLATION_LINEAR);
    const CTraceState s1(120e3f, 300e3f, DETECTOR_PEAK, 0.0f, 0.0f);
    const CTraceState s2(9e3f, 30e3f, DETECTOR_AVERAGE, 0.0f, 0.0f);
    for (unsigned int i = 0; i < 6; ++i)
    {
        source[i] = static_cast<float>(i);
        if (i != 3)
            source.SetTraceState(i, i < 3 ? s1 : s2);
    }

    // Copy construction and assignment both keep each bucket's state.
    const CMeasTrace copy(source);
    for (unsigned int i = 0; i < 6; ++i)
        EXPECT_EQ(copy.GetTraceState(i), source.GetTraceState(i)) << i;
    CMeasTrace assigned;
    assigned = source;
    EXPECT_EQ(assigned.GetTraceState(5u), s2);
    EXPECT_EQ(assigned.nGetPoints(), 6u);

    // Source buckets lie at 1 to 6 MHz, so 3 to 5 MHz keeps source buckets 2, 3 and 4, with states
    // s1, none and s2 and values 2, 3 and 4.
    const CMeasTrace part(source, 3 * MHz, 5 * MHz);
    ASSERT_EQ(part.nGetPoints(), 3u);
    EXPECT_EQ(part.GetTraceState(0u), s1);
    EXPECT_EQ(part.nGetStateIndex(1), CMeasTrace::NO_STATE) << "no state stays no state";
    EXPECT_EQ(part.GetTraceState(2u), s2);
    EXPECT_EQ(part[2], 4.0f);
}

class MeasTraceDBTest : public SupportDBFixture
{
};

TEST_F(MeasTraceDBTest, MeasuredTraceRoundTripsWithItsBucketStates)
{
    CMeasTrace saved(5, 1 * MHz, 5 * MHz, INTERPOLATION_LINEAR);
    const CTraceState s1(120e3f, 300e3f, DETECTOR_PEAK, 0.5f, 10.0f);
    const CTraceState s2(9e3f, 30e3f, DETECTOR_QUASI_PEAK, 0.5f, 0.0f);
    for (unsigned int i = 0; i < 5; ++i)
    {
        saved[i] = 10.0f * static_cast<float>(i);
        if (i != 4)
            saved.SetTraceState(i, i % 2 ? s2 : s1);
    }
    // Two states alternate over buckets 0 to 3, and bucket 4 has none.
    SaveNew(saved);
    EXPECT_EQ(Columns("CMeasTrace"),
              (std::vector<std::string>{"OID", "Start Freq", "Stop Freq", "Size", "Amp Points",
                                        "Freq Scale", "Trace State", "Trace States OID"}));
    // Only the two distinct states get rows, not one row per bucket.
    EXPECT_EQ(Column("SELECT count(*) FROM \"CTraceState\""), std::vector<std::string>{"2"});

    CMeasTrace read;
    EXPECT_EQ(Load(read), "");
    ASSERT_EQ(read.nGetPoints(), 5u);
    EXPECT_EQ(read.GetTraceStates().size(), 2u);
    for (unsigned int i = 0; i < 5; ++i)
    {
        EXPECT_EQ(read[i], saved[i]) << i;
        EXPECT_EQ(read.nGetStateIndex(i), saved.nGetStateIndex(i)) << i;
        EXPECT_EQ(read.GetTraceState(i), saved.GetTraceState(i)) << i;
    }
    EXPECT_EQ(read.nGetStateIndex(4), CMeasTrace::NO_STATE);

    // Saved again after a change, then read once more: the same rows serve.
    read.SetTraceState(4u, s2);
    SaveAgain(read);
    CMeasTrace again;
    EXPECT_EQ(Load(again), "");
    EXPECT_EQ(again.GetTraceState(4u), s2);
    EXPECT_EQ(Column("SELECT count(*) FROM \"CTraceState\""), std::vector<std::string>{"2"});
}

TEST_F(MeasTraceDBTest, DamagedBlocksAreReadSafely)
{
    CMeasTrace saved(5, 1 * MHz, 5 * MHz, INTERPOLATION_LINEAR);
    const CTraceState s1(120e3f, 300e3f, DETECTOR_PEAK, 0.5f, 10.0f);
    for (unsigned int i = 0; i < 5; ++i)
    {
        saved[i] = static_cast<float>(i + 1);
        saved.SetTraceState(i, s1);
    }
    SaveNew(saved);

    // Each case writes one set of column contents and gives the number of buckets the read must
    // keep.
    struct Case
    {
        const char* what;
        std::vector<unsigned char> amps;  // "Amp Points"
        const char* size;                 // "Size"
        std::vector<unsigned char> index; // "Trace State"
        unsigned int points;              // buckets read
    };
    const std::vector<unsigned char> index5 = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    // In each case the count is the smallest of Size, the number of whole floats in the amplitude
    // block and what the state block allows. Three floats plus one filler byte give 3 even with
    // Size 5, Size 4294967295 still gives the block's 5, and a short state block gives 2.
    const Case cases[] = {
        {"odd length: whole floats only", FloatBytes({1, 2, 3}, 1), "5", index5, 3},
        {"block longer than Size", FloatBytes({1, 2, 3, 4, 5, 6, 7}), "5", index5, 5},
        {"Size 0", FloatBytes({1, 2, 3, 4, 5}), "0", index5, 0},
        {"Size beyond any block", FloatBytes({1, 2, 3, 4, 5}), "4294967295", index5, 5},
        {"empty block", {}, "5", index5, 0},
        {"short state block", FloatBytes({1, 2, 3, 4, 5}), "5", {0, 0, 0, 0, 0}, 2},
        {"state position past the table",
         FloatBytes({1, 2, 3, 4, 5}),
         "5",
         {0, 0, 0x34, 0x12, 0, 0, 0, 0, 0, 0},
         5},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Sql("UPDATE \"CMeasTrace\" SET \"Amp Points\" = ?", &c.amps);
        Sql("UPDATE \"CMeasTrace\" SET \"Trace State\" = ?", &c.index);
        Sql(std::string("UPDATE \"CMeasTrace\" SET \"Size\" = ") + c.size);
        CMeasTrace read;
        Load(read);
        ASSERT_EQ(read.nGetPoints(), c.points);
        // An empty read has an upper bound of -1.
        ASSERT_EQ(read.iUpperBound(), static_cast<int>(c.points) - 1);
        for (unsigned int i = 0; i < c.points; ++i)
        {
            EXPECT_EQ(read[i], static_cast<float>(i + 1));
            (void)read.GetTraceState(i);
        }
        // One past the last bucket reads NOVAL and a default state.
        EXPECT_EQ(read.fGetAmpAtBkt(c.points), NOVAL);
        EXPECT_EQ(read.GetTraceState(c.points), CTraceState());
        // In this case bucket 1's entry lies beyond the state table, so it reads as no state.
        if (std::string(c.what) == "state position past the table")
        {
            EXPECT_EQ(read.GetTraceState(1u), CTraceState());
        }
        else if (c.points > 0)
        {
            EXPECT_EQ(read.GetTraceState(0u), s1);
        }
        // The trace saves what it holds, consistently.
        read.SetDirty(true, false);
        SaveAgain(read);
        CMeasTrace back;
        Load(back);
        // Reading back gives the same count, so the save wrote only what the trace held.
        EXPECT_EQ(back.nGetPoints(), c.points);
    }
}
