/*
 * AEvent appends under the mutex and wakes the waiters. Next hands out events in arrival order by
 * moving a read index, while Events returns all of them, taken or not.
 */
#include "testsupport/RecordingEventSink.h"

KSTATUS RecordingEventSink::AEvent(long callbackId, const CString&, const CString&,
                                   long cookie) noexcept
{
    {
        std::lock_guard lock(m_mutex);
        m_events.push_back(Event{callbackId, cookie, std::this_thread::get_id()});
    }
    m_arrived.notify_all();
    return ASSET_S_OK;
}

std::optional<RecordingEventSink::Event> RecordingEventSink::Next(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(m_mutex);
    // The predicate covers spurious wakeups and events that arrived before the wait began.
    if (!m_arrived.wait_for(lock, timeout, [this] { return m_taken < m_events.size(); }))
        return std::nullopt;
    return m_events[m_taken++];
}

std::vector<RecordingEventSink::Event> RecordingEventSink::Events() const
{
    std::lock_guard lock(m_mutex);
    return m_events;
}
