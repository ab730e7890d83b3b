#pragma once
// An asset server as an older program leaves it running, for the bus tests:
// one that does not know the driver objects' control and count. It is a
// server of today in this process (the asset server object with its bus
// service and client references, on a connection of its own that takes no
// name) behind a relay that takes the server's name on the test's bus and
// passes every call to it unchanged, with its reply or error, and the
// completion events back. The relay's objects have the interfaces of the
// bus descriptions (the XML files in the folders given), except that a
// driver object lacks TakeControl, GiveControl, GetController and
// GetStateCount: the bus itself answers those as unknown methods, as it
// does for a server built before them. Every client reaches the server as
// one client (the relay), so it serves one client program at a time.
//
// Threads: constructed and destroyed on the test's thread; the relay's
// calls, replies and events are handled on its connection's loop thread.

#include "korbelhost/ZRAssetServer.h"
#include "korbelhost/bus/KorbelHostBusService.h"
#include "platform/bus/BusLoopThread.h"
#include "platform/bus/LifetimeAdaptor.h"
#include "platform/bus/ServerLifetime.h"

#include <map>
#include <memory>
#include <sdbus-c++/sdbus-c++.h>
#include <string>
#include <vector>

class OlderKorbelHost
{
public:
    // driverFolder: the installed driver plug-ins. korbelhostXml: the
    // folder of KorbelHost1.xml, Korbel1.xml and EMIReceiver1.xml;
    // lifetimeXml: the folder of Lifetime1.xml.
    OlderKorbelHost(const CString& driverFolder, const std::string& korbelhostXml,
                    const std::string& lifetimeXml);
    ~OlderKorbelHost();
    OlderKorbelHost(const OlderKorbelHost&) = delete;
    OlderKorbelHost& operator=(const OlderKorbelHost&) = delete;

private:
    struct Method
    {
        std::string interface;
        std::string name;
        std::string in;
        std::string out;
    };
    // An object of the relay and the proxy of the same object of the server.
    struct Relayed
    {
        std::unique_ptr<sdbus::IObject> object;
        std::unique_ptr<sdbus::IProxy> server;
    };

    // The methods the XML file describes, but those named in left out.
    static std::vector<Method> ReadMethods(const std::string& file,
                                           const std::vector<std::string>& leftOut = {});
    void Relay(const std::string& path, const std::vector<Method>& methods);
    void Forward(sdbus::IProxy& server, const Method& method, const sdbus::MethodCall& call);
    // Relays the driver object named in a reply of GetAssetByName.
    void RelayDriverOf(sdbus::MethodReply& reply);
    void OnEvent(sdbus::Message& event);

    // The server of today.
    ZRAssetServer m_server;
    CServerLifetime m_lifetime;
    std::unique_ptr<sdbus::IConnection> m_serverConnection;
    std::unique_ptr<CKorbelHostBusService> m_service;
    std::unique_ptr<CLifetimeAdaptor> m_references;
    std::unique_ptr<CBusLoopThread> m_serverLoop;

    // The relay. Its objects by path; after the loop has started, touched
    // on the loop thread only.
    std::vector<Method> m_driverMethods;
    std::unique_ptr<sdbus::IConnection> m_connection;
    std::map<std::string, Relayed> m_relayed;
    sdbus::Slot m_events;
    std::unique_ptr<CBusLoopThread> m_loop;
};
