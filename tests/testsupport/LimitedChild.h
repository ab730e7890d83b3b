#pragma once
// Runs a part of a test in a forked child of the test program under a
// file-size limit (as "ulimit -f" sets it where a program is started), so
// that the limit never touches the test process itself. The child handles
// the limit's signal as every program of the project does at its start, runs
// body, which writes its report, and ends with body's exit code; the parent
// gets the report and how the child ended. Header-only.

#include "platform/FileSizeLimit.h"

#include <functional>
#include <string>

#include <sys/resource.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

struct LimitedChild
{
    std::string report;
    int status = -1; // as waitpid gives it; -1 when no child ran
};

inline LimitedChild RunUnderFileSizeLimit(rlim_t bytes,
                                          const std::function<int(std::string& report)>& body)
{
    LimitedChild ended;
    int fds[2];
    if (::pipe(fds) != 0)
        return ended;
    const pid_t child = ::fork();
    if (child == 0)
    {
        ::close(fds[0]);
        file_size_limit::IgnoreSignal();
        const struct rlimit limit = {bytes, bytes};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        std::string report;
        const int code = body(report);
        if (::write(fds[1], report.data(), report.size()) != static_cast<ssize_t>(report.size()))
            ::_exit(3);
        ::_exit(code);
    }
    ::close(fds[1]);
    char buffer[256];
    for (ssize_t n; child > 0 && (n = ::read(fds[0], buffer, sizeof buffer)) > 0;)
        ended.report.append(buffer, static_cast<size_t>(n));
    ::close(fds[0]);
    if (child > 0 && ::waitpid(child, &ended.status, 0) != child)
        ended.status = -1;
    return ended;
}
