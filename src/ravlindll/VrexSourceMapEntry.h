#pragma once
// CVrexSourceMapEntry: one registered event source: its callback (may be
// null), its location, the events it may raise and what it declares about
// each (one EventSpec per event, in the same order).
//
// The entries are the source's own (shared, read-only), not copies. The entry
// decides whether an event of the source is written to the log (bIsLogged).
//
// Threads: filled once by bInit on one thread, then only read; its owner's
// lock guards its place in a table.

#include "ravlindll/EventRecords.h"
#include "ravlindll/VrexEventEntry.h"
#include "ravlindll/VrexEventInterfaces.h"

#include <memory>
#include <vector>

class CVrexSourceMapEntry
{
public:
    // Fills the entry; false (the entry left empty) when the lists differ in
    // length, an entry is null or memory runs out.
    bool bInit(std::shared_ptr<IVrexEventSource> source, const Loc& location,
               std::vector<EventEntryPtr> events, std::vector<EventSpec> eventOptions);

    // The first registered event whose code matches the event's and whose
    // description is empty or equal to the event's decides by its bLogged
    // ("*" is plain text here). With none, the event type decides: types
    // with bit 28 clear (0x2, 0x6, 0xA, 0xE) are logged, the others not.
    bool bIsLogged(const VrexEventEntry& event) const;

    const std::shared_ptr<IVrexEventSource>& Source() const { return m_source; }
    const Loc& Location() const { return m_location; }
    const std::vector<EventEntryPtr>& Events() const { return m_events; }
    const std::vector<EventSpec>& Specs() const { return m_eventOptions; }

private:
    std::shared_ptr<IVrexEventSource> m_source;
    Loc m_location;
    std::vector<EventEntryPtr> m_events;
    std::vector<EventSpec> m_eventOptions;
};
