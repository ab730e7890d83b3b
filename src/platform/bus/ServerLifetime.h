#pragma once
// CServerLifetime: the client references of a bus service and the monitor
// that ends the service once it is idle.
//
// Every reference a client holds (by its unique bus name) keeps the service
// alive. When the count falls to zero - a release, or a client that left the
// bus with references - the monitor wakes and waits in steps of the idle
// step until one step passes without the count falling to zero again; if the
// count is still zero then, the service begins to end: from then on holds
// are refused (bHold false) and the quit function runs once, on the monitor
// thread. The monitor also wakes when the service begins to serve
// (StartWatching), so a service that nobody holds ends after one idle step
// too; the step is not counted from an earlier moment, so a slow start does
// not end a service before its first client could reach it.
//
// Data structure: a map from client name to its count, entries removed at
// zero, so clients that come and go leave nothing behind. Locking: one mutex
// guards the counts and the monitor's flags; the quit function runs without
// it. Any thread may call; the destructor stops and joins the monitor.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>

class CServerLifetime
{
public:
    // Starts the monitor; std::system_error when its thread cannot start.
    CServerLifetime(std::chrono::milliseconds idleStep, std::function<void()> quit);
    ~CServerLifetime();
    CServerLifetime(const CServerLifetime&) = delete;
    CServerLifetime& operator=(const CServerLifetime&) = delete;

    // One more reference of the client; false (nothing counted) once the
    // service has begun to end.
    bool bHold(const std::string& client);
    // One reference of the client fewer; false when it holds none.
    bool bRelease(const std::string& client);
    // Drops every reference of a client that has left the bus.
    void DropClient(const std::string& client);
    // The service serves from now on: when nobody holds it, the idle steps
    // begin.
    void StartWatching();

    std::size_t References() const;
    bool bIsQuitting() const;

private:
    void Monitor();
    // Under the lock: the count fell to zero.
    void NoteZero();

    const std::chrono::milliseconds m_idleStep;
    const std::function<void()> m_quit;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::map<std::string, std::size_t> m_held;
    std::size_t m_total = 0;
    bool m_bFellToZero = false;
    bool m_bActivity = false;
    bool m_bQuitting = false;
    bool m_bStop = false;
    std::thread m_monitor;
};
