/*
 * Takes POSIX record locks without waiting, and checks from a forked child whether another process
 * sees them. Record locks belong to a process, so F_GETLK in the parent never reports its own
 * locks; only a second process can see them.
 */
#include "testsupport/LockProbe.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
struct flock ByteRange(short type, off_t start, off_t length)
{
    // Zeroing first leaves every other field, l_pid among them, defined. A length of 0 reaches to
    // the end of the file, as fcntl reads it.
    struct flock range;
    std::memset(&range, 0, sizeof range);
    range.l_type = type;
    range.l_whence = SEEK_SET;
    range.l_start = start;
    range.l_len = length;
    return range;
}
} // namespace

bool bLockBytes(int fd, short type, off_t start, off_t length)
{
    struct flock lock = ByteRange(type, start, length);
    return ::fcntl(fd, F_SETLK, &lock) == 0;
}

bool bAnotherProcessSeesOurLock(const std::string& path, short type, off_t start, off_t length)
{
    const pid_t pid = ::fork();
    if (pid < 0)
        return false;
    if (pid == 0)
    {
        // Exit code 0: the lock found is the parent's, of that type.
        struct flock wanted = ByteRange(F_WRLCK, start, length);
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        const bool seen = fd >= 0 && ::fcntl(fd, F_GETLK, &wanted) == 0 && wanted.l_type == type &&
                          wanted.l_pid == ::getppid();
        ::_exit(seen ? 0 : 1);
    }
    int status = 0;
    pid_t waited;
    // A wait interrupted by a signal is retried, so an interruption is not read as a lock unseen.
    do
        waited = ::waitpid(pid, &status, 0);
    while (waited < 0 && errno == EINTR);
    return waited == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
