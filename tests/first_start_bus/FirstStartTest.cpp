// The program's first start from an empty home on a session bus that
// answers (run-in-empty-home: the bus activates services only from the
// user's and the system's service folders). Without the registration the
// asset server cannot be reached there: the program says so once, naming
// the server, and serves the drivers itself. After the registration step
// that scripts/run runs (the build's install step) the program's start
// reaches the asset server program through the user's activation file and
// finds the simulated receiver among its installed drivers, and the event
// server starts the same way.

#include "devices/AssetServerConnection.h"
#include "devices/AutoDeviceFolder.h"
#include "devices/EMIReceiver.h"
#include "devices/ReceiverCommandHold.h"
#include "devices/bus/AssetServerChoice.h"
#include "korbelhost/SimulatorDriver.h"
#include "korbelhost/bus/KorbelServerProxy.h"
#include "lexicon/Lexicon.h"
#include "ravlindll/RavlinProxy.h"
#include "support/ProtoNode.h"
#include "testsupport/AssetServerSetup.h"
#include "testsupport/ChildProcess.h"
#include "testsupport/RecordingUserMessages.h"
#include "testsupport/TempFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

using asset_server_choice::Kind;
using namespace std::chrono_literals;

namespace
{
namespace fs = std::filesystem;

std::string ReadAll(const fs::path& file)
{
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class FirstStart : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(LexSetLanguage("ENU")); }

    void SetUp() override
    {
        // The runner's empty home, whose default data folder the bus and
        // the programs are told.
        const char* home = std::getenv("HOME");
        ASSERT_NE(home, nullptr);
        const char* data = std::getenv("XDG_DATA_HOME");
        ASSERT_NE(data, nullptr);
        ASSERT_EQ(fs::path(data), fs::path(home) / ".local" / "share");
        m_services = fs::path(home) / ".local" / "share" / "dbus-1" / "services";
        ASSERT_FALSE(fs::exists(m_services)) << "the home is not empty";
    }
    void TearDown() override { CAssetServerConnection::SetServerSource({}); }

    // The names of the Receivers folder's prototypes: the installed receiver
    // drivers of the server every connection reaches.
    static std::vector<std::string> InstalledReceivers()
    {
        CAutoDeviceFolder folder;
        folder.SetName("Receivers");
        folder.SetType(CDevice::TYPE_RECEIVER);
        auto* proto = new CProtoNode;
        proto->SetName("Receiver");
        proto->SetObjectRTClass(RUNTIME_CLASS(CEMIReceiver));
        proto->SetDefaultProto(true);
        folder.AddProtoSubNode(proto);
        std::vector<std::string> names;
        NODEPOS pos;
        for (CTreeNode* node = folder.pGetFirstProtoSubNode(pos); node;
             node = folder.pGetNextProtoSubNode(pos))
            names.push_back(node->sGetName().str());
        return names;
    }

    // The receiver "Rx" of the simulated receiver, added to the asset list,
    // answers a ping through the chosen server.
    static void ExpectSimulatedReceiverAnswers()
    {
        {
            CAssetServerConnection server;
            ASSERT_NE(server.pGetServer(), nullptr);
            ASSERT_EQ(server->AMAddNewAsset(AssetServerSetup::SimulatorAsset("Rx")), AS_S_OK);
        }
        CEMIReceiver receiver;
        receiver.SetName("Rx");
        receiver.SetDriverID(simulator_driver::CLSID);
        receiver.SetDriverFileName(simulator_driver::FILE_NAME);
        CObject check;
        const CReceiverCommandHold hold(receiver, &check);
        EXPECT_TRUE(receiver.Ping());
    }

    static bool bServedOverTheBus()
    {
        CAssetServerConnection server;
        return dynamic_cast<CKorbelServerProxy*>(server.pGetServer()) != nullptr;
    }

    fs::path m_services;
};
} // namespace

TEST_F(FirstStart,
       WithoutRegistrationTheProgramSaysOnceThatTheServerIsUnreachableAndServesTheDrivers)
{
    CRecordingUserMessages messages;
    // The drivers beside the built programs, as beside the main program.
    const fs::path drivers = fs::path(KORBELHOST_PROGRAM).parent_path() / "drivers";
    EXPECT_EQ(asset_server_choice::InstallAssetServerSource(CString(drivers.string())),
              Kind::InProcess);
    ASSERT_EQ(messages.GetIds(),
              std::vector<unsigned int>{asset_server_choice::IDS_SERVER_UNREACHABLE});
    EXPECT_THAT(messages.GetTexts().front().str(),
                ::testing::HasSubstr("KorbelHost (com.vosbeck.KorbelHost) cannot be reached"));
    EXPECT_FALSE(bServedOverTheBus());

    EXPECT_THAT(InstalledReceivers(), ::testing::Contains("ZR-Simulator"));
    ExpectSimulatedReceiverAnswers();
    EXPECT_EQ(messages.GetIds().size(), 1u) << "said once";
}

TEST_F(FirstStart, AfterTheRegistrationStepTheProgramFindsTheSimulatedReceiverThroughTheBus)
{
    ChildProcess registration(CMAKE_PROGRAM, {"--install", BUILD_FOLDER});
    while (registration.ReadLine(120s))
    {
    }
    ASSERT_EQ(registration.Wait(120s), 0);
    EXPECT_EQ(ReadAll(m_services / "com.vosbeck.KorbelHost.service"),
              "[D-BUS Service]\nName=com.vosbeck.KorbelHost\nExec='" +
                  std::string(KORBELHOST_PROGRAM) + "'\n");
    EXPECT_EQ(ReadAll(m_services / "com.vosbeck.Ravlin.service"),
              "[D-BUS Service]\nName=com.vosbeck.Ravlin\nExec='" + std::string(RAVLIN_PROGRAM) +
                  "'\n");

    // The program's start, with no drivers of its own: what it finds comes
    // from the server program.
    CRecordingUserMessages messages;
    TempFolder noDrivers;
    EXPECT_EQ(asset_server_choice::InstallAssetServerSource(CString(noDrivers.Path().string())),
              Kind::Bus);
    EXPECT_TRUE(bServedOverTheBus());
    EXPECT_THAT(InstalledReceivers(), ::testing::Contains("ZR-Simulator"));
    ExpectSimulatedReceiverAnswers();
    EXPECT_TRUE(messages.GetIds().empty());

    std::unique_ptr<CRavlinProxy> events;
    EXPECT_EQ(CRavlinProxy::Create(events), S_OK) << "the event server starts from its file";
}
