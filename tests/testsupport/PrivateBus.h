#pragma once
// A session bus of a test's own beside the one it runs on: a bus daemon
// started with the test build's bus configuration (its service folder is
// the build tree's), whose address a program started by the test is given,
// so that two groups of programs each have an asset server of their own and
// can run side by side. The services it starts get the environment given
// (where their configuration is kept). The daemon (found on the PATH) is
// killed when the object goes; the services it started then lose their bus and end. Header-only.

#include "testsupport/ChildProcess.h"

#include <chrono>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>

class PrivateBus
{
public:
    // configuration: the bus configuration file of the build
    // (<build>/bus/session.conf); std::runtime_error when the daemon does
    // not start or tell its address.
    PrivateBus(const std::string& configuration,
               const std::map<std::string, std::string>& environment)
        : m_daemon("/bin/sh",
                   {"-c", "exec dbus-daemon \"$@\"", "dbus-daemon",
                    "--config-file=" + configuration, "--nofork", "--print-address=1"},
                   environment)
    {
        const std::optional<std::string> address = m_daemon.ReadLine(std::chrono::seconds(60));
        if (!address || address->empty())
            throw std::runtime_error("the bus daemon told no address");
        m_address = *address;
    }

    const std::string& Address() const { return m_address; }

private:
    ChildProcess m_daemon;
    std::string m_address;
};
