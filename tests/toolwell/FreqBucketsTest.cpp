#include "toolwell/FreqBuckets.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST(FreqBucketsTest, FrequencyOfABucket)
{
    EXPECT_DOUBLE_EQ(dGetFreqAtBkt(1e6, 1e8, 101, INTERPOLATION_LINEAR, 50), 5.05e7);
    EXPECT_DOUBLE_EQ(dGetFreqAtBkt(1e6, 1e8, 101, INTERPOLATION_LOG, 50), 1e7);
    // An unset scale counts as logarithmic.
    EXPECT_DOUBLE_EQ(dGetFreqAtBkt(1e6, 1e8, 101, INTERPOLATION_NOT_SET, 50), 1e7);
    for (INTERPOLATION scale : {INTERPOLATION_LINEAR, INTERPOLATION_LOG})
    {
        // The ends are the range's own values, without arithmetic.
        EXPECT_EQ(dGetFreqAtBkt(30e6, 1e9, 1001, scale, 0), 30e6);
        EXPECT_EQ(dGetFreqAtBkt(30e6, 1e9, 1001, scale, 1000), 1e9);
        EXPECT_EQ(dGetFreqAtBkt(1e6, 1e8, 101, scale, 100), 1e8);
    }
    // Always positive.
    EXPECT_DOUBLE_EQ(dGetFreqAtBkt(-3.0, -1.0, 3, INTERPOLATION_LINEAR, 1), 2.0);
    EXPECT_EQ(dGetFreqAtBkt(-3.0, -1.0, 3, INTERPOLATION_LINEAR, 0), 3.0);
}

TEST(FreqBucketsTest, WidthOfABucket)
{
    EXPECT_DOUBLE_EQ(dGetFreqPerBkt(1e6, 1e8, 101), 9.9e5);
    EXPECT_DOUBLE_EQ(dGetFreqPerBkt(1e8, 1e6, 101), 9.9e5);
}

TEST(FreqBucketsTest, BucketOfAFrequency)
{
    for (INTERPOLATION scale : {INTERPOLATION_LINEAR, INTERPOLATION_LOG})
    {
        SCOPED_TRACE(scale);
        EXPECT_EQ(nGetBktForFreq(1e6, 1e6, 1e8, 101, scale), 0);
        EXPECT_EQ(nGetBktForFreq(1e8, 1e6, 1e8, 101, scale), 100);
        EXPECT_EQ(nGetBktForFreq(1e8 * (1 + 1e-12), 1e6, 1e8, 101, scale), -1);
        EXPECT_EQ(nGetBktForFreq(1e6 * (1 - 1e-12), 1e6, 1e8, 101, scale), -1);
        EXPECT_EQ(nGetBktForFreq(std::numeric_limits<double>::quiet_NaN(), 1e6, 1e8, 101, scale),
                  -1);
        // Truncated: just below a bucket's frequency is the bucket before.
        const double f50 = dGetFreqAtBkt(1e6, 1e8, 101, scale, 50);
        EXPECT_EQ(nGetBktForFreq(f50 * (1 + 1e-9), 1e6, 1e8, 101, scale), 50);
        EXPECT_EQ(nGetBktForFreq(f50 * (1 - 1e-9), 1e6, 1e8, 101, scale), 49);
    }
    EXPECT_EQ(nGetBktForFreq(5.05e7, 1e6, 1e8, 101, INTERPOLATION_LINEAR), 50);
    EXPECT_EQ(nGetBktForFreq(1e7, 1e6, 1e8, 101, INTERPOLATION_LOG), 50);
}

TEST(FreqBucketsTest, RangesWithoutBucketsGiveMinusOne)
{
    // One point or equal ends: no bucket can be computed.
    EXPECT_EQ(nGetBktForFreq(1e6, 1e6, 1e6, 101, INTERPOLATION_LINEAR), -1);
    EXPECT_EQ(nGetBktForFreq(1e6, 1e6, 1e6, 101, INTERPOLATION_LOG), -1);
    // A bucket number beyond int is no bucket either.
    EXPECT_EQ(nGetBktForFreq(1e8, 1e6, 1e8, 4000000000u, INTERPOLATION_LINEAR), -1);
}
