#include "platform/FileSizeLimit.h"

#include <csignal>

#include <sys/resource.h>

namespace file_size_limit
{
void IgnoreSignal() noexcept
{
    std::signal(SIGXFSZ, SIG_IGN);
}

std::optional<std::uint64_t> Bytes() noexcept
{
    struct rlimit limit = {};
    if (::getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return std::nullopt;
    return limit.rlim_cur;
}
} // namespace file_size_limit
