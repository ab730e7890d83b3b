/*
 * Tests that the bus starts the server program on the first call, and that the server ends some
 * time after its last client lets go but never while one holds. It also tests how the program
 * reads its registration switches. Registering writes the bus activation file under XDG_DATA_HOME
 * without serving, and unregistering removes it. A last check covers how the Exec line quotes the
 * program path.
 */
#include "platform/bus/BusRegistration.h"
#include "testsupport/ChildProcess.h"
#include "testsupport/RavlinBusFixture.h"
#include "testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace
{
using RavlinServerTest = RavlinBusTest;

TEST_F(RavlinServerTest, TheFirstCallStartsTheServerFromTheBuildTreesServiceFolder)
{
    // No server runs before the first companion is made, and making one starts it.
    EXPECT_EQ(ServerPid(), 0u);
    auto companion = Companion();
    ASSERT_TRUE(companion);
    const std::uint32_t pid = ServerPid();
    ASSERT_NE(pid, 0u);
    // The running process's executable is the build tree's program.
    EXPECT_EQ(std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe"),
              std::filesystem::canonical(RAVLIN_PROGRAM));
    EXPECT_TRUE(SourceLocations(*companion).empty());
}

TEST_F(RavlinServerTest, TheServerEndsAfterTheLastClientLetsGoNeverWhileOneHolds)
{
    // Here the server is started directly as a child process, not by the bus.
    ChildProcess server(RAVLIN_PROGRAM, {});
    ASSERT_TRUE(bEventually([this] { return ServerPid() != 0; }, 60s));
    auto first = Proxy();
    auto second = Proxy();
    ASSERT_TRUE(first && second);
    // The client's server name is the current owner of the service name.
    EXPECT_EQ(first->ServerName(), m_daemon.NameOwner(ravlin_bus::SERVICE_NAME));
    second.reset();

    // Longer than an idle step and the grace after it.
    EXPECT_FALSE(server.Wait(7500ms)) << "ended while a client held it";
    EXPECT_TRUE(SourceLocations(*first).empty()) << "still serving";

    const auto letGo = std::chrono::steady_clock::now();
    first.reset();
    // Wait gives no value if the program is still running when the time runs out.
    const std::optional<int> exitCode = server.Wait(60s);
    const auto after = std::chrono::steady_clock::now() - letGo;
    ASSERT_TRUE(exitCode) << "still running 60 s after the last client let go";
    EXPECT_EQ(*exitCode, 0);
    // Not before an idle step has passed without clients; how much later
    // depends on the machine's load, bounded by the wait above.
    EXPECT_GE(after, 5s);
    // Once the server has exited, ServerPid reads zero again.
    EXPECT_EQ(ServerPid(), 0u);
}

struct SwitchCase
{
    std::vector<const char*> arguments;
    bus_registration::Switch expected;
};

TEST(RavlinSwitchTest, SwitchesAreReadWithoutRegardToCaseAfterADashOrASlash)
{
    using bus_registration::Switch;
    // A switch counts after one dash or one slash, in any letter case. A bare word, a double dash,
    // a longer word or no arguments at all leave the program serving. An unknown first argument
    // does not hide a later switch.
    const std::vector<SwitchCase> cases = {
        {{"/RegServer"}, Switch::RegServer},     {{"-REGSERVER"}, Switch::RegServer},
        {{"-regserver"}, Switch::RegServer},     {{"/UnregServer"}, Switch::UnregServer},
        {{"-unregserver"}, Switch::UnregServer}, {{"-Embedding", "/regServer"}, Switch::RegServer},
        {{"RegServer"}, Switch::Serve},          {{"--RegServer"}, Switch::Serve},
        {{"/RegServer2"}, Switch::Serve},        {{}, Switch::Serve},
    };
    for (const SwitchCase& c : cases)
        EXPECT_EQ(bus_registration::ScanSwitches(c.arguments), c.expected)
            << (c.arguments.empty() ? "(none)" : c.arguments[0]);
}

TEST_F(RavlinServerTest, RegServerWritesTheActivationFileWithoutServingAndUnregServerRemovesIt)
{
    TempFolder data;
    // XDG_DATA_HOME points into a fresh folder, so the activation file is written there and
    // nowhere else.
    const std::map<std::string, std::string> environment = {{"XDG_DATA_HOME", data.Path()}};
    const auto file = data.Path() / "dbus-1" / "services" / "com.vosbeck.Ravlin.service";
    for (const char* form : {"/REGSERVER", "-regserver"})
    {
        ChildProcess registration(RAVLIN_PROGRAM, {form}, environment);
        EXPECT_EQ(registration.Wait(60s), 0) << form;
        EXPECT_EQ(data.ReadFile("dbus-1/services/com.vosbeck.Ravlin.service"),
                  bus_registration::ServiceFileText("com.vosbeck.Ravlin",
                                                    std::filesystem::canonical(RAVLIN_PROGRAM)));
        EXPECT_EQ(ServerPid(), 0u) << "it did not serve";
    }
    for (const char* form : {"-unregserver", "/UnregServer"})
    {
        ChildProcess removal(RAVLIN_PROGRAM, {form}, environment);
        EXPECT_EQ(removal.Wait(60s), 0) << form;
        EXPECT_FALSE(std::filesystem::exists(file)) << form;
    }
    // With both XDG_DATA_HOME and HOME relative, registration has no folder it accepts and exits
    // 1.
    ChildProcess nowhere(RAVLIN_PROGRAM, {"/RegServer"},
                         {{"XDG_DATA_HOME", "relative"}, {"HOME", "relative"}});
    EXPECT_EQ(nowhere.Wait(60s), 1);
}

TEST(RavlinSwitchTest, TheExecLineQuotesThePathForTheBusShellReading)
{
    // A quote cannot appear inside single quotes, so each one is written as close quote, escaped
    // quote, reopen.
    EXPECT_EQ(bus_registration::ServiceFileText("com.vosbeck.Ravlin", "/opt/it's here/Ravlin"),
              "[D-BUS Service]\nName=com.vosbeck.Ravlin\nExec='/opt/it'\\''s here/Ravlin'\n");
}
} // namespace
