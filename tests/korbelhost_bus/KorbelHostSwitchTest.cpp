// The asset server program's command line: which switch the whole rest of
// the line after a "-" or "/" names, and what the program does with it.

#include "korbelhost/bus/KorbelHostBus.h"
#include "korbelhost/bus/KorbelHostServer.h"
#include "platform/bus/BusDaemon.h"
#include "testsupport/ChildProcess.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

using namespace std::chrono_literals;
using bus_registration::Switch;

TEST(KorbelHostSwitchTest, TheWholeRestOfTheLineAfterADashOrSlashDecides)
{
    const struct
    {
        const char* line;
        Switch expected;
    } cases[] = {
        {"/RegServer", Switch::RegServer},
        {"-REGSERVER", Switch::RegServer},
        {"/unregserver", Switch::UnregServer},
        {"-UnregServer", Switch::UnregServer},
        {"--RegServer", Switch::RegServer},           // the second dash's rest
        {"/tmp/a -UnregServer", Switch::UnregServer}, // the scan goes on past other slashes
        {"", Switch::Serve},
        {"RegServer", Switch::Serve},
        {"-RegServer now", Switch::Serve}, // followed by further words
        {"-RegServer ", Switch::Serve},
        {"-Embedding", Switch::Serve},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CKorbelHostServer::ScanCommandLine(c.line), c.expected) << '"' << c.line << '"';
    const char* argv[] = {"KorbelHost", "-RegServer", "now"};
    EXPECT_EQ(CKorbelHostServer::CommandLineOf(3, argv), "-RegServer now");
}

TEST(KorbelHostSwitchTest, RegServerWritesAndUnregServerRemovesTheActivationFile)
{
    // The private bus runner gives the case a data folder of its own.
    const std::filesystem::path file = std::filesystem::path(bus_registration::ServiceFolder()) /
                                       (std::string(korbelhost_bus::SERVICE_NAME) + ".service");
    const std::string program = std::filesystem::canonical(KORBELHOST_PROGRAM).string();
    const auto run = [](std::vector<std::string> arguments)
    { return ChildProcess(KORBELHOST_PROGRAM, arguments).Wait(60s); };

    EXPECT_EQ(run({"/REGSERVER"}), 0);
    std::ifstream written(file);
    std::stringstream text;
    text << written.rdbuf();
    EXPECT_EQ(text.str(), bus_registration::ServiceFileText(korbelhost_bus::SERVICE_NAME, program));
    EXPECT_EQ(run({"-unregserver"}), 0);
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_EQ(run({"-UnregServer"}), 0) << "a file that is not there counts as removed";

    // A switch followed by further words serves: the program takes the name
    // and, held by nobody, ends by itself.
    auto bus = sdbus::createSessionBusConnection();
    CBusDaemon daemon(*bus);
    ChildProcess serving(KORBELHOST_PROGRAM, {"-RegServer", "now"});
    EXPECT_TRUE(bEventually(
        [&]
        {
            return daemon.ProcessIdOf(korbelhost_bus::SERVICE_NAME) ==
                   static_cast<std::uint32_t>(serving.Pid());
        },
        60s));
    EXPECT_EQ(serving.Wait(60s), 0);
    EXPECT_FALSE(std::filesystem::exists(file));
}

TEST(KorbelHostSwitchTest, VersionPrintsTheDescriptionAndVersionThatTheFileCarries)
{
    ChildProcess program(KORBELHOST_PROGRAM, {"--version"});
    EXPECT_EQ(program.ReadLine(60s), std::optional<std::string>("KorbelHost Module A.01.05.020"));
    EXPECT_EQ(program.Wait(60s), 0);

    std::ifstream file(KORBELHOST_PROGRAM, std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    for (const std::string entry : {"FileDescription=KorbelHost Module", "FileVersion=A.01.05.020"})
        EXPECT_NE(bytes.str().find(entry + '\0'), std::string::npos) << entry;
}
