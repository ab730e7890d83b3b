#include "drivers/CompletionThread.h"

#include <algorithm>

CCompletionThread::CCompletionThread() : m_shared(std::make_shared<Shared>())
{
    m_thread = std::thread(&CCompletionThread::Run, m_shared);
}

CCompletionThread::~CCompletionThread()
{
    std::vector<Pending> dropped;
    {
        std::lock_guard lock(m_shared->mutex);
        m_shared->stop = true;
        dropped.swap(m_shared->pending);
    }
    m_shared->wake.notify_all();
    if (bIsOnThread())
        m_thread.detach();
    else
        m_thread.join();
    // dropped goes here, outside the lock: a task's captures may own objects
    // whose destructors call back.
}

void CCompletionThread::Post(std::chrono::nanoseconds delay, Task task)
{
    {
        std::lock_guard lock(m_shared->mutex);
        m_shared->pending.push_back(Pending{std::chrono::steady_clock::now() + delay,
                                            m_shared->nextSequence++, std::move(task)});
    }
    m_shared->wake.notify_all();
}

void CCompletionThread::CancelPending()
{
    std::vector<Pending> dropped;
    std::lock_guard lock(m_shared->mutex);
    dropped.swap(m_shared->pending);
}

void CCompletionThread::WaitForRunningTask()
{
    if (bIsOnThread())
        return;
    std::lock_guard wait(m_shared->running);
}

void CCompletionThread::Run(std::shared_ptr<Shared> shared)
{
    auto earlier = [](const Pending& a, const Pending& b)
    { return a.due != b.due ? a.due < b.due : a.sequence < b.sequence; };

    std::unique_lock lock(shared->mutex);
    for (;;)
    {
        if (shared->stop)
            return;
        if (shared->pending.empty())
        {
            shared->wake.wait(lock);
            continue;
        }
        auto next = std::min_element(shared->pending.begin(), shared->pending.end(), earlier);
        if (next->due > std::chrono::steady_clock::now())
        {
            // A copy: the queue may grow (and move its entries) while the
            // wait has let the lock go.
            const std::chrono::steady_clock::time_point due = next->due;
            shared->wake.wait_until(lock, due);
            continue;
        }
        Task task = std::move(next->task);
        shared->pending.erase(next);

        // The running lock is taken before the queue lock is let go, so that
        // a waiter that saw the task leave the queue also sees it run.
        std::unique_lock running(shared->running);
        lock.unlock();
        task();
        task = nullptr;
        running.unlock();
        lock.lock();
    }
}
