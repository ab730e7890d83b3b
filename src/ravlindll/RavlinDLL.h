#pragma once
// CRavlinDLL: the event service's in-process companion. A program creates it
// in its own process and uses it as IRavlin: it serves the sinks of this
// process directly and forwards everything to the server program on a
// thread of its own, so a source's SendEvent returns before the server has
// the event.
//
// It holds the server (a CRavlinProxy in companion mode, with its own bus
// connection and event-loop thread), the local tables of the sources and
// sinks registered through it (cookie -> CVrexSourceMapEntry,
// CVrexSinkMapEntry; cookies are the server's), the forwarding queue (events
// and disconnection markers with their source cookies, in the order made),
// the work and stop events and the forwarding thread.
//
// Registrations and queries go to the server and return its result; a
// registration the server took is then mirrored in the local tables (with
// this process's host name and process id). SendEvent and SendEventEC first
// check the local table: an unknown source answers EVS_E_BADSOURCECOOKIE and
// nothing is queued; a known one's event gets the source's location, is
// queued for the forwarding thread and pushed to every local sink. The
// server sends this companion's sinks none of the events it forwards, so
// each local sink gets each event once. DisconnectSource queues a marker, so
// the disconnection reaches the server after every event sent before it; a
// marker is known by its place in the queue, not by its code, so an event
// that happens to carry the marker's code is forwarded like any other.
//
// The forwarding thread drains the queue in order: events go to the server
// as SendEventEC calls that are only sent (the answer is not used), every
// FORWARD_AWAIT-th and the last of a pass waiting for the server's answer,
// so no more than that many are ever in flight; a marker calls
// DisconnectSource and then frees the local entry.
//
// A process failed flag, shared by all companions of the process, is set
// when a set-up fails or an event entry cannot be made; while it is set,
// SendEvent, SendEventEC, GetNextEvent and GetPreviousEvent answer E_FAIL
// and no new companion can be created.
//
// Locking: one mutex guards both local tables, another the forwarding
// queue; neither is held across a call to the server, a sink or a thread
// join. Any thread may call any method. Destruction sets the stop event,
// waits for the forwarding thread (which forwards what is queued first) and
// the local delivery threads, then lets the server go.

#include "ravlindll/IRavlin.h"
#include "ravlindll/IVrexEventHost.h"
#include "ravlindll/RavlinProxy.h"
#include "ravlindll/VrexSinkMapEntry.h"
#include "ravlindll/VrexSourceMapEntry.h"
#include "ravlindll/WaitableEvent.h"

#include <atomic>
#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

class CRavlinDLL : public IRavlin, private IVrexEventHost
{
public:
    // The forwarding thread waits for the server's answer at least every
    // this many events.
    static constexpr std::size_t FORWARD_AWAIT = 256;
    // The entry codes of the disconnection marker.
    static constexpr EventCode DISCONNECT_MARKER{0x3007FE01, 0x30000801};

    // Sets up a companion: EVS_E_NOSERVER when the server cannot be reached,
    // EVS_E_FORWARDTHREAD when the thread cannot start, E_FAIL when the
    // process failed flag is set. Any failure sets the flag.
    static HRESULT Create(std::unique_ptr<CRavlinDLL>& companion);
    ~CRavlinDLL() override;
    CRavlinDLL(const CRavlinDLL&) = delete;
    CRavlinDLL& operator=(const CRavlinDLL&) = delete;

    HRESULT ConnectSource(std::shared_ptr<IVrexEventSource> source, const Loc& location,
                          const std::vector<EventEntryPtr>& events,
                          const std::vector<EventSpec>& eventOptions,
                          std::uint32_t& sourceCookie) override;
    // A sink must implement IVrexEventSinkEC or IVrexEventSink, else
    // EVS_E_SINKINTERFACE and nothing is registered.
    HRESULT ConnectSink(std::shared_ptr<IVrexUnknown> sink, const Loc& location,
                        const std::vector<EventEntryPtr>& interestedEvents,
                        std::uint32_t& sinkCookie) override;
    HRESULT DisconnectSource(std::uint32_t sourceCookie) override;
    HRESULT DisconnectSink(std::uint32_t sinkCookie) override;
    // The time stamp given is not used: the event carries its creation time.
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

    static bool bProcessFailed() { return s_bProcessFailed.load(); }

private:
    struct Forward
    {
        EventEntryPtr entry;
        std::uint32_t cookie;
        bool bDisconnect; // the marker of DisconnectSource
    };

    CRavlinDLL() = default;
    HRESULT SetUp();
    HRESULT Queue(EventCode code, const std::string& description, std::uint32_t sourceCookie);
    void ForwardingThread();
    void Drain();
    // This process's host name and id in place of the location's.
    static Loc Here(const Loc& location);

    // IVrexEventHost, for the local delivery threads.
    CWaitableEvent& StopEvent() override { return m_stop; }
    FileTime UtcNow() override { return FileTimeNow(); }
    bool bAppendToLog(std::span<const std::uint8_t>) override { return false; }

    static std::atomic<bool> s_bProcessFailed;

    std::unique_ptr<CRavlinProxy> m_server;
    std::mutex m_lock;
    std::map<std::uint32_t, std::shared_ptr<CVrexSourceMapEntry>> m_sources;
    // Sources whose disconnection is queued: no longer ours for new events,
    // kept until the forwarding thread has told the server.
    std::map<std::uint32_t, std::shared_ptr<CVrexSourceMapEntry>> m_disconnecting;
    std::map<std::uint32_t, std::shared_ptr<CVrexSinkMapEntry>> m_sinks;
    std::mutex m_forwardLock;
    std::deque<Forward> m_forwarding;
    CWaitableEvent m_work;
    CWaitableEvent m_stop;
    std::thread m_forwarder;
};
