#pragma once
// CMessageQueue: the message queue of one thread.
//
// Every thread that owns message targets, sends a message or takes thread
// messages has one queue (CMessageQueue::Current). It holds
//  - thread messages (PostThreadMessage, PostQuitMessage) that the thread
//    itself takes with PeekMessage and GetMessage (the test-run worker's pause
//    and stop requests);
//  - messages posted to the thread's targets, delivered first in, first out;
//  - synchronous messages sent to the thread's targets from other threads;
//    the sender blocks until the handler has run.
// The owner thread delivers target messages in Run, DeliverPending and
// WaitDelivering. While a thread waits in GetMessage, PeekMessage or for the
// answer to its own send, it still handles messages sent to its targets, so
// two threads sending to each other do not deadlock.
//
// A thread's queue is closed when the thread ends: messages still queued for
// its targets are dropped (posted records freed), waiting senders get 0, and
// later posts fail. Records that messages carry: platform/MessagePayload.h.

#include "platform/MessagePayload.h"
#include "platform/Messages.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

class CEvent;
class CMessageTarget;
struct CTargetCore;

// A thread message as the owner thread takes it from its queue.
struct MSG
{
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};

class CMessageQueue : public std::enable_shared_from_this<CMessageQueue>
{
public:
    using Duration = std::chrono::milliseconds;

    // A new queue not yet bound to a thread; a thread binds it with
    // AttachToCurrentThread. Thread messages may be posted to it before that.
    static std::shared_ptr<CMessageQueue> Create();
    // The calling thread's queue (made on first use).
    static std::shared_ptr<CMessageQueue> Current();
    // Makes queue the calling thread's queue. Throws std::logic_error when the
    // thread already has another queue or the queue belongs to another thread.
    static void AttachToCurrentThread(const std::shared_ptr<CMessageQueue>& queue);

    CMessageQueue(const CMessageQueue&) = delete;
    CMessageQueue& operator=(const CMessageQueue&) = delete;
    ~CMessageQueue();

    bool bIsOwnerThread() const;
    bool bIsClosed() const;

    // The thread whose synchronous message (or call) the calling thread is
    // handling now, the innermost one when sends nest; no thread outside a
    // handler of a sent message.
    static std::thread::id ServedSender();

    // Thread messages, from any thread. False when the queue is closed.
    bool PostThreadMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    // Asks the owner to end: PeekMessage and GetMessage report WM_QUIT (wParam
    // the exit code) whatever range they look at, once no thread message of
    // the range is left; Run returns the exit code.
    void PostQuitMessage(int exitCode = 0);

    // Owner thread. The first thread message with first <= number <= last
    // (first = last = 0: any), else WM_QUIT when asked for; removed when remove
    // is true. False when there is none.
    bool PeekMessage(MSG& msg, UINT first, UINT last, bool remove);
    // Owner thread. Blocks until PeekMessage with remove finds one; false when
    // it is WM_QUIT (or the queue was closed). Messages posted to the thread's
    // own targets are not delivered here but by the delivery functions below.
    bool GetMessage(MSG& msg, UINT first, UINT last);

    // Owner thread. Delivers the sent messages and the posted messages that
    // are queued now; true when anything was delivered.
    bool DeliverPending();
    // Whether a message waits for delivery (a sender that knows no more
    // comes after the one it handles may act on it at once).
    bool bDeliveryWaiting() const;
    // Owner thread. Delivers messages until WM_QUIT, which ends it once the
    // posted messages queued before it are delivered; returns the exit code.
    int Run();
    // Owner thread. Waits until the event is set (at most timeout) while
    // delivering messages to the thread's targets; true when it was set.
    bool WaitDelivering(CEvent& event, std::optional<Duration> timeout = std::nullopt);
    // Owner thread. Joins the thread while delivering messages to this
    // thread's targets.
    void JoinDelivering(std::thread& thread);

    // Runs fn on the owner thread and returns its result; a caller on another
    // thread blocks until it has run (an exception of fn is rethrown to the
    // caller). Returns 0 without running fn when the queue is closed.
    LRESULT Invoke(const std::function<LRESULT()>& fn);

    // Called, from the posting thread, whenever a message for the owner's
    // targets arrives; an event loop of a toolkit uses it to schedule
    // DeliverPending on the owner thread.
    void SetWakeHandler(std::function<void()> wake);

    // Drops everything queued and refuses further messages (called when the
    // owner thread ends).
    void Close();

private:
    friend class CMessageTarget;
    friend class CTargetHandle;
    friend class CEvent;

    struct Posted
    {
        std::shared_ptr<CTargetCore> core;
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
        CMessagePayload payload;
    };
    // A synchronous request; it lives on the sender's stack.
    struct Sent
    {
        std::shared_ptr<CTargetCore> core; // null: run call
        UINT message = 0;
        WPARAM wParam = 0;
        LPARAM lParam = 0;
        const std::function<LRESULT()>* call = nullptr;
        CMessagePayload* payload = nullptr; // on the sender's stack too
        std::shared_ptr<CMessageQueue> sender;
        // Guarded by the sender queue's mutex.
        bool done = false;
        LRESULT result = 0;
        std::exception_ptr error;
    };

    CMessageQueue() = default;

    // For CMessageTarget.
    bool Post(const std::shared_ptr<CTargetCore>& core, UINT message, WPARAM wParam, LPARAM lParam,
              CMessagePayload payload);
    LRESULT Send(const std::shared_ptr<CTargetCore>& core, UINT message, WPARAM wParam,
                 LPARAM lParam, CMessagePayload* payload = nullptr);
    void Detach(CTargetCore& core);
    // For CEvent.
    void Wake();

    LRESULT SendAndWait(Sent& request);
    static void Complete(Sent& request, LRESULT result, std::exception_ptr error);
    // Delivers one queued sent message; false when there is none.
    bool DeliverOneSent();
    bool DeliverOnePosted();
    bool bFindThreadMessage(MSG& msg, UINT first, UINT last, bool remove);
    void NotifyArrival();

    mutable std::mutex m_mutex;
    std::condition_variable m_cv;
    std::atomic<std::thread::id> m_owner{};
    bool m_bClosed = false;
    bool m_bWoken = false;
    std::optional<int> m_quit;
    std::deque<MSG> m_thread;
    std::deque<Posted> m_posted;
    std::deque<Sent*> m_sent;
    std::shared_ptr<const std::function<void()>> m_wake;
};
