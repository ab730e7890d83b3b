#include "mainapp/CleanupProgram.h"

#include <filesystem>

#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

extern char** environ;

namespace cleanup_program
{
bool bStart(const CString& programFolder)
{
    const std::filesystem::path folder(programFolder.str());
    if (programFolder.IsEmpty() || !folder.is_absolute())
        return false;
    const std::string program = (folder / NAME).string();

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
    // Its own session, so that it outlives us and our terminal.
    prepared = prepared && posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID) == 0;

    bool started = false;
    if (prepared)
    {
        char* const argv[] = {const_cast<char*>(program.c_str()), nullptr};
        pid_t pid = -1;
        started = posix_spawn(&pid, program.c_str(), &actions, &attributes, argv, environ) == 0;
    }
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return started;
}
} // namespace cleanup_program
