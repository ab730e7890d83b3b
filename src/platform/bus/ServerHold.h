#pragma once
// CServerHold: a client's reference on a bus service for the object's
// lifetime (com.vosbeck.Lifetime1). Holding calls the service's well-known
// name, which makes the bus start the service when it is not running, and
// keeps the unique name of the instance that answered, so that the client's
// further calls go to that instance. An instance that has begun to end
// refuses the hold, or goes before it answers; the hold is then tried again,
// every 100 ms for up to 5 s, until a new instance answers (the bus starts
// one once the ending instance has let the name go). The destructor releases
// the reference.
//
// Threads: constructed and destroyed on any thread but the connection's
// event-loop thread, whose loop must run meanwhile (or not at all).

#include <sdbus-c++/sdbus-c++.h>
#include <string>

class CServerHold
{
public:
    // Throws sdbus::Error when no instance takes the hold.
    CServerHold(sdbus::IConnection& connection, const std::string& busName, std::string objectPath);
    ~CServerHold();
    CServerHold(const CServerHold&) = delete;
    CServerHold& operator=(const CServerHold&) = delete;

    // The unique bus name of the instance held.
    const std::string& ServerName() const { return m_server; }

private:
    sdbus::IConnection& m_connection;
    const std::string m_objectPath;
    std::string m_server;
};
