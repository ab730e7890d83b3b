#pragma once
// The signals of the signal-list benchmarks and the clock they are measured
// with. Header only.
//
// SpreadSignals(n, lowAmp, highAmp): n new signals (the caller owns them)
// with frequencies spread over 30 MHz to 1 GHz by a fixed seed, a third of
// them in pairs 10 kHz apart, each with a 100 kHz uncertainty (so that they
// are duplicates at 20 %), peak amplitudes uniform in [lowAmp, highAmp).
// ThreadSeconds(): the processor time the calling thread has used.

#include "ordovan/Signal.h"

#include <cstddef>
#include <ctime>
#include <random>
#include <vector>

namespace bench_signals
{
inline std::vector<CSignal*> SpreadSignals(std::size_t n, float lowAmp, float highAmp)
{
    std::mt19937 random(12345);
    std::uniform_real_distribution<double> freq(30e6, 1e9);
    std::uniform_real_distribution<float> amp(lowAmp, highAmp);
    std::vector<CSignal*> signals;
    signals.reserve(n);
    while (signals.size() < n)
    {
        const double f = freq(random);
        auto* signal = new CSignal(f, amp(random));
        signal->SetFreqUncertainty(100e3f);
        signals.push_back(signal);
        if (signals.size() % 3 == 0 && signals.size() < n)
        {
            auto* twin = new CSignal(f + 10e3, amp(random));
            twin->SetFreqUncertainty(100e3f);
            signals.push_back(twin);
        }
    }
    return signals;
}

inline double ThreadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}
} // namespace bench_signals
