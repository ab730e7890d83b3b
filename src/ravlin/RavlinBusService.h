#pragma once
// CRavlinBusService: the event server object on the session bus. It exports
// com.vosbeck.Ravlin1 at /Ravlin and answers each call with the server
// object's result (a u value), the caller being the call's sender: its
// unique bus name owns what it registers, and its process id, asked of the
// bus daemon, is the process id of its registrations, whatever location it
// passes. Entries travel as blobs, read against their size; more than
// CRavlin::MAX_EVENTS of them, or one that is not sound, is E_INVALIDARG.
//
// The event loop never waits for a client: ConnectSink and DisconnectSink,
// which may wait for a sink's delivery thread inside a callback, are answered
// from a call thread once done; a client that leaves the bus loses its
// references (CServerLifetime) at once and its sources and sinks on a call
// thread. A client that leaves while one of its calls is still on a call
// thread loses what that call registered as soon as it is done.
//
// Threads: the methods run on the connection's event-loop thread; Close
// from the owner's thread, while the loop still runs: it refuses every later
// call (an error reply) and waits for the calls in progress and the call
// threads. The server object and the lifetime outlive the service; destroy
// the service after the loop has stopped.

#include "platform/bus/BusDaemon.h"
#include "platform/bus/CallThreads.h"
#include "platform/bus/ServerLifetime.h"
#include "ravlin/Ravlin.h"
#include "ravlindll/Ravlin1Adaptor.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <sdbus-c++/sdbus-c++.h>
#include <shared_mutex>
#include <string>

class CRavlinBusService : public sdbus::AdaptorInterfaces<com::vosbeck::Ravlin1_adaptor>
{
public:
    CRavlinBusService(sdbus::IConnection& connection, CRavlin& ravlin, CServerLifetime& lifetime);
    ~CRavlinBusService();
    CRavlinBusService(const CRavlinBusService&) = delete;
    CRavlinBusService& operator=(const CRavlinBusService&) = delete;

    void Close();

private:
    using BusLoc = sdbus::Struct<std::string, std::uint32_t, std::string, std::string, std::string>;
    using BusEventOptions = sdbus::Struct<std::int32_t, std::int32_t, std::int32_t>;
    using Blobs = std::vector<std::vector<std::uint8_t>>;

    // A call's pass through the gate that Close shuts.
    class Entered
    {
    public:
        explicit Entered(CRavlinBusService& service);

    private:
        std::shared_lock<std::shared_mutex> m_lock;
    };

    std::tuple<std::uint32_t, std::uint32_t>
    ConnectSource(const sdbus::ObjectPath& callback, const std::uint32_t& callbackKinds,
                  const BusLoc& location, const Blobs& events,
                  const std::vector<BusEventOptions>& eventOptions,
                  const std::uint32_t& sourceCookie) override;
    void ConnectSink(sdbus::Result<std::uint32_t, std::uint32_t>&& result,
                     sdbus::ObjectPath callback, std::uint32_t callbackKinds, BusLoc location,
                     Blobs interestedEvents, std::uint32_t sinkCookie) override;
    std::uint32_t DisconnectSource(const std::uint32_t& sourceCookie) override;
    void DisconnectSink(sdbus::Result<std::uint32_t>&& result, std::uint32_t sinkCookie) override;
    std::uint32_t SendEvent(const std::uint32_t& hrEvent, const std::string& description,
                            const std::uint64_t& timestamp,
                            const std::uint32_t& sourceCookie) override;
    std::uint32_t SendEventEC(const sdbus::Struct<std::uint32_t, std::uint32_t>& ec,
                              const std::string& description, const std::uint64_t& timestamp,
                              const std::uint32_t& sourceCookie) override;
    std::tuple<std::uint32_t, std::int32_t, std::vector<std::uint8_t>>
    GetNextEvent(const std::int32_t& eventId) override;
    std::tuple<std::uint32_t, std::int32_t, std::vector<std::uint8_t>>
    GetPreviousEvent(const std::int32_t& eventId) override;
    std::tuple<std::uint32_t, std::vector<BusLoc>, std::vector<std::uint32_t>>
    GetEventSourceLocations() override;
    std::tuple<std::uint32_t, std::vector<BusLoc>, std::vector<std::uint32_t>>
    GetEventSinkLocations() override;
    std::tuple<std::uint32_t, Blobs, std::vector<BusEventOptions>>
    GetEventSourceInfo(const std::uint32_t& cookie) override;
    std::tuple<std::uint32_t, bool, Blobs> GetEventSinkInfo(const std::uint32_t& cookie) override;
    std::uint32_t SetEventSourceInfo(const std::uint32_t& cookie, const Blobs& events,
                                     const std::vector<BusEventOptions>& eventOptions) override;
    std::uint32_t SetEventSinkInfo(const std::uint32_t& cookie,
                                   const Blobs& interestedEvents) override;
    std::uint32_t ChangeMySourceEventLevel(const std::uint32_t& sinkCookie,
                                           const std::int16_t& levelVector) override;

    using HistoryRead = HRESULT (CRavlin::*)(std::int32_t&, EventEntryPtr&);
    using Listing = HRESULT (CRavlin::*)(int&, std::vector<Loc>&, std::vector<std::uint32_t>&);
    std::tuple<std::uint32_t, std::int32_t, std::vector<std::uint8_t>>
    ReadHistory(std::int32_t eventId, HistoryRead read);
    std::tuple<std::uint32_t, std::vector<BusLoc>, std::vector<std::uint32_t>>
    List(Listing listing);

    // The calling client; with its process id when asked (nothing when the
    // bus no longer knows it).
    RavlinCaller Caller() const;
    std::optional<RavlinCaller> CallerWithProcessId();
    void OnDeparture(const std::string& client);
    // Runs a job of the client's on a call thread; refused runs when no
    // thread can be started.
    void RunFor(const std::string& client, std::function<void()> job,
                const std::function<void()>& refused);
    void Finished(const std::string& client);

    struct Busy
    {
        int jobs = 0;
        bool bGone = false; // the client left while its jobs ran
    };

    sdbus::IConnection& m_connection;
    CRavlin& m_ravlin;
    CServerLifetime& m_lifetime;
    CBusDaemon m_daemon;
    CCallThreads m_calls;
    std::shared_mutex m_gate;
    bool m_bClosed = false;
    std::mutex m_busyMutex;
    std::map<std::string, Busy> m_busy;
};
