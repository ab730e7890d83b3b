// The asset server program on a private session bus: activation by its
// service file, the pool shared by clients in two processes, a client that
// is killed giving back what it held, the end after the last client, calls
// from other clients, a gone server met again through activation, and the
// main program's choice of server.

#include "devices/AssetServerConnection.h"
#include "devices/bus/AssetServerChoice.h"
#include "korbelhost/bus/KorbelHostServer.h"
#include "korbelhost/bus/KorbelObjectProxy.h"
#include "korbelhost_bus/Korbel1Proxy.h"
#include "korbelhost_bus/KorbelHost1Proxy.h"
#include "korbelhost_bus/ProxyObjects.h"
#include "testsupport/KorbelHostBusFixture.h"
#include "testsupport/RecordingEventSink.h"
#include "testsupport/TempFolder.h"

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <thread>

using namespace std::chrono_literals;

namespace
{
// The path of a process's program.
std::string ProgramOf(std::uint32_t pid)
{
    // The error_code overload yields an empty path instead of throwing when the process is gone,
    // so the comparison simply fails.
    std::error_code error;
    return std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe", error).string();
}

// The answer of a driver call that waits for the server (SystemControl does
// not).
KSTATUS Probe(const std::shared_ptr<IKorbelObject>& object)
{
    // Only the status is looked at; the value is an out argument the test ignores.
    std::int16_t value = 0;
    return Korbel(object)->GetProperty1(value);
}
} // namespace

TEST_F(KorbelHostBusTest, ClientsInTwoProcessesShareThePoolAndTheServerEndsAfterTheLast)
{
    std::shared_ptr<CKorbelServerProxy> server = ServerWithReceiver();
    ASSERT_NE(server, nullptr);
    const std::uint32_t pid = ServerPid();
    ASSERT_TRUE(bProcessExists(pid));
    // /proc/<pid>/exe names the resolved program, so the expected path is canonicalised too.
    EXPECT_EQ(ProgramOf(pid), std::filesystem::canonical(KORBELHOST_PROGRAM).string())
        << "started by the bus from its service file";

    // The peer holds "Rx" and prints one line "held <server> <path>". Missing words leave the
    // strings empty, so the check on word fails.
    ChildProcess peer(KORBELHOST_BUS_PEER, {"Rx"});
    const std::optional<std::string> held = peer.ReadLine(60s);
    ASSERT_TRUE(held.has_value());
    std::istringstream words(*held);
    std::string word, peerServer, peerPath;
    words >> word >> peerServer >> peerPath;
    ASSERT_EQ(word, "held") << *held;
    // Equal server names show both processes reached the same activated server.
    EXPECT_EQ(peerServer, server->ServerName());

    std::shared_ptr<IKorbelObject> mine;
    ASSERT_EQ(server->GetAssetByName("Rx", mine), AS_S_OK);
    EXPECT_EQ(PathOf(mine), peerPath) << "one pooled driver object for both";
    EXPECT_EQ(Probe(mine), ASSET_S_OK);
    ASSERT_EQ(server->ReleaseAssetByName("Rx"), AS_S_OK);
    // The proxy object still exists, but this client holds no use, while the pooled object lives
    // on for the peer.
    EXPECT_EQ(Probe(mine), AS_E_NOTHELD) << "the peer still uses it, this client no more";

    // The killed peer's use goes back: the pool lets the object go.
    peer.Signal(SIGKILL);
    ASSERT_TRUE(peer.Wait(60s).has_value());
    // With the last use gone the pool drops the object, so the probe now meets no server object.
    EXPECT_TRUE(bEventually([&] { return Probe(mine) == AS_E_NOSERVER; }, 60s));
    // Three idle steps give an idle server time to end; an unchanged pid shows this client's hold
    // keeps it running.
    std::this_thread::sleep_for(3 * CKorbelHostServer::IDLE_STEP);
    EXPECT_EQ(ServerPid(), pid) << "this client still holds the server";

    mine.reset();
    // Dropping the object, then the server proxy, gives back this client's hold, the last one, so
    // the process ends.
    server.reset();
    EXPECT_TRUE(bEventually([&] { return !bProcessExists(pid); }, 60s));
}

TEST_F(KorbelHostBusTest, ACompletionComesOnlyFromTheServerWithTheCallersCookie)
{
    std::shared_ptr<CKorbelServerProxy> server = ServerWithReceiver();
    ASSERT_NE(server, nullptr);
    std::shared_ptr<IKorbelObject> mine;
    ASSERT_EQ(server->GetAssetByName("Rx", mine), AS_S_OK);
    auto sink = std::make_shared<RecordingEventSink>();
    long cookie = 0;
    ASSERT_EQ(mine->Advise(sink, cookie), ASSET_S_OK);

    // Another client of the bus may neither give back this client's use nor
    // take back its cookie.
    auto serverObject =
        sdbus::createProxy(*m_bus, server->ServerName(), korbelhost_bus::OBJECT_PATH);
    // Raw proxies on the fixture connection make calls whose sender is not this client's name, so
    // the server must refuse them.
    auto driverObject = sdbus::createProxy(*m_bus, server->ServerName(), PathOf(mine));
    const struct
    {
        sdbus::IProxy& object;
        const char* interface;
        const char* method;
        std::function<void(sdbus::MethodCall&)> arguments;
        KSTATUS expected;
    } foreign[] = {
        {*serverObject, com::vosbeck::KorbelHost1_proxy::INTERFACE_NAME, "ReleaseAssetByName",
         [](sdbus::MethodCall& call) { call << std::string("Rx"); }, AS_E_FAIL},
        {*driverObject, com::vosbeck::Korbel1_proxy::INTERFACE_NAME, "Unadvise",
         [&](sdbus::MethodCall& call) { call << std::int64_t(cookie); }, ASSET_E_FAIL},
    };
    for (const auto& c : foreign)
    {
        sdbus::MethodCall call = c.object.createMethodCall(c.interface, c.method);
        c.arguments(call);
        std::uint32_t status = 0;
        // Each reply's first value is the uint32 status compared below.
        c.object.callMethod(call) >> status;
        EXPECT_EQ(status, c.expected) << c.method;
    }

    // A completion forged by that client, with this client's path and cookie,
    // is not taken; the server's own is.
    auto forger = sdbus::createObject(*m_bus, PathOf(mine));
    sdbus::Signal forged =
        forger->createSignal(com::vosbeck::Korbel1_proxy::INTERFACE_NAME, "AEvent");
    forged.setDestination(server->ClientName());
    // The forged event names the sweep callback, so accepting it would show up as a sweep event or
    // a second event.
    forged << std::int64_t(RCV_CB_SWEEP) << std::string() << std::string() << std::int64_t(cookie);
    forger->emitSignal(forged);
    // Initialize makes the server send its own completion with the cookie.
    ASSERT_EQ(Korbel(mine)->Initialize(cookie), ASSET_S_OK);
    const std::optional<RecordingEventSink::Event> event = sink->Next(60s);
    ASSERT_TRUE(event.has_value());
    EXPECT_EQ(event->callbackId, ASSET_CB_INITIALIZE);
    EXPECT_EQ(event->cookie, cookie);
    EXPECT_EQ(sink->Events().size(), 1u);

    EXPECT_EQ(mine->Unadvise(cookie), ASSET_S_OK);
    // The second Unadvise fails because the cookie is gone, showing the foreign Unadvise above
    // took nothing.
    EXPECT_EQ(mine->Unadvise(cookie), ASSET_E_FAIL);
    EXPECT_EQ(server->ReleaseAssetByName("Rx"), AS_S_OK);
    // The first release succeeding shows the foreign release left this client's use in place.
    EXPECT_EQ(server->ReleaseAssetByName("Rx"), AS_E_FAIL) << "holds no use any more";
}

TEST_F(KorbelHostBusTest, ACallThatMeetsAGoneServerIsTriedOnceThroughActivation)
{
    std::shared_ptr<CKorbelServerProxy> server = ServerWithReceiver();
    ASSERT_NE(server, nullptr);
    std::shared_ptr<IKorbelObject> object;
    ASSERT_EQ(server->GetAssetByName("Rx", object), AS_S_OK);
    const std::uint32_t first = ServerPid();
    ASSERT_EQ(::kill(static_cast<pid_t>(first), SIGKILL), 0);
    // Waits until the bus no longer reports the killed process as the name's owner.
    ASSERT_TRUE(bEventually([&] { return ServerPid() != first; }, 60s));

    EXPECT_EQ(Probe(object), AS_E_NOSERVER) << "the driver object went with its server";
    Asset asset;
    // This call meets the gone server, goes through activation, and a new process answers from the
    // same asset data.
    EXPECT_EQ(server->ACMGetInfo("Rx", asset), AS_S_OK) << "a new server reads the same assets";
    const std::uint32_t second = ServerPid();
    EXPECT_TRUE(bProcessExists(second));
    EXPECT_NE(second, first);
}

TEST_F(KorbelHostBusTest, TheMainProgramChoosesTheBusServerAndTheProcessWithoutABus)
{
    using asset_server_choice::Kind;
    TempFolder drivers;
    // The address is kept so it can be restored after both cases override the variable.
    const std::string busAddress = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    const struct
    {
        const char* address;
        Kind expected;
    } cases[] = {
        {busAddress.c_str(), Kind::Bus},
        {"unix:path=/nonexistent/emi-test-bus", Kind::InProcess},
    };
    for (const auto& c : cases)
    {
        ::setenv("DBUS_SESSION_BUS_ADDRESS", c.address, 1);
        EXPECT_EQ(asset_server_choice::InstallAssetServerSource(drivers.Path().c_str()),
                  c.expected);
        {
            // The inner scope destroys the connections before the source is reset below.
            CAssetServerConnection connection;
            ASSERT_EQ(connection.GetStatus(), AS_S_OK) << c.address;
            // Only the bus choice hands out a CKorbelServerProxy.
            EXPECT_EQ(dynamic_cast<CKorbelServerProxy*>(connection.pGetServer()) != nullptr,
                      c.expected == Kind::Bus);
            CString names;
            EXPECT_EQ(connection->GetAssetList(ZELMA_AR_ALL, names), AS_S_OK);
            // In both kinds a connection asking for another server name finds none.
            EXPECT_EQ(CAssetServerConnection("elsewhere").GetStatus(), AS_E_NOSERVER);
        }
        // An empty source undoes the install so the next case and later tests choose afresh.
        CAssetServerConnection::SetServerSource({});
    }
    ::setenv("DBUS_SESSION_BUS_ADDRESS", busAddress.c_str(), 1);
}
