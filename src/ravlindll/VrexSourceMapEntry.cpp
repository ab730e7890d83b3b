/*
 * Holds what a source registered, checking lengths and null entries before any member changes.
 * bIsLogged then decides logging per event from the registered events and their specs.
 */
#include "ravlindll/VrexSourceMapEntry.h"

#include "ravlindll/VrexEventMatch.h"

#include <algorithm>
#include <new>

bool CVrexSourceMapEntry::bInit(std::shared_ptr<IVrexEventSource> source, const Loc& location,
                                std::vector<EventEntryPtr> events,
                                std::vector<EventSpec> eventOptions)
{
    // Checked before anything is stored, so a refusal leaves the entry as it was.
    if (events.size() != eventOptions.size() ||
        std::any_of(events.begin(), events.end(), [](const auto& e) { return !e; }))
        return false;
    try
    {
        m_location = location;
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
    m_source = std::move(source);
    m_events = std::move(events);
    m_eventOptions = std::move(eventOptions);
    return true;
}

bool CVrexSourceMapEntry::bIsLogged(const VrexEventEntry& event) const
{
    for (std::size_t i = 0; i < m_events.size(); ++i)
    {
        const VrexEventEntry& registered = *m_events[i];
        if (event_match::bCodeMatches(registered.GetEventCode(), event.GetEventCode()) &&
            (registered.GetDescription().empty() ||
             registered.GetDescription() == event.GetDescription()))
            return m_eventOptions[i].bLogged != 0;
    }
    // GetEventType always sets bit 29, so 0x20000000 is logged and 0x30000000 is not.
    return (event.GetEventType() & 0x10000000u) == 0;
}
