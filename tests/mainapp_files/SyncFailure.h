#pragma once
// A disk that fails to write back, for the tests in this program: while a
// path is given, a sync of any file whose path starts with it (the test
// file, its journal) fails with EIO, as a failing disk or a lost network
// mount answers; every other sync goes to the kernel. The program's own
// fsync and fdatasync stand in for the C library's, which the database
// engine calls.

#include <string>

namespace sync_failure
{
// Syncs of files under path fail from now on; an empty path ends that.
void FailFor(const std::string& path);
} // namespace sync_failure
