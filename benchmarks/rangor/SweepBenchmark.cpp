// The time of a 9 kHz-1 GHz sweep by the sweep process against the time of
// the bare receiver calls it makes per segment (send the state, sweep, read
// the trace), both against the simulated receiver at its fastest time scale
// through the in-process asset server. The process's own share is the
// difference: segmenting, corrections and the merge into the output trace.

#include "devices/AssetServerConnection.h"
#include "devices/EMIReceiver.h"
#include "devices/SignalPath.h"
#include "devices/TestResourceFolder.h"
#include "korbelhost/SimulatorDriver.h"
#include "lexicon/Lexicon.h"
#include "ordovan/CompositeTrace.h"
#include "ordovan/Sequence.h"
#include "ordovan/Session.h"
#include "processes/rangor/CompositeSweepProcess.h"
#include "testsupport/AssetServerSetup.h"
#include "testsupport/FakeApplication.h"
#include "testsupport/RecordingUserMessages.h"
#include "testsupport/SimulatedSweepTest.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace
{
constexpr const char* SIMULATOR_INI = "[Simulator]\nTime Scale=0\n"
                                      "[Emitter 1]\nFrequency=48000000\nPeak=-62\n";

// A test with one sweep process over 9 kHz-1 GHz on a path holding the
// simulated receiver.
struct Bench
{
    Bench() : setup(SIMULATOR_INI)
    {
        LexSetLanguage("ENU");
        setup.server->AMAddNewAsset(AssetServerSetup::SimulatorAsset("Rx"));
        IKorbelServer* server = setup.server.get();
        CAssetServerConnection::SetServerSource(
            [server](const CString&)
            { return std::shared_ptr<IKorbelServer>(std::shared_ptr<void>(), server); });
        session = std::make_unique<CSession>(false);
        app.m_pSession = session.get();
        const simulated_sweep::Parts parts = simulated_sweep::Build(*session);
        receiver = parts.pReceiver;
        sweep = parts.pSweep;
        simulated_sweep::AddBand(*sweep, 9e3, 1e9);
    }
    ~Bench()
    {
        session.reset();
        CAssetServerConnection::SetServerSource({});
    }

    AssetServerSetup setup;
    CRecordingUserMessages messages;
    CFakeApplication app;
    std::unique_ptr<CSession> session;
    CEMIReceiver* receiver = nullptr;
    CCompositeSweepProcess* sweep = nullptr;
};

// The sweep process runs on the calling thread, as on a sequence's worker.
void BM_SweepProcess(benchmark::State& state)
{
    Bench bench;
    size_t segments = 0;
    for (auto _ : state)
    {
        bench.sweep->Start();
        segments = bench.sweep->GetSegments().size();
    }
    state.counters["segments"] = static_cast<double>(segments);
    state.counters["points"] =
        static_cast<double>(bench.session->pGetCompositeTrace("Scan")->nGetTotalPoints());
}
BENCHMARK(BM_SweepProcess)->Unit(benchmark::kMillisecond);

// The same segments, each only sent, swept and read back.
void BM_BareGetTrace(benchmark::State& state)
{
    Bench bench;
    bench.sweep->Start();
    std::vector<CReceiverState> states;
    for (const CBand& segment : bench.sweep->GetSegments())
    {
        CReceiverState segmentState(segment.GetReceiverState(0));
        segmentState.SetStartFreq(segment.dGetStartFreq());
        segmentState.SetStopFreq(segment.dGetStopFreq());
        states.push_back(segmentState);
    }
    std::vector<float> amplitudes(401);
    for (auto _ : state)
    {
        for (CReceiverState& segmentState : states)
        {
            bench.receiver->SetState(segmentState, 1);
            bench.receiver->Sweep();
            unsigned int count = static_cast<unsigned int>(amplitudes.size());
            bench.receiver->GetTrace(amplitudes.data(), count);
            benchmark::DoNotOptimize(amplitudes.data());
        }
    }
    state.counters["segments"] = static_cast<double>(states.size());
    bench.receiver->Release();
}
BENCHMARK(BM_BareGetTrace)->Unit(benchmark::kMillisecond);

// What a band pays once whatever its size: the receiver connected (and
// initialised) when the band is claimed and disconnected when it is given
// back.
void BM_ConnectAndRelease(benchmark::State& state)
{
    Bench bench;
    for (auto _ : state)
    {
        __MIDL_IEMIReceiver_0003 capabilities;
        bench.receiver->GetCapabilities(&capabilities);
        bench.receiver->Release();
    }
}
BENCHMARK(BM_ConnectAndRelease)->Unit(benchmark::kMillisecond);
} // namespace
