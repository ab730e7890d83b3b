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
// and one this user may not write into or search takes neither. Any thread;
// no state.

#include <string>
#include <string_view>

namespace write_refusal
{
enum class REFUSAL
{
    NONE,      // writable, or nothing to be learnt at the path
    IMMUTABLE, // marked immutable or append-only
    READ_ONLY, // no write permission for this user
};

REFUSAL eOf(const std::string& path) noexcept;

// The folder of the file at path: whether it refuses to take a name beside
// the file and remove it again; the reason's errno in err when it does.
REFUSAL eOfFolderOf(std::string_view path, int& err) noexcept;
} // namespace write_refusal
