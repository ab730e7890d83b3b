#pragma once
// CDBFileState: what a database last wrote of its file, to tell afterwards
// whether anything else changed the file since: the identity of the file at
// the database's name (device and inode), its size, its change and
// modification times and a hash of all its bytes. The bytes are read through
// the database connection's own handle of the file (the engine's file
// methods), never through a descriptor of our own: closing any descriptor of
// the file would drop the engine's locks on it. A file replaced, moved or
// removed differs by its identity; a file written over in place (same inode)
// changes its times, and then its size or bytes tell whether it is still
// what was written (a file only touched, or whose mode changed, is). The
// hash is kept in memory only, for comparing within this run of the
// program. Taking a state reads the whole file; comparing reads it only
// when its times changed. Used by the thread that runs the database's
// operation.

#include "platform/String.h"

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <optional>
#include <sys/types.h>

struct sqlite3;

class CDBFileState
{
public:
    // The state of the file at path, whose bytes connection reads as its
    // main database; nothing when there is no file at path or it cannot be
    // read (or no memory for reading it).
    static std::optional<CDBFileState> Take(sqlite3* connection, const CString& path) noexcept;

    // True when the file at path is still this state: the same identity,
    // size and times without reading it, or else the same identity, size and
    // bytes (read through connection), whose new times are then kept.
    bool bStillAt(sqlite3* connection, const CString& path) noexcept;

private:
    // The hash of the size bytes of the connection's main file; nothing
    // when they cannot be read.
    static std::optional<std::size_t> Hash(sqlite3* connection, std::int64_t size) noexcept;

    dev_t m_device = 0;
    ino_t m_inode = 0;
    std::int64_t m_nSize = 0;
    timespec m_modified{};
    timespec m_changed{};
    std::size_t m_nHash = 0;
};
