#include "mainapp/CommandLogger.h"

#include "platform/bus/BusDaemon.h"

#include <sdbus-c++/sdbus-c++.h>

namespace command_logger
{
bool bAskToQuit(sdbus::IConnection& connection)
{
    const std::string owner = CBusDaemon(connection).NameOwner(BUS_NAME);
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
