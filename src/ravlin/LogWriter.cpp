/*
 * Implements the writer loop: Run alternates timed waits on the host's stop event with passes
 * limited by age, then makes one final pass that drains the whole queue.
 */
#include "ravlin/LogWriter.h"

#include <array>
#include <chrono>
#include <new>
#include <system_error>
#include <vector>

namespace
{
constexpr auto PASS_WAIT = std::chrono::milliseconds(2000);
// An event is written once it is this old.
constexpr FileTime LOG_AGE = 2 * FILETIME_SECOND;
} // namespace

bool CLogWriter::bStart()
{
    // A writer that is already running is not started a second time.
    if (m_thread.joinable())
        return false;
    try
    {
        m_thread = std::thread([this] { Run(); });
        return true;
    }
    catch (const std::system_error&)
    {
        return false;
    }
}

void CLogWriter::Join()
{
    if (m_thread.joinable())
        m_thread.join();
}

void CLogWriter::Run()
{
    const std::array<CWaitableEvent*, 1> stop = {&m_host.StopEvent()};
    // A negative result means the wait timed out without the stop event being set, so another pass
    // limited by age follows.
    while (CWaitableEvent::WaitForAny(stop, PASS_WAIT) < 0)
        WritePass(false);
    WritePass(true);
}

void CLogWriter::WritePass(bool bAll)
{
    const FileTime now = m_host.UtcNow();
    // Clamped at zero so that a clock reading below LOG_AGE cannot wrap. For example, with now at
    // 10 s, latest is 8 s, and only events stamped at 8 s or earlier leave the queue.
    const FileTime latest = now >= LOG_AGE ? now - LOG_AGE : 0;
    EventEntryPtr event;
    while (bAll ? m_queue.Pop(event) : m_queue.PopStampedBy(latest, event))
    {
        std::vector<std::uint8_t> blob;
        try
        {
            blob = event->GetPersistentObject();
        }
        catch (const std::bad_alloc&)
        {
            // Written as a record without data.
            blob.clear();
        }
        m_host.bAppendToLog(blob);
        // Releases the entry before the next pop, so a pass holds at most one event at a time.
        event.reset();
    }
}
