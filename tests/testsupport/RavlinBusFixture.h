#pragma once
// The fixture of the event service's bus tests. Each case runs on a private
// session bus of its own (run-on-private-bus), on which the server program
// starts from the build tree's service folder on the first call. The fixture
// has a plain connection of its own to ask the bus daemon about the server,
// and makes proxies and companions that must be created. The cases count on
// a bus, a server and a log of their own: run them through CTest, which
// starts each case on its own bus.

#include "platform/bus/BusDaemon.h"
#include "ravlindll/RavlinBus.h"
#include "ravlindll/RavlinDLL.h"
#include "ravlindll/RavlinProxy.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <memory>
#include <sdbus-c++/sdbus-c++.h>
#include <string>
#include <vector>

#include <csignal>

class RavlinBusTest : public ::testing::Test
{
protected:
    RavlinBusTest() : m_bus(sdbus::createSessionBusConnection()), m_daemon(*m_bus) {}

    std::unique_ptr<CRavlinProxy> Proxy()
    {
        std::unique_ptr<CRavlinProxy> proxy;
        EXPECT_EQ(CRavlinProxy::Create(proxy), S_OK);
        return proxy;
    }

    std::unique_ptr<CRavlinDLL> Companion()
    {
        std::unique_ptr<CRavlinDLL> companion;
        EXPECT_EQ(CRavlinDLL::Create(companion), S_OK);
        return companion;
    }

    // The process id of the server holding the name; 0 when none does.
    std::uint32_t ServerPid() { return m_daemon.ProcessIdOf(ravlin_bus::SERVICE_NAME).value_or(0); }

    static bool bProcessExists(std::uint32_t pid)
    {
        return pid != 0 && ::kill(static_cast<pid_t>(pid), 0) == 0;
    }

    // The resident size of a process in KiB; 0 when it cannot be read.
    static long ResidentKiB(std::uint32_t pid)
    {
        std::ifstream status("/proc/" + std::to_string(pid) + "/status");
        std::string word;
        while (status >> word)
        {
            if (word == "VmRSS:")
            {
                long kib = 0;
                status >> kib;
                return kib;
            }
        }
        return 0;
    }

    // The registered sources (sinks) the server lists, with their cookies
    // when asked.
    static std::vector<Loc> SourceLocations(IRavlin& ravlin,
                                            std::vector<std::uint32_t>* cookies = nullptr)
    {
        return Listed(ravlin, &IRavlin::GetEventSourceLocations, cookies);
    }

    static std::vector<Loc> SinkLocations(IRavlin& ravlin,
                                          std::vector<std::uint32_t>* cookies = nullptr)
    {
        return Listed(ravlin, &IRavlin::GetEventSinkLocations, cookies);
    }

    using Listing = HRESULT (IRavlin::*)(int&, std::vector<Loc>&, std::vector<std::uint32_t>&);
    static std::vector<Loc> Listed(IRavlin& ravlin, Listing listing,
                                   std::vector<std::uint32_t>* cookies)
    {
        int count = 0;
        std::vector<Loc> locations;
        std::vector<std::uint32_t> found;
        EXPECT_EQ((ravlin.*listing)(count, locations, found), S_OK);
        if (cookies)
            *cookies = found;
        return locations;
    }

    std::unique_ptr<sdbus::IConnection> m_bus;
    CBusDaemon m_daemon;
};
