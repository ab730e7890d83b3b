#include "platform/bus/CallThreads.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <mutex>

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
