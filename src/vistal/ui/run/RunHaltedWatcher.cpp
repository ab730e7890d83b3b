#include "vistal/ui/run/RunHaltedWatcher.h"

#include <chrono>
#include <system_error>

namespace
{
// The posted news; a number of this target's own.
constexpr UINT WM_RUN_HALTED = 1;
// How often the waiting thread looks at its stop flag.
constexpr std::chrono::milliseconds POLL{20};
} // namespace

CRunHaltedWatcher::CRunHaltedWatcher()
    : m_pTarget(std::make_unique<CCallbackTarget>(
          [this](UINT message, WPARAM, LPARAM)
          {
              if (message == WM_RUN_HALTED)
                  OnHalted();
          }))
{
}

CRunHaltedWatcher::~CRunHaltedWatcher()
{
    Cancel();
}

bool CRunHaltedWatcher::Watch(CEvent& event, std::function<void()> onHalted)
{
    if (m_onHalted)
    {
        m_onHalted = std::move(onHalted);
        return true;
    }
    // A former wait has posted its news and ends by itself.
    JoinThread(false);
    auto stop = std::make_shared<std::atomic<bool>>(false);
    try
    {
        m_thread = std::thread(
            [&event, stop, target = m_pTarget->GetHandle()]
            {
                while (!stop->load())
                {
                    if (event.Wait(POLL))
                    {
                        target.PostMessage(WM_RUN_HALTED, 0, 0);
                        return;
                    }
                }
            });
    }
    catch (const std::system_error&) // no thread: nothing is pending
    {
        return false;
    }
    m_pStop = std::move(stop);
    m_onHalted = std::move(onHalted);
    return true;
}

void CRunHaltedWatcher::Cancel()
{
    m_onHalted = nullptr;
    JoinThread(true);
}

void CRunHaltedWatcher::JoinThread(bool stop)
{
    if (stop && m_pStop)
        m_pStop->store(true);
    if (m_thread.joinable())
        m_thread.join();
    m_pStop.reset();
}

void CRunHaltedWatcher::OnHalted()
{
    std::function<void()> onHalted = std::move(m_onHalted);
    m_onHalted = nullptr;
    if (onHalted)
        onHalted();
}
