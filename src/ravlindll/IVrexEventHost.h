#pragma once
// IVrexEventHost: what the event service's threads need of the object that
// runs them (the event server, or a test's stand-in): the stop event that
// ends them all, a UTC clock and the log.
//
// The host outlives every thread it runs; its members may be called from any
// of them at once.

#include "ravlindll/EventRecords.h"
#include "ravlindll/WaitableEvent.h"

#include <cstdint>
#include <span>

class IVrexEventHost
{
public:
    virtual ~IVrexEventHost() = default;

    // Manual-reset; set once when the host stops its threads.
    virtual CWaitableEvent& StopEvent() = 0;
    // The current UTC time in 100-ns units since 1601.
    virtual FileTime UtcNow() = 0;
    // Writes one record to the log; false when it was not written.
    virtual bool bAppendToLog(std::span<const std::uint8_t> blob) = 0;
};
