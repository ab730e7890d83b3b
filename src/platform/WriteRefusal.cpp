#include "platform/WriteRefusal.h"

#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{
bool bInGroup(gid_t group) noexcept
{
    if (group == ::getegid())
        return true;
    const int n = ::getgroups(0, nullptr);
    if (n <= 0)
        return false;
    std::vector<gid_t> groups(static_cast<size_t>(n));
    const int got = ::getgroups(n, groups.data());
    return got > 0 &&
           std::find(groups.begin(), groups.begin() + got, group) != groups.begin() + got;
}

bool bMayWrite(const struct statx& info) noexcept
{
    const uid_t user = ::geteuid();
    if (user == 0)
        return (info.stx_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
    if (info.stx_uid == user)
        return (info.stx_mode & S_IWUSR) != 0;
    if (bInGroup(info.stx_gid))
        return (info.stx_mode & S_IWGRP) != 0;
    return (info.stx_mode & S_IWOTH) != 0;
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
    return bMayWrite(info) ? REFUSAL::NONE : REFUSAL::READ_ONLY;
}
} // namespace write_refusal
