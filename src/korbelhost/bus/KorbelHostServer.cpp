/*
 * Runs the asset server program. Run makes the service and the client references before it takes
 * the bus name, then starts the loop thread and blocks on one event. Both the idle monitor and the
 * loop's loss callback set that event. After it is set, Run gives the name back and takes
 * everything down in a fixed order.
 */
#include "korbelhost/bus/KorbelHostServer.h"

#include "korbelhost/ZRAssetServer.h"
#include "korbelhost/bus/KorbelHostBus.h"
#include "korbelhost/bus/KorbelHostBusService.h"
#include "platform/Event.h"
#include "platform/bus/BusDaemon.h"
#include "platform/bus/BusLoopThread.h"
#include "platform/bus/LifetimeAdaptor.h"
#include "platform/bus/ServerLifetime.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <sdbus-c++/sdbus-c++.h>
#include <strings.h>
#include <thread>

using bus_registration::Switch;

Switch CKorbelHostServer::ScanCommandLine(const std::string& commandLine)
{
    // Each '-' or '/' is tried in turn against the whole rest of the line. For "x -RegServer", the
    // '-' at offset 2 gives RegServer. "-RegServer now" matches nothing, so the program serves.
    for (std::size_t at = commandLine.find_first_of("-/"); at != std::string::npos;
         at = commandLine.find_first_of("-/", at + 1))
    {
        const char* rest = commandLine.c_str() + at + 1;
        if (::strcasecmp(rest, "UnregServer") == 0)
            return Switch::UnregServer;
        if (::strcasecmp(rest, "RegServer") == 0)
            return Switch::RegServer;
    }
    return Switch::Serve;
}

std::string CKorbelHostServer::CommandLineOf(int argc, const char* const* argv)
{
    std::string line;
    for (int i = 1; i < argc; ++i)
    {
        if (i > 1)
            line += ' ';
        // A null argument adds no text but keeps its blank, so {"p", "a", null, "b"} gives "a  b".
        line += argv[i] ? argv[i] : "";
    }
    return line;
}

CString CKorbelHostServer::InstalledDriverFolder()
{
    const std::string program = bus_registration::ThisProgramPath();
    // Without a known program path there is nothing to derive the folder from, so the answer is an
    // empty CString.
    if (program.empty())
        return CString();
    return CString((std::filesystem::path(program).parent_path() / "drivers").string());
}

int CKorbelHostServer::Run(const CString& driverFolder)
{
    std::unique_ptr<sdbus::IConnection> connection;
    try
    {
        connection = sdbus::createSessionBusConnection();
    }
    catch (const sdbus::Error& error)
    {
        std::fprintf(stderr, "KorbelHost: no session bus: %s\n", error.what());
        return 1;
    }

    ZRAssetServer server(driverFolder);
    CEvent quit(true);
    CServerLifetime lifetime(IDLE_STEP, [&quit] { quit.Set(); });
    auto service = std::make_unique<CKorbelHostBusService>(*connection, server, lifetime);
    auto references =
        std::make_unique<CLifetimeAdaptor>(*connection, korbelhost_bus::OBJECT_PATH, lifetime);
    CBusDaemon daemon(*connection);
    // The name is taken before the loop runs: a direct request while another
    // thread polls the connection may leave the calls that arrive meanwhile
    // unhandled.
    try
    {
        connection->requestName(korbelhost_bus::SERVICE_NAME);
    }
    catch (const sdbus::Error& error)
    {
        std::fprintf(stderr, "KorbelHost: the name %s cannot be taken: %s\n",
                     korbelhost_bus::SERVICE_NAME, error.what());
        return 1;
    }
    // The loop's loss callback sets the same event as the idle monitor, so a lost bus ends the run
    // too. The idle watch starts only once the loop answers calls.
    CBusLoopThread loop(*connection, [&quit] { quit.Set(); });
    lifetime.StartWatching();
    quit.Wait();

    // With the bus lost there is no name to give back and no caller to wait for. The exit code is
    // 0 either way.
    if (!loop.bLost())
    {
        if (!daemon.bReleaseName(korbelhost_bus::SERVICE_NAME))
            std::fprintf(stderr, "KorbelHost: the name cannot be released\n");
        std::this_thread::sleep_for(CLOSING_GRACE);
    }
    // The loop stops before the references and the service go, so no call handler runs while they
    // are taken down. The references go before the service.
    loop.Stop();
    references.reset();
    service.reset();
    return 0;
}
