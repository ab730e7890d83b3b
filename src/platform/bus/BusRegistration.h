#pragma once
// The registration of a bus service program: its command-line switches and
// its activation file.
//
// Switches: an argument that begins with "-" or "/" is compared, without
// regard to case, from its second character on with "RegServer" and
// "UnregServer"; the first that matches decides. "RegServer" writes the
// activation file, "UnregServer" removes it, and the program then ends with
// the result (0, or 1 after a message on stderr); anything else lets the
// service start.
//
// The activation file "<bus name>.service" lies in the session bus's service
// folder of the user, $XDG_DATA_HOME/dbus-1/services (~/.local/share/... when
// the variable is unset or not absolute), and names the program by its
// absolute path, so that the bus starts the program on the first call to its
// name. Functions only; any thread.

#include <optional>
#include <span>
#include <string>

namespace bus_registration
{
enum class Switch
{
    Serve,
    RegServer,
    UnregServer
};

// The switch of the arguments (without the program name).
Switch ScanSwitches(std::span<const char* const> arguments);

// The service folder; "" when neither XDG_DATA_HOME nor HOME is an absolute
// path.
std::string ServiceFolder();
// The activation file's text for the program.
std::string ServiceFileText(const std::string& busName, const std::string& programPath);
// Writes (replacing) or removes the activation file; false with the cause in
// errorNumber. A file that is not there counts as removed.
bool bWriteServiceFile(const std::string& busName, const std::string& programPath,
                       int& errorNumber);
bool bRemoveServiceFile(const std::string& busName, int& errorNumber);
// The absolute path of the running program.
std::string ThisProgramPath();

// Handles the switches of a service program: the exit code when the program
// is to end (RegServer, UnregServer), nothing when it is to serve.
std::optional<int> HandleSwitches(int argc, const char* const* argv, const std::string& busName);
// Acts on a switch found: writes or removes the activation file and gives
// the exit code (0, or 1 after a message on stderr); nothing for Serve.
std::optional<int> HandleSwitch(Switch found, const std::string& busName);
} // namespace bus_registration
