#include "devices/bus/AssetServerChoice.h"

#include "devices/AssetServerConnection.h"
#include "korbelhost/ZRAssetServer.h"
#include "korbelhost/bus/KorbelServerProxy.h"

#include <memory>
#include <sdbus-c++/sdbus-c++.h>

namespace asset_server_choice
{
namespace
{
Kind ChooseKind()
{
    try
    {
        // Only whether the user's session bus answers; the connection goes
        // at once.
        const auto connection = sdbus::createSessionBusConnection();
        return Kind::Bus;
    }
    catch (const sdbus::Error&)
    {
        return Kind::InProcess;
    }
}
} // namespace

Kind InstallAssetServerSource(const CString& driverFolder)
{
    const Kind kind = ChooseKind();
    if (kind == Kind::Bus)
    {
        CAssetServerConnection::SetServerSource(
            [](const CString& machine) -> std::shared_ptr<IKorbelServer>
            {
                if (!machine.IsEmpty())
                    return nullptr;
                return CKorbelServerProxy::Shared();
            });
    }
    else
    {
        auto server = std::make_shared<ZRAssetServer>(driverFolder);
        CAssetServerConnection::SetServerSource(
            [server](const CString& machine) -> std::shared_ptr<IKorbelServer>
            {
                if (!machine.IsEmpty())
                    return nullptr;
                return server;
            });
    }
    return kind;
}
} // namespace asset_server_choice
