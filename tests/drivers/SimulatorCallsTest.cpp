/*
 * Tests the loaded simulator driver's call handling. Asynchronous calls complete on a thread of
 * the driver's own, reaching every advised sink with the cookie passed to that call. The control
 * interface can inject failures and lost completions, and records calls in order while recording
 * is on. LoadedSimulator supplies the object, its interfaces, a recording sink and that sink's
 * cookie. Each test reads completions one at a time through the sink's Next. Release drops pending
 * completions, and Abort or Cleanup cut a measurement's dwell short.
 */
#include "SimulatorTestData.h"

#include "testsupport/LoadedSimulator.h"
#include "testsupport/ReceiverSignalText.h"
#include "units/NoValueMarks.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <utility>
#include <vector>

TEST(SimulatorCallsTest, AsynchronousCallsCompleteOnTheDriversThreadWithTheCallersCookie)
{
    LoadedSimulator sim(sim_test::EMITTERS_INI);
    auto other = std::make_shared<RecordingEventSink>();
    long otherCookie = 0;
    ASSERT_EQ(sim.object->Advise(other, otherCookie), ASSET_S_OK);
    // Each Advise hands out its own non-zero cookie.
    EXPECT_NE(otherCookie, sim.cookie);
    EXPECT_NE(otherCookie, 0);

    ASSERT_EQ(sim.korbel->SystemControl("Receiver"), ASSET_S_OK);
    ASSERT_EQ(sim.korbel->Initialize(sim.cookie), ASSET_S_OK);
    // Setup carries the other sink's cookie, so its completion carries it too. Initialize and
    // Sweep carry sim.cookie.
    ASSERT_EQ(sim.receiver->Setup(otherCookie), RCV_S_OK);
    const __MIDL_IEMIReceiver_0004 state = sim_test::State(30e6, 1e9);
    ASSERT_EQ(sim.receiver->SetState(&state, 1), RCV_S_OK);
    ASSERT_EQ(sim.receiver->Sweep(sim.cookie), RCV_S_OK);

    // Every advised sink hears every completion, each with the cookie of the
    // call it completes, in call order, from a thread that is not the caller's.
    struct Expected
    {
        long callbackId;
        long cookie;
    };
    const Expected expected[] = {
        {ASSET_CB_INITIALIZE, sim.cookie}, {RCV_CB_SETUP, otherCookie}, {RCV_CB_SWEEP, sim.cookie}};
    for (RecordingEventSink* sink : {sim.sink.get(), other.get()})
        for (const Expected& e : expected)
        {
            std::optional<RecordingEventSink::Event> event = sink->Next();
            ASSERT_TRUE(event);
            EXPECT_EQ(event->callbackId, e.callbackId);
            EXPECT_EQ(event->cookie, e.cookie);
            EXPECT_NE(event->thread, std::this_thread::get_id());
        }

    // A sink taken back hears nothing more; the other still does.
    ASSERT_EQ(sim.object->Unadvise(otherCookie), ASSET_S_OK);
    // Unadvising the same cookie a second time fails.
    EXPECT_EQ(sim.object->Unadvise(otherCookie), ASSET_E_FAIL);
    ASSERT_EQ(sim.receiver->Preset(sim.cookie), RCV_S_OK);
    std::optional<RecordingEventSink::Event> preset = sim.sink->Next();
    ASSERT_TRUE(preset);
    EXPECT_EQ(preset->callbackId, RCV_CB_PRESET);
    // The other sink stays at three events, so the Preset completion never reached it.
    EXPECT_EQ(other->Events().size(), 3u);

    long cookie = 0;
    // A null sink is refused.
    EXPECT_EQ(sim.object->Advise(nullptr, cookie), ASSET_E_FAIL);
}

TEST(SimulatorCallsTest, InjectedFaults)
{
    LoadedSimulator sim(sim_test::EMITTERS_INI);
    // SetFailure refuses "Sweeps" and SetLostCompletion refuses "Tune", each by returning false.
    EXPECT_FALSE(sim.control->SetFailure("Sweeps", RCV_E_FAIL));
    EXPECT_FALSE(sim.control->SetLostCompletion("Tune"));

    // A failing call does nothing and sends no completion: the Setup that
    // follows it completes first.
    ASSERT_TRUE(sim.control->SetFailure("Sweep", RCV_E_FAIL));
    EXPECT_EQ(sim.receiver->Sweep(sim.cookie), RCV_E_FAIL);
    ASSERT_EQ(sim.receiver->Setup(sim.cookie), RCV_S_OK);
    std::optional<RecordingEventSink::Event> next = sim.sink->Next();
    ASSERT_TRUE(next);
    EXPECT_EQ(next->callbackId, RCV_CB_SETUP);

    // The injected status comes back unchanged, RCV_E_MEASUNCAL here rather than a generic
    // failure.
    ASSERT_TRUE(sim.control->SetFailure("ValidateState", RCV_E_MEASUNCAL));
    __MIDL_IEMIReceiver_0004 state = sim_test::State(30e6, 1e9);
    EXPECT_EQ(sim.receiver->ValidateState(&state, nullptr), RCV_E_MEASUNCAL);
    ASSERT_TRUE(sim.control->SetFailure("VerifyHardwareModel", RCV_E_FAIL));
    EXPECT_EQ(sim.receiver->VerifyHardwareModel(), RCV_E_FAIL);

    // A lost completion: the sweep is made (its trace is the receiver's
    // last), but nobody is told.
    sim.control->ClearFaults();
    ASSERT_TRUE(sim.control->SetLostCompletion("Sweep"));
    state.bAutoTracePoints = 0;
    // A fixed 101-point trace marks which sweep GetTrace later returns.
    state.nNumTracePoints = 101;
    ASSERT_EQ(sim.receiver->SetState(&state, 1), RCV_S_OK);
    EXPECT_EQ(sim.receiver->Sweep(sim.cookie), RCV_S_OK);
    ASSERT_EQ(sim.receiver->Setup(sim.cookie), RCV_S_OK);
    next = sim.sink->Next();
    ASSERT_TRUE(next);
    EXPECT_EQ(next->callbackId, RCV_CB_SETUP);
    // Changing the state to 401 points afterwards leaves the stored trace alone. GetTrace still
    // gives the 101 points of the sweep nobody was told about.
    state.nNumTracePoints = 401;
    ASSERT_EQ(sim.receiver->SetState(&state, 1), RCV_S_OK);
    std::vector<float> trace(1000);
    // count goes in as the buffer size and comes back as the number of points written.
    unsigned int count = static_cast<unsigned int>(trace.size());
    ASSERT_EQ(sim.receiver->GetTrace(trace.data(), count), RCV_S_OK);
    EXPECT_EQ(count, 101u);

    sim.control->ClearFaults();
    // With the faults cleared, a sweep completes normally again.
    EXPECT_EQ(sim.receiver->Sweep(sim.cookie), RCV_S_OK);
    next = sim.sink->Next();
    ASSERT_TRUE(next);
    EXPECT_EQ(next->callbackId, RCV_CB_SWEEP);
}

TEST(SimulatorCallsTest, RecordsCallsInOrderWhileRecordingIsOn)
{
    LoadedSimulator sim;
    CString serial;
    // Made before recording is switched on, so this call is not in the record.
    sim.korbel->GetSerialNumber(serial);
    sim.control->SetRecording(true);
    // The injected Ping failure is recorded with its failing status.
    ASSERT_TRUE(sim.control->SetFailure("Ping", ASSET_E_FAIL));
    sim.korbel->SystemControl("Receiver-1");
    sim.korbel->Ping(0);
    sim.receiver->SetMaxHold(1);
    sim.control->SetRecording(false);
    // Made after recording is off, so the record stays at three calls.
    sim.receiver->SetMaxHold(0);

    const std::vector<SimulatorCall> calls = sim.control->GetRecordedCalls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].sOperation, "SystemControl");
    EXPECT_EQ(calls[0].sArguments, "Receiver-1");
    EXPECT_EQ(calls[0].status, ASSET_S_OK);
    EXPECT_EQ(calls[1].sOperation, "Ping");
    EXPECT_EQ(calls[1].sArguments, "cookie=0");
    EXPECT_EQ(calls[1].status, ASSET_E_FAIL);
    EXPECT_EQ(calls[2].sOperation, "SetMaxHold");
    EXPECT_EQ(calls[2].status, RCV_S_OK);
    sim.control->ClearRecordedCalls();
    EXPECT_TRUE(sim.control->GetRecordedCalls().empty());
}

TEST(SimulatorCallsTest, ReleaseJoinsTheDriversThreadWithoutSendingWhatIsPending)
{
    // A thousand real seconds per simulated one: nothing completes while the
    // test runs.
    LoadedSimulator sim("[Simulator]\nTime Scale=1000\n");
    ASSERT_EQ(sim.korbel->Initialize(sim.cookie), ASSET_S_OK);
    ASSERT_EQ(sim.korbel->Abort(), ASSET_S_OK);
    ASSERT_EQ(sim.receiver->Sweep(sim.cookie), RCV_S_OK);
    // Release must return while the Initialize and Sweep completions are still pending. The sink
    // never hears any completion afterwards.
    sim.Release();
    EXPECT_TRUE(sim.sink->Events().empty());
}

// Abort, and Cleanup, end a measurement that is taking its dwell (here a
// minute in real time): the call answers a failure long before the dwell is
// over and leaves the caller's record as it was; the next measurement
// completes with its reading.
TEST(SimulatorCallsTest, AbortAndCleanupEndAMeasurementsDwell)
{
    using Clock = std::chrono::steady_clock;
    using End = KSTATUS (*)(LoadedSimulator&);
    // The two calls that end a dwell, each run on a fresh simulator.
    const std::pair<const char*, End> ends[] = {
        {"Abort", [](LoadedSimulator& sim) { return sim.korbel->Abort(); }},
        {"Cleanup", [](LoadedSimulator& sim) { return sim.korbel->Cleanup(sim.cookie); }}};
    for (const auto& [name, end] : ends)
    {
        SCOPED_TRACE(name);
        std::string ini = sim_test::EMITTERS_INI;
        // "Time Scale=0" is 12 characters long. With Time Scale=1 the 60 s dwell takes a real
        // minute. The ini must contain that text, or find returns npos.
        ini.replace(ini.find("Time Scale=0"), 12, "Time Scale=1");
        LoadedSimulator sim(ini);
        sim.control->SetRecording(true);
        __MIDL_IEMIReceiver_0004 peak = sim_test::State(100e6, 100e6);
        peak.fDwellTime = 60.0f;
        // Every field has a known value, so the test can see the failed call left all of them as
        // they were.
        const __MIDL_IEMIReceiver_0001 before{100e6, 1.0f, 2.0f, 3.0f, NOFREQ, 4.0f, 5.0f};
        __MIDL_IEMIReceiver_0001 signal = before;
        KSTATUS status = 0;
        const Clock::time_point begin = Clock::now();
        // status and signal are written on the measuring thread and read only after join.
        std::thread measuring(
            [&] { status = sim.receiver->MeasureSignal(&signal, &peak, nullptr, nullptr); });
        // The call is recorded once its dwell has begun.
        while (sim.control->GetRecordedCalls().empty())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_EQ(end(sim), ASSET_S_OK);
        measuring.join();
        // Twenty seconds is far below the minute's dwell, so passing shows the dwell was cut
        // short.
        EXPECT_LT(Clock::now() - begin, std::chrono::seconds(20));
        EXPECT_EQ(status, RCV_E_FAIL);
        EXPECT_EQ(ReceiverSignalText(signal), ReceiverSignalText(before));

        peak.fDwellTime = 0.0f;
        // With no dwell, the same object reads the 100 MHz emitter's peak of -40.
        ASSERT_EQ(sim.receiver->MeasureSignal(&signal, &peak, nullptr, nullptr), RCV_S_OK);
        EXPECT_NEAR(signal.fPeakAmp, -40.0f, 0.01);
    }
}
