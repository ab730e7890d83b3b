#pragma once
// IRavlin: the event service as its clients see it. A program registers as a
// source (with the events it may raise and what it declares about each) or
// as a sink (with the events it wants) and gets a cookie back; sources send
// events by cookie; the service stamps each event with the source's
// location, writes it to the log when the source's rules say so, and queues
// it to every sink, whose own delivery thread passes on the events the sink
// wants. The logged history is walked both ways by event id.
//
// Every method returns S_OK or a failure code of EventResults.h and throws
// nothing. Lists travel as vectors (a list's count is its size); what the
// queries hand back belongs to the caller. Entries passed in are shared and
// must not change afterwards. Texts are UTF-8; an empty text is a missing
// one. Any thread may call any method, several at a time.

#include "ravlindll/EventRecords.h"
#include "ravlindll/EventResults.h"
#include "ravlindll/VrexEventEntry.h"
#include "ravlindll/VrexEventInterfaces.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class IRavlin
{
public:
    virtual ~IRavlin() = default;

    // Registers a source (which may be null: it is then never told of level
    // changes). A cookie that names a registration of the caller's replaces
    // it under the same cookie; otherwise the cookie receives a new one.
    virtual HRESULT ConnectSource(std::shared_ptr<IVrexEventSource> source, const Loc& location,
                                  const std::vector<EventEntryPtr>& events,
                                  const std::vector<EventSpec>& eventOptions,
                                  std::uint32_t& sourceCookie) = 0;
    // Registers a sink, which implements IVrexEventSinkEC or IVrexEventSink,
    // wanting the given events (none: every event); cookies as for sources.
    // Its callbacks arrive on a delivery thread of its own.
    virtual HRESULT ConnectSink(std::shared_ptr<IVrexUnknown> sink, const Loc& location,
                                const std::vector<EventEntryPtr>& interestedEvents,
                                std::uint32_t& sinkCookie) = 0;
    virtual HRESULT DisconnectSource(std::uint32_t sourceCookie) = 0;
    // Returns only after the sink's delivery thread has ended (so not while
    // one of its callbacks runs).
    virtual HRESULT DisconnectSink(std::uint32_t sinkCookie) = 0;

    // Sends an event made from an HRESULT: ECselect = hrEvent | 0x0007FE00,
    // ECcode = hrEvent. Sinks of the source's own process and host do not
    // get it.
    virtual HRESULT SendEvent(HRESULT hrEvent, const std::string& description, FileTime timeStamp,
                              std::uint32_t sourceCookie) = 0;
    // Sends an event with the code given, to every sink.
    virtual HRESULT SendEventEC(EventCode code, const std::string& description, FileTime timeStamp,
                                std::uint32_t sourceCookie) = 0;

    // The logged event at eventId (0: the oldest, or for GetPreviousEvent
    // the newest); eventId becomes the next newer (older) event's id, 0
    // after the last one. EVS_E_NOMOREEVENTS when there is none.
    virtual HRESULT GetNextEvent(std::int32_t& eventId, EventEntryPtr& entry) = 0;
    virtual HRESULT GetPreviousEvent(std::int32_t& eventId, EventEntryPtr& entry) = 0;

    // The registered sources (sinks) in cookie order: their number, their
    // locations and their cookies.
    virtual HRESULT GetEventSourceLocations(int& numSources, std::vector<Loc>& locations,
                                            std::vector<std::uint32_t>& cookies) = 0;
    virtual HRESULT GetEventSinkLocations(int& numSinks, std::vector<Loc>& locations,
                                          std::vector<std::uint32_t>& cookies) = 0;
    virtual HRESULT GetEventSourceInfo(std::uint32_t cookie, int& numEvents,
                                       std::vector<EventEntryPtr>& events,
                                       std::vector<EventSpec>& eventOptions) = 0;
    // An unknown cookie: S_OK, the outputs unchanged.
    virtual HRESULT GetEventSinkInfo(std::uint32_t cookie, int& numInterestedEvents,
                                     std::vector<EventEntryPtr>& interestedEvents) = 0;
    // An unknown cookie: S_OK, nothing changed.
    virtual HRESULT SetEventSourceInfo(std::uint32_t cookie,
                                       const std::vector<EventEntryPtr>& events,
                                       const std::vector<EventSpec>& eventOptions) = 0;
    // An unknown cookie: S_OK, nothing changed. The sink's thread applies the
    // new list from the next event it takes.
    virtual HRESULT SetEventSinkInfo(std::uint32_t cookie,
                                     const std::vector<EventEntryPtr>& interestedEvents) = 0;
    // Tells every source with a callback that the sink listens to of the new
    // level, on a thread of its own: returns before they are told.
    virtual HRESULT ChangeMySourceEventLevel(std::uint32_t sinkCookie,
                                             std::int16_t levelVector) = 0;
};
