/*
 * Runs the event server's core: a registry of sources and sinks keyed by nonzero cookies, a
 * registration count for each owner, a log queue that a CLogWriter drains into a file log, and
 * short-lived CLevelNotifier threads for level changes. m_lock guards both tables and the counts;
 * m_notifierLock guards only the notifier list. Each changing call checks caller.owner against the
 * slot it touches and builds any new entry before taking the lock. Replaced entries are freed, and
 * sink delivery is stopped, only once the lock is released. The overloads without a caller act as
 * RavlinCaller::Local().
 */
#include "ravlin/Ravlin.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <system_error>
#include <utility>

namespace
{
// 1024 KiB gives the 1 MiB ring that ReadHistory relies on to keep event ids within int32.
constexpr int LOG_SIZE_KIB = 1024;

// The folder of the log: $XDG_STATE_HOME/Z3107K, or ~/.local/state/Z3107K
// when the variable is unset or not absolute; "" when neither is known.
std::string LogFolder()
{
    // For example, with XDG_STATE_HOME=/var/st the folder is /var/st/Z3107K; with it unset or
    // relative and HOME=/home/u, it is /home/u/.local/state/Z3107K.
    std::filesystem::path base;
    const char* state = std::getenv("XDG_STATE_HOME");
    const char* home = std::getenv("HOME");
    if (state && state[0] == '/')
        base = state;
    else if (home && home[0] == '/')
        base = std::filesystem::path(home) / ".local" / "state";
    else
        return "";
    return (base / "Z3107K").string();
}

bool bTextFits(const std::string& text)
{
    // The cap counts the bytes of the string, not its characters; an empty text always fits.
    return text.size() <= CRavlin::MAX_TEXT_BYTES;
}

bool bLocationFits(const Loc& location)
{
    return bTextFits(location.hostName) && bTextFits(location.subSystemName) &&
           bTextFits(location.componentName) && bTextFits(location.viewName);
}

// A list of entries a client passes: not too long, no null entry, and the
// texts of each within the caps.
bool bEntriesFit(const std::vector<EventEntryPtr>& entries)
{
    // Each entry's info list is also held to MAX_EVENTS, and each info text to MAX_TEXT_BYTES. An
    // empty list of entries passes.
    return entries.size() <= CRavlin::MAX_EVENTS &&
           std::all_of(entries.begin(), entries.end(),
                       [](const EventEntryPtr& entry)
                       {
                           return entry && bTextFits(entry->GetDescription()) &&
                                  bLocationFits(entry->GetLocation()) &&
                                  entry->GetInfo().size() <= CRavlin::MAX_EVENTS &&
                                  std::all_of(entry->GetInfo().begin(), entry->GetInfo().end(),
                                              bTextFits);
                       });
}

Loc RegisteredLocation(const RavlinCaller& caller, const Loc& location)
{
    Loc registered = location;
    // When the caller's process id is known, it replaces the one in the passed location, so the
    // own-process check in Send compares the registered process.
    if (caller.processId)
        registered.processId = *caller.processId;
    return registered;
}

// Runs a call; a lack of memory anywhere in it is its answer.
template <class Call> HRESULT Guarded(Call call)
{
    try
    {
        // A std::bad_alloc thrown anywhere in the call becomes EVS_E_OUTOFMEMORY. Any lock held at
        // that point is released as the stack unwinds, and other exceptions pass through
        // unchanged.
        return call();
    }
    catch (const std::bad_alloc&)
    {
        return EVS_E_OUTOFMEMORY;
    }
}
} // namespace

// The default factory makes plain VrexEventEntry objects; the other constructor takes any factory,
// and Send and ReadHistory get their entries from it.
CRavlin::CRavlin() : CRavlin([] { return std::make_shared<VrexEventEntry>(); }) {}

CRavlin::CRavlin(EntryFactory makeEntry) : m_makeEntry(std::move(makeEntry))
{
    // A setup failure does not throw. The server still takes registrations, but m_bFailed makes
    // Send and ReadHistory answer E_FAIL.
    SetUp();
    if (m_setupResult != S_OK)
        m_bFailed = true;
}

void CRavlin::SetUp()
{
    const std::string folder = LogFolder();
    std::error_code error;
    // The comma expression runs create_directories and then tests the error code. An existing
    // folder passes; an unknown or uncreatable one gives EVS_E_LOGSETUP and leaves both m_log and
    // m_writer null.
    if (folder.empty() || (std::filesystem::create_directories(folder, error), error))
    {
        m_setupResult = EVS_E_LOGSETUP;
        return;
    }
    try
    {
        m_logPath = folder + "/Ravlin.log";
        m_log = std::make_unique<CVrexFileLog>(m_logPath, LOG_SIZE_KIB, LOG_LOCK_WAIT);
        IVrexEventHost& host = *this;
        // The writer gets this object as its host, for the clock, the stop event and the appends,
        // together with the log queue it drains.
        m_writer = std::make_unique<CLogWriter>(host, m_logQueue);
    }
    catch (const std::bad_alloc&)
    {
        m_setupResult = EVS_E_LOGCREATE;
        return;
    }
    // On EVS_E_THREAD the log and the writer stay in place without a running thread; the
    // constructor turns any result other than S_OK into m_bFailed.
    if (!m_writer->bStart())
        m_setupResult = EVS_E_THREAD;
}

CRavlin::~CRavlin()
{
    // The order matters. The stop event first lets the writer make its final pass. Sinks are then
    // taken out under the lock and stopped outside it. The writer is joined before m_log is reset,
    // because its last pass still appends.
    m_stop.Set();
    SinkTable sinks;
    {
        std::lock_guard lock(m_lock);
        sinks.swap(m_sinks);
    }
    for (auto& [cookie, slot] : sinks)
        slot.entry->StopDelivery();
    sinks.clear();
    if (m_writer)
        m_writer->Join();
    std::vector<std::unique_ptr<CLevelNotifier>> notifiers;
    {
        std::lock_guard lock(m_notifierLock);
        notifiers.swap(m_notifiers);
    }
    // Destroying each notifier joins its thread, so no level change is still running when the log
    // and writer go.
    notifiers.clear();
    m_writer.reset();
    m_log.reset();
}

FileTime CRavlin::UtcNow()
{
    return FileTimeNow();
}

bool CRavlin::bAppendToLog(std::span<const std::uint8_t> blob)
{
    std::uint32_t eventId = 0;
    // The id the log assigns is dropped. Without a log, every append reports false, and the writer
    // counts that event as lost.
    return m_log && m_log->Append(blob, eventId);
}

std::shared_ptr<VrexEventEntry> CRavlin::MakeEntry()
{
    std::shared_ptr<VrexEventEntry> entry;
    try
    {
        entry = m_makeEntry();
    }
    catch (const std::bad_alloc&)
    {
        entry.reset();
    }
    // A null or throwing factory sets m_bFailed, which nothing here clears, so from then on Send
    // and ReadHistory answer E_FAIL.
    if (!entry)
        m_bFailed = true;
    return entry;
}

std::uint32_t CRavlin::NextCookie()
{
    // Called with m_lock held. The unsigned counter wraps and skips 0, which the connect calls
    // read as "no cookie", as well as any cookie in use in either table; so after 0xFFFFFFFF comes
    // 1, or the next free value.
    for (;;)
    {
        const std::uint32_t cookie = m_nextCookie++;
        if (cookie != 0 && !m_sources.contains(cookie) && !m_sinks.contains(cookie))
            return cookie;
    }
}

bool CRavlin::bHasRoom(const std::string& owner) const
{
    // Called with m_lock held. An owner with no count has room; one at MAX_REGISTRATIONS, counting
    // sources and sinks together, has none.
    const auto it = m_registrations.find(owner);
    return it == m_registrations.end() || it->second < MAX_REGISTRATIONS;
}

void CRavlin::Forget(const std::string& owner)
{
    const auto it = m_registrations.find(owner);
    // The count is erased when it reaches zero, so bHasRegistrations reports only owners that
    // still have registrations.
    if (it != m_registrations.end() && --it->second == 0)
        m_registrations.erase(it);
}

// Registrations ----------------------------------------------------------

HRESULT CRavlin::ConnectSource(const RavlinCaller& caller, std::shared_ptr<IVrexEventSource> source,
                               const Loc& location, const std::vector<EventEntryPtr>& events,
                               const std::vector<EventSpec>& eventOptions,
                               std::uint32_t& sourceCookie)
{
    return Guarded(
        [&]
        {
            // All size checks come before any work, so an oversized call changes nothing.
            if (!bLocationFits(location) || !bEntriesFit(events) ||
                eventOptions.size() > MAX_EVENTS)
                return E_INVALIDARG;
            auto entry = std::make_shared<CVrexSourceMapEntry>();
            // The entry is built before the lock is taken, so a slow or failing init never blocks
            // other calls.
            if (!entry->bInit(std::move(source), RegisteredLocation(caller, location), events,
                              eventOptions))
                return EVS_E_SOURCEINIT;
            std::shared_ptr<CVrexSourceMapEntry> replaced; // freed after the lock
            std::lock_guard lock(m_lock);
            // A nonzero cookie that names the caller's own source is replaced in place and keeps
            // its cookie and count. A zero, unknown or foreign cookie registers a new source and
            // writes its fresh cookie back.
            const auto it = sourceCookie != 0 ? m_sources.find(sourceCookie) : m_sources.end();
            if (it != m_sources.end() && it->second.owner == caller.owner)
            {
                replaced = std::exchange(it->second.entry, entry);
                return S_OK;
            }
            // EVS_E_OUTOFMEMORY here also reports that the owner has reached the registration cap.
            if (!bHasRoom(caller.owner))
                return EVS_E_OUTOFMEMORY;
            auto& count = m_registrations[caller.owner];
            const std::uint32_t cookie = NextCookie();
            m_sources.emplace(cookie, Slot<CVrexSourceMapEntry>{caller.owner, entry});
            ++count;
            sourceCookie = cookie;
            return S_OK;
        });
}

HRESULT CRavlin::ConnectSink(const RavlinCaller& caller, std::shared_ptr<IVrexUnknown> sink,
                             const Loc& location,
                             const std::vector<EventEntryPtr>& interestedEvents,
                             std::uint32_t& sinkCookie, bool bServedByOwner)
{
    return Guarded(
        [&]
        {
            if (!bLocationFits(location) || !bEntriesFit(interestedEvents))
                return E_INVALIDARG;
            // The delivery thread starts before the lock is taken, so a sink refused for the cap
            // may already be running. It is then stopped below, and EVS_E_OUTOFMEMORY replaces any
            // EVS_E_THREAD.
            auto entry = std::make_shared<CVrexSinkMapEntry>();
            if (!entry->bInit(std::move(sink), RegisteredLocation(caller, location),
                              interestedEvents))
                return EVS_E_SINKINIT;
            // A sink whose thread cannot start stays registered without one.
            HRESULT result = entry->bStartDelivery(*this) ? S_OK : EVS_E_THREAD;
            std::shared_ptr<CVrexSinkMapEntry> stopped; // the replaced or the refused sink
            {
                std::lock_guard lock(m_lock);
                const auto it = sinkCookie != 0 ? m_sinks.find(sinkCookie) : m_sinks.end();
                if (it != m_sinks.end() && it->second.owner == caller.owner)
                {
                    stopped = std::exchange(it->second.entry, entry);
                    // A replacement also takes the new bServedByOwner flag, which Send checks on
                    // every event.
                    it->second.bServedByOwner = bServedByOwner;
                }
                else if (!bHasRoom(caller.owner))
                {
                    stopped = entry;
                    result = EVS_E_OUTOFMEMORY;
                }
                else
                {
                    auto& count = m_registrations[caller.owner];
                    const std::uint32_t cookie = NextCookie();
                    SinkSlot slot;
                    slot.owner = caller.owner;
                    slot.entry = entry;
                    slot.bServedByOwner = bServedByOwner;
                    m_sinks.emplace(cookie, std::move(slot));
                    ++count;
                    sinkCookie = cookie;
                }
            }
            // StopDelivery runs after m_lock is released, so the lock is not held while the old or
            // refused sink's delivery ends.
            if (stopped)
                stopped->StopDelivery();
            return result;
        });
}

HRESULT CRavlin::DisconnectSource(const RavlinCaller& caller, std::uint32_t sourceCookie)
{
    std::shared_ptr<CVrexSourceMapEntry> removed; // freed after the lock
    std::lock_guard lock(m_lock);
    const auto it = m_sources.find(sourceCookie);
    // A cookie registered by another owner is answered as unknown.
    if (it == m_sources.end() || it->second.owner != caller.owner)
        return EVS_E_BADSOURCECOOKIE;
    removed = std::move(it->second.entry);
    m_sources.erase(it);
    Forget(caller.owner);
    return S_OK;
}

HRESULT CRavlin::DisconnectSink(const RavlinCaller& caller, std::uint32_t sinkCookie)
{
    std::shared_ptr<CVrexSinkMapEntry> removed;
    {
        std::lock_guard lock(m_lock);
        const auto it = m_sinks.find(sinkCookie);
        if (it == m_sinks.end() || it->second.owner != caller.owner)
            return EVS_E_BADSINKCOOKIE;
        removed = std::move(it->second.entry);
        m_sinks.erase(it);
        Forget(caller.owner);
    }
    // As in ConnectSink, delivery is stopped only after the lock is released.
    removed->StopDelivery();
    return S_OK;
}

// Removes every source and sink of one owner in a single locked pass. The entries are gathered so
// that they are freed, and the sinks stopped, only after the lock is released.
void CRavlin::DropOwner(const std::string& owner)
{
    std::vector<std::shared_ptr<CVrexSourceMapEntry>> sources; // freed after the lock
    std::vector<std::shared_ptr<CVrexSinkMapEntry>> sinks;
    {
        std::lock_guard lock(m_lock);
        for (auto it = m_sources.begin(); it != m_sources.end();)
        {
            if (it->second.owner != owner)
            {
                ++it;
                continue;
            }
            sources.push_back(std::move(it->second.entry));
            it = m_sources.erase(it);
        }
        for (auto it = m_sinks.begin(); it != m_sinks.end();)
        {
            if (it->second.owner != owner)
            {
                ++it;
                continue;
            }
            sinks.push_back(std::move(it->second.entry));
            it = m_sinks.erase(it);
        }
        // The count is dropped outright rather than decremented for each removal.
        m_registrations.erase(owner);
    }
    for (const auto& sink : sinks)
        sink->StopDelivery();
}

bool CRavlin::bHasRegistrations(const std::string& owner)
{
    std::lock_guard lock(m_lock);
    return m_registrations.contains(owner);
}

HRESULT CRavlin::SetEventSourceInfo(const RavlinCaller& caller, std::uint32_t cookie,
                                    const std::vector<EventEntryPtr>& events,
                                    const std::vector<EventSpec>& eventOptions)
{
    return Guarded(
        [&]
        {
            if (!bEntriesFit(events) || eventOptions.size() > MAX_EVENTS)
                return E_INVALIDARG;
            auto fresh = std::make_shared<CVrexSourceMapEntry>();
            std::shared_ptr<CVrexSourceMapEntry> replaced; // freed after the lock
            std::lock_guard lock(m_lock);
            const auto it = m_sources.find(cookie);
            if (it == m_sources.end() || it->second.owner != caller.owner)
                return S_OK;
            const CVrexSourceMapEntry& old = *it->second.entry;
            // The new entry keeps the old source object and its registered location, so only the
            // events and specs change. If init fails, the old entry stays in place.
            if (!fresh->bInit(old.Source(), old.Location(), events, eventOptions))
                return EVS_E_SOURCEINIT;
            replaced = std::exchange(it->second.entry, fresh);
            return S_OK;
        });
}

HRESULT CRavlin::SetEventSinkInfo(const RavlinCaller& caller, std::uint32_t cookie,
                                  const std::vector<EventEntryPtr>& interestedEvents)
{
    return Guarded(
        [&]
        {
            if (!bEntriesFit(interestedEvents))
                return E_INVALIDARG;
            std::lock_guard lock(m_lock);
            const auto it = m_sinks.find(cookie);
            if (it == m_sinks.end() || it->second.owner != caller.owner)
                return S_OK;
            // The sink's interest is updated in place rather than by replacing the entry, so its
            // delivery thread keeps running.
            return it->second.entry->bSetInterested(interestedEvents) ? S_OK : EVS_E_SINKINIT;
        });
}

HRESULT CRavlin::ChangeMySourceEventLevel(const RavlinCaller& caller, std::uint32_t sinkCookie,
                                          std::int16_t levelVector)
{
    return Guarded(
        [&]
        {
            std::vector<std::shared_ptr<IVrexEventSource>> sources;
            {
                std::lock_guard lock(m_lock);
                const auto sink = m_sinks.find(sinkCookie);
                if (sink == m_sinks.end() || sink->second.owner != caller.owner)
                    return EVS_E_BADSINKCOOKIE;
                for (const auto& [cookie, slot] : m_sources)
                {
                    // Only sources that offer the callback and whose location the sink listens to
                    // are collected. They are copied out so the calls run on the notifier thread
                    // without m_lock.
                    if (slot.entry->Source() &&
                        sink->second.entry->bListensTo(slot.entry->Location()))
                        sources.push_back(slot.entry->Source());
                }
            }
            std::unique_ptr<CLevelNotifier> notifier;
            try
            {
                // An empty list still starts a thread, which sets its done flag at once.
                notifier = std::make_unique<CLevelNotifier>(std::move(sources), levelVector);
            }
            catch (const std::system_error&)
            {
                return EVS_E_THREAD;
            }
            std::vector<std::unique_ptr<CLevelNotifier>> finished; // awaited after the lock
            std::lock_guard lock(m_notifierLock);
            // Finished notifiers are moved into a vector declared before the lock, so they are
            // destroyed and joined after m_notifierLock is released. Their threads have already
            // set their flags, so the joins are short; the emptied slots are erased as null.
            for (auto& running : m_notifiers)
            {
                if (running->bIsDone())
                    finished.push_back(std::move(running));
            }
            std::erase(m_notifiers, nullptr);
            m_notifiers.push_back(std::move(notifier));
            return S_OK;
        });
}

// Events and history ------------------------------------------------------

HRESULT CRavlin::SendEvent(const RavlinCaller& caller, HRESULT hrEvent,
                           const std::string& description, FileTime timeStamp,
                           std::uint32_t sourceCookie)
{
    // The first field is hrEvent with a fixed bit mask ORed in, and the second is hrEvent as
    // given. This path skips sinks in the sender's own process, while SendEventEC takes its code
    // unchanged and skips none.
    return Send(caller, {hrEvent | 0x0007FE00u, hrEvent}, description, timeStamp, sourceCookie,
                true);
}

HRESULT CRavlin::SendEventEC(const RavlinCaller& caller, EventCode code,
                             const std::string& description, FileTime timeStamp,
                             std::uint32_t sourceCookie)
{
    return Send(caller, code, description, timeStamp, sourceCookie, false);
}

HRESULT CRavlin::Send(const RavlinCaller& caller, EventCode code, const std::string& description,
                      FileTime timeStamp, std::uint32_t sourceCookie, bool bSkipOwnProcess)
{
    return Guarded(
        [&]
        {
            if (m_bFailed)
                return E_FAIL;
            // An oversized description is refused before an entry is made, so it cannot set
            // m_bFailed.
            if (!bTextFits(description))
                return E_INVALIDARG;
            std::shared_ptr<VrexEventEntry> entry = MakeEntry();
            if (!entry)
                return EVS_E_ENTRYCREATE;
            entry->SetEventCode(code);
            entry->SetDescription(description);
            // A stamp in the future is held to now: the log writer takes an
            // event only once it is old enough, so a far-future one would
            // stay queued until the server ends.
            entry->SetTimeStamp(std::min(timeStamp, UtcNow()));

            bool bLogged = false;
            Loc source;
            {
                std::lock_guard lock(m_lock);
                const auto it = m_sources.find(sourceCookie);
                if (it == m_sources.end() || it->second.owner != caller.owner)
                    return EVS_E_BADSOURCECOOKIE;
                source = it->second.entry->Location();
                entry->SetLocation(source);
                // Whether the event is logged is decided by the source's entry against the
                // finished entry, while the lock is still held.
                bLogged = it->second.entry->bIsLogged(*entry);
            }
            const EventEntryPtr event = std::move(entry);
            // If the log queue refuses the event, no sink gets it either.
            if (bLogged && !m_logQueue.Push(event))
                return EVS_E_LOGQUEUE;

            // m_lock is released while the event is queued for the log and taken again for the
            // sinks. The source's location was copied earlier, so the checks below do not depend
            // on it staying registered.
            std::lock_guard lock(m_lock);
            for (auto& [cookie, slot] : m_sinks)
            {
                const Loc& at = slot.entry->Location();
                // Applies only when asked: it skips any sink registered with the same process id
                // and host name as the source.
                if (bSkipOwnProcess && at.processId == source.processId &&
                    at.hostName == source.hostName)
                    continue;
                // A sink that its owner serves itself does not get that owner's own events back.
                if (slot.bServedByOwner && slot.owner == caller.owner)
                    continue;
                // The result is ignored, so a sink that refuses the event does not fail the send
                // for the others.
                slot.entry->bQueue(event);
            }
            return S_OK;
        });
}

HRESULT CRavlin::GetNextEvent(std::int32_t& eventId, EventEntryPtr& entry)
{
    return ReadHistory(eventId, entry, true);
}

HRESULT CRavlin::GetPreviousEvent(std::int32_t& eventId, EventEntryPtr& entry)
{
    return ReadHistory(eventId, entry, false);
}

HRESULT CRavlin::ReadHistory(std::int32_t& eventId, EventEntryPtr& entry, bool bForward)
{
    return Guarded(
        [&]
        {
            if (m_bFailed)
                return E_FAIL;
            // A negative id and a missing log both read as the end of history.
            if (!m_log || eventId < 0)
                return EVS_E_NOMOREEVENTS;
            auto id = static_cast<std::uint32_t>(eventId);
            std::vector<std::uint8_t> blob;
            // The id is in and out: ReadNext or ReadPrevious moves it to the record just read,
            // which goes back through eventId as the start of the next call.
            if (!(bForward ? m_log->ReadNext(id, blob) : m_log->ReadPrevious(id, blob)))
                return EVS_E_NOMOREEVENTS;
            // Ids are offsets inside a ring of 1 MiB, so they fit.
            eventId = static_cast<std::int32_t>(id);
            std::shared_ptr<VrexEventEntry> read = MakeEntry();
            // A blob that cannot be parsed gives EVS_E_CREATEEVENT and leaves entry unchanged,
            // although eventId has already moved past it.
            if (!read || !read->SetPersistentObject(blob))
                return EVS_E_CREATEEVENT;
            entry = std::move(read);
            return S_OK;
        });
}

// Queries ------------------------------------------------------------------

HRESULT CRavlin::GetEventSourceLocations(int& numSources, std::vector<Loc>& locations,
                                         std::vector<std::uint32_t>& cookies)
{
    // The queries take no caller, so they list the registrations of every owner.
    return Guarded([&] { return ListLocations(m_sources, numSources, locations, cookies); });
}

HRESULT CRavlin::GetEventSinkLocations(int& numSinks, std::vector<Loc>& locations,
                                       std::vector<std::uint32_t>& cookies)
{
    return Guarded([&] { return ListLocations(m_sinks, numSinks, locations, cookies); });
}

template <class Table>
HRESULT CRavlin::ListLocations(const Table& table, int& count, std::vector<Loc>& locations,
                               std::vector<std::uint32_t>& cookies)
{
    std::vector<Loc> foundLocations;
    std::vector<std::uint32_t> foundCookies;
    std::lock_guard lock(m_lock);
    // Results are built in locals and assigned only once complete, so a bad_alloc leaves the
    // caller's count and vectors unchanged.
    for (const auto& [cookie, slot] : table)
    {
        foundLocations.push_back(slot.entry->Location());
        foundCookies.push_back(cookie);
    }
    count = static_cast<int>(foundCookies.size());
    locations = std::move(foundLocations);
    cookies = std::move(foundCookies);
    return S_OK;
}

HRESULT CRavlin::GetEventSourceInfo(std::uint32_t cookie, int& numEvents,
                                    std::vector<EventEntryPtr>& events,
                                    std::vector<EventSpec>& eventOptions)
{
    return Guarded(
        [&]
        {
            std::lock_guard lock(m_lock);
            const auto it = m_sources.find(cookie);
            if (it == m_sources.end())
                return EVS_E_BADSOURCECOOKIE;
            std::vector<EventEntryPtr> foundEvents = it->second.entry->Events();
            std::vector<EventSpec> foundOptions = it->second.entry->Specs();
            numEvents = static_cast<int>(foundEvents.size());
            events = std::move(foundEvents);
            eventOptions = std::move(foundOptions);
            return S_OK;
        });
}

HRESULT CRavlin::GetEventSinkInfo(std::uint32_t cookie, int& numInterestedEvents,
                                  std::vector<EventEntryPtr>& interestedEvents)
{
    return Guarded(
        [&]
        {
            std::lock_guard lock(m_lock);
            const auto it = m_sinks.find(cookie);
            // An unknown cookie answers S_OK with the outputs unchanged, unlike
            // GetEventSourceInfo, which returns EVS_E_BADSOURCECOOKIE.
            if (it == m_sinks.end())
                return S_OK;
            std::vector<EventEntryPtr> found = it->second.entry->Interested();
            numInterestedEvents = static_cast<int>(found.size());
            interestedEvents = std::move(found);
            return S_OK;
        });
}

// The changing calls as the local owner -----------------------------------

HRESULT CRavlin::ConnectSource(std::shared_ptr<IVrexEventSource> source, const Loc& location,
                               const std::vector<EventEntryPtr>& events,
                               const std::vector<EventSpec>& eventOptions,
                               std::uint32_t& sourceCookie)
{
    return ConnectSource(RavlinCaller::Local(), std::move(source), location, events, eventOptions,
                         sourceCookie);
}

HRESULT CRavlin::ConnectSink(std::shared_ptr<IVrexUnknown> sink, const Loc& location,
                             const std::vector<EventEntryPtr>& interestedEvents,
                             std::uint32_t& sinkCookie)
{
    return ConnectSink(RavlinCaller::Local(), std::move(sink), location, interestedEvents,
                       sinkCookie);
}

HRESULT CRavlin::DisconnectSource(std::uint32_t sourceCookie)
{
    return DisconnectSource(RavlinCaller::Local(), sourceCookie);
}

HRESULT CRavlin::SendEvent(HRESULT hrEvent, const std::string& description, FileTime timeStamp,
                           std::uint32_t sourceCookie)
{
    return SendEvent(RavlinCaller::Local(), hrEvent, description, timeStamp, sourceCookie);
}

HRESULT CRavlin::SendEventEC(EventCode code, const std::string& description, FileTime timeStamp,
                             std::uint32_t sourceCookie)
{
    return SendEventEC(RavlinCaller::Local(), code, description, timeStamp, sourceCookie);
}

HRESULT CRavlin::DisconnectSink(std::uint32_t sinkCookie)
{
    return DisconnectSink(RavlinCaller::Local(), sinkCookie);
}

HRESULT CRavlin::SetEventSourceInfo(std::uint32_t cookie, const std::vector<EventEntryPtr>& events,
                                    const std::vector<EventSpec>& eventOptions)
{
    return SetEventSourceInfo(RavlinCaller::Local(), cookie, events, eventOptions);
}

HRESULT CRavlin::SetEventSinkInfo(std::uint32_t cookie,
                                  const std::vector<EventEntryPtr>& interestedEvents)
{
    return SetEventSinkInfo(RavlinCaller::Local(), cookie, interestedEvents);
}

HRESULT CRavlin::ChangeMySourceEventLevel(std::uint32_t sinkCookie, std::int16_t levelVector)
{
    return ChangeMySourceEventLevel(RavlinCaller::Local(), sinkCookie, levelVector);
}
