#include "ordovan/ActivePath.h"

#include "devices/ProxyNode.h"
#include "devices/SignalPath.h"
#include "ordovan/Session.h"

#include <exception>
#include <mutex>

namespace
{
std::mutex s_mutex;
active_path::Finder s_finder;

// The path a node of the signal-path folder stands for, or null.
CSignalPath* pAsPath(CTreeNode* node, CSession& session)
{
    if (auto* link = dynamic_cast<CProxyNode*>(node))
        node = link->pGetResourceNode(session.pGetResources());
    return dynamic_cast<CSignalPath*>(node);
}

CTreeNode* pFindActivePath(CSession& session)
{
    // A folder that cannot be read has no active path.
    try
    {
        // The walk reads the folder's sub-node list, restoring it on first use.
        auto* paths = const_cast<CTreeNode*>(session.pGetPaths());
        if (!paths)
            return nullptr;
        if (CSignalPath* path =
                pAsPath(paths->pGetSubNode(session.sGetActivePath(), 0, 0), session))
            return path;
        NODEPOS pos;
        return pAsPath(paths->pGetFirstSubNode(pos), session);
    }
    catch (const std::exception&) // see above
    {
        return nullptr;
    }
}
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
    return finder ? finder(*session) : pFindActivePath(*session);
}
