#pragma once
// A stand-in for the event server as host of the event service's threads: a
// stop event, a clock the test sets, and a log that records the blobs
// appended (or refuses them when told to).

#include "ravlindll/IVrexEventHost.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

class FakeEventHost : public IVrexEventHost
{
public:
    CWaitableEvent& StopEvent() override { return m_stop; }
    FileTime UtcNow() override { return m_now.load(); }
    bool bAppendToLog(std::span<const std::uint8_t> blob) override;

    void SetNow(FileTime now) { m_now = now; }
    void RefuseAppends(bool bRefuse) { m_bRefuse = bRefuse; }
    // The blobs appended so far, in order.
    std::vector<std::vector<std::uint8_t>> Appended() const;

private:
    CWaitableEvent m_stop;
    std::atomic<FileTime> m_now{FILETIME_UNIX_EPOCH};
    std::atomic<bool> m_bRefuse{false};
    mutable std::mutex m_mutex;
    std::vector<std::vector<std::uint8_t>> m_appended;
};
