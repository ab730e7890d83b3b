#include "platform/bus/CallThreads.h"

#include <system_error>

CCallThreads::~CCallThreads()
{
    JoinAll();
}

bool CCallThreads::bRun(std::function<void()> job)
{
    std::list<std::unique_ptr<Job>> finished;
    auto started = std::make_unique<Job>();
    Job* const running = started.get();
    bool bStarted = true;
    {
        std::lock_guard lock(m_mutex);
        for (auto it = m_jobs.begin(); it != m_jobs.end();)
        {
            if ((*it)->bDone.load())
                finished.splice(finished.end(), m_jobs, it++);
            else
                ++it;
        }
        m_jobs.push_back(std::move(started));
        try
        {
            running->thread = std::thread(
                [running, job = std::move(job)]() mutable
                {
                    job();
                    // The job's captures go before the thread counts as done:
                    // a caller that joins done threads may hold a lock their
                    // destructors take (a bus call's reply, freed under the
                    // connection's lock that the loop thread holds).
                    job = nullptr;
                    running->bDone = true;
                });
        }
        catch (const std::system_error&)
        {
            m_jobs.pop_back();
            bStarted = false;
        }
    }
    for (auto& done : finished)
        done->thread.join();
    return bStarted;
}

void CCallThreads::JoinAll()
{
    std::list<std::unique_ptr<Job>> all;
    {
        std::lock_guard lock(m_mutex);
        all.swap(m_jobs);
    }
    for (auto& job : all)
        job->thread.join();
}
