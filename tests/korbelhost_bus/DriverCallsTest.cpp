// Driver objects of the asset server program shared by two clients on a
// private bus: one client's long call (a measurement that takes its dwell)
// holds neither the server nor the other client; a client that holds no use
// of a driver object is refused and changes nothing; drivers taken and given
// back many times leave nothing behind in the server.

#include "korbelhost/bus/DriverEventForwarder.h"
#include "korbelhost/bus/KorbelObjectProxy.h"
#include "korbelhost_bus/EMIReceiver1Proxy.h"
#include "korbelhost_bus/Korbel1Proxy.h"
#include "korbelhost_bus/KorbelHost1Proxy.h"
#include "korbelhost_bus/ProxyObjects.h"
#include "testsupport/KorbelHostBusFixture.h"
#include "testsupport/KorbelHostCopy.h"
#include "testsupport/RecordingEventSink.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <regex>

using namespace std::chrono_literals;

namespace
{
// The simulated receiver at the instrument's own times, and at once.
constexpr const char* REAL_TIME_INI = "[Simulator]\nTime Scale=1\n"
                                      "[Emitter 1]\nFrequency=48000000\nPeak=-62\n";
constexpr const char* QUICK_INI = "[Simulator]\nTime Scale=0\n";

// A second client of the server: a connection of its own (so a unique name
// of its own), calling the server object and a driver object directly.
class OtherClient
{
public:
    explicit OtherClient(const std::string& server)
        : m_connection(sdbus::createSessionBusConnection()), m_server(server),
          m_serverObject(sdbus::createProxy(*m_connection, server, korbelhost_bus::OBJECT_PATH))
    {
    }

    // The status of a method of the server object, and the time its answer
    // took.
    template <class... Args>
    std::pair<std::uint32_t, std::chrono::milliseconds> Server(const char* method, Args... args)
    {
        return Call(*m_serverObject, com::vosbeck::KorbelHost1_proxy::INTERFACE_NAME, method,
                    args...);
    }
    template <class... Args>
    std::uint32_t Driver(const std::string& path, const char* interface, const char* method,
                         Args... args)
    {
        auto object = sdbus::createProxy(*m_connection, m_server, path);
        return Call(*object, interface, method, args...).first;
    }
    std::string TakeUse(const char* asset)
    {
        sdbus::MethodCall call = m_serverObject->createMethodCall(
            com::vosbeck::KorbelHost1_proxy::INTERFACE_NAME, "GetAssetByName");
        call << std::string(asset);
        std::uint32_t status = 0;
        sdbus::ObjectPath path;
        m_serverObject->callMethod(call) >> status >> path;
        EXPECT_EQ(status, AS_S_OK);
        return path;
    }

private:
    template <class... Args>
    static std::pair<std::uint32_t, std::chrono::milliseconds>
    Call(sdbus::IProxy& object, const char* interface, const char* method, Args... args)
    {
        sdbus::MethodCall call = object.createMethodCall(interface, method);
        if constexpr (sizeof...(Args) > 0)
            (call << ... << args);
        const auto start = std::chrono::steady_clock::now();
        std::uint32_t status = 0;
        object.callMethod(call) >> status;
        return {status, std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::steady_clock::now() - start)};
    }

    std::unique_ptr<sdbus::IConnection> m_connection;
    std::string m_server;
    std::unique_ptr<sdbus::IProxy> m_serverObject;
};

IEMIReceiver* Receiver(const std::shared_ptr<IKorbelObject>& object)
{
    return object ? QueryKorbelInterface<IEMIReceiver>(*object) : nullptr;
}

// A line of /proc/<pid>/status ("VmRSS", "Threads") as a number.
long ProcessStatus(std::uint32_t pid, const std::string& key)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(key + ":", 0) == 0)
            return std::stol(line.substr(key.size() + 1));
    return -1;
}

// The driver objects the server exports: the nodes below its driver paths
// (none, and no parent node either, when it exports none).
std::size_t ExportedDrivers(sdbus::IConnection& bus, const std::string& server)
{
    std::string parent = korbelhost_bus::DRIVER_PATH_PREFIX;
    parent.pop_back();
    auto object = sdbus::createProxy(bus, server, parent);
    std::string xml;
    try
    {
        object->callMethod("Introspect")
            .onInterface("org.freedesktop.DBus.Introspectable")
            .storeResultsTo(xml);
    }
    catch (const sdbus::Error& error)
    {
        EXPECT_EQ(error.getName(), "org.freedesktop.DBus.Error.UnknownObject");
        return 0;
    }
    const std::regex node("<node name=\"");
    return static_cast<std::size_t>(
        std::distance(std::sregex_iterator(xml.begin(), xml.end(), node), std::sregex_iterator()));
}
} // namespace

TEST_F(KorbelHostBusTest, OneClientsMeasurementHoldsNoOtherClientAndANonHolderChangesNothing)
{
    KorbelHostCopy host(KORBELHOST_PROGRAM, REAL_TIME_INI);
    ASSERT_TRUE(host.bStart(*m_bus));
    std::shared_ptr<CKorbelServerProxy> server = ServerWithReceiver();
    ASSERT_NE(server, nullptr);
    std::shared_ptr<IKorbelObject> mine;
    ASSERT_EQ(server->GetAssetByName("Rx", mine), AS_S_OK);
    IEMIReceiver* receiver = Receiver(mine);
    ASSERT_NE(receiver, nullptr);
    auto sink = std::make_shared<RecordingEventSink>();
    long cookie = 0;
    ASSERT_EQ(mine->Advise(sink, cookie), ASSET_S_OK);
    const std::string path = PathOf(mine);
    OtherClient other(server->ServerName());
    constexpr const char* KORBEL = com::vosbeck::Korbel1_proxy::INTERFACE_NAME;
    constexpr const char* RECEIVER = com::vosbeck::EMIReceiver1_proxy::INTERFACE_NAME;

    // The other client holds no use: its Abort does not end this client's
    // preset, and its Preset does not undo this client's settings.
    ASSERT_EQ(receiver->Preset(cookie), RCV_S_OK);
    EXPECT_EQ(other.Driver(path, KORBEL, "Abort"), AS_E_NOTHELD);
    std::optional<RecordingEventSink::Event> done = sink->Next(60s);
    ASSERT_TRUE(done.has_value()) << "the refused abort left the preset's completion";
    EXPECT_EQ(done->callbackId, RCV_CB_PRESET);
    __MIDL_IEMIReceiver_0004 state;
    ASSERT_EQ(receiver->GetState(&state), RCV_S_OK);
    state.dStartFreq = 30e6;
    state.dStopFreq = 40e6;
    ASSERT_EQ(receiver->SetState(&state, 1), RCV_S_OK);
    EXPECT_EQ(other.Driver(path, RECEIVER, "Preset", std::int64_t(0)), AS_E_NOTHELD);
    EXPECT_EQ(other.Driver(path, KORBEL, "Advise"), AS_E_NOTHELD);
    __MIDL_IEMIReceiver_0004 after;
    ASSERT_EQ(receiver->GetState(&after), RCV_S_OK);
    EXPECT_EQ(after.dStopFreq, 40e6) << "not preset";

    // This client measures with a dwell of 6 s; meanwhile the other client's
    // asset list, ping and, once it holds a use, the driver's own ping on the
    // same object answer, each in far less than the dwell, and all of them
    // before the measurement is over. A call that waited for the measurement
    // would take the rest of the dwell; the bounds leave room for a loaded
    // machine.
    __MIDL_IEMIReceiver_0004 peak = after;
    peak.bUseDwellTime = 1;
    peak.fDwellTime = 6.0f;
    std::future<KSTATUS> measured =
        std::async(std::launch::async,
                   [&]
                   {
                       __MIDL_IEMIReceiver_0001 signal{48e6, 0.0f, 0.0f, 0.0f, 0.0, 0.0f, 0.0f};
                       return receiver->MeasureSignal(&signal, &peak, nullptr, nullptr);
                   });
    std::this_thread::sleep_for(300ms);
    for (int i = 0; i < 3; ++i)
    {
        const auto [listed, listTime] = other.Server("GetAssetList", std::int32_t(ZELMA_AR_ALL));
        EXPECT_EQ(listed, AS_S_OK);
        EXPECT_LT(listTime, 3s);
        const auto [pinged, pingTime] = other.Server("PingAsset", std::string("Rx"));
        EXPECT_EQ(pinged, AS_S_OK);
        EXPECT_LT(pingTime, 3s);
    }
    EXPECT_EQ(other.TakeUse("Rx"), path);
    EXPECT_EQ(other.Driver(path, KORBEL, "Ping", std::int64_t(0)), ASSET_S_OK);
    EXPECT_EQ(measured.wait_for(0s), std::future_status::timeout)
        << "the measurement was still taking its dwell";
    EXPECT_EQ(measured.get(), RCV_S_OK);

    EXPECT_EQ(mine->Unadvise(cookie), ASSET_S_OK);
    mine.reset();
    EXPECT_EQ(server->ReleaseAssetByName("Rx"), AS_S_OK);
}

TEST_F(KorbelHostBusTest, DriversTakenAndGivenBackManyTimesLeaveTheServerAsItWas)
{
    // The server's sanitizer allocator neither holds freed blocks back (its
    // quarantine grows by design) nor gives pages back to the system, so that
    // the resident size moves only with what the server keeps; elsewhere the
    // options are unknown and ignored.
    const char* given = std::getenv("ASAN_OPTIONS");
    const std::string sanitizer = given && *given ? std::string(given) + ":" : std::string();
    KorbelHostCopy host(KORBELHOST_PROGRAM, QUICK_INI);
    ASSERT_TRUE(host.bStart(
        *m_bus, {{"ASAN_OPTIONS", sanitizer + "quarantine_size_mb=0:"
                                              "thread_local_quarantine_size_kb=0:"
                                              "allocator_release_to_os_interval_ms=-1"}}));
    std::shared_ptr<CKorbelServerProxy> server = ServerWithReceiver();
    ASSERT_NE(server, nullptr);
    const std::uint32_t pid = ServerPid();
    ASSERT_NE(pid, 0u);
    const long idleThreads = ProcessStatus(pid, "Threads");
    // Each cycle takes the receiver, has a completion sent to it (so that the
    // server keeps what it needs to send from the driver's path), and gives
    // it back.
    const auto cycles = [&](int count)
    {
        for (int i = 0; i < count; ++i)
        {
            std::shared_ptr<IKorbelObject> object;
            ASSERT_EQ(server->GetAssetByName("Rx", object), AS_S_OK);
            ASSERT_EQ(ExportedDrivers(*m_bus, server->ServerName()), 1u);
            auto sink = std::make_shared<RecordingEventSink>();
            long cookie = 0;
            ASSERT_EQ(object->Advise(sink, cookie), ASSET_S_OK);
            ASSERT_EQ(Korbel(object)->Initialize(cookie), ASSET_S_OK);
            ASSERT_TRUE(sink->Next(60s).has_value());
            object.reset();
            ASSERT_EQ(server->ReleaseAssetByName("Rx"), AS_S_OK);
        }
        EXPECT_EQ(ExportedDrivers(*m_bus, server->ServerName()), 0u);
    };
    // The resident size once the call threads that linger after their last
    // call have ended and have been joined (a ping starts a call thread,
    // which joins the finished ones first), so that every reading finds the
    // server in the same state.
    const auto settled = [&]
    {
        const auto idle = [&] { return ProcessStatus(pid, "Threads") <= idleThreads; };
        EXPECT_TRUE(bEventually(idle, 60s)) << ProcessStatus(pid, "Threads") << " threads";
        EXPECT_EQ(server->PingAsset("Rx"), AS_S_OK);
        EXPECT_TRUE(bEventually(idle, 60s)) << ProcessStatus(pid, "Threads") << " threads";
        return ProcessStatus(pid, "VmRSS");
    };
    // The warm-up runs at the pace of the cycles measured, so that the
    // server's threads and caches come to the level they keep (what the
    // sanitizer keeps grows fast over the first thousand cycles, slowly
    // after).
    cycles(1500);
    const long memory = settled();
    cycles(2000);
    const long grown = settled() - memory;
    // The sanitizer's own records grow by about 0.4 kB a cycle; what every
    // cycle leaves behind in the server comes on top of that (a kilobyte a
    // cycle: some 2.4 MB in all).
    EXPECT_LT(grown, 1536) << "kB more after 2000 cycles";

    // The server ends after its last client; under the sanitizer its exit
    // status fails when the leak check found a block nothing refers to.
    server.reset();
    EXPECT_EQ(host.Process().Wait(60s), 0) << "the server's exit (a leak report above?)";
}

// A client that takes a use of the receiver (and its control) but never
// holds the server: once the server's last holder lets go, the server ends
// by itself with that use still held, giving it back on its way out, and
// its exit is clean (under the sanitizer a read of freed memory or a leak
// makes the status fail).
TEST_F(KorbelHostBusTest, TheServerEndsCleanlyWhileAClientStillHoldsAUseAndTheControl)
{
    KorbelHostCopy host(KORBELHOST_PROGRAM, QUICK_INI);
    ASSERT_TRUE(host.bStart(*m_bus));
    std::shared_ptr<CKorbelServerProxy> server = ServerWithReceiver();
    ASSERT_NE(server, nullptr);
    OtherClient other(server->ServerName());
    const std::string path = other.TakeUse("Rx");
    ASSERT_NE(path, korbelhost_bus::NO_OBJECT);
    ASSERT_EQ(other.Driver(path, com::vosbeck::Korbel1_proxy::INTERFACE_NAME, "TakeControl",
                           std::string("never gives back")),
              ASSET_S_OK);

    server.reset();
    EXPECT_EQ(host.Process().Wait(60s), 0) << "the server's exit (a sanitizer report above?)";
}

// The event forwarder lets go of a path's emitting object once the driver
// object is gone, after the path's events queued before.
TEST_F(KorbelHostBusTest, TheEventForwarderKeepsNothingForAForgottenPath)
{
    std::unique_ptr<sdbus::IConnection> connection = sdbus::createSessionBusConnection();
    CDriverEventForwarder forwarder(*connection);
    const std::string destination = m_bus->getUniqueName();
    for (int i = 0; i < 50; ++i)
    {
        const std::string path = korbelhost_bus::DRIVER_PATH_PREFIX + std::to_string(i);
        forwarder.Post({path, destination, RCV_CB_SWEEP, "", "", 1});
        forwarder.Forget(path);
    }
    forwarder.Post({std::string(korbelhost_bus::DRIVER_PATH_PREFIX) + "kept", destination,
                    RCV_CB_SWEEP, "", "", 1});
    EXPECT_TRUE(bEventually([&] { return forwarder.Emitters() == 1; }, 60s))
        << forwarder.Emitters();
}
