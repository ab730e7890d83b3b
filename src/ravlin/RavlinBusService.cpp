/*
 * Serves the event server over the session bus, turning each call into the matching CRavlin call
 * under the sender's name and turning the result back into bus values. Every call first passes the
 * Entered gate, which Close shuts. ConnectSink and DisconnectSink run on call threads through
 * RunFor, which counts each client's jobs in m_busy so that a departure seen by OnDeparture can be
 * finished by Finished once the last job ends. Queries share ReadHistory and List, which take a
 * CRavlin member pointer.
 */
#include "ravlin/RavlinBusService.h"

#include "ravlin/BusEventCallbacks.h"
#include "ravlindll/RavlinBus.h"

#include <memory>

namespace
{
constexpr const char* ERROR_CLOSING = "com.vosbeck.Ravlin1.Error.Closing";

// Sends an answer from a call thread; a client that has gone no longer waits
// for it.
template <class Result, class... Values> void Answer(const Result& result, const Values&... values)
{
    // A failed reply is dropped so that it never escapes the call thread that sends it.
    try
    {
        result.returnResults(values...);
    }
    catch (const sdbus::Error&)
    {
        return;
    }
}
} // namespace

// The shared lock is held for the whole call, so Close's exclusive lock waits for it; once closed,
// the thrown sdbus::Error goes back to the client as an error reply.
CRavlinBusService::Entered::Entered(CRavlinBusService& service) : m_lock(service.m_gate)
{
    if (service.m_bClosed)
        throw sdbus::Error(ERROR_CLOSING, "The event server is ending");
}

// m_daemon reports each client that leaves the bus to OnDeparture.
CRavlinBusService::CRavlinBusService(sdbus::IConnection& connection, CRavlin& ravlin,
                                     CServerLifetime& lifetime)
    : AdaptorInterfaces(connection, ravlin_bus::OBJECT_PATH), m_connection(connection),
      m_ravlin(ravlin), m_lifetime(lifetime),
      m_daemon(connection, [this](const std::string& client) { OnDeparture(client); })
{
    // Registered last, so calls can only arrive once every member is built.
    registerAdaptor();
}

CRavlinBusService::~CRavlinBusService()
{
    unregisterAdaptor();
}

void CRavlinBusService::Close()
{
    {
        std::unique_lock lock(m_gate); // waits for the calls in progress
        m_bClosed = true;
    }
    // The gate is released before the threads are joined: a job such as DropOwner may wait for
    // delivery threads that the event loop serves, and the loop must stay free to reject new calls
    // and serve them.
    m_calls.JoinAll();
}

RavlinCaller CRavlinBusService::Caller() const
{
    // With no current message the owner is the empty string.
    const sdbus::Message* call = getObject().getCurrentlyProcessedMessage();
    return {call ? call->getSender() : std::string(), std::nullopt};
}

std::optional<RavlinCaller> CRavlinBusService::CallerWithProcessId()
{
    RavlinCaller caller = Caller();
    // A sender that the bus daemon no longer knows yields nothing, and the Connect calls answer
    // E_FAIL.
    caller.processId = m_daemon.ProcessIdOf(caller.owner);
    if (!caller.processId)
        return std::nullopt;
    return caller;
}

// Clients and call threads -------------------------------------------------------

void CRavlinBusService::OnDeparture(const std::string& client)
{
    // The shared lock keeps Close from finishing while a departure is handled, and one that
    // arrives after Close is ignored.
    std::shared_lock lock(m_gate);
    if (m_bClosed)
        return;
    m_lifetime.DropClient(client);
    {
        std::lock_guard busy(m_busyMutex);
        const auto it = m_busy.find(client);
        if (it != m_busy.end())
            it->second.bGone = true; // what its calls still register goes when they end
    }
    // Most clients that leave the bus never used the service.
    if (!m_ravlin.bHasRegistrations(client))
        return;
    // Stopping its sinks waits for their delivery threads, which the loop
    // serves: never here. Without a thread the registrations stay until the
    // server ends; their calls to the gone client fail at once.
    m_calls.bRun([this, client] { m_ravlin.DropOwner(client); });
}

// The job count is raised before the thread starts, so a departure seen while the job runs finds
// the entry and marks it gone.
void CRavlinBusService::RunFor(const std::string& client, std::function<void()> job,
                               const std::function<void()>& refused)
{
    {
        std::lock_guard lock(m_busyMutex);
        ++m_busy[client].jobs;
    }
    const bool bStarted = m_calls.bRun(
        [this, client, job = std::move(job)]
        {
            job();
            Finished(client);
        });
    // Finished runs before refused so that the count raised above is undone even when no thread
    // starts.
    if (!bStarted)
    {
        Finished(client);
        refused();
    }
}

void CRavlinBusService::Finished(const std::string& client)
{
    bool bGone = false;
    {
        std::lock_guard lock(m_busyMutex);
        const auto it = m_busy.find(client);
        // Only the client's last job goes on: with two jobs and bGone set, the first call lowers
        // the count from 2 to 1 and returns; the second lowers it to 0, erases the entry and drops
        // the owner.
        if (it == m_busy.end() || --it->second.jobs > 0)
            return;
        bGone = it->second.bGone;
        m_busy.erase(it);
    }
    if (bGone)
        m_ravlin.DropOwner(client);
}

// Registrations ------------------------------------------------------------------

std::tuple<std::uint32_t, std::uint32_t> CRavlinBusService::ConnectSource(
    const sdbus::ObjectPath& callback, const std::uint32_t& callbackKinds,
    const ravlin_bus::BusLoc& location, const Blobs& events,
    const std::vector<ravlin_bus::BusEventOptions>& eventOptions, const std::uint32_t& sourceCookie)
{
    const Entered entered(*this);
    const std::optional<RavlinCaller> caller = CallerWithProcessId();
    // The cookie passed in is sent back unchanged on every refusal.
    if (!caller)
        return {E_FAIL, sourceCookie};
    std::vector<EventEntryPtr> entries;
    // Both the entries and their options are checked against MAX_EVENTS before anything is
    // registered.
    if (!ravlin_bus::bFromBlobs(events, CRavlin::MAX_EVENTS, entries) ||
        eventOptions.size() > CRavlin::MAX_EVENTS)
        return {E_INVALIDARG, sourceCookie};
    std::uint32_t cookie = sourceCookie;
    const HRESULT hr = m_ravlin.ConnectSource(
        *caller,
        bus_event_callbacks::MakeSource(m_connection, caller->owner, callback, callbackKinds),
        ravlin_bus::FromBus(location), entries, ravlin_bus::FromBus(eventOptions), cookie);
    return {hr, cookie};
}

void CRavlinBusService::ConnectSink(sdbus::Result<std::uint32_t, std::uint32_t>&& result,
                                    sdbus::ObjectPath callback, std::uint32_t callbackKinds,
                                    ravlin_bus::BusLoc location, Blobs interestedEvents,
                                    std::uint32_t sinkCookie)
{
    // The caller is read here on the loop thread, where the current message is known, and is
    // captured by value for the call thread.
    const Entered entered(*this);
    const std::optional<RavlinCaller> caller = CallerWithProcessId();
    if (!caller)
        return Answer(result, E_FAIL, sinkCookie);
    std::vector<EventEntryPtr> entries;
    if (!ravlin_bus::bFromBlobs(interestedEvents, CRavlin::MAX_EVENTS, entries))
        return Answer(result, E_INVALIDARG, sinkCookie);
    auto sink = bus_event_callbacks::MakeSink(m_connection, caller->owner, callback, callbackKinds);
    // A flag bit of callbackKinds asks that the owner's own events skip this sink.
    const bool bServedByOwner = (callbackKinds & ravlin_bus::SINK_SERVED_BY_OWNER) != 0;
    // The reply is shared, so the job and the refusal path both answer through the same result.
    auto answer = std::make_shared<sdbus::Result<std::uint32_t, std::uint32_t>>(std::move(result));
    RunFor(
        caller->owner,
        [this, answer, caller = *caller, sink, at = ravlin_bus::FromBus(location), entries,
         sinkCookie, bServedByOwner]
        {
            std::uint32_t cookie = sinkCookie;
            const HRESULT hr =
                m_ravlin.ConnectSink(caller, sink, at, entries, cookie, bServedByOwner);
            Answer(*answer, hr, cookie);
        },
        [&answer, sinkCookie] { Answer(*answer, EVS_E_THREAD, sinkCookie); });
}

std::uint32_t CRavlinBusService::DisconnectSource(const std::uint32_t& sourceCookie)
{
    const Entered entered(*this);
    return m_ravlin.DisconnectSource(Caller(), sourceCookie);
}

void CRavlinBusService::DisconnectSink(sdbus::Result<std::uint32_t>&& result,
                                       std::uint32_t sinkCookie)
{
    const Entered entered(*this);
    // The caller is taken on the loop thread for the same reason as in ConnectSink.
    const RavlinCaller caller = Caller();
    auto answer = std::make_shared<sdbus::Result<std::uint32_t>>(std::move(result));
    RunFor(
        caller.owner,
        [this, answer, caller, sinkCookie]
        { Answer(*answer, m_ravlin.DisconnectSink(caller, sinkCookie)); },
        [&answer] { Answer(*answer, EVS_E_THREAD); });
}

std::uint32_t
CRavlinBusService::SetEventSourceInfo(const std::uint32_t& cookie, const Blobs& events,
                                      const std::vector<ravlin_bus::BusEventOptions>& eventOptions)
{
    const Entered entered(*this);
    std::vector<EventEntryPtr> entries;
    if (!ravlin_bus::bFromBlobs(events, CRavlin::MAX_EVENTS, entries) ||
        eventOptions.size() > CRavlin::MAX_EVENTS)
        return E_INVALIDARG;
    return m_ravlin.SetEventSourceInfo(Caller(), cookie, entries,
                                       ravlin_bus::FromBus(eventOptions));
}

std::uint32_t CRavlinBusService::SetEventSinkInfo(const std::uint32_t& cookie,
                                                  const Blobs& interestedEvents)
{
    const Entered entered(*this);
    std::vector<EventEntryPtr> entries;
    if (!ravlin_bus::bFromBlobs(interestedEvents, CRavlin::MAX_EVENTS, entries))
        return E_INVALIDARG;
    return m_ravlin.SetEventSinkInfo(Caller(), cookie, entries);
}

std::uint32_t CRavlinBusService::ChangeMySourceEventLevel(const std::uint32_t& sinkCookie,
                                                          const std::int16_t& levelVector)
{
    const Entered entered(*this);
    return m_ravlin.ChangeMySourceEventLevel(Caller(), sinkCookie, levelVector);
}

// Events and history --------------------------------------------------------------

std::uint32_t CRavlinBusService::SendEvent(const std::uint32_t& hrEvent,
                                           const std::string& description,
                                           const std::uint64_t& timestamp,
                                           const std::uint32_t& sourceCookie)
{
    const Entered entered(*this);
    // The u32 hrEvent goes to CRavlin as the event's HRESULT, and the u64 timestamp as its
    // FileTime.
    return m_ravlin.SendEvent(Caller(), hrEvent, description, timestamp, sourceCookie);
}

std::uint32_t CRavlinBusService::SendEventEC(const sdbus::Struct<std::uint32_t, std::uint32_t>& ec,
                                             const std::string& description,
                                             const std::uint64_t& timestamp,
                                             const std::uint32_t& sourceCookie)
{
    const Entered entered(*this);
    // The two fields of the bus struct become the EventCode in that order.
    return m_ravlin.SendEventEC(Caller(), {ec.get<0>(), ec.get<1>()}, description, timestamp,
                                sourceCookie);
}

std::tuple<std::uint32_t, std::int32_t, std::vector<std::uint8_t>>
CRavlinBusService::GetNextEvent(const std::int32_t& eventId)
{
    const Entered entered(*this);
    return ReadHistory(eventId, &CRavlin::GetNextEvent);
}

std::tuple<std::uint32_t, std::int32_t, std::vector<std::uint8_t>>
CRavlinBusService::GetPreviousEvent(const std::int32_t& eventId)
{
    const Entered entered(*this);
    return ReadHistory(eventId, &CRavlin::GetPreviousEvent);
}

std::tuple<std::uint32_t, std::int32_t, std::vector<std::uint8_t>>
CRavlinBusService::ReadHistory(std::int32_t eventId, HistoryRead read)
{
    EventEntryPtr entry;
    // eventId is a by-value copy that the read moves on; that new id is what goes back to the
    // client.
    const HRESULT hr = (m_ravlin.*read)(eventId, entry);
    // The entry's blob is sent only on S_OK; every other result carries an empty blob.
    return {hr, eventId, hr == S_OK ? entry->GetPersistentObject() : ravlin_bus::Blob()};
}

// Queries ------------------------------------------------------------------------

std::tuple<std::uint32_t, std::vector<CRavlinBusService::BusLoc>, std::vector<std::uint32_t>>
CRavlinBusService::GetEventSourceLocations()
{
    const Entered entered(*this);
    return List(&CRavlin::GetEventSourceLocations);
}

std::tuple<std::uint32_t, std::vector<CRavlinBusService::BusLoc>, std::vector<std::uint32_t>>
CRavlinBusService::GetEventSinkLocations()
{
    const Entered entered(*this);
    return List(&CRavlin::GetEventSinkLocations);
}

std::tuple<std::uint32_t, std::vector<CRavlinBusService::BusLoc>, std::vector<std::uint32_t>>
CRavlinBusService::List(Listing listing)
{
    int count = 0;
    std::vector<Loc> locations;
    std::vector<std::uint32_t> cookies;
    // The count CRavlin gives is dropped; the client reads the number of entries from the lists
    // themselves.
    const HRESULT hr = (m_ravlin.*listing)(count, locations, cookies);
    return {hr, ravlin_bus::ToBus(locations), cookies};
}

std::tuple<std::uint32_t, CRavlinBusService::Blobs, std::vector<CRavlinBusService::BusEventOptions>>
CRavlinBusService::GetEventSourceInfo(const std::uint32_t& cookie)
{
    const Entered entered(*this);
    int count = 0;
    std::vector<EventEntryPtr> events;
    std::vector<EventSpec> eventOptions;
    const HRESULT hr = m_ravlin.GetEventSourceInfo(cookie, count, events, eventOptions);
    Blobs blobs;
    ravlin_bus::bToBlobs(events, blobs);
    // Blobs and options are converted whatever hr is, so a failed lookup sends whatever CRavlin
    // left in the lists.
    return {hr, blobs, ravlin_bus::ToBus(eventOptions)};
}

std::tuple<std::uint32_t, bool, CRavlinBusService::Blobs>
CRavlinBusService::GetEventSinkInfo(const std::uint32_t& cookie)
{
    const Entered entered(*this);
    constexpr int UNKNOWN = -1; // left as it is for an unknown cookie
    int count = UNKNOWN;
    std::vector<EventEntryPtr> events;
    const HRESULT hr = m_ravlin.GetEventSinkInfo(cookie, count, events);
    Blobs blobs;
    ravlin_bus::bToBlobs(events, blobs);
    // The bool tells the client whether CRavlin filled in the count, that is, whether it found the
    // cookie.
    return {hr, count != UNKNOWN, blobs};
}
