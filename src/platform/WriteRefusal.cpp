#include "platform/WriteRefusal.h"

#include "platform/FileSizeLimit.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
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

// Marked immutable or append-only (the file system's flags).
bool bMarked(const struct statx& info) noexcept
{
    return (info.stx_attributes & info.stx_attributes_mask &
            (STATX_ATTR_IMMUTABLE | STATX_ATTR_APPEND)) != 0;
}
} // namespace

namespace write_refusal
{
REFUSAL eOf(const std::string& path, bool bInPlace) noexcept
{
    struct statx info;
    if (::statx(AT_FDCWD, path.c_str(), 0, STATX_BASIC_STATS, &info) != 0)
        return REFUSAL::NONE;
    if (bMarked(info))
        return REFUSAL::IMMUTABLE;
    if (!bMayWrite(path, info))
        return REFUSAL::READ_ONLY;
    return bInPlace && file_size_limit::bPast(info.stx_size) ? REFUSAL::PAST_LIMIT : REFUSAL::NONE;
}

REFUSAL eOfFolderOf(std::string_view path, int& err) noexcept
{
    err = 0;
    // The folder's path in a buffer of its own: asked from inside the
    // engine's commit, where nothing is allocated.
    char folder[PATH_MAX];
    const size_t slash = path.rfind('/');
    if (slash == std::string_view::npos)
        std::strcpy(folder, ".");
    else if (slash == 0)
        std::strcpy(folder, "/");
    else if (slash < sizeof folder)
    {
        std::memcpy(folder, path.data(), slash);
        folder[slash] = '\0';
    }
    else
        return REFUSAL::NONE;
    // A folder marked append-only takes a new name but never lets it go
    // again: refused as an immutable one.
    struct statx info;
    if (::statx(AT_FDCWD, folder, 0, STATX_BASIC_STATS, &info) == 0 && bMarked(info))
    {
        err = EPERM;
        return REFUSAL::IMMUTABLE;
    }
    // A name made and removed needs write and search permission, as the
    // kernel answers for this user (the superuser's too).
    if (::faccessat(AT_FDCWD, folder, W_OK | X_OK, AT_EACCESS) == 0)
        return REFUSAL::NONE;
    err = errno;
    return REFUSAL::READ_ONLY;
}

std::string sFolderFailure(const std::string& path, int err)
{
    return std::string(std::strerror(err)) + ": the folder " + sFolderOf(path) +
           " cannot take the journal a save keeps beside the file";
}

std::string sFolderOf(const std::string& path)
{
    const std::filesystem::path file(path);
    return file.has_parent_path() ? file.parent_path().string() : ".";
}
} // namespace write_refusal
