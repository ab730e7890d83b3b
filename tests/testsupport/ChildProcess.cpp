/*
 * Starts a program with posix_spawn, with the program path as argv[0] and an environment made of
 * the parent's variables with the given ones laid over them, and sends the child's standard output
 * into a pipe whose read end the object keeps. ReadLine buffers what the pipe yields and hands it
 * out one line at a time. Wait reaps the child without blocking and keeps its exit code; Signal
 * and the destructor act on the pid only while no exit code is kept.
 */
#include "testsupport/ChildProcess.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& arguments,
                           const std::map<std::string, std::string>& environment)
{
    std::vector<std::string> argvText{program};
    argvText.insert(argvText.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& text : argvText)
        argv.push_back(text.data());
    argv.push_back(nullptr);

    std::map<std::string, std::string> variables;
    // An entry without '=' is dropped, and a given variable replaces the parent's of the same
    // name.
    for (char** entry = environ; *entry; ++entry)
    {
        const std::string text = *entry;
        const auto equals = text.find('=');
        if (equals != std::string::npos)
            variables[text.substr(0, equals)] = text.substr(equals + 1);
    }
    for (const auto& [name, value] : environment)
        variables[name] = value;
    std::vector<std::string> envText;
    for (const auto& [name, value] : variables)
        envText.push_back(name + "=" + value);
    std::vector<char*> envp;
    for (std::string& text : envText)
        envp.push_back(text.data());
    envp.push_back(nullptr);

    int pipeEnds[2];
    // O_CLOEXEC keeps both ends out of the spawned program; the dup2 action's copy on standard
    // output does not carry the flag.
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0)
        throw std::runtime_error("no pipe for a child's output");
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    const int error =
        ::posix_spawn(&m_pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    ::posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[1]);
    if (error != 0)
    {
        ::close(pipeEnds[0]);
        throw std::runtime_error("cannot start " + program + ": " + std::strerror(error));
    }
    m_output = pipeEnds[0];
}

ChildProcess::~ChildProcess()
{
    // A child that Wait never reaped is killed and reaped here, so it does not stay behind as a
    // zombie.
    if (!m_exitCode)
    {
        ::kill(m_pid, SIGKILL);
        int status = 0;
        ::waitpid(m_pid, &status, 0);
    }
    ::close(m_output);
}

std::optional<std::string> ChildProcess::ReadLine(std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;)
    {
        // A buffered line is returned before any poll: a buffer of "a\nb" yields "a" and keeps
        // "b".
        const auto end = m_buffered.find('\n');
        if (end != std::string::npos)
        {
            std::string line = m_buffered.substr(0, end);
            m_buffered.erase(0, end + 1);
            return line;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return std::nullopt;
        pollfd readable{m_output, POLLIN, 0};
        // A timeout or an interrupted poll loops back, and the time left is worked out again.
        if (::poll(&readable, 1, static_cast<int>(left.count())) <= 0)
            continue;
        char chunk[4096];
        const ssize_t n = ::read(m_output, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        // Zero means the pipe closed; any partial line still buffered is not returned.
        if (n <= 0)
            return std::nullopt;
        m_buffered.append(chunk, static_cast<std::size_t>(n));
    }
}

void ChildProcess::Signal(int signal) const
{
    if (!m_exitCode)
        ::kill(m_pid, signal);
}

bool ChildProcess::bCatches(int signal) const
{
    std::ifstream in("/proc/" + std::to_string(m_pid) + "/status");
    for (std::string line; std::getline(in, line);)
        if (line.starts_with("SigCgt:"))
            return (std::stoull(line.substr(7), nullptr, 16) >> (signal - 1)) & 1;
    return false;
}

std::optional<int> ChildProcess::Wait(std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!m_exitCode)
    {
        int status = 0;
        const pid_t ended = ::waitpid(m_pid, &status, WNOHANG);
        // Any end other than a normal exit is kept as -1.
        if (ended == m_pid)
            m_exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        else if (std::chrono::steady_clock::now() >= deadline)
            break;
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return m_exitCode;
}
