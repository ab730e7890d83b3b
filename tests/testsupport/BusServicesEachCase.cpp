// Part of every program whose cases run on a private session bus
// (emi_add_bus_test): before each case, the services that earlier cases of
// the process left running on the bus (an asset server or event server the
// bus started, still serving the configuration folder of a case that has
// ended) are ended, and the case waits until their names have left the bus.
// So each case starts on a bus as empty of services as the bus of its own
// that CTest gives it, also when a developer runs all the cases of the
// program in one process (scripts/run-test-programs), in any order. The
// process's own names are left alone.
//
// Only a bus that the project's runner made is cleaned: run-on-private-bus
// names the bus it started in EMI_TEST_PRIVATE_BUS, and the clean-up acts
// only when that mark is the address of the session bus this process uses,
// with the bus's id in it (which the connection checks). On any other bus
// (a developer's desktop session, where the names belong to the desktop's
// own programs) it ends nothing, and says why once.

#include <gtest/gtest.h>

#include <sdbus-c++/sdbus-c++.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <unistd.h>

namespace bus_services_each_case
{
constexpr const char* DAEMON = "org.freedesktop.DBus";
// The address of the bus run-on-private-bus started (cmake/bus).
constexpr const char* PRIVATE_BUS_MARK = "EMI_TEST_PRIVATE_BUS";

bool bHasOwner(sdbus::IProxy& daemon, const std::string& name)
{
    bool owned = false;
    daemon.callMethod("NameHasOwner").onInterface(DAEMON).withArguments(name).storeResultsTo(owned);
    return owned;
}

// Why the session bus is not one the project's runner made; empty when it
// is: the mark is the bus address this process connects to, and that
// address names the bus's id (guid=), which the bus library checks when it
// connects, so that no other bus at the same path passes.
std::string NotTheRunnersBus()
{
    const char* mark = std::getenv(PRIVATE_BUS_MARK);
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (!mark || !*mark)
        return std::string(PRIVATE_BUS_MARK) + " is not set";
    if (!address || std::string(address) != mark)
        return std::string(PRIVATE_BUS_MARK) + " names another bus than DBUS_SESSION_BUS_ADDRESS";
    if (std::string(mark).find("guid=") == std::string::npos)
        return std::string(PRIVATE_BUS_MARK) + " names no bus id";
    return {};
}

// Ends every other process that owns a well-known name on the session bus
// and waits (at most half a minute each) until its names are gone, on the
// runner's own bus only.
void EndServicesLeftOnTheBus()
{
    // Whether the bus is the runner's is decided once: the process keeps its
    // bus for all its cases.
    static const std::string notTheRunners = NotTheRunnersBus();
    if (!notTheRunners.empty())
    {
        static bool told = false;
        if (!std::exchange(told, true))
            std::fprintf(stderr,
                         "The session bus is not one the test runner started (%s): the services "
                         "earlier cases left on it are not ended, and nothing else on it is.\n",
                         notTheRunners.c_str());
        return;
    }
    std::unique_ptr<sdbus::IConnection> connection = sdbus::createSessionBusConnection();
    std::unique_ptr<sdbus::IProxy> daemon =
        sdbus::createProxy(*connection, DAEMON, "/org/freedesktop/DBus");
    std::vector<std::string> names;
    daemon->callMethod("ListNames").onInterface(DAEMON).storeResultsTo(names);
    std::vector<std::string> ended;
    for (const std::string& name : names)
    {
        if (name.empty() || name[0] == ':' || name == DAEMON)
            continue;
        std::uint32_t pid = 0;
        try
        {
            daemon->callMethod("GetConnectionUnixProcessID")
                .onInterface(DAEMON)
                .withArguments(name)
                .storeResultsTo(pid);
        }
        catch (const sdbus::Error&)
        {
            continue; // gone meanwhile
        }
        if (pid == 0 || static_cast<pid_t>(pid) == ::getpid())
            continue;
        ::kill(static_cast<pid_t>(pid), SIGKILL);
        ended.push_back(name);
    }
    for (const std::string& name : ended)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (bHasOwner(*daemon, name) && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_FALSE(bHasOwner(*daemon, name)) << name << " left by an earlier case stays";
    }
}

class EndServicesBeforeEachCase : public ::testing::EmptyTestEventListener
{
    void OnTestStart(const ::testing::TestInfo&) override { EndServicesLeftOnTheBus(); }
};

// Appended while the program's statics are made, before its main runs the
// cases; the listener list owns it.
[[maybe_unused]] const bool REGISTERED = []
{
    ::testing::UnitTest::GetInstance()->listeners().Append(new EndServicesBeforeEachCase);
    return true;
}();
} // namespace bus_services_each_case
