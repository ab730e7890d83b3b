/*
 * Counts holds per client and in total. Each fall of the total to zero wakes the monitor thread,
 * which quits the service once a full idle step passes with no further fall and the total still
 * zero. The quit callback runs on that thread after the lock is released, and bHold refuses from
 * then on.
 */
#include "platform/bus/ServerLifetime.h"

CServerLifetime::CServerLifetime(std::chrono::milliseconds idleStep, std::function<void()> quit)
    : m_idleStep(idleStep), m_quit(std::move(quit))
{
    m_monitor = std::thread([this] { Monitor(); });
}

CServerLifetime::~CServerLifetime()
{
    {
        std::lock_guard lock(m_mutex);
        m_bStop = true;
    }
    m_wake.notify_all();
    if (m_monitor.joinable())
        m_monitor.join();
}

bool CServerLifetime::bHold(const std::string& client)
{
    std::lock_guard lock(m_mutex);
    if (m_bQuitting)
        return false;
    ++m_held[client];
    ++m_total;
    return true;
}

bool CServerLifetime::bRelease(const std::string& client)
{
    std::lock_guard lock(m_mutex);
    const auto it = m_held.find(client);
    if (it == m_held.end())
        return false;
    if (--it->second == 0)
        m_held.erase(it);
    if (--m_total == 0)
        NoteZero();
    return true;
}

void CServerLifetime::DropClient(const std::string& client)
{
    std::lock_guard lock(m_mutex);
    const auto it = m_held.find(client);
    if (it == m_held.end())
        return;
    // All of the client's holds go at once, however many it had.
    m_total -= it->second;
    m_held.erase(it);
    if (m_total == 0)
        NoteZero();
}

void CServerLifetime::StartWatching()
{
    std::lock_guard lock(m_mutex);
    // A service started with no holds never sees a fall to zero, so this starts the countdown for
    // it.
    if (m_total == 0)
        NoteZero();
}

std::size_t CServerLifetime::References() const
{
    std::lock_guard lock(m_mutex);
    return m_total;
}

bool CServerLifetime::bIsQuitting() const
{
    std::lock_guard lock(m_mutex);
    return m_bQuitting;
}

void CServerLifetime::NoteZero()
{
    m_bFellToZero = true;
    m_bActivity = true;
    m_wake.notify_all();
}

void CServerLifetime::Monitor()
{
    std::unique_lock lock(m_mutex);
    for (;;)
    {
        m_wake.wait(lock, [this] { return m_bFellToZero || m_bStop; });
        if (m_bStop)
            return;
        m_bFellToZero = false;
        // Steps until one passes without the count falling to zero again.
        for (;;)
        {
            m_bActivity = false;
            // For example, with a 1 s step: the total hits zero at t=0, and a hold and release at
            // 0.4 s restart the step, which then passes at 1.4 s. If the total is still 0 the
            // service quits; otherwise the monitor waits for the next fall.
            if (!m_wake.wait_for(lock, m_idleStep, [this] { return m_bFellToZero || m_bStop; }))
                break;
            if (m_bStop)
                return;
            m_bFellToZero = false;
        }
        if (!m_bActivity && m_total == 0)
        {
            m_bQuitting = true;
            break;
        }
    }
    lock.unlock();
    m_quit();
}
