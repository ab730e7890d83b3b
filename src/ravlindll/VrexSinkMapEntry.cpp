/*
 * Keeps one sink's state and runs its delivery loop. bInit and bSetInterested publish a list built
 * by MakeCopies under m_interestMutex. bQueue pushes into the bounded queue and sets m_newEvent.
 * Deliver, on its own thread, pops each event, filters it with bIsInterested and hands it to
 * bCallSink. A failing sink is closed by MarkDead, after which bQueue returns false and bIsDead is
 * true.
 */
#include "ravlindll/VrexSinkMapEntry.h"

#include "ravlindll/VrexEventMatch.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <exception>
#include <new>
#include <system_error>

namespace
{
// Because a time-out also drains the queue, no queued event waits longer than about this for a
// missed wake-up.
constexpr auto DELIVERY_WAIT = std::chrono::milliseconds(1000);

// Calls the sink's preferred callback; false when it fails.
bool bCallSink(IVrexEventSinkEC* codeSink, IVrexEventSink* entrySink, const EventEntryPtr& event)
{
    try
    {
        if (codeSink)
        {
            // A code sink gets only the two code words and the description; the location, time
            // stamp and information strings are not passed on.
            const EventCode code = event->GetEventCode();
            return !bFailed(
                codeSink->OnEventCode(code.ECselect, code.ECcode, event->GetDescription()));
        }
        return !bFailed(entrySink->OnEventEntry(event));
    }
    catch (const std::exception&)
    {
        // A sink that throws fails like one that returns a failure.
        return false;
    }
}
} // namespace

// Starts with an empty list rather than null, so InterestedList can always be dereferenced and a
// fresh entry wants every event.
CVrexSinkMapEntry::CVrexSinkMapEntry() : m_interested(std::make_shared<const EntryList>()) {}

CVrexSinkMapEntry::~CVrexSinkMapEntry()
{
    StopDelivery();
}

// Each copy starts as a new entry, taking its host name and time stamp from there. It then gets
// only the location, description and code, so information strings are dropped. Any null input or
// an allocation failure yields null for the whole list; an empty input yields an empty list.
std::shared_ptr<const CVrexSinkMapEntry::EntryList>
CVrexSinkMapEntry::MakeCopies(const std::vector<EventEntryPtr>& events)
{
    try
    {
        auto copies = std::make_shared<EntryList>();
        copies->reserve(events.size());
        for (const EventEntryPtr& event : events)
        {
            if (!event)
                return nullptr;
            auto copy = std::make_shared<VrexEventEntry>();
            copy->SetLocation(event->GetLocation());
            copy->SetDescription(event->GetDescription());
            copy->SetEventCode(event->GetEventCode());
            copies->push_back(std::move(copy));
        }
        return copies;
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }
}

bool CVrexSinkMapEntry::bInit(std::shared_ptr<IVrexUnknown> sink, const Loc& location,
                              const std::vector<EventEntryPtr>& interested)
{
    // The copies are made before any member changes, so a failure here leaves the entry untouched.
    auto copies = MakeCopies(interested);
    if (!copies)
        return false;
    try
    {
        m_location = location;
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
    m_sink = std::move(sink);
    std::lock_guard lock(m_interestMutex);
    m_interested = std::move(copies);
    return true;
}

bool CVrexSinkMapEntry::bSetInterested(const std::vector<EventEntryPtr>& interested)
{
    auto copies = MakeCopies(interested);
    if (!copies)
        return false;
    std::lock_guard lock(m_interestMutex);
    // After the swap, copies holds the old list and is destroyed after the guard. Readers that
    // already took the old pointer keep using it.
    m_interested.swap(copies);
    return true;
}

// The pointer is copied under the lock, so callers iterate without it while a swap may replace the
// list.
std::shared_ptr<const CVrexSinkMapEntry::EntryList> CVrexSinkMapEntry::InterestedList() const
{
    std::lock_guard lock(m_interestMutex);
    return m_interested;
}

std::vector<EventEntryPtr> CVrexSinkMapEntry::Interested() const
{
    return *InterestedList();
}

bool CVrexSinkMapEntry::bIsInterested(const VrexEventEntry& event) const
{
    const auto interested = InterestedList();
    if (interested->empty())
        return true;
    return std::any_of(
        interested->begin(), interested->end(),
        [&event](const EventEntryPtr& want)
        {
            const std::string& description = want->GetDescription();
            return event_match::bLocationMatches(want->GetLocation(), event.GetLocation()) &&
                   event_match::bCodeMatches(want->GetEventCode(), event.GetEventCode()) &&
                   (description.empty() || description == "*" ||
                    description == event.GetDescription());
        });
}

bool CVrexSinkMapEntry::bListensTo(const Loc& location) const
{
    const auto interested = InterestedList();
    return interested->empty() ||
           std::any_of(interested->begin(), interested->end(),
                       [&location](const EventEntryPtr& want)
                       { return event_match::bLocationMatches(want->GetLocation(), location); });
}

bool CVrexSinkMapEntry::bQueue(EventEntryPtr event)
{
    bool dropped = false;
    if (!m_queue.Push(std::move(event), &dropped))
        return false;
    // Reports at the first drop and at drops 20000, 40000 and so on, not at every one.
    if (const std::size_t count = dropped ? m_queue.Dropped() : 0;
        count == 1 || (count > 0 && count % QUEUE_LIMIT == 0))
        std::fprintf(stderr,
                     "Ravlin: the sink of process %u on %s does not keep up: its queue holds "
                     "%zu events, %zu of the oldest dropped so far\n",
                     static_cast<unsigned int>(m_location.processId), m_location.hostName.c_str(),
                     QUEUE_LIMIT, count);
    // Set after the push, so a woken thread finds the event in the queue.
    m_newEvent.Set();
    return true;
}

bool CVrexSinkMapEntry::bStartDelivery(IVrexEventHost& host)
{
    if (m_thread.joinable())
        return false;
    try
    {
        // The host is held by reference, so it must outlive the thread.
        m_thread = std::thread([this, &host] { Deliver(host); });
        return true;
    }
    catch (const std::system_error&)
    {
        return false;
    }
}

void CVrexSinkMapEntry::StopDelivery()
{
    // m_stop is never reset, and a thread that is not joinable is not joined, so a second call,
    // such as the destructor's, just returns.
    m_stop.Set();
    if (m_thread.joinable())
        m_thread.join();
}

void CVrexSinkMapEntry::MarkDead()
{
    m_queue.Close();
}

void CVrexSinkMapEntry::Deliver(IVrexEventHost& host)
{
    // The shared pointer is copied so the sink stays alive for the whole loop. The cast tries
    // IVrexEventSinkEC first, so an object with both callbacks gets only OnEventCode.
    const std::shared_ptr<IVrexUnknown> sink = m_sink;
    auto* codeSink = dynamic_cast<IVrexEventSinkEC*>(sink.get());
    auto* entrySink = codeSink ? nullptr : dynamic_cast<IVrexEventSink*>(sink.get());
    if (!codeSink && !entrySink)
    {
        MarkDead();
        return;
    }
    // WaitForAny returns the first set index, so either stop event wins over a new event set at
    // the same time.
    const std::array<CWaitableEvent*, 3> events = {&host.StopEvent(), &m_stop, &m_newEvent};
    for (;;)
    {
        const int which = CWaitableEvent::WaitForAny(events, DELIVERY_WAIT);
        if (which == 0 || which == 1)
            return;
        // Reset comes before draining. An event queued during the drain is either popped by the
        // loop or sets the event again, so it never waits for the next time-out.
        if (which == 2)
            m_newEvent.Reset();
        EventEntryPtr event;
        while (m_queue.Pop(event))
        {
            if (bIsInterested(*event) && !bCallSink(codeSink, entrySink, event))
            {
                MarkDead();
                return;
            }
        }
    }
}
