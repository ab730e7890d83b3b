#include "platform/WriteRefusal.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
bool bMayWrite(const std::string& path, const struct statx& info) noexcept
{
    // The kernel lets the superuser write any file: the mark honoured for
    // it is that no write bit is set at all.
    if (::geteuid() == 0)
        return (info.stx_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
    // Anybody else as the kernel decides for this user (its permission bits,
    // groups and access lists); nothing learnt for another failure.
    return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0 ||
           (errno != EACCES && errno != EROFS);
}
} // namespace

namespace write_refusal
{
REFUSAL eOf(const std::string& path) noexcept
{
    struct statx info;
    if (::statx(AT_FDCWD, path.c_str(), 0, STATX_BASIC_STATS, &info) != 0)
        return REFUSAL::NONE;
    if ((info.stx_attributes & info.stx_attributes_mask &
         (STATX_ATTR_IMMUTABLE | STATX_ATTR_APPEND)) != 0)
        return REFUSAL::IMMUTABLE;
    return bMayWrite(path, info) ? REFUSAL::NONE : REFUSAL::READ_ONLY;
}
} // namespace write_refusal
