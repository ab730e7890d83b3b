/*
 * Keeps one process-wide hook that Reached calls with a Point; Set replaces it, or removes it when
 * given an empty function.
 */
#include "ordovan/UnwindingHook.h"

#include <memory>
#include <mutex>
#include <utility>

namespace
{
std::mutex s_hookMutex;
std::shared_ptr<const std::function<void(unwinding_hook::Point)>> s_pHook;
} // namespace

void unwinding_hook::Set(std::function<void(Point)> hook)
{
    std::shared_ptr<const std::function<void(Point)>> installed;
    if (hook)
        installed = std::make_shared<const std::function<void(Point)>>(std::move(hook));
    // The hook replaced goes after the unlock.
    std::lock_guard lock(s_hookMutex);
    s_pHook.swap(installed);
}

void unwinding_hook::Reached(Point point)
{
    std::shared_ptr<const std::function<void(Point)>> hook;
    {
        std::lock_guard lock(s_hookMutex);
        // The hook is copied under the lock and called outside it, so a running hook may call Set
        // and stays alive while it runs.
        hook = s_pHook;
    }
    if (hook)
        (*hook)(point);
}
