// Composite traces at sweep size: inserting segments of 1,001 points (100
// segments: about 10^5 points, 1,000 segments: about 10^6), a full GetTrace
// (one display bucket a point) and a peak search over the result. The
// insertion also times a plain std::map insertion of the same points
// (outside the measured time) and reports the ratio as the counter "x_map".
// Time per point should stay flat from 10^5 to 10^6 points.

#include "ordovan/CompositeTrace.h"
#include "ordovan/Signal.h"
#include "support/ReceiverState.h"
#include "support/Trace.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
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

// The same points into a plain map of frequency to point.
double MapInsertSeconds(const Segments& seg)
{
    const auto t0 = std::chrono::steady_clock::now();
    std::map<double, TRACEPOINT> m;
    for (std::size_t s = 0; s < seg.amps.size(); ++s)
    {
        double f = seg.states[s].dGetStartFreq();
        const double step = SPAN / (POINTS - 1);
        for (unsigned i = 0; i < POINTS; ++i, f += step)
        {
            const float a = seg.amps[s][i];
            m[f] = TRACEPOINT{a, a, 1.5f, 20.0f, nullptr};
        }
    }
    benchmark::DoNotOptimize(m.size());
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void BM_CompositeInsert(benchmark::State& state)
{
    const Segments seg(static_cast<int>(state.range(0)));
    std::size_t points = 0;
    double seconds = 0;
    for (auto _ : state)
    {
        const auto t0 = std::chrono::steady_clock::now();
        {
            CCompositeTrace t("Bench", 0, TRACETYPE_MEASURED, 0, 0);
            seg.InsertInto(t);
            points = t.nGetTotalPoints();
            seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            state.PauseTiming(); // the trace is freed outside the measured time
        }
        state.ResumeTiming();
    }
    const double mapSeconds = MapInsertSeconds(seg); // after the loop: not measured
    state.SetComplexityN(static_cast<benchmark::IterationCount>(points));
    state.counters["points"] = static_cast<double>(points);
    state.counters["ns_per_point"] = seconds / state.iterations() / points * 1e9;
    state.counters["map_ns_per_point"] = mapSeconds / points * 1e9;
    state.counters["x_map"] = seconds / state.iterations() / mapSeconds;
}

void BM_CompositeMapInsert(benchmark::State& state)
{
    const Segments seg(static_cast<int>(state.range(0)));
    for (auto _ : state)
    {
        std::map<double, TRACEPOINT> m;
        for (std::size_t s = 0; s < seg.amps.size(); ++s)
        {
            double f = seg.states[s].dGetStartFreq();
            for (unsigned i = 0; i < POINTS; ++i, f += SPAN / (POINTS - 1))
                m[f] = TRACEPOINT{seg.amps[s][i], seg.amps[s][i], 1.5f, 20.0f, nullptr};
        }
        benchmark::DoNotOptimize(m.size());
        state.SetComplexityN(static_cast<benchmark::IterationCount>(m.size()));
        state.PauseTiming();
        m.clear();
        state.ResumeTiming();
    }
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
// growth (BigO) is printed after each family.
BENCHMARK(BM_CompositeInsert)
    ->Arg(10)
    ->Arg(100)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();
BENCHMARK(BM_CompositeMapInsert)
    ->Arg(10)
    ->Arg(100)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();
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
