/*
 * Reads the service switches from the arguments and turns them into writing or removing the
 * activation file. ScanSwitches picks the switch and HandleSwitch acts on it; the file's path is
 * ServiceFolder plus the bus name. Writing creates the folder first and replaces the file through
 * atomic_file, and the program's path for its Exec line comes from /proc/self/exe.
 */
#include "platform/bus/BusRegistration.h"

#include "platform/AtomicFile.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <strings.h>
#include <system_error>

namespace bus_registration
{
namespace
{
// The path in single quotes, as the bus reads the Exec line like a shell
// would: a quote inside becomes '\''.
std::string Quoted(const std::string& path)
{
    // For example /opt/it's/svc becomes '/opt/it'\''s/svc': the quote closes, an escaped quote
    // follows, and a new quote opens.
    std::string quoted = "'";
    for (const char c : path)
    {
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    return quoted + "'";
}
} // namespace

Switch ScanSwitches(std::span<const char* const> arguments)
{
    for (const char* argument : arguments)
    {
        // Null entries and plain arguments are skipped. "/RegServer" and "-regserver" match, but
        // "--RegServer" does not, since the compare starts after one character only.
        if (!argument || (argument[0] != '-' && argument[0] != '/'))
            continue;
        if (::strcasecmp(argument + 1, "UnregServer") == 0)
            return Switch::UnregServer;
        if (::strcasecmp(argument + 1, "RegServer") == 0)
            return Switch::RegServer;
    }
    return Switch::Serve;
}

std::string ServiceFolder()
{
    std::filesystem::path base;
    const char* data = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    // A relative XDG_DATA_HOME is passed over for HOME's default, and a relative HOME gives no
    // folder at all.
    if (data && data[0] == '/')
        base = data;
    else if (home && home[0] == '/')
        base = std::filesystem::path(home) / ".local" / "share";
    else
        return "";
    return (base / "dbus-1" / "services").string();
}

std::string ServiceFileText(const std::string& busName, const std::string& programPath)
{
    return "[D-BUS Service]\nName=" + busName + "\nExec=" + Quoted(programPath) + "\n";
}

namespace
{
// The activation file's path; "" with errorNumber set when there is no
// service folder.
std::string ServiceFilePath(const std::string& busName, int& errorNumber)
{
    const std::string folder = ServiceFolder();
    if (folder.empty())
    {
        errorNumber = ENOENT;
        return "";
    }
    return folder + "/" + busName + ".service";
}
} // namespace

bool bWriteServiceFile(const std::string& busName, const std::string& programPath, int& errorNumber)
{
    const std::string path = ServiceFilePath(busName, errorNumber);
    if (path.empty())
        return false;
    std::error_code error;
    // The services folder may not exist yet in a fresh home; a failure to create it is reported
    // with its value as the cause.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
    if (error)
    {
        errorNumber = error.value();
        return false;
    }
    return atomic_file::bReplace(path, ServiceFileText(busName, programPath),
                                 atomic_file::nNewFileMode(0644), errorNumber);
}

bool bRemoveServiceFile(const std::string& busName, int& errorNumber)
{
    const std::string path = ServiceFilePath(busName, errorNumber);
    if (path.empty())
        return false;
    std::error_code error;
    // remove reports no error for a missing file, so removing twice succeeds, and errorNumber is 0
    // on success.
    std::filesystem::remove(path, error);
    errorNumber = error.value();
    return !error;
}

std::string ThisProgramPath()
{
    std::error_code error;
    const std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : path.string();
}

std::optional<int> HandleSwitches(int argc, const char* const* argv, const std::string& busName)
{
    // The program name is skipped: argc 0 or 1 gives an empty span, and argc 3 gives the two
    // arguments after argv[0].
    return HandleSwitch(
        ScanSwitches(std::span<const char* const>(
            argv + (argc > 0 ? 1 : 0), argc > 1 ? static_cast<std::size_t>(argc - 1) : 0)),
        busName);
}

std::optional<int> HandleSwitch(Switch found, const std::string& busName)
{
    int errorNumber = 0;
    switch (found)
    {
    case Switch::Serve:
        return std::nullopt;
    case Switch::RegServer:
    {
        const std::string program = ThisProgramPath();
        // An unreadable /proc/self/exe leaves program empty; this is reported below as ENOENT,
        // since errorNumber was never set.
        if (!program.empty() && bWriteServiceFile(busName, program, errorNumber))
            return 0;
        std::fprintf(stderr, "The activation file of %s cannot be written: %s\n", busName.c_str(),
                     std::strerror(program.empty() ? ENOENT : errorNumber));
        return 1;
    }
    case Switch::UnregServer:
        if (bRemoveServiceFile(busName, errorNumber))
            return 0;
        std::fprintf(stderr, "The activation file of %s cannot be removed: %s\n", busName.c_str(),
                     std::strerror(errorNumber));
        return 1;
    }
    // Reached only for a value outside the enumerators.
    return std::nullopt;
}
} // namespace bus_registration
