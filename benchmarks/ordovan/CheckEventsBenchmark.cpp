// Cost of CProcess::CheckEvents, which a sweep calls between segments and
// bands: on an empty queue (the usual case), behind unrelated thread
// messages, and when a stale resume request has to be dropped. A bare
// PeekMessage of the run-request range is the baseline.

#include "ordovan/Process.h"
#include "platform/MessageQueue.h"
#include "platform/Messages.h"

#include <benchmark/benchmark.h>

namespace
{
class CIdleProcess : public CProcess
{
public:
    CIdleProcess() : CProcess(false) {}
    void Start() override {}
    void CheckResources() override {}
    long lGetExecutionTime() override { return 0; }
};

void Drain(CMessageQueue& queue)
{
    MSG msg;
    while (queue.PeekMessage(msg, 0, 0, true))
    {
    }
}

void BM_PeekRunRequests(benchmark::State& state)
{
    auto queue = CMessageQueue::Current();
    MSG msg;
    for (auto _ : state)
        benchmark::DoNotOptimize(queue->PeekMessage(msg, WM_PROCESS_START, WM_PROCESS_STOP, false));
}
BENCHMARK(BM_PeekRunRequests);

// CheckEvents with n unrelated thread messages waiting in the queue.
void BM_CheckEvents(benchmark::State& state)
{
    auto queue = CMessageQueue::Current();
    for (long i = 0; i < state.range(0); ++i)
        queue->PostThreadMessage(WM_ACP_CONNECT);
    CIdleProcess process;
    for (auto _ : state)
        process.CheckEvents(true, true);
    Drain(*queue);
}
BENCHMARK(BM_CheckEvents)->Arg(0)->Arg(1)->Arg(16);

// A resume request posted while the step runs, dropped by the next check
// (post included).
void BM_CheckEventsDropsStaleResume(benchmark::State& state)
{
    auto queue = CMessageQueue::Current();
    CIdleProcess process;
    for (auto _ : state)
    {
        queue->PostThreadMessage(WM_PROCESS_START);
        process.CheckEvents(true, true);
    }
    Drain(*queue);
}
BENCHMARK(BM_CheckEventsDropsStaleResume);
} // namespace
