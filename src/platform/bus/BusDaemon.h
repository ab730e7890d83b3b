#pragma once
// CBusDaemon: what a program asks of the bus daemon itself
// (org.freedesktop.DBus): the process id and the owner of a bus name, the
// environment of the services it starts, and the departure of clients (a
// unique name that leaves the bus, NameOwnerChanged).
//
// Queries are method calls: from the connection's event-loop thread they
// block that loop until the daemon answers, which it does at once. The
// departure callback runs on the event-loop thread and must return quickly.
// Any thread may query; construct and destroy while the loop does not run a
// callback of this object (before the loop starts, or after it ends).

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <sdbus-c++/sdbus-c++.h>
#include <string>

class CBusDaemon
{
public:
    using DepartureHandler = std::function<void(const std::string& uniqueName)>;

    // onDeparture: when given, called for every unique name that leaves the
    // bus.
    explicit CBusDaemon(sdbus::IConnection& connection, DepartureHandler onDeparture = {});
    ~CBusDaemon();
    CBusDaemon(const CBusDaemon&) = delete;
    CBusDaemon& operator=(const CBusDaemon&) = delete;

    // The process id of the connection owning the name; nothing when the name
    // has no owner or the daemon does not answer.
    std::optional<std::uint32_t> ProcessIdOf(const std::string& name);
    // The unique name owning the name; "" when none.
    std::string NameOwner(const std::string& name);
    // Lets a well-known name of this connection go; false when the daemon
    // refuses. (Through this proxy, so that the answer comes through the
    // event loop: a direct request from another thread may leave messages
    // that arrive meanwhile unhandled until the next one.)
    bool bReleaseName(const std::string& name);
    // Adds variables to the environment of the services the daemon starts
    // from now on; false when the daemon refuses.
    bool bSetActivationEnvironment(const std::map<std::string, std::string>& variables);

private:
    std::unique_ptr<sdbus::IProxy> m_proxy;
};
