/*
 * Starts an asset server on the folder of the simulator drivers built from the given INI text, and
 * can restart it or describe a simulator asset for it.
 */
#include "testsupport/AssetServerSetup.h"

#include "korbelhost/SimulatorDriver.h"

AssetServerSetup::AssetServerSetup(const std::string& simulatorIni) : drivers(simulatorIni)
{
    Restart();
}

ZRAssetServer& AssetServerSetup::Restart()
{
    // The old server is destroyed before the new one opens the same folder.
    server.reset();
    server = std::make_unique<ZRAssetServer>(drivers.Folder().c_str());
    return *server;
}

CProfileStore AssetServerSetup::Store() const
{
    return CProfileStore(profile_keys::ASSET_SERVER);
}

Asset AssetServerSetup::SimulatorAsset(const CString& name)
{
    Asset asset;
    asset.Name = name;
    asset.role = simulator_driver::ROLE;
    asset.Interface = "GPIB0";
    asset.Address = "18";
    asset.ModelNumber = simulator_driver::NAME;
    asset.DriverID = simulator_driver::CLSID;
    asset.DriverFileName = simulator_driver::FILE_NAME;
    asset.Library = "pnzrvisa32.dll";
    return asset;
}
