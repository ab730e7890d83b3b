#include "mainapp/OutsidePrograms.h"

#include "mainapp/CommandLogger.h"
#include "toolwell/AppAccess.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <sdbus-c++/sdbus-c++.h>

#include <filesystem>
#include <thread>

#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace
{
// How often the logger's name is looked for while it starts.
constexpr int LOGGER_POLL_MS = 50;
} // namespace

COutsidePrograms::COutsidePrograms()
{
    SetLoggerQuery(
        []() -> std::optional<LRESULT>
        {
            const std::optional<bool> enabled = command_logger::IsEnabled();
            if (!enabled)
                return std::nullopt;
            return *enabled ? 1 : 0;
        });
}

COutsidePrograms::~COutsidePrograms()
{
    SetLoggerQuery({});
}

bool COutsidePrograms::bStart(const CString& programFolder, const char* name)
{
    const std::filesystem::path folder(programFolder.str());
    if (programFolder.IsEmpty() || !folder.is_absolute())
        return false;
    const std::string program = (folder / name).string();

    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0)
        return false;
    posix_spawnattr_t attributes;
    if (posix_spawnattr_init(&attributes) != 0)
    {
        posix_spawn_file_actions_destroy(&actions);
        return false;
    }
    // The three standard descriptors read and write nothing of ours, and
    // every other descriptor is closed in the child.
    bool prepared = true;
    for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO})
        prepared = prepared &&
                   posix_spawn_file_actions_addopen(
                       &actions, fd, "/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY, 0) == 0;
    prepared =
        prepared && posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1) == 0;
    // Its own session, so that it outlives us and our terminal; the
    // signal of a write past the file-size limit at its default, as the
    // program's own start finds it (this program ignores it).
    sigset_t defaults;
    prepared =
        prepared && sigemptyset(&defaults) == 0 && sigaddset(&defaults, SIGXFSZ) == 0 &&
        posix_spawnattr_setsigdefault(&attributes, &defaults) == 0 &&
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGDEF) == 0;

    pid_t pid = -1;
    bool started = false;
    if (prepared)
    {
        char* const argv[] = {const_cast<char*>(program.c_str()), nullptr};
        started = posix_spawn(&pid, program.c_str(), &actions, &attributes, argv, environ) == 0;
    }
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    // Its end is collected, so that no finished program stays behind.
    if (started)
        std::thread([pid] { ::waitpid(pid, nullptr, 0); }).detach();
    return started;
}

CString COutsidePrograms::sGetProgramFolder() const
{
    return m_sProgramFolder.IsEmpty() ? GetAppPath() : m_sProgramFolder;
}

CString COutsidePrograms::sGetHelpFile() const
{
    const std::filesystem::path folder(sGetProgramFolder().str());
    if (folder.empty() || !folder.is_absolute())
        return CString();
    return CString((folder / HELP).string());
}

bool COutsidePrograms::bOpenLogger()
{
    const CString folder = sGetProgramFolder();
    if (folder.IsEmpty())
        return false;
    try
    {
        if (!m_pConnection)
            m_pConnection = sdbus::createSessionBusConnection();
        if (command_logger::sOwner(*m_pConnection).empty())
        {
            if (!bStart(folder, LOGGER))
                return false;
            if (!bAwaitLogger())
                return true;
        }
        command_logger::bAttach(*m_pConnection, m_pConnection->getUniqueName());
        return true;
    }
    catch (const sdbus::Error&)
    {
        // No session bus, or the logger left while being attached.
        return false;
    }
}

bool COutsidePrograms::bAwaitLogger()
{
    const auto deadline = std::chrono::steady_clock::now() + LOGGER_WAIT;
    QEventLoop loop;
    QTimer poll;
    bool found = false;
    QObject::connect(&poll, &QTimer::timeout, &loop,
                     [&]
                     {
                         found = !command_logger::sOwner(*m_pConnection).empty();
                         if (found || std::chrono::steady_clock::now() >= deadline)
                             loop.quit();
                     });
    poll.start(LOGGER_POLL_MS);
    loop.exec();
    return found;
}

bool COutsidePrograms::bStartTour()
{
    return bStart(sGetProgramFolder(), TOUR);
}
