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
// that waits for that lock. Forget, queued behind the path's events, lets
// the path's emitting object go once they are sent, so that drivers taken
// and given back leave nothing behind.
//
// Locking: one mutex over the queue, never held while emitting. Any thread
// may Post; the destructor (owner's thread) drains the queue, stops and
// joins the thread.

#include <condition_variable>
#include <cstddef>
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
    // The path's driver object is gone: its emitting object goes after the
    // events queued before.
    void Forget(const std::string& path);
    // The number of emitting objects kept after the items taken so far.
    std::size_t Emitters() const;

private:
    struct Item
    {
        Event event;
        bool bForget = false;
    };

    void Run();
    void Push(Item item);

    sdbus::IConnection& m_connection;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Item> m_queue;
    std::size_t m_nEmitters = 0;
    bool m_bStop = false;
    std::thread m_thread;
};
