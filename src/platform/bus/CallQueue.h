#pragma once
// CCallQueue: bus calls that must run in the order they came, one at a time,
// away from the event-loop thread - the calls of one client on one driver
// object, so that a long call (a measurement that takes its dwell) holds
// neither the loop nor anyone else's calls, while a call the client sent
// without waiting still runs before its next one.
//
// The queue has no thread of its own: a runner on the owner's call threads
// (CCallThreads) takes the jobs, started when a job comes and none runs. It
// waits up to LINGER for the next job before it ends, so that a client's run
// of calls keeps one thread instead of starting one a call. The runner holds
// the queue, so the owner may let the queue go at any time, on any thread
// (the loop's too): the jobs already queued still run, and nothing joins.
// A job's captures are freed before the runner takes the queue's lock again.
//
// Locking: one mutex over the jobs and the running flag, never held while a
// job runs or is freed, nor while a runner is started. Post from one thread
// at a time (the loop's); the runner is the only other user.

#include "platform/bus/CallThreads.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

class CCallQueue : public std::enable_shared_from_this<CCallQueue>
{
public:
    static constexpr std::chrono::milliseconds LINGER{250};

    // Made shared (the runner holds it); threads outlives every queue.
    static std::shared_ptr<CCallQueue> Make(CCallThreads& threads);
    CCallQueue(const CCallQueue&) = delete;
    CCallQueue& operator=(const CCallQueue&) = delete;

    // Queues the job after those already queued; false, and the job not
    // kept, when no runner can be started.
    bool bPost(std::function<void()> job);

private:
    explicit CCallQueue(CCallThreads& threads) : m_threads(threads) {}
    void Drain();

    CCallThreads& m_threads;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_jobs;
    bool m_bRunning = false;
};
