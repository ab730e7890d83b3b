#pragma once
// CCallThreads: threads that finish bus calls away from the event-loop
// thread - calls that wait for something the loop itself must deliver (a
// sink's thread inside a callback to a client), and clean-ups that may take
// as long. Each job runs on a thread of its own; finished threads are joined
// when the next job starts, and JoinAll (or the destructor) waits for all.
// A thread counts as finished only once its job and everything the job holds
// are gone, so the join at a later start never waits on a destructor that
// needs a lock the starting thread holds (the loop thread starts jobs while
// it holds the connection's lock).
//
// Locking: one mutex over the list of threads, never held while a job runs
// or a thread is joined. Any thread may call Run; JoinAll from the owner.

#include <atomic>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

class CCallThreads
{
public:
    CCallThreads() = default;
    ~CCallThreads();
    CCallThreads(const CCallThreads&) = delete;
    CCallThreads& operator=(const CCallThreads&) = delete;

    // Runs the job on a new thread; false (the job not run) when no thread
    // can be started.
    bool bRun(std::function<void()> job);
    void JoinAll();

private:
    struct Job
    {
        std::atomic<bool> bDone{false};
        std::thread thread;
    };

    std::mutex m_mutex;
    std::list<std::unique_ptr<Job>> m_jobs;
};
