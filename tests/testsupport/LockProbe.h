#pragma once
// POSIX record locks of this process, as a database engine takes them, and
// whether another process sees them: a forked child opens the file, asks
// which lock would keep it from writing the given bytes (F_GETLK) and exits
// with the answer. The child calls only open, fcntl, getppid and _exit, so
// the probe is safe in a process with threads. Test thread only.

#include <string>

#include <sys/types.h>

// Takes a lock of type (F_RDLCK or F_WRLCK) on the bytes start to start +
// length - 1 of the file open as fd, without waiting; whether it was taken.
bool bLockBytes(int fd, short type, off_t start, off_t length);

// Whether another process finds a lock of type held by this process on the
// bytes start to start + length - 1 of the file at path.
bool bAnotherProcessSeesOurLock(const std::string& path, short type, off_t start, off_t length);
