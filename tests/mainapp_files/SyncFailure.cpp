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
bool g_bExactly = false;

bool bFails(int fd)
{
    std::lock_guard lock(g_failingMutex);
    if (g_failing.empty())
        return false;
    char link[64];
    char path[PATH_MAX];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t size = ::readlink(link, path, sizeof path - 1);
    const std::string synced(path, static_cast<size_t>(size > 0 ? size : 0));
    return size > 0 && (g_bExactly ? synced == g_failing : synced.starts_with(g_failing));
}
} // namespace

void sync_failure::FailFor(const std::string& path, bool bExactly)
{
    std::lock_guard lock(g_failingMutex);
    g_failing = path;
    g_bExactly = bExactly;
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

extern "C" int syncfs(int fd)
{
    if (bFails(fd))
    {
        errno = EIO;
        return -1;
    }
    return static_cast<int>(::syscall(SYS_syncfs, fd));
}
