/*
 * Queues driver events and forget requests from any thread and hands them to one worker thread,
 * which emits each event as an AEvent signal in queue order. Each signal goes out from an emitting
 * object kept per driver path. Post and Forget both go through Push, which appends under the mutex
 * and wakes the worker. Run takes one item at a time and never holds the mutex while emitting. The
 * destructor sets the stop flag and joins; the worker leaves only once the queue is empty, so
 * items queued before destruction are still handled.
 */
#include "korbelhost/bus/DriverEventForwarder.h"

#include "korbelhost_bus/Korbel1Adaptor.h"

#include <cstdio>
#include <map>
#include <memory>

CDriverEventForwarder::CDriverEventForwarder(sdbus::IConnection& connection)
    : m_connection(connection), m_thread([this] { Run(); })
{
}

CDriverEventForwarder::~CDriverEventForwarder()
{
    {
        std::lock_guard lock(m_mutex);
        // Set under the mutex so the worker's wait predicate cannot miss it between checking and
        // sleeping.
        m_bStop = true;
    }
    m_wake.notify_one();
    // Returns only after Run has drained every queued item.
    m_thread.join();
}

void CDriverEventForwarder::Post(Event event)
{
    Push(Item{std::move(event), false});
}

void CDriverEventForwarder::Forget(const std::string& path)
{
    Event event;
    // A forget item carries only the path; the other event fields are never read for it.
    event.path = path;
    Push(Item{std::move(event), true});
}

std::size_t CDriverEventForwarder::Emitters() const
{
    std::lock_guard lock(m_mutex);
    return m_nEmitters;
}

void CDriverEventForwarder::Push(Item item)
{
    {
        std::lock_guard lock(m_mutex);
        m_queue.push_back(std::move(item));
    }
    m_wake.notify_one();
}

void CDriverEventForwarder::Run()
{
    // The emitting objects by path; they register nothing on the bus.
    std::map<std::string, std::unique_ptr<sdbus::IObject>> emitters;
    for (;;)
    {
        Item item;
        {
            std::unique_lock lock(m_mutex);
            // Published under the lock before each wait, so Emitters reports the map as it stands
            // after the items already taken.
            m_nEmitters = emitters.size();
            m_wake.wait(lock, [this] { return m_bStop || !m_queue.empty(); });
            // Reached with an empty queue only when stopping; with a stop request and items left,
            // the loop keeps draining.
            if (m_queue.empty())
                return;
            item = std::move(m_queue.front());
            m_queue.pop_front();
        }
        const Event& event = item.event;
        if (item.bForget)
        {
            // Destroying the unique_ptr lets the emitting object go; forgetting a path that never
            // emitted erases nothing.
            emitters.erase(event.path);
            continue;
        }
        try
        {
            // The first event for a path inserts a null entry here; if createObject throws, the
            // null entry stays and the next event for the path tries again.
            std::unique_ptr<sdbus::IObject>& emitter = emitters[event.path];
            if (!emitter)
                emitter = sdbus::createObject(m_connection, event.path);
            sdbus::Signal signal =
                emitter->createSignal(com::vosbeck::Korbel1_adaptor::INTERFACE_NAME, "AEvent");
            signal.setDestination(event.destination);
            // The order callbackId, text1, text2, cookie must match the AEvent signature the
            // client reads.
            signal << event.callbackId << event.text1 << event.text2 << event.cookie;
            emitter->emitSignal(signal);
        }
        catch (const sdbus::Error& error)
        {
            // The client waits for the event until its own time-out; the
            // cause is noted for whoever reads the server's output.
            std::fprintf(stderr, "KorbelHost: an event cannot be sent to %s: %s\n",
                         event.destination.c_str(), error.what());
        }
    }
}
