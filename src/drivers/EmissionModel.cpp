/*
 * Computes what the simulated receiver reads from the configured spectrum. A reading adds, in
 * milliwatts, the noise floor of the bandwidth and each nearby emitter's level for the chosen
 * detector, less the Gaussian filter loss at the emitter's distance from the reading's frequency
 * range. The constructor sorts the emitters once, so dLevelOver can start with a binary search and
 * stop at the first emitter past its reach. Trace splits a span into one bucket per point and
 * reads each bucket with dLevelOver. pStrongestIn and dHighestPeak find the strongest emitter in a
 * range.
 */
#include "drivers/EmissionModel.h"

#include <algorithm>
#include <cmath>

namespace
{
// Emitters farther than this many bandwidths from a reading are left out:
// the filter takes them down by 3 dB * (2 * 6)^2 = 432 dB.
constexpr double REACH_IN_RBW = 6.0;

double LevelOf(const SimulatedEmitter& e, SimDetector detector)
{
    // Peak is also the fallback: a detector value outside the three cases leaves the switch and
    // returns fPeak.
    switch (detector)
    {
    case SimDetector::QuasiPeak:
        return e.fQuasiPeak;
    case SimDetector::Average:
        return e.fAverage;
    case SimDetector::Peak:
        break;
    }
    return e.fPeak;
}

// Attenuation in dB of the Gaussian filter at an offset from its centre.
double FilterLoss(double offset, double rbw)
{
    // x is the offset in half-bandwidths, so the loss is 3.01 dB times x squared: about 3 dB at
    // rbw / 2 and about 12 dB at rbw.
    double x = 2.0 * offset / rbw;
    return 10.0 * std::log10(2.0) * x * x;
}

double ToMilliwatts(double dbm)
{
    return std::pow(10.0, dbm / 10.0);
}
} // namespace

CEmissionModel::CEmissionModel(double noiseDensity, std::vector<SimulatedEmitter> emitters)
    : m_dNoiseDensity(noiseDensity), m_emitters(std::move(emitters))
{
    // The lower_bound in dLevelOver needs this order by frequency; the stable sort keeps file
    // order among emitters of equal frequency.
    std::stable_sort(m_emitters.begin(), m_emitters.end(),
                     [](const SimulatedEmitter& a, const SimulatedEmitter& b)
                     { return a.dFreq < b.dFreq; });
}

double CEmissionModel::dNoiseFloor(double rbw) const
{
    // Example: a density of -164 dBm/Hz with a 120 kHz RBW gives -164 + 50.8, about -113.2 dBm.
    return m_dNoiseDensity + 10.0 * std::log10(rbw);
}

double CEmissionModel::dLevelAt(double freq, double rbw, SimDetector detector) const
{
    return dLevelOver(freq, freq, rbw, detector);
}

double CEmissionModel::dLevelOver(double lo, double hi, double rbw, SimDetector detector) const
{
    if (lo > hi)
        std::swap(lo, hi);
    const double reach = REACH_IN_RBW * rbw;
    auto first = std::lower_bound(m_emitters.begin(), m_emitters.end(), lo - reach,
                                  [](const SimulatedEmitter& e, double f) { return e.dFreq < f; });
    // Powers add in milliwatts, not in dB. A -40 dBm emitter over a -113 dBm floor still reads
    // about -40 dBm, and two equal emitters read 3 dB above either one.
    double power = ToMilliwatts(dNoiseFloor(rbw));
    for (auto it = first; it != m_emitters.end() && it->dFreq <= hi + reach; ++it)
    {
        // The closest the bucket comes to the emitter.
        double offset = it->dFreq < lo ? lo - it->dFreq : (it->dFreq > hi ? it->dFreq - hi : 0.0);
        power += ToMilliwatts(LevelOf(*it, detector) - FilterLoss(offset, rbw));
    }
    return 10.0 * std::log10(power);
}

std::vector<double> CEmissionModel::Frequencies(double start, double stop, unsigned int points,
                                                INTERPOLATION scale)
{
    std::vector<double> freqs(points);
    for (unsigned int i = 0; i < points; ++i)
        freqs[i] = points == 1 ? start : dGetFreqAtBkt(start, stop, points, scale, i);
    return freqs;
}

std::vector<float> CEmissionModel::Trace(double start, double stop, unsigned int points,
                                         INTERPOLATION scale, double rbw,
                                         SimDetector detector) const
{
    std::vector<float> levels(points);
    const std::vector<double> freqs = Frequencies(start, stop, points, scale);

    // Bucket edges lie half-way between neighbouring points (geometrically
    // on a log scale); the outer buckets end at start and stop.
    auto edge = [&](unsigned int i) // between point i - 1 and point i
    {
        if (scale == INTERPOLATION_LINEAR || freqs[i - 1] <= 0.0)
            return 0.5 * (freqs[i - 1] + freqs[i]);
        return std::sqrt(freqs[i - 1] * freqs[i]);
    };
    for (unsigned int i = 0; i < points; ++i)
    {
        double lo = i == 0 ? start : edge(i);
        double hi = i + 1 == points ? stop : edge(i + 1);
        levels[i] = static_cast<float>(dLevelOver(lo, hi, rbw, detector));
    }
    return levels;
}

const SimulatedEmitter* CEmissionModel::pStrongestIn(double lo, double hi) const
{
    const SimulatedEmitter* best = nullptr;
    // The strict greater-than keeps the earlier emitter when peaks are equal; because the list is
    // sorted, that is the lower frequency.
    for (const SimulatedEmitter& e : m_emitters)
        if (e.dFreq >= lo && e.dFreq <= hi && (!best || e.fPeak > best->fPeak))
            best = &e;
    return best;
}

double CEmissionModel::dHighestPeak(double lo, double hi, double rbw) const
{
    double level = dNoiseFloor(rbw);
    if (const SimulatedEmitter* e = pStrongestIn(lo, hi))
        level = std::max(level, dLevelAt(e->dFreq, rbw, SimDetector::Peak));
    return level;
}
