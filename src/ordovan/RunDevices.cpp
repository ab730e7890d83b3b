#include "ordovan/RunDevices.h"

#include "devices/AutoDevice.h"
#include "devices/MeasurementResources.h"
#include "devices/ProxyNode.h"
#include "devices/SignalPath.h"
#include "ordovan/MeasurementProcess.h"
#include "ordovan/RunAbortRight.h"
#include "ordovan/Session.h"
#include "toolwell/MessageFunctions.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <functional>
#include <vector>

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
// itself (a link there stands for nothing). A path or device that cannot be
// read is passed over, so that every other one is still reached; the first
// such failure is given back (null when all were read).
template <class Act> std::exception_ptr ForEachAutoDevice(CSession& session, Act act)
{
    std::exception_ptr first;
    const auto guarded = [&first](auto step)
    {
        try
        {
            step();
        }
        catch (const std::exception&) // kept for the caller; the walk goes on
        {
            if (!first)
                first = std::current_exception();
        }
    };
    CMeasurementResources* resources = session.pGetResources();
    // The walk reads the folder's sub-node list, restoring it on first use.
    auto* paths = const_cast<CTreeNode*>(session.pGetPaths());
    std::vector<CTreeNode*> nodes;
    guarded(
        [&]
        {
            NODEPOS pos;
            for (CTreeNode* node = paths ? paths->pGetFirstSubNode(pos) : nullptr; node;
                 node = paths->pGetNextSubNode(pos))
                nodes.push_back(node);
        });
    for (CTreeNode* node : nodes)
        guarded(
            [&]
            {
                auto* path = dynamic_cast<CSignalPath*>(pResolved(node, resources));
                if (!path)
                    return;
                NODEPOS pos;
                for (CTreeNode* sub = path->pGetFirstSubNode(pos); sub;
                     sub = path->pGetNextSubNode(pos))
                    guarded(
                        [&]
                        {
                            if (auto* device =
                                    dynamic_cast<CAutoDevice*>(pResolved(sub, resources)))
                                act(*device);
                        });
            });
    return first;
}

// The receiver of the path, as the path finds it for its bands (its first
// sub-node of the receiver type, a link resolved); null when it has none.
CAutoDevice* pPathReceiver(CSignalPath* path, CMeasurementResources* resources)
{
    if (!path)
        return nullptr;
    NODEPOS pos;
    for (CTreeNode* sub = path->pGetFirstSubNode(pos); sub; sub = path->pGetNextSubNode(pos))
        if (sub->nGetType() == CDevice::TYPE_RECEIVER)
            return dynamic_cast<CAutoDevice*>(pResolved(sub, resources));
    return nullptr;
}

// Runs one step of a walk that goes on past a part it cannot read.
template <class Step> void GuardedStep(Step step)
{
    try
    {
        step();
    }
    catch (const std::exception&) // passed over: the run fails in the step that reads it
    {
    }
}

class CPathDevices final : public IRunDevices
{
public:
    void SignalAbort(CSession& session, CRunAbortRight& right) override
    {
        // A device on a path that could not be read may still be waiting,
        // and the stop then waits for it: the user is told why.
        std::exception_ptr failure =
            ForEachAutoDevice(session, [&right](CAutoDevice& device)
                              { right.bExercise([&device] { device.AbortOperation(); }); });
        if (!failure)
            return;
        try
        {
            std::rethrow_exception(failure);
        }
        catch (const std::exception& e)
        {
            ReportStopFailure(e);
        }
    }
    void EndAbort(CSession& session) override
    {
        // A path that cannot be read was not aborted either.
        ForEachAutoDevice(session, [](CAutoDevice& device) { device.EndAbortOperation(); });
    }
    void Release(CSession& session, bool unheld) override
    {
        // The holds of a run's worker closed what they used as they ended;
        // a path that cannot be read has no connection to close.
        if (unheld)
            ForEachAutoDevice(session, [](CAutoDevice& device) { device.Release(); });
    }
    void HoldForRun(CSession& session, const std::vector<CProcess*>& steps,
                    const std::function<void(CAutoDevice&)>& hold) override
    {
        // A step or path that cannot be read fails the run when it comes to
        // it; the receivers of the others are held meanwhile.
        std::vector<CString> names;
        for (CProcess* step : steps)
            if (auto* measurement = dynamic_cast<CMeasurementProcess*>(step))
                GuardedStep([&] { measurement->AddRunPaths(names); });
        std::vector<CAutoDevice*> held;
        for (const CString& name : names)
            GuardedStep(
                [&]
                {
                    CAutoDevice* device =
                        pPathReceiver(session.pGetPath(name), session.pGetResources());
                    if (!device || std::find(held.begin(), held.end(), device) != held.end())
                        return;
                    held.push_back(device);
                    hold(*device);
                });
    }

private:
    static void ReportStopFailure(const std::exception& failure)
    {
        try
        {
            ExceptionMessage(CSession::IDS_ERROR, &failure, nullptr);
        }
        catch (const std::exception&) // the stop goes on without the message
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
