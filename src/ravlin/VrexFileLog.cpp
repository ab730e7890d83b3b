/*
 * Keeps the event history in one file of fixed length. The file is read and written by offset with
 * pread and pwrite, and holds a header followed by a doubly linked chain of records. The
 * constructor picks the mode and limit, then opens the file, checking it or starting it anew.
 * Append and the two read methods then work on the cached header m_header under the timed mutex.
 * An append marks the header as being written, writes the record and its links, and writes the new
 * header last. m_written mirrors the header on disk so that an unchanged header is not written
 * again, and the destructor writes the header with its flags cleared.
 */
#include "ravlin/VrexFileLog.h"

#include "platform/String.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <ctime>
#include <limits>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
constexpr auto LOCK_TIMEOUT = std::chrono::milliseconds(100);
constexpr std::uint32_t FLAGS_WRITING = 3;
constexpr std::uint32_t FORMAT_VERSION = 1;
// Offsets of the link fields inside a record header.
constexpr std::uint32_t NEXT_FIELD = 8;
constexpr std::uint32_t PREVIOUS_FIELD = 12;

// Runs pread or pwrite until all size bytes are through; false on an error
// or at the end of the file.
template <class Byte, class Transfer>
bool bWholeAt(Transfer transfer, int fd, Byte* p, std::size_t size, std::uint64_t offset)
{
    // A short transfer only advances the position. pread returning 0 at the end of the file ends
    // the loop with false, so a read past the file's end fails instead of yielding zeros.
    while (size > 0)
    {
        const ssize_t n = transfer(fd, p, size, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        size -= static_cast<std::size_t>(n);
        offset += static_cast<std::uint64_t>(n);
    }
    return true;
}

bool bReadAt(int fd, void* buffer, std::size_t size, std::uint64_t offset)
{
    return bWholeAt(::pread, fd, static_cast<char*>(buffer), size, offset);
}

bool bWriteAt(int fd, const void* buffer, std::size_t size, std::uint64_t offset)
{
    return bWholeAt(::pwrite, fd, static_cast<const char*>(buffer), size, offset);
}

// Little-endian: byte 0 is the least significant, so the bytes 28 00 00 00 give 28.
std::uint32_t GetU32(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

void PutU32(std::uint8_t* p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// The local time of day as "hh mm ss", for the names of copies.
std::string TimeText()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // When the local time cannot be had, a copy is named with a fixed time of zeros.
    if (!::localtime_r(&now, &local))
        return "00 00 00";
    return CString::Formatted("%02d %02d %02d", local.tm_hour, local.tm_min, local.tm_sec).str();
}

// Takes the log's lock, waiting at most LOCK_TIMEOUT. The wait is measured
// on the system clock: g++ 12's thread sanitizer does not follow the
// steady-clock wait (pthread_mutex_clocklock) and then reports the lock's
// later release as a fault.
std::unique_lock<std::timed_mutex> LockWithin(std::timed_mutex& mutex)
{
    // A lock not taken in time comes back unowned, and every caller checks this with owns_lock.
    return std::unique_lock(mutex, std::chrono::system_clock::now() + LOCK_TIMEOUT);
}

// Takes the exclusive flock of the file, waiting at most wait for another
// writer to let it go.
bool bLockFile(int fd, std::chrono::milliseconds wait)
{
    constexpr auto RETRY_PAUSE = std::chrono::milliseconds(20);
    const auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;)
    {
        // flock is tried without blocking every 20 ms until the deadline, and with a wait of 0 it
        // is tried once. Any error other than a held lock or an interruption fails at once.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            return true;
        if ((errno != EWOULDBLOCK && errno != EINTR) ||
            std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(RETRY_PAUSE);
    }
}

std::uint64_t FileSize(int fd)
{
    struct stat st
    {
    };
    if (::fstat(fd, &st) != 0 || st.st_size < 0)
        return 0;
    return static_cast<std::uint64_t>(st.st_size);
}
} // namespace

CVrexFileLog::CVrexFileLog(std::string fileName, int sizeArgument,
                           std::chrono::milliseconds lockWait)
    : m_fileName(std::move(fileName))
{
    // Examples: 64 gives a ring of 65536 bytes, -1 read-only, -8 an archive of 8192 bytes, and 0 a
    // limit of 0, which opens no file.
    if (sizeArgument == -1)
        m_mode = Mode::ReadOnly;
    else if (sizeArgument < -1)
        m_mode = Mode::Archive;
    // The argument is widened before it is negated, so even the most negative int gives a positive
    // count.
    const std::int64_t kib = sizeArgument < 0 ? -static_cast<std::int64_t>(sizeArgument)
                                              : static_cast<std::int64_t>(sizeArgument);
    m_limit = static_cast<std::uint64_t>(kib) * 1024;

    std::lock_guard lock(m_lock);
    if (m_fileName.empty())
        return;
    if (m_mode == Mode::ReadOnly)
        OpenReadOnly();
    else if (m_limit >= HEADER_SIZE + RECORD_HEADER_SIZE &&
             m_limit <= std::numeric_limits<std::uint32_t>::max())
        Open(lockWait);
}

CVrexFileLog::~CVrexFileLog()
{
    std::lock_guard lock(m_lock);
    if (m_fd >= 0 && m_mode != Mode::ReadOnly)
    {
        Header closed = m_header;
        closed.flags = 0;
        bWriteHeader(closed);
    }
    CloseFile();
}

bool CVrexFileLog::bIsOpen() const
{
    return m_fd >= 0;
}

void CVrexFileLog::CloseFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

void CVrexFileLog::OpenReadOnly()
{
    m_fd = ::open(m_fileName.c_str(), O_RDONLY | O_CLOEXEC);
    if (m_fd < 0)
        return;
    // The limit becomes the file's own size, capped at the 32-bit range, so record checks are
    // bounded by what the file holds.
    m_limit = std::min<std::uint64_t>(FileSize(m_fd), std::numeric_limits<std::uint32_t>::max());
    // A header that cannot be read leaves the object closed. No chain check is made here, so reads
    // rely on each record's own checks.
    if (!bReadHeader(m_header))
        CloseFile();
    m_written = m_header;
}

void CVrexFileLog::Open(std::chrono::milliseconds lockWait)
{
    bool bCreated = false;
    m_fd = ::open(m_fileName.c_str(), O_RDWR | O_CLOEXEC);
    // Only a missing file is created; any other open error leaves the object without a file.
    if (m_fd < 0 && errno == ENOENT)
    {
        m_fd = ::open(m_fileName.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        bCreated = true;
    }
    if (m_fd < 0)
        return;
    // On a lock time-out the descriptor is closed, so this object never writes a file another
    // writer holds.
    if (!bLockFile(m_fd, lockWait))
    {
        CloseFile();
        return;
    }
    // A file just created has no header yet, so it is set up without a damage check.
    if (bCreated)
    {
        bBeginNewLog();
        return;
    }
    // The size is taken before any change; it bounds the chain check and shows whether the file is
    // larger than the limit.
    const std::uint64_t size = FileSize(m_fd);
    Header found;
    const bool bDamaged =
        !bReadHeader(found) || (found.flags & FLAGS_WRITING) == 1 || !bChainIsSound(found, size);
    if (bDamaged || size > m_limit)
    {
        // A failed copy does not keep the log from beginning anew.
        bCopyAside(bDamaged ? ".dirty." : ".size.");
        bBeginNewLog();
        return;
    }
    m_header = found;
    m_written = found;
}

bool CVrexFileLog::bBeginNewLog()
{
    Header fresh;
    fresh.flags = FLAGS_WRITING;
    fresh.version = FORMAT_VERSION;
    m_written = Header{};
    m_written.headerSize = 0; // differs from any header, so the new one is written
    // Truncating to 0 and then to the limit zero-fills the whole file, so no old record marks
    // remain behind the new header.
    if (::ftruncate(m_fd, 0) != 0 || ::ftruncate(m_fd, static_cast<off_t>(m_limit)) != 0 ||
        !bWriteHeader(fresh))
    {
        CloseFile();
        return false;
    }
    m_header = fresh;
    return true;
}

bool CVrexFileLog::bCopyAside(const char* marker) const
{
    const std::string copyName = m_fileName + marker + TimeText();
    const int out = ::open(copyName.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (out < 0)
        return false;
    std::array<char, 65536> buffer;
    const std::uint64_t size = FileSize(m_fd);
    bool ok = true;
    // The copy goes in 64 KiB pieces at the same offsets. A failed read or write stops it and
    // leaves the partial copy, and false is returned.
    for (std::uint64_t at = 0; ok && at < size;)
    {
        const std::size_t n =
            static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), size - at));
        ok = bReadAt(m_fd, buffer.data(), n, at) && bWriteAt(out, buffer.data(), n, at);
        at += n;
    }
    return ::close(out) == 0 && ok;
}

bool CVrexFileLog::bReadHeader(Header& header) const
{
    std::array<std::uint8_t, HEADER_SIZE> bytes;
    if (!bReadAt(m_fd, bytes.data(), bytes.size(), 0))
        return false;
    header.headerSize = GetU32(&bytes[0]);
    header.oldest = GetU32(&bytes[4]);
    header.newest = GetU32(&bytes[8]);
    header.newestSize = GetU32(&bytes[12]);
    header.count = GetU32(&bytes[16]);
    header.flags = GetU32(&bytes[20]);
    header.version = GetU32(&bytes[24]);
    return true;
}

bool CVrexFileLog::bWriteHeader(const Header& header)
{
    // The marking write before each append only sets the flags, which are usually already set on
    // disk, so it is skipped here.
    if (header == m_written)
        return true;
    std::array<std::uint8_t, HEADER_SIZE> bytes;
    PutU32(&bytes[0], header.headerSize);
    PutU32(&bytes[4], header.oldest);
    PutU32(&bytes[8], header.newest);
    PutU32(&bytes[12], header.newestSize);
    PutU32(&bytes[16], header.count);
    PutU32(&bytes[20], header.flags);
    PutU32(&bytes[24], header.version);
    if (!bWriteAt(m_fd, bytes.data(), bytes.size(), 0))
        return false;
    // m_written changes only after a full write, so a header whose write failed is written again
    // next time.
    m_written = header;
    return true;
}

bool CVrexFileLog::bReadRecord(std::uint32_t offset, std::uint64_t bound, Record& record) const
{
    // Offset 0 ("none"), offsets inside the file header and record headers running past bound all
    // fail. With bound 1024, offset 1000 passes because 1000 + 24 = 1024, and offset 1001 fails.
    if (offset < HEADER_SIZE || std::uint64_t{offset} + RECORD_HEADER_SIZE > bound)
        return false;
    std::array<std::uint8_t, RECORD_HEADER_SIZE> bytes;
    if (!bReadAt(m_fd, bytes.data(), bytes.size(), offset))
        return false;
    // Both marks must match, so an id pointing into the middle of a record or into zeroed space is
    // refused.
    if (bytes[0] != 1 || bytes[1] != 1 || bytes[20] != 2 || bytes[21] != 2)
        return false;
    record.sequence = GetU32(&bytes[4]);
    record.next = GetU32(&bytes[8]);
    record.previous = GetU32(&bytes[12]);
    record.size = GetU32(&bytes[16]);
    // bound - offset cannot underflow, since offset + 24 <= bound was checked above.
    return record.size >= RECORD_HEADER_SIZE && record.size <= bound - offset;
}

bool CVrexFileLog::bWriteRecord(std::uint32_t offset, const Record& record)
{
    // Zero-initialised, so the two pad bytes after each mark are 0.
    std::array<std::uint8_t, RECORD_HEADER_SIZE> bytes{};
    bytes[0] = bytes[1] = 1;
    bytes[20] = bytes[21] = 2;
    PutU32(&bytes[4], record.sequence);
    PutU32(&bytes[8], record.next);
    PutU32(&bytes[12], record.previous);
    PutU32(&bytes[16], record.size);
    return bWriteAt(m_fd, bytes.data(), bytes.size(), offset);
}

bool CVrexFileLog::bWriteLink(std::uint32_t offset, std::uint32_t fieldOffset, std::uint32_t value)
{
    std::array<std::uint8_t, 4> bytes;
    PutU32(bytes.data(), value);
    return bWriteAt(m_fd, bytes.data(), bytes.size(), std::uint64_t{offset} + fieldOffset);
}

bool CVrexFileLog::bChainIsSound(const Header& header, std::uint64_t bound) const
{
    if (header.headerSize != HEADER_SIZE)
        return false;
    if (header.count == 0)
        return header.oldest == 0 && header.newest == 0 && header.newestSize == 0;
    // Each record takes at least 24 bytes, so an impossible count fails before the walk. A
    // 1024-byte file holds at most (1024 - 28) / 24 = 41 records.
    if (bound < HEADER_SIZE || header.count > (bound - HEADER_SIZE) / RECORD_HEADER_SIZE)
        return false;
    // Walking from the oldest record, every record must be sound and point
    // back to the one before it; that also rules out loops, since a record
    // met again would have to point back to two different records.
    std::uint32_t at = header.oldest;
    std::uint32_t previous = 0;
    // The walk takes exactly count steps, so a chain longer or shorter than count fails at a
    // missing next link or at the last step's checks.
    for (std::uint32_t k = 1; k <= header.count; ++k)
    {
        Record record;
        if (!bReadRecord(at, bound, record) || record.previous != previous)
            return false;
        if (k == header.count)
            return at == header.newest && record.size == header.newestSize && record.next == 0;
        if (record.next == 0)
            return false;
        previous = at;
        at = record.next;
    }
    return false;
}

bool CVrexFileLog::Append(std::span<const std::uint8_t> data, std::uint32_t& eventId)
{
    auto lock = LockWithin(m_lock);
    // The order of the tests matters. A closed file or read-only mode returns before the size
    // test, so m_limit - 52 is computed only when the limit is at least 52. Example: a limit of
    // 1024 takes at most 972 data bytes.
    if (!lock.owns_lock() || m_fd < 0 || m_mode == Mode::ReadOnly ||
        data.size() > m_limit - HEADER_SIZE - RECORD_HEADER_SIZE)
        return false;
    return bAppendLocked(data, eventId);
}

bool CVrexFileLog::bAppendLocked(std::span<const std::uint8_t> data, std::uint32_t& eventId)
{
    // This fits 32 bits, since data.size() <= m_limit - 52 and m_limit <= 4294967295.
    const auto size = static_cast<std::uint32_t>(data.size() + RECORD_HEADER_SIZE);
    Header header = m_header;
    std::uint32_t at = HEADER_SIZE;
    bool bWrap = false;
    if (header.count > 0)
    {
        const std::uint64_t end = std::uint64_t{header.newest} + header.newestSize;
        // Example: with a limit of 1024, the newest record at 900 with size 100 ends at 1000. A
        // 54-byte record would end at 1054, which is not below 1024, so the ring wraps to offset
        // 28 or the archive starts over. The test is strict, so a record ending exactly at the
        // limit also wraps.
        if (end + size < m_limit)
            at = static_cast<std::uint32_t>(end);
        else if (m_mode == Mode::Archive)
        {
            // Closed properly, set aside and begun anew; the record goes first
            // into the new file. The archive is kept when it cannot be copied.
            Header closed = header;
            closed.flags = 0;
            if (!bWriteHeader(closed) || !bCopyAside(".archive.") || !bBeginNewLog())
                return false;
            // The new log is empty, so this call places the record at offset 28 and does not
            // recurse again.
            return bAppendLocked(data, eventId);
        }
        else
            bWrap = true;
    }

    // Marked as being written before any record changes, so that a crash in
    // the middle is found at the next opening.
    Header writing = m_header;
    writing.flags = FLAGS_WRITING;
    if (!bWriteHeader(writing))
        return false;

    std::uint32_t sequence = 1;
    if (header.count > 0)
    {
        Record newest;
        if (!bReadRecord(header.newest, m_limit, newest))
            return false;
        // Sequence numbers continue from the newest record across wraps; the unsigned value goes
        // from 4294967295 back to 0.
        sequence = newest.sequence + 1;
    }

    // Drop from the oldest record on: on a wrap first the older records that
    // lie past the newest, then every record the new one overlaps. The walk
    // ends at the first record that is neither, or at the chain's end.
    std::uint32_t dropped = 0;
    // Example after a wrap: the new record covers 28 to 82. An oldest record at 60 overlaps it and
    // is dropped, while the next record at 120 does not, so the walk stops there.
    while (header.count > dropped)
    {
        Record oldest;
        if (!bReadRecord(header.oldest, m_limit, oldest))
            return false;
        const bool bPastNewest = bWrap && header.oldest > header.newest;
        const bool bOverlaps = header.oldest < std::uint64_t{at} + size &&
                               at < std::uint64_t{header.oldest} + oldest.size;
        if (!bPastNewest && !bOverlaps)
            break;
        ++dropped;
        // A dropped record without a next link while records remain fails the append, so
        // header.oldest never becomes 0 while a count remains.
        if (header.count > dropped && oldest.next == 0)
            return false;
        header.oldest = oldest.next;
    }
    const std::uint32_t remaining = header.count - dropped;

    Record record;
    record.sequence = sequence;
    // When every record was dropped, the new record is the whole chain and has no older link.
    record.previous = remaining > 0 ? header.newest : 0;
    record.size = size;
    // The record and its data are written before any link or header points to it.
    if (!bWriteRecord(at, record) ||
        !bWriteAt(m_fd, data.data(), data.size(), std::uint64_t{at} + RECORD_HEADER_SIZE))
        return false;
    if (remaining > 0)
    {
        // The surviving oldest record's link to a dropped record is cleared, and the old newest
        // record is then linked forward to the new one.
        if (dropped > 0 && !bWriteLink(header.oldest, PREVIOUS_FIELD, 0))
            return false;
        if (!bWriteLink(header.newest, NEXT_FIELD, at))
            return false;
    }
    else
        header.oldest = at;
    header.newest = at;
    header.newestSize = size;
    header.count = remaining + 1;
    // The flags stay set after each append; only the destructor writes them as 0.
    header.flags = FLAGS_WRITING;
    if (!bWriteHeader(header))
        return false;
    m_header = header;
    // The event id is the record's file offset.
    eventId = at;
    return true;
}

bool CVrexFileLog::ReadNext(std::uint32_t& eventId, std::vector<std::uint8_t>& data)
{
    return bRead(eventId, data, true);
}

bool CVrexFileLog::ReadPrevious(std::uint32_t& eventId, std::vector<std::uint8_t>& data)
{
    return bRead(eventId, data, false);
}

bool CVrexFileLog::bRead(std::uint32_t& eventId, std::vector<std::uint8_t>& data, bool bForward)
{
    auto lock = LockWithin(m_lock);
    if (!lock.owns_lock() || m_fd < 0)
        return false;
    std::uint32_t at = eventId;
    // An id of 0 starts from one end through the cached header; an empty log gives 0 there and the
    // read fails.
    if (at == 0)
        at = bForward ? m_header.oldest : m_header.newest;
    Record record;
    // An id a client passes is used only after bReadRecord's bound and mark checks.
    if (at == 0 || !bReadRecord(at, m_limit, record))
        return false;
    // size >= 24 was checked, so the data length is never negative.
    std::vector<std::uint8_t> bytes(record.size - RECORD_HEADER_SIZE);
    if (!bReadAt(m_fd, bytes.data(), bytes.size(), std::uint64_t{at} + RECORD_HEADER_SIZE))
        return false;
    data = std::move(bytes);
    // The caller's id changes only on success. It becomes the next or previous link, which is 0 at
    // the chain's end.
    eventId = bForward ? record.next : record.previous;
    return true;
}
