#include "korbelhost/bus/KorbelHostLink.h"

#include "korbelhost/bus/KorbelHostBus.h"
#include "korbelhost_bus/Korbel1Proxy.h"
#include "platform/bus/BusDaemon.h"
#include "platform/bus/LifetimeNames.h"

#include <array>
#include <string_view>

CKorbelHostLink::ServerProxy::ServerProxy(sdbus::IConnection& connection, std::string server)
    : ProxyInterfaces(connection, std::move(server), korbelhost_bus::OBJECT_PATH)
{
}

void CKorbelHostLink::ServerProxy::SendReleaseAssetByName(const std::string& assetName)
{
    getProxy()
        .callMethod("ReleaseAssetByName")
        .onInterface(com::vosbeck::KorbelHost1_proxy::INTERFACE_NAME)
        .withArguments(assetName)
        .dontExpectReply();
}

CKorbelHostLink::CKorbelHostLink() : m_connection(sdbus::createSessionBusConnection())
{
    // Everything that reads the connection directly is done before the loop
    // runs: the hold's call (activation included), the match and the watch.
    m_hold = std::make_unique<CServerHold>(*m_connection, korbelhost_bus::SERVICE_NAME,
                                           korbelhost_bus::OBJECT_PATH);
    m_sServer = m_hold->ServerName();
    m_server = std::make_unique<ServerProxy>(*m_connection, m_sServer);
    m_match = m_connection->addMatch("type='signal',sender='" + m_sServer + "',interface='" +
                                         com::vosbeck::Korbel1_proxy::INTERFACE_NAME +
                                         "',member='AEvent'",
                                     [this](sdbus::Message& signal) { OnEvent(signal); });
    m_daemon = std::make_unique<CBusDaemon>(*m_connection,
                                            [this](const std::string& uniqueName)
                                            {
                                                if (uniqueName == m_sServer)
                                                    ServerGone();
                                            });
    // A server that left between the hold and the watch left unseen.
    if (m_daemon->NameOwner(m_sServer).empty())
        ServerGone();
    m_loop = std::make_unique<CBusLoopThread>(*m_connection, [this] { ServerGone(); });
}

CKorbelHostLink::~CKorbelHostLink()
{
    m_hold.reset(); // the release still needs the loop
    m_loop->Stop();
    m_daemon.reset();
    m_match.reset();
    m_server.reset();
    m_connection.reset(); // the server drops what this client still held
}

void CKorbelHostLink::RegisterObject(const std::string& path, const void* owner,
                                     EventHandler handler, GoneHandler onGone)
{
    std::lock_guard lock(m_mutex);
    if (m_bGone)
        onGone();
    m_objects[path][owner] = Registered{std::move(handler), std::move(onGone)};
}

void CKorbelHostLink::UnregisterObject(const std::string& path, const void* owner)
{
    std::lock_guard lock(m_mutex);
    auto it = m_objects.find(path);
    if (it == m_objects.end())
        return;
    it->second.erase(owner);
    if (it->second.empty())
        m_objects.erase(it);
}

void CKorbelHostLink::OnEvent(sdbus::Message& signal)
{
    // The match already took only the held server's signals; a message from
    // anyone else never gets here.
    if (signal.getSender() != m_sServer)
        return;
    std::int64_t callbackId = 0;
    std::int64_t cookie = 0;
    std::string text1;
    std::string text2;
    try
    {
        signal >> callbackId >> text1 >> text2 >> cookie;
    }
    catch (const sdbus::Error&)
    {
        return; // not an event of the interface's form
    }
    std::lock_guard lock(m_mutex);
    auto it = m_objects.find(signal.getPath());
    if (it == m_objects.end())
        return;
    for (auto& [owner, object] : it->second)
        object.onEvent(callbackId, text1, text2, cookie);
}

void CKorbelHostLink::ConfirmGone()
{
    if (m_bGone)
        return;
    // The daemon answers a name that left at once; a daemon that does not
    // answer (the link's bus is lost) answers no owner either.
    if (m_daemon->NameOwner(m_sServer).empty())
        ServerGone();
}

void CKorbelHostLink::ServerGone()
{
    std::lock_guard lock(m_mutex);
    if (m_bGone)
        return;
    // Every object is told before the link counts as gone: a call that finds
    // it gone (or a ConfirmGone that finds it so) on another thread meanwhile
    // then never comes back to an object that has not been told yet.
    for (auto& [path, objects] : m_objects)
        for (auto& [owner, object] : objects)
            object.onGone();
    m_bGone = true;
}

bool bServerGone(const sdbus::Error& error)
{
    static constexpr std::array<std::string_view, 5> GONE = {
        lifetime_names::ERROR_QUITTING, "org.freedesktop.DBus.Error.NoReply",
        "org.freedesktop.DBus.Error.ServiceUnknown", "org.freedesktop.DBus.Error.NameHasNoOwner",
        "org.freedesktop.DBus.Error.Disconnected"};
    for (std::string_view name : GONE)
        if (error.getName() == name)
            return true;
    return false;
}
