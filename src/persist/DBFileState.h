#pragma once
// CDBFileState: what a database's own last write left of its file, to tell
// afterwards whether anything else changed the file since: the identity of
// the file at the database's name (device and inode), its size, its change
// and modification times and its first page (the engine's header with the
// change counter that every commit through the engine raises, and the
// schema's root). The bytes are read through the database connection's own
// handle of the file (the engine's file methods), never through a descriptor
// of our own: closing any descriptor of the file would drop the engine's
// locks on it. A file replaced, moved or removed differs by its identity; a
// file written over in place (same inode) changes its times, and then its
// size and first page tell whether it is still what was written (a file only
// touched, or whose mode changed, is). A state is taken only while the path
// names the file the handle has open (the engine tells a moved file). Taking
// or comparing a state reads one page at most, whatever the size of the
// file. Used by the thread that runs the database's operation, and by the
// engine's call on that thread.

#include "platform/String.h"

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <sys/types.h>

struct sqlite3;
struct sqlite3_file;

class CDBFileState
{
public:
    // The bytes compared at the start of the file: the engine's header and
    // the start of the schema's page (the engine's smallest usual page).
    static constexpr int PAGE_BYTES = 4096;

    // The state of the file at path, whose bytes file (the engine's handle
    // of it) reads; nothing when there is no file at path, when the path no
    // longer names the file the handle has open (it was moved, or another
    // file renamed over it), or when it cannot be read.
    static std::optional<CDBFileState> Take(sqlite3_file* file, const CString& path) noexcept;
    // The engine's handle of the connection's main file, or null.
    static sqlite3_file* MainFile(sqlite3* connection) noexcept;

    // True when the file at path is still this state: the same identity and
    // size, and the same times or else the same first page (read through
    // file), whose new times are then kept. With bBytes the first page is
    // compared whatever the times say.
    bool bStillAt(sqlite3_file* file, const CString& path, bool bBytes = false) noexcept;
    // True while path names the file of this state (its identity).
    bool bIdentityAt(const CString& path) const noexcept;
    // True when the first page says the file keeps its commits in a
    // write-ahead log (whose commits leave the file's bytes as they are).
    bool bInLog() const noexcept;

private:
    dev_t m_device = 0;
    ino_t m_inode = 0;
    std::int64_t m_nSize = 0;
    timespec m_modified{};
    timespec m_changed{};
    std::string m_firstPage;
};
