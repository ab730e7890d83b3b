#pragma once
// Shared by the composite-trace tests: segments built from a receiver state
// and correction traces, and a fresh database file a test (TempDatabase).

#include "ordovan/CompositeTrace.h"
#include "support/ReceiverState.h"
#include "support/Trace.h"
#include "testsupport/TempDatabase.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace composite_test
{
// The receiver state of a linear segment from start to stop.
inline CReceiverState State(double start, double stop, float rbw = 120000.0f,
                            DETECTOR detector = DETECTOR_PEAK,
                            INTERPOLATION style = INTERPOLATION_LINEAR)
{
    CReceiverState s;
    s.SetStartFreq(start);
    s.SetStopFreq(stop);
    s.SetSweepStyle(style);
    s.SetRBW(rbw);
    s.SetVBW(rbw * 3);
    s.SetDetector(detector);
    s.SetAttenuation(10.0f);
    s.SetFreqUncertainty(50.0);
    return s;
}

// A correction trace of the values (one bucket each).
inline CTrace Corr(const std::vector<float>& values, double start = 0, double stop = 1)
{
    return CTrace(static_cast<unsigned>(values.size()), values.data(), start, stop,
                  INTERPOLATION_LINEAR);
}

// Inserts a linear segment of amplitudes from start to stop with constant
// corrections c1 and c2.
inline void Segment(CCompositeTrace& t, double start, double stop, const std::vector<float>& amps,
                    float c1 = NOVAL, float c2 = NOVAL, float rbw = 120000.0f,
                    DETECTOR detector = DETECTOR_PEAK)
{
    const std::vector<float> v1(amps.size(), c1), v2(amps.size(), c2);
    t.Insert(static_cast<unsigned>(amps.size()), amps.data(), Corr(v1), Corr(v2),
             State(start, stop, rbw, detector));
}
// Appends one "Trace Points" record: frequency, maximum and minimum max,
// no corrections, state index state.
inline void PutPoint(std::vector<unsigned char>& blob, double f, float max, std::int32_t state)
{
    unsigned char r[32] = {};
    std::memcpy(r, &f, 8);
    std::memcpy(r + 8, &max, 4);
    std::memcpy(r + 12, &max, 4);
    std::memcpy(r + 16, &NOVAL, 4);
    std::memcpy(r + 20, &NOVAL, 4);
    std::memcpy(r + 24, &state, 4);
    blob.insert(blob.end(), r, r + 32);
}
} // namespace composite_test

class CompositeDBFixture : public ::testing::Test, public TempDatabase
{
protected:
    // Creates the file and saves obj into it as its root.
    void SaveNew(CPersists& obj) { TempDatabase::SaveNew(obj, true, false); }
};
