/*
 * Keeps one process-wide finder under a mutex. pGet copies it under the lock and calls it
 * unlocked, so Install never waits on a running finder.
 */
#include "ordovan/ActivePath.h"

#include "devices/SignalPath.h"
#include "ordovan/Session.h"

#include <mutex>

namespace
{
std::mutex s_mutex;
active_path::Finder s_finder;
} // namespace

void active_path::Install(Finder finder)
{
    std::lock_guard lock(s_mutex);
    s_finder = std::move(finder);
}

CTreeNode* active_path::pGet(CSession* session)
{
    Finder finder;
    {
        std::lock_guard lock(s_mutex);
        finder = s_finder;
    }
    if (!session)
        return nullptr;
    return finder ? finder(*session) : session->pGetActivePath();
}
