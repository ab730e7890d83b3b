#pragma once
// CRunHaltedWatcher: waits for a test's run-halted event on a thread of its
// own and hands the news back to the thread that made it, so that the
// user-interface thread never blocks on the worker. The worker may itself be
// waiting on the user-interface thread (a synchronous question), and a wait
// there could never end.
//
// Watch starts a wait (a thread that takes the event, then posts to a
// message target of the owner thread and ends); the callback given runs on
// the owner thread once the event was taken. While a wait is pending
// (started and its callback not yet run), another Watch does not start a
// second wait but replaces the callback: one set of the event answers one
// wait. Cancel drops the callback and ends the thread; the destructor
// cancels. News that a cancelled wait had already posted (it took the
// event) answers the next wait, since that set is gone from the event.
//
// Data: the waiting thread, its stop flag and the pending callback; the
// event is borrowed and must outlive the wait (cancel first). Owner thread
// only, except the waiting thread's own loop.

#include "platform/Event.h"
#include "vistal/ui/run/CallbackTarget.h"

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

class CRunHaltedWatcher
{
public:
    CRunHaltedWatcher();
    ~CRunHaltedWatcher();
    CRunHaltedWatcher(const CRunHaltedWatcher&) = delete;
    CRunHaltedWatcher& operator=(const CRunHaltedWatcher&) = delete;

    // Waits for the event and then runs onHalted on this thread; with a wait
    // pending, only the callback is replaced. False when no thread could be
    // started (nothing pending then).
    bool Watch(CEvent& event, std::function<void()> onHalted);
    // Whether a wait was started and its callback has not run yet.
    bool bIsWatching() const { return static_cast<bool>(m_onHalted); }
    // Drops a pending wait; its callback never runs.
    void Cancel();

private:
    // Ends the waiting thread (asking it to stop first when stop).
    void JoinThread(bool stop);
    void OnHalted();

    // The owner thread's end of the posted news.
    std::unique_ptr<CCallbackTarget> m_pTarget;
    std::function<void()> m_onHalted;
    std::thread m_thread;
    std::shared_ptr<std::atomic<bool>> m_pStop;
};
