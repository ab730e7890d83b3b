#pragma once
// CLevelNotifier: the short-lived thread that tells sources of a new event
// level. It calls EventLevelChanged with the level on every source handed to
// it, in the order given, ignoring the results, and ends.
//
// The object owns the thread: the constructor starts it and the destructor
// waits for it. Any thread may ask bIsDone.

#include "ravlindll/VrexEventInterfaces.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

class CLevelNotifier
{
public:
    // Starts the thread; std::system_error when it cannot be started.
    CLevelNotifier(std::vector<std::shared_ptr<IVrexEventSource>> sources, std::int16_t level);
    ~CLevelNotifier();
    CLevelNotifier(const CLevelNotifier&) = delete;
    CLevelNotifier& operator=(const CLevelNotifier&) = delete;

    bool bIsDone() const { return m_bDone.load(); }

private:
    std::atomic<bool> m_bDone{false};
    std::thread m_thread;
};
