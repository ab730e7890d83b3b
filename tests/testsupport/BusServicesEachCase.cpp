// Part of every program whose cases run on a private session bus
// (emi_add_bus_test): before each case, the services that earlier cases of
// the process left running on the bus (an asset server or event server the
// bus started, still serving the configuration folder of a case that has
// ended) are ended, and the case waits until their names have left the bus.
// So each case starts on a bus as empty of services as the bus of its own
// that CTest gives it, also when a developer runs all the cases of the
// program in one process (scripts/run-test-programs), in any order. The
// process's own names are left alone.

#include <gtest/gtest.h>

#include <sdbus-c++/sdbus-c++.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

namespace bus_services_each_case
{
constexpr const char* DAEMON = "org.freedesktop.DBus";

bool bHasOwner(sdbus::IProxy& daemon, const std::string& name)
{
    bool owned = false;
    daemon.callMethod("NameHasOwner").onInterface(DAEMON).withArguments(name).storeResultsTo(owned);
    return owned;
}

// Ends every other process that owns a well-known name on the session bus
// and waits (at most half a minute each) until its names are gone.
void EndServicesLeftOnTheBus()
{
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
