/*
 * Tests the simulator's measurements and settings against the emitters and noise floor in
 * SimulatorTestData.h. It covers traces on linear and log scales, MeasureSignal per detector with
 * and without a search, and ValidateState's automatic settings and fault reports. It also covers
 * inputs and capabilities, limit lines, amplitude corrections, ini-driven settings, the marker,
 * state save and restore, and parameter stepping. Each test loads its own simulator through
 * LoadedSimulator, mostly with sim_test::EMITTERS_INI. SweepTrace sets a state, sweeps, waits for
 * the sweep's completion on the sink and reads the trace back.
 */
#include "SimulatorTestData.h"

#include "testsupport/LoadedSimulator.h"
#include "toolwell/FreqBuckets.h"
#include "units/NoValueMarks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
// Sweeps state on the simulator and returns the trace.
std::vector<float> SweepTrace(LoadedSimulator& sim, const __MIDL_IEMIReceiver_0004& state)
{
    EXPECT_EQ(sim.receiver->SetState(&state, 1), RCV_S_OK);
    EXPECT_EQ(sim.receiver->Sweep(sim.cookie), RCV_S_OK);
    // Next yields the sink's next completion. Anything but a sweep completion fails the check.
    std::optional<RecordingEventSink::Event> done = sim.sink->Next();
    EXPECT_TRUE(done && done->callbackId == RCV_CB_SWEEP);
    // Ten spare slots let a trace longer than asked show up as a size mismatch instead of being
    // cut off. count then comes back as the number of points written.
    std::vector<float> trace(state.nNumTracePoints + 10);
    unsigned int count = static_cast<unsigned int>(trace.size());
    EXPECT_EQ(sim.receiver->GetTrace(trace.data(), count), RCV_S_OK);
    trace.resize(count);
    return trace;
}

// Any detector other than quasi-peak or average reads the emitter's peak level.
float LevelFor(const sim_test::Emitter& e, DETECTOR detector)
{
    return detector == DETECTOR_QUASI_PEAK ? e.quasiPeak
           : detector == DETECTOR_AVERAGE  ? e.average
                                           : e.peak;
}

struct TraceCase
{
    double start;
    double stop;
    // With automatic points the simulator gives 401.
    unsigned int points; // 0: automatic
    INTERPOLATION style;
    DETECTOR detector;
    float rbw;
};
} // namespace

TEST(SimulatorMeasurementTest, TraceShowsEachEmitterAtItsPointAndTheNoiseFloorElsewhere)
{
    LoadedSimulator sim(sim_test::EMITTERS_INI);
    const TraceCase cases[] = {
        {30e6, 1e9, 0, INTERPOLATION_LINEAR, DETECTOR_PEAK, 120e3f},
        {30e6, 1e9, 0, INTERPOLATION_LOG, DETECTOR_QUASI_PEAK, 120e3f},
        {150e3, 30e6, 1001, INTERPOLATION_LINEAR, DETECTOR_AVERAGE, 9e3f},
        {9e3, 150e3, 201, INTERPOLATION_LOG, DETECTOR_PEAK, 200.0f},
    };
    for (const TraceCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.start << " to " << c.stop);
        __MIDL_IEMIReceiver_0004 state = sim_test::State(c.start, c.stop, c.detector);
        state.eSweepStyle = c.style;
        // Only a nonzero count switches automatic points off.
        if (c.points)
        {
            state.bAutoTracePoints = 0;
            state.nNumTracePoints = c.points;
        }
        const unsigned int points = c.points ? c.points : 401;
        std::vector<float> trace = SweepTrace(sim, state);
        ASSERT_EQ(trace.size(), points);

        // The same bucket layout as the receiver, so the point nearest an emitter can be found
        // here.
        std::vector<double> freqs(points);
        for (unsigned int i = 0; i < points; ++i)
            freqs[i] = dGetFreqAtBkt(c.start, c.stop, points, c.style, i);
        // Distance as the scale measures it: a point's bucket reaches half-way
        // to its neighbours.
        auto distance = [&](double a, double b)
        { return c.style == INTERPOLATION_LOG ? std::fabs(std::log(a / b)) : std::fabs(a - b); };

        const float noise = static_cast<float>(sim_test::NoiseFloor(c.rbw));
        std::vector<bool> nearEmitter(points, false);
        for (const sim_test::Emitter& e : sim_test::EMITTERS)
        {
            if (e.freq < c.start || e.freq > c.stop)
                continue;
            // The point nearest the emitter on the trace's scale must read the emitter's level for
            // the case's detector.
            size_t nearest = 0;
            for (size_t i = 0; i < points; ++i)
                if (distance(freqs[i], e.freq) < distance(freqs[nearest], e.freq))
                    nearest = i;
            EXPECT_NEAR(trace[nearest], LevelFor(e, c.detector), 0.01) << e.freq;
            for (size_t i = 0; i < points; ++i)
            {
                // Beyond the filter's reach of six bandwidths from the
                // point's bucket, the emitter leaves no trace.
                double half = 0.5 * std::max(i > 0 ? freqs[i] - freqs[i - 1] : 0.0,
                                             i + 1 < points ? freqs[i + 1] - freqs[i] : 0.0);
                // For 1001 linear points over 150 kHz–30 MHz the gap is 29.85 kHz. With a 9 kHz
                // RBW, a point within 14.925 + 54 = 68.925 kHz of an emitter is left out of the
                // noise check.
                if (std::fabs(freqs[i] - e.freq) <= half + 6.0 * c.rbw)
                    nearEmitter[i] = true;
            }
        }
        for (size_t i = 0; i < points; ++i)
        {
            if (nearEmitter[i])
                continue;
            // Every other point must sit on the noise floor for the case's RBW. ASSERT ends the
            // test at the first bad point instead of reporting hundreds.
            ASSERT_NEAR(trace[i], noise, 1e-3) << "point " << i << " at " << freqs[i];
        }
    }
}

namespace
{
struct MeasureCase
{
    const char* what;
    double freq;
    double uncertainty;
    bool search;
    bool peak, quasiPeak, average;
    double expectFreq;
    // Though the signal starts with zeros, the call writes NOVAL into the field of each detector
    // not asked.
    float expectPeak, expectQuasiPeak, expectAverage; // NOVAL: not measured
};
} // namespace

TEST(SimulatorMeasurementTest, MeasureSignalReadsEachDetectorAsked)
{
    LoadedSimulator sim(sim_test::EMITTERS_INI);
    const float noise = static_cast<float>(sim_test::NoiseFloor(120e3));
    // 50 kHz off the emitter, a 120 kHz filter is 3 dB * (2 * 50 / 120)^2 down.
    const float offLoss =
        static_cast<float>(10.0 * std::log10(2.0) * (100.0 / 120.0) * (100.0 / 120.0));
    // A search with a 100 kHz uncertainty moves from 100.05 MHz onto the emitter and reads its
    // full levels. Without an uncertainty (NOVAL) the frequency stays put and the off-emitter loss
    // remains. At 500 MHz there is no emitter, so every detector reads the floor.
    const MeasureCase cases[] = {
        {"all three", 100e6, NOFREQ, false, true, true, true, 100e6, -40.0f, -46.0f, -58.0f},
        {"quasi-peak only", 100e6, NOFREQ, false, false, true, false, 100e6, NOVAL, -46.0f, NOVAL},
        {"peak and average", 300e6, NOFREQ, false, true, false, true, 300e6, -50.0f, NOVAL, -50.0f},
        {"no emitter", 500e6, NOFREQ, false, true, true, true, 500e6, noise, noise, noise},
        {"off the emitter", 100.05e6, NOFREQ, false, true, true, true, 100.05e6, -40.0f - offLoss,
         -46.0f - offLoss, -58.0f - offLoss},
        {"search finds it", 100.05e6, 100e3, true, true, true, true, 100e6, -40.0f, -46.0f, -58.0f},
        {"search without uncertainty", 100.05e6, double(NOVAL), true, true, false, false, 100.05e6,
         -40.0f - offLoss, NOVAL, NOVAL},
    };
    for (const MeasureCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        __MIDL_IEMIReceiver_0004 peak = sim_test::State(c.freq, c.freq, DETECTOR_PEAK);
        __MIDL_IEMIReceiver_0004 qp = sim_test::State(c.freq, c.freq, DETECTOR_QUASI_PEAK);
        __MIDL_IEMIReceiver_0004 avg = sim_test::State(c.freq, c.freq, DETECTOR_AVERAGE);
        // Search is set alike on every detector's state.
        for (auto* s : {&peak, &qp, &avg})
            s->bFreqSearch = c.search ? 1 : 0;
        __MIDL_IEMIReceiver_0001 signal{c.freq, 0.0f, 0.0f, 0.0f, c.uncertainty, 0.0f, 0.0f};
        ASSERT_EQ(sim.receiver->MeasureSignal(&signal, c.peak ? &peak : nullptr,
                                              c.quasiPeak ? &qp : nullptr,
                                              c.average ? &avg : nullptr),
                  RCV_S_OK);
        EXPECT_EQ(signal.dFreq, c.expectFreq);
        EXPECT_NEAR(signal.fPeakAmp, c.expectPeak, 0.01);
        EXPECT_NEAR(signal.fQPAmp, c.expectQuasiPeak, 0.01);
        EXPECT_NEAR(signal.fAvgAmp, c.expectAverage, 0.01);
        // RBW is 120 kHz and VBW three times that at every frequency in these cases.
        EXPECT_EQ(signal.fRBW, 120e3f);
        EXPECT_EQ(signal.fVBW, 360e3f);
        if (c.peak && c.quasiPeak && c.average)
        {
            // With all three measured, peak is at least quasi-peak, and quasi-peak at least
            // average.
            EXPECT_GE(signal.fPeakAmp, signal.fQPAmp);
            EXPECT_GE(signal.fQPAmp, signal.fAvgAmp);
        }
    }

    __MIDL_IEMIReceiver_0001 signal{100e6, 0.0f, 0.0f, 0.0f, NOFREQ, 0.0f, 0.0f};
    // With no detector asked, or no signal at all, the call is refused.
    EXPECT_EQ(sim.receiver->MeasureSignal(&signal, nullptr, nullptr, nullptr), RCV_E_BADPARAM);
    EXPECT_EQ(sim.receiver->MeasureSignal(nullptr, nullptr, nullptr, nullptr), RCV_E_BADPARAM);
}

namespace
{
struct PieceCase
{
    double start;
    double stop;
    float rbw;
};
} // namespace

TEST(SimulatorMeasurementTest, ValidateStateFillsTheAutomaticSettingsOfEachPiece)
{
    LoadedSimulator sim(sim_test::EMITTERS_INI);
    // Expected RBWs are 200 Hz from 9 kHz, 9 kHz from 150 kHz, 120 kHz from 30 MHz and 1 MHz from
    // 1 GHz. A zero-width span at 150 kHz takes 9 kHz. A span starting 2 kHz below 30 MHz still
    // takes 120 kHz.
    const PieceCase cases[] = {
        {9e3, 150e3, 200.0f},
        {150e3, 30e6, 9e3f},
        {30e6, 1e9, 120e3f},
        {1e9, 3e9, 1e6f},
        {150e3, 150e3, 9e3f},              // a piece's lower end is its own
        {30e6 - 2e3, 30e6 + 24e6, 120e3f}, // a segment reaching below its piece
    };
    for (const PieceCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.start << " to " << c.stop);
        __MIDL_IEMIReceiver_0004 state = sim_test::State(c.start, c.stop);
        // Zeroed, so the checks prove ValidateState writes the segment size. With 120 kHz it must
        // come back as 24 MHz.
        state.dSegmentSize = 0.0;
        // Starts at RCV_PARAM_INPUT, so the reset to RCV_PARAM_NONE is visible.
        __MIDL_IEMIReceiver_0005 parameter = RCV_PARAM_INPUT;
        ASSERT_EQ(sim.receiver->ValidateState(&state, &parameter), RCV_S_OK);
        EXPECT_EQ(parameter, RCV_PARAM_NONE);
        EXPECT_EQ(state.fRBW, c.rbw);
        EXPECT_EQ(state.fVBW, 3.0f * c.rbw);
        EXPECT_EQ(state.dSegmentSize, 200.0 * c.rbw); // (401 - 1) / 2 resolutions
        EXPECT_EQ(state.nNumTracePoints, 401u);
        EXPECT_EQ(state.fAttenuation, 10.0f);
        EXPECT_GE(state.fSweepTime, 0.01f);
        EXPECT_NE(state.fRefLevel, NOVAL);
        EXPECT_EQ(state.dStartFreq, c.start);
        EXPECT_EQ(state.dStopFreq, c.stop);
    }
}

namespace
{
struct FaultCase
{
    const char* what;
    // Edits an otherwise valid 30 MHz–1 GHz state to bring in one fault.
    void (*change)(__MIDL_IEMIReceiver_0004&);
    KSTATUS status;
    __MIDL_IEMIReceiver_0005 parameter;
};
} // namespace

TEST(SimulatorMeasurementTest, ValidateStateNamesTheSettingAtFault)
{
    LoadedSimulator sim(sim_test::EMITTERS_INI);
    const FaultCase cases[] = {
        {"unknown input", [](auto& s) { s.sInput = "Input 9"; }, RCV_E_BADPARAM, RCV_PARAM_INPUT},
        {"no start", [](auto& s) { s.dStartFreq = NOFREQ; }, RCV_E_BADPARAM, RCV_PARAM_START_FREQ},
        {"stop below start", [](auto& s) { s.dStopFreq = 1e6; }, RCV_E_BADPARAM,
         RCV_PARAM_STOP_FREQ},
        {"stop above the input", [](auto& s) { s.dStopFreq = 4e9; }, RCV_E_BADPARAM,
         RCV_PARAM_STOP_FREQ},
        {"start below the input", [](auto& s) { s.sInput = "Input 2"; }, RCV_E_BADPARAM,
         RCV_PARAM_START_FREQ},
        {"manual RBW of 0",
         [](auto& s)
         {
             s.bAutoRBW = 0;
             s.fRBW = 0.0f;
         },
         RCV_E_BADPARAM, RCV_PARAM_RBW},
        {"manual segment size of 0",
         [](auto& s)
         {
             s.bAutoSegmentSize = 0;
             s.dSegmentSize = 0.0;
         },
         RCV_E_BADPARAM, RCV_PARAM_SEGMENT_SIZE},
        {"sweep too fast",
         [](auto& s)
         {
             s.bAutoSweepTime = 0;
             s.fSweepTime = 0.001f;
         },
         RCV_E_MEASUNCAL, RCV_PARAM_SWEEP_TIME},
    };
    for (const FaultCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        __MIDL_IEMIReceiver_0004 state = sim_test::State(30e6, 1e9);
        c.change(state);
        // Starts at RCV_PARAM_NONE, so each case shows the call naming the setting.
        __MIDL_IEMIReceiver_0005 parameter = RCV_PARAM_NONE;
        EXPECT_EQ(sim.receiver->ValidateState(&state, &parameter), c.status);
        EXPECT_EQ(parameter, c.parameter);
        // What the receiver cannot use is replaced; it always leaves a
        // usable bandwidth and a positive segment size.
        EXPECT_GT(state.fRBW, 0.0f);
        EXPECT_GT(state.dSegmentSize, 0.0);
    }

    // A too-fast sweep is reported, not changed.
    __MIDL_IEMIReceiver_0004 state = sim_test::State(30e6, 1e9);
    state.bAutoSweepTime = 0;
    state.fSweepTime = 0.001f;
    sim.receiver->ValidateState(&state, nullptr);
    EXPECT_EQ(state.fSweepTime, 0.001f);
    // A null state is refused.
    EXPECT_EQ(sim.receiver->ValidateState(nullptr, nullptr), RCV_E_BADPARAM);
}

namespace
{
struct InputCase
{
    const char* input;
    KSTATUS status;
    double start;
    // -1 in both ends means the call leaves them untouched on refusal.
    double stop;
};
} // namespace

TEST(SimulatorMeasurementTest, InputsAndTheirRanges)
{
    LoadedSimulator sim;
    // The empty name picks the default input. Names match case-sensitively, so "input 1" is
    // refused.
    const InputCase cases[] = {
        {"", RCV_S_OK, 9e3, 3e9}, // the default input
        {"Input 1", RCV_S_OK, 9e3, 3e9},
        {"Input 2", RCV_S_OK, 1e9, 18e9},
        {"input 1", RCV_E_BADPARAM, -1.0, -1.0},
        {"Nope", RCV_E_BADPARAM, -1.0, -1.0},
    };
    for (const InputCase& c : cases)
    {
        SCOPED_TRACE(c.input);
        double start = -1.0, stop = -1.0;
        EXPECT_EQ(sim.receiver->GetFrequencyRange(c.input, start, stop), c.status);
        EXPECT_EQ(start, c.start);
        EXPECT_EQ(stop, c.stop);
    }

    // Starts as "x", so the refused case shows the call empties it.
    CString input = "x";
    EXPECT_EQ(sim.receiver->ReceiverInputFromFreq(30e6, 1e9, input), RCV_S_OK);
    EXPECT_EQ(input, "Input 1");
    EXPECT_EQ(sim.receiver->ReceiverInputFromFreq(4e9, 6e9, input), RCV_S_OK);
    EXPECT_EQ(input, "Input 2");
    // 1–2 kHz lies below every input.
    EXPECT_EQ(sim.receiver->ReceiverInputFromFreq(1e3, 2e3, input), RCV_E_BADPARAM);
    EXPECT_EQ(input, "");

    __MIDL_IEMIReceiver_0003 caps;
    ASSERT_EQ(sim.receiver->GetCapabilities(&caps), RCV_S_OK);
    // The low end is Input 1's and the high end Input 2's.
    EXPECT_EQ(caps.dLowFreq, 9e3);
    EXPECT_EQ(caps.dHighFreq, 18e9);
    EXPECT_EQ(caps.nTracePoints, 401u);
    EXPECT_EQ(caps.sInputs, "Input 1;Input 2");
    EXPECT_NE(caps.bHasPreamp, 0);
    EXPECT_NE(caps.bTracePointsAdjustable, 0);
    EXPECT_GT(caps.nMaxLimitSegments, 0);
}

TEST(SimulatorMeasurementTest, LimitLinesUpToTheLargestNumberOfSegments)
{
    LoadedSimulator sim;
    __MIDL_IEMIReceiver_0003 caps;
    ASSERT_EQ(sim.receiver->GetCapabilities(&caps), RCV_S_OK);
    // One segment more than the maximum, so one buffer serves both the accepted and the refused
    // count.
    std::vector<FREQAMPSEGMENT> segments(caps.nMaxLimitSegments + 1,
                                         FREQAMPSEGMENT{30e6, -50.0f, 230e6, -60.0f});
    sim.control->SetRecording(true);
    EXPECT_EQ(sim.receiver->SendLimitLine(segments.data(), caps.nMaxLimitSegments, -6,
                                          INTERPOLATION_LOG, INTERPOLATION_LINEAR, 2),
              RCV_S_OK);
    EXPECT_EQ(sim.receiver->SendLimitLine(segments.data(), caps.nMaxLimitSegments + 1, -6,
                                          INTERPOLATION_LOG, INTERPOLATION_LINEAR, 2),
              RCV_E_BADPARAM);
    EXPECT_EQ(sim.receiver->SendLimitLine(nullptr, 1, 0, INTERPOLATION_LOG, INTERPOLATION_LOG, 1),
              RCV_E_BADPARAM);
    // Refused calls are recorded too, giving three entries.
    std::vector<SimulatorCall> calls = sim.control->GetRecordedCalls();
    ASSERT_EQ(calls.size(), 3u);
    // Frequency scale before amplitude scale.
    EXPECT_EQ(calls[0].sArguments,
              CString::Formatted("count=%d margin=-6 freqScale=1533 ampScale=1532 index=2",
                                 caps.nMaxLimitSegments));
}

TEST(SimulatorMeasurementTest, ReceiverCorrectionIsAddedOnlyWhileSwitchedOn)
{
    LoadedSimulator sim(sim_test::EMITTERS_INI);
    // The transducer runs linearly from 10 dB at 30 MHz to 20 dB at 1 GHz. The cable is a flat 1.5
    // dB over 0–18 GHz.
    const FREQAMP transducer[] = {{30e6, 10.0f}, {1e9, 20.0f}};
    const FREQAMP cable[] = {{0.0, 1.5f}, {18e9, 1.5f}};
    ASSERT_EQ(sim.receiver->SendAmpCorrection(transducer, 2, INTERPOLATION_LINEAR, AMP_DB,
                                              RCV_CORRECTION_TRANSDUCER),
              RCV_S_OK);
    ASSERT_EQ(sim.receiver->SendAmpCorrection(cable, 2, INTERPOLATION_LINEAR, AMP_DB,
                                              RCV_CORRECTION_DEVICES),
              RCV_S_OK);
    // Any set value other than the transducer or devices one is refused; 3 is tried here.
    EXPECT_EQ(sim.receiver->SendAmpCorrection(cable, 2, INTERPOLATION_LINEAR, AMP_DB,
                                              static_cast<__MIDL_IEMIReceiver_0002>(3)),
              RCV_E_BADPARAM);

    const __MIDL_IEMIReceiver_0004 state = sim_test::State(30e6, 1e9);
    const double noise = sim_test::NoiseFloor(120e3);
    const size_t middle = 200; // 515 MHz, half-way along the transducer's points
    // The tables are loaded but not added until correction is switched on.
    EXPECT_NEAR(SweepTrace(sim, state)[middle], noise, 1e-3);
    ASSERT_EQ(sim.receiver->SetCorrection(1), RCV_S_OK);
    // At 515 MHz the transducer adds 10 + 10·485/970 = 15 dB and the cable 1.5 dB.
    EXPECT_NEAR(SweepTrace(sim, state)[middle], noise + 15.0 + 1.5, 1e-3);
    ASSERT_EQ(sim.receiver->ClearAmpCorrection(), RCV_S_OK);
    // Correction is still switched on, but with the tables cleared the level is back at the floor.
    EXPECT_NEAR(SweepTrace(sim, state)[middle], noise, 1e-3);
}

namespace
{
struct ConfigCase
{
    const char* what;
    const char* ini; // null: no file
    const char* serial;
    float peak, quasiPeak, average; // at 100 MHz with 120 kHz
};
} // namespace

TEST(SimulatorMeasurementTest, CorrectionPointsComeFromTheIni)
{
    struct Case
    {
        const char* ini;
        int points;
    };
    // A missing entry, an out-of-range 502 and a non-integer 2.5 all fall back to 501. The values
    // 0 and 100 are kept.
    const Case cases[] = {{"", 501},
                          {"[Simulator]\nCorrection Points=100\n", 100},
                          {"[Simulator]\nCorrection Points=0\n", 0},
                          {"[Simulator]\nCorrection Points=502\n", 501},
                          {"[Simulator]\nCorrection Points=2.5\n", 501}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.ini);
        LoadedSimulator sim(c.ini);
        int points = -1;
        ASSERT_EQ(sim.receiver->GetAvailAmpCorrectionPoints(points), RCV_S_OK);
        EXPECT_EQ(points, c.points);
        // One more point than the receiver accepts is refused.
        std::vector<FREQAMP> set(static_cast<size_t>(c.points) + 1, FREQAMP{1e6, 1.0f});
        EXPECT_EQ(sim.receiver->SendAmpCorrection(set.data(), c.points + 1, INTERPOLATION_LINEAR,
                                                  AMP_DB, RCV_CORRECTION_DEVICES),
                  RCV_E_BADPARAM);
        EXPECT_EQ(sim.receiver->SendAmpCorrection(set.data(), c.points, INTERPOLATION_LINEAR,
                                                  AMP_DB, RCV_CORRECTION_DEVICES),
                  RCV_S_OK);
    }
}

TEST(SimulatorMeasurementTest, EmittersAndSettingsComeFromTheIniBesideThePlugin)
{
    const float noise = static_cast<float>(sim_test::NoiseFloor(120e3));
    // Without a Serial Number entry the serial is ZRS-000001. Quasi-peak and average given above
    // the peak read as the peak, -40. Emitters are read from 1 up to the first gap, so Emitter 3
    // at 100 MHz is ignored. A non-numeric level drops the emitter. An out-of-range noise density
    // keeps the default floor.
    const ConfigCase cases[] = {
        {"no file", nullptr, "ZRS-000001", noise, noise, noise},
        {"peak only", "[Simulator]\nSerial Number=A 1\n[Emitter 1]\nFrequency=1e8\nPeak=-40\n",
         "A 1", -40.0f, -40.0f, -40.0f},
        {"quasi-peak and average above the peak",
         "[Emitter 1]\nFrequency=100000000\nPeak=-40\nQuasi-peak=-30\nAverage=-20\n", "ZRS-000001",
         -40.0f, -40.0f, -40.0f},
        {"numbering stops at the first gap",
         "[Emitter 1]\nFrequency=2e8\nPeak=-40\n[Emitter 3]\nFrequency=1e8\nPeak=-40\n",
         "ZRS-000001", noise, noise, noise},
        {"no number", "[Emitter 1]\nFrequency=1e8\nPeak=loud\n", "ZRS-000001", noise, noise, noise},
        {"noise density", "[Simulator]\nNoise Density=-150\n", "ZRS-000001",
         static_cast<float>(sim_test::NoiseFloor(120e3, -150.0)),
         static_cast<float>(sim_test::NoiseFloor(120e3, -150.0)),
         static_cast<float>(sim_test::NoiseFloor(120e3, -150.0))},
        {"noise density out of range", "[Simulator]\nNoise Density=-1e9\n", "ZRS-000001", noise,
         noise, noise},
    };
    for (const ConfigCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        // For the no-file case an empty ini is written first, then removed below.
        LoadedSimulator sim(c.ini ? c.ini : "");
        if (!c.ini)
        {
            // The file goes before the next object is made.
            sim.Release();
            sim.installation.RemoveIni();
            // The new object starts from defaults. Its interfaces must be queried again, since the
            // old pointers belonged to the released object.
            sim.object = sim.library->CreateObject();
            sim.korbel = QueryKorbelInterface<IKorbel>(*sim.object);
            sim.receiver = QueryKorbelInterface<IEMIReceiver>(*sim.object);
        }
        CString serial;
        EXPECT_EQ(sim.korbel->GetSerialNumber(serial), ASSET_S_OK);
        EXPECT_EQ(serial, c.serial);

        __MIDL_IEMIReceiver_0004 peak = sim_test::State(100e6, 100e6, DETECTOR_PEAK);
        __MIDL_IEMIReceiver_0001 signal{100e6, 0.0f, 0.0f, 0.0f, NOFREQ, 0.0f, 0.0f};
        // The same peak-detector state fills all three detector slots.
        ASSERT_EQ(sim.receiver->MeasureSignal(&signal, &peak, &peak, &peak), RCV_S_OK);
        EXPECT_NEAR(signal.fPeakAmp, c.peak, 1e-3);
        EXPECT_NEAR(signal.fQPAmp, c.quasiPeak, 1e-3);
        EXPECT_NEAR(signal.fAvgAmp, c.average, 1e-3);
    }
}

TEST(SimulatorMeasurementTest, MarkerReadsTheTracePointNearestToIt)
{
    LoadedSimulator sim(sim_test::EMITTERS_INI);
    __MIDL_IEMIReceiver_0004 state = sim_test::State(30e6, 1e9, DETECTOR_QUASI_PEAK);
    ASSERT_EQ(sim.receiver->SetState(&state, 1), RCV_S_OK);
    // Points lie 2.425 MHz apart; 100.3 MHz is nearest to the point at
    // 100.325 MHz, whose bucket holds the 100 MHz emitter.
    ASSERT_EQ(sim.receiver->PositionMarker(100.3e6), RCV_S_OK);
    __MIDL_IEMIReceiver_0001 signal{};
    ASSERT_EQ(sim.receiver->GetSignalAtMarker(&signal), RCV_S_OK);
    EXPECT_NEAR(signal.dFreq, 100.325e6, 1.0);
    // Only the quasi-peak field is filled, matching the state's detector; the other two come back
    // NOVAL.
    EXPECT_EQ(signal.fPeakAmp, NOVAL);
    EXPECT_NEAR(signal.fQPAmp, -46.0f, 0.01);
    EXPECT_EQ(signal.fAvgAmp, NOVAL);
    EXPECT_EQ(signal.fRBW, 120e3f);
    // Half the 2.425 MHz spacing plus half the RBW: 1.2125 MHz + 60 kHz = 1.2725 MHz.
    EXPECT_EQ(signal.dFreqUncertainty, 0.5 * 2.425e6 + 0.5 * 120e3);
    // A null signal is refused.
    EXPECT_EQ(sim.receiver->GetSignalAtMarker(nullptr), RCV_E_BADPARAM);
}

TEST(SimulatorMeasurementTest, StateCallsChangeWhatGetStateGives)
{
    LoadedSimulator sim;
    __MIDL_IEMIReceiver_0004 state = sim_test::State(150e3, 30e6);
    state.sInput = "Input 1";
    ASSERT_EQ(sim.receiver->SetState(&state, 0), RCV_S_OK);
    // Keeps the 150 kHz–30 MHz state for RestoreState.
    ASSERT_EQ(sim.receiver->SaveState(), RCV_S_OK);
    ASSERT_EQ(sim.receiver->Tune(99e6, 101e6), RCV_S_OK);
    ASSERT_EQ(sim.receiver->SetDemod(DEMOD_ON, 0.5f), RCV_S_OK);
    ASSERT_EQ(sim.receiver->SetUsePreamp(0), RCV_S_OK);
    EXPECT_EQ(sim.receiver->Tune(1e6, 20e9), RCV_E_BADPARAM); // beyond every input

    __MIDL_IEMIReceiver_0004 now;
    ASSERT_EQ(sim.receiver->GetState(&now), RCV_S_OK);
    EXPECT_EQ(now.dStartFreq, 99e6);
    EXPECT_EQ(now.dStopFreq, 101e6);
    EXPECT_EQ(now.fRBW, 120e3f); // resolved for the tuned span
    EXPECT_EQ(now.eDemod, DEMOD_ON);
    EXPECT_EQ(now.fDemodDwellTime, 0.5f);
    EXPECT_EQ(now.bUsePreAmp, 0);
    EXPECT_EQ(now.sInput, "Input 1");

    // RestoreState brings back the saved start and RBW, and clears the demodulation set after the
    // save.
    ASSERT_EQ(sim.receiver->RestoreState(), RCV_S_OK);
    ASSERT_EQ(sim.receiver->GetState(&now), RCV_S_OK);
    EXPECT_EQ(now.dStartFreq, 150e3);
    EXPECT_EQ(now.fRBW, 9e3f);
    EXPECT_EQ(now.eDemod, DEMOD_NOT_SET);

    // Initialising a session keeps the settings and the kept state; a
    // preset presets them and forgets the kept state.
    ASSERT_EQ(sim.receiver->SetUsePreamp(1), RCV_S_OK);
    ASSERT_EQ(sim.receiver->SaveState(), RCV_S_OK);
    ASSERT_EQ(sim.korbel->Initialize(0), ASSET_S_OK);
    ASSERT_EQ(sim.receiver->GetState(&now), RCV_S_OK);
    EXPECT_EQ(now.dStartFreq, 150e3);
    EXPECT_EQ(now.bUsePreAmp, 1);
    ASSERT_EQ(sim.receiver->Preset(0), RCV_S_OK);
    ASSERT_EQ(sim.receiver->GetState(&now), RCV_S_OK);
    EXPECT_EQ(now.dStartFreq, 30e6);
    EXPECT_EQ(now.dStopFreq, 1e9);
    EXPECT_EQ(now.bUsePreAmp, 0);
    EXPECT_EQ(sim.receiver->RestoreState(), RCV_E_FAIL);

    state.sInput = "Input 7";
    // An input the receiver lacks, or a null state, is refused.
    EXPECT_EQ(sim.receiver->SetState(&state, 1), RCV_E_BADPARAM);
    EXPECT_EQ(sim.receiver->SetState(nullptr, 1), RCV_E_BADPARAM);
}

namespace
{
struct StepCase
{
    __MIDL_IEMIReceiver_0005 parameter;
    int direction;
    KSTATUS status;
    float rbw, attenuation, refLevel; // after the step
};
} // namespace

TEST(SimulatorMeasurementTest, ParametersStepThroughWhatTheReceiverOffers)
{
    LoadedSimulator sim;
    // From 120 kHz the RBW steps up to 1 MHz and down to 9 kHz. Attenuation steps 10 dB either way
    // from 10, and the ref level steps down 10 dB. Sweep time cannot be stepped and leaves the
    // state as it was.
    const StepCase cases[] = {
        {RCV_PARAM_RBW, 1, RCV_S_OK, 1e6f, 10.0f, -20.0f},
        {RCV_PARAM_RBW, -1, RCV_S_OK, 9e3f, 10.0f, -20.0f},
        {RCV_PARAM_ATTENUATION, 1, RCV_S_OK, 120e3f, 20.0f, -20.0f},
        {RCV_PARAM_ATTENUATION, -1, RCV_S_OK, 120e3f, 0.0f, -20.0f},
        {RCV_PARAM_REF_LEVEL, -1, RCV_S_OK, 120e3f, 10.0f, -30.0f},
        {RCV_PARAM_SWEEP_TIME, 1, RCV_E_BADPARAM, 120e3f, 10.0f, -20.0f},
    };
    for (const StepCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.parameter << " by " << c.direction);
        __MIDL_IEMIReceiver_0004 state = sim_test::State(30e6, 1e9);
        state.fRBW = 120e3f;
        state.fAttenuation = 10.0f;
        state.fRefLevel = -20.0f;
        // The direction's sign picks IncrementParameter or DecrementParameter, each on a fresh
        // state.
        KSTATUS status = c.direction > 0 ? sim.receiver->IncrementParameter(&state, c.parameter)
                                         : sim.receiver->DecrementParameter(&state, c.parameter);
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(state.fRBW, c.rbw);
        EXPECT_EQ(state.fAttenuation, c.attenuation);
        EXPECT_EQ(state.fRefLevel, c.refLevel);
    }
    // Past the ends nothing changes.
    __MIDL_IEMIReceiver_0004 state = sim_test::State(30e6, 1e9);
    state.fRBW = 200.0f;
    state.fAttenuation = 0.0f;
    // 200 Hz is the lowest RBW and 0 dB the lowest attenuation, so stepping down from them is
    // refused.
    EXPECT_EQ(sim.receiver->DecrementParameter(&state, RCV_PARAM_RBW), RCV_E_BADPARAM);
    EXPECT_EQ(sim.receiver->DecrementParameter(&state, RCV_PARAM_ATTENUATION), RCV_E_BADPARAM);
    EXPECT_EQ(state.fRBW, 200.0f);
    EXPECT_EQ(state.fAttenuation, 0.0f);
}
