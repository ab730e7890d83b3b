#pragma once
// CCompletionThread: the driver's own thread, which runs the completions of
// asynchronous calls when they are due. A call posts its completion with a
// delay and returns; the thread runs each task at its due time, in due-time
// order (tasks due at the same time in posting order), one at a time.
//
// Data: the pending tasks in a vector (few at a time), a mutex and a
// condition variable, held in a block that the thread shares, and a second
// mutex held while a task runs. Post, CancelPending and WaitForRunningTask
// may be called from any thread.
//
// Lifetime: the destructor drops what is pending and joins the thread. When
// the destructor runs on the thread itself (a task gave up the last
// reference to its owner), the thread is detached instead and ends after the
// running task; such a task must not touch its owner after that point.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class CCompletionThread
{
public:
    using Task = std::function<void()>;

    CCompletionThread();
    ~CCompletionThread();
    CCompletionThread(const CCompletionThread&) = delete;
    CCompletionThread& operator=(const CCompletionThread&) = delete;

    // Runs task on the thread after delay.
    void Post(std::chrono::nanoseconds delay, Task task);
    // Drops every task that has not started.
    void CancelPending();
    // Returns once no task is running (at once on the thread itself).
    void WaitForRunningTask();
    bool bIsOnThread() const { return std::this_thread::get_id() == m_thread.get_id(); }

private:
    struct Pending
    {
        std::chrono::steady_clock::time_point due;
        std::uint64_t sequence;
        Task task;
    };
    struct Shared
    {
        std::mutex mutex;
        std::condition_variable wake;
        std::vector<Pending> pending;
        std::uint64_t nextSequence = 0;
        bool stop = false;
        // Held while a task runs.
        std::mutex running;
    };

    static void Run(std::shared_ptr<Shared> shared);

    std::shared_ptr<Shared> m_shared;
    std::thread m_thread;
};
