#include "mainapp/CommandLogger.h"

#include "platform/bus/BusDaemon.h"

#include <sdbus-c++/sdbus-c++.h>

#include <chrono>

namespace command_logger
{
namespace
{
// How long a running logger is given to answer whether it logs.
constexpr std::chrono::milliseconds ENABLED_TIMEOUT{2000};
} // namespace

std::string sOwner(sdbus::IConnection& connection)
{
    return CBusDaemon(connection).NameOwner(BUS_NAME);
}

bool bAttach(sdbus::IConnection& connection, const std::string& clientBusName)
{
    const std::string owner = sOwner(connection);
    if (owner.empty())
        return false;
    auto proxy = sdbus::createProxy(connection, owner, OBJECT_PATH);
    proxy->callMethod("Attach")
        .onInterface(INTERFACE)
        .withArguments(clientBusName)
        .dontExpectReply();
    return true;
}

std::optional<bool> IsEnabled()
{
    try
    {
        auto connection = sdbus::createSessionBusConnection();
        const std::string owner = sOwner(*connection);
        if (owner.empty())
            return std::nullopt;
        auto proxy = sdbus::createProxy(*connection, owner, OBJECT_PATH);
        bool enabled = false;
        proxy->callMethod("IsEnabled")
            .onInterface(INTERFACE)
            .withTimeout(ENABLED_TIMEOUT)
            .storeResultsTo(enabled);
        return enabled;
    }
    catch (const sdbus::Error&)
    {
        // No session bus, or the logger left or did not answer.
        return std::nullopt;
    }
}

bool bAskToQuit(sdbus::IConnection& connection)
{
    const std::string owner = sOwner(connection);
    if (owner.empty())
        return false;
    auto proxy = sdbus::createProxy(connection, owner, OBJECT_PATH);
    proxy->callMethod("Quit").onInterface(INTERFACE).dontExpectReply();
    return true;
}

void AskToQuit()
{
    try
    {
        auto connection = sdbus::createSessionBusConnection();
        bAskToQuit(*connection);
    }
    catch (const sdbus::Error&)
    {
        // No session bus, or the logger left meanwhile: nothing to end.
    }
}
} // namespace command_logger
