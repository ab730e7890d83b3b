/*
 * Implements a lock held by one thread at a time, recursive for that thread. Callers wait on a
 * condition variable until the count drops to zero.
 */
#include "devices/ControlLock.h"

bool CControlLock::bAcquire(std::chrono::milliseconds timeout)
{
    const std::thread::id self = std::this_thread::get_id();
    std::unique_lock lock(m_mutex);
    // The owner re-entering skips the wait; wait_for returns the predicate, so a timeout with the
    // lock still taken fails.
    if (m_nCount > 0 && m_owner != self &&
        !m_released.wait_for(lock, timeout, [this] { return m_nCount == 0; }))
        return false;
    m_owner = self;
    ++m_nCount;
    return true;
}

bool CControlLock::bRelease()
{
    {
        std::lock_guard lock(m_mutex);
        if (m_nCount == 0 || m_owner != std::this_thread::get_id())
            return false;
        if (--m_nCount > 0)
            return true;
        m_owner = std::thread::id();
    }
    // Notified after the mutex is dropped and only on the last release.
    m_released.notify_one();
    return true;
}

bool CControlLock::bIsHeldByCaller() const
{
    std::lock_guard lock(m_mutex);
    return m_nCount > 0 && m_owner == std::this_thread::get_id();
}
