#pragma once
// An asset server in this process behind a relay on the test's bus, for the
// bus tests: a server of today (the given asset server object with its bus
// service and client references, on a connection of its own that takes no
// name) behind a relay that takes the server's name on the test's bus and
// passes every call to it unchanged, with its reply or error, and the
// completion events back. The relay's objects have the interfaces of the
// bus descriptions (the XML files in the folders given), except for the
// driver object's methods left out: the bus itself answers those as unknown
// methods, as it does for a server built before them. Every client reaches
// the server as one client (the relay), so it serves one client program at
// a time. The relay counts the calls it passed on: a client program's round
// trips to the server. The test reaches the server's pooled driver objects
// through the server object (the simulator's control).
//
// Threads: constructed and destroyed on the test's thread; the relay's
// calls, replies and events are handled on its connection's loop thread;
// the counts may be read from any thread.

#include "korbelhost/ZRAssetServer.h"
#include "korbelhost/bus/KorbelHostBusService.h"
#include "platform/bus/BusLoopThread.h"
#include "platform/bus/LifetimeAdaptor.h"
#include "platform/bus/ServerLifetime.h"

#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <sdbus-c++/sdbus-c++.h>
#include <string>
#include <vector>

class RelayedKorbelHost
{
public:
    // server: the asset server object served; it outlives the host.
    // korbelhostXml: the folder of KorbelHost1.xml, Korbel1.xml and
    // EMIReceiver1.xml; lifetimeXml: the folder of Lifetime1.xml;
    // driverLeftOut: the driver object's methods the relay lacks.
    RelayedKorbelHost(ZRAssetServer& server, const std::string& korbelhostXml,
                      const std::string& lifetimeXml,
                      const std::vector<std::string>& driverLeftOut = {});
    ~RelayedKorbelHost();
    RelayedKorbelHost(const RelayedKorbelHost&) = delete;
    RelayedKorbelHost& operator=(const RelayedKorbelHost&) = delete;

    // How many calls of the method (any interface and object) the relay
    // passed on so far.
    std::size_t nRelayed(const std::string& method) const;
    // How many calls to driver objects that wait for their reply (round
    // trips) the relay passed on so far.
    std::size_t nRoundTripsToDrivers() const;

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

    ZRAssetServer& m_server;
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
    // The calls passed on, by method name; and the round trips to driver
    // objects.
    mutable std::mutex m_countMutex;
    std::map<std::string, std::size_t> m_relayedCalls;
    std::size_t m_nRoundTripsToDrivers = 0;
};
