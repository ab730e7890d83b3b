/*
 * Replaces the C library's fsync, fdatasync and syncfs so that tests can make syncs fail with EIO,
 * or run a callback just before a chosen file is synced. FailFor and BeforeSyncOf set state
 * guarded by one mutex. Each sync first asks bFails, which finds the descriptor's path through
 * /proc/self/fd and checks it against that state. Syncs that pass go straight to the kernel.
 */
#include "SyncFailure.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <sys/syscall.h>
#include <unistd.h>
#include <utility>

namespace
{
std::mutex g_failingMutex;
std::string g_failing;
bool g_bExactly = false;
std::string g_acted;
std::function<void()> g_act;

// The path of the open file fd.
std::string PathOf(int fd)
{
    char link[64];
    char path[PATH_MAX];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    // readlink does not null-terminate, so the returned length bounds the string; on failure -1
    // yields an empty path.
    const ssize_t size = ::readlink(link, path, sizeof path - 1);
    return std::string(path, static_cast<size_t>(size > 0 ? size : 0));
}

bool bFails(int fd)
{
    std::function<void()> act;
    {
        std::lock_guard lock(g_failingMutex);
        if (g_failing.empty() && !g_act)
            return false;
        const std::string synced = PathOf(fd);
        // exchange clears the action, so it runs only once.
        if (g_act && synced == g_acted)
            act = std::exchange(g_act, nullptr);
        else if (g_failing.empty() || synced.empty())
            return false;
        else
            return g_bExactly ? synced == g_failing : synced.starts_with(g_failing);
    }
    // Runs outside the lock, so the action may call FailFor or BeforeSyncOf without deadlocking on
    // the non-recursive mutex.
    act();
    return false;
}
} // namespace

void sync_failure::FailFor(const std::string& path, bool bExactly)
{
    std::lock_guard lock(g_failingMutex);
    g_failing = path;
    g_bExactly = bExactly;
}

void sync_failure::BeforeSyncOf(const std::string& path, std::function<void()> act)
{
    std::lock_guard lock(g_failingMutex);
    g_acted = path;
    g_act = std::move(act);
}

extern "C" int fsync(int fd)
{
    if (bFails(fd))
    {
        errno = EIO;
        return -1;
    }
    // Calling fsync here would re-enter this function, so the raw syscall is used.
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
