#pragma once
// CRavlin: the event server object, shared by all clients of the event
// service (IRavlin). It keeps the tables of registered sources and sinks by
// cookie, a log file of past events with its ordered log queue and writer
// thread, and one delivery thread per sink; it is the host of those threads
// (IVrexEventHost).
//
// Set-up (construction): the log "Ravlin.log" in $XDG_STATE_HOME/Z3107K/
// (~/.local/state/Z3107K/ when the variable is unset or relative; never the
// current folder), a ring of 1024 KiB; the stop event; the log writer, which
// writes events once they are 2 seconds old. A failure is SetupResult and
// sets the failed flag. Tear-down (destruction): the stop event is set, every
// delivery thread is awaited and its sink freed, the log writer writes what
// is queued and is awaited, level notifiers are awaited, and the log is
// closed properly.
//
// Callers: every registration belongs to the caller that made it
// (RavlinCaller: in process one local owner, on the bus the sender).
// Disconnecting, replacing, re-describing and re-levelling a registration of
// another owner, and sending under its source cookie, answer as for an
// unknown cookie; reads are open to all. An owner that has gone (a client
// that left the bus) loses all its registrations at once (DropOwner). A sink
// may be registered as served by its owner (an in-process companion that
// delivers its own events itself): the events that owner sends skip it. When
// the caller's process id is known, a registration's process id is that id,
// whatever the location says. Texts, lists and registrations per owner are
// capped (MAX_*); refused input fails that call with E_INVALIDARG (too many
// registrations: EVS_E_OUTOFMEMORY) and does not set the failed flag. The
// failed flag is set when set-up fails or an event entry cannot be created;
// from then on sending and reading the history answer E_FAIL.
//
// The log waits up to LOG_LOCK_WAIT for the file lock of a server that is
// still closing it.
//
// Tables: ordered maps from cookie to entry (and owner), so listings come in
// cookie order; cookies count up from 1, shared by sources and sinks, never 0
// and never one in use. Locking: one mutex guards both tables, the cookie
// counter and the owners' counts; it is never held while a thread is awaited,
// a client is called (entries holding client objects are freed after it is
// released) or the log is written. Each queue and the log have locks of
// their own. An event reaches the sinks in the order in which the sends took
// the lock to queue it. Any thread may call any method.

#include "ravlin/LevelNotifier.h"
#include "ravlin/LogWriter.h"
#include "ravlin/VrexFileLog.h"
#include "ravlindll/IRavlin.h"
#include "ravlindll/IVrexEventHost.h"
#include "ravlindll/VrexEventQueue.h"
#include "ravlindll/VrexSinkMapEntry.h"
#include "ravlindll/VrexSourceMapEntry.h"
#include "ravlindll/WaitableEvent.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// Who is calling: the owner of the registrations the call makes or changes,
// and the caller's process id when it is known (from the bus).
struct RavlinCaller
{
    std::string owner;
    std::optional<std::uint32_t> processId;

    // The one owner of in-process calls; its process id is not taken.
    static RavlinCaller Local() { return {"(in process)", std::nullopt}; }
};

class CRavlin : public IRavlin, private IVrexEventHost
{
public:
    // Makes the entries of sent and read events; returns null when it cannot.
    using EntryFactory = std::function<std::shared_ptr<VrexEventEntry>()>;

    static constexpr std::size_t MAX_TEXT_BYTES = 4096;
    static constexpr std::size_t MAX_EVENTS = 1024;       // per list of events, and info strings
    static constexpr std::size_t MAX_REGISTRATIONS = 256; // per owner, sources and sinks
    static constexpr std::chrono::milliseconds LOG_LOCK_WAIT{10000};

    CRavlin();
    explicit CRavlin(EntryFactory makeEntry);
    ~CRavlin() override;
    CRavlin(const CRavlin&) = delete;
    CRavlin& operator=(const CRavlin&) = delete;

    // S_OK, or the error of the set-up step that failed.
    HRESULT SetupResult() const { return m_setupResult; }
    // The log file's path ("" when the log folder could not be found).
    const std::string& LogPath() const { return m_logPath; }

    // IRavlin, the changing calls as the local owner.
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

    // The changing calls for a given caller.
    HRESULT ConnectSource(const RavlinCaller& caller, std::shared_ptr<IVrexEventSource> source,
                          const Loc& location, const std::vector<EventEntryPtr>& events,
                          const std::vector<EventSpec>& eventOptions, std::uint32_t& sourceCookie);
    // bServedByOwner: the caller delivers the events it sends to this sink
    // itself, so the server sends it none of them.
    HRESULT ConnectSink(const RavlinCaller& caller, std::shared_ptr<IVrexUnknown> sink,
                        const Loc& location, const std::vector<EventEntryPtr>& interestedEvents,
                        std::uint32_t& sinkCookie, bool bServedByOwner = false);
    HRESULT DisconnectSource(const RavlinCaller& caller, std::uint32_t sourceCookie);
    HRESULT DisconnectSink(const RavlinCaller& caller, std::uint32_t sinkCookie);
    HRESULT SendEvent(const RavlinCaller& caller, HRESULT hrEvent, const std::string& description,
                      FileTime timeStamp, std::uint32_t sourceCookie);
    HRESULT SendEventEC(const RavlinCaller& caller, EventCode code, const std::string& description,
                        FileTime timeStamp, std::uint32_t sourceCookie);
    HRESULT SetEventSourceInfo(const RavlinCaller& caller, std::uint32_t cookie,
                               const std::vector<EventEntryPtr>& events,
                               const std::vector<EventSpec>& eventOptions);
    HRESULT SetEventSinkInfo(const RavlinCaller& caller, std::uint32_t cookie,
                             const std::vector<EventEntryPtr>& interestedEvents);
    HRESULT ChangeMySourceEventLevel(const RavlinCaller& caller, std::uint32_t sinkCookie,
                                     std::int16_t levelVector);
    // Removes every source and sink of the owner; returns once their
    // delivery threads have ended.
    void DropOwner(const std::string& owner);
    // Whether the owner has a source or a sink registered.
    bool bHasRegistrations(const std::string& owner);

private:
    template <class Entry> struct Slot
    {
        std::string owner;
        std::shared_ptr<Entry> entry;
    };
    struct SinkSlot : Slot<CVrexSinkMapEntry>
    {
        bool bServedByOwner = false;
    };
    using SourceTable = std::map<std::uint32_t, Slot<CVrexSourceMapEntry>>;
    using SinkTable = std::map<std::uint32_t, SinkSlot>;

    // IVrexEventHost, for the log writer and the delivery threads.
    CWaitableEvent& StopEvent() override { return m_stop; }
    FileTime UtcNow() override;
    bool bAppendToLog(std::span<const std::uint8_t> blob) override;

    void SetUp();
    HRESULT Send(const RavlinCaller& caller, EventCode code, const std::string& description,
                 FileTime timeStamp, std::uint32_t sourceCookie, bool bSkipOwnProcess);
    HRESULT ReadHistory(std::int32_t& eventId, EventEntryPtr& entry, bool bForward);
    // The locations and cookies of a table, in cookie order.
    template <class Table>
    HRESULT ListLocations(const Table& table, int& count, std::vector<Loc>& locations,
                          std::vector<std::uint32_t>& cookies);
    std::shared_ptr<VrexEventEntry> MakeEntry();
    // Under the lock: the next cookie not in use; whether the owner may make
    // another registration; one registration of the owner fewer.
    std::uint32_t NextCookie();
    bool bHasRoom(const std::string& owner) const;
    void Forget(const std::string& owner);

    const EntryFactory m_makeEntry;
    HRESULT m_setupResult = S_OK;
    std::atomic<bool> m_bFailed{false};
    std::string m_logPath;
    std::unique_ptr<CVrexFileLog> m_log;
    CVrexEventQueue m_logQueue{true};
    CWaitableEvent m_stop;
    std::unique_ptr<CLogWriter> m_writer;

    std::mutex m_lock;
    SourceTable m_sources;
    SinkTable m_sinks;
    std::uint32_t m_nextCookie = 1;
    std::map<std::string, std::size_t> m_registrations; // per owner

    std::mutex m_notifierLock;
    std::vector<std::unique_ptr<CLevelNotifier>> m_notifiers;
};
