#pragma once
// CVrexSinkMapEntry: one registered event sink: its callback object, its
// location, the events it wants (its interested events), its queue of events
// and its delivery thread with the thread's stop and new-event events.
//
// The interested events are new entries made here from the ones the sink
// passed, keeping only their location, description and code; an empty host
// name in a passed location becomes this process's (a new entry starts with
// it). No interested events means every event.
//
// The delivery thread (bStartDelivery) waits up to 1000 ms at a time for the
// host's stop event, the entry's stop event or its new-event event; on a new
// event or a time-out it drains the queue in order and calls the sink for
// each event it wants: OnEventCode when the sink implements IVrexEventSinkEC,
// else OnEventEntry. A sink with neither callback, or one whose callback
// fails, is dead: its deliveries end, its queue is emptied and takes nothing
// more (bIsDead).
//
// The queue holds at most QUEUE_LIMIT events (twice the largest burst a
// living sink on the bus takes whole): a sink that does not keep up (a slow
// but living remote sink) loses its oldest events, and the drops are counted
// on the standard error, the server's log (at the first drop and at every
// QUEUE_LIMIT-th one).
//
// Threads and locking: the queue has its own lock; the interested events are
// swapped as a whole under a mutex of the entry, so the delivery thread
// applies a new list from the next event it takes. No lock is held while the
// sink is called. The entry outlives its delivery thread: StopDelivery (and
// the destructor) ends the thread and waits for it, so the owner calls it
// without holding a lock the sink's callbacks might need.

#include "ravlindll/EventRecords.h"
#include "ravlindll/IVrexEventHost.h"
#include "ravlindll/VrexEventEntry.h"
#include "ravlindll/VrexEventInterfaces.h"
#include "ravlindll/VrexEventQueue.h"
#include "ravlindll/WaitableEvent.h"

#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class CVrexSinkMapEntry
{
public:
    static constexpr std::size_t QUEUE_LIMIT = 20000;

    CVrexSinkMapEntry();
    ~CVrexSinkMapEntry();
    CVrexSinkMapEntry(const CVrexSinkMapEntry&) = delete;
    CVrexSinkMapEntry& operator=(const CVrexSinkMapEntry&) = delete;

    // Fills the entry with the sink, its location and copies of the events
    // it wants; false (the entry left as it was) when an entry is null or
    // memory runs out.
    bool bInit(std::shared_ptr<IVrexUnknown> sink, const Loc& location,
               const std::vector<EventEntryPtr>& interested);
    // Replaces the interested events by copies of these; false (the old list
    // kept) as for bInit.
    bool bSetInterested(const std::vector<EventEntryPtr>& interested);

    // Whether the sink wants the event: for some interested event, in order,
    // the location pattern matches the event's location, the codes match and
    // the interested description is empty, "*" or equal to the event's.
    bool bIsInterested(const VrexEventEntry& event) const;
    // Whether some interested event's location pattern matches the location
    // (always when there are none).
    bool bListensTo(const Loc& location) const;

    // Queues an event for the sink and wakes its thread; false when the sink
    // is dead. A full queue drops its oldest event first.
    bool bQueue(EventEntryPtr event);

    // Starts the delivery thread; false when it cannot be started.
    bool bStartDelivery(IVrexEventHost& host);
    // Asks the delivery thread to end and waits until it has.
    void StopDelivery();

    bool bIsDead() const { return m_queue.bIsClosed(); }
    const std::shared_ptr<IVrexUnknown>& Sink() const { return m_sink; }
    const Loc& Location() const { return m_location; }
    std::vector<EventEntryPtr> Interested() const;
    const CVrexEventQueue& Queue() const { return m_queue; }

private:
    using EntryList = std::vector<EventEntryPtr>;

    static std::shared_ptr<const EntryList> MakeCopies(const std::vector<EventEntryPtr>& events);
    std::shared_ptr<const EntryList> InterestedList() const;
    void Deliver(IVrexEventHost& host);
    void MarkDead();

    std::shared_ptr<IVrexUnknown> m_sink;
    Loc m_location;
    mutable std::mutex m_interestMutex;
    std::shared_ptr<const EntryList> m_interested;
    CVrexEventQueue m_queue{false, QUEUE_LIMIT};
    CWaitableEvent m_stop;
    CWaitableEvent m_newEvent;
    std::thread m_thread;
};
