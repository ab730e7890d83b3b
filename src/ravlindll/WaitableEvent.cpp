/*
 * Set and Reset change a flag under the event's mutex. WaitForAny puts a Waiter on its own stack
 * into each event's list and sleeps on its condition variable until some Set wakes it or the
 * deadline passes. It then takes itself out of every list and reports which event is set.
 */
#include "ravlindll/WaitableEvent.h"

#include <algorithm>

void CWaitableEvent::Set()
{
    std::lock_guard lock(m_mutex);
    m_bSet = true;
    for (Waiter* waiter : m_waiters)
    {
        // Set holds the event mutex and then the waiter mutex, while WaitForAny never holds both
        // at once, so the two cannot deadlock.
        std::lock_guard wake(waiter->mutex);
        waiter->bWoken = true;
        waiter->woken.notify_one();
    }
}

void CWaitableEvent::Reset()
{
    std::lock_guard lock(m_mutex);
    m_bSet = false;
}

bool CWaitableEvent::bIsSet() const
{
    std::lock_guard lock(m_mutex);
    return m_bSet;
}

int CWaitableEvent::FirstSet(std::span<CWaitableEvent* const> events)
{
    for (std::size_t i = 0; i < events.size(); ++i)
    {
        if (events[i]->bIsSet())
            return static_cast<int>(i);
    }
    return -1;
}

int CWaitableEvent::WaitForAny(std::span<CWaitableEvent* const> events,
                               std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    Waiter waiter;
    bool bAlreadySet = false;
    std::size_t registered = 0;
    // Registration stops at the first event already set; only the events registered so far are
    // unregistered below.
    for (; registered < events.size() && !bAlreadySet; ++registered)
    {
        CWaitableEvent& event = *events[registered];
        std::lock_guard lock(event.m_mutex);
        bAlreadySet = event.m_bSet;
        event.m_waiters.push_back(&waiter);
    }
    if (!bAlreadySet)
    {
        std::unique_lock lock(waiter.mutex);
        // The predicate covers both spurious wake-ups and a Set that came between registration and
        // this wait.
        waiter.woken.wait_until(lock, deadline, [&waiter] { return waiter.bWoken; });
    }
    // The Waiter lives on this stack, so it must leave every list before returning, or a later Set
    // would touch a dead object.
    for (std::size_t i = 0; i < registered; ++i)
    {
        CWaitableEvent& event = *events[i];
        std::lock_guard lock(event.m_mutex);
        std::erase(event.m_waiters, &waiter);
    }
    // Flags are read anew: an event reset after waking this thread gives -1, as a time-out does.
    return FirstSet(events);
}
