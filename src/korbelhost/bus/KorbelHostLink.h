#pragma once
// CKorbelHostLink: a client's line to one instance of the asset server
// program: a session bus connection of its own, a client reference on the
// server for the link's lifetime (com.vosbeck.Lifetime1; taking it starts
// the server through activation when none runs), the proxy of the server
// object, and the event loop on a thread of its own.
//
// Completion events: one match, made before the loop starts, takes the
// AEvent signals of every driver object of the server held - only from that
// server's unique bus name - and hands each to the object proxy registered
// for its path. Driver object proxies register while they live.
//
// Ownership: shared by the server proxy and the driver object proxies made
// through it; the last one to let go ends the reference and closes the
// connection (never on the loop thread). Locking: one mutex over the table
// of registered objects, held while an event is handed over, so that an
// object that unregisters gets no event after that returns. Any thread may
// call, several at a time, except the loop's own.

#include "korbelhost_bus/KorbelHost1Proxy.h"
#include "platform/bus/BusLoopThread.h"
#include "platform/bus/ServerHold.h"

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

    class ServerProxy : public sdbus::ProxyInterfaces<com::vosbeck::KorbelHost1_proxy>
    {
    public:
        ServerProxy(sdbus::IConnection& connection, std::string server);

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
    const std::string& ServerName() const { return m_hold->ServerName(); }
    ServerProxy& Server() { return *m_server; }

    void RegisterObject(const std::string& path, EventHandler handler);
    void UnregisterObject(const std::string& path);

private:
    void OnEvent(sdbus::Message& signal);

    std::unique_ptr<sdbus::IConnection> m_connection;
    std::unique_ptr<CServerHold> m_hold;
    std::unique_ptr<ServerProxy> m_server;
    sdbus::Slot m_match;
    std::mutex m_mutex;
    std::map<std::string, EventHandler> m_objects;
    std::unique_ptr<CBusLoopThread> m_loop;
};

// Whether a failed call means that the server held has gone or is ending
// (the caller may try once more through a new link).
bool bServerGone(const sdbus::Error& error);
