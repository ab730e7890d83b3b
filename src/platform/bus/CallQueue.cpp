/*
 * A per-client FIFO whose runner borrows a thread from CCallThreads. bPost starts a runner only
 * when m_bRunning is false, and Drain clears that flag under the lock as it gives up, so a later
 * post starts a new runner.
 */
#include "platform/bus/CallQueue.h"

std::shared_ptr<CCallQueue> CCallQueue::Make(CCallThreads& threads)
{
    return std::shared_ptr<CCallQueue>(new CCallQueue(threads));
}

bool CCallQueue::bPost(std::function<void()> job)
{
    {
        std::lock_guard lock(m_mutex);
        m_jobs.push_back(std::move(job));
        if (m_bRunning)
        {
            m_wake.notify_one();
            return true;
        }
        m_bRunning = true;
    }
    if (m_threads.bRun([self = shared_from_this()] { self->Drain(); }))
        return true;
    // No runner ran, so the queue held only this job.
    std::function<void()> refused;
    {
        std::lock_guard lock(m_mutex);
        m_bRunning = false;
        // The job is moved out so its captures are freed after the lock is released.
        refused = std::move(m_jobs.back());
        m_jobs.pop_back();
    }
    return false;
}

void CCallQueue::Drain()
{
    std::unique_lock lock(m_mutex);
    for (;;)
    {
        if (!m_wake.wait_for(lock, LINGER, [this] { return !m_jobs.empty(); }))
        {
            m_bRunning = false;
            return;
        }
        std::function<void()> job = std::move(m_jobs.front());
        m_jobs.pop_front();
        lock.unlock();
        job();
        job = nullptr;
        lock.lock();
    }
}
