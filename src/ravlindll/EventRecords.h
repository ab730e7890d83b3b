#pragma once
// The records of the event service: the location of an event, a source or a
// sink (Loc), the identity of an event (EventCode) and what a source declares
// about one of its events (EventSpec), and the time stamps of events.
//
// Texts are UTF-8. A missing text and an empty one are the same value
// throughout the service ("null" in the descriptions below means empty).
// Time stamps are UTC in 100-ns units since 1601-01-01 (FileTime).

#include <cstdint>
#include <string>

using FileTime = std::uint64_t;

// 100-ns units between 1601-01-01 and 1970-01-01.
inline constexpr FileTime FILETIME_UNIX_EPOCH = 116444736000000000ull;
// 100-ns units in one second.
inline constexpr FileTime FILETIME_SECOND = 10000000ull;

// The current UTC time as a FileTime.
FileTime FileTimeNow();

struct Loc
{
    std::string hostName;        // network host name of the computer
    std::uint32_t processId = 0; // process id of the program
    std::string subSystemName;   // subsystem within the program
    std::string componentName;   // component within the subsystem
    std::string viewName;        // a path of segments separated by "/"

    bool operator==(const Loc&) const = default;
};

struct EventCode
{
    // Bits 28 to 31 the event type (bit 29 always counts as set), bits 0 to 3
    // the map mode, the bits between free selection bits.
    std::uint32_t ECselect = 0;
    // The error or event code proper (the HRESULT of an event sent by code).
    std::uint32_t ECcode = 0;

    bool operator==(const EventCode&) const = default;
};

enum EventLatency : std::int32_t
{
    LATL = 1,
    LATM = 2,
    LATH = 3
};

// The service stores and returns lat and bOrdered without acting on them;
// bLogged decides whether a matching event is written to the log.
struct EventSpec
{
    EventLatency lat = LATL;
    std::int32_t bOrdered = 0;
    std::int32_t bLogged = 0;

    bool operator==(const EventSpec&) const = default;
};
