#pragma once
// CVrexEventQueue: a queue of events between the threads of the event
// service. Each item holds a shared reference to an entry and the entry's
// time stamp, read when the item is queued.
//
// An ordered queue (the server's log queue) keeps its items in ascending
// time-stamp order, items with equal stamps in the order queued: an item
// older than the last one is sorted into place. A queue that is not ordered
// (a sink's queue) keeps the order queued. A queue made with a limit holds at
// most that many items: a push into a full queue drops the oldest item first
// and counts it (a sink that does not keep up loses its oldest events, not
// the server its memory). A closed queue (a sink found dead) holds nothing
// and takes nothing more.
//
// Data structure: a deque; pushing an item in time order and popping the
// front are constant time, sorting in an older item walks back from the end.
// Locking: one mutex held for each single operation only, never while an
// entry is used. Any thread may call.

#include "ravlindll/VrexEventEntry.h"

#include <cstddef>
#include <deque>
#include <mutex>

class CVrexEventQueue
{
public:
    // limit 0: no limit.
    explicit CVrexEventQueue(bool bOrdered, std::size_t limit = 0)
        : m_bOrdered(bOrdered), m_nLimit(limit)
    {
    }
    CVrexEventQueue(const CVrexEventQueue&) = delete;
    CVrexEventQueue& operator=(const CVrexEventQueue&) = delete;

    // Queues the entry; false (nothing queued) when the queue is closed or
    // the entry null. When the queue was full, its oldest item went first
    // and dropped (when given) is set.
    bool Push(EventEntryPtr entry, bool* dropped = nullptr);
    // Takes the first item; false when the queue is empty.
    bool Pop(EventEntryPtr& entry);
    // Takes the first item when it is stamped no later than latest; false
    // when the queue is empty or its first item is younger.
    bool PopStampedBy(FileTime latest, EventEntryPtr& entry);
    // Drops every item and refuses all further pushes.
    void Close();
    bool bIsClosed() const;
    std::size_t Size() const;
    // How many items a full queue has dropped in all.
    std::size_t Dropped() const;

private:
    struct Item
    {
        EventEntryPtr entry;
        FileTime timeStamp;
    };

    const bool m_bOrdered;
    const std::size_t m_nLimit;
    mutable std::mutex m_mutex;
    std::deque<Item> m_items;
    bool m_bClosed = false;
    std::size_t m_nDropped = 0;
};
