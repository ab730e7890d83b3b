#pragma once
// CVrexEventQueue: a queue of events between the threads of the event
// service. Each item holds a shared reference to an entry and the entry's
// time stamp, read when the item is queued.
//
// An ordered queue (the server's log queue) keeps its items in ascending
// time-stamp order, items with equal stamps in the order queued: an item
// older than the last one is sorted into place. A queue that is not ordered
// (a sink's queue) keeps the order queued. A closed queue (a sink found dead)
// holds nothing and takes nothing more.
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
    explicit CVrexEventQueue(bool bOrdered) : m_bOrdered(bOrdered) {}
    CVrexEventQueue(const CVrexEventQueue&) = delete;
    CVrexEventQueue& operator=(const CVrexEventQueue&) = delete;

    // Queues the entry; false (nothing queued) when the queue is closed or
    // the entry null.
    bool Push(EventEntryPtr entry);
    // Takes the first item; false when the queue is empty.
    bool Pop(EventEntryPtr& entry);
    // Takes the first item when it is stamped no later than latest; false
    // when the queue is empty or its first item is younger.
    bool PopStampedBy(FileTime latest, EventEntryPtr& entry);
    // Drops every item and refuses all further pushes.
    void Close();
    bool bIsClosed() const;
    std::size_t Size() const;

private:
    struct Item
    {
        EventEntryPtr entry;
        FileTime timeStamp;
    };

    const bool m_bOrdered;
    mutable std::mutex m_mutex;
    std::deque<Item> m_items;
    bool m_bClosed = false;
};
