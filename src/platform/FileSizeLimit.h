#pragma once
// The limit a process's files may not grow past (RLIMIT_FSIZE, set where the
// program is started, as "ulimit -f" sets it). By default the kernel ends a
// process whose write would pass it (SIGXFSZ): a save would end half-written,
// without a word and with a hot journal beside the file. Ignored, the signal
// leaves the write to fail with EFBIG, which the program reports as it
// reports a full disk. Any thread; no state of its own.

#include "platform/String.h"

#include <cstdint>
#include <optional>
#include <string>

namespace file_size_limit
{
// Why a write failed with the errno err, as the program tells the user: the
// system's text ("No space left on device"), and for a write past the limit
// the limit in bytes ("File too large: this program may write files of at
// most N bytes (its file-size limit)").
std::string WriteFailure(int err);

// Ignores SIGXFSZ for the whole process; every program of the project calls
// it first thing in main.
void IgnoreSignal() noexcept;

// The limit in bytes (the soft limit); none when the process has no limit.
std::optional<std::uint64_t> Bytes() noexcept;

// True when a file of size bytes is already larger than the limit: a write
// into it may have to be undone at offsets the process may not write.
bool bPast(std::uint64_t size) noexcept;

// Why a write past the limit failed: "File too large: this program may
// write files of at most N bytes (its file-size limit)", N the limit now;
// the system's text alone where the process has no limit.
CString sReason();
} // namespace file_size_limit
