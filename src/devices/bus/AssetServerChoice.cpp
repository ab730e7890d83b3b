#include "devices/bus/AssetServerChoice.h"

#include "devices/AssetServerConnection.h"
#include "korbelhost/ZRAssetServer.h"
#include "korbelhost/bus/KorbelHostBus.h"
#include "korbelhost/bus/KorbelServerProxy.h"
#include "toolwell/MessageFunctions.h"

#include <memory>
#include <sdbus-c++/sdbus-c++.h>

namespace asset_server_choice
{
namespace
{
bool bSessionBusAnswers()
{
    try
    {
        // Only whether the user's session bus answers; the connection goes
        // at once.
        const auto connection = sdbus::createSessionBusConnection();
        return true;
    }
    catch (const sdbus::Error&)
    {
        return false;
    }
}

// Every connection reaches server, for this machine only.
template <class Server> void InstallSource(std::shared_ptr<Server> server)
{
    CAssetServerConnection::SetServerSource(
        [server = std::move(server)](const CString& machine) -> std::shared_ptr<IKorbelServer>
        {
            if (!machine.IsEmpty())
                return nullptr;
            return server;
        });
}
} // namespace

Kind InstallAssetServerSource(const CString& driverFolder)
{
    if (bSessionBusAnswers())
    {
        // Reaching the server starts it through activation; the source then
        // keeps the process's proxy (and so a server) for its whole life, as
        // the main program's own connection would.
        if (std::shared_ptr<CKorbelServerProxy> proxy = CKorbelServerProxy::Shared())
        {
            InstallSource(std::move(proxy));
            return Kind::Bus;
        }
        const CString server = CString::Formatted("KorbelHost (%s)", korbelhost_bus::SERVICE_NAME);
        WarningMessage(IDS_SERVER_UNREACHABLE, nullptr, server);
    }
    InstallSource(std::make_shared<ZRAssetServer>(driverFolder));
    return Kind::InProcess;
}
} // namespace asset_server_choice
