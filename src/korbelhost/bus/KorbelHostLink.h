#pragma once
// CKorbelHostLink: a client's line to one instance of the asset server
// program: a session bus connection of its own, a client reference on the
// server for the link's lifetime (com.vosbeck.Lifetime1; taking it starts
// the server through activation when none runs), the proxy of the server
// object, and the event loop on a thread of its own.
//
// Completion events: one match, made before the loop starts, takes the
// AEvent signals of every driver object of the server held - only from that
// server's unique bus name - and hands each to every object proxy registered
// for its path (several proxies of one driver object may live at once: each
// passes on only the events of its own cookies). Driver object proxies
// register while they live.
//
// A vanished server: the bus daemon's departures, also subscribed before the
// loop starts, are watched for the held server's unique name. When that
// name leaves the bus (the server ended or was killed), or the link's
// own connection to the bus is lost, the link counts the server as gone
// (so does a call that failed on the bus while the daemon knows the server
// no more, ConfirmGone, without waiting for that notice):
// every registered object is told once (and one that registers later at
// once), so that the waits for its completions end; its calls then answer
// AS_E_NOSERVER without reaching for the bus, and the server proxy makes a
// new link (and so starts a new server) for the next use. Calls already
// sent fail at once too: the bus daemon answers them with an error when the
// server leaves.
//
// Ownership: shared by the server proxy and the driver object proxies made
// through it; the last one to let go ends the reference and closes the
// connection (never on the loop thread). Locking: one mutex over the table
// of registered objects, held while an event is handed over, so that an
// object that unregisters gets no event after that returns. Any thread may
// call, several at a time, except the loop's own.

#include "korbelhost_bus/KorbelHost1Proxy.h"
#include "platform/bus/BusDaemon.h"
#include "platform/bus/BusLoopThread.h"
#include "platform/bus/ServerHold.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <sdbus-c++/sdbus-c++.h>
#include <string>

class CKorbelHostLink
{
public:
    // What an object proxy does with an event of its path: callback id, the
    // two texts, the cookie.
    using EventHandler =
        std::function<void(std::int64_t, const std::string&, const std::string&, std::int64_t)>;
    // What an object proxy does when the server has gone.
    using GoneHandler = std::function<void()>;

    class ServerProxy : public sdbus::ProxyInterfaces<com::vosbeck::KorbelHost1_proxy>
    {
    public:
        ServerProxy(sdbus::IConnection& connection, std::string server);
        // Sends ReleaseAssetByName without waiting for the server's answer;
        // it still runs before the calls sent after it.
        void SendReleaseAssetByName(const std::string& assetName);

    private:
        // Nothing in the system listens for list changes; the proxy's own
        // signal handler is never registered.
        void onASEvent(const int32_t&) override {}
    };

    // Connects and holds the server; sdbus::Error when there is no session
    // bus or no server takes the reference, std::system_error when the loop
    // cannot start.
    CKorbelHostLink();
    ~CKorbelHostLink();
    CKorbelHostLink(const CKorbelHostLink&) = delete;
    CKorbelHostLink& operator=(const CKorbelHostLink&) = delete;

    sdbus::IConnection& Connection() { return *m_connection; }
    // The unique bus name of the server held.
    const std::string& ServerName() const { return m_sServer; }
    ServerProxy& Server() { return *m_server; }

    // Hands the proxy (owner) of the object at path the object's events,
    // and tells it when the server has gone (at once when it already has).
    void RegisterObject(const std::string& path, const void* owner, EventHandler handler,
                        GoneHandler onGone);
    void UnregisterObject(const std::string& path, const void* owner);
    // Whether the server held has gone (or the bus with it); once true,
    // every registered object has been told.
    bool bGone() const { return m_bGone; }
    // After a call to the server failed on the bus: asks the bus daemon
    // whether the held server is still there, and when it is not, counts it
    // as gone now (every registered object is told before this returns), so
    // that the caller's next use does not depend on when the daemon's
    // departure notice reaches the loop. Not from the loop's own thread.
    void ConfirmGone();

private:
    struct Registered
    {
        EventHandler onEvent;
        GoneHandler onGone;
    };

    void OnEvent(sdbus::Message& signal);
    // Counts the server as gone and tells every registered object, once.
    void ServerGone();

    std::unique_ptr<sdbus::IConnection> m_connection;
    std::unique_ptr<CServerHold> m_hold;
    std::string m_sServer; // the held server's unique name, kept after the hold ends
    std::unique_ptr<ServerProxy> m_server;
    sdbus::Slot m_match;
    std::unique_ptr<CBusDaemon> m_daemon; // watches the server's unique name
    std::mutex m_mutex;
    std::map<std::string, std::map<const void*, Registered>> m_objects; // by path, then proxy
    std::atomic<bool> m_bGone{false};                                   // written under m_mutex
    std::unique_ptr<CBusLoopThread> m_loop;
};

// Whether a failed call means that the server held has gone or is ending
// (the caller may try once more through a new link).
bool bServerGone(const sdbus::Error& error);
