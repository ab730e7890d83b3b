/*
 * Implements the companion. Create builds an instance and runs SetUp, which opens the server proxy
 * and then starts the forwarding thread. Connections go to the server first and are mirrored
 * afterwards into m_sources or m_sinks. Queue and DisconnectSource append to m_forwarding while
 * holding m_lock and then m_forwardLock, and set m_work. ForwardingThread wakes on m_work or
 * m_stop and calls Drain, which pops items one at a time and passes them to the server. Queries
 * are passed to the server. The destructor stops and joins the forwarder before it empties the
 * tables and stops the local sinks.
 */
#include "ravlindll/RavlinDLL.h"

#include <array>
#include <chrono>
#include <new>
#include <system_error>
#include <utility>

// Shared by every companion in the process; the code here only ever sets it, never clears it.
std::atomic<bool> CRavlinDLL::s_bProcessFailed{false};

namespace
{
// The forwarding thread waits without a time limit; the wait is renewed.
constexpr auto FOREVER = std::chrono::hours(1);

bool bHasCallback(const IVrexUnknown* sink)
{
    // A null sink fails both casts, so ConnectSink refuses it with EVS_E_SINKINTERFACE.
    return dynamic_cast<const IVrexEventSinkEC*>(sink) || dynamic_cast<const IVrexEventSink*>(sink);
}
} // namespace

HRESULT CRavlinDLL::Create(std::unique_ptr<CRavlinDLL>& companion)
{
    // Built with new because the constructor is private to the class.
    std::unique_ptr<CRavlinDLL> made(new CRavlinDLL());
    const HRESULT hr = made->SetUp();
    if (hr != S_OK)
    {
        // Any SetUp failure marks the whole process failed; the partly set-up object is destroyed,
        // and its destructor joins a forwarder that may already have started.
        s_bProcessFailed = true;
        return hr;
    }
    // The caller's pointer is only assigned on success and stays as it was on failure.
    companion = std::move(made);
    return S_OK;
}

HRESULT CRavlinDLL::SetUp()
{
    if (CRavlinProxy::Create(m_server, true) != S_OK)
        return EVS_E_NOSERVER;
    try
    {
        // Started only after m_server is set, because Drain calls through m_server.
        m_forwarder = std::thread([this] { ForwardingThread(); });
    }
    catch (const std::system_error&)
    {
        return EVS_E_FORWARDTHREAD;
    }
    // The flag may have been set by another companion meanwhile; E_FAIL then makes Create discard
    // this one.
    return s_bProcessFailed ? E_FAIL : S_OK;
}

CRavlinDLL::~CRavlinDLL()
{
    // The forwarder must be joined before the tables are cleared: its last Drain still takes
    // m_lock and looks up m_disconnecting.
    m_stop.Set(); // also ends the local delivery threads
    if (m_forwarder.joinable())
        m_forwarder.join();
    // Sinks are moved out under the lock and stopped after it is released, because StopDelivery
    // waits for their delivery threads.
    std::map<std::uint32_t, std::shared_ptr<CVrexSinkMapEntry>> sinks;
    {
        std::lock_guard lock(m_lock);
        sinks.swap(m_sinks);
        m_sources.clear();
        m_disconnecting.clear();
    }
    for (auto& [cookie, sink] : sinks)
        sink->StopDelivery();
    // Released last, once no thread can still call the server.
    m_server.reset();
}

Loc CRavlinDLL::Here(const Loc& location)
{
    Loc here = location;
    here.hostName = VrexEventEntry::ProcessHostName();
    here.processId = VrexEventEntry::ProcessId();
    return here;
}

// Registrations --------------------------------------------------------------

HRESULT CRavlinDLL::ConnectSource(std::shared_ptr<IVrexEventSource> source, const Loc& location,
                                  const std::vector<EventEntryPtr>& events,
                                  const std::vector<EventSpec>& eventOptions,
                                  std::uint32_t& sourceCookie)
{
    const Loc here = Here(location);
    // The server is given the rewritten location, so the server and the local table hold the same
    // host and process id.
    const HRESULT hr = m_server->ConnectSource(source, here, events, eventOptions, sourceCookie);
    if (hr != S_OK)
        return hr; // only what the server registered is mirrored here
    try
    {
        auto entry = std::make_shared<CVrexSourceMapEntry>();
        // The source pointer is moved in only here, after the server call has used it.
        if (!entry->bInit(std::move(source), here, events, eventOptions))
            return EVS_E_SOURCEINIT;
        std::shared_ptr<CVrexSourceMapEntry> replaced; // freed after the lock
        std::lock_guard lock(m_lock);
        // operator[] adds a new cookie or replaces the entry of one the server reused for a
        // reconnection.
        replaced = std::exchange(m_sources[sourceCookie], std::move(entry));
        return hr;
    }
    catch (const std::bad_alloc&)
    {
        return EVS_E_OUTOFMEMORY;
    }
}

HRESULT CRavlinDLL::ConnectSink(std::shared_ptr<IVrexUnknown> sink, const Loc& location,
                                const std::vector<EventEntryPtr>& interestedEvents,
                                std::uint32_t& sinkCookie)
{
    if (!bHasCallback(sink.get()))
        return EVS_E_SINKINTERFACE;
    const Loc here = Here(location);
    const HRESULT hr = m_server->ConnectSink(sink, here, interestedEvents, sinkCookie);
    // EVS_E_THREAD still counts as registered at the server, so the sink is mirrored locally and
    // that code is returned at the end.
    if (hr != S_OK && hr != EVS_E_THREAD)
        return hr; // not registered at the server
    std::shared_ptr<CVrexSinkMapEntry> replaced;
    try
    {
        auto entry = std::make_shared<CVrexSinkMapEntry>();
        if (!entry->bInit(std::move(sink), here, interestedEvents))
            return EVS_E_SINKINIT;
        // Every entry reaches m_sinks only after its delivery thread has started, so Queue never
        // pushes to an entry with no thread.
        if (!entry->bStartDelivery(*this))
            return EVS_E_THREAD;
        std::lock_guard lock(m_lock);
        replaced = std::exchange(m_sinks[sinkCookie], std::move(entry));
    }
    catch (const std::bad_alloc&)
    {
        return EVS_E_OUTOFMEMORY;
    }
    // Stopped outside the lock, since stopping waits for the old entry's delivery thread.
    if (replaced)
        replaced->StopDelivery();
    return hr;
}

HRESULT CRavlinDLL::DisconnectSource(std::uint32_t sourceCookie)
{
    try
    {
        std::shared_ptr<VrexEventEntry> marker;
        try
        {
            // Failing to allocate the marker marks the process failed, as in Queue.
            marker = std::make_shared<VrexEventEntry>();
        }
        catch (const std::bad_alloc&)
        {
            s_bProcessFailed = true;
            return EVS_E_DLLENTRYCREATE;
        }
        marker->SetEventCode(DISCONNECT_MARKER);
        // From now on the cookie is refused to new events, as the caller
        // has been told the source is gone; the events queued before it
        // still go out ahead of the disconnection.
        std::lock_guard lock(m_lock);
        std::lock_guard forwardLock(m_forwardLock);
        // The marker is queued even for a cookie unknown here, so the server is still asked to
        // disconnect it. Queuing and removing happen under m_lock, so no Queue call can slip an
        // event in between.
        m_forwarding.push_back({std::move(marker), sourceCookie, true});
        if (const auto it = m_sources.find(sourceCookie); it != m_sources.end())
        {
            // A second DisconnectSource for the same cookie finds nothing here but still queues
            // another marker.
            m_disconnecting[sourceCookie] = std::move(it->second);
            m_sources.erase(it);
        }
    }
    catch (const std::bad_alloc&)
    {
        return EVS_E_FORWARDQUEUE;
    }
    // Returns S_OK before the server has heard of the disconnection.
    m_work.Set();
    return S_OK;
}

HRESULT CRavlinDLL::DisconnectSink(std::uint32_t sinkCookie)
{
    // The server is asked first. A cookie unknown locally then gives EVS_E_BADSINKCOOKIE, whatever
    // the server answered.
    const HRESULT hr = m_server->DisconnectSink(sinkCookie);
    std::shared_ptr<CVrexSinkMapEntry> removed;
    {
        std::lock_guard lock(m_lock);
        const auto it = m_sinks.find(sinkCookie);
        if (it == m_sinks.end())
            return EVS_E_BADSINKCOOKIE;
        removed = std::move(it->second);
        m_sinks.erase(it);
    }
    // Done outside the lock; this is what makes DisconnectSink wait for the delivery thread to
    // end.
    removed->StopDelivery();
    return hr;
}

// Events -------------------------------------------------------------------------

HRESULT CRavlinDLL::SendEvent(HRESULT hrEvent, const std::string& description, FileTime,
                              std::uint32_t sourceCookie)
{
    if (s_bProcessFailed)
        return E_FAIL;
    // For example, hrEvent 0x80004005 gives ECselect 0x8007FE05 and ECcode 0x80004005. The time
    // stamp argument is dropped.
    return Queue({hrEvent | 0x0007FE00u, hrEvent}, description, sourceCookie);
}

HRESULT CRavlinDLL::SendEventEC(EventCode code, const std::string& description, FileTime,
                                std::uint32_t sourceCookie)
{
    if (s_bProcessFailed)
        return E_FAIL;
    return Queue(code, description, sourceCookie);
}

HRESULT CRavlinDLL::Queue(EventCode code, const std::string& description,
                          std::uint32_t sourceCookie)
{
    std::shared_ptr<VrexEventEntry> entry;
    try
    {
        // The description copy can throw bad_alloc, so it sits inside the same try as the
        // allocation.
        entry = std::make_shared<VrexEventEntry>();
        entry->SetDescription(description);
    }
    catch (const std::bad_alloc&)
    {
        s_bProcessFailed = true;
        return EVS_E_DLLENTRYCREATE;
    }
    entry->SetEventCode(code);

    // m_lock stays held through both the forwarding push and the sink pushes. As a result,
    // concurrent sends reach the server queue and every local sink in the same order.
    std::lock_guard lock(m_lock);
    const auto source = m_sources.find(sourceCookie);
    // Cookies that are only in m_disconnecting are refused as well.
    if (source == m_sources.end())
        return EVS_E_BADSOURCECOOKIE; // nothing goes out under a cookie not ours
    // The location comes from the source's entry, which already holds this process's host name and
    // id.
    entry->SetLocation(source->second->Location());
    const EventEntryPtr event = std::move(entry);
    try
    {
        std::lock_guard forwardLock(m_forwardLock);
        m_forwarding.push_back({event, sourceCookie, false});
    }
    catch (const std::bad_alloc&)
    {
        return EVS_E_FORWARDQUEUE;
    }
    m_work.Set();
    for (auto& [cookie, sink] : m_sinks)
        sink->bQueue(event);
    return S_OK;
}

void CRavlinDLL::ForwardingThread()
{
    const std::array<CWaitableEvent*, 2> events = {&m_stop, &m_work};
    for (;;)
    {
        // A result of 0 means m_stop was set and 1 means m_work was set, following their places in
        // the events array.
        const int which = CWaitableEvent::WaitForAny(events, FOREVER);
        if (which == 0)
            break;
        if (which == 1)
        {
            // Reset comes before Drain, so a Set made during the pass is kept and starts another
            // pass rather than being lost.
            m_work.Reset();
            Drain();
        }
    }
    // After stop, this pass forwards whatever was queued since the last one, so nothing is dropped
    // on shutdown.
    Drain();
}

void CRavlinDLL::Drain()
{
    // Counts the events posted since the last one whose answer was awaited.
    std::size_t unanswered = 0;
    for (;;)
    {
        Forward item;
        bool bLast = false;
        {
            std::lock_guard lock(m_forwardLock);
            if (m_forwarding.empty())
                return;
            item = std::move(m_forwarding.front());
            m_forwarding.pop_front();
            // True when this item emptied the queue, so the pass ends on an awaited call.
            bLast = m_forwarding.empty();
        }
        if (item.bDisconnect)
        {
            // Its result is not used; the local entry is freed either way.
            m_server->DisconnectSource(item.cookie);
            unanswered = 0;
            std::shared_ptr<CVrexSourceMapEntry> removed; // freed after the lock
            // m_lock is taken only after the server call returns, so it is never held across a
            // call to the server.
            std::lock_guard lock(m_lock);
            const auto it = m_disconnecting.find(item.cookie);
            if (it != m_disconnecting.end())
            {
                removed = std::move(it->second);
                m_disconnecting.erase(it);
            }
            continue;
        }
        // Example with 600 queued events: the 256th, 512th and 600th are awaited. When bLast is
        // true the increment is skipped, but the count is reset all the same.
        const bool bAwait = bLast || ++unanswered >= FORWARD_AWAIT;
        if (bAwait)
            unanswered = 0;
        // The result is not reported back to the source.
        m_server->PostEventEC(item.entry->GetEventCode(), item.entry->GetDescription(),
                              item.entry->GetTimeStamp(), item.cookie, bAwait);
    }
}

// Calls that go to the server unchanged ----------------------------------------------

HRESULT CRavlinDLL::GetNextEvent(std::int32_t& eventId, EventEntryPtr& entry)
{
    if (s_bProcessFailed)
        return E_FAIL;
    return m_server->GetNextEvent(eventId, entry);
}

HRESULT CRavlinDLL::GetPreviousEvent(std::int32_t& eventId, EventEntryPtr& entry)
{
    if (s_bProcessFailed)
        return E_FAIL;
    return m_server->GetPreviousEvent(eventId, entry);
}

HRESULT CRavlinDLL::GetEventSourceLocations(int& numSources, std::vector<Loc>& locations,
                                            std::vector<std::uint32_t>& cookies)
{
    return m_server->GetEventSourceLocations(numSources, locations, cookies);
}

HRESULT CRavlinDLL::GetEventSinkLocations(int& numSinks, std::vector<Loc>& locations,
                                          std::vector<std::uint32_t>& cookies)
{
    return m_server->GetEventSinkLocations(numSinks, locations, cookies);
}

HRESULT CRavlinDLL::GetEventSourceInfo(std::uint32_t cookie, int& numEvents,
                                       std::vector<EventEntryPtr>& events,
                                       std::vector<EventSpec>& eventOptions)
{
    return m_server->GetEventSourceInfo(cookie, numEvents, events, eventOptions);
}

HRESULT CRavlinDLL::GetEventSinkInfo(std::uint32_t cookie, int& numInterestedEvents,
                                     std::vector<EventEntryPtr>& interestedEvents)
{
    return m_server->GetEventSinkInfo(cookie, numInterestedEvents, interestedEvents);
}

HRESULT CRavlinDLL::SetEventSourceInfo(std::uint32_t cookie,
                                       const std::vector<EventEntryPtr>& events,
                                       const std::vector<EventSpec>& eventOptions)
{
    return m_server->SetEventSourceInfo(cookie, events, eventOptions);
}

HRESULT CRavlinDLL::SetEventSinkInfo(std::uint32_t cookie,
                                     const std::vector<EventEntryPtr>& interestedEvents)
{
    return m_server->SetEventSinkInfo(cookie, interestedEvents);
}

HRESULT CRavlinDLL::ChangeMySourceEventLevel(std::uint32_t sinkCookie, std::int16_t levelVector)
{
    return m_server->ChangeMySourceEventLevel(sinkCookie, levelVector);
}
