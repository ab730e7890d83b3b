#pragma once
// CEvent: an auto-reset or manual-reset event between threads.
//
// A set event stays set until a wait takes it (auto-reset: one waiter is
// released and the event is reset) or until Reset (manual). Setting an event
// that is already set changes nothing, so a worker may set it twice (pause,
// then end) without a second waiter passing.
//
// On a thread that owns message targets (the user-interface thread) wait with
// CMessageQueue::WaitDelivering instead of Wait, so that synchronous messages
// from the thread that will set the event are still handled.

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class CMessageQueue;

class CEvent
{
public:
    explicit CEvent(bool bManualReset = false, bool bInitiallySet = false);
    CEvent(const CEvent&) = delete;
    CEvent& operator=(const CEvent&) = delete;

    void Set();
    void Reset();
    // Waits until the event is set, at most timeout when one is given; true
    // when it was set (an auto-reset event is reset by the wait).
    bool Wait(std::optional<std::chrono::milliseconds> timeout = std::nullopt);
    // Wait without blocking.
    bool TryWait();
    // Looks at the state without taking it.
    bool bIsSet() const;
    bool bIsManualReset() const { return m_bManual; }

private:
    friend class CMessageQueue;
    // Queues that wait for this event while delivering messages; Set wakes them.
    void AddWatcher(const std::shared_ptr<CMessageQueue>& queue);
    void RemoveWatcher(const CMessageQueue* queue);

    const bool m_bManual;
    mutable std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_bSet;
    std::vector<std::shared_ptr<CMessageQueue>> m_watchers;
};
