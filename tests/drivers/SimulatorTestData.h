/*
 * Shared simulator test data: an INI text configuring the simulator with four emitters, a table of
 * the levels tests should expect from them, and helpers for the noise floor and a sweep state. The
 * table follows the INI section order, so an index into EMITTERS matches the emitter's section
 * number minus one.
 */
#pragma once
// What the simulator tests share: the simulated equipment's emitters and a
// state record over a span with every automatic setting on.

#include "korbelhost/ReceiverRecords.h"
#include "toolwell/FreqBuckets.h"

#include <cmath>

namespace sim_test
{
// No delays; four emitters, one in each measurement band up to 1 GHz.
inline constexpr const char* EMITTERS_INI = "[Simulator]\n"
                                            "Time Scale=0\n"
                                            "Noise Density=-164\n"
                                            "Serial Number=SIM-42\n"
                                            "[Emitter 1]\n"
                                            "Frequency=100000000\n"
                                            "Peak=-40\n"
                                            "Quasi-peak=-46\n"
                                            "Average=-58\n"
                                            "[Emitter 2]\n"
                                            "Frequency=300000000\n"
                                            "Peak=-50\n"
                                            "[Emitter 3]\n"
                                            "Frequency=10000000\n"
                                            "Peak=-60\n"
                                            "Quasi-peak=-65\n"
                                            "Average=-70\n"
                                            "[Emitter 4]\n"
                                            "Frequency=50000\n"
                                            "Peak=-80\n"
                                            "Quasi-peak=-85\n"
                                            "Average=-90\n";

// One emitter's frequency and its expected level under each detector.
struct Emitter
{
    double freq;
    float peak;
    float quasiPeak;
    float average;
};
// Emitter 2's section gives only a peak, yet the table expects -50 under all three detectors.
inline constexpr Emitter EMITTERS[] = {{100e6, -40.0f, -46.0f, -58.0f},
                                       {300e6, -50.0f, -50.0f, -50.0f},
                                       {10e6, -60.0f, -65.0f, -70.0f},
                                       {50e3, -80.0f, -85.0f, -90.0f}};

// Adds the bandwidth in decibels to the density; e.g. rbw 120e3 gives -164 + 50.79 = -113.21. The
// default matches the INI's Noise Density. A zero rbw yields -infinity and a negative one NaN.
inline double NoiseFloor(double rbw, double density = -164.0)
{
    return density + 10.0 * std::log10(rbw);
}

// Fills only start, stop, detector and a linear sweep style; every other field stays as
// constructed.
inline __MIDL_IEMIReceiver_0004 State(double start, double stop, DETECTOR detector = DETECTOR_PEAK)
{
    __MIDL_IEMIReceiver_0004 state;
    state.dStartFreq = start;
    state.dStopFreq = stop;
    state.eDetector = detector;
    state.eSweepStyle = INTERPOLATION_LINEAR;
    return state;
}
} // namespace sim_test
