#pragma once
// CRavlinProxy: the event service of the server program, reached over the
// session bus (Ravlin1.xml), behind the same IRavlin as the server object.
//
// The proxy has a bus connection of its own with its event loop on a thread
// of its own, and holds a reference on the server for its lifetime: creating
// it starts the server when none runs, and every call goes to the instance
// that took the reference. A call that cannot reach that server answers
// EVS_E_NOSERVER; the server's results come back unchanged.
//
// Sinks and sources with callbacks are exported on the connection at paths
// of their own ("/Ravlin/Sink/n", "/Ravlin/Source/n") while they are
// registered; the server calls them there. Each sink gets a delivery entry
// of its own here (queue and thread), so events from the server are queued
// at once and the sink is called on that thread, never on the bus thread; a
// sink that fails ends its deliveries here and at the server. A source's
// EventLevelChanged runs on a call thread of its own.
//
// In companion mode (bServesOwnSinks) every sink is registered as served by
// this client, so the server sends it none of the events this client sends:
// the companion delivers those itself.
//
// Registrations belong to the connection's unique bus name: when the proxy
// goes, the connection closes and the server drops them. Threads: any thread
// may call any method, several at a time, except the connection's own; the
// tables of exported objects have one mutex, never held across a bus call.

#include "platform/bus/BusLoopThread.h"
#include "platform/bus/CallThreads.h"
#include "platform/bus/ServerHold.h"
#include "ravlindll/EventCallbackObjects.h"
#include "ravlindll/IRavlin.h"
#include "ravlindll/IVrexEventHost.h"
#include "ravlindll/VrexSinkMapEntry.h"
#include "ravlindll/WaitableEvent.h"

#include <map>
#include <memory>
#include <mutex>
#include <sdbus-c++/sdbus-c++.h>
#include <string>

class CRavlinProxy : public IRavlin, private IVrexEventHost
{
public:
    // Connects and holds the server; EVS_E_NOSERVER when there is no session
    // bus or the server does not take the reference.
    static HRESULT Create(std::unique_ptr<CRavlinProxy>& proxy, bool bServesOwnSinks = false);
    ~CRavlinProxy() override;
    CRavlinProxy(const CRavlinProxy&) = delete;
    CRavlinProxy& operator=(const CRavlinProxy&) = delete;

    HRESULT ConnectSource(std::shared_ptr<IVrexEventSource> source, const Loc& location,
                          const std::vector<EventEntryPtr>& events,
                          const std::vector<EventSpec>& eventOptions,
                          std::uint32_t& sourceCookie) override;
    HRESULT ConnectSink(std::shared_ptr<IVrexUnknown> sink, const Loc& location,
                        const std::vector<EventEntryPtr>& interestedEvents,
                        std::uint32_t& sinkCookie) override;
    HRESULT DisconnectSource(std::uint32_t sourceCookie) override;
    HRESULT DisconnectSink(std::uint32_t sinkCookie) override;
    HRESULT SendEvent(HRESULT hrEvent, const std::string& description, FileTime timeStamp,
                      std::uint32_t sourceCookie) override;
    HRESULT SendEventEC(EventCode code, const std::string& description, FileTime timeStamp,
                        std::uint32_t sourceCookie) override;
    HRESULT GetNextEvent(std::int32_t& eventId, EventEntryPtr& entry) override;
    HRESULT GetPreviousEvent(std::int32_t& eventId, EventEntryPtr& entry) override;
    HRESULT GetEventSourceLocations(int& numSources, std::vector<Loc>& locations,
                                    std::vector<std::uint32_t>& cookies) override;
    HRESULT GetEventSinkLocations(int& numSinks, std::vector<Loc>& locations,
                                  std::vector<std::uint32_t>& cookies) override;
    HRESULT GetEventSourceInfo(std::uint32_t cookie, int& numEvents,
                               std::vector<EventEntryPtr>& events,
                               std::vector<EventSpec>& eventOptions) override;
    HRESULT GetEventSinkInfo(std::uint32_t cookie, int& numInterestedEvents,
                             std::vector<EventEntryPtr>& interestedEvents) override;
    HRESULT SetEventSourceInfo(std::uint32_t cookie, const std::vector<EventEntryPtr>& events,
                               const std::vector<EventSpec>& eventOptions) override;
    HRESULT SetEventSinkInfo(std::uint32_t cookie,
                             const std::vector<EventEntryPtr>& interestedEvents) override;
    HRESULT ChangeMySourceEventLevel(std::uint32_t sinkCookie, std::int16_t levelVector) override;

    // SendEventEC without waiting for the server: the call is only sent,
    // unless bAwait, when it waits for the answer (and so for every call sent
    // before it). S_OK once sent; EVS_E_NOSERVER when it cannot be.
    HRESULT PostEventEC(EventCode code, const std::string& description, FileTime timeStamp,
                        std::uint32_t sourceCookie, bool bAwait);

    // The unique bus names of the server held and of this client.
    const std::string& ServerName() const;
    std::string ClientName() const;

private:
    class ServerProxy;
    struct ExportedSink
    {
        std::unique_ptr<CSinkCallbackObject> object;
        std::shared_ptr<CVrexSinkMapEntry> delivery;
    };

    explicit CRavlinProxy(bool bServesOwnSinks);
    void Connect();
    std::string NextPath(const char* kind);
    // Unexports and stops what the proxy holds for a sink or a source.
    static void Retire(ExportedSink sink);

    // IVrexEventHost, for the sinks' delivery threads.
    CWaitableEvent& StopEvent() override { return m_stop; }
    FileTime UtcNow() override { return FileTimeNow(); }
    bool bAppendToLog(std::span<const std::uint8_t>) override { return false; }

    const bool m_bServesOwnSinks;
    CWaitableEvent m_stop;
    std::unique_ptr<sdbus::IConnection> m_connection;
    std::unique_ptr<CBusLoopThread> m_loop;
    std::unique_ptr<CServerHold> m_hold;
    std::unique_ptr<ServerProxy> m_server;
    CCallThreads m_calls;

    std::mutex m_exportMutex;
    std::uint32_t m_nextPath = 1;
    std::map<std::uint32_t, ExportedSink> m_sinks;
    std::map<std::uint32_t, std::unique_ptr<CSourceCallbackObject>> m_sources;
};
