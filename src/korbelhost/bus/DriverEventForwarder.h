#pragma once
// CDriverEventForwarder: sends the completion events of pooled driver
// objects to the clients that advised for them, as AEvent signals
// (com.vosbeck.Korbel1) from the driver object's path, addressed to the
// advising client alone.
//
// A driver reports an event on its own thread; Post only queues it, so the
// driver never waits for the bus. One thread of the forwarder takes the
// queue in order and emits. It emits through objects of its own (one per
// driver path, made and used only on that thread), so that the exported
// driver objects may go at any time on the event-loop thread: the bus
// library runs every call and callback under one connection lock, and a
// callback that waits for a driver's thread must never wait for a thread
// that waits for that lock.
//
// Locking: one mutex over the queue, never held while emitting. Any thread
// may Post; the destructor (owner's thread) drains the queue, stops and
// joins the thread.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <sdbus-c++/sdbus-c++.h>
#include <string>
#include <thread>

class CDriverEventForwarder
{
public:
    struct Event
    {
        std::string path;        // the driver object's path
        std::string destination; // the advising client's unique name
        std::int64_t callbackId = 0;
        std::string text1;
        std::string text2;
        std::int64_t cookie = 0;
    };

    // std::system_error when the thread cannot start.
    explicit CDriverEventForwarder(sdbus::IConnection& connection);
    ~CDriverEventForwarder();
    CDriverEventForwarder(const CDriverEventForwarder&) = delete;
    CDriverEventForwarder& operator=(const CDriverEventForwarder&) = delete;

    void Post(Event event);

private:
    void Run();

    sdbus::IConnection& m_connection;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Event> m_queue;
    bool m_bStop = false;
    std::thread m_thread;
};
