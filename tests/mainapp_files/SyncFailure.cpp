#include "SyncFailure.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <sys/syscall.h>
#include <unistd.h>

namespace
{
std::mutex g_failingMutex;
std::string g_failing;

bool bFails(int fd)
{
    std::lock_guard lock(g_failingMutex);
    if (g_failing.empty())
        return false;
    char link[64];
    char path[PATH_MAX];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t size = ::readlink(link, path, sizeof path - 1);
    return size > 0 && std::string(path, static_cast<size_t>(size)).starts_with(g_failing);
}
} // namespace

void sync_failure::FailFor(const std::string& path)
{
    std::lock_guard lock(g_failingMutex);
    g_failing = path;
}

extern "C" int fsync(int fd)
{
    if (bFails(fd))
    {
        errno = EIO;
        return -1;
    }
    return static_cast<int>(::syscall(SYS_fsync, fd));
}

extern "C" int fdatasync(int fd)
{
    if (bFails(fd))
    {
        errno = EIO;
        return -1;
    }
    return static_cast<int>(::syscall(SYS_fdatasync, fd));
}
