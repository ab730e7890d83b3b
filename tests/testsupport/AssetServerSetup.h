#pragma once
// An in-process asset server for a test: its profile file in a
// configuration folder of its own (XDG_CONFIG_HOME), the simulated receiver
// installed in a driver folder of its own, and the server made over both.
// The server goes first, then the driver folder, then the configuration.

#include "korbelhost/ZRAssetServer.h"
#include "testsupport/ConfigHome.h"
#include "testsupport/SimulatorInstallation.h"

#include <memory>
#include <string>

class AssetServerSetup
{
public:
    explicit AssetServerSetup(const std::string& simulatorIni = SimulatorInstallation::QUICK_INI);

    // A new server over the same folders (the former one goes first), which
    // reads the asset list afresh.
    ZRAssetServer& Restart();
    // The asset server's profile store.
    CProfileStore Store() const;
    // An asset record of the receiver role driven by the simulated receiver.
    static Asset SimulatorAsset(const CString& name);

    ConfigHome config;
    SimulatorInstallation drivers;
    std::unique_ptr<ZRAssetServer> server;
};
