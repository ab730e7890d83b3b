#pragma once
// CWaitableEvent: a manual-reset event that a thread can wait for together
// with other such events. The event service's threads wait for several
// things at once: a delivery thread for the service's stop, its sink's stop
// and a new event, whichever comes first.
//
// A set event stays set until Reset. WaitForAny registers the waiting thread
// with every event it waits for; Set wakes all threads registered with the
// event. Any thread may call any member.

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <span>
#include <vector>

class CWaitableEvent
{
public:
    explicit CWaitableEvent(bool bInitiallySet = false) : m_bSet(bInitiallySet) {}
    CWaitableEvent(const CWaitableEvent&) = delete;
    CWaitableEvent& operator=(const CWaitableEvent&) = delete;

    void Set();
    void Reset();
    bool bIsSet() const;

    // Waits until one of the events is set, at most timeout. The index of
    // the first event that is set, or -1 when the time ran out.
    static int WaitForAny(std::span<CWaitableEvent* const> events,
                          std::chrono::milliseconds timeout);

private:
    struct Waiter
    {
        std::mutex mutex;
        std::condition_variable woken;
        bool bWoken = false;
    };

    static int FirstSet(std::span<CWaitableEvent* const> events);

    mutable std::mutex m_mutex;
    bool m_bSet;
    std::vector<Waiter*> m_waiters;
};
