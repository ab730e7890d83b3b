/*
 * Provides a per-thread message queue in the Win32 manner, holding thread messages with one
 * pending quit, messages posted to targets, and synchronous sends whose requests live on the
 * sender's stack. Other threads add work under m_mutex and call NotifyArrival, which wakes the
 * condition variable and the optional wake handler. The owner drains the queue through GetMessage,
 * PeekMessage, Run, DeliverPending or WaitDelivering, each serving waiting sends before other
 * work. Detach and Close complete waiting sends with 0 and drop posted records.
 */
#include "platform/MessageQueue.h"

#include "platform/Event.h"
#include "platform/MessageTarget.h"

#include <stdexcept>
#include <vector>

namespace
{
// The calling thread's queue; closed when the thread ends.
struct ThreadQueue
{
    std::shared_ptr<CMessageQueue> queue;
    // Runs when the thread ends: closing the queue completes senders still waiting on it and makes
    // later posts fail.
    ~ThreadQueue()
    {
        if (queue)
            queue->Close();
    }
};
thread_local ThreadQueue t_queue;
// The sender of the synchronous message the thread handles now.
thread_local std::thread::id t_servedSender;

bool bInRange(UINT message, UINT first, UINT last)
{
    // A filter of 0 and 0 takes any message; otherwise both bounds are inclusive, so first 5 and
    // last 7 match 5, 6 and 7.
    return (first == 0 && last == 0) || (message >= first && message <= last);
}
} // namespace

std::thread::id CMessageQueue::ServedSender()
{
    return t_servedSender;
}

std::shared_ptr<CMessageQueue> CMessageQueue::Create()
{
    return std::shared_ptr<CMessageQueue>(new CMessageQueue());
}

std::shared_ptr<CMessageQueue> CMessageQueue::Current()
{
    // Made on the first call and owned by this thread; ThreadQueue closes it when the thread ends.
    if (!t_queue.queue)
    {
        auto queue = Create();
        queue->m_owner.store(std::this_thread::get_id());
        t_queue.queue = std::move(queue);
    }
    return t_queue.queue;
}

void CMessageQueue::AttachToCurrentThread(const std::shared_ptr<CMessageQueue>& queue)
{
    if (!queue)
        throw std::logic_error("no message queue to attach");
    if (t_queue.queue == queue)
        return;
    if (t_queue.queue)
        throw std::logic_error("the thread already has a message queue");
    std::thread::id none;
    // Claims the queue only while it has no owner, so of two threads attaching it at once only one
    // succeeds.
    if (!queue->m_owner.compare_exchange_strong(none, std::this_thread::get_id()))
        throw std::logic_error("the message queue belongs to another thread");
    t_queue.queue = queue;
}

CMessageQueue::~CMessageQueue() = default;

bool CMessageQueue::bIsOwnerThread() const
{
    return m_owner.load() == std::this_thread::get_id();
}

bool CMessageQueue::bIsClosed() const
{
    std::lock_guard lock(m_mutex);
    return m_bClosed;
}

void CMessageQueue::NotifyArrival()
{
    // The handler is copied under the lock and called outside it, so a handler that posts here
    // does not deadlock, and replacing it meanwhile does not destroy the function being called.
    std::shared_ptr<const std::function<void()>> wake;
    {
        std::lock_guard lock(m_mutex);
        wake = m_wake;
    }
    m_cv.notify_all();
    if (wake && *wake)
        (*wake)();
}

bool CMessageQueue::PostThreadMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_bClosed)
            return false;
        m_thread.push_back(MSG{message, wParam, lParam});
    }
    NotifyArrival();
    return true;
}

void CMessageQueue::PostQuitMessage(int exitCode)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_bClosed)
            return;
        // Only one quit is held: a second call before it is taken replaces the exit code.
        m_quit = exitCode;
    }
    NotifyArrival();
}

// Takes the first matching thread message in arrival order; the quit is reported only when none
// matches, whatever the range.
bool CMessageQueue::bFindThreadMessage(MSG& msg, UINT first, UINT last, bool remove)
{
    for (auto it = m_thread.begin(); it != m_thread.end(); ++it)
    {
        if (bInRange(it->message, first, last))
        {
            msg = *it;
            if (remove)
                m_thread.erase(it);
            return true;
        }
    }
    if (m_quit)
    {
        msg = MSG{WM_QUIT, static_cast<WPARAM>(*m_quit), 0};
        if (remove)
            m_quit.reset();
        return true;
    }
    return false;
}

bool CMessageQueue::PeekMessage(MSG& msg, UINT first, UINT last, bool remove)
{
    // Waiting sends are served first, so a thread polling with PeekMessage still answers
    // synchronous senders; posted target messages are not delivered here.
    while (DeliverOneSent())
    {
    }
    std::lock_guard lock(m_mutex);
    return bFindThreadMessage(msg, first, last, remove);
}

bool CMessageQueue::GetMessage(MSG& msg, UINT first, UINT last)
{
    std::unique_lock lock(m_mutex);
    for (;;)
    {
        if (!m_sent.empty())
        {
            lock.unlock();
            DeliverOneSent();
            lock.lock();
            continue;
        }
        if (bFindThreadMessage(msg, first, last, true))
            return msg.message != WM_QUIT;
        if (m_bClosed)
        {
            // Nothing can arrive any more: end as if asked to quit.
            msg = MSG{WM_QUIT, 0, 0};
            return false;
        }
        // Posted target messages wake this wait, but the loop returns only for a thread message, a
        // quit or a close.
        m_cv.wait(lock);
    }
}

bool CMessageQueue::Post(const std::shared_ptr<CTargetCore>& core, UINT message, WPARAM wParam,
                         LPARAM lParam, CMessagePayload payload)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_bClosed || !core->target)
            return false; // the payload is freed on return
        m_posted.push_back(Posted{core, message, wParam, lParam, std::move(payload)});
    }
    NotifyArrival();
    return true;
}

LRESULT CMessageQueue::Send(const std::shared_ptr<CTargetCore>& core, UINT message, WPARAM wParam,
                            LPARAM lParam, CMessagePayload* payload)
{
    // On the owner thread the handler runs at once, so a thread sending to its own target does not
    // wait on itself.
    if (bIsOwnerThread())
    {
        CMessageTarget* target;
        {
            std::lock_guard lock(m_mutex);
            target = core->target;
        }
        if (!target)
            return 0;
        CMessagePayload::CDelivery delivery(payload);
        return target->WindowProc(message, wParam, lParam);
    }
    Sent request;
    request.core = core;
    request.message = message;
    request.wParam = wParam;
    request.lParam = lParam;
    request.payload = payload;
    return SendAndWait(request);
}

LRESULT CMessageQueue::Invoke(const std::function<LRESULT()>& fn)
{
    if (bIsOwnerThread())
        return fn();
    Sent request;
    // Points at the caller's function object, which stays valid because SendAndWait returns only
    // after the request is completed or refused.
    request.call = &fn;
    return SendAndWait(request);
}

LRESULT CMessageQueue::SendAndWait(Sent& request)
{
    auto self = Current();
    request.sender = self;
    {
        std::lock_guard lock(m_mutex);
        // A refused send gives 0 without being queued, the same result Detach or Close give a send
        // they complete.
        if (m_bClosed || (request.core && !request.core->target))
            return 0;
        m_sent.push_back(&request);
    }
    NotifyArrival();

    // Wait for the answer on our own queue, handling what other threads send
    // to our targets meanwhile.
    std::unique_lock lock(self->m_mutex);
    while (!request.done)
    {
        // Sends to this thread are served while it waits: if A sends to B while B sends to A, each
        // handles the other's request instead of both blocking.
        if (!self->m_sent.empty())
        {
            lock.unlock();
            self->DeliverOneSent();
            lock.lock();
            continue;
        }
        self->m_cv.wait(lock);
    }
    lock.unlock();
    if (request.error)
        std::rethrow_exception(request.error);
    return request.result;
}

void CMessageQueue::Complete(Sent& request, LRESULT result, std::exception_ptr error)
{
    // The request lives on the sender's stack until done is seen: keep the
    // sender's queue and touch nothing of the request after the unlock.
    auto sender = request.sender;
    {
        // done is set under the sender's mutex, so the flag cannot change between the sender's
        // check of it and its sleep, and the notify is not lost.
        std::lock_guard lock(sender->m_mutex);
        request.result = result;
        request.error = std::move(error);
        request.done = true;
    }
    sender->m_cv.notify_all();
}

bool CMessageQueue::DeliverOneSent()
{
    Sent* request;
    CMessageTarget* target = nullptr;
    {
        std::lock_guard lock(m_mutex);
        if (m_sent.empty())
            return false;
        request = m_sent.front();
        m_sent.pop_front();
        if (request->core)
            target = request->core->target;
    }
    LRESULT result = 0;
    std::exception_ptr error;
    const std::thread::id outerSender =
        std::exchange(t_servedSender, request->sender->m_owner.load());
    try
    {
        CMessagePayload::CDelivery delivery(request->payload);
        if (request->call)
            result = (*request->call)();
        else if (target)
            result = target->WindowProc(request->message, request->wParam, request->lParam);
    }
    catch (...)
    {
        // Any exception is caught so the sender is still completed; SendAndWait rethrows it on the
        // sender's thread.
        error = std::current_exception();
    }
    t_servedSender = outerSender;
    Complete(*request, result, std::move(error));
    return true;
}

bool CMessageQueue::DeliverOnePosted()
{
    Posted item;
    CMessageTarget* target;
    {
        std::lock_guard lock(m_mutex);
        if (m_posted.empty())
            return false;
        // Moved out of the deque before the call, so the payload stays alive for the handler and
        // is freed when item leaves scope.
        item = std::move(m_posted.front());
        m_posted.pop_front();
        target = item.core->target;
    }
    if (target)
    {
        CMessagePayload::CDelivery delivery(&item.payload);
        target->WindowProc(item.message, item.wParam, item.lParam);
    }
    return true; // the record, unless the handler took it, is freed with item
}

bool CMessageQueue::DeliverPending()
{
    bool bAny = false;
    while (DeliverOneSent())
        bAny = true;
    size_t count;
    {
        std::lock_guard lock(m_mutex);
        count = m_posted.size();
    }
    // Only what is queued now: a handler that posts again does not keep us here.
    for (size_t i = 0; i < count; ++i)
    {
        // A send that arrives during a posted handler is served right after it, before the next
        // post.
        while (DeliverOneSent())
            bAny = true;
        if (!DeliverOnePosted())
            break;
        bAny = true;
    }
    return bAny;
}

bool CMessageQueue::bDeliveryWaiting() const
{
    std::lock_guard lock(m_mutex);
    return !m_sent.empty() || !m_posted.empty();
}

int CMessageQueue::Run()
{
    std::unique_lock lock(m_mutex);
    for (;;)
    {
        // Run never takes thread messages; it returns the quit code only once nothing is pending,
        // so work posted before PostQuitMessage is still delivered.
        if (!m_sent.empty() || !m_posted.empty())
        {
            lock.unlock();
            DeliverPending();
            lock.lock();
            continue;
        }
        if (m_quit)
        {
            int code = *m_quit;
            m_quit.reset();
            return code;
        }
        // Close also clears the quit, so a closed queue ends Run with 0.
        if (m_bClosed)
            return 0;
        m_cv.wait(lock);
    }
}

void CMessageQueue::Wake()
{
    {
        std::lock_guard lock(m_mutex);
        // Records the wake, so a Set that lands between WaitDelivering's TryWait and its sleep is
        // not lost.
        m_bWoken = true;
    }
    m_cv.notify_all();
}

bool CMessageQueue::WaitDelivering(CEvent& event, std::optional<Duration> timeout)
{
    // shared_from_this requires the queue to be held by a shared_ptr, as Create and Current make
    // it; the event keeps it alive while watching.
    auto self = shared_from_this();
    event.AddWatcher(self);
    struct Unwatch
    {
        CEvent& event;
        const CMessageQueue* queue;
        ~Unwatch() { event.RemoveWatcher(queue); }
    } unwatch{event, this};

    // With a 200 ms timeout, a sleep that reaches now plus 200 ms ends the wait after one last
    // TryWait; without a timeout the deadline is unused.
    const auto deadline = std::chrono::steady_clock::now() + timeout.value_or(Duration(0));
    for (;;)
    {
        if (event.TryWait())
            return true;
        if (DeliverOneSent() || DeliverOnePosted())
            continue;
        std::unique_lock lock(m_mutex);
        // Rechecked under the lock, so work queued after the unlocked deliveries is not slept
        // through.
        if (!m_sent.empty() || !m_posted.empty())
            continue;
        if (m_bWoken)
        {
            m_bWoken = false;
            continue;
        }
        if (timeout)
        {
            if (m_cv.wait_until(lock, deadline) == std::cv_status::timeout)
            {
                lock.unlock();
                return event.TryWait();
            }
        }
        else
            m_cv.wait(lock);
    }
}

void CMessageQueue::JoinDelivering(std::thread& thread)
{
    if (!thread.joinable())
        return;
    CEvent finished(true);
    // join blocks, so it runs on a helper thread while this thread keeps serving messages, which
    // the ending thread may still send.
    std::thread joiner(
        [&]
        {
            thread.join();
            finished.Set();
        });
    WaitDelivering(finished);
    joiner.join();
}

void CMessageQueue::SetWakeHandler(std::function<void()> wake)
{
    auto shared = std::make_shared<const std::function<void()>>(std::move(wake));
    std::lock_guard lock(m_mutex);
    m_wake = std::move(shared);
}

void CMessageQueue::Detach(CTargetCore& core)
{
    std::vector<Sent*> sent;
    std::deque<Posted> dropped; // freed after the unlock
    {
        std::lock_guard lock(m_mutex);
        // With target cleared under the lock, later Post and SendAndWait calls for this core are
        // refused, and DeliverOnePosted skips any such item it has already taken.
        core.target = nullptr;
        for (auto it = m_sent.begin(); it != m_sent.end();)
        {
            if ((*it)->core.get() == &core)
            {
                sent.push_back(*it);
                it = m_sent.erase(it);
            }
            else
                ++it;
        }
        for (auto it = m_posted.begin(); it != m_posted.end();)
        {
            if (it->core.get() == &core)
            {
                dropped.push_back(std::move(*it));
                it = m_posted.erase(it);
            }
            else
                ++it;
        }
    }
    // Removed senders are completed with 0 outside this lock, since Complete takes each sender's
    // own mutex.
    for (Sent* request : sent)
        Complete(*request, 0, nullptr);
}

void CMessageQueue::Close()
{
    std::deque<Sent*> sent;
    std::deque<Posted> dropped;
    {
        std::lock_guard lock(m_mutex);
        // After this, posts and sends are refused, and GetMessage and Run return at once.
        m_bClosed = true;
        sent.swap(m_sent);
        dropped.swap(m_posted);
        m_thread.clear();
        m_quit.reset();
        m_wake.reset();
    }
    for (Sent* request : sent)
        Complete(*request, 0, nullptr);
    // Wakes an owner blocked in GetMessage, Run or WaitDelivering so it rechecks the queue.
    m_cv.notify_all();
}
