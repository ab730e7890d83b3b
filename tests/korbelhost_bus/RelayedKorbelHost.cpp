/*
 * Puts a relay between bus clients and a server of today so tests can serve with some driver
 * methods missing and count what passes through. The server side runs CKorbelHostBusService and
 * the lifetime adaptor on a connection of its own; a second connection takes the service name and
 * registers every method read from the interface XML files, forwarding each call to the first
 * connection by its unique name. A successful GetAssetByName reply makes the handed-out driver
 * path relayed too, with the driver methods minus those left out. AEvent signals from the server
 * connection are re-emitted from the matching relayed object, and call counts are kept under a
 * mutex.
 */
#include "korbelhost_bus/RelayedKorbelHost.h"

#include "korbelhost/bus/KorbelHostBus.h"
#include "korbelhost_bus/Korbel1Proxy.h"
#include "korbelhost_bus/KorbelHost1Proxy.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <regex>

RelayedKorbelHost::RelayedKorbelHost(ZRAssetServer& server, const std::string& korbelhostXml,
                                     const std::string& lifetimeXml,
                                     const std::vector<std::string>& driverLeftOut)
    : m_server(server), m_lifetime(std::chrono::seconds(1), [] {}),
      m_serverConnection(sdbus::createSessionBusConnection())
{
    m_service = std::make_unique<CKorbelHostBusService>(*m_serverConnection, m_server, m_lifetime);
    m_references = std::make_unique<CLifetimeAdaptor>(*m_serverConnection,
                                                      korbelhost_bus::OBJECT_PATH, m_lifetime);
    m_serverLoop = std::make_unique<CBusLoopThread>(*m_serverConnection);

    // KorbelHost1 and Lifetime1 methods all go on the server object path; the left-out names are
    // applied to Korbel1 only, never to EMIReceiver1.
    std::vector<Method> serverMethods = ReadMethods(korbelhostXml + "/KorbelHost1.xml");
    for (Method& method : ReadMethods(lifetimeXml + "/Lifetime1.xml"))
        serverMethods.push_back(std::move(method));
    m_driverMethods = ReadMethods(korbelhostXml + "/Korbel1.xml", driverLeftOut);
    for (Method& method : ReadMethods(korbelhostXml + "/EMIReceiver1.xml"))
        m_driverMethods.push_back(std::move(method));

    // Everything that reads the connection directly comes before its loop.
    m_connection = sdbus::createSessionBusConnection();
    Relay(korbelhost_bus::OBJECT_PATH, serverMethods);
    m_events = m_connection->addMatch(
        "type='signal',sender='" + m_serverConnection->getUniqueName() + "',interface='" +
            com::vosbeck::Korbel1_proxy::INTERFACE_NAME + "',member='AEvent'",
        [this](sdbus::Message& event) { OnEvent(event); });
    // The name is taken only after the server object and the event match exist, so a client that
    // finds the name also finds the relayed methods.
    m_connection->requestName(korbelhost_bus::SERVICE_NAME);
    m_loop = std::make_unique<CBusLoopThread>(*m_connection);
}

RelayedKorbelHost::~RelayedKorbelHost()
{
    // The relay loop stops first so no handler runs while the match, the relayed objects and their
    // proxies are destroyed; the server loop stops before the adaptor and the service go, since
    // forwarded calls are served on it.
    m_loop->Stop();
    m_events.reset();
    m_relayed.clear();
    m_connection.reset();
    m_serverLoop->Stop();
    m_references.reset();
    m_service.reset();
}

std::vector<RelayedKorbelHost::Method>
RelayedKorbelHost::ReadMethods(const std::string& file, const std::vector<std::string>& leftOut)
{
    std::ifstream in(file);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Comments are stripped first so a commented-out method or tag is never matched.
    text = std::regex_replace(text, std::regex("<!--[\\s\\S]*?-->"), "");
    const std::regex interfaceTag("<interface name=\"([^\"]+)\">([\\s\\S]*?)</interface>");
    // A self-closing method leaves group 3 empty, so its in and out signatures stay empty.
    const std::regex methodTag("<method name=\"([^\"]+)\"(/>|>([\\s\\S]*?)</method>)");
    // Only args carrying a direction after their type match. Signatures are built by concatenating
    // types in document order: in "s", then out "u" and "o", give in "s" and out "uo".
    const std::regex argTag("<arg type=\"([^\"]+)\"[^>]*direction=\"(in|out)\"");
    std::vector<Method> methods;
    for (std::sregex_iterator i(text.begin(), text.end(), interfaceTag), end; i != end; ++i)
    {
        const std::string body = (*i)[2];
        for (std::sregex_iterator m(body.begin(), body.end(), methodTag); m != end; ++m)
        {
            Method method{(*i)[1], (*m)[1], "", ""};
            // Left-out names are matched by method name alone, whatever the interface.
            if (std::find(leftOut.begin(), leftOut.end(), method.name) != leftOut.end())
                continue;
            const std::string args = (*m)[3];
            for (std::sregex_iterator a(args.begin(), args.end(), argTag); a != end; ++a)
                ((*a)[2] == "in" ? method.in : method.out) += (*a)[1];
            methods.push_back(std::move(method));
        }
    }
    return methods;
}

void RelayedKorbelHost::Relay(const std::string& path, const std::vector<Method>& methods)
{
    // operator[] creates the entry for a new path or reuses the existing one.
    Relayed& relayed = m_relayed[path];
    relayed.server = sdbus::createProxy(*m_connection, m_serverConnection->getUniqueName(), path);
    relayed.object = sdbus::createObject(*m_connection, path);
    for (const Method& method : methods)
    {
        // The raw proxy pointer stays valid because the same entry owns both the proxy and the
        // object whose handler captures it.
        sdbus::IProxy* server = relayed.server.get();
        relayed.object->registerMethod(method.interface, method.name, method.in, method.out,
                                       [this, server, method](sdbus::MethodCall call)
                                       { Forward(*server, method, call); });
    }
    relayed.object->finishRegistration();
}

std::size_t RelayedKorbelHost::nRelayed(const std::string& method) const
{
    std::lock_guard lock(m_countMutex);
    auto it = m_relayedCalls.find(method);
    return it == m_relayedCalls.end() ? 0 : it->second;
}

std::size_t RelayedKorbelHost::nRoundTripsToDrivers() const
{
    std::lock_guard lock(m_countMutex);
    return m_nRoundTripsToDrivers;
}

void RelayedKorbelHost::Forward(sdbus::IProxy& server, const Method& method,
                                const sdbus::MethodCall& call)
{
    {
        std::lock_guard lock(m_countMutex);
        ++m_relayedCalls[method.name];
        // Only calls to driver paths that expect a reply count as round trips; server-object calls
        // and one-way calls do not.
        if (server.getObjectPath() != korbelhost_bus::OBJECT_PATH && !call.doesntExpectReply())
            ++m_nRoundTripsToDrivers;
    }
    sdbus::MethodCall forward = server.createMethodCall(method.interface, method.name);
    call.copyTo(forward, true);
    // A one-way call is passed on as one-way and nothing is sent back.
    if (call.doesntExpectReply())
    {
        forward.dontExpectReply();
        server.callMethod(forward);
        return;
    }
    const bool bHandsOutDriver = method.name == "GetAssetByName";
    // The call is forwarded asynchronously so the relay loop is not blocked while the server
    // answers; the timeout is ten minutes.
    server.callMethod(
        forward,
        [this, call, bHandsOutDriver](sdbus::MethodReply& reply, const sdbus::Error* error)
        {
            try
            {
                if (error)
                    return call.createErrorReply(*error).send();
                // The driver path is relayed before the answer is sent, so the client never gets a
                // path the relay does not yet serve.
                if (bHandsOutDriver)
                    RelayDriverOf(reply);
                sdbus::MethodReply answer = call.createReply();
                reply.copyTo(answer, true);
                answer.send();
            }
            catch (const sdbus::Error& failure)
            {
                // A caller that left the bus gets no answer, as from the server.
                ADD_FAILURE() << "not relayed: " << failure.what();
            }
        },
        std::chrono::minutes(10));
}

void RelayedKorbelHost::RelayDriverOf(sdbus::MethodReply& reply)
{
    std::uint32_t status = 0;
    sdbus::ObjectPath path;
    // Status and path are read off the reply, then it is rewound so the copy at the caller takes
    // the whole reply.
    reply >> status >> path;
    reply.rewind(true);
    // A failed lookup is not relayed, and a pooled path handed out again reuses the existing
    // relayed object.
    if (status == AS_S_OK && m_relayed.count(path) == 0)
        Relay(path, m_driverMethods);
}

void RelayedKorbelHost::OnEvent(sdbus::Message& event)
{
    // Events for paths not relayed are dropped; the match only passes AEvent signals from the
    // server connection.
    auto relayed = m_relayed.find(event.getPath());
    if (relayed == m_relayed.end())
        return;
    sdbus::Signal signal = relayed->second.object->createSignal(
        com::vosbeck::Korbel1_proxy::INTERFACE_NAME, event.getMemberName());
    event.copyTo(signal, true);
    relayed->second.object->emitSignal(signal);
}
