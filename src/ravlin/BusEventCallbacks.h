#pragma once
// The server's stand-ins for a client's sink and source objects on the bus
// (Ravlin1.xml): they implement the callback interfaces the client named when
// it registered (its callback kinds) by calling the client's object at its
// unique bus name and object path. A sink that offers OnEventCode is an
// IVrexEventSinkEC, one that offers only OnEventEntry an IVrexEventSink, one
// that offers neither a plain IVrexUnknown (it stays registered and gets
// nothing); a source that offers EventLevelChanged is an IVrexEventSource.
//
// Calls to a sink are pipelined: each is sent at once, and only every
// SINK_AWAIT-th waits for the client's answer, at most CALLBACK_TIMEOUT (5 s).
// A failure, an error or a time-out in that answer fails the call, which ends
// the sink's deliveries: a sink that fails, a client that hangs or has gone
// is noticed after at most SINK_AWAIT events, and holds only its own sink.
// A level change waits for the source's answer, with the same time-out.
//
// Threads: the sink's delivery thread, or a level notifier, calls them; the
// connection's event loop must run on another thread, and a stand-in must go
// before the connection.

#include "ravlindll/VrexEventInterfaces.h"

#include <cstdint>
#include <memory>
#include <sdbus-c++/sdbus-c++.h>
#include <string>

namespace bus_event_callbacks
{
// The sink stand-in for the callback kinds (ravlin_bus::SINK_*).
std::shared_ptr<IVrexUnknown> MakeSink(sdbus::IConnection& connection, const std::string& client,
                                       const std::string& objectPath, std::uint32_t kinds);
// The source stand-in; null when the source offers no callback.
std::shared_ptr<IVrexEventSource> MakeSource(sdbus::IConnection& connection,
                                             const std::string& client,
                                             const std::string& objectPath, std::uint32_t kinds);
} // namespace bus_event_callbacks
