#include "RenameWithoutFlags.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace
{
std::atomic<bool> g_bRefuse{false};
}

void rename_flags::Refuse(bool bRefuse)
{
    g_bRefuse = bRefuse;
}

extern "C" int renameat2(int oldFolder, const char* oldPath, int newFolder, const char* newPath,
                         unsigned int flags)
{
    if (g_bRefuse && flags != 0)
    {
        errno = EINVAL;
        return -1;
    }
    return static_cast<int>(
        ::syscall(SYS_renameat2, oldFolder, oldPath, newFolder, newPath, flags));
}
