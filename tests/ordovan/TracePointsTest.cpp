// The flat point store of composite traces against an ordered map doing the
// same: runs merged at the end, in the middle, on the same grid and on
// another one, with repeated frequencies, and spans erased, across many
// blocks; segments whose buckets do not ascend, and stored points out of
// order.

#include "CompositeFixture.h"

#include "ordovan/TracePoints.h"

#include <iterator>
#include <limits>
#include <map>
#include <random>
#include <vector>

namespace
{
// A run merges value i into the point at freqs[i]: the maximum sums the
// values, the minimum counts the merges.
struct PointRun
{
    std::vector<double> freqs;
    std::vector<float> values;
};

using Model = std::map<double, TRACEPOINT>;

// Mirrors every merge into the model and checks through the callback that the store reports a
// point as existing exactly when the model already had that frequency. For example, values 5 then
// 7 at one frequency leave max 12 and min 2 in both.
void Merge(CTracePoints& store, Model& model, const PointRun& run)
{
    store.MergeRun(run.freqs.data(), run.freqs.size(),
                   [&](std::size_t i, TRACEPOINT& p, bool existed)
                   {
                       auto [it, added] = model.try_emplace(run.freqs[i]);
                       ASSERT_EQ(existed, !added) << run.freqs[i];
                       if (existed)
                       {
                           p.fMaxAmp += run.values[i];
                           p.fMinAmp += 1;
                       }
                       else
                       {
                           p.fMaxAmp = run.values[i];
                           p.fMinAmp = 1;
                       }
                       // Copies the store's point into the model, so later comparisons see the
                       // store's result.
                       it->second = p;
                   });
}

void Erase(CTracePoints& store, Model& model, double lo, double hi)
{
    // The store gets every span, even an inverted one. The model erases only when hi >= lo, with
    // both ends included, so an inverted span must leave the store unchanged.
    store.Erase(lo, hi);
    if (hi >= lo)
        model.erase(model.lower_bound(lo), model.upper_bound(hi));
}

// Contents both ways, and searches and counts at random places.
void ExpectSame(const CTracePoints& store, const Model& model, std::mt19937& random)
{
    ASSERT_EQ(store.size(), model.size());
    std::vector<double> keys;
    keys.reserve(model.size());
    auto m = model.begin();
    // Walks store and model in step and records the keys, so later queries can land on exact
    // stored frequencies.
    for (auto it = store.begin(); it != store.end(); ++it, ++m)
    {
        keys.push_back(m->first);
        ASSERT_EQ(it.freq(), m->first);
        ASSERT_EQ(it.point().fMaxAmp, m->second.fMaxAmp);
        ASSERT_EQ(it.point().fMinAmp, m->second.fMinAmp);
    }
    auto r = model.rbegin();
    // Walks back from end to check that decrementing visits the keys in reverse order.
    for (auto it = store.end(); it != store.begin(); ++r)
        ASSERT_EQ((--it).freq(), r->first);
    if (model.empty())
        return;
    ASSERT_EQ(store.dFirstFreq(), model.begin()->first);
    ASSERT_EQ(store.dLastFreq(), model.rbegin()->first);
    // Query points reach 10 beyond both ends, so bounds outside the stored range are covered.
    std::uniform_real_distribution<double> at(model.begin()->first - 10,
                                              model.rbegin()->first + 10);
    for (int q = 0; q < 200; ++q)
    {
        double a = at(random), b = at(random);
        // Every third query starts at a stored key, so find must hit and lower_bound must land on
        // that key exactly.
        if (q % 3 == 0)
            a = keys[random() % keys.size()];
        if (b < a)
            std::swap(a, b);
        const auto lo = store.lower_bound(a);
        const auto hi = store.upper_bound(b);
        const auto mlo = model.lower_bound(a);
        const auto mhi = model.upper_bound(b);
        ASSERT_EQ(lo == store.end(), mlo == model.end());
        if (mlo != model.end())
        {
            ASSERT_EQ(lo.freq(), mlo->first);
        }
        ASSERT_EQ(hi == store.end(), mhi == model.end());
        if (mhi != model.end())
        {
            ASSERT_EQ(hi.freq(), mhi->first);
        }
        // Count over the iterator pair must equal the number of model keys from a to b, both ends
        // included.
        ASSERT_EQ(store.Count(lo, hi), static_cast<std::size_t>(std::distance(mlo, mhi)));
        ASSERT_EQ(store.find(a) != store.end(), model.count(a) == 1);
    }
}

// A run of n frequencies from start in steps, each repeated `repeat` times.
PointRun Grid(double start, double step, std::size_t n, std::size_t repeat = 1)
{
    // Values count the pushed entries modulo 97. Grid(0, 1, 2, 2) gives frequencies 0, 0, 1, 1
    // with values 1, 2, 3, 4.
    PointRun run;
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t k = 0; k < repeat; ++k)
        {
            run.freqs.push_back(start + static_cast<double>(i) * step);
            run.values.push_back(static_cast<float>(run.freqs.size() % 97));
        }
    return run;
}

TEST(TracePoints, MergesAndErasesAsAnOrderedMapWould)
{
    // The block size, used to size erase spans and refills so they cross block boundaries.
    const std::size_t B = CTracePoints::BLOCK;
    struct Step
    {
        PointRun run;           // merged when not empty
        // The defaults put hi at -1, below lo at 0, so a step carrying only a run erases nothing.
        double lo = 0, hi = -1; // erased when lo <= hi
    };
    // Twelve runs of 1001 unit steps starting at 1000*s, so run s ends at 1000*(s+1), the first
    // frequency of run s+1.
    auto sweptUpwards = [&]
    {
        std::vector<Step> steps;
        for (int s = 0; s < 12; ++s)
            steps.push_back({Grid(1000.0 * s, 1.0, 1001)});
        return steps;
    };
    auto random = [&](unsigned seed)
    {
        std::mt19937 r(seed);
        std::vector<Step> steps;
        for (int s = 0; s < 40; ++s)
        {
            // Every seventh step erases a span up to 2999 wide that starts below 12000.
            if (s % 7 == 6)
            {
                const double lo = static_cast<double>(r() % 12000);
                steps.push_back({PointRun{}, lo, lo + static_cast<double>(r() % 3000)});
                continue;
            }
            // Starts land on quarter offsets, with steps of 0.5 to 3.5 and 1 to 2000 points, each
            // repeated once or twice.
            const double start = static_cast<double>(r() % 12000) + 0.25 * (r() % 4);
            steps.push_back({Grid(start, 0.5 + (r() % 4), 1 + r() % 2000, 1 + r() % 2)});
        }
        return steps;
    };
    const struct
    {
        const char* name;
        std::vector<Step> steps;
    } cases[] = {
        {"swept upwards, segments sharing their edges", sweptUpwards()},
        {"swept twice on the same grid",
         [&]
         {
             // Merging the same grid a second time makes every point an existing one.
             auto steps = sweptUpwards();
             auto again = sweptUpwards();
             steps.insert(steps.end(), again.begin(), again.end());
             return steps;
         }()},
        {"another grid through every block",
         [&]
         {
             auto steps = sweptUpwards();
             // An offset of 0.5 and a step of 0.75 over 1334 points reach 1000*s+1000.25,
             // interleaving with the unit grid through every block.
             for (int s = 0; s < 12; ++s)
                 steps.push_back({Grid(1000.0 * s + 0.5, 0.75, 1334)});
             return steps;
         }()},
        {"swept downwards by segments, repeated frequencies",
         [&]
         {
             std::vector<Step> steps;
             // Runs go from s = 12 down to 0, each 701 unit steps from 700*s and repeated 1 to 3
             // times. Runs thus arrive below what is stored, and frequencies repeat within a run.
             for (int s = 12; s >= 0; --s)
                 steps.push_back({Grid(700.0 * s, 1.0, 701, s % 3 + 1)});
             return steps;
         }()},
        {"blocks emptied and refilled",
         [&]
         {
             auto steps = sweptUpwards();
             // Erases three blocks past 1000, then a span crossing the first frequency. It refills
             // from 999.5, erases from 9000 past the end, and refills with half steps.
             steps.push_back({PointRun{}, 1000.0, 1000.0 + 3.0 * B});
             steps.push_back({PointRun{}, -5.0, 10.0});
             steps.push_back({Grid(999.5, 1.0, 2 * B)});
             steps.push_back({PointRun{}, 9000.0, 1e9});
             steps.push_back({Grid(8999.0, 0.5, 3 * B)});
             return steps;
         }()},
        {"random runs and spans, seed 1", random(1)},
        {"random runs and spans, seed 2", random(2)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CTracePoints store;
        Model model;
        // Every case uses the same query seed, so failures repeat.
        std::mt19937 queries(7);
        for (const Step& step : c.steps)
        {
            if (!step.run.freqs.empty())
                Merge(store, model, step.run);
            if (step.lo <= step.hi)
                Erase(store, model, step.lo, step.hi);
            ExpectSame(store, model, queries);
            // An ASSERT inside a helper only returns from that helper, so the test stops here once
            // one has failed.
            if (HasFatalFailure())
                return;
        }
    }
}

TEST(TracePoints, PointsAppendedAreFoundInEveryBlock)
{
    // Three blocks plus 17 points, so the last block is partial.
    const PointRun run = Grid(-50.0, 0.5, 3 * CTracePoints::BLOCK + 17);
    std::vector<TRACEPOINT> points(run.freqs.size());
    Model model;
    for (std::size_t i = 0; i < points.size(); ++i)
    {
        points[i].fMaxAmp = run.values[i];
        model[run.freqs[i]] = points[i];
    }
    CTracePoints store;
    // PushBack appends in ascending order without going through a merge.
    for (std::size_t i = 0; i < points.size(); ++i)
        store.PushBack(run.freqs[i], points[i]);
    std::mt19937 queries(3);
    ExpectSame(store, model, queries);
    // Quarter steps from -100 to 149.75 partly meet the appended half-step points and partly fall
    // before them.
    Merge(store, model, Grid(-100.0, 0.25, 1000));
    ExpectSame(store, model, queries);
}

// Buckets whose frequencies do not ascend merge as if taken one by one.
TEST(CompositeTraceMerge, SegmentsInAnyOrderMergeBucketByBucket)
{
    const struct
    {
        const char* name;
        double start, stop;
        std::vector<float> amps;
        std::vector<std::pair<double, std::pair<float, float>>> expected; // f -> max, min
    } cases[] = {
        {"descending", 30, 10, {5, 6, 7}, {{10, {7, 7}}, {20, {6, 1}}, {30, {5, 5}}}},
        {"one frequency thrice", 20, 20, {3, 9, -4}, {{20, {9, -4}}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CCompositeTrace t;
        // Stores a point at 20 with amplitude 1 before each case's segment.
        composite_test::Segment(t, 20, 20, {1}); // a point the segment meets
        // The expected values imply buckets spread evenly from start to stop. Descending from 30
        // to 10 puts 5 at 30, 6 at 20 and 7 at 10, and at 20 the stored 1 stays the minimum. In
        // the second case 1, 3, 9 and -4 at 20 leave max 9 and min -4.
        composite_test::Segment(t, c.start, c.stop, c.amps);
        const auto points = t.GetPoints();
        ASSERT_EQ(points.size(), c.expected.size());
        for (const auto& [f, maxMin] : c.expected)
        {
            ASSERT_EQ(points.count(f), 1u) << f;
            EXPECT_FLOAT_EQ(points.at(f).fMaxAmp, maxMin.first) << f;
            EXPECT_FLOAT_EQ(points.at(f).fMinAmp, maxMin.second) << f;
        }
    }
}

using TracePointsDB = CompositeDBFixture;

// A stored points block out of order (another writer's, or damaged) reads
// by frequency; of two records of one frequency the first counts; a
// frequency that is not a number is left out.
TEST_F(TracePointsDB, StoredPointsOutOfOrderAreReadByFrequency)
{
    CCompositeTrace t("T", 0, TRACETYPE_MEASURED, 0, 0);
    composite_test::Segment(t, 10, 20, {1, 2});
    // Saves the trace, so a stored row exists whose points blob can be overwritten.
    SaveNew(t);

    std::vector<unsigned char> image;
    auto put = [&](double f, float max) { composite_test::PutPoint(image, f, max, -1); };
    // Records go in the order 30, 10, NaN, 30, 20, with minimum -1 each.
    put(30.0, 3.0f);
    put(10.0, 1.0f);
    put(std::numeric_limits<double>::quiet_NaN(), 9.0f);
    put(30.0, 4.0f);
    put(20.0, 2.0f);
    Sql("UPDATE \"CCompositeTrace\" SET \"Trace Points\" = ?", &image);

    CCompositeTrace back;
    EXPECT_EQ(Load(back), "");
    const auto got = back.GetPoints();
    // The NaN record is dropped, and the second record at 30 (value 4) loses to the first (value
    // 3).
    ASSERT_EQ(got.size(), 3u);
    EXPECT_FLOAT_EQ(got.at(10.0).fMaxAmp, 1.0f);
    EXPECT_FLOAT_EQ(got.at(20.0).fMaxAmp, 2.0f);
    EXPECT_FLOAT_EQ(got.at(30.0).fMaxAmp, 3.0f);
    // Start and stop follow the smallest and largest frequencies read, not the record order.
    EXPECT_EQ(back.dGetStartFreq(), 10.0);
    EXPECT_EQ(back.dGetStopFreq(), 30.0);
}
} // namespace
