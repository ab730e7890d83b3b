#pragma once
// A completion-event sink for tests: records every AEvent it gets (callback
// id, cookie, the calling thread) whatever the cookie, and lets the test wait
// for the next one with a bound. AEvent may come from any thread.

#include "korbelhost/KorbelEvent.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

class RecordingEventSink : public IKorbelEvent
{
public:
    struct Event
    {
        long callbackId = 0;
        long cookie = 0;
        std::thread::id thread;
    };

    KSTATUS AEvent(long callbackId, const CString& text1, const CString& text2,
                   long cookie) noexcept override;

    // The next event not yet taken, waiting at most timeout for it.
    std::optional<Event> Next(std::chrono::milliseconds timeout = std::chrono::seconds(60));
    // Every event received so far.
    std::vector<Event> Events() const;

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_arrived;
    std::vector<Event> m_events;
    size_t m_taken = 0;
};
