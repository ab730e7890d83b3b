#pragma once
// CBusLoopThread: runs a connection's event loop on a thread of its own, so
// that the owner learns when the bus goes away (the loop ends with an error)
// instead of the process ending in an exception on a library thread. Method
// replies, calls to exported objects and signals are handled on this thread.
//
// While the loop runs, other threads reach the bus through proxies only
// (their calls are answered through the loop): the connection's own direct
// requests (requestName, releaseName) and signal subscriptions made then
// read the connection themselves and may leave messages that arrive
// meanwhile unhandled until the next one comes. Make those before the loop
// starts, or through CBusDaemon.
//
// The owner starts and stops it; Stop (and the destructor) leaves the loop
// and joins the thread. Not copyable; Stop from any thread but the loop's.

#include <atomic>
#include <functional>
#include <sdbus-c++/sdbus-c++.h>
#include <thread>

class CBusLoopThread
{
public:
    // onLost: called on the loop thread when the loop ends because the bus
    // connection failed. std::system_error when the thread cannot start.
    explicit CBusLoopThread(sdbus::IConnection& connection, std::function<void()> onLost = {});
    ~CBusLoopThread();
    CBusLoopThread(const CBusLoopThread&) = delete;
    CBusLoopThread& operator=(const CBusLoopThread&) = delete;

    void Stop();
    bool bLost() const { return m_bLost.load(); }

private:
    sdbus::IConnection& m_connection;
    std::atomic<bool> m_bLost{false};
    std::thread m_thread;
};
