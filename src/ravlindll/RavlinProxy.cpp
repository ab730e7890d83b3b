/*
 * Forwards each IRavlin call to the event server as a bus method call through ServerProxy, and
 * OverTheBus turns bus failures into EVS_E_NOSERVER. Create runs Connect, which opens the session
 * connection, starts its loop thread and takes the server hold, and only then builds the proxy on
 * the held server's unique name. Sinks and sources with callbacks are exported at paths from
 * NextPath and kept in m_sinks and m_sources under m_exportMutex, keyed by the cookie the server
 * returns. Tables change only after the bus call returns, and objects taken out of a table are
 * destroyed after the mutex is released.
 */
#include "ravlindll/RavlinProxy.h"

#include "ravlindll/Ravlin1Proxy.h"
#include "ravlindll/RavlinBus.h"

#include <new>
#include <system_error>
#include <utility>

// Generated Ravlin1 client bound to one server name at OBJECT_PATH on the proxy's own connection.
class CRavlinProxy::ServerProxy : public sdbus::ProxyInterfaces<com::vosbeck::Ravlin1_proxy>
{
public:
    ServerProxy(sdbus::IConnection& connection, std::string server)
        : ProxyInterfaces(connection, std::move(server), ravlin_bus::OBJECT_PATH)
    {
        // sdbus-c++ expects registerProxy at the end of the constructor and unregisterProxy in the
        // destructor, so handlers are attached only to a fully built object and detached before it
        // is torn down.
        registerProxy();
    }
    ~ServerProxy() { unregisterProxy(); }

    // Lets PostEventEC build a raw method call on the same underlying proxy.
    sdbus::IProxy& Proxy() { return getProxy(); }
};

namespace
{
// Runs a call; a bus that fails it means the server cannot be reached.
template <class Call> HRESULT OverTheBus(Call call)
{
    // Only sdbus::Error and std::bad_alloc are mapped; any other exception leaves the call. The
    // call's own HRESULT, server results included, passes through unchanged.
    try
    {
        return call();
    }
    catch (const sdbus::Error&)
    {
        return EVS_E_NOSERVER;
    }
    catch (const std::bad_alloc&)
    {
        return EVS_E_OUTOFMEMORY;
    }
}

// The callback kinds a sink offers.
std::uint32_t SinkKinds(const IVrexUnknown* sink)
{
    std::uint32_t kinds = 0;
    // A sink deriving from both interfaces gets both bits; one deriving from neither gives 0, and
    // ConnectSink then registers it without a callback path.
    if (dynamic_cast<const IVrexEventSinkEC*>(sink))
        kinds |= ravlin_bus::SINK_EVENT_CODE;
    if (dynamic_cast<const IVrexEventSink*>(sink))
        kinds |= ravlin_bus::SINK_EVENT_ENTRY;
    return kinds;
}
} // namespace

CRavlinProxy::CRavlinProxy(bool bServesOwnSinks) : m_bServesOwnSinks(bServesOwnSinks) {}

// proxy is assigned only on success, so on failure the caller's pointer keeps its old value; the
// half-connected object is destroyed by made, and the destructor checks m_loop for the members
// Connect never reached.
HRESULT CRavlinProxy::Create(std::unique_ptr<CRavlinProxy>& proxy, bool bServesOwnSinks)
{
    try
    {
        std::unique_ptr<CRavlinProxy> made(new CRavlinProxy(bServesOwnSinks));
        made->Connect();
        proxy = std::move(made);
        return S_OK;
    }
    catch (const sdbus::Error&)
    {
        return EVS_E_NOSERVER;
    }
    catch (const std::system_error&)
    {
        // A std::system_error thrown anywhere in Connect is reported the same way as a bus error.
        return EVS_E_NOSERVER;
    }
}

// The loop thread is started before the hold and the proxy are built on the connection, and the
// proxy is bound to the unique name the hold reports rather than to SERVICE_NAME, so every later
// call reaches that one instance.
void CRavlinProxy::Connect()
{
    m_connection = sdbus::createSessionBusConnection();
    m_loop = std::make_unique<CBusLoopThread>(*m_connection);
    m_hold = std::make_unique<CServerHold>(*m_connection, ravlin_bus::SERVICE_NAME,
                                           ravlin_bus::OBJECT_PATH);
    m_server = std::make_unique<ServerProxy>(*m_connection, m_hold->ServerName());
}

CRavlinProxy::~CRavlinProxy()
{
    m_hold.reset(); // the release still needs the loop
    // m_stop is what the sinks' delivery threads see through StopEvent; it is set before the loop
    // stops and before the call threads are joined.
    m_stop.Set();
    if (m_loop)
        m_loop->Stop();
    // Call threads that were handed to source objects are joined before those objects are cleared
    // below.
    m_calls.JoinAll();
    // The tables are emptied without the mutex, after the loop and the call threads have been
    // stopped.
    for (auto& [cookie, sink] : m_sinks)
        Retire(std::move(sink));
    m_sinks.clear();
    m_sources.clear();
    m_server.reset();
    m_connection.reset(); // the server drops what this client registered
}

const std::string& CRavlinProxy::ServerName() const
{
    return m_hold->ServerName();
}

std::string CRavlinProxy::ClientName() const
{
    return m_connection->getUniqueName();
}

// Example: the first sink gets OBJECT_PATH + "/Sink/1", and a source connected next gets
// OBJECT_PATH + "/Source/2". One counter serves both kinds, so one proxy never hands out the same
// path twice.
std::string CRavlinProxy::NextPath(const char* kind)
{
    std::lock_guard lock(m_exportMutex);
    return std::string(ravlin_bus::OBJECT_PATH) + "/" + kind + "/" + std::to_string(m_nextPath++);
}

// Because the sink is taken by value, both parts are released when Retire returns. The exported
// object is dropped before StopDelivery, which releases its share of the delivery entry first.
void CRavlinProxy::Retire(ExportedSink sink)
{
    sink.object.reset();
    if (sink.delivery)
        sink.delivery->StopDelivery();
}

// Registrations --------------------------------------------------------------

HRESULT CRavlinProxy::ConnectSource(std::shared_ptr<IVrexEventSource> source, const Loc& location,
                                    const std::vector<EventEntryPtr>& events,
                                    const std::vector<EventSpec>& eventOptions,
                                    std::uint32_t& sourceCookie)
{
    std::unique_ptr<CSourceCallbackObject> object; // unexported after the lock when not kept
    const HRESULT hr = OverTheBus(
        [&]
        {
            std::vector<ravlin_bus::Blob> blobs;
            // Events that cannot be serialized fail the call with E_INVALIDARG before any export
            // or bus traffic.
            if (!ravlin_bus::bToBlobs(events, blobs))
                return E_INVALIDARG;
            // Without a source, the server is given NO_CALLBACK and kinds 0, and nothing is
            // exported.
            std::string path = ravlin_bus::NO_CALLBACK;
            std::uint32_t kinds = 0;
            if (source)
            {
                path = NextPath("Source");
                kinds = ravlin_bus::SOURCE_LEVEL_CHANGED;
                object = std::make_unique<CSourceCallbackObject>(*m_connection, path, ServerName(),
                                                                 std::move(source), m_calls);
            }
            // sourceCookie is sent as given and then overwritten with the cookie the server
            // returns; the server's result is passed back as is.
            const auto [result, cookie] =
                m_server->ConnectSource(sdbus::ObjectPath(path), kinds, ravlin_bus::ToBus(location),
                                        blobs, ravlin_bus::ToBus(eventOptions), sourceCookie);
            sourceCookie = cookie;
            return static_cast<HRESULT>(result);
        });
    if (hr == S_OK)
    {
        std::lock_guard lock(m_exportMutex);
        std::swap(m_sources[sourceCookie], object); // the replaced source's object goes
        // operator[] creates an empty slot for a new cookie, and a registration without a callback
        // leaves it empty after the swap, so the slot is erased. The object swapped out (an
        // earlier registration under the same cookie, or nullptr) is destroyed on return, after
        // the lock is released. On failure, the newly built object is destroyed the same way.
        if (!m_sources[sourceCookie])
            m_sources.erase(sourceCookie);
    }
    return hr;
}

HRESULT CRavlinProxy::ConnectSink(std::shared_ptr<IVrexUnknown> sink, const Loc& location,
                                  const std::vector<EventEntryPtr>& interestedEvents,
                                  std::uint32_t& sinkCookie)
{
    ExportedSink exported;
    bool bRegistered = false;
    const HRESULT hr = OverTheBus(
        [&]
        {
            std::vector<ravlin_bus::Blob> blobs;
            if (!ravlin_bus::bToBlobs(interestedEvents, blobs))
                return E_INVALIDARG;
            std::uint32_t kinds = SinkKinds(sink.get());
            std::string path = ravlin_bus::NO_CALLBACK;
            if (kinds != 0)
            {
                exported.delivery = std::make_shared<CVrexSinkMapEntry>();
                // The delivery entry is initialised and its thread started before any path is
                // made, so the server is never given a path whose delivery has not started.
                if (!exported.delivery->bInit(std::move(sink), location, {}))
                    return EVS_E_SINKINIT;
                if (!exported.delivery->bStartDelivery(*this))
                    return EVS_E_THREAD;
                path = NextPath("Sink");
                exported.object = std::make_unique<CSinkCallbackObject>(
                    *m_connection, path, ServerName(), exported.delivery);
            }
            // Companion mode adds SINK_SERVED_BY_OWNER even to sinks that have no callbacks.
            if (m_bServesOwnSinks)
                kinds |= ravlin_bus::SINK_SERVED_BY_OWNER;
            const auto [result, cookie] = m_server->ConnectSink(
                sdbus::ObjectPath(path), kinds, ravlin_bus::ToBus(location), blobs, sinkCookie);
            sinkCookie = cookie;
            // EVS_E_THREAD: registered without a delivery thread at the server.
            bRegistered = result == S_OK || result == EVS_E_THREAD;
            return static_cast<HRESULT>(result);
        });
    if (bRegistered)
    {
        std::lock_guard lock(m_exportMutex);
        std::swap(m_sinks[sinkCookie], exported); // the replaced sink's retires below
        // A sink registered without callbacks has no object and is not kept in the table.
        if (!m_sinks[sinkCookie].object)
            m_sinks.erase(sinkCookie);
    }
    // Runs outside the lock on whatever is left in exported: the earlier sink under this cookie,
    // the new one when the server did not register it, or an empty entry.
    Retire(std::move(exported));
    return hr;
}

HRESULT CRavlinProxy::DisconnectSource(std::uint32_t sourceCookie)
{
    // The local entry is removed whatever the server answers, EVS_E_NOSERVER included, so an
    // unreachable server still unexports the source here. object is destroyed only after the
    // lock's scope ends.
    const HRESULT hr = OverTheBus([&] { return m_server->DisconnectSource(sourceCookie); });
    std::unique_ptr<CSourceCallbackObject> object;
    {
        std::lock_guard lock(m_exportMutex);
        const auto it = m_sources.find(sourceCookie);
        if (it != m_sources.end())
        {
            object = std::move(it->second);
            m_sources.erase(it);
        }
    }
    return hr;
}

HRESULT CRavlinProxy::DisconnectSink(std::uint32_t sinkCookie)
{
    // As in DisconnectSource, the local entry goes whatever the server answers, and the sink is
    // retired after the mutex is released.
    const HRESULT hr = OverTheBus([&] { return m_server->DisconnectSink(sinkCookie); });
    ExportedSink exported;
    {
        std::lock_guard lock(m_exportMutex);
        const auto it = m_sinks.find(sinkCookie);
        if (it != m_sinks.end())
        {
            exported = std::move(it->second);
            m_sinks.erase(it);
        }
    }
    Retire(std::move(exported));
    return hr;
}

// Events and history -----------------------------------------------------------

HRESULT CRavlinProxy::SendEvent(HRESULT hrEvent, const std::string& description, FileTime timeStamp,
                                std::uint32_t sourceCookie)
{
    return OverTheBus(
        [&] { return m_server->SendEvent(hrEvent, description, timeStamp, sourceCookie); });
}

HRESULT CRavlinProxy::SendEventEC(EventCode code, const std::string& description,
                                  FileTime timeStamp, std::uint32_t sourceCookie)
{
    return OverTheBus(
        [&]
        {
            // ECselect and ECcode travel together as one BusCode argument.
            return m_server->SendEventEC(ravlin_bus::BusCode(code.ECselect, code.ECcode),
                                         description, timeStamp, sourceCookie);
        });
}

HRESULT CRavlinProxy::PostEventEC(EventCode code, const std::string& description,
                                  FileTime timeStamp, std::uint32_t sourceCookie, bool bAwait)
{
    return OverTheBus(
        [&]
        {
            // Builds the same SendEventEC call by hand, with the same argument order, so that the
            // reply can be dropped.
            sdbus::IProxy& proxy = m_server->Proxy();
            sdbus::MethodCall call =
                proxy.createMethodCall(com::vosbeck::Ravlin1_proxy::INTERFACE_NAME, "SendEventEC");
            call << ravlin_bus::BusCode(code.ECselect, code.ECcode) << description << timeStamp
                 << sourceCookie;
            if (!bAwait)
            {
                // With no reply expected, callMethod returns once the message is sent, so S_OK
                // means only that it went out.
                call.dontExpectReply();
                proxy.callMethod(call);
                return S_OK;
            }
            sdbus::MethodReply reply = proxy.callMethod(call);
            // E_FAIL is only the starting value; reply >> result overwrites it with the server's
            // uint32 result.
            std::uint32_t result = E_FAIL;
            reply >> result;
            return static_cast<HRESULT>(result);
        });
}

namespace
{
// Takes a history answer: the entry read from its blob and the next id.
template <class Answer>
HRESULT TakeHistory(const Answer& answer, std::int32_t& eventId, EventEntryPtr& entry)
{
    // eventId and entry are written only when the server succeeds and the blob parses; otherwise
    // both keep the caller's values. A blob that does not parse gives EVS_E_CREATEEVENT.
    const auto& [result, nextId, blob] = answer;
    if (result != S_OK)
        return static_cast<HRESULT>(result);
    EventEntryPtr read = ravlin_bus::FromBlob(blob);
    if (!read)
        return EVS_E_CREATEEVENT;
    eventId = nextId;
    entry = std::move(read);
    return S_OK;
}
} // namespace

HRESULT CRavlinProxy::GetNextEvent(std::int32_t& eventId, EventEntryPtr& entry)
{
    // eventId is both the position asked for and, on success, the id the server returns for the
    // next step.
    return OverTheBus([&] { return TakeHistory(m_server->GetNextEvent(eventId), eventId, entry); });
}

HRESULT CRavlinProxy::GetPreviousEvent(std::int32_t& eventId, EventEntryPtr& entry)
{
    return OverTheBus([&]
                      { return TakeHistory(m_server->GetPreviousEvent(eventId), eventId, entry); });
}

// Queries ----------------------------------------------------------------------

namespace
{
template <class Answer>
HRESULT TakeLocations(const Answer& answer, int& count, std::vector<Loc>& locations,
                      std::vector<std::uint32_t>& cookies)
{
    // found and foundCookies are parallel, with the i-th cookie belonging to the i-th location. A
    // length mismatch is therefore rejected with E_FAIL before any output is written, and count is
    // the number of cookies.
    const auto& [result, found, foundCookies] = answer;
    if (result != S_OK)
        return static_cast<HRESULT>(result);
    if (found.size() != foundCookies.size())
        return E_FAIL;
    locations = ravlin_bus::FromBus(found);
    cookies = foundCookies;
    count = static_cast<int>(cookies.size());
    return S_OK;
}
} // namespace

HRESULT CRavlinProxy::GetEventSourceLocations(int& numSources, std::vector<Loc>& locations,
                                              std::vector<std::uint32_t>& cookies)
{
    return OverTheBus(
        [&] {
            return TakeLocations(m_server->GetEventSourceLocations(), numSources, locations,
                                 cookies);
        });
}

HRESULT CRavlinProxy::GetEventSinkLocations(int& numSinks, std::vector<Loc>& locations,
                                            std::vector<std::uint32_t>& cookies)
{
    return OverTheBus(
        [&]
        { return TakeLocations(m_server->GetEventSinkLocations(), numSinks, locations, cookies); });
}

HRESULT CRavlinProxy::GetEventSourceInfo(std::uint32_t cookie, int& numEvents,
                                         std::vector<EventEntryPtr>& events,
                                         std::vector<EventSpec>& eventOptions)
{
    return OverTheBus(
        [&]
        {
            const auto [result, blobs, found] = m_server->GetEventSourceInfo(cookie);
            if (result != S_OK)
                return static_cast<HRESULT>(result);
            std::vector<EventEntryPtr> read;
            // Every blob must parse; one that fails gives EVS_E_CREATEEVENT and leaves all outputs
            // unchanged.
            if (!ravlin_bus::bFromBlobs(blobs, blobs.size(), read))
                return EVS_E_CREATEEVENT;
            numEvents = static_cast<int>(read.size());
            events = std::move(read);
            eventOptions = ravlin_bus::FromBus(found);
            return S_OK;
        });
}

HRESULT CRavlinProxy::GetEventSinkInfo(std::uint32_t cookie, int& numInterestedEvents,
                                       std::vector<EventEntryPtr>& interestedEvents)
{
    return OverTheBus(
        [&]
        {
            const auto [result, bKnown, blobs] = m_server->GetEventSinkInfo(cookie);
            // A cookie that the server reports as unknown, with S_OK, returns S_OK and leaves
            // numInterestedEvents and interestedEvents untouched.
            if (result != S_OK || !bKnown)
                return static_cast<HRESULT>(result);
            std::vector<EventEntryPtr> read;
            if (!ravlin_bus::bFromBlobs(blobs, blobs.size(), read))
                return EVS_E_CREATEEVENT;
            numInterestedEvents = static_cast<int>(read.size());
            interestedEvents = std::move(read);
            return S_OK;
        });
}

HRESULT CRavlinProxy::SetEventSourceInfo(std::uint32_t cookie,
                                         const std::vector<EventEntryPtr>& events,
                                         const std::vector<EventSpec>& eventOptions)
{
    return OverTheBus(
        [&]
        {
            std::vector<ravlin_bus::Blob> blobs;
            // Same serialization check as ConnectSource: nothing is sent when an event cannot
            // become a blob.
            if (!ravlin_bus::bToBlobs(events, blobs))
                return E_INVALIDARG;
            return static_cast<HRESULT>(
                m_server->SetEventSourceInfo(cookie, blobs, ravlin_bus::ToBus(eventOptions)));
        });
}

HRESULT CRavlinProxy::SetEventSinkInfo(std::uint32_t cookie,
                                       const std::vector<EventEntryPtr>& interestedEvents)
{
    return OverTheBus(
        [&]
        {
            std::vector<ravlin_bus::Blob> blobs;
            if (!ravlin_bus::bToBlobs(interestedEvents, blobs))
                return E_INVALIDARG;
            return static_cast<HRESULT>(m_server->SetEventSinkInfo(cookie, blobs));
        });
}

HRESULT CRavlinProxy::ChangeMySourceEventLevel(std::uint32_t sinkCookie, std::int16_t levelVector)
{
    // sinkCookie and levelVector go to the server unchanged, and its result comes back as is.
    return OverTheBus([&] { return m_server->ChangeMySourceEventLevel(sinkCookie, levelVector); });
}
