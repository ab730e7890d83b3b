#pragma once
// The interfaces that the programs using the event service implement:
// IVrexEventSinkEC and IVrexEventSink for the sinks' callbacks, and
// IVrexEventSource for the sources' level changes. They share one base,
// IVrexUnknown, so that a sink is handed to the service as one shared pointer
// and the service finds its callback kinds by dynamic_cast (IVrexEventSinkEC
// first). An object may implement several of them.
//
// The service calls a sink's callback on the sink's own delivery thread and
// a source's EventLevelChanged on a notifier thread, never holding a lock of
// its own. A callback returns an HRESULT; a failure (or an exception derived
// from std::exception) from a sink callback ends that sink's deliveries.

#include "ravlindll/EventResults.h"
#include "ravlindll/VrexEventEntry.h"

#include <cstdint>
#include <string>

class IVrexUnknown
{
public:
    virtual ~IVrexUnknown() = default;
};

class IVrexEventSinkEC : public virtual IVrexUnknown
{
public:
    virtual HRESULT OnEventCode(std::uint32_t ECselect, std::uint32_t ECcode,
                                const std::string& description) = 0;
};

class IVrexEventSink : public virtual IVrexUnknown
{
public:
    // The entry is shared; the sink may keep it.
    virtual HRESULT OnEventEntry(const EventEntryPtr& entry) = 0;
};

class IVrexEventSource : public virtual IVrexUnknown
{
public:
    // The level vector's meaning is agreed between sources and sinks; the
    // service passes it on unchanged and ignores the result.
    virtual HRESULT EventLevelChanged(std::int16_t levelVector) = 0;
};
