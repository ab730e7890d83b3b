/*
 * Defines rename, renameat2, link and unlink with C linkage, each going to the kernel through
 * syscall, and bends them by flags the rename_flags setters store in atomics. Refuse and
 * RefuseLinks hold until changed; the other three arm a fault that the next matching call consumes
 * with exchange(false), so it fires once.
 */
#include "RenameWithoutFlags.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace
{
std::atomic<bool> g_bRefuse{false};
std::atomic<bool> g_bRefuseLinks{false};
std::atomic<bool> g_bFailHiddenUnlink{false};
std::atomic<bool> g_bKillAtRename{false};
std::atomic<bool> g_bRemoveAtRename{false};

// Another program removes the hidden name (a build) about to be renamed,
// when asked to, right before the rename.
void RemoveIfAsked(const char* from)
{
    // Only the last path part counts: "/a/.b" gives ".b", and a path with no slash is its own
    // name.
    const char* slash = std::strrchr(from, '/');
    const char* name = slash ? slash + 1 : from;
    // The && skips exchange for a visible name, so the armed removal waits for the next hidden
    // one.
    if (name[0] == '.' && g_bRemoveAtRename.exchange(false))
        ::syscall(SYS_unlinkat, AT_FDCWD, from, 0);
}
} // namespace

void rename_flags::Refuse(bool bRefuse)
{
    g_bRefuse = bRefuse;
}

void rename_flags::RefuseLinks(bool bRefuse)
{
    g_bRefuseLinks = bRefuse;
}

void rename_flags::FailNextHiddenUnlink()
{
    g_bFailHiddenUnlink = true;
}

void rename_flags::KillAtNextRename()
{
    g_bKillAtRename = true;
}

void rename_flags::RemoveAtNextRename()
{
    g_bRemoveAtRename = true;
}

extern "C" int rename(const char* from, const char* to)
{
    // Checked before anything else, so a killed process renames nothing.
    if (g_bKillAtRename.exchange(false))
        ::kill(::getpid(), SIGKILL);
    RemoveIfAsked(from);
    return static_cast<int>(::syscall(SYS_renameat2, AT_FDCWD, from, AT_FDCWD, to, 0));
}

extern "C" int renameat2(int oldFolder, const char* oldPath, int newFolder, const char* newPath,
                         unsigned int flags)
{
    // A flags value of 0 passes even while refused.
    if (g_bRefuse && flags != 0)
    {
        errno = EINVAL;
        return -1;
    }
    RemoveIfAsked(oldPath);
    return static_cast<int>(
        ::syscall(SYS_renameat2, oldFolder, oldPath, newFolder, newPath, flags));
}

extern "C" int link(const char* from, const char* to)
{
    if (g_bRefuseLinks)
    {
        errno = EPERM;
        return -1;
    }
    return static_cast<int>(::syscall(SYS_linkat, AT_FDCWD, from, AT_FDCWD, to, 0));
}

extern "C" int unlink(const char* path)
{
    const char* slash = std::strrchr(path, '/');
    const char* name = slash ? slash + 1 : path;
    // As in RemoveIfAsked, a visible name leaves the failure armed.
    if (name[0] == '.' && g_bFailHiddenUnlink.exchange(false))
    {
        errno = EBUSY;
        return -1;
    }
    return static_cast<int>(::syscall(SYS_unlinkat, AT_FDCWD, path, 0));
}
