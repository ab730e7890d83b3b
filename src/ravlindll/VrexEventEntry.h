#pragma once
// VrexEventEntry: one event as it travels through the event service: a time
// stamp, a description, an event code, the location of the program that
// raised it and a list of extra information strings. Sources describe the
// events they may raise as entries, sinks the events they want, the server
// makes one entry for every event sent, and the log file stores entries as
// byte blobs (GetPersistentObject, SetPersistentObject).
//
// Texts are UTF-8 in this interface and UTF-16LE in the blob; an empty text
// stands for a missing one. A new entry carries the current time and the host
// name and process id of this process, read once when the library is loaded
// (a host name longer than 15 bytes is left empty).
//
// Blob layout (little-endian, fields back to back; a string is a 4-byte byte
// length n and n bytes of UTF-16 text without terminator, n = 0 for an empty
// text): time stamp (8), description, ECselect and ECcode (4 each), the
// signed number of information strings (4) and the strings, host name,
// process id (4), subsystem, component and view. Its size is 44 bytes plus 4
// per information string plus the byte lengths of all strings.
//
// Threads: an entry has no lock. It is filled on one thread and then shared
// read-only between threads as std::shared_ptr<const VrexEventEntry>
// (EventEntryPtr); only its const members are used from then on.

#include "ravlindll/EventRecords.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

class VrexEventEntry
{
public:
    VrexEventEntry();

    void SetTimeStamp(FileTime ft) { m_timeStamp = ft; }
    FileTime GetTimeStamp() const { return m_timeStamp; }
    void SetDescription(std::string description) { m_description = std::move(description); }
    const std::string& GetDescription() const { return m_description; }
    void SetEventCode(EventCode ec) { m_code = ec; }
    EventCode GetEventCode() const { return m_code; }
    // Sets the process id always, and each of the four texts only when the
    // given one is not empty (an empty text keeps the old value).
    void SetLocation(const Loc& location);
    const Loc& GetLocation() const { return m_location; }
    void SetInfo(std::vector<std::string> infos) { m_infos = std::move(infos); }
    const std::vector<std::string>& GetInfo() const { return m_infos; }
    // The entry as one line of text, for people reading it.
    std::string FormatEventEntry() const;

    // ECselect = eventType | mapMode | 0x20000000, ECcode = errorCode.
    void MakeAndSetEventCode(std::uint32_t eventType, std::uint32_t mapMode,
                             std::uint32_t errorCode);
    // Stores eventType | (ECselect & 0x2FFFFFFF): bit 29 and the lower bits stay.
    void SetEventType(std::uint32_t eventType);
    // ECselect & 0xF0000000 with bit 29 always set.
    std::uint32_t GetEventType() const;
    void SetMapMode(std::uint32_t mapMode);
    std::uint32_t GetMapMode() const;

    // The entry as a byte blob (layout above).
    std::vector<std::uint8_t> GetPersistentObject() const;
    // Replaces the whole entry from a blob, parsed against its size. A blob
    // that ends inside a field, has a negative count of information strings
    // or an odd text length is refused: false, the entry unchanged. A text
    // ends at its first null character; bytes after the last field are
    // ignored.
    bool SetPersistentObject(std::span<const std::uint8_t> blob);

    // This process's host name and id, as new entries get them.
    static const std::string& ProcessHostName();
    static std::uint32_t ProcessId();

private:
    FileTime m_timeStamp;
    std::string m_description;
    EventCode m_code;
    Loc m_location;
    std::vector<std::string> m_infos;
};

// An entry shared read-only between threads once filled.
using EventEntryPtr = std::shared_ptr<const VrexEventEntry>;
