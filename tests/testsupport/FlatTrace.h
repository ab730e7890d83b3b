#pragma once
// A measured trace flat at -50 dBm from 100 to 900 MHz in 81 points, named
// and coloured as asked, for tests that need a trace of their own on the
// graph. The caller owns it until it hands it to a test. Header-only.

#include "ordovan/CompositeTrace.h"
#include "support/ReceiverState.h"
#include "support/Trace.h"
#include "units/NoValueMarks.h"

#include <vector>

inline CCompositeTrace* pNewFlatTrace(const char* name, unsigned long colour)
{
    constexpr unsigned int POINTS = 81;
    CReceiverState state;
    state.SetStartFreq(100e6);
    state.SetStopFreq(900e6);
    state.SetSweepStyle(INTERPOLATION_LINEAR);
    state.SetDetector(DETECTOR_PEAK);
    const std::vector<float> amps(POINTS, -50.0f);
    const std::vector<float> none(POINTS, NOVAL);
    const CTrace correction(POINTS, none.data(), 0, 1, INTERPOLATION_LINEAR);
    auto* trace = new CCompositeTrace(name, colour, TRACETYPE_MEASURED, 0.0, 0.0);
    trace->Insert(POINTS, amps.data(), correction, correction, state);
    return trace;
}
