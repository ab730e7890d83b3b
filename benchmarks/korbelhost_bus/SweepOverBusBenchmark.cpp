// The time of a 9 kHz-1 GHz sweep by the sweep process through the asset
// server program on the session bus against the same sweep through the
// asset server in the process, both against the simulated receiver, at its
// fastest time scale (0: every completion at once) and at the shipped one
// (1: the instrument's own times). The bus's share is the difference: every
// receiver call that waits for its answer a round trip to the server, every
// completion a signal back. The in-process sweep also counts the driver
// calls a sweep makes and the round trips they take over the bus (every call
// but SystemControl, which is sent without waiting). Run each five times
// and compare the medians:
//   --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
//
// What a test run over the bus costs (a sequence's worker, which holds the
// receiver at the server from its start to its end, its bands taking
// nothing there again): BM_RunOverBus, a run of one band of one segment and
// of ten such bands through the server program, at the fastest time scale,
// where the bus's round trips are what takes the time. And what the control
// of the receiver at the asset server costs such a run: BM_RunOverRelay,
// the same runs through an asset server in this process behind a relay on
// the bus, once with every method of the driver objects (control 1) and
// once without the control's and the count's (control 0), as a server of an
// older program answers, which the program uses without them; with the
// round trips to the driver object and the connects a run makes. The two of
// each kind are run side by side; their medians' ratio is the control's
// share:
//   --benchmark_filter=BM_RunOverRelay --benchmark_repetitions=5
//   --benchmark_report_aggregates_only=true --benchmark_enable_random_interleaving=true

#include "devices/AssetServerConnection.h"
#include "devices/EMIReceiver.h"
#include "devices/SignalPath.h"
#include "devices/TestResourceFolder.h"
#include "drivers/SimulatorControl.h"
#include "korbelhost/SimulatorDriver.h"
#include "korbelhost/bus/KorbelServerProxy.h"
#include "korbelhost_bus/RelayedKorbelHost.h"
#include "lexicon/Lexicon.h"
#include "ordovan/Band.h"
#include "ordovan/CompositeTrace.h"
#include "ordovan/Sequence.h"
#include "ordovan/Session.h"
#include "platform/Event.h"
#include "processes/rangor/CompositeSweepProcess.h"
#include "testsupport/AssetServerSetup.h"
#include "testsupport/FakeApplication.h"
#include "testsupport/KorbelHostCopy.h"
#include "testsupport/RecordingUserMessages.h"
#include "testsupport/SimulatedSweepTest.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace
{
// The simulator's settings at a time scale (the benchmark's argument).
std::string SimulatorIni(std::int64_t timeScale)
{
    return "[Simulator]\nTime Scale=" + std::to_string(timeScale) +
           "\n[Emitter 1]\nFrequency=48000000\nPeak=-62\n";
}

// A test with one sweep process over 9 kHz-1 GHz (without a band unless
// wholeRange) on a path holding the simulated receiver "Rx" of the server
// the source gives.
struct Bench
{
    explicit Bench(CAssetServerConnection::ServerSource source, bool wholeRange = true)
    {
        LexSetLanguage("ENU");
        CAssetServerConnection::SetServerSource(std::move(source));
        session = std::make_unique<CSession>(false);
        app.m_pSession = session.get();
        const simulated_sweep::Parts parts = simulated_sweep::Build(*session);
        sweep = parts.pSweep;
        if (wholeRange)
            simulated_sweep::AddBand(*sweep, 9e3, 1e9);
    }
    ~Bench()
    {
        session.reset();
        CAssetServerConnection::SetServerSource({});
    }

    // The sweep process runs on the calling thread, as on a sequence's worker.
    void Run(benchmark::State& state)
    {
        for (auto _ : state)
            sweep->Start();
        state.counters["segments"] = static_cast<double>(sweep->GetSegments().size());
        state.counters["points"] =
            static_cast<double>(session->pGetCompositeTrace("Scan")->nGetTotalPoints());
    }

    // The test's sequence runs as a test run does, on a worker of its own;
    // each iteration waits for the run's end.
    void RunSequence(benchmark::State& state)
    {
        CSequence* sequence = session->pGetSequence();
        CEvent& halted = session->GetRunEvent(CSession::RUN_EVENT_HALTED);
        for (auto _ : state)
        {
            halted.Reset();
            sequence->Start();
            halted.Wait();
            sequence->StopAndWait();
        }
        state.counters["segments"] = static_cast<double>(sweep->GetSegments().size());
        if (!messages.GetTexts().empty())
            state.SkipWithError(messages.GetTexts().front().c_str());
    }

    CRecordingUserMessages messages;
    CFakeApplication app;
    std::unique_ptr<CSession> session;
    CCompositeSweepProcess* sweep = nullptr;
};

void BM_SweepInProcess(benchmark::State& state)
{
    AssetServerSetup setup(SimulatorIni(state.range(0)));
    setup.server->AMAddNewAsset(AssetServerSetup::SimulatorAsset("Rx"));
    IKorbelServer* server = setup.server.get();
    // A use of the pooled driver kept here (and left to the server to end),
    // so that every sweep drives this object and its recording counts their
    // calls.
    std::shared_ptr<IKorbelObject> object;
    setup.server->GetAssetByName("Rx", object);
    auto* control = object ? QueryKorbelInterface<ISimulatorControl>(*object) : nullptr;
    if (!control)
    {
        state.SkipWithError("no simulated receiver");
        return;
    }
    Bench bench([server](const CString&)
                { return std::shared_ptr<IKorbelServer>(std::shared_ptr<void>(), server); });
    bench.Run(state);

    // The calls of one more sweep, outside the timing (the same at every
    // time scale; counted at the fastest).
    if (state.range(0) != 0)
        return;
    control->SetRecording(true);
    bench.sweep->Start();
    control->SetRecording(false);
    std::size_t calls = 0;
    std::size_t roundTrips = 0;
    for (const SimulatorCall& call : control->GetRecordedCalls())
    {
        ++calls;
        if (call.sOperation != "SystemControl")
            ++roundTrips;
    }
    state.counters["driver calls"] = static_cast<double>(calls);
    state.counters["round trips"] = static_cast<double>(roundTrips);
}
// At time scale 1 a sweep takes seconds: one a repetition.
BENCHMARK(BM_SweepInProcess)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SweepInProcess)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

// A copy of the asset server program on the session bus with the asset "Rx",
// and the process's proxy of it; the proxy is null (and the benchmark
// skipped) when there is none.
struct BusServer
{
    explicit BusServer(benchmark::State& state, std::int64_t scale = 0) : timeScale(scale)
    {
        if (!std::getenv("DBUS_SESSION_BUS_ADDRESS"))
        {
            state.SkipWithError("no session bus: run it through run-on-private-bus");
            return;
        }
        bus = sdbus::createSessionBusConnection();
        if (!host.bStart(*bus) || !(server = CKorbelServerProxy::Shared()))
        {
            state.SkipWithError("the asset server program cannot be reached");
            return;
        }
        server->AMAddNewAsset(AssetServerSetup::SimulatorAsset("Rx"));
    }
    ~BusServer()
    {
        server.reset();
        if (bus)
            host.Process().Wait(std::chrono::seconds(60));
    }

    const std::int64_t timeScale;
    ConfigHome config;
    std::unique_ptr<sdbus::IConnection> bus;
    KorbelHostCopy host{KORBELHOST_PROGRAM, SimulatorIni(timeScale)};
    std::shared_ptr<CKorbelServerProxy> server;
};

void BM_SweepOverBus(benchmark::State& state)
{
    BusServer bus(state, state.range(0));
    if (!bus.server)
        return;
    std::shared_ptr<CKorbelServerProxy> server = bus.server;
    Bench bench([server](const CString&) { return server; });
    bench.Run(state);
}
BENCHMARK(BM_SweepOverBus)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SweepOverBus)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

// Adds count bands of one segment each (30 MHz on, 100 kHz wide, 1 MHz
// apart) to the bench's sweep.
void AddRunBands(Bench& bench, std::int64_t count)
{
    for (std::int64_t i = 0; i < count; ++i)
    {
        const double start = 30e6 + static_cast<double>(i) * 1e6;
        simulated_sweep::AddBand(*bench.sweep, start, start + 100e3)
            ->SetName(CString::Formatted("Band %d", static_cast<int>(i + 1)));
    }
}

// A run of the sweep with range(0) bands through the server program.
void BM_RunOverBus(benchmark::State& state)
{
    BusServer bus(state);
    if (!bus.server)
        return;
    std::shared_ptr<CKorbelServerProxy> server = bus.server;
    Bench bench([server](const CString&) { return server; }, false);
    AddRunBands(bench, state.range(0));
    bench.RunSequence(state);
}
BENCHMARK(BM_RunOverBus)->ArgName("bands")->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);

// A run of the sweep with range(0) bands through a relayed server with the
// control (range(1) 1) or without it (0).
void BM_RunOverRelay(benchmark::State& state)
{
    if (!std::getenv("DBUS_SESSION_BUS_ADDRESS"))
    {
        state.SkipWithError("no session bus: run it through run-on-private-bus");
        return;
    }
    AssetServerSetup setup(SimulatorIni(0));
    setup.server->AMAddNewAsset(AssetServerSetup::SimulatorAsset("Rx"));
    std::vector<std::string> leftOut;
    if (state.range(1) == 0)
        leftOut = {"TakeControl", "GiveControl", "GetController", "GetStateCount", "WatchSettings"};
    RelayedKorbelHost relay(*setup.server, KORBELHOST_BUS_XML, PLATFORM_BUS_XML, leftOut);
    std::shared_ptr<CKorbelServerProxy> server = CKorbelServerProxy::Shared();
    if (!server)
    {
        state.SkipWithError("the relayed asset server cannot be reached");
        return;
    }
    {
        Bench bench([server](const CString&) { return server; }, false);
        AddRunBands(bench, state.range(0));
        // A run's round trips to the driver object and its connects.
        const std::size_t roundTrips = relay.nRoundTripsToDrivers();
        const std::size_t connects = relay.nRelayed("Initialize");
        bench.RunSequence(state);
        state.counters["round trips"] =
            benchmark::Counter(static_cast<double>(relay.nRoundTripsToDrivers() - roundTrips),
                               benchmark::Counter::kAvgIterations);
        state.counters["connects"] =
            benchmark::Counter(static_cast<double>(relay.nRelayed("Initialize") - connects),
                               benchmark::Counter::kAvgIterations);
    }
    server.reset();
}
BENCHMARK(BM_RunOverRelay)
    ->ArgNames({"bands", "control"})
    ->Args({1, 1})
    ->Args({1, 0})
    ->Args({10, 1})
    ->Args({10, 0})
    ->Unit(benchmark::kMillisecond);

// One round trip of a driver call that does nothing but answer (GetProperty1).
void BM_DriverCallOverBus(benchmark::State& state)
{
    BusServer bus(state);
    if (!bus.server)
        return;
    std::shared_ptr<IKorbelObject> object;
    bus.server->GetAssetByName("Rx", object);
    IKorbel* korbel = object ? QueryKorbelInterface<IKorbel>(*object) : nullptr;
    if (!korbel)
    {
        state.SkipWithError("no driver object");
        return;
    }
    std::int16_t value = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(korbel->GetProperty1(value));
    object.reset();
    bus.server->ReleaseAssetByName("Rx");
}
BENCHMARK(BM_DriverCallOverBus)->Unit(benchmark::kMicrosecond);
} // namespace
