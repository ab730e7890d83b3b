#pragma once
// A disk that fails to write back, for the tests in this program: while a
// path is given, a sync of any file whose path starts with it (the test
// file, its journal), or with bExactly of that file or folder alone, fails
// with EIO, as a failing disk or a lost network mount answers; every other
// sync goes to the kernel. The program's own fsync, fdatasync and syncfs
// stand in for the C library's, which the database engine and the program
// call. Another program may also act at the moment a given file is first
// synced (BeforeSyncOf), as a watcher that reacts to the file does.

#include <functional>
#include <string>

namespace sync_failure
{
// Syncs of files under path (of path alone with bExactly) fail from now on;
// an empty path ends that.
void FailFor(const std::string& path, bool bExactly = false);
// Runs act once, right before the next sync of the file at path goes to the
// kernel.
void BeforeSyncOf(const std::string& path, std::function<void()> act);
} // namespace sync_failure
