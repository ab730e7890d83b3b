#include "ordovan/RunDevices.h"

#include "devices/AutoDevice.h"
#include "devices/MeasurementResources.h"
#include "devices/ProxyNode.h"
#include "devices/SignalPath.h"
#include "ordovan/Session.h"

#include <atomic>
#include <exception>

namespace
{
// The node a link stands for, or the node itself.
CTreeNode* pResolved(CTreeNode* node, CMeasurementResources* resources)
{
    if (auto* link = dynamic_cast<CProxyNode*>(node))
        return link->pGetResourceNode(resources);
    return node;
}

// Calls act on every automated device of the test's signal paths, in order.
// A test without a resource library still has the paths and devices it holds
// itself (a link there stands for nothing).
template <class Act> void ForEachAutoDevice(CSession& session, Act act)
{
    CMeasurementResources* resources = session.pGetResources();
    // The walk reads the folder's sub-node list, restoring it on first use.
    auto* paths = const_cast<CTreeNode*>(session.pGetPaths());
    if (!paths)
        return;
    NODEPOS pos;
    for (CTreeNode* node = paths->pGetFirstSubNode(pos); node; node = paths->pGetNextSubNode(pos))
    {
        auto* path = dynamic_cast<CSignalPath*>(pResolved(node, resources));
        if (!path)
            continue;
        NODEPOS devicePos;
        for (CTreeNode* sub = path->pGetFirstSubNode(devicePos); sub;
             sub = path->pGetNextSubNode(devicePos))
            if (auto* device = dynamic_cast<CAutoDevice*>(pResolved(sub, resources)))
                act(*device);
    }
}

class CPathDevices final : public IRunDevices
{
public:
    void SignalAbort(CSession& session) override
    {
        // A path that cannot be read has no device waiting.
        try
        {
            ForEachAutoDevice(session, [](CAutoDevice& device) { device.AbortOperation(); });
        }
        catch (const std::exception&) // see above
        {
        }
    }
    void Release(CSession& session) override
    {
        // A path that cannot be read has no connection to let go.
        try
        {
            ForEachAutoDevice(session, [](CAutoDevice& device) { device.Release(); });
        }
        catch (const std::exception&) // see above
        {
        }
    }
};

CPathDevices s_pathDevices;
std::atomic<IRunDevices*> g_runDevices{nullptr};
} // namespace

void run_devices::Install(IRunDevices* impl)
{
    g_runDevices.store(impl);
}

IRunDevices* run_devices::pGet()
{
    IRunDevices* installed = g_runDevices.load();
    return installed ? installed : &s_pathDevices;
}
