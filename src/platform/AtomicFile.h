#pragma once
// Replacing a user's file as a whole: the bytes go to a temporary file in the
// target's folder, which is synced and renamed over the target only when all
// was written, so the target holds either its old or its new contents.
//
// Permissions: a new file takes the bits asked for less the process's file
// mode creation mask (the user's umask), as a file created by open() would;
// a file that replaces another keeps that one's bits. Neither is ever
// writable by others.

#include <string>
#include <string_view>

#include <sys/types.h>

namespace atomic_file
{
// The bits a new file asked with requested gets: less the umask, never
// writable by others.
mode_t nNewFileMode(mode_t requested);
// The bits for the file that replaces path: those of the regular file there
// now, else nNewFileMode(requested); never writable by others.
mode_t nReplacementMode(const std::string& path, mode_t requested);
// Writes bytes to path with exactly the given permission bits. On failure
// the target is unchanged, no temporary file is left and errorNumber holds
// the cause.
bool bReplace(const std::string& path, std::string_view bytes, mode_t mode, int& errorNumber);
// Gives the file at from the name to only while to names no file, so that a
// file another program put there meanwhile stays: a rename that refuses to
// replace, or, where the file system's rename takes no such flag (a network
// or user-space file system), a hard link to then from's name removed (when
// that removal fails, the link goes again: never two names of one file), or,
// where it takes no hard link either, the name reserved with a file made
// only where none is, and from renamed over that reservation. 0 when done,
// else the cause (EEXIST when to names a file); nothing is left at to on a
// failure.
//
// The reservation holds a text of its own (a fixed line, then the name of
// the file to be renamed over it, in the same folder), written at once after
// it was made: a crash that ends the program before the rename leaves a file
// at the user's name that the next save of that name can tell from any file
// of the user's, and the file it was made for. Content rather than an
// extended attribute: the file systems that lead here (network and
// user-space mounts) take a file's bytes, while many of them keep no
// attributes of the user's.
int nRenameNoReplace(const std::string& from, const std::string& to);

// True when path names a regular file that is a reservation, with the name
// of the file it was made for in pFrom.
bool bIsReservation(const std::string& path, std::string* pFrom = nullptr) noexcept;
// Removes the file at path while it is a reservation (checked first, and
// its identity again right before the removal).
void RemoveReservation(const std::string& path) noexcept;
} // namespace atomic_file
