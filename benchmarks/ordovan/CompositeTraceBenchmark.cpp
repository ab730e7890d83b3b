// Composite traces at sweep size: inserting segments of 1,001 points in sweep
// order (10, 100 and 1,000 segments: about 10^4, 10^5 and 10^6 points), the
// amplitude at 10^6 shuffled frequencies, a full GetTrace (one display bucket
// a point) and a peak search over the result.
//
// Insertion is compared with a std::map<double, float> fed the same points
// in the same order with the end hint; the look-up with std::lower_bound over
// the same points in a sorted array, interpolating the amplitude between the
// neighbours as the trace does for an A-B view (amplitude only). Both sides
// run warm, one after the other, medians of five; each ratio is printed
// beside its goal (insertion at most 1.5x, look-up at most 1.2x, for 10^6
// points). Time per point should stay flat from 10^4 to 10^6 points.

#include "benchsupport/PlainDatabase.h"
#include "ordovan/CompositeTrace.h"
#include "ordovan/Signal.h"
#include "support/ReceiverState.h"
#include "support/Trace.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <random>
#include <vector>

namespace
{
constexpr unsigned POINTS = 1001;
constexpr double SPAN = 1000.0; // Hz a segment, 1 Hz a bucket
constexpr double START = 1e6;

// Amplitudes of segment s: a noise floor with a peak every 50 buckets.
std::vector<float> Amplitudes(int s)
{
    std::vector<float> a(POINTS);
    std::uint32_t x = 12345u + static_cast<std::uint32_t>(s) * 7919u;
    for (unsigned i = 0; i < POINTS; ++i)
    {
        x = x * 1664525u + 1013904223u;
        const float noise = static_cast<float>(x >> 24) / 64.0f; // 0 .. 4 dB
        a[i] = -90.0f + noise + (i % 50 == 25 ? 30.0f : 0.0f);
    }
    return a;
}

CReceiverState SegmentState(int s)
{
    CReceiverState r;
    r.SetStartFreq(START + s * SPAN);
    r.SetStopFreq(START + (s + 1) * SPAN);
    r.SetSweepStyle(INTERPOLATION_LINEAR);
    r.SetRBW(9000.0f);
    r.SetDetector(DETECTOR_PEAK);
    return r;
}

struct Segments
{
    explicit Segments(int n)
        : c1(POINTS, nullptr, 0, 1, INTERPOLATION_LINEAR),
          c2(POINTS, nullptr, 0, 1, INTERPOLATION_LINEAR)
    {
        for (unsigned i = 0; i < POINTS; ++i)
        {
            c1[i] = 1.5f;
            c2[i] = 20.0f;
        }
        for (int s = 0; s < n; ++s)
        {
            amps.push_back(Amplitudes(s));
            states.push_back(SegmentState(s));
        }
    }
    void InsertInto(CCompositeTrace& t) const
    {
        for (std::size_t s = 0; s < amps.size(); ++s)
            t.Insert(POINTS, amps[s].data(), c1, c2, states[s]);
    }
    std::vector<std::vector<float>> amps;
    std::vector<CReceiverState> states;
    CTrace c1, c2;
};

constexpr double INSERT_GOAL = 1.5;
constexpr double LOOKUP_GOAL = 1.2;
constexpr std::size_t LOOKUPS = 1000000;

// The same points, in the same order, into a map of frequency to amplitude
// with the end hint (a point already there is kept, as the trace keeps its
// point and merges).
std::size_t MapInsert(const Segments& seg, std::map<double, float>& m)
{
    const double step = SPAN / (POINTS - 1);
    for (std::size_t s = 0; s < seg.amps.size(); ++s)
    {
        double f = seg.states[s].dGetStartFreq();
        for (unsigned i = 0; i < POINTS; ++i)
        {
            if (i > 0)
                f += step; // by repeated addition, as the trace steps
            m.emplace_hint(m.end(), f, seg.amps[s][i]);
        }
    }
    return m.size();
}

void BM_CompositeInsert(benchmark::State& state)
{
    const Segments seg(static_cast<int>(state.range(0)));
    std::size_t points = 0;
    for (auto _ : state)
    {
        const plain::Medians m = plain::Compare(
            [&]
            {
                auto t = std::make_unique<CCompositeTrace>("Bench", 0, TRACETYPE_MEASURED, 0, 0);
                const double seconds = plain::Seconds([&] { seg.InsertInto(*t); });
                points = t->nGetTotalPoints();
                return seconds; // the trace is freed outside the measured time
            },
            [&]
            {
                std::map<double, float> m;
                std::size_t n = 0;
                const double seconds = plain::Seconds([&] { n = MapInsert(seg, m); });
                if (n != points)
                    state.SkipWithError("the map holds other points");
                return seconds;
            });
        state.SetIterationTime(m.measured);
        plain::Report(state, m, "map", INSERT_GOAL);
        state.counters["ns_per_point"] = m.measured / static_cast<double>(points) * 1e9;
    }
    state.counters["points"] = static_cast<double>(points);
}

// The amplitude between the neighbours of f, as the trace interpolates it.
float Interpolated(const std::vector<std::pair<double, float>>& points, double f)
{
    auto above =
        std::lower_bound(points.begin(), points.end(), f,
                         [](const std::pair<double, float>& p, double x) { return p.first < x; });
    if (above == points.end())
        return NOVAL;
    if (above->first == f)
        return above->second;
    if (above == points.begin())
        return NOVAL;
    const auto below = std::prev(above);
    return static_cast<float>(below->second + (static_cast<double>(above->second) - below->second) *
                                                  (f - below->first) /
                                                  (above->first - below->first));
}

void BM_CompositeLookUp(benchmark::State& state)
{
    const Segments seg(static_cast<int>(state.range(0)));
    CCompositeTrace t("Bench", 0, TRACETYPE_AB, 0, 0);
    seg.InsertInto(t);
    std::vector<std::pair<double, float>> sorted;
    for (const auto& [f, p] : t.GetPoints())
        sorted.emplace_back(f, p.fMaxAmp);
    // Frequencies all over the trace, mostly between points, shuffled.
    std::mt19937_64 random(4711);
    std::uniform_real_distribution<double> within(t.dGetStartFreq(), t.dGetStopFreq());
    std::vector<double> queries(LOOKUPS);
    for (double& f : queries)
        f = within(random);
    for (std::size_t i = 0; i < queries.size(); i += 7)
        queries[i] = sorted[i % sorted.size()].first; // some at a point
    std::shuffle(queries.begin(), queries.end(), random);

    for (auto _ : state)
    {
        double traceSum = 0, plainSum = 0;
        const plain::Medians m = plain::Compare(
            [&]
            {
                double sum = 0;
                const double seconds = plain::Seconds(
                    [&]
                    {
                        for (const double f : queries)
                            sum += t.fGetAmpAtFreq(f, TRACETYPE_AB, false);
                    });
                traceSum = sum;
                return seconds;
            },
            [&]
            {
                double sum = 0;
                const double seconds = plain::Seconds(
                    [&]
                    {
                        for (const double f : queries)
                            sum += Interpolated(sorted, f);
                    });
                plainSum = sum;
                return seconds;
            });
        if (traceSum != plainSum)
            state.SkipWithError("the trace interpolates otherwise");
        state.SetIterationTime(m.measured);
        plain::Report(state, m, "lower_bound", LOOKUP_GOAL);
        state.counters["ns_per_lookup"] = m.measured / static_cast<double>(LOOKUPS) * 1e9;
    }
    state.counters["points"] = static_cast<double>(sorted.size());
}

void BM_CompositeGetTrace(benchmark::State& state)
{
    const Segments seg(static_cast<int>(state.range(0)));
    CCompositeTrace t("Bench", 0, TRACETYPE_MEASURED, 0, 0);
    seg.InsertInto(t);
    const unsigned n = t.nGetTotalPoints();
    std::vector<double> f(n);
    std::vector<float> a(n);
    for (auto _ : state)
    {
        t.GetMaxTrace(t.dGetStartFreq(), t.dGetStopFreq(), f.data(), a.data(), n,
                      INTERPOLATION_LINEAR, true);
        benchmark::DoNotOptimize(a.data());
    }
    state.SetComplexityN(n);
    state.counters["points"] = n;
    state.counters["s_per_point"] =
        benchmark::Counter(static_cast<double>(n) * state.iterations(),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_CompositeFindPeaks(benchmark::State& state)
{
    const Segments seg(static_cast<int>(state.range(0)));
    CCompositeTrace t("Bench", 0, TRACETYPE_MEASURED, 0, 0);
    seg.InsertInto(t);
    const unsigned n = t.nGetTotalPoints();
    std::size_t peaks = 0;
    for (auto _ : state)
    {
        std::vector<CSignal*> out;
        t.FindPeaks(nullptr, out, 6.0, [](double) { return -75.0f; });
        peaks = out.size();
        state.PauseTiming();
        for (CSignal* s : out)
            delete s;
        state.ResumeTiming();
    }
    state.SetComplexityN(n);
    state.counters["points"] = n;
    state.counters["peaks"] = static_cast<double>(peaks);
    state.counters["s_per_point"] =
        benchmark::Counter(static_cast<double>(n) * state.iterations(),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
} // namespace

// 10, 100 and 1,000 segments: about 10^4, 10^5 and 10^6 points; the fitted
// growth (BigO) is printed after GetTrace and FindPeaks, insertion shows its
// time per point. The look-up runs on 10^6 points.
BENCHMARK(BM_CompositeInsert)
    ->Arg(10)
    ->Arg(100)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseManualTime();
BENCHMARK(BM_CompositeLookUp)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseManualTime();
BENCHMARK(BM_CompositeGetTrace)
    ->Arg(10)
    ->Arg(100)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();
BENCHMARK(BM_CompositeFindPeaks)
    ->Arg(10)
    ->Arg(100)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();
