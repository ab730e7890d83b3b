#pragma once
// CEmissionModel: the deterministic spectrum of the simulated equipment under
// test as a receiver sees it: a flat noise floor plus a list of emitters,
// each with its peak, quasi-peak and average level.
//
// A reading with resolution bandwidth RBW is the power sum of the noise
// floor (the noise density plus 10 log10 RBW) and of every emitter seen
// through a Gaussian filter of that bandwidth (3 dB down at RBW / 2 from the
// emitter; emitters farther than a few bandwidths are left out, their share
// being hundreds of dB down). The detector chooses which of the emitter's
// three levels is seen; the noise floor is the same for all three, so peak
// >= quasi-peak >= average holds for every reading.
//
// A trace point stands for a bucket of frequencies (half-way to its
// neighbours) and reads the highest response inside it, as a swept receiver's
// detector does, so an emitter narrower than the point spacing still shows.
//
// The emitters are kept sorted by frequency, and a reading looks only at
// those within reach (binary search). Immutable after construction: any
// thread may read it.

#include "drivers/SimulatorConfig.h"
#include "toolwell/FreqBuckets.h"

#include <vector>

enum class SimDetector
{
    Peak,
    QuasiPeak,
    Average
};

class CEmissionModel
{
public:
    CEmissionModel(double noiseDensity, std::vector<SimulatedEmitter> emitters);

    // The noise floor in dBm with the resolution bandwidth rbw (Hz).
    double dNoiseFloor(double rbw) const;
    // The level in dBm a detector reads at freq.
    double dLevelAt(double freq, double rbw, SimDetector detector) const;
    // The highest level in dBm a detector reads anywhere in lo..hi.
    double dLevelOver(double lo, double hi, double rbw, SimDetector detector) const;
    // The frequencies of the points of a trace from start to stop on the
    // scale (bucket 0 at start, the last at stop; one point at start).
    static std::vector<double> Frequencies(double start, double stop, unsigned int points,
                                           INTERPOLATION scale);
    // The levels of a trace of points from start to stop on the scale.
    std::vector<float> Trace(double start, double stop, unsigned int points, INTERPOLATION scale,
                             double rbw, SimDetector detector) const;
    // The emitter with the highest peak in lo..hi, or null.
    const SimulatedEmitter* pStrongestIn(double lo, double hi) const;
    // The highest peak level in dBm anywhere in lo..hi (the noise floor
    // where no emitter is).
    double dHighestPeak(double lo, double hi, double rbw) const;

private:
    double m_dNoiseDensity;
    std::vector<SimulatedEmitter> m_emitters;
};
