#pragma once
// CLogWriter: the event server's log writer thread. It waits up to 2000 ms
// at a time for the host's stop event; after each wait it writes the events
// of the log queue that are at least 2 seconds old (by the host's clock),
// from the front: the first younger one stays queued for a later pass. When
// the stop event is set it writes every queued event, whatever its age, and
// ends. An event is written as its entry's blob; an append the log refuses
// loses that event (it is not retried, so a record the log can never take
// does not block the queue).
//
// Because the log queue is ordered by time stamp, events that reach the
// server within 2 seconds of their time stamps are written in time-stamp
// order.
//
// Threads: Start and Join from the owner's thread; WritePass runs on the
// writer thread (tests call it directly). The host and the queue outlive the
// writer.

#include "ravlindll/IVrexEventHost.h"
#include "ravlindll/VrexEventQueue.h"

#include <thread>

class CLogWriter
{
public:
    CLogWriter(IVrexEventHost& host, CVrexEventQueue& logQueue) : m_host(host), m_queue(logQueue) {}
    ~CLogWriter() { Join(); }
    CLogWriter(const CLogWriter&) = delete;
    CLogWriter& operator=(const CLogWriter&) = delete;

    // Starts the thread; false when it cannot be started.
    bool bStart();
    // Waits for the thread, which ends once the host's stop event is set.
    void Join();
    // Writes the events due now (all of them when bAll).
    void WritePass(bool bAll);

private:
    void Run();

    IVrexEventHost& m_host;
    CVrexEventQueue& m_queue;
    std::thread m_thread;
};
