#pragma once
// CDBFileState: what a database last read or wrote of its file, to tell
// afterwards whether anything else changed the file since: the identity of
// the file at the database's name (device and inode), its size and a hash of
// all its bytes. The bytes are read through the database connection's own
// handle of the file (the engine's file methods), never through a
// descriptor of our own: closing any descriptor of the file would drop the
// engine's locks on it. A file replaced, moved or removed differs by its
// identity, a file written over in place (same inode, other bytes) by its
// size or hash; the hash is kept in memory only, for comparing within this
// run of the program. Taking a state reads the whole file (a test file is a
// few megabytes). Used by the thread that runs the database's operation.

#include "platform/String.h"

#include <cstddef>
#include <cstdint>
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

    bool operator==(const CDBFileState&) const = default;

private:
    dev_t m_device = 0;
    ino_t m_inode = 0;
    std::int64_t m_nSize = 0;
    std::size_t m_nHash = 0;
};
