/*
 * Wraps getrlimit(RLIMIT_FSIZE) and the SIGXFSZ disposition; the limit is read afresh on each
 * call, so a changed limit shows in the next message.
 */
#include "platform/FileSizeLimit.h"

#include <cerrno>
#include <csignal>
#include <cstring>

#include <sys/resource.h>

namespace file_size_limit
{
std::string WriteFailure(int err)
{
    std::string reason = std::strerror(err);
    if (err == EFBIG)
        if (const auto limit = Bytes())
            reason += ": this program may write files of at most " + std::to_string(*limit) +
                      " bytes (its file-size limit)";
    return reason;
}

void IgnoreSignal() noexcept
{
    std::signal(SIGXFSZ, SIG_IGN);
}

std::optional<std::uint64_t> Bytes() noexcept
{
    struct rlimit limit = {};
    // A failed query and an infinite soft limit both count as no limit, so bPast is then false and
    // WriteFailure adds no limit text.
    if (::getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return std::nullopt;
    return limit.rlim_cur;
}

bool bPast(std::uint64_t size) noexcept
{
    const std::optional<std::uint64_t> limit = Bytes();
    return limit && size > *limit;
}

CString sReason()
{
    return CString(WriteFailure(EFBIG));
}
} // namespace file_size_limit
