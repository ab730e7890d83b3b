#pragma once
// The event service on the session bus (Ravlin1.xml): the server's names,
// the callback kinds a client names when it registers, and the conversions
// between the service's records and their bus forms. An event entry travels
// as its byte blob; a blob from the bus is read against its size and refused
// when it is not sound.
//
// Functions and constants only; any thread.

#include "ravlindll/EventRecords.h"
#include "ravlindll/VrexEventEntry.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <sdbus-c++/sdbus-c++.h>
#include <string>
#include <vector>

namespace ravlin_bus
{
inline constexpr const char* SERVICE_NAME = "com.vosbeck.Ravlin";
inline constexpr const char* OBJECT_PATH = "/Ravlin";
// The object path that stands for "no callback".
inline constexpr const char* NO_CALLBACK = "/";

// Callback kinds of a source (ConnectSource).
inline constexpr std::uint32_t SOURCE_LEVEL_CHANGED = 1;
// Callback kinds of a sink (ConnectSink), and the mark of a sink whose owner
// delivers the events it sends to it itself.
inline constexpr std::uint32_t SINK_EVENT_CODE = 1;
inline constexpr std::uint32_t SINK_EVENT_ENTRY = 2;
inline constexpr std::uint32_t SINK_SERVED_BY_OWNER = 4;

// The server waits for a client's answer to its callbacks this long (as
// Ravlin1.xml says), and sends a sink at most this many events without
// waiting for an answer: the next one waits, so a sink's failure or a client
// that hangs is noticed at the latest after that many.
inline constexpr std::chrono::seconds CALLBACK_TIMEOUT{5};
inline constexpr std::uint32_t SINK_AWAIT = 64;

using BusLoc = sdbus::Struct<std::string, std::uint32_t, std::string, std::string, std::string>;
using BusEventOptions = sdbus::Struct<std::int32_t, std::int32_t, std::int32_t>;
using BusCode = sdbus::Struct<std::uint32_t, std::uint32_t>;
using Blob = std::vector<std::uint8_t>;

BusLoc ToBus(const Loc& location);
Loc FromBus(const BusLoc& location);
BusEventOptions ToBus(const EventSpec& options);
EventSpec FromBus(const BusEventOptions& options);
std::vector<BusLoc> ToBus(const std::vector<Loc>& locations);
std::vector<Loc> FromBus(const std::vector<BusLoc>& locations);
std::vector<BusEventOptions> ToBus(const std::vector<EventSpec>& eventOptions);
std::vector<EventSpec> FromBus(const std::vector<BusEventOptions>& eventOptions);

// The blobs of the entries; false when an entry is null.
bool bToBlobs(const std::vector<EventEntryPtr>& entries, std::vector<Blob>& blobs);
// The entry of a blob; null when the blob is refused.
EventEntryPtr FromBlob(const Blob& blob);
// The entries of at most maxCount blobs; false when there are more or a blob
// is refused.
bool bFromBlobs(const std::vector<Blob>& blobs, std::size_t maxCount,
                std::vector<EventEntryPtr>& entries);
} // namespace ravlin_bus
