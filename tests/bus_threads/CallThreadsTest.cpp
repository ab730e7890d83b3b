#include "platform/bus/CallThreads.h"
#include "platform/bus/CallQueue.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <vector>

namespace
{
// Held by a job; its destructor takes the lock (as a bus reply freed under
// the connection's lock does) and records whether it got it. The wait is
// long only so that a fault fails the case instead of hanging it.
struct LockingCapture
{
    std::timed_mutex& lock;
    std::promise<void>& freeing;
    bool& bGotLock;
    ~LockingCapture()
    {
        freeing.set_value();
        bGotLock = lock.try_lock_for(std::chrono::seconds(30));
        if (bGotLock)
            lock.unlock();
    }
};
} // namespace

// The loop thread starts jobs while it holds the connection's lock; a job
// whose captures are still being freed (and wait for that lock) must not be
// joined then.
TEST(CallThreads, AStartUnderALockNeverJoinsAJobStillFreeingWhatItHeld)
{
    std::timed_mutex connectionLock;
    std::promise<void> freeing;
    const auto freed = freeing.get_future();
    std::promise<void> dropped;
    const std::shared_future<void> ownCopyDropped = dropped.get_future().share();
    bool bGotLock = false;
    CCallThreads calls;
    {
        std::unique_lock held(connectionLock);
        {
            auto capture = std::make_shared<LockingCapture>(connectionLock, freeing, bGotLock);
            // The job ends only after this scope's copy is gone, so the
            // job's copy is the last one and is freed on the job's thread.
            ASSERT_TRUE(calls.bRun([capture, ownCopyDropped] { ownCopyDropped.wait(); }));
        }
        dropped.set_value();
        freed.wait();
        ASSERT_TRUE(calls.bRun([] {}));
    }
    calls.JoinAll();
    EXPECT_TRUE(bGotLock);
}

// Each queue runs its jobs in the order they came; a long job holds only its
// own queue; a queue let go with jobs still queued runs them all.
TEST(CallQueue, JobsRunInOrderPerQueueAndALongJobHoldsNoOtherQueue)
{
    CCallThreads calls;
    std::mutex mutex;
    std::vector<int> ran;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::promise<void> otherDone;
    {
        std::shared_ptr<CCallQueue> slow = CCallQueue::Make(calls);
        std::shared_ptr<CCallQueue> quick = CCallQueue::Make(calls);
        ASSERT_TRUE(slow->bPost([released] { released.wait(); }));
        for (int i = 0; i < 5; ++i)
            ASSERT_TRUE(slow->bPost(
                [&, i]
                {
                    std::lock_guard lock(mutex);
                    ran.push_back(i);
                }));
        ASSERT_TRUE(quick->bPost([&] { otherDone.set_value(); }));
        EXPECT_EQ(otherDone.get_future().wait_for(std::chrono::seconds(30)),
                  std::future_status::ready)
            << "held by the other queue's long job";
        std::lock_guard lock(mutex);
        EXPECT_TRUE(ran.empty());
    }
    release.set_value();
    calls.JoinAll();
    EXPECT_EQ(ran, (std::vector<int>{0, 1, 2, 3, 4}));
}
