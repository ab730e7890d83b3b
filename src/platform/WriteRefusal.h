#pragma once
// Whether the file at a path refuses to be written whatever the program
// does, found by its path alone (statx, without opening it: closing a
// descriptor of a file the database engine holds would drop the engine's
// locks): marked immutable or append-only (the file system's flags, which
// refuse every write, root's too), or read-only by its permissions for this
// user. The user's mark is honoured whenever it was set, also on a file the
// program opened for writing before: the kernel's answer for this user
// (faccessat with the effective ids: its permission bits, groups and access
// lists, a read-only mount); for the superuser, whom the kernel lets write
// any file, no write bit at all. The same for the folder of a file, which
// must take a new name beside it and let it go again (the journal a commit
// keeps there): a folder marked immutable or append-only takes no removal,
// and one this user may not write into or search takes neither. A write into
// a file (not a replacement of it) is also refused while the file is already
// larger than the process's file-size limit: the engine could not write its
// undo back past the limit, and would leave the file half-written with a hot
// journal beside it. Any thread; no state.

#include <string>
#include <string_view>

namespace write_refusal
{
enum class REFUSAL
{
    NONE,       // writable, or nothing to be learnt at the path
    IMMUTABLE,  // marked immutable or append-only
    READ_ONLY,  // no write permission for this user
    PAST_LIMIT, // larger than the file-size limit (a write into it only)
};

// Whether the file at path refuses to be replaced or written; with
// bInPlace, a write into it, refused also when larger than the file-size
// limit.
REFUSAL eOf(const std::string& path, bool bInPlace = false) noexcept;

// The folder of the file at path: whether it refuses to take a name beside
// the file and remove it again; the reason's errno in err when it does.
REFUSAL eOfFolderOf(std::string_view path, int& err) noexcept;
// What a folder that refuses (eOfFolderOf) keeps the file at path from:
// "<err's text>: the folder <folder> cannot take the journal a save keeps
// beside the file".
std::string sFolderFailure(const std::string& path, int err);
// The folder of the file at path, as eOfFolderOf asks it ("." for a bare
// name).
std::string sFolderOf(const std::string& path);
} // namespace write_refusal
