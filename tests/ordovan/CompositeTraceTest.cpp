// Merging segments, swept ranges, display buckets, values at a frequency,
// max/min hold, subtraction and deletion of a composite trace.

#include "CompositeFixture.h"

#include <cmath>
#include <functional>
#include <optional>
#include <set>
#include <shared_mutex>
#include <thread>
#include <tuple>

namespace
{
// One point flattened for comparison; rbw is NOVAL when the point has no state.
struct Pt
{
    double f;
    float max, min, c1, c2;
    float rbw;
};

// Puts a point of the given maximum and minimum at f (two one-bucket
// segments; the corrections come with the maximum).
void AddPoint(CCompositeTrace& t, double f, float max, float min, float c1 = NOVAL,
              float c2 = NOVAL, float rbw = 1000.0f)
{
    t.Insert(1, &max, composite_test::Corr({c1}), composite_test::Corr({c2}),
             composite_test::State(f, f, rbw));
    // An equal minimum would change nothing; a lower one leaves the corrections of the maximum in
    // place, so its zero corrections never show.
    if (min != max)
        t.Insert(1, &min, composite_test::Corr({0.0f}), composite_test::Corr({0.0f}),
                 composite_test::State(f, f, rbw));
}

// Listed in the map order of GetPoints, that is, by ascending frequency.
std::vector<Pt> Points(const CCompositeTrace& t)
{
    std::vector<Pt> out;
    for (const auto& [f, p] : t.GetPoints())
        out.push_back({f, p.fMaxAmp, p.fMinAmp, p.fCorrection1, p.fCorrection2,
                       p.pState ? p.pState->fGetRBW() : NOVAL});
    return out;
}

void ExpectPoints(const CCompositeTrace& t, const std::vector<Pt>& expected)
{
    const std::vector<Pt> got = Points(t);
    // ASSERT stops the check on a size mismatch before the loop indexes past the shorter vector.
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t i = 0; i < got.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_DOUBLE_EQ(got[i].f, expected[i].f);
        EXPECT_FLOAT_EQ(got[i].max, expected[i].max);
        EXPECT_FLOAT_EQ(got[i].min, expected[i].min);
        EXPECT_FLOAT_EQ(got[i].c1, expected[i].c1);
        EXPECT_FLOAT_EQ(got[i].c2, expected[i].c2);
        EXPECT_FLOAT_EQ(got[i].rbw, expected[i].rbw);
    }
}
} // namespace

// --- merge rules -------------------------------------------------------------

struct MergeCase
{
    const char* name;
    std::vector<std::tuple<float, float, float>> inserts; // amplitude, correction, RBW
    Pt expected;
};

TEST(CompositeTraceMerge, OnePointFollowsTheMergeRules)
{
    // 20 above 10 raises the maximum and takes corrections 3 and 6 and the 2000 RBW state. 5 below
    // 10 lowers the minimum and takes the state but keeps the corrections. 15 lies between 10 and
    // 20 and changes nothing. An insert equal to the maximum keeps the first state.
    const MergeCase cases[] = {
        {"new point", {{10, 1, 1000}}, {100, 10, 10, 1, 2, 1000}},
        {"higher raises max, takes corrections and state",
         {{10, 1, 1000}, {20, 3, 2000}},
         {100, 20, 10, 3, 6, 2000}},
        {"lower lowers min, keeps max and corrections, takes state",
         {{10, 1, 1000}, {5, 3, 2000}},
         {100, 10, 5, 1, 2, 2000}},
        {"between min and max changes nothing",
         {{10, 1, 1000}, {20, 2, 2000}, {15, 4, 3000}},
         {100, 20, 10, 2, 4, 2000}},
        {"equal to the maximum changes nothing",
         {{10, 1, 1000}, {10, 2, 2000}},
         {100, 10, 10, 1, 2, 1000}},
    };
    for (const MergeCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        CCompositeTrace t("T", 0, TRACETYPE_MEASURED, 0, 0);
        for (auto [a, corr, rbw] : c.inserts)
            t.Insert(1, &a, composite_test::Corr({corr}), composite_test::Corr({2 * corr}),
                     composite_test::State(100, 100, rbw));
        ExpectPoints(t, {c.expected});
        // Equal settings are shared: one state per distinct RBW inserted.
        std::set<float> rbws;
        for (auto [a, corr, rbw] : c.inserts)
            rbws.insert(rbw);
        // Every distinct RBW inserted adds a state, including one that no point ends up using,
        // such as 3000 in the "between" case.
        EXPECT_EQ(t.GetStates().size(), rbws.size());
    }
}

TEST(CompositeTraceMerge, SegmentsMergePointByPoint)
{
    CCompositeTrace t("T", 0, TRACETYPE_MEASURED, 0, 0);
    // Five values from 0 to 40 put points at 0, 10, 20, 30 and 40.
    composite_test::Segment(t, 0, 40, {1, 2, 3, 4, 5}, 0.5f, 0.25f, 1000);
    const auto once = Points(t);
    composite_test::Segment(t, 0, 40, {1, 2, 3, 4, 5}, 0.5f, 0.25f, 1000);
    ExpectPoints(t, once); // the same segment again changes nothing
    EXPECT_EQ(t.nGetTotalPoints(), 5u);
    EXPECT_DOUBLE_EQ(t.dGetStartFreq(), 0);
    EXPECT_DOUBLE_EQ(t.dGetStopFreq(), 40);

    // All higher: every maximum raised, every minimum kept, new corrections and state.
    composite_test::Segment(t, 0, 40, {11, 12, 13, 14, 15}, 1.5f, 1.25f, 2000);
    ExpectPoints(t, {{0, 11, 1, 1.5f, 1.25f, 2000},
                     {10, 12, 2, 1.5f, 1.25f, 2000},
                     {20, 13, 3, 1.5f, 1.25f, 2000},
                     {30, 14, 4, 1.5f, 1.25f, 2000},
                     {40, 15, 5, 1.5f, 1.25f, 2000}});

    // A segment between the points adds its own points.
    composite_test::Segment(t, 5, 15, {7, 8}, NOVAL, NOVAL, 3000);
    // 5 + 2 new points gives 7; the inclusive span from 5 to 15 holds 5, 10 and 15, so 3.
    EXPECT_EQ(t.nGetTotalPoints(), 7u);
    EXPECT_EQ(t.nGetTotalPointsInRange(5, 15), 3u);
    EXPECT_EQ(t.eGetDetector(), DETECTOR_PEAK);
}

TEST(CompositeTraceMerge, LogSegmentUsesLogBucketFrequencies)
{
    CCompositeTrace t;
    const std::vector<float> amps = {1, 2, 3, 4};
    const std::vector<float> zero(4, 0.0f);
    // Points are listed in ascending order, so k counts the bucket index of each log-spaced point.
    t.Insert(4, amps.data(), composite_test::Corr(zero), composite_test::Corr(zero),
             composite_test::State(1e6, 1e9, 1000, DETECTOR_PEAK, INTERPOLATION_LOG));
    const auto points = t.GetPoints();
    ASSERT_EQ(points.size(), 4u);
    unsigned k = 0;
    for (const auto& [f, p] : points)
        EXPECT_DOUBLE_EQ(f, dGetFreqAtBkt(1e6, 1e9, 4, INTERPOLATION_LOG, k++));
}

TEST(CompositeTraceMerge, ShortCorrectionTraceIsRefusedAndNothingChanges)
{
    CCompositeTrace t("T", 0, TRACETYPE_MEASURED, 0, 0);
    const std::vector<float> amps = {1, 2, 3};
    // Two correction values for three amplitudes throw; the Replace below has a one-entry second
    // trace, and the last Insert has null amplitudes, and both throw the same exception.
    EXPECT_THROW(t.Insert(3, amps.data(), composite_test::Corr({0, 0}),
                          composite_test::Corr({0, 0, 0}), composite_test::State(0, 20)),
                 CCorrectionSizeException);
    EXPECT_THROW(t.Replace(3, amps.data(), composite_test::Corr({0, 0, 0}),
                           composite_test::Corr({0}), composite_test::State(0, 20)),
                 CCorrectionSizeException);
    EXPECT_THROW(t.Insert(3, nullptr, composite_test::Corr({0, 0, 0}),
                          composite_test::Corr({0, 0, 0}), composite_test::State(0, 20)),
                 CCorrectionSizeException);
    // A refused insert leaves no points, ranges or states behind.
    EXPECT_EQ(t.nGetTotalPoints(), 0u);
    EXPECT_TRUE(t.GetRanges().empty());
    EXPECT_TRUE(t.GetStates().empty());
}

TEST(CompositeTraceMerge, InsertDoesNotMarkDirty)
{
    CCompositeTrace t;
    t.SetDirty(false, true);
    composite_test::Segment(t, 0, 10, {1, 2});
    t.SetName("x");
    // Neither inserting nor renaming marks the trace dirty.
    EXPECT_FALSE(t.IsDirty(false));
}

// --- ranges ------------------------------------------------------------------

struct RangeCase
{
    std::vector<std::pair<double, double>> added;
    std::vector<std::pair<double, double>> expected;
};

TEST(CompositeTraceRanges, AddedRangesFormTheirUnion)
{
    // The result is the sorted union of closed intervals: ranges that overlap or just touch (20
    // and 20) merge, and a range inside another adds nothing.
    const RangeCase cases[] = {
        {{{10, 20}, {30, 40}}, {{10, 20}, {30, 40}}},
        {{{10, 20}, {30, 40}, {15, 35}}, {{10, 40}}},
        {{{10, 20}, {30, 40}, {22, 28}}, {{10, 20}, {22, 28}, {30, 40}}},
        // Coverage is never lost: 20 to 30 was swept.
        {{{10, 20}, {30, 40}, {10, 35}}, {{10, 40}}},
        {{{10, 20}, {20, 30}}, {{10, 30}}},
        {{{30, 40}, {10, 20}}, {{10, 20}, {30, 40}}},
        {{{10, 40}, {15, 20}}, {{10, 40}}},
        {{{10, 20}, {30, 40}, {50, 60}, {0, 100}}, {{0, 100}}},
        {{{10, 20}, {30, 40}, {50, 60}, {25, 45}}, {{10, 20}, {25, 45}, {50, 60}}},
        {{{10, 20}, {30, 40}, {5, 10}, {40, 45}}, {{5, 20}, {30, 45}}},
    };
    for (const RangeCase& c : cases)
    {
        CCompositeTrace t;
        for (auto [a, b] : c.added)
            composite_test::Segment(t, a, b, {0, 0});
        EXPECT_EQ(t.GetRanges(), c.expected);
    }
}

TEST(CompositeTraceRanges, InvalidRangeIsOutsideEveryRange)
{
    CCompositeTrace t;
    composite_test::Segment(t, 10, 20, {0, 0});
    composite_test::Segment(t, 30, 40, {0, 0});
    // Range ends count as swept; only frequencies outside every range, including the gap between
    // 20 and 30, are invalid.
    for (double f : {10.0, 15.0, 20.0, 30.0, 40.0})
        EXPECT_FALSE(t.bInInvalidRange(f)) << f;
    for (double f : {9.9, 20.1, 25.0, 40.1})
        EXPECT_TRUE(t.bInInvalidRange(f)) << f;
}

// --- display buckets -----------------------------------------------------------

TEST(CompositeTraceGetTrace, UnsweptGapGivesGapEntriesAndEmptyBucketsNone)
{
    CCompositeTrace t;
    composite_test::Segment(t, 0, 100, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    composite_test::Segment(t, 200, 300, {20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30});

    // 31 buckets of 10: buckets 0-9 hold one point each; bucket 10
    // [100, 110) and buckets up to [180, 190) end in the gap: one gap entry
    // each (the point at 100 is not shown); bucket [190, 200) is swept at its
    // upper edge but empty: no entry; then 200-290 and the last bucket [300, 300].
    std::vector<double> f(31);
    std::vector<float> a(31);
    // 31 buckets over 0 to 300 are 10 wide.
    t.GetMaxTrace(0, 300, f.data(), a.data(), 31, INTERPOLATION_LINEAR, false);
    std::vector<std::pair<double, float>> expected;
    for (int k = 0; k < 10; ++k)
        expected.push_back({10.0 * k, float(k)});
    for (int k = 10; k <= 18; ++k)
        expected.push_back({NOFREQ, NOVAL});
    for (int k = 0; k <= 10; ++k)
        expected.push_back({200.0 + 10 * k, float(20 + k)});
    // The empty bucket gives no entry, so there are 30 entries in 31 slots, and the last slot
    // keeps the NOFREQ and NOVAL fill.
    expected.push_back({NOFREQ, NOVAL});
    ASSERT_EQ(expected.size(), 31u);
    for (std::size_t i = 0; i < 31; ++i)
    {
        EXPECT_DOUBLE_EQ(f[i], expected[i].first) << i;
        EXPECT_FLOAT_EQ(a[i], expected[i].second) << i;
    }

    // Within a swept range, buckets without points give no entry: entries
    // are compacted to the front.
    std::vector<double> f2(21);
    std::vector<float> a2(21);
    // The buckets below 0 add no entries either, so the 11 points fill slots 0 to 10.
    t.GetMaxTrace(-50, 100, f2.data(), a2.data(), 21, INTERPOLATION_LINEAR, false);
    for (int k = 0; k <= 10; ++k)
        EXPECT_DOUBLE_EQ(f2[k], 10.0 * k);
    for (int k = 11; k < 21; ++k)
    {
        EXPECT_EQ(f2[k], NOFREQ);
        EXPECT_EQ(a2[k], NOVAL);
    }
}

TEST(CompositeTraceGetTrace, EachTypePicksItsBestPointOfABucket)
{
    CCompositeTrace t;
    AddPoint(t, 0, 5, 2, 1, 0.5f);
    AddPoint(t, 10, 9, 3, 0, 0.5f);
    AddPoint(t, 20, 9, -1, 2, NOVAL);
    AddPoint(t, 30, 1, 0, NOVAL, NOVAL);

    struct Case
    {
        const char* name;
        std::function<void(double*, float*)> get;
        double f;
        float a;
    };
    // With corrections, a NOVAL correction adds nothing: the corrected maxima are 6.5, 9.5, 11 and
    // 1, so 20 wins. The corrected minima are 3.5, 3.5, 1 and 0, so 30 wins. The largest
    // correction sum is 2, at 20. A-B takes the raw maximum, like max.
    const Case cases[] = {
        {"max",
         [&](double* f, float* a) { t.GetMaxTrace(0, 30, f, a, 1, INTERPOLATION_LINEAR, false); },
         10, 9}, // ties keep the earlier point
        {"max with corrections",
         [&](double* f, float* a) { t.GetMaxTrace(0, 30, f, a, 1, INTERPOLATION_LINEAR, true); },
         20, 11},
        {"min",
         [&](double* f, float* a) { t.GetMinTrace(0, 30, f, a, 1, INTERPOLATION_LINEAR, false); },
         20, -1},
        {"min with corrections",
         [&](double* f, float* a) { t.GetMinTrace(0, 30, f, a, 1, INTERPOLATION_LINEAR, true); },
         30, 0},
        {"corrections",
         [&](double* f, float* a) { t.GetCorrectionsTrace(0, 30, f, a, 1, INTERPOLATION_LINEAR); },
         20, 2},
        {"A-B", [&](double* f, float* a) { t.GetABTrace(0, 30, f, a, 1, INTERPOLATION_LOG); }, 10,
         9},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The second slot holds 42 as a sentinel, to show that exactly one bucket was written.
        double f[2] = {0, 42};
        float a[2] = {0, 42};
        c.get(f, a);
        EXPECT_DOUBLE_EQ(f[0], c.f);
        EXPECT_FLOAT_EQ(a[0], c.a);
        EXPECT_EQ(f[1], 42); // one bucket asked, one written
    }
}

TEST(CompositeTraceGetTrace, OutsideOrEmptyGivesOnlyMarks)
{
    CCompositeTrace t;
    double f[4];
    float a[4];
    // On an empty trace every slot gets the NOFREQ or NOVAL marks.
    t.GetMaxTrace(0, 100, f, a, 4, INTERPOLATION_LINEAR, true);
    EXPECT_EQ(f[3], NOFREQ);
    EXPECT_EQ(a[0], NOVAL);
    EXPECT_EQ(t.dGetStartFreq(), NOFREQ);
    EXPECT_EQ(t.dGetStopFreq(), NOFREQ);
    EXPECT_EQ(t.eGetDetector(), DETECTOR_NONE);
    composite_test::Segment(t, 10, 20, {1, 2});
    // Asked spans above or below the only range give marks only.
    t.GetMaxTrace(30, 100, f, a, 4, INTERPOLATION_LINEAR, true);
    EXPECT_EQ(f[0], NOFREQ);
    t.GetMaxTrace(0, 5, f, a, 4, INTERPOLATION_LINEAR, true);
    EXPECT_EQ(a[0], NOVAL);
}

// --- values at a frequency -------------------------------------------------------

TEST(CompositeTraceValues, AmplitudeAndCorrectionAtFrequency)
{
    CCompositeTrace t;
    AddPoint(t, 0, 5, 2, 1, 0.5f);
    AddPoint(t, 10, 9, 3, 0, 0.5f);
    AddPoint(t, 20, 9, -1, 2, NOVAL);
    AddPoint(t, 30, 1, 0, NOVAL, NOVAL);

    struct Case
    {
        double f;
        TRACETYPE type;
        bool corr;
        float expected;
    };
    // At 5, the max is interpolated between 5 and 9 to 7; the corrected max is between 6.5 and
    // 9.5, giving 8. At 25 the point at 30 has no corrections, so the raw 5 is returned. A-B
    // ignores corrections. Frequencies outside the points, and the corrections and measured types,
    // give NOVAL.
    const Case cases[] = {
        {10, TRACETYPE_MAX, false, 9},
        {10, TRACETYPE_MAX, true, 9.5f},
        {5, TRACETYPE_MAX, false, 7},
        {5, TRACETYPE_MAX, true, 8},
        {25, TRACETYPE_MAX, true, 5}, // corrections without both neighbours are not added
        {5, TRACETYPE_MIN, false, 2.5f},
        {5, TRACETYPE_MIN, true, 3.5f},
        {5, TRACETYPE_AB, true, 7},
        {10, TRACETYPE_AB, true, 9},
        {-1, TRACETYPE_MAX, false, NOVAL},
        {31, TRACETYPE_MAX, false, NOVAL},
        {10, TRACETYPE_CORRECTIONS, false, NOVAL},
        {10, TRACETYPE_MEASURED, true, NOVAL},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(t.fGetAmpAtFreq(c.f, c.type, c.corr), c.expected)
            << c.f << " type " << c.type << " corr " << c.corr;

    float c1 = 0, c2 = 0;
    // c1 is interpolated between 1 and 0 to 0.5; c2 is 0.5 at both neighbours.
    t.GetCorrectionAtFreq(5, c1, c2);
    EXPECT_FLOAT_EQ(c1, 0.5f);
    EXPECT_FLOAT_EQ(c2, 0.5f);
    t.GetCorrectionAtFreq(20, c1, c2);
    EXPECT_FLOAT_EQ(c1, 2);
    EXPECT_EQ(c2, NOVAL);
    // The point at 30 has no corrections, so both values between 20 and 30 are NOVAL.
    t.GetCorrectionAtFreq(25, c1, c2);
    EXPECT_EQ(c1, NOVAL);
    EXPECT_EQ(c2, NOVAL);
    t.GetCorrectionAtFreq(40, c1, c2);
    EXPECT_EQ(c1, NOVAL);

    double f = 0;
    // f is read as the search start and written with the frequency found. MAX compares corrected
    // maxima (9 + 2 = 11 at 20); A-B compares raw ones, and the tie goes to the earlier point at
    // 10.
    EXPECT_FLOAT_EQ(t.fGetAmpFromFreqRange(f, 30, TRACETYPE_MAX), 11);
    EXPECT_DOUBLE_EQ(f, 20);
    f = 0;
    EXPECT_FLOAT_EQ(t.fGetAmpFromFreqRange(f, 30, TRACETYPE_AB), 9);
    EXPECT_DOUBLE_EQ(f, 10);
    f = 21;
    // No point between 21 and 25: NOVAL is returned and f is set to NOFREQ.
    EXPECT_EQ(t.fGetAmpFromFreqRange(f, 25, TRACETYPE_MAX), NOVAL);
    EXPECT_EQ(f, NOFREQ);
}

// --- hold, subtraction, replacement, deletion ---------------------------------------

struct HoldCase
{
    const char* name;
    std::vector<Pt> a, b, expected;
};

TEST(CompositeTraceHold, MaxMinHoldIsTheEnvelopeOfBoth)
{
    // In the second case this trace's points take the other's values interpolated at 0 and 100. In
    // the third case, at each shared frequency, the larger maximum brings its corrections: 5 from
    // this trace at 0 and 20, 7 from the other at 10; the minima are the lower of the two.
    const HoldCase cases[] = {
        {"other's points inside this trace's span",
         {{0, 0, 0, 1, NOVAL, 0}, {100, 0, 0, 1, NOVAL, 0}},
         {{10, 50, 50, 2, NOVAL, 0}, {20, 10, 10, 2, NOVAL, 0}},
         // At 20 the envelope is 10: the point added at 10 does not count
         // as this trace's value there.
         {{0, 0, 0, 1, NOVAL, 0},
          {10, 50, 0, 2, NOVAL, 0},
          {20, 10, 0, 2, NOVAL, 0},
          {100, 0, 0, 1, NOVAL, 0}}},
        {"other spans this trace",
         {{0, 0, 0, 1, NOVAL, 0}, {100, 0, 0, 1, NOVAL, 0}},
         {{-10, 10, -10, 2, NOVAL, 0}, {110, 10, -10, 2, NOVAL, 0}},
         {{-10, 10, -10, 2, NOVAL, 0},
          {0, 10, -10, 2, NOVAL, 0},
          {100, 10, -10, 2, NOVAL, 0},
          {110, 10, -10, 2, NOVAL, 0}}},
        {"same frequency: corrections of the maximum",
         {{0, 5, 1, 1, NOVAL, 0}, {10, 5, 1, 1, NOVAL, 0}, {20, 5, 1, 1, NOVAL, 0}},
         {{0, 3, 0, 2, NOVAL, 0}, {10, 7, 2, 2, NOVAL, 0}, {20, 4, 2, 2, NOVAL, 0}},
         {{0, 5, 0, 1, NOVAL, 0}, {10, 7, 1, 2, NOVAL, 0}, {20, 5, 1, 1, NOVAL, 0}}},
    };
    for (const HoldCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        CCompositeTrace a, b;
        for (const Pt& p : c.a)
            AddPoint(a, p.f, p.max, p.min, p.c1, p.c2, 1000);
        for (const Pt& p : c.b)
            AddPoint(b, p.f, p.max, p.min, p.c1, p.c2, 1000);
        a.MaxMinHold(b);
        std::vector<Pt> expected = c.expected;
        for (Pt& p : expected)
            p.rbw = 1000;
        ExpectPoints(a, expected);
        // All the points share one RBW, so the two traces' states collapse into one.
        EXPECT_EQ(a.GetStates().size(), 1u);
    }
}

TEST(CompositeTraceHold, HoldAddsOtherRanges)
{
    CCompositeTrace a, b;
    composite_test::Segment(a, 0, 10, {0, 0});
    composite_test::Segment(b, 20, 30, {0, 0});
    composite_test::Segment(b, 5, 15, {0, 0});
    a.MaxMinHold(b);
    // The other's ranges are added to this one's: 0-10 joins 5-15, and 20-30 stays apart.
    EXPECT_EQ(a.GetRanges(), (std::vector<std::pair<double, double>>{{0, 15}, {20, 30}}));
}

TEST(CompositeTraceSubtract, DifferenceOfCorrectedAmplitudes)
{
    CCompositeTrace a("A", 0, TRACETYPE_AB, 0, 0);
    AddPoint(a, 0, 10, 8, 1, NOVAL, 1000);
    AddPoint(a, 10, 20, 8, NOVAL, NOVAL, 2000);
    AddPoint(a, 20, 30, 8, 0, 0, 2000); // beyond b: no difference
    CCompositeTrace b("B", 0, TRACETYPE_MAX, 0, 0);
    AddPoint(b, 0, 4, 4, 1, NOVAL);
    AddPoint(b, 10, 6, 6, 0, NOVAL);

    a.Subtract(b);
    // Corrected values are subtracted: 10 + 1 - (4 + 1) = 6 and 20 - 6 = 14. Minima stay,
    // corrections become NOVAL, and every point takes one default state whose RBW reads NOVAL.
    ExpectPoints(a, {{0, 11 - 5, 8, NOVAL, NOVAL, NOVAL},
                     {10, 20 - 6, 8, NOVAL, NOVAL, NOVAL},
                     {20, 30, 8, NOVAL, NOVAL, NOVAL}});
    ASSERT_EQ(a.GetStates().size(), 1u);
    EXPECT_TRUE(a.GetStates()[0] == CTraceState());

    // Against a trace of another kind nothing is subtracted.
    CCompositeTrace c("C", 0, TRACETYPE_CORRECTIONS, 0, 0);
    AddPoint(c, 0, 4, 4);
    CCompositeTrace d("D", 0, TRACETYPE_AB, 0, 0);
    AddPoint(d, 0, 10, 10, 1);
    d.Subtract(c);
    // Nothing is subtracted, but the corrections are still cleared.
    ExpectPoints(d, {{0, 10, 10, NOVAL, NOVAL, NOVAL}});

    // A min-hold other gives its minimum.
    CCompositeTrace e("E", 0, TRACETYPE_MIN, 0, 0);
    AddPoint(e, 0, 9, 3);
    CCompositeTrace g("G", 0, TRACETYPE_AB, 0, 0);
    AddPoint(g, 0, 10, 10);
    g.Subtract(e);
    // The other trace is a min hold, so its minimum 3 is used: 10 - 3 = 7.
    EXPECT_FLOAT_EQ(g.GetPoints().at(0).fMaxAmp, 7);
}

TEST(CompositeTraceReplace, ReplacesTheSpanOrTakesOverTheSameName)
{
    CCompositeTrace t("T", 0, TRACETYPE_MEASURED, 0, 0);
    composite_test::Segment(t, 0, 40, {9, 9, 9, 9, 9});
    const std::vector<float> low = {1, 1};
    // The span 10 to 30 is cleared (10, 20 and 30 go) and the two new points take its ends; RBW
    // 120000 is the fixture default.
    t.Replace(2, low.data(), composite_test::Corr({0, 0}), composite_test::Corr({0, 0}),
              composite_test::State(10, 30));
    ExpectPoints(t, {{0, 9, 9, NOVAL, NOVAL, 120000},
                     {10, 1, 1, 0, 0, 120000},
                     {30, 1, 1, 0, 0, 120000},
                     {40, 9, 9, NOVAL, NOVAL, 120000}});

    CCompositeTrace other("Other", 0, TRACETYPE_MEASURED, 0, 0);
    composite_test::Segment(other, 0, 50, {5, 5}, NOVAL, NOVAL, 7000);
    const auto before = Points(t);
    // Replacing with a trace only acts when the names match.
    t.Replace(other); // another name: nothing
    ExpectPoints(t, before);

    CCompositeTrace same("T", 0, TRACETYPE_MEASURED, 0, 0);
    composite_test::Segment(same, 5, 35, {5, 6}, 2, 3, 7000);
    t.Replace(same);
    // The other trace's span 5 to 35 is cleared and its points are put in, while the ranges stay
    // the single 0 to 40.
    ExpectPoints(t, {{0, 9, 9, NOVAL, NOVAL, 120000},
                     {5, 5, 5, 2, 3, 7000},
                     {35, 6, 6, 2, 3, 7000},
                     {40, 9, 9, NOVAL, NOVAL, 120000}});
    EXPECT_EQ(t.GetRanges(), (std::vector<std::pair<double, double>>{{0, 40}}));
}

// A segment's sweeps gathered apart and merged at once make the trace that
// clearing the span and inserting each sweep makes.
TEST(CompositeTraceMergeSegment, SameAsClearingThenInsertingEachSweep)
{
    CCompositeTrace base("T", 0, TRACETYPE_MEASURED, 0, 0);
    composite_test::Segment(base, 0, 40, {9, 2, 9, 2, 9}, 0.5f, 0.25f, 1000);
    composite_test::Segment(base, 50, 60, {3, 3}, NOVAL, NOVAL, 1000);
    const std::vector<std::vector<float>> sweeps = {{1, 5, 12, 1, 3}, {4, 1, 10, 0, 20}};
    using Cleared = std::optional<std::pair<double, double>>;
    // With no span the merge must equal plain inserts; with 10 to 40 it must equal deleting that
    // span first.
    for (const Cleared& cleared : {Cleared(), Cleared({10.0, 40.0})})
    {
        SCOPED_TRACE(cleared ? "cleared" : "merged");
        CCompositeTrace expected(base);
        if (cleared)
            expected.DeleteTracePoints(cleared->first, cleared->second);
        CCompositeTrace swept;
        for (std::size_t i = 0; i < sweeps.size(); ++i)
        {
            const float c = static_cast<float>(i + 1);
            // The corrections differ per sweep, so the result shows which sweep won each point.
            composite_test::Segment(expected, 0, 40, sweeps[i], c, 2 * c, 2000);
            composite_test::Segment(swept, 0, 40, sweeps[i], c, 2 * c, 2000);
        }
        CCompositeTrace merged(base);
        merged.MergeSegment(swept, cleared);
        ExpectPoints(merged, Points(expected));
        EXPECT_EQ(merged.GetRanges(), expected.GetRanges());
        EXPECT_EQ(merged.GetStates().size(), expected.GetStates().size());
    }
}

TEST(CompositeTraceDelete, DeletesInclusiveSpanAndKeepsRanges)
{
    CCompositeTrace t;
    composite_test::Segment(t, 0, 40, {0, 1, 2, 3, 4});
    // Deletion is inclusive: 10, 20 and 30 go, leaving 0 and 40, and the swept range is kept.
    t.DeleteTracePoints(10, 30);
    EXPECT_EQ(t.nGetTotalPoints(), 2u);
    EXPECT_EQ(t.GetRanges(), (std::vector<std::pair<double, double>>{{0, 40}}));
    t.DeleteTracePoints(50, 60);
    // A span that holds no points, or one given in reverse order, deletes nothing.
    t.DeleteTracePoints(30, 10);
    EXPECT_EQ(t.nGetTotalPoints(), 2u);
    t.DeleteTracePoints(-1, 100);
    EXPECT_EQ(t.nGetTotalPoints(), 0u);
}

TEST(CompositeTraceCopy, CopyIsDeepAndSharesNothing)
{
    CCompositeTrace t("T", 0x123456, TRACETYPE_MAX, 1.5, 2.5);
    composite_test::Segment(t, 0, 10, {1, 2}, 0.5f, NOVAL, 1000);
    composite_test::Segment(t, 20, 30, {3, 4}, 0.5f, NOVAL, 2000);
    CCompositeTrace copy(t);
    CCompositeTrace assigned;
    composite_test::Segment(assigned, 100, 200, {7, 7});
    assigned = t;
    for (CCompositeTrace* c : {&copy, &assigned})
    {
        EXPECT_EQ(c->sGetName(), "T");
        EXPECT_EQ(c->GetColor(), 0x123456u);
        EXPECT_EQ(c->eGetType(), TRACETYPE_MAX);
        EXPECT_DOUBLE_EQ(c->dGetNameX(), 1.5);
        EXPECT_DOUBLE_EQ(c->dGetNameY(), 2.5);
        EXPECT_TRUE(c->GetDateTime() == t.GetDateTime());
        ExpectPoints(*c, Points(t));
        EXPECT_EQ(c->GetRanges(), t.GetRanges());
        // The copy's points point at the copy's own states.
        for (const auto& [f, p] : c->GetPoints())
            EXPECT_NE(p.pState, t.GetPoints().at(f).pState);
    }
    composite_test::Segment(copy, 0, 10, {9, 9});
    // Inserting into the copy leaves the source's value at 0 unchanged.
    EXPECT_FLOAT_EQ(t.GetPoints().at(0).fMaxAmp, 1);
}

// --- locking -----------------------------------------------------------------------

TEST(CompositeTraceLock, TracesSharingTheTestLockCombineWithoutDeadlock)
{
    std::shared_mutex lock;
    CCompositeTrace a("A", 0, TRACETYPE_MAX, 0, 0), b("B", 0, TRACETYPE_MAX, 0, 0);
    // Both traces hold the same lock, so operations that read one trace while changing the other
    // run under one lock.
    a.SetLock(&lock);
    b.SetLock(&lock);
    composite_test::Segment(a, 0, 10, {1, 2});
    composite_test::Segment(b, 0, 10, {3, 1});
    a.MaxMinHold(b);
    CCompositeTrace copy(a);
    // A copy takes the source's lock pointer.
    EXPECT_EQ(copy.pGetLock(), &lock);
    copy.SetType(TRACETYPE_AB);
    copy.Subtract(b);
    copy = b;
    b.Replace(a);
    // After the hold, a's maximum at 0 is b's 3.
    EXPECT_FLOAT_EQ(a.fGetAmpAtFreq(0, TRACETYPE_MAX, false), 3);
}

TEST(CompositeTraceLock, ReaderSeesWholeSegmentsWhileAWriterInserts)
{
    std::shared_mutex lock;
    CCompositeTrace t;
    t.SetLock(&lock);
    std::thread writer(
        [&]
        {
            // 200 segments of 10 points each, all at disjoint frequencies.
            for (int s = 0; s < 200; ++s)
                composite_test::Segment(t, s * 100.0, s * 100.0 + 90,
                                        std::vector<float>(10, float(s)));
        });
    std::vector<double> f(64);
    std::vector<float> a(64);
    for (int i = 0; i < 200; ++i)
    {
        t.GetMaxTrace(0, 20000, f.data(), a.data(), 64, INTERPOLATION_LINEAR, true);
        // A count that is always a multiple of 10 shows the reader never sees part of a segment.
        EXPECT_EQ(t.nGetTotalPoints() % 10, 0u);
    }
    writer.join();
    EXPECT_EQ(t.nGetTotalPoints(), 2000u);
}
