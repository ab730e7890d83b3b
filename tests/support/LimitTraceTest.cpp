/*
 * Checks how CLimitLine turns its segments into a polyline: GetLimitTrace fills caller-owned
 * frequency and amplitude arrays for a window, and GetMarginTrace does the same shifted by a
 * margin. The fixture builds one line whose two segments meet at 230 MHz and one whose segments
 * leave 230 to 300 MHz uncovered. Render wraps the call in a Trace with preset buffers. Results
 * are read back through the NOFREQ/NOVAL gap marks and compared with fGetLimitAtFreq at the drawn
 * frequencies.
 */
#include "support/LimitLine.h"
#include "units/NoValueMarks.h"
#include "units/Units.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{
// A polyline as GetLimitTrace fills it.
struct Trace
{
    std::vector<double> freqs;
    std::vector<float> amps;

    // Every entry starts at 7, a value no rendering in these tests produces, so entries the call
    // leaves untouched stay recognisable.
    explicit Trace(unsigned int count) : freqs(count, 7.0), amps(count, 7.0f) {}
    unsigned int Count() const { return static_cast<unsigned int>(freqs.size()); }
    // An entry counts as a gap only when its frequency and its amplitude both carry the no-value
    // marks.
    bool bGap(std::size_t i) const { return freqs[i] == NOFREQ && amps[i] == NOVAL; }
    // Number of entries up to and including the last point that is not a gap.
    std::size_t nUsed() const
    {
        std::size_t n = 0;
        for (std::size_t i = 0; i < freqs.size(); ++i)
            if (!bGap(i))
                n = i + 1;
        return n;
    }
    // Counts gaps before the last drawn point only, so unused entries at the end never count; for
    // point, gap, point, gap, gap this is 1.
    std::size_t nGapsWithin() const
    {
        std::size_t gaps = 0;
        for (std::size_t i = 0; i < nUsed(); ++i)
            gaps += bGap(i) ? 1 : 0;
        return gaps;
    }
};

class LimitTrace : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The two segments share the 230 MHz endpoint but jump from 30 to 37 there, so the join
        // has two amplitudes at one frequency.
        m_joined.Insert(CSegment(30.0, 40.0f, 230.0, 30.0f));
        m_joined.Insert(CSegment(230.0, 37.0f, 1000.0, 37.0f));
        // Here the second segment starts at 300 MHz, leaving 230 to 300 MHz without a limit.
        m_gapped.Insert(CSegment(30.0, 40.0f, 230.0, 30.0f));
        m_gapped.Insert(CSegment(300.0, 37.0f, 1000.0, 37.0f));
    }

    // The buffers are sized to count and passed with that count, so the call may write every
    // entry; every test uses the same pair of interpolation modes.
    Trace Render(const CLimitLine& line, double start, double stop, unsigned int count,
                 FREQUNITS units = FREQ_MHZ, AMPUNITS ampUnits = AMP_DBUV)
    {
        Trace t(count);
        line.GetLimitTrace(start, stop, t.freqs.data(), t.amps.data(), count, INTERPOLATION_LINEAR,
                           INTERPOLATION_LOG, units, ampUnits);
        return t;
    }

    CLimitLine m_joined{false};
    CLimitLine m_gapped{false};
};
} // namespace

TEST_F(LimitTrace, WithoutSegmentsTheArraysStayAsTheyWere)
{
    // An empty line must write nothing, in the limit trace and in the margin trace alike.
    CLimitLine empty(false);
    Trace t = Render(empty, 30.0, 1000.0, 16);
    EXPECT_TRUE(std::all_of(t.freqs.begin(), t.freqs.end(), [](double f) { return f == 7.0; }));
    EXPECT_TRUE(std::all_of(t.amps.begin(), t.amps.end(), [](float a) { return a == 7.0f; }));
    empty.GetMarginTrace(-6, 30.0, 1000.0, t.freqs.data(), t.amps.data(), t.Count(),
                         INTERPOLATION_LINEAR, INTERPOLATION_LOG, FREQ_MHZ, AMP_DBUV);
    EXPECT_TRUE(std::all_of(t.amps.begin(), t.amps.end(), [](float a) { return a == 7.0f; }));
}

TEST_F(LimitTrace, ContiguousSegmentsDrawWithoutAGapAndSeparateOnesWithOne)
{
    // A window wider than the line, so that its end shows.
    Trace joined = Render(m_joined, 20.0, 1200.0, 200);
    // Drawing starts at the line's first point, 30 MHz, not at the window start of 20 MHz.
    EXPECT_EQ(joined.nGapsWithin(), 0U);
    EXPECT_EQ(joined.freqs[0], 30.0);
    EXPECT_EQ(joined.amps[0], 40.0f);
    const std::size_t last = joined.nUsed() - 1;
    EXPECT_DOUBLE_EQ(joined.freqs[last], 1000.0);
    EXPECT_EQ(joined.amps[last], 37.0f);
    // There must be at least one entry beyond the last drawn point, so that the test can check
    // that what follows the line is written as a gap.
    ASSERT_LT(last + 1, joined.freqs.size());
    EXPECT_TRUE(joined.bGap(last + 1)); // after the line's end

    Trace gapped = Render(m_gapped, 20.0, 1200.0, 200);
    // Exactly one gap entry separates the two segments of m_gapped.
    EXPECT_EQ(gapped.nGapsWithin(), 1U);

    // Every drawn point lies on the line.
    for (const Trace* t : {&joined, &gapped})
    {
        const CLimitLine& line = t == &joined ? m_joined : m_gapped;
        for (std::size_t i = 0; i < t->nUsed(); ++i)
        {
            if (t->bGap(i))
                continue;
            SCOPED_TRACE(t->freqs[i]);
            const float limit = line.fGetLimitAtFreq(t->freqs[i], FREQ_MHZ, AMP_DBUV);
            // Both sides of a join are drawn: either amplitude is on the line.
            if (t->freqs[i] == 230.0 && (t->amps[i] == 37.0f || t->amps[i] == 30.0f))
                continue;
            EXPECT_NEAR(t->amps[i], limit, 1e-3);
        }
    }
}

TEST_F(LimitTrace, WindowClipsTheSegmentsAndUnitsAreTheCallers)
{
    // A window inside the first segment, in Hz and dBm.
    Trace t = Render(m_joined, 50.0e6, 100.0e6, 11, FREQ_HZ, AMP_DBM);
    // All 11 entries are used because the 50 to 100 MHz window lies inside the first segment, so
    // neither end is clipped and no gap appears.
    ASSERT_EQ(t.nUsed(), 11U);
    EXPECT_DOUBLE_EQ(t.freqs[0], 50.0e6);
    EXPECT_DOUBLE_EQ(t.freqs[10], 100.0e6);
    // The reference is asked in MHz for the same frequency, so trace frequencies come back in the
    // caller's Hz and amplitudes in the caller's dBm.
    EXPECT_NEAR(t.amps[0], m_joined.fGetLimitAtFreq(50.0, FREQ_MHZ, AMP_DBM), 1e-3);
    EXPECT_NEAR(t.amps[10], m_joined.fGetLimitAtFreq(100.0, FREQ_MHZ, AMP_DBM), 1e-3);

    // A window beside the line, and an empty window: gaps only.
    for (auto [start, stop] :
         {std::pair{1.0, 20.0}, std::pair{2000.0, 3000.0}, std::pair{100.0, 100.0}})
    {
        // Covers a window below the line, one above it and a zero-width one; in each, the first
        // and last of the 8 entries must be gaps.
        Trace outside = Render(m_joined, start, stop, 8);
        EXPECT_EQ(outside.nUsed(), 0U);
        EXPECT_TRUE(outside.bGap(0));
        EXPECT_TRUE(outside.bGap(7));
    }

    // Fewer entries than points: the points beyond are dropped.
    Trace small = Render(m_gapped, 30.0, 1000.0, 3);
    // With only three entries for the whole 30 to 1000 MHz line, all three are drawn, and the
    // first still starts at the line's start.
    EXPECT_EQ(small.nUsed(), 3U);
    EXPECT_EQ(small.freqs[0], 30.0);
}

TEST_F(LimitTrace, MarginTraceShiftsValuesAndKeepsGaps)
{
    Trace limit = Render(m_gapped, 30.0, 1000.0, 64);
    Trace margin(64);
    // The explicit margin of -6 and the stored margin of -10, used by the other overload after
    // SetMargin, must each shift every drawn amplitude by exactly that many dB and keep the
    // frequencies and gaps of the plain trace.
    m_gapped.GetMarginTrace(-6, 30.0, 1000.0, margin.freqs.data(), margin.amps.data(), 64,
                            INTERPOLATION_LINEAR, INTERPOLATION_LOG, FREQ_MHZ, AMP_DBUV);
    Trace own(64);
    m_gapped.SetMargin(-10);
    m_gapped.GetMarginTrace(30.0, 1000.0, own.freqs.data(), own.amps.data(), 64,
                            INTERPOLATION_LINEAR, INTERPOLATION_LOG, FREQ_MHZ, AMP_DBUV);
    for (std::size_t i = 0; i < 64; ++i)
    {
        EXPECT_EQ(margin.freqs[i], limit.freqs[i]);
        if (limit.amps[i] == NOVAL)
        {
            EXPECT_EQ(margin.amps[i], NOVAL);
            EXPECT_EQ(own.amps[i], NOVAL);
        }
        else
        {
            EXPECT_EQ(margin.amps[i], limit.amps[i] - 6.0f);
            EXPECT_EQ(own.amps[i], limit.amps[i] - 10.0f);
        }
    }
}

TEST_F(LimitTrace, LogLineIsSampledEvenlyInLogFrequency)
{
    CLimitLine line(false);
    line.Insert(CSegment(0.15, 66.0f, 0.5, 56.0f));
    Trace t = Render(line, 0.15, 0.5, 5);
    ASSERT_EQ(t.nUsed(), 5U);
    // Equal ratios of neighbouring frequencies mean even spacing in log frequency. For 0.15 to 0.5
    // MHz the middle point sits at sqrt(0.15 × 0.5) ≈ 0.274 MHz, where the amplitude is halfway
    // between 66 and 56, that is 61.
    for (std::size_t i = 1; i + 1 < 5; ++i)
        EXPECT_NEAR(t.freqs[i] / t.freqs[i - 1], t.freqs[i + 1] / t.freqs[i], 1e-9);
    // Falling evenly in dB along log frequency.
    EXPECT_NEAR(t.amps[2], 61.0f, 1e-4);
}
