#pragma once
// CVrexFileLog: the event server's history of logged events, one binary file
// holding a bounded ring of variable-length records. Each record holds one
// event entry's blob and is linked to the next newer and the next older
// record, so the history is walked in both directions by record offset (the
// event id).
//
// File layout (little-endian 32-bit values): a 28-byte header - header size
// 28, oldest record, newest record, newest record's size, record count,
// flags, format version 1 - then records without gaps from offset 28. A
// record is a 24-byte header - start mark 01 01, two bytes 0, sequence
// number, next newer record, next older record, size (24 + data bytes), end
// mark 02 02, two bytes 0 - followed by its data. Offset 0 means "none".
// Flags bits 0 and 1 are set while the file is being written and cleared
// when it is closed properly.
//
// Modes, by the constructor's size argument s: s > 0 a ring of s KiB (when
// full, new records overwrite the oldest); -1 read-only (the limit is the
// size of the file found; never created or repaired); s < -1 an archive of
// -s KiB (when full, the file is copied aside as ".archive." and begun anew).
// A size of 0, or a limit past what 32-bit offsets address, leaves the object
// without a file.
//
// Opening in the writing modes takes an exclusive flock on the file, so two
// writers never share it; a writer still closing it (a server ending while
// the next one starts) is waited for up to the lock wait given, after which
// the object stays without a file. A file whose header cannot be read, whose flags are
// 1, or whose record chain is unsound (marks, sizes, offsets, links in both
// directions) is copied aside as ".dirty." and a new log begins; a file
// larger than the limit is copied aside as ".size." and a new log of the
// configured limit begins. A copy is named after the file, the marker and the
// local time of day ("Ravlin.log.dirty.14 05 33"); a copy of that name is
// overwritten.
//
// Nothing read from the file is trusted: a record is read only at an id in
// [28, limit) with both marks and 24 <= size <= limit - id, so ids that
// clients pass are safe too.
//
// Locking: one timed mutex serialises all operations of the object; each
// takes it for one whole operation with a time-out of 100 ms and fails when
// it cannot. Any thread may call.

#include <chrono>
#include <cstdint>
#include <mutex>
#include <span>
#include <string>
#include <vector>

class CVrexFileLog
{
public:
    CVrexFileLog(std::string fileName, int sizeArgument,
                 std::chrono::milliseconds lockWait = std::chrono::milliseconds(0));
    ~CVrexFileLog();
    CVrexFileLog(const CVrexFileLog&) = delete;
    CVrexFileLog& operator=(const CVrexFileLog&) = delete;

    // Writes one record of the data and gives its event id. False when the
    // file is not open or read-only, the lock is busy, the data exceed the
    // limit - 52 bytes or a read or write fails.
    bool Append(std::span<const std::uint8_t> data, std::uint32_t& eventId);
    // The data of the record at eventId (0: the oldest for ReadNext, the
    // newest for ReadPrevious); eventId becomes the next newer (older)
    // record's id, 0 after the last one. False when nothing can be read.
    bool ReadNext(std::uint32_t& eventId, std::vector<std::uint8_t>& data);
    bool ReadPrevious(std::uint32_t& eventId, std::vector<std::uint8_t>& data);

    bool bIsOpen() const;
    std::uint64_t SizeLimit() const { return m_limit; }

    static constexpr std::uint32_t HEADER_SIZE = 28;
    static constexpr std::uint32_t RECORD_HEADER_SIZE = 24;

private:
    enum class Mode
    {
        Ring,
        ReadOnly,
        Archive
    };
    struct Header
    {
        std::uint32_t headerSize = HEADER_SIZE;
        std::uint32_t oldest = 0;
        std::uint32_t newest = 0;
        std::uint32_t newestSize = 0;
        std::uint32_t count = 0;
        std::uint32_t flags = 0;
        std::uint32_t version = 1;
        bool operator==(const Header&) const = default;
    };
    struct Record
    {
        std::uint32_t sequence = 0;
        std::uint32_t next = 0;
        std::uint32_t previous = 0;
        std::uint32_t size = 0;
    };

    void Open(std::chrono::milliseconds lockWait);
    void OpenReadOnly();
    // Empties the open file, sets its length to the limit and writes a fresh
    // header; false (the file closed) when that fails.
    bool bBeginNewLog();
    bool bCopyAside(const char* marker) const;
    bool bReadHeader(Header& header) const;
    bool bWriteHeader(const Header& header);
    // The record header at offset, checked against a file of bound bytes.
    bool bReadRecord(std::uint32_t offset, std::uint64_t bound, Record& record) const;
    bool bWriteRecord(std::uint32_t offset, const Record& record);
    bool bWriteLink(std::uint32_t offset, std::uint32_t fieldOffset, std::uint32_t value);
    bool bChainIsSound(const Header& header, std::uint64_t bound) const;
    bool bAppendLocked(std::span<const std::uint8_t> data, std::uint32_t& eventId);
    bool bRead(std::uint32_t& eventId, std::vector<std::uint8_t>& data, bool bForward);
    void CloseFile();

    const std::string m_fileName;
    Mode m_mode = Mode::Ring;
    std::uint64_t m_limit = 0;
    std::timed_mutex m_lock;
    int m_fd = -1;
    Header m_header;
    Header m_written; // the header as last written to the file
};
