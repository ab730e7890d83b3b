#pragma once
// Tests made of swept composite traces for the benchmarks of test files:
// a trace as a sweep leaves it, and a test opened as the program opens it.
// Header only, for the benchmarks that link the test session's library.

#include "ordovan/CompositeTrace.h"
#include "ordovan/Session.h"
#include "persist/DB.h"
#include "support/ReceiverState.h"
#include "support/Trace.h"

#include <memory>
#include <random>
#include <string>
#include <vector>

namespace swept
{
// Trace n + 1 of a test ("Trace <n + 1>"): points amplitudes of noise
// between -95 and -60 dBm over 30 MHz to 1 GHz, with two flat corrections
// and one receiver state. The caller owns it.
inline CCompositeTrace* MakeTrace(int n, unsigned points)
{
    auto* trace = new CCompositeTrace(CString::Formatted("Trace %d", n + 1),
                                      0x00FF00u + static_cast<unsigned long>(n), TRACETYPE_MEASURED,
                                      0.0, 0.0);
    CTrace c1(points, nullptr, 0, 1, INTERPOLATION_LINEAR);
    CTrace c2(points, nullptr, 0, 1, INTERPOLATION_LINEAR);
    std::vector<float> amps(points);
    std::mt19937 random(static_cast<unsigned>(n) + 1);
    std::uniform_real_distribution<float> noise(-95.0f, -60.0f);
    for (unsigned i = 0; i < points; ++i)
    {
        amps[i] = noise(random);
        c1[i] = 1.5f;
        c2[i] = 20.0f;
    }
    CReceiverState state;
    state.SetStartFreq(30e6);
    state.SetStopFreq(1e9);
    state.SetSweepStyle(INTERPOLATION_LOG);
    state.SetRBW(120e3f);
    state.SetDetector(DETECTOR_PEAK);
    trace->Insert(points, amps.data(), c1, c2, state);
    return trace;
}

// Opens the test at path as the program does: restored in full, its root
// locked. The database stays open.
inline std::unique_ptr<CSession> OpenTest(CDB& db, const std::string& path)
{
    db.Open(CString(path));
    auto test = std::make_unique<CSession>(false);
    test->SetInMemory(false);
    test->SetOID(db.GetRootOID());
    test->Restore(&db, true, false);
    return test;
}
} // namespace swept
