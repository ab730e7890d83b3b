/*
 * Wraps a proxy on the bus daemon's own object. Each query is one method call, and any
 * sdbus::Error it raises becomes a neutral answer (nullopt, "" or false). An optional departure
 * handler is fed from the daemon's NameOwnerChanged signal. That subscription is made before
 * finishRegistration in the constructor.
 */
#include "platform/bus/BusDaemon.h"

namespace
{
constexpr const char* DAEMON_NAME = "org.freedesktop.DBus";
constexpr const char* DAEMON_PATH = "/org/freedesktop/DBus";
constexpr const char* DAEMON_INTERFACE = "org.freedesktop.DBus";
} // namespace

CBusDaemon::CBusDaemon(sdbus::IConnection& connection, DepartureHandler onDeparture)
    : m_proxy(sdbus::createProxy(connection, DAEMON_NAME, DAEMON_PATH))
{
    if (onDeparture)
    {
        // Only a unique name (leading ':') whose old owner is set and whose new owner is empty
        // counts as leaving. A unique name's arrival has an empty old owner, and well-known names
        // changing hands are skipped.
        m_proxy->uponSignal("NameOwnerChanged")
            .onInterface(DAEMON_INTERFACE)
            .call(
                [handler = std::move(onDeparture)](const std::string& name,
                                                   const std::string& oldOwner,
                                                   const std::string& newOwner)
                {
                    // A unique name (":1.42") leaves when it loses its owner.
                    if (!name.empty() && name[0] == ':' && !oldOwner.empty() && newOwner.empty())
                        handler(name);
                });
    }
    // Ends the proxy's set-up; it comes after the subscription so that the handler is part of it.
    m_proxy->finishRegistration();
}

CBusDaemon::~CBusDaemon() = default;

std::optional<std::uint32_t> CBusDaemon::ProcessIdOf(const std::string& name)
{
    try
    {
        std::uint32_t pid = 0;
        m_proxy->callMethod("GetConnectionUnixProcessID")
            .onInterface(DAEMON_INTERFACE)
            .withArguments(name)
            .storeResultsTo(pid);
        return pid;
    }
    catch (const sdbus::Error&)
    {
        return std::nullopt;
    }
}

std::string CBusDaemon::NameOwner(const std::string& name)
{
    try
    {
        std::string owner;
        m_proxy->callMethod("GetNameOwner")
            .onInterface(DAEMON_INTERFACE)
            .withArguments(name)
            .storeResultsTo(owner);
        return owner;
    }
    catch (const sdbus::Error&)
    {
        return "";
    }
}

bool CBusDaemon::bReleaseName(const std::string& name)
{
    try
    {
        std::uint32_t result = 0;
        m_proxy->callMethod("ReleaseName")
            .onInterface(DAEMON_INTERFACE)
            .withArguments(name)
            .storeResultsTo(result);
        return true;
    }
    catch (const sdbus::Error&)
    {
        return false;
    }
}

bool CBusDaemon::bSetActivationEnvironment(const std::map<std::string, std::string>& variables)
{
    try
    {
        // No results are stored, so the call is made when the statement ends, still inside the
        // try, and a refusal reaches the catch.
        m_proxy->callMethod("UpdateActivationEnvironment")
            .onInterface(DAEMON_INTERFACE)
            .withArguments(variables);
        return true;
    }
    catch (const sdbus::Error&)
    {
        return false;
    }
}
