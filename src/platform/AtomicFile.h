#pragma once
// Replacing a user's file as a whole: the bytes go to a temporary file in the
// target's folder, which is synced and renamed over the target only when all
// was written, so the target holds either its old or its new contents.

#include <string>
#include <string_view>

#include <sys/types.h>

namespace atomic_file
{
// Writes bytes to path with the given permission bits. On failure the target
// is unchanged, no temporary file is left and errorNumber holds the cause.
bool bReplace(const std::string& path, std::string_view bytes, mode_t mode, int& errorNumber);
} // namespace atomic_file
