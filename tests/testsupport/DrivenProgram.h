#pragma once
// The main program as tests build it (tests/mainapp/program), started as a
// process of its own in a returning user's home (the simulated receiver "Rx"
// in the asset list, the wizard run before), in its data folder, without a
// session bus (or on the test's own or another one of the test's, when
// asked), opened on a test file and told a command. With a file-size limit
// it is started from a shell that sets it first, as "ulimit -f" does where a
// user starts the program (the soft limit, in the shell's blocks of 512
// bytes). Header-only, for tests that link the main program's library.

#include "mainapp/MainAppApp.h"
#include "platform/ProfileStore.h"
#include "testsupport/AssetServerSetup.h"
#include "testsupport/ChildProcess.h"
#include "testsupport/CurrentFolder.h"
#include "toolwell/AppOptions.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// The home of a user who has set up a receiver before (no wizard), with the
// receiver "Rx" in the asset list and, when one is given, the resource
// library file resourceFile chosen in the options; the configuration folder
// it holds.
inline std::string ReturningUserConfig(const std::filesystem::path& home,
                                       const std::string& resourceFile = std::string())
{
    AssetServerSetup assets;
    EXPECT_EQ(assets.server->AMAddNewAsset(AssetServerSetup::SimulatorAsset("Rx")), AS_S_OK);
    assets.server.reset();
    CProfileStore(profile_keys::APPLICATION)
        .WriteProfileInt(CMainAppApp::OWN_SECTION, CMainAppApp::RUN_WIZARD, 0);
    if (!resourceFile.empty())
        CProfileStore(profile_keys::APPLICATION)
            .WriteProfileString(CAppOptions::SECTION, CAppOptions::RESOURCE_FILE,
                                CString(resourceFile));
    std::filesystem::copy(assets.config.Path(), home / "config",
                          std::filesystem::copy_options::recursive);
    return (home / "config").string();
}

class DrivenProgram
{
public:
    // Which session bus the program is on.
    enum class BUS
    {
        NONE,
        // The test's own (the private bus the test runs on).
        TEST_SESSION,
        // The bus at the address given (a PrivateBus of the test's).
        AT_ADDRESS
    };

    // The program at program, in home and its data folder "data/Z3107K";
    // with a resourceFile, the user has chosen that library in the options;
    // busAddress names the bus for BUS::AT_ADDRESS.
    DrivenProgram(const std::string& program, const std::filesystem::path& home,
                  const CString& testFile, const char* command,
                  std::optional<std::uint64_t> fileSizeLimit = std::nullopt, BUS bus = BUS::NONE,
                  const std::string& resourceFile = std::string(),
                  const std::string& busAddress = {})
        : m_inData(home / "data" / "Z3107K"),
          m_program(fileSizeLimit ? "/bin/sh" : program,
                    Arguments(program, {testFile.str(), command}, fileSizeLimit),
                    Environment(home, bus, resourceFile, busAddress))
    {
    }

    pid_t Pid() const { return m_program.Pid(); }
    // Reads the program's output up to a line that starts with prefix;
    // false when none came.
    bool bReadUpTo(const std::string& prefix) { return !LinesUpTo(prefix).empty(); }
    // The lines read up to and with the first that starts with prefix; none
    // when no such line came.
    std::vector<std::string> LinesUpTo(const std::string& prefix)
    {
        using namespace std::chrono_literals;
        std::vector<std::string> lines;
        while (std::optional<std::string> line = m_program.ReadLine(120s))
        {
            lines.push_back(*line);
            if (line->starts_with(prefix))
                return lines;
        }
        return {};
    }
    // The exit code once the program has ended by itself (-1 when a signal
    // ended it); nothing when it did not end in time.
    std::optional<int> Wait()
    {
        using namespace std::chrono_literals;
        return m_program.Wait(120s);
    }
    // Sends SIGTERM and waits (bounded) for the end: the exit code and the
    // time the program took to end.
    std::pair<std::optional<int>, std::chrono::steady_clock::duration> Terminate()
    {
        const auto sent = std::chrono::steady_clock::now();
        m_program.Signal(SIGTERM);
        const std::optional<int> code = Wait();
        return {code, std::chrono::steady_clock::now() - sent};
    }

private:
    static std::map<std::string, std::string> Environment(const std::filesystem::path& home,
                                                          BUS bus, const std::string& resourceFile,
                                                          const std::string& busAddress)
    {
        std::map<std::string, std::string> environment = {
            {"QT_QPA_PLATFORM", "offscreen"},
            {"XDG_CONFIG_HOME", ReturningUserConfig(home, resourceFile)},
            {"XDG_DATA_HOME", (home / "data").string()}};
        if (bus == BUS::NONE)
            environment.emplace("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus");
        else if (bus == BUS::AT_ADDRESS)
            environment.emplace("DBUS_SESSION_BUS_ADDRESS", busAddress);
        return environment;
    }
    static std::vector<std::string> Arguments(const std::string& program,
                                              std::vector<std::string> arguments,
                                              std::optional<std::uint64_t> fileSizeLimit)
    {
        if (!fileSizeLimit)
            return arguments;
        arguments.insert(
            arguments.begin(),
            {"-c",
             "ulimit -S -f " + std::to_string(*fileSizeLimit / 512) + " && exec \"$0\" \"$@\"",
             program});
        return arguments;
    }

    CurrentFolder m_inData;
    ChildProcess m_program;
};
