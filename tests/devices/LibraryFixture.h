#pragma once
// A resource library of the default shape for the tests of links, the
// library root and signal paths: "System Resources" with "Limit Lines",
// "Equipment" (the receivers, pre-amplifier, transducer, cable, LISN and
// other-device folders of their types), "Signal Paths" and "Ambient Lists";
// devices with flat or stepped correction tables are added by the tests.

#include "DevicesFixture.h"
#include "devices/AutoDeviceFolder.h"
#include "devices/DeviceFolder.h"
#include "devices/EMIReceiver.h"
#include "devices/MeasurementResources.h"
#include "devices/ProxyNode.h"
#include "devices/SignalPath.h"
#include "korbelhost/SimulatorDriver.h"
#include "testsupport/HeadlessLoop.h"

#include <utility>
#include <vector>

// A window of the library while it lives.
class ScopedView
{
public:
    ScopedView(CMeasurementResources& root, CMessageTarget* view) : m_root(root), m_view(view)
    {
        m_root.AddView(m_view);
    }
    ~ScopedView() { m_root.RemoveView(m_view); }
    ScopedView(const ScopedView&) = delete;
    ScopedView& operator=(const ScopedView&) = delete;

private:
    CMeasurementResources& m_root;
    CMessageTarget* m_view;
};

class LibraryFixture : public DevicesFixture
{
protected:
    using Points = std::vector<std::pair<double, float>>;

    explicit LibraryFixture(const std::string& simulatorIni = SimulatorInstallation::QUICK_INI)
        : DevicesFixture(simulatorIni)
    {
        m_root.SetName("System Resources");
        AddFolder(&m_root, new CFolder, "Limit Lines", 360);
        CTreeNode* equipment = AddFolder(&m_root, new CFolder, "Equipment", 337);
        AddFolder(equipment, new CAutoDeviceFolder, "Receivers", CDevice::TYPE_RECEIVER);
        AddFolder(equipment, new CDeviceFolder, "PreAmps", CDevice::TYPE_PREAMP);
        AddFolder(equipment, new CDeviceFolder, "Transducers", CDevice::TYPE_TRANSDUCER);
        AddFolder(equipment, new CDeviceFolder, "Cables", CDevice::TYPE_CABLE);
        AddFolder(equipment, new CDeviceFolder, "LISNs", CDevice::TYPE_LISN);
        AddFolder(equipment, new CDeviceFolder, "Other Devices", 346);
        AddFolder(&m_root, new CFolder, "Signal Paths", 0);
        AddFolder(&m_root, new CFolder, "Ambient Lists", 361);
    }

    // The library node of a path below the root ("Equipment^Cables").
    CTreeNode* Node(const char* path) { return m_root.CTreeNode::pGetNodeFromPath(path, 0, 0); }

    // A device with its correction points (Hz, dB) added to an equipment
    // folder ("Cables", ...), which numbers it and gives it its type.
    CDevice* AddDevice(const char* folder, const char* name, const Points& points = {},
                       INTERPOLATION scale = INTERPOLATION_LINEAR)
    {
        auto* device = new CDevice;
        device->SetName(name);
        Fill(*device, points, scale);
        Node((CString("Equipment^") + folder).c_str())->AddSubNode(device);
        return device;
    }
    // A device of a type that belongs to no library folder.
    static CDevice* NewDevice(const char* name, unsigned int type, const Points& points,
                              INTERPOLATION scale = INTERPOLATION_LINEAR)
    {
        auto* device = new CDevice;
        device->SetName(name);
        device->SetType(type);
        Fill(*device, points, scale);
        return device;
    }
    static void Fill(CDevice& device, const Points& points, INTERPOLATION scale)
    {
        device.SetFreqScale(scale);
        for (const auto& [freq, amp] : points)
            device.pGetAmpCorrection()->Insert(CFreqAmp(freq, amp, false));
    }
    // n points from low to high (Hz, evenly spaced), each of value amp.
    static Points Flat(double low, double high, float amp, int n = 2)
    {
        Points points;
        for (int i = 0; i < n; ++i)
            points.emplace_back(low + (high - low) * i / (n - 1), amp);
        return points;
    }

    // A receiver of the library driven by the simulated receiver, with its
    // asset (which every restore of the receiver writes anew).
    CEMIReceiver* AddReceiver(const char* name)
    {
        AddReceiverAsset(name);
        auto* receiver = new CEMIReceiver;
        receiver->SetName(name);
        receiver->SetDriverID(simulator_driver::CLSID);
        receiver->SetDriverFileName(simulator_driver::FILE_NAME);
        Node("Equipment^Receivers")->AddSubNode(receiver);
        return receiver;
    }

    // Whether another thread can take control of the receiver (no one holds it).
    static bool bReceiverIsFree(CEMIReceiver& receiver)
    {
        CObject other;
        CHeadlessLoop thread;
        return thread.Invoke(
            [&]
            {
                CObject* controller = receiver.pSetControllingObject(&other, true, 0);
                receiver.pSetControllingObject(&other, false, 0);
                return controller == &other;
            });
    }

    // A link to a library node, as a test or a path holds it.
    static CProxyNode* Link(CTreeNode* node)
    {
        auto* link = new CProxyNode;
        link->SetResourceNode(node, node->sGetPathFromRoot());
        return link;
    }

    // A signal path of the library holding the nodes in order.
    CSignalPath* AddPath(const char* name, const std::vector<CTreeNode*>& nodes)
    {
        auto* path = new CSignalPath;
        path->SetName(name);
        path->SetType(368);
        for (CTreeNode* node : nodes)
            path->CFolder::AddSubNode(node);
        Node("Signal Paths")->AddSubNode(path);
        return path;
    }

    CMeasurementResources m_root;

private:
    static CTreeNode* AddFolder(CTreeNode* parent, CFolder* folder, const char* name,
                                unsigned int type)
    {
        folder->SetName(name);
        folder->SetType(type);
        parent->AddSubNode(folder);
        return folder;
    }
};
