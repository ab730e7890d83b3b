#pragma once
// Reading a file the user named, without ever waiting on it: only a regular
// file is read. What the path names is asked first without opening it
// (stat), so that a folder, FIFO, socket or device is refused unopened (an
// open alone starts some devices); a regular file is then opened for
// reading with O_NONBLOCK, the descriptor is asked again (fstat) and the
// bytes are read from that same descriptor, so that a FIFO or device put in
// the file's place meanwhile neither holds the thread nor is read. The
// descriptor stays non-blocking while it is read: a regular file whose read
// would wait (such as /proc/kmsg) fails instead. Symbolic links are
// followed; what they lead to is checked.
//
// A file this process has open as a database (COpenDatabaseFile) is no text
// file, and closing a descriptor of it would drop this process's POSIX locks
// on it, which the engine holds: it is refused as such, found by its stat
// before it is opened. One put in the file's place between the stat and the
// open is refused as well, found by the descriptor's fstat, and that
// descriptor is kept open until the database is closed instead of being
// closed at once. Every descriptor read is given back the same way.
//
// A file that a library opens by its path itself (the database engine) is
// checked just before the path is handed over, by its path alone (eCheck):
// no descriptor of it is opened, for closing one would drop this process's
// POSIX locks on the file, which the engine holds while it has the file
// open (also when this process opens the file a second time). The check
// lets an open database pass: the engine may open a file twice.
//
// The failure texts for the user name the file and come from the string
// table. Any thread; no state.

#include "platform/String.h"

#include <cstddef>
#include <string>

namespace regular_file
{
enum class STATUS
{
    OK,
    MISSING,       // nothing at the path (or a folder on the way is missing)
    NOT_REGULAR,   // a folder, FIFO, device, socket or other special file
    OPEN_DATABASE, // a file this process has open as a database (eRead only)
    TOO_LARGE,     // more than the bytes allowed
    FAILED,        // opening or reading failed otherwise; see the error number
};

// Reads the whole regular file at path into bytes (at most maxBytes); bytes
// is left empty on any failure, and errorNumber holds the system's error
// for MISSING and FAILED (0 otherwise).
STATUS eRead(const std::string& path, std::size_t maxBytes, std::string& bytes, int& errorNumber);
// Whether path is a regular file now, found by its path alone (stat),
// without opening it.
STATUS eCheck(const std::string& path, int& errorNumber);

// The text for the user of a failed read or check of path.
CString sFailureText(STATUS status, const CString& path, std::size_t maxBytes, int errorNumber);

// eRead with the failure's text in error (empty on success).
bool bRead(const CString& path, std::size_t maxBytes, std::string& bytes, CString& error);
} // namespace regular_file
