#pragma once
// The fixture of the asset server's bus tests. Each case runs on a private
// session bus of its own (run-on-private-bus), on which the server program
// starts from the build tree's service folder on the first call, with a
// configuration folder of the case's own (the activated server is told it
// too). The fixture has a plain connection of its own to ask the bus daemon
// about the server. Run the cases through CTest, which starts each on its
// own bus.

#include "korbelhost/SimulatorDriver.h"
#include "korbelhost/bus/KorbelHostBus.h"
#include "korbelhost/bus/KorbelServerProxy.h"
#include "platform/bus/BusDaemon.h"
#include "testsupport/AssetServerSetup.h"
#include "testsupport/ChildProcess.h"
#include "testsupport/ConfigHome.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <sdbus-c++/sdbus-c++.h>

#include <csignal>

class KorbelHostBusTest : public ::testing::Test
{
protected:
    KorbelHostBusTest() : m_bus(sdbus::createSessionBusConnection()), m_daemon(*m_bus)
    {
        EXPECT_TRUE(
            m_daemon.bSetActivationEnvironment({{"XDG_CONFIG_HOME", m_config.Path().string()}}));
    }

    // The process's server proxy with the simulated receiver's asset "Rx".
    std::shared_ptr<CKorbelServerProxy> ServerWithReceiver()
    {
        std::shared_ptr<CKorbelServerProxy> server = CKorbelServerProxy::Shared();
        EXPECT_NE(server, nullptr);
        if (server)
        {
            EXPECT_EQ(server->AMAddNewAsset(AssetServerSetup::SimulatorAsset("Rx")), AS_S_OK);
        }
        return server;
    }

    // The process id of the server holding the name; 0 when none does.
    std::uint32_t ServerPid()
    {
        return m_daemon.ProcessIdOf(korbelhost_bus::SERVICE_NAME).value_or(0);
    }

    static bool bProcessExists(std::uint32_t pid)
    {
        return pid != 0 && ::kill(static_cast<pid_t>(pid), 0) == 0;
    }

    ConfigHome m_config;
    std::unique_ptr<sdbus::IConnection> m_bus;
    CBusDaemon m_daemon;
};
