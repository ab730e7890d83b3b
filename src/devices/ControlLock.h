#pragma once
// CControlLock: the lock that gives one thread at a time the use of an
// instrument. It is recursive for its owner thread (the thread that holds it
// may take it again, and gives it back as often as it took it), only the
// owner thread can give it back, and it is taken with a time limit (0: try
// once). Built from a mutex, a condition variable, the owner's thread id and
// a count, so that a give-back from another thread is refused instead of
// being undefined.
//
// Every operation may be called from any thread.

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

class CControlLock
{
public:
    CControlLock() = default;
    CControlLock(const CControlLock&) = delete;
    CControlLock& operator=(const CControlLock&) = delete;

    // Takes the lock, waiting at most timeout for another thread to give it
    // back; true when the calling thread holds it afterwards.
    bool bAcquire(std::chrono::milliseconds timeout);
    // Gives back one take of the calling thread; false, and nothing changed,
    // when the calling thread does not hold the lock.
    bool bRelease();
    // True when the calling thread holds the lock.
    bool bIsHeldByCaller() const;

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_released;
    std::thread::id m_owner;
    unsigned int m_nCount = 0;
};
