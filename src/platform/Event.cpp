/*
 * Implements CEvent with a mutex, a condition variable and a flag. Set also wakes each
 * CMessageQueue registered as a watcher, so a thread in WaitDelivering rechecks the event while
 * still delivering messages.
 */
#include "platform/Event.h"

#include "platform/MessageQueue.h"

#include <algorithm>

CEvent::CEvent(bool bManualReset, bool bInitiallySet)
    : m_bManual(bManualReset), m_bSet(bInitiallySet)
{
}

void CEvent::Set()
{
    std::vector<std::shared_ptr<CMessageQueue>> watchers;
    {
        std::lock_guard lock(m_mutex);
        m_bSet = true;
        // The watcher list is copied under the lock and woken after it, so a queue's Wake, which
        // takes that queue's own mutex, does not run while this event's mutex is held.
        watchers = m_watchers;
    }
    // A manual event releases every waiter; an auto-reset one wakes one waiter, whose Wait then
    // clears the flag.
    if (m_bManual)
        m_cv.notify_all();
    else
        m_cv.notify_one();
    for (const auto& queue : watchers)
        queue->Wake();
}

void CEvent::Reset()
{
    std::lock_guard lock(m_mutex);
    m_bSet = false;
}

bool CEvent::Wait(std::optional<std::chrono::milliseconds> timeout)
{
    std::unique_lock lock(m_mutex);
    auto isSet = [this] { return m_bSet; };
    if (timeout)
    {
        if (!m_cv.wait_for(lock, *timeout, isSet))
            return false;
    }
    else
        m_cv.wait(lock, isSet);
    if (!m_bManual)
        m_bSet = false;
    return true;
}

bool CEvent::TryWait()
{
    std::lock_guard lock(m_mutex);
    if (!m_bSet)
        return false;
    if (!m_bManual)
        m_bSet = false;
    return true;
}

bool CEvent::bIsSet() const
{
    std::lock_guard lock(m_mutex);
    return m_bSet;
}

void CEvent::AddWatcher(const std::shared_ptr<CMessageQueue>& queue)
{
    std::lock_guard lock(m_mutex);
    m_watchers.push_back(queue);
}

void CEvent::RemoveWatcher(const CMessageQueue* queue)
{
    std::lock_guard lock(m_mutex);
    auto it = std::find_if(m_watchers.begin(), m_watchers.end(),
                           [queue](const auto& q) { return q.get() == queue; });
    if (it != m_watchers.end())
        m_watchers.erase(it);
}
