#pragma once
// A program started by a test as a process of its own: with arguments, extra
// environment variables and its standard output on a pipe the test reads
// line by line. The test can stop, continue and kill it and wait, bounded,
// for its end. A child still running when the object goes is killed.

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <sys/types.h>

class ChildProcess
{
public:
    // Starts the program; std::runtime_error when it cannot be started.
    ChildProcess(const std::string& program, const std::vector<std::string>& arguments,
                 const std::map<std::string, std::string>& environment = {});
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t Pid() const { return m_pid; }
    // The next line of the child's output, without its end; nothing when
    // none came within the time or the output ended.
    std::optional<std::string> ReadLine(std::chrono::milliseconds timeout);
    // Sends a signal (SIGSTOP, SIGCONT, SIGKILL ...).
    void Signal(int signal) const;
    // Whether the child catches the signal now (a handler of its own, as its
    // status in /proc says); a program that installs one at start-up is
    // then ready for it.
    bool bCatches(int signal) const;
    // The exit code once the child has ended within the time (-1 when a
    // signal ended it); nothing while it still runs.
    std::optional<int> Wait(std::chrono::milliseconds timeout);

private:
    pid_t m_pid = -1;
    int m_output = -1;
    std::string m_buffered;
    std::optional<int> m_exitCode;
};

// Waits until the condition holds, checking every 20 ms for at most the
// time given; whether it came to hold.
template <class Condition> bool bEventually(Condition condition, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;)
    {
        if (condition())
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}
