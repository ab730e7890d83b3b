/*
 * Moves shared entries between threads under one mutex. Push may first drop the front item to
 * respect the limit, then inserts by stamp in an ordered queue. Pop and PopStampedBy take from the
 * front, and Close empties the queue for good.
 */
#include "ravlindll/VrexEventQueue.h"

#include <algorithm>

bool CVrexEventQueue::Push(EventEntryPtr entry, bool* dropped)
{
    if (!entry)
        return false;
    const FileTime stamp = entry->GetTimeStamp();
    // Declared before the guard, so it is destroyed after the guard releases the mutex.
    EventEntryPtr oldest; // released after the lock
    std::lock_guard lock(m_mutex);
    if (m_bClosed)
        return false;
    // The drop comes before the insert. With limit 2 and stamps 5 and 7, pushing 3 drops 5 and
    // then sorts 3 in front of 7, giving 3, 7.
    if (m_nLimit > 0 && m_items.size() >= m_nLimit)
    {
        oldest = std::move(m_items.front().entry);
        m_items.pop_front();
        ++m_nDropped;
        if (dropped)
            *dropped = true;
    }
    auto at = m_items.end();
    if (m_bOrdered)
    {
        // After the last item stamped no later than this one.
        while (at != m_items.begin() && std::prev(at)->timeStamp > stamp)
            --at;
    }
    m_items.insert(at, Item{std::move(entry), stamp});
    return true;
}

bool CVrexEventQueue::Pop(EventEntryPtr& entry)
{
    std::lock_guard lock(m_mutex);
    if (m_items.empty())
        return false;
    entry = std::move(m_items.front().entry);
    m_items.pop_front();
    return true;
}

bool CVrexEventQueue::PopStampedBy(FileTime latest, EventEntryPtr& entry)
{
    std::lock_guard lock(m_mutex);
    // In an ordered queue the front holds the earliest stamp, so a younger front means no item is
    // ready yet.
    if (m_items.empty() || m_items.front().timeStamp > latest)
        return false;
    entry = std::move(m_items.front().entry);
    m_items.pop_front();
    return true;
}

void CVrexEventQueue::Close()
{
    // The items are swapped out under the lock and freed when this local goes, after the lock is
    // released.
    std::deque<Item> dropped;
    {
        std::lock_guard lock(m_mutex);
        m_bClosed = true;
        dropped.swap(m_items);
    }
}

bool CVrexEventQueue::bIsClosed() const
{
    std::lock_guard lock(m_mutex);
    return m_bClosed;
}

std::size_t CVrexEventQueue::Size() const
{
    std::lock_guard lock(m_mutex);
    return m_items.size();
}

std::size_t CVrexEventQueue::Dropped() const
{
    std::lock_guard lock(m_mutex);
    return m_nDropped;
}
