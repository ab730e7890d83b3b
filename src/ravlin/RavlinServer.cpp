/*
 * Runs the event server from start to end on the calling thread. It builds a session-bus
 * connection, the server object, its bus service and the client-reference adaptor, requests the
 * name, and starts the bus loop on its own thread. The main thread then blocks on one event, which
 * is set either by the lifetime monitor when the server is idle or by the loop thread when its
 * connection ends. Afterwards it releases the name if the loop still has the bus, and closes the
 * parts in an order that keeps the loop running until the server object is gone.
 */
#include "ravlin/RavlinServer.h"

#include "platform/String.h"
#include "platform/bus/BusDaemon.h"
#include "platform/bus/BusLoopThread.h"
#include "platform/bus/LifetimeAdaptor.h"
#include "platform/bus/ServerLifetime.h"
#include "ravlin/Ravlin.h"
#include "ravlin/RavlinBusService.h"
#include "ravlindll/RavlinBus.h"
#include "ravlindll/WaitableEvent.h"

#include <cstdio>
#include <memory>
#include <optional>
#include <sdbus-c++/sdbus-c++.h>
#include <thread>

namespace
{
constexpr const char* ERROR_SETUP = "com.vosbeck.Ravlin1.Error.SetUp";

// Waits for the event without a time limit.
void WaitFor(CWaitableEvent& event)
{
    CWaitableEvent* const events[] = {&event};
    // WaitForAny is called again whenever it returns anything but 0, so an hour's time-out just
    // starts another wait.
    while (CWaitableEvent::WaitForAny(events, std::chrono::hours(1)) != 0)
    {
    }
}
} // namespace

int CRavlinServer::Run()
{
    std::unique_ptr<sdbus::IConnection> connection;
    try
    {
        connection = sdbus::createSessionBusConnection();
    }
    catch (const sdbus::Error& error)
    {
        std::fprintf(stderr, "Ravlin: no session bus: %s\n", error.what());
        return 1;
    }

    auto ravlin = std::make_unique<CRavlin>();
    std::optional<sdbus::Error> refusal;
    if (ravlin->SetupResult() != S_OK)
        refusal = sdbus::Error(
            ERROR_SETUP,
            CString::Formatted("The event server cannot be set up (0x%08X)", ravlin->SetupResult())
                .str());
    CWaitableEvent quit;
    // The idle callback and the loop thread's callback only set quit, so both ending paths wake
    // the main thread the same way.
    CServerLifetime lifetime(IDLE_STEP, [&quit] { quit.Set(); });
    CRavlinBusService service(*connection, *ravlin, lifetime);
    CLifetimeAdaptor references(*connection, ravlin_bus::OBJECT_PATH, lifetime, refusal);
    CBusDaemon daemon(*connection);
    // The name is taken before the loop runs: a direct request while another
    // thread polls the connection may leave the calls that arrive meanwhile
    // unhandled.
    try
    {
        connection->requestName(ravlin_bus::SERVICE_NAME);
    }
    catch (const sdbus::Error& error)
    {
        std::fprintf(stderr, "Ravlin: the name %s cannot be taken: %s\n", ravlin_bus::SERVICE_NAME,
                     error.what());
        return 1;
    }
    CBusLoopThread loop(*connection, [&quit] { quit.Set(); });
    lifetime.StartWatching();
    WaitFor(quit);

    // Releasing the name and the grace pause are skipped when the loop reports bLost.
    if (!loop.bLost())
    {
        if (!daemon.bReleaseName(ravlin_bus::SERVICE_NAME))
            std::fprintf(stderr, "Ravlin: the name cannot be released\n");
        std::this_thread::sleep_for(CLOSING_GRACE);
    }
    service.Close();
    ravlin.reset();
    loop.Stop();
    return 0;
}
