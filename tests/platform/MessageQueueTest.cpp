/*
 * Tests for a message layer in which each target belongs to one thread's queue, and worker threads
 * send or post to those targets. Senders block until the owner thread delivers their message
 * through DeliverPending, JoinDelivering or WaitDelivering. Records handed over as unique_ptr
 * belong to the layer, and CountedRecord::freed checks that each one is freed exactly once,
 * whether it is delivered, dropped or refused. Handles must survive their target, closed queues
 * must refuse and free, and worker queues must filter by range and report quit. Every fixture test
 * shares the test thread's current queue, which TearDown leaves without a wake handler and with
 * nothing pending.
 */
#include "platform/MessageQueue.h"
#include "platform/Event.h"
#include "platform/MessageTarget.h"
#include "testsupport/HeadlessLoop.h"
#include "testsupport/RecordingTarget.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <stdexcept>
#include <thread>
#include <vector>

namespace
{
// A posted record that counts how often records are freed.
struct CountedRecord
{
    // The counter is static and atomic because records are built on worker threads and freed on
    // the test or loop thread.
    static inline std::atomic<int> freed{0};
    int n;
    explicit CountedRecord(int v) : n(v) {}
    // Each destruction adds one, so a record freed twice or never shows up as a wrong count.
    ~CountedRecord() { ++freed; }
};

class MessageLayer : public ::testing::Test
{
protected:
    // The counter is static, so without this reset a count would carry over from the previous
    // test.
    void SetUp() override { CountedRecord::freed = 0; }
    void TearDown() override
    {
        // Leave nothing behind on the test thread's queue for the next test.
        CMessageQueue::Current()->SetWakeHandler({});
        // The wake handler is cleared first because some tests install one that captures a local
        // event by reference and never clear it. Draining afterwards cannot call into that dead
        // lambda.
        CMessageQueue::Current()->DeliverPending();
    }
};
} // namespace

TEST_F(MessageLayer, SendFromWorkerBlocksUntilTheOwnerHandledItAndReturnsItsResult)
{
    // The worker's reply comes back through a raw pointer in lParam. That pointer stays valid only
    // because SendMessage blocks until the handler has returned.
    struct Reply
    {
        int value = 0;
    };
    CRecordingTarget target; // owned by the test thread
    target.SetHandler(
        [](UINT, WPARAM w, LPARAM l)
        {
            // The handler runs on the test thread but writes into the worker's stack frame,
            // copying wParam (7) into the reply.
            reinterpret_cast<Reply*>(l)->value = static_cast<int>(w);
            return LRESULT(42);
        });

    LRESULT result = 0;
    int seenAfterSend = 0;
    std::thread worker(
        [&]
        {
            Reply reply; // lives on the worker's stack during the send
            result = target.SendMessage(WM_TEST_STATUS, 7, reinterpret_cast<LPARAM>(&reply));
            seenAfterSend = reply.value;
        });
    // A plain join would deadlock, since the worker stays blocked in SendMessage until this thread
    // delivers. JoinDelivering keeps delivering while it waits.
    CMessageQueue::Current()->JoinDelivering(worker);

    EXPECT_EQ(result, 42);
    EXPECT_EQ(seenAfterSend, 7);
    auto received = target.GetReceived();
    ASSERT_EQ(received.size(), 1u);
    // The handler ran on the owner thread, not the sending worker.
    EXPECT_EQ(received[0].thread, std::this_thread::get_id());
}

TEST_F(MessageLayer, SendOnTheOwnerThreadIsADirectCallAheadOfPostedMessages)
{
    CRecordingTarget target;
    target.SetResult(5);
    ASSERT_TRUE(target.PostMessage(WM_SHOW_TRACE, 0, 0));
    // A send on the owner thread runs at once, even though the earlier post is still queued.
    EXPECT_EQ(target.SendMessage(WM_SHOW_TRACE_SYNC), 5);
    EXPECT_EQ(target.GetMessages(), std::vector<UINT>{WM_SHOW_TRACE_SYNC});
    // The post is still pending here, so DeliverPending has something to deliver and returns true.
    EXPECT_TRUE(CMessageQueue::Current()->DeliverPending());
    EXPECT_EQ(target.GetMessages(), (std::vector<UINT>{WM_SHOW_TRACE_SYNC, WM_SHOW_TRACE}));
}

TEST_F(MessageLayer, PostedRecordsArriveInOrderAndAreFreedAfterTheirHandler)
{
    CRecordingTarget target;
    std::vector<int> seen;
    target.SetHandler(
        [&](UINT, WPARAM, LPARAM l)
        {
            // The record is alive during its handler; the earlier ones are freed.
            EXPECT_EQ(CountedRecord::freed.load(), static_cast<int>(seen.size()));
            seen.push_back(PeekMessageRecord<CountedRecord>(l)->n);
            return LRESULT(0);
        });
    std::thread worker(
        [&]
        {
            for (int i = 1; i <= 3; ++i)
                EXPECT_TRUE(
                    target.PostMessage(WM_PROCESS_STATUS, 0, std::make_unique<CountedRecord>(i)));
        });
    // Posting never blocks, so a plain join is enough here, unlike with sends.
    worker.join();
    // Posts only queue their records, and nothing is freed before delivery.
    EXPECT_EQ(CountedRecord::freed.load(), 0);
    CMessageQueue::Current()->DeliverPending();
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(CountedRecord::freed.load(), 3);
}

TEST_F(MessageLayer, PostedRecordIsFreedOnceWhenTheTargetIsGoneFirst)
{
    auto target = std::make_unique<CRecordingTarget>();
    // The handle is taken while the target exists and outlives it, which is what the later calls
    // check.
    CTargetHandle handle = target->GetHandle();
    ASSERT_TRUE(target->PostMessage(WM_PROCESS_STATUS, 0, std::make_unique<CountedRecord>(1)));
    ASSERT_TRUE(handle.PostMessage(WM_PROCESS_STATUS, 0, std::make_unique<CountedRecord>(2)));
    target.reset();
    // Destroying the target drops both of its queued records at once, whether they were posted
    // directly or through the handle.
    EXPECT_EQ(CountedRecord::freed.load(), 2);
    // The queue is empty now, so DeliverPending reports false.
    EXPECT_FALSE(CMessageQueue::Current()->DeliverPending());
    EXPECT_EQ(CountedRecord::freed.load(), 2);

    // Through a handle, a post to a target that is gone fails and frees the record.
    EXPECT_FALSE(handle.bIsAlive());
    EXPECT_FALSE(handle.PostMessage(WM_PROCESS_STATUS, 0, std::make_unique<CountedRecord>(3)));
    // A send through the handle to a gone target returns 0 without running any handler.
    EXPECT_EQ(handle.SendMessage(WM_TEST_STATUS), 0);
    // The third record was freed when its post was refused, bringing the count to 3.
    EXPECT_EQ(CountedRecord::freed.load(), 3);
}

TEST_F(MessageLayer, RecordsQueuedForAnEndedThreadAreFreedAndLaterPostsFail)
{
    // The queue is not attached to this thread, so closing it leaves the test thread's queue
    // untouched.
    auto queue = CMessageQueue::Create();
    CRecordingTarget target(queue);
    ASSERT_TRUE(target.PostMessage(WM_PROCESS_STATUS, 0, std::make_unique<CountedRecord>(1)));
    // Closing frees the record that was still queued.
    queue->Close(); // what the end of the owner thread does
    EXPECT_EQ(CountedRecord::freed.load(), 1);
    EXPECT_FALSE(target.PostMessage(WM_PROCESS_STATUS, 0, std::make_unique<CountedRecord>(2)));
    EXPECT_EQ(CountedRecord::freed.load(), 2);
    // After Close, thread-level posts are refused as well as posts to targets.
    EXPECT_FALSE(queue->PostThreadMessage(WM_PROCESS_STOP));
    EXPECT_TRUE(target.GetReceived().empty());
}

// Every way an owned record travels: it reaches the handler when the message
// is delivered, and it is freed once - by the handler that took it, else by
// the layer after the handler or where the message ended undelivered.
TEST_F(MessageLayer, AnOwnedRecordReachesItsHandlerAndIsFreedOnce)
{
    enum Way
    {
        SEND_ON_OWNER,          // direct call
        SEND_FROM_WORKER,       // the worker blocks until the owner handled it
        SEND_THROUGH_HANDLE,    // from a worker, to a handle
        POST,                   // from a worker, delivered later
        SEND_TO_GONE_TARGET,    // through a handle: 0, never delivered
        SEND_THEN_TARGET_GONE,  // the waiting sender gets 0
        SEND_TO_CLOSED_QUEUE,   // 0
        POST_TO_GONE_TARGET,    // through a handle: refused
        POST_THEN_TARGET_GONE,  // dropped from the queue with its target
        POST_THEN_QUEUE_CLOSED, // dropped when the owner thread ends
        POST_TO_CLOSED_QUEUE,   // refused
    };
    struct Case
    {
        Way way;
        bool bDelivered;
    };
    // Eleven ways, each run with the handler taking the record and leaving it: 22 runs. Every run
    // must end with exactly one free.
    const Case cases[] = {
        {SEND_ON_OWNER, true},          {SEND_FROM_WORKER, true},
        {SEND_THROUGH_HANDLE, true},    {POST, true},
        {SEND_TO_GONE_TARGET, false},   {SEND_THEN_TARGET_GONE, false},
        {SEND_TO_CLOSED_QUEUE, false},  {POST_TO_GONE_TARGET, false},
        {POST_THEN_TARGET_GONE, false}, {POST_THEN_QUEUE_CLOSED, false},
        {POST_TO_CLOSED_QUEUE, false},
    };
    for (const Case& c : cases)
        for (bool bTake : {true, false})
        {
            // The way is printed as its enum number.
            SCOPED_TRACE(testing::Message() << "way " << c.way << (bTake ? ", taken" : ", left"));
            CountedRecord::freed = 0;
            // The three closed-queue ways get a queue of their own, since closing the test
            // thread's queue would break the remaining cases.
            const bool bOwnQueue = c.way == POST_THEN_QUEUE_CLOSED ||
                                   c.way == POST_TO_CLOSED_QUEUE || c.way == SEND_TO_CLOSED_QUEUE;
            auto queue = bOwnQueue ? CMessageQueue::Create() : CMessageQueue::Current();
            auto target = std::make_unique<CRecordingTarget>(queue);
            const CTargetHandle handle = target->GetHandle();
            std::vector<int> seen;
            target->SetHandler(
                [&](UINT, WPARAM, LPARAM l)
                {
                    // Peeking leaves ownership with the layer, while TakeMessageRecord moves it to
                    // the handler.
                    const CountedRecord* record = PeekMessageRecord<CountedRecord>(l);
                    // -1 records a delivery without a record. No case expects it.
                    seen.push_back(record ? record->n : -1);
                    EXPECT_EQ(CountedRecord::freed.load(), 0) << "alive in its handler";
                    if (bTake)
                    {
                        std::unique_ptr<CountedRecord> taken = TakeMessageRecord<CountedRecord>(l);
                        EXPECT_EQ(taken.get(), record);
                        // Once taken, the record can't be taken again from the same lParam.
                        EXPECT_EQ(TakeMessageRecord<CountedRecord>(l), nullptr) << "taken once";
                        taken.reset();
                        EXPECT_EQ(CountedRecord::freed.load(), 1) << "freed by the handler";
                    }
                    return LRESULT(3);
                });
            auto record = [] { return std::make_unique<CountedRecord>(7); };
            auto onWorker = [&](const std::function<void()>& fn)
            {
                std::thread worker(fn);
                // Sends from a worker need this thread delivering while it joins, as in the first
                // test.
                CMessageQueue::Current()->JoinDelivering(worker);
            };

            switch (c.way)
            {
            case SEND_ON_OWNER:
                EXPECT_EQ(target->SendMessage(WM_TEST_STATUS, 0, record()), 3);
                break;
            case SEND_FROM_WORKER:
                onWorker([&] { EXPECT_EQ(target->SendMessage(WM_TEST_STATUS, 0, record()), 3); });
                break;
            case SEND_THROUGH_HANDLE:
                onWorker([&] { EXPECT_EQ(handle.SendMessage(WM_TEST_STATUS, 0, record()), 3); });
                break;
            case POST:
            {
                std::thread worker(
                    [&] { EXPECT_TRUE(target->PostMessage(WM_PROCESS_STATUS, 0, record())); });
                worker.join();
                // A post from a worker is only queued until this thread delivers it.
                EXPECT_TRUE(seen.empty()) << "queued";
                CMessageQueue::Current()->DeliverPending();
                break;
            }
            case SEND_TO_GONE_TARGET:
                target.reset();
                EXPECT_EQ(handle.SendMessage(WM_TEST_STATUS, 0, record()), 0);
                break;
            case SEND_THEN_TARGET_GONE:
            {
                CEvent arrived(true);
                // The wake handler fires when a request reaches the test thread's queue. So the
                // target is reset only after the worker's send is waiting, not before it is made.
                CMessageQueue::Current()->SetWakeHandler([&] { arrived.Set(); });
                std::thread worker(
                    [&] { EXPECT_EQ(handle.SendMessage(WM_TEST_STATUS, 0, record()), 0); });
                arrived.Wait(); // the request is queued
                target.reset();
                worker.join();
                // Cleared before the event goes out of scope, since the handler holds it by
                // reference.
                CMessageQueue::Current()->SetWakeHandler({});
                break;
            }
            case SEND_TO_CLOSED_QUEUE:
                queue->Close();
                EXPECT_EQ(target->SendMessage(WM_TEST_STATUS, 0, record()), 0);
                break;
            case POST_TO_GONE_TARGET:
                target.reset();
                EXPECT_FALSE(handle.PostMessage(WM_PROCESS_STATUS, 0, record()));
                break;
            case POST_THEN_TARGET_GONE:
                EXPECT_TRUE(target->PostMessage(WM_PROCESS_STATUS, 0, record()));
                target.reset();
                // The record is freed when its target is destroyed, before any delivery is tried.
                EXPECT_EQ(CountedRecord::freed.load(), 1) << "dropped with the target";
                CMessageQueue::Current()->DeliverPending();
                break;
            case POST_THEN_QUEUE_CLOSED:
                EXPECT_TRUE(target->PostMessage(WM_PROCESS_STATUS, 0, record()));
                queue->Close();
                break;
            case POST_TO_CLOSED_QUEUE:
                queue->Close();
                EXPECT_FALSE(target->PostMessage(WM_PROCESS_STATUS, 0, record()));
                break;
            }
            // Delivered ways show the record (7) exactly once, and the other ways never run the
            // handler.
            EXPECT_EQ(seen, c.bDelivered ? std::vector<int>{7} : std::vector<int>{});
            // One free in every run, whether it came from the handler, the layer after delivery, a
            // drop or a refusal.
            EXPECT_EQ(CountedRecord::freed.load(), 1);
        }
}

// A handler gets a record only of the type it was sent with, at lParam, for
// its own message; otherwise nothing, and the layer still frees it.
TEST_F(MessageLayer, OnlyItsOwnHandlerTakesARecordOfItsType)
{
    // An empty type that differs from the type the record was sent with.
    struct Other
    {
    };
    CRecordingTarget outer;
    CRecordingTarget inner;
    std::vector<bool> got;
    inner.SetHandler(
        [&](UINT, WPARAM, LPARAM l)
        {
            // The outer message's record, lent to this nested send.
            got.push_back(TakeMessageRecord<CountedRecord>(l) != nullptr);
            return LRESULT(0);
        });
    outer.SetHandler(
        [&](UINT message, WPARAM, LPARAM l)
        {
            if (message == WM_SHOW_TRACE)
            {
                // The record is a CountedRecord, so asking for Other gets nothing.
                got.push_back(TakeMessageRecord<Other>(l) != nullptr);
                // An lParam one past the record's address matches no record.
                got.push_back(TakeMessageRecord<CountedRecord>(l + 1) != nullptr);
                // The outer lParam is forwarded as a plain value. The inner handler's take gets
                // nothing, because the record belongs to the outer message.
                inner.SendMessage(WM_TEST_STATUS, 0, l);
                // The nested send did not consume or free the record, so it is still there to
                // peek.
                got.push_back(PeekMessageRecord<CountedRecord>(l) != nullptr);
            }
            else // a message without a record
                got.push_back(TakeMessageRecord<CountedRecord>(l) != nullptr);
            return LRESULT(0);
        });
    outer.SendMessage(WM_SHOW_TRACE, 0, std::make_unique<CountedRecord>(1));
    EXPECT_EQ(got, (std::vector<bool>{false, false, false, true}));
    // After the outer handler returns, the layer frees the untaken record once.
    EXPECT_EQ(CountedRecord::freed.load(), 1);

    got.clear();
    // The record lives on the stack, so the layer must never treat this raw pointer as owned.
    CountedRecord kept(2); // lives here; a plain lParam is never taken
    outer.SendMessage(WM_TEST_STATUS, 0, reinterpret_cast<LPARAM>(&kept));
    EXPECT_EQ(got, std::vector<bool>{false});
    EXPECT_EQ(TakeMessageRecord<CountedRecord>(reinterpret_cast<LPARAM>(&kept)), nullptr)
        << "outside a handler";
}

TEST_F(MessageLayer, ASenderWaitingForATargetThatIsDestroyedGetsZero)
{
    CEvent arrived(true);
    CMessageQueue::Current()->SetWakeHandler([&] { arrived.Set(); });
    auto target = std::make_unique<CRecordingTarget>();
    target->SetResult(9);
    LRESULT result = -1;
    // The worker copies the raw pointer, so it never reads the unique_ptr while this thread resets
    // it.
    std::thread worker([&, t = target.get()] { result = t->SendMessage(WM_TEST_STATUS); });
    arrived.Wait(); // the request is queued
    target.reset();
    worker.join();
    // The handler never ran, so the waiting sender gets 0, not the 9 set as the result.
    EXPECT_EQ(result, 0);
}

TEST_F(MessageLayer, WorkerQueuePeeksAndTakesByRangeAndSeesQuit)
{
    // The queue keeps posts made before any thread attaches to it.
    auto queue = CMessageQueue::Create(); // exists before its thread
    ASSERT_TRUE(queue->PostThreadMessage(WM_PROCESS_START));
    ASSERT_TRUE(queue->PostThreadMessage(WM_PROCESS_PAUSE));
    ASSERT_TRUE(queue->PostThreadMessage(WM_PROCESS_STOP, 3, 4));

    CEvent waiting;    // auto-reset: one hand-over per phase
    CEvent quitPosted; // the peek below must not run before the quit is queued
    std::vector<UINT> taken;
    MSG quit;
    bool getAfterQuit = true;
    std::thread worker(
        [&]
        {
            CMessageQueue::AttachToCurrentThread(queue);
            auto& q = *CMessageQueue::Current();
            MSG msg;
            // A stop anywhere in the range is found, and peeking leaves it.
            ASSERT_TRUE(q.PeekMessage(msg, WM_PROCESS_STOP, WM_PROCESS_STOP, false));
            EXPECT_EQ(msg.message, WM_PROCESS_STOP);
            EXPECT_EQ(msg.wParam, 3u);
            EXPECT_EQ(msg.lParam, 4);
            // With several matches in the range, the earliest queued one is returned: start, not
            // stop.
            ASSERT_TRUE(q.PeekMessage(msg, WM_PROCESS_START, WM_PROCESS_STOP, false));
            EXPECT_EQ(msg.message, WM_PROCESS_START);
            // Take the pause and the stop; the start stays.
            ASSERT_TRUE(q.PeekMessage(msg, WM_PROCESS_PAUSE, WM_PROCESS_PAUSE, true));
            // GetMessage removes the message it returns.
            ASSERT_TRUE(q.GetMessage(msg, WM_PROCESS_STOP, WM_PROCESS_STOP));
            EXPECT_FALSE(q.PeekMessage(msg, WM_PROCESS_PAUSE, WM_PROCESS_STOP, false));
            ASSERT_TRUE(q.PeekMessage(msg, WM_PROCESS_START, WM_PROCESS_STOP, true));
            EXPECT_EQ(msg.message, WM_PROCESS_START);
            // A range of 0, 0 matches any message, so this checks that the queue is empty.
            EXPECT_FALSE(q.PeekMessage(msg, 0, 0, false));

            // A paused worker: a blocking get that ignores 35032 until a start.
            waiting.Set();
            // The get skips START - 1 as out of range and returns START + 2 first, then START,
            // which ends the loop.
            do
            {
                ASSERT_TRUE(q.GetMessage(msg, WM_PROCESS_START, WM_PROCESS_STOP));
                taken.push_back(msg.message);
            } while (msg.message != WM_PROCESS_START);

            // Quit is seen whatever the range, once.
            waiting.Set();
            // Waits until the quit is queued, so the peek below cannot find the queue without it.
            quitPosted.Wait();
            // The quit is returned even though the requested range is only the pause message.
            EXPECT_TRUE(q.PeekMessage(quit, WM_PROCESS_PAUSE, WM_PROCESS_PAUSE, false));
            // GetMessage returns false on quit and consumes it, so the later 0, 0 peek finds the
            // leftover message instead.
            getAfterQuit = q.GetMessage(msg, WM_PROCESS_START, WM_PROCESS_START);
            // Only the message outside every range asked for is left.
            ASSERT_TRUE(q.PeekMessage(msg, 0, 0, true));
            EXPECT_EQ(msg.message, WM_PROCESS_START - 1);
            EXPECT_FALSE(q.PeekMessage(msg, 0, 0, false));
        });
    waiting.Wait();
    // Outside the worker's range, so it is still queued at the end.
    queue->PostThreadMessage(WM_PROCESS_START - 1); // outside the range: stays queued
    queue->PostThreadMessage(WM_PROCESS_START + 2);
    queue->PostThreadMessage(WM_PROCESS_START);
    waiting.Wait();
    // The argument 7 comes back as the quit's wParam.
    queue->PostQuitMessage(7);
    quitPosted.Set();
    worker.join();

    EXPECT_EQ(taken, (std::vector<UINT>{WM_PROCESS_START + 2, WM_PROCESS_START}));
    EXPECT_EQ(quit.message, WM_QUIT);
    EXPECT_EQ(quit.wParam, 7u);
    EXPECT_FALSE(getAfterQuit);
    // The worker's thread has ended: its queue takes nothing more.
    EXPECT_FALSE(queue->PostThreadMessage(WM_PROCESS_STOP));
}

TEST_F(MessageLayer, AWorkerWaitingOnAClosedQueueIsToldToQuit)
{
    auto queue = CMessageQueue::Create();
    bool got = true;
    std::thread worker(
        [&]
        {
            CMessageQueue::AttachToCurrentThread(queue);
            MSG msg;
            // Blocks until the other thread closes the queue, then returns false with WM_QUIT in
            // msg.
            got = queue->GetMessage(msg, WM_PROCESS_START, WM_PROCESS_STOP);
            EXPECT_EQ(msg.message, WM_QUIT);
        });
    queue->Close();
    worker.join();
    EXPECT_FALSE(got);
}

TEST_F(MessageLayer, GuiWaitKeepsDeliveringToAWorkerBlockedInASend)
{
    CRecordingTarget view;
    view.SetResult(1);
    // Auto-reset, so a successful wait consumes the signal.
    CEvent halted; // auto-reset, as the run events are
    LRESULT answer = 0;
    std::thread worker(
        [&]
        {
            answer = view.SendMessage(WM_TEST_STATUS);
            halted.Set();
        });
    // Waiting on the event alone would deadlock, since the worker sets it only after its send is
    // answered. WaitDelivering delivers that send while it waits.
    EXPECT_TRUE(CMessageQueue::Current()->WaitDelivering(halted));
    worker.join();
    EXPECT_EQ(answer, 1);
    EXPECT_EQ(view.nCount(WM_TEST_STATUS), 1u);
    // The wait consumed the auto-reset signal.
    EXPECT_FALSE(halted.TryWait()); // the wait took the event
}

TEST_F(MessageLayer, ThreadsSendingToEachOtherDoNotDeadlock)
{
    CRecordingTarget guiTarget;
    std::unique_ptr<CRecordingTarget> workerTarget;
    CEvent created(true);
    LRESULT answer = 0;
    std::thread worker(
        [&]
        {
            // Built on the worker thread, so sends to this target must be delivered by the worker.
            workerTarget = std::make_unique<CRecordingTarget>(); // owned by the worker
            workerTarget->SetResult(11);
            created.Set();
            // While blocked here, the worker must still deliver the send coming back from the GUI
            // handler, or both threads would wait on each other.
            answer = guiTarget.SendMessage(WM_SHOW_TRACE_SYNC);
            // Destroyed on the thread that owns it.
            workerTarget.reset();
        });
    created.Wait();
    // The GUI handler sends back to the worker while the worker waits for it.
    guiTarget.SetHandler([&](UINT, WPARAM, LPARAM)
                         { return workerTarget->SendMessage(WM_GET_GRAPH_SETTINGS) + 1; });
    // The handler is installed before this call delivers the worker's send, so the send sees it.
    CMessageQueue::Current()->JoinDelivering(worker);
    EXPECT_EQ(answer, 12);
}

TEST_F(MessageLayer, InvokeRunsOnTheOwnerAndPassesExceptionsBack)
{
    CHeadlessLoop loop;
    // Invoke runs the lambda on the loop's thread and returns its value.
    EXPECT_EQ(loop.Invoke([] { return std::this_thread::get_id(); }), loop.ThreadId());
    // An exception thrown on the loop thread is rethrown to the caller.
    EXPECT_THROW(loop.Queue()->Invoke([]() -> LRESULT { throw std::runtime_error("x"); }),
                 std::runtime_error);
}

TEST_F(MessageLayer, HeadlessLoopDeliversPostsInOrderBeforeItEnds)
{
    std::vector<int> seen;
    {
        CHeadlessLoop loop;
        // Created on the loop thread, so the loop thread owns the target.
        auto target = loop.Invoke([] { return std::make_unique<CRecordingTarget>(); });
        target->SetHandler(
            [&](UINT, WPARAM, LPARAM l)
            {
                seen.push_back(PeekMessageRecord<CountedRecord>(l)->n);
                return LRESULT(0);
            });
        for (int i = 0; i < 50; ++i)
            target->PostMessage(WM_SHOW_TRACE, 0, std::make_unique<CountedRecord>(i));
        // Resetting on the loop thread drops whatever posts the loop has not delivered yet.
        loop.Invoke([&] { target.reset(); });
    }
    // Whatever the loop had not delivered when the target went was freed.
    EXPECT_EQ(CountedRecord::freed.load(), 50);
    // The records seen form an in-order prefix 0, 1, 2 and so on, however many were delivered.
    for (size_t i = 0; i < seen.size(); ++i)
        EXPECT_EQ(seen[i], static_cast<int>(i));
}

TEST(Event, AutoResetPassesOneWaiterPerSetAndIgnoresExtraSets)
{
    CEvent autoReset;
    // A second Set on a signalled auto-reset event is lost, so only one wait passes.
    autoReset.Set();
    autoReset.Set();
    EXPECT_TRUE(autoReset.TryWait());
    EXPECT_FALSE(autoReset.TryWait());
    // A zero timeout returns at once, reporting false.
    EXPECT_FALSE(autoReset.Wait(std::chrono::milliseconds(0)));

    // A manual-reset event stays set through waits until Reset.
    CEvent manual(true);
    manual.Set();
    EXPECT_TRUE(manual.Wait());
    EXPECT_TRUE(manual.TryWait());
    manual.Reset();
    EXPECT_FALSE(manual.bIsSet());

    // Auto-reset but created signalled: the first wait passes and consumes it.
    CEvent initially(false, true);
    std::thread other([&] { EXPECT_TRUE(initially.Wait()); });
    other.join();
    EXPECT_FALSE(initially.bIsSet());
}
