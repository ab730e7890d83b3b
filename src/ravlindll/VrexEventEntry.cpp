/*
 * Builds event entries stamped with this process's host name and id, formats them as one text
 * line, and writes and reads them as a little-endian blob. Identity computes the host name and
 * process id once, and g_loadedIdentity forces that at library load. GetPersistentObject writes
 * the fields with PutU32 and PutText, and SetPersistentObject reads them back in the same order
 * with BlobReader, which refuses any field that would run past the blob. The type and map-mode
 * accessors combine and split the ECselect word with fixed masks.
 */
#include "ravlindll/VrexEventEntry.h"

#include "platform/String.h"

#include <climits>
#include <cstring>
#include <ctime>
#include <optional>

#include <unistd.h>

namespace
{
// A host name fits the 16-byte buffer the record format was made with only
// when it has at most 15 bytes; a longer one is left empty.
constexpr std::size_t HOST_NAME_BYTES = 15;

struct ProcessIdentity
{
    std::string hostName;
    std::uint32_t processId = 0;
};

const ProcessIdentity& Identity()
{
    // The static is initialised once, on the first call, and C++ makes that initialisation
    // thread-safe.
    static const ProcessIdentity identity = []
    {
        ProcessIdentity id;
        char name[HOST_NAME_MAX + 1] = {};
        // Passing one byte less than the buffer keeps its last byte zero, so name is terminated
        // even if gethostname truncates. A name of 16 bytes or more leaves hostName empty.
        if (::gethostname(name, sizeof name - 1) == 0 && std::strlen(name) <= HOST_NAME_BYTES)
            id.hostName = name;
        id.processId = static_cast<std::uint32_t>(::getpid());
        return id;
    }();
    return identity;
}

// Read when the library is loaded, as the entries' creator expects.
[[maybe_unused]] const ProcessIdentity& g_loadedIdentity = Identity();

// Little-endian: 0x12345678 is written as 78 56 34 12.
void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// The length field counts bytes, not characters, and no terminator is written: "ab" becomes 04 00
// 00 00 61 00 62 00.
void PutText(std::vector<std::uint8_t>& out, const std::string& text)
{
    const std::u16string wide = utf8::ToUtf16(CString(text));
    PutU32(out, static_cast<std::uint32_t>(wide.size() * 2));
    for (char16_t unit : wide)
    {
        out.push_back(static_cast<std::uint8_t>(unit & 0xFF));
        out.push_back(static_cast<std::uint8_t>(unit >> 8));
    }
}

// Reads the fields of a blob in order, never past its end.
class BlobReader
{
public:
    explicit BlobReader(std::span<const std::uint8_t> blob) : m_blob(blob) {}

    std::optional<std::uint32_t> U32()
    {
        // m_at never passes the blob's size, so the subtraction cannot wrap; on failure m_at does
        // not move.
        if (m_blob.size() - m_at < 4)
            return std::nullopt;
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v |= static_cast<std::uint32_t>(m_blob[m_at + i]) << (8 * i);
        m_at += 4;
        return v;
    }

    // A text field: its byte length must be even and lie inside the blob; the
    // text ends at its first null character.
    std::optional<std::string> Text()
    {
        const auto bytes = U32();
        if (!bytes || *bytes % 2 != 0 || m_blob.size() - m_at < *bytes)
            return std::nullopt;
        std::vector<unsigned short> wide;
        wide.reserve(*bytes / 2 + 1);
        for (std::uint32_t i = 0; i < *bytes; i += 2)
            wide.push_back(
                static_cast<unsigned short>(m_blob[m_at + i] | m_blob[m_at + i + 1] << 8));
        // The appended zero ends the text for FromUtf16. An embedded zero unit cuts the text short
        // there, though m_at still skips the whole field.
        wide.push_back(0);
        m_at += *bytes;
        return utf8::FromUtf16(wide.data()).str();
    }

private:
    std::span<const std::uint8_t> m_blob;
    std::size_t m_at = 0;
};
} // namespace

// The time stamp and the host and process id are set here; the other location fields keep their
// defaults.
VrexEventEntry::VrexEventEntry() : m_timeStamp(FileTimeNow())
{
    m_location.hostName = Identity().hostName;
    m_location.processId = Identity().processId;
}

const std::string& VrexEventEntry::ProcessHostName()
{
    return Identity().hostName;
}

std::uint32_t VrexEventEntry::ProcessId()
{
    return Identity().processId;
}

void VrexEventEntry::SetLocation(const Loc& location)
{
    // processId is copied even when zero, but a string field is replaced only when the new one is
    // non-empty. Example: a location with only viewName set keeps the entry's host, subsystem and
    // component.
    m_location.processId = location.processId;
    for (auto field : {&Loc::hostName, &Loc::subSystemName, &Loc::componentName, &Loc::viewName})
    {
        if (!(location.*field).empty())
            m_location.*field = location.*field;
    }
}

void VrexEventEntry::MakeAndSetEventCode(std::uint32_t eventType, std::uint32_t mapMode,
                                         std::uint32_t errorCode)
{
    // Example: eventType 0x40000000 and mapMode 0x2 give ECselect 0x60000002.
    m_code.ECselect = eventType | mapMode | 0x20000000u;
    m_code.ECcode = errorCode;
}

void VrexEventEntry::SetEventType(std::uint32_t eventType)
{
    // Example: with ECselect 0x60000002, eventType 0x80000000 keeps 0x20000002 of the old value
    // and gives 0xA0000002.
    m_code.ECselect = eventType | (m_code.ECselect & 0x2FFFFFFFu);
}

std::uint32_t VrexEventEntry::GetEventType() const
{
    // Returns the top four bits plus 0x20000000: for 0xA0000002 this is 0xA0000000.
    return (m_code.ECselect & 0xF0000000u) | 0x20000000u;
}

void VrexEventEntry::SetMapMode(std::uint32_t mapMode)
{
    // Example: with ECselect 0x60000002, mapMode 0x5 gives 0x60000005; a mapMode above 0xF would
    // also set higher bits.
    m_code.ECselect = mapMode | (m_code.ECselect & ~0xFu);
}

std::uint32_t VrexEventEntry::GetMapMode() const
{
    return m_code.ECselect & 0xFu;
}

std::string VrexEventEntry::FormatEventEntry() const
{
    std::string text;
    // Subtracting FILETIME_UNIX_EPOCH in whole seconds turns the time stamp into Unix seconds for
    // gmtime_r. The millisecond part takes ticks / 10000 % 1000. If gmtime_r fails, the line
    // starts with the code instead of the date.
    const std::time_t seconds = static_cast<std::time_t>(m_timeStamp / FILETIME_SECOND) -
                                static_cast<std::time_t>(FILETIME_UNIX_EPOCH / FILETIME_SECOND);
    std::tm utc{};
    if (::gmtime_r(&seconds, &utc))
        text = CString::Formatted("%04d-%02d-%02d %02d:%02d:%02d.%03d UTC ", utc.tm_year + 1900,
                                  utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec,
                                  static_cast<int>(m_timeStamp / 10000 % 1000))
                   .str();
    text += CString::Formatted("%08X %08X %s:%u %s/%s/%s: %s", m_code.ECselect, m_code.ECcode,
                               m_location.hostName, m_location.processId, m_location.subSystemName,
                               m_location.componentName, m_location.viewName, m_description)
                .str();
    for (const std::string& info : m_infos)
        text += " | " + info;
    return text;
}

std::vector<std::uint8_t> VrexEventEntry::GetPersistentObject() const
{
    std::vector<std::uint8_t> blob;
    // Layout: time stamp low then high word, description, ECselect, ECcode, info count and infos,
    // host, process id, subsystem, component, view.
    PutU32(blob, static_cast<std::uint32_t>(m_timeStamp));
    PutU32(blob, static_cast<std::uint32_t>(m_timeStamp >> 32));
    PutText(blob, m_description);
    PutU32(blob, m_code.ECselect);
    PutU32(blob, m_code.ECcode);
    PutU32(blob, static_cast<std::uint32_t>(m_infos.size()));
    for (const std::string& info : m_infos)
        PutText(blob, info);
    PutText(blob, m_location.hostName);
    PutU32(blob, m_location.processId);
    PutText(blob, m_location.subSystemName);
    PutText(blob, m_location.componentName);
    PutText(blob, m_location.viewName);
    return blob;
}

bool VrexEventEntry::SetPersistentObject(std::span<const std::uint8_t> blob)
{
    BlobReader in(blob);
    const auto low = in.U32();
    const auto high = in.U32();
    auto description = in.Text();
    const auto select = in.U32();
    const auto code = in.U32();
    const auto count = in.U32();
    // A count whose top bit is set is negative as a signed value and is rejected before any info
    // is read.
    if (!low || !high || !description || !select || !code || !count ||
        static_cast<std::int32_t>(*count) < 0)
        return false;
    std::vector<std::string> infos;
    for (std::uint32_t i = 0; i < *count; ++i)
    {
        auto info = in.Text();
        if (!info)
            return false;
        infos.push_back(std::move(*info));
    }
    Loc location;
    auto host = in.Text();
    const auto pid = in.U32();
    auto subSystem = in.Text();
    auto component = in.Text();
    auto view = in.Text();
    if (!host || !pid || !subSystem || !component || !view)
        return false;
    location.hostName = std::move(*host);
    location.processId = *pid;
    location.subSystemName = std::move(*subSystem);
    location.componentName = std::move(*component);
    location.viewName = std::move(*view);

    // Fields are assigned only after every read has succeeded, so a failing blob leaves the entry
    // unchanged; bytes after the view name are ignored.
    m_timeStamp = static_cast<FileTime>(*high) << 32 | *low;
    m_description = std::move(*description);
    m_code = EventCode{*select, *code};
    m_infos = std::move(infos);
    m_location = std::move(location);
    return true;
}
