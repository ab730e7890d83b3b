/*
 * Takes a reference by calling Hold on the well-known name, retrying while the answer says the
 * instance is ending. It remembers the answering sender so that Release goes to that same unique
 * name.
 */
#include "platform/bus/ServerHold.h"

#include "platform/bus/LifetimeNames.h"

#include <chrono>
#include <memory>
#include <thread>

namespace
{
constexpr auto RETRY_PAUSE = std::chrono::milliseconds(100);
constexpr auto RETRY_TIME = std::chrono::seconds(5);
// The daemon's answer when the instance left without answering.
constexpr const char* ERROR_NO_REPLY = "org.freedesktop.DBus.Error.NoReply";
} // namespace

CServerHold::CServerHold(sdbus::IConnection& connection, const std::string& busName,
                         std::string objectPath)
    : m_connection(connection), m_objectPath(std::move(objectPath))
{
    const auto proxy = sdbus::createProxy(connection, busName, m_objectPath);
    // With a 100 ms pause and a 5 s limit, about fifty attempts at most are made before the last
    // error is rethrown.
    const auto deadline = std::chrono::steady_clock::now() + RETRY_TIME;
    for (;;)
    {
        try
        {
            const sdbus::MethodReply reply =
                proxy->callMethod(proxy->createMethodCall(lifetime_names::INTERFACE, "Hold"));
            m_server = reply.getSender();
            return;
        }
        catch (const sdbus::Error& error)
        {
            const bool bEnding = error.getName() == lifetime_names::ERROR_QUITTING ||
                                 error.getName() == ERROR_NO_REPLY;
            // Any other error is rethrown at once.
            if (!bEnding || std::chrono::steady_clock::now() >= deadline)
                throw;
        }
        std::this_thread::sleep_for(RETRY_PAUSE);
    }
}

CServerHold::~CServerHold()
{
    try
    {
        // Released on the unique name, not the well-known one, so a newer instance that took the
        // name is not touched.
        const auto proxy = sdbus::createProxy(m_connection, m_server, m_objectPath);
        proxy->callMethod(proxy->createMethodCall(lifetime_names::INTERFACE, "Release"));
    }
    catch (const sdbus::Error&)
    {
        // The instance has gone, and the reference with it.
    }
}
