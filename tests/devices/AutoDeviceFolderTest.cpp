// The automated device folder: prototypes from the installed drivers of the
// template's role, and removal that also removes the asset.

#include "devices/AutoDeviceFolder.h"
#include "DevicesFixture.h"
#include "devices/EMIReceiver.h"
#include "korbelhost/SimulatorDriver.h"
#include "support/ProtoNode.h"

namespace
{
// Two installed drivers share this id; the test checks only that it is copied.
const GUID OTHER_ID = {0x11, 0x22, 0x33, {1, 2, 3, 4, 5, 6, 7, 8}};

// A folder whose stored prototype makes objects of the class.
std::unique_ptr<CAutoDeviceFolder> Folder(const CRuntimeClass* protoClass)
{
    auto folder = std::make_unique<CAutoDeviceFolder>();
    folder->SetName("Receivers");
    folder->SetType(CDevice::TYPE_RECEIVER);
    // With a null class, the folder gets no stored prototype at all.
    if (protoClass)
    {
        auto* proto = new CProtoNode;
        proto->SetName("Receiver");
        proto->SetObjectRTClass(protoClass);
        // The stored prototype is the folder's default one, while the prototypes filled from
        // drivers below report false for bIsDefaultProto.
        proto->SetDefaultProto(true);
        folder->AddProtoSubNode(proto);
    }
    return folder;
}
} // namespace

class AutoDeviceFolderTest : public DevicesFixture
{
protected:
    // Installs the simulator, a counter and a second receiver driver, in this order.
    void InstallDrivers()
    {
        // The drivers go into the profile store of the fixture's setup.
        CProfileStore store = m_setup.Store();
        auto install =
            [&](const char* name, const GUID& id, const char* file, const char* library, int role)
        {
            // Each driver is one section "ACMs\<name>", holding its id as text, its file, its bus
            // library and its role.
            const CString section = CString("ACMs\\") + name;
            ASSERT_TRUE(store.WriteProfileString(section, "CLSID", id.ToString()));
            ASSERT_TRUE(store.WriteProfileString(section, "FileName", file));
            ASSERT_TRUE(store.WriteProfileString(section, "VisaLibrary", library));
            ASSERT_TRUE(store.WriteProfileInt(section, "Role", role));
        };
        install("ZR-Simulator", simulator_driver::CLSID, simulator_driver::FILE_NAME, "",
                ZELMA_AR_SWANALYZER);
        // The counter's role differs from the folder's receiver role, so the walk below skips it.
        install("Counter", OTHER_ID, "Counter.so", "", ZELMA_AR_COUNTER);
        install("Zeta Rx", OTHER_ID, "Zeta.so", "zetavisa.so", ZELMA_AR_SWANALYZER);
    }
};

TEST_F(AutoDeviceFolderTest, PrototypesAreTheInstalledReceiverDrivers)
{
    InstallDrivers();
    auto folder = Folder(RUNTIME_CLASS(CEMIReceiver));
    NODEPOS pos;
    // The first prototype takes its name and model from the driver's section name, and its id and
    // file from that section.
    auto* first = dynamic_cast<CEMIReceiver*>(folder->pGetFirstProtoSubNode(pos));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->sGetName(), "ZR-Simulator");
    EXPECT_EQ(first->GetModel(), "ZR-Simulator");
    EXPECT_EQ(first->GetMake(), "Vosbeck");
    EXPECT_EQ(first->GetDriverID(), simulator_driver::CLSID);
    EXPECT_EQ(first->sGetDriverFileName(), simulator_driver::FILE_NAME);
    EXPECT_FALSE(first->bIsDefaultProto());

    auto* second = dynamic_cast<CEMIReceiver*>(folder->pGetNextProtoSubNode(pos));
    // The same object is filled again for each driver, so a pointer kept from an earlier call
    // shows the later driver's values.
    ASSERT_EQ(second, first); // the one template, filled anew
    EXPECT_EQ(second->sGetName(), "Zeta Rx");
    EXPECT_EQ(second->GetModel(), "Zeta Rx");
    EXPECT_EQ(second->GetDriverID(), OTHER_ID);
    EXPECT_EQ(second->sGetDriverFileName(), "Zeta.so");
    EXPECT_EQ(second->sGetLibrary(), "zetavisa.so");

    // The walk ends after the last receiver driver; the counter is never returned.
    EXPECT_EQ(folder->pGetNextProtoSubNode(pos), nullptr);
    // A new walk starts at the first driver again.
    NODEPOS again;
    // A fresh NODEPOS starts the walk over at the first receiver driver.
    EXPECT_EQ(folder->pGetFirstProtoSubNode(again)->sGetName(), "ZR-Simulator");
}

TEST_F(AutoDeviceFolderTest, NoPrototypesWithoutServerOrAutomatedPattern)
{
    struct Case
    {
        const char* what;
        const CRuntimeClass* protoClass;
        bool server;
    };
    const Case cases[] = {
        {"no stored prototype", nullptr, true},
        {"a prototype of a plain device", RUNTIME_CLASS(CDevice), true},
        {"no asset server", RUNTIME_CLASS(CEMIReceiver), false},
    };
    for (const Case& c : cases)
    {
        // Only the third case removes the server source; InstallServer at the end of each pass
        // puts it back for the next case.
        if (!c.server)
            CAssetServerConnection::SetServerSource({});
        auto folder = Folder(c.protoClass);
        NODEPOS pos;
        // No prototype comes back when there is no stored prototype, when the stored one makes
        // plain devices, or when there is no server.
        EXPECT_EQ(folder->pGetFirstProtoSubNode(pos), nullptr) << c.what;
        InstallServer();
    }
}

TEST_F(AutoDeviceFolderTest, RemovingADeviceRemovesItsAssetWhenThereIsOne)
{
    // Two assets on the server, and only "Rx A" matches a device in the folder.
    AddReceiverAsset("Rx A");
    AddReceiverAsset("Other");
    auto folder = Folder(RUNTIME_CLASS(CEMIReceiver));
    auto* withAsset = new CEMIReceiver;
    withAsset->SetName("Rx A");
    folder->AddSubNode(withAsset);
    auto* withoutAsset = new CEMIReceiver;
    withoutAsset->SetName("Rx B");
    folder->AddSubNode(withoutAsset);
    // Numbers follow the order in which sub-nodes were added, so the second device is number 2.
    EXPECT_EQ(withoutAsset->nGetNumber(), 2);

    CString assets;
    // RemoveSubNode does not delete the node; the test deletes it. Removing the device without an
    // asset leaves both assets on the server.
    folder->RemoveSubNode(withoutAsset);
    delete withoutAsset;
    m_setup.server->GetAssetList(ZELMA_AR_ALL, assets);
    EXPECT_EQ(assets, "Rx A\nOther\n");
    EXPECT_EQ(folder->pGetSubNode("Rx B", 0, 0), nullptr);

    // Removing "Rx A" also takes its asset off the server, leaving only "Other".
    folder->RemoveSubNode(withAsset);
    delete withAsset;
    m_setup.server->GetAssetList(ZELMA_AR_ALL, assets);
    EXPECT_EQ(assets, "Other\n");

    // The clone keeps the folder's own class.
    std::unique_ptr<CTreeNode> copy(folder->pClone());
    EXPECT_TRUE(dynamic_cast<CAutoDeviceFolder*>(copy.get()));
}
