// Check Device, in the receiver's pane and in the receiver setup wizard, on
// the library's simulated receiver "Rx" served by the asset server program
// the bus starts: while another program (a client of its own on the bus)
// holds the receiver, the check is told once that the other program uses it
// and the receiver stays valid, whether the check connects or was connected
// before; once the other program has given it back, the check finds it. With
// the server killed at the click, the check reaches a newly started server
// and finds the receiver, telling the server's end once at most. Each step
// of a check, and each call of a form, holds the receiver at the server, so
// another program's take of it is refused meanwhile. Each case on a private session bus whose
// service folder is the build tree's.

#include "devices/AssetServerConnection.h"
#include "devices/EMIReceiver.h"
#include "devices/MeasurementResources.h"
#include "korbelhost/KorbelStatus.h"
#include "korbelhost/bus/KorbelHostBus.h"
#include "korbelhost/bus/KorbelServerProxy.h"
#include "lexicon/Lexicon.h"
#include "ordovan/Session.h"
#include "ordovan/TreeNodePair.h"
#include "platform/bus/BusDaemon.h"
#include "testsupport/AssetServerSetup.h"
#include "testsupport/ConfigHome.h"
#include "testsupport/FakeApplication.h"
#include "testsupport/QtTestSupport.h"
#include "testsupport/RecordingUserMessages.h"
#include "vistal/DefaultTrees.h"
#include "vistal/ui/common/FormReceiverCall.h"
#include "vistal/ui/setup/AutoDeviceView.h"
#include "vistal/ui/setup/CheckDevicePage.h"
#include "vistal/ui/setup/DeviceCheck.h"
#include "vistal/ui/setup/SelectReceiverPage.h"
#include "vistal/ui/setup/SetupWizard.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <QPushButton>

#include <csignal>
#include <memory>
#include <string>
#include <vector>

namespace check_device_elsewhere
{
constexpr const char* OTHER = "Other lab program, process 4242";
constexpr const char* IN_USE =
    "Rx is in use by another program (Other lab program, process 4242). Nothing was changed: "
    "try again once that program has finished with the receiver.";
constexpr const char* VERIFIED = "The device connection has been successfully verified.";
constexpr const char* SERVER_ENDED = "Device communication failure: Rx: the asset server has "
                                     "ended. The next use of the device starts it again.";

// Another program: a connection of its own to the bus, holding a use of the
// receiver's driver object at the server.
class OtherProgram
{
public:
    explicit OtherProgram(const std::string& server)
        : m_connection(sdbus::createSessionBusConnection()),
          m_server(sdbus::createProxy(*m_connection, server, korbelhost_bus::OBJECT_PATH))
    {
        std::uint32_t status = 0;
        sdbus::ObjectPath path;
        std::vector<std::string> interfaces;
        m_server->callMethod("GetAssetByName")
            .onInterface("com.vosbeck.KorbelHost1")
            .withArguments(std::string("Rx"))
            .storeResultsTo(status, path, interfaces);
        EXPECT_EQ(status, AS_S_OK);
        m_driver = sdbus::createProxy(*m_connection, server, path);
    }
    std::uint32_t TakeControl()
    {
        std::uint32_t status = 0;
        m_driver->callMethod("TakeControl")
            .onInterface("com.vosbeck.Korbel1")
            .withArguments(std::string(OTHER))
            .storeResultsTo(status);
        return status;
    }
    std::uint32_t GiveControl()
    {
        std::uint32_t status = 0;
        m_driver->callMethod("GiveControl")
            .onInterface("com.vosbeck.Korbel1")
            .storeResultsTo(status);
        return status;
    }

private:
    std::unique_ptr<sdbus::IConnection> m_connection;
    std::unique_ptr<sdbus::IProxy> m_server;
    std::unique_ptr<sdbus::IProxy> m_driver;
};

// Where the user clicks Check Device.
enum class WHERE
{
    PANE,
    WIZARD
};

class CheckDeviceElsewhereTest : public ::testing::Test
{
protected:
    CheckDeviceElsewhereTest() : m_bus(sdbus::createSessionBusConnection()), m_daemon(*m_bus)
    {
        // The activated servers keep the asset list in the case's own folder.
        EXPECT_TRUE(
            m_daemon.bSetActivationEnvironment({{"XDG_CONFIG_HOME", m_config.Path().string()}}));
    }

    static void SetUpTestSuite() { ASSERT_TRUE(LexSetLanguage("ENU")); }

    void SetUp() override
    {
        m_server = CKorbelServerProxy::Shared();
        ASSERT_NE(m_server, nullptr);
        const Asset asset = AssetServerSetup::SimulatorAsset("Rx");
        ASSERT_EQ(m_server->AMAddNewAsset(asset), AS_S_OK);
        std::shared_ptr<CKorbelServerProxy> server = m_server;
        CAssetServerConnection::SetServerSource([server](const CString&) { return server; });

        m_library.reset(pCreateDefaultSystemResources());
        m_session.reset(pCreateDefaultTestSetup());
        m_session->SetResources(m_library.get());
        m_pair = std::make_unique<CTreeNodePair>(true);
        m_pair->SetFirst(m_library.get());
        m_pair->SetSecond(m_session.get());
        m_app.m_pTreeNodePair = m_pair.get();
        // The library's receiver, valid, with the asset's settings.
        m_pReceiver = new CEMIReceiver;
        m_pReceiver->SetName("Rx");
        m_pReceiver->SetDriverID(asset.DriverID);
        m_pReceiver->SetDriverFileName(asset.DriverFileName);
        m_pReceiver->SetBusId(asset.Interface);
        m_pReceiver->SetAddress(asset.Address);
        m_pReceiver->SetLibrary(asset.Library);
        m_library->CTreeNode::pGetNodeFromPath("Equipment^Receivers", 0, 0)
            ->AddSubNode(m_pReceiver);
        ASSERT_TRUE(m_pReceiver->bIsValid());
    }
    void TearDown() override
    {
        m_wizard.reset();
        m_pane.reset();
        if (m_pReceiver)
            m_pReceiver->Release();
        m_app.m_pTreeNodePair = nullptr;
        m_pair.reset();
        m_session->SetResources(nullptr);
        m_session.reset();
        m_library.reset();
        CAssetServerConnection::SetServerSource({});
        m_server.reset();
    }

    // Clicks Check Device where asked; the boxes it showed.
    std::vector<std::string> Check(WHERE where)
    {
        const std::size_t before = m_messages.GetTexts().size();
        if (where == WHERE::PANE)
            PaneCheck();
        else
            WizardCheck();
        std::vector<std::string> texts;
        const std::vector<CString> all = m_messages.GetTexts();
        for (std::size_t i = before; i < all.size(); ++i)
            texts.push_back(all[i].str());
        return texts;
    }
    // Setup > Equipment > Receivers > Rx: the receiver's pane.
    void PaneCheck()
    {
        if (!m_pane)
        {
            m_pane = std::make_unique<CAutoDeviceView>();
            m_pane->DisplayObject(m_pReceiver);
        }
        ui_test::pFindControl<QPushButton>(m_pane.get(), CAutoDeviceView::IDC_CHECK)->click();
    }
    // The wizard with Rx chosen as current and new receiver, on its check page.
    void WizardCheck()
    {
        if (!m_wizard)
        {
            m_wizard = std::make_unique<CSetupWizard>();
            m_wizard->show();
            QApplication::processEvents();
            QWizardPage* select = m_wizard->page(CSetupWizard::PAGE_SELECT);
            auto* list = ui_test::pFindControl<QListWidget>(select, CSelectReceiverPage::IDC_NEW);
            const auto found = list->findItems("Rx", Qt::MatchExactly);
            ASSERT_FALSE(found.isEmpty());
            list->setCurrentItem(found.front());
            auto* combo =
                ui_test::pFindControl<QComboBox>(select, CSelectReceiverPage::IDC_CURRENT);
            combo->setCurrentIndex(combo->findText("Rx"));
            m_wizard->next();
            m_wizard->next();
            ASSERT_EQ(m_wizard->currentId(), CSetupWizard::PAGE_CHECK);
        }
        ui_test::pFindControl<QPushButton>(m_wizard->page(CSetupWizard::PAGE_CHECK),
                                           CCheckDevicePage::IDC_CHECK)
            ->click();
    }
    std::uint32_t ServerPid()
    {
        return m_daemon.ProcessIdOf(korbelhost_bus::SERVICE_NAME).value_or(0);
    }

    ConfigHome m_config;
    std::unique_ptr<sdbus::IConnection> m_bus;
    CBusDaemon m_daemon;
    std::shared_ptr<CKorbelServerProxy> m_server;
    CRecordingUserMessages m_messages;
    CFakeApplication m_app;
    std::unique_ptr<CMeasurementResources> m_library;
    std::unique_ptr<CSession> m_session;
    std::unique_ptr<CTreeNodePair> m_pair;
    CEMIReceiver* m_pReceiver = nullptr;
    std::unique_ptr<CAutoDeviceView> m_pane;
    std::unique_ptr<CSetupWizard> m_wizard;
};

struct Case
{
    const char* name;
    WHERE where;
    bool bConnectedBefore;
};

std::string CaseName(const ::testing::TestParamInfo<Case>& info)
{
    return info.param.name;
}

class CheckDeviceElsewhereCases : public CheckDeviceElsewhereTest,
                                  public ::testing::WithParamInterface<Case>
{
protected:
    // Connected by a form's read outside a run (which leaves its
    // connection, held by no thread, for the next hold), or not connected; a check that found the
    // receiver lets go of what it connected.
    void Prepare()
    {
        ASSERT_THAT(Check(GetParam().where), ::testing::ElementsAre(VERIFIED));
        ASSERT_FALSE(m_pReceiver->IsConnected());
        if (!GetParam().bConnectedBefore)
            return;
        {
            const CFormReceiverCall call(m_pReceiver);
            ASSERT_NE(call.pGet(), nullptr);
            __MIDL_IEMIReceiver_0003 capabilities;
            call.pGet()->GetCapabilities(&capabilities);
        }
        ASSERT_TRUE(m_pReceiver->IsConnected());
    }
};

const Case CASES[] = {
    {"PaneConnecting", WHERE::PANE, false},
    {"PaneConnectedBefore", WHERE::PANE, true},
    {"WizardConnecting", WHERE::WIZARD, false},
    {"WizardConnectedBefore", WHERE::WIZARD, true},
};

// Another program holds the receiver: told once, naming it, and the
// receiver stays valid; once it has given the receiver back, the check
// finds it.
TEST_P(CheckDeviceElsewhereCases, AReceiverAnotherProgramHoldsIsToldOnceAndStaysValid)
{
    Prepare();
    OtherProgram other(m_server->ServerName());
    ASSERT_EQ(other.TakeControl(), ASSET_S_OK);

    EXPECT_THAT(Check(GetParam().where), ::testing::ElementsAre(IN_USE));
    EXPECT_TRUE(m_pReceiver->bIsValid());

    ASSERT_EQ(other.GiveControl(), ASSET_S_OK);
    EXPECT_THAT(Check(GetParam().where), ::testing::ElementsAre(VERIFIED));
    EXPECT_TRUE(m_pReceiver->bIsValid());
}

// The server killed at the click: the check reaches a newly started server
// and finds the receiver; the server's end is told once at most.
TEST_P(CheckDeviceElsewhereCases, AServerKilledAtTheClickIsReplacedAndTheReceiverFound)
{
    Prepare();
    const std::uint32_t first = ServerPid();
    ASSERT_NE(first, 0u);
    ASSERT_EQ(::kill(static_cast<pid_t>(first), SIGKILL), 0);

    const std::vector<std::string> boxes = Check(GetParam().where);
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back(), VERIFIED) << ::testing::PrintToString(boxes);
    EXPECT_LE(boxes.size(), 2u) << ::testing::PrintToString(boxes);
    if (boxes.size() == 2)
    {
        EXPECT_EQ(boxes.front(), SERVER_ENDED);
    }
    EXPECT_TRUE(m_pReceiver->bIsValid());
    const std::uint32_t second = ServerPid();
    EXPECT_NE(second, 0u);
    EXPECT_NE(second, first);
}

INSTANTIATE_TEST_SUITE_P(Where, CheckDeviceElsewhereCases, ::testing::ValuesIn(CASES), CaseName);

// Each step of a check holds the receiver at the server while it asks it:
// another program's take of the control is refused during the step, whether
// the step connects the receiver, finds it connected or lets its connection
// go, and the control goes with the step.
TEST_F(CheckDeviceElsewhereTest, AStepOfTheCheckKeepsAnotherProgramOutUntilItEnds)
{
    OtherProgram other(m_server->ServerName());
    CDeviceCheck check(*m_pReceiver);
    for (const bool release : {false, false, true})
    {
        const bool connectedBefore = m_pReceiver->bConnectedHere();
        std::uint32_t during = ASSET_S_OK;
        const auto step = [&]
        {
            const bool answered = m_pReceiver->Ping();
            if (release)
                m_pReceiver->Release();
            during = other.TakeControl();
            return answered;
        };
        EXPECT_EQ(check.eAsk(step), CDeviceCheck::ANSWER::ANSWERED) << connectedBefore;
        EXPECT_EQ(during, AS_E_INUSE) << connectedBefore << release;
        ASSERT_EQ(other.TakeControl(), ASSET_S_OK) << connectedBefore << release;
        ASSERT_EQ(other.GiveControl(), ASSET_S_OK);
    }
    EXPECT_TRUE(m_messages.GetTexts().empty());
}

// A form's call to the receiver outside a run holds it at the server from
// before the call connects it to the call's end.
TEST_F(CheckDeviceElsewhereTest, AFormsCallKeepsAnotherProgramOutUntilItEnds)
{
    OtherProgram other(m_server->ServerName());
    ASSERT_FALSE(m_pReceiver->bConnectedHere());
    {
        const CFormReceiverCall call(m_pReceiver);
        ASSERT_EQ(call.pGet(), m_pReceiver);
        __MIDL_IEMIReceiver_0003 capabilities;
        capabilities.sInputs = "";
        call.pGet()->GetCapabilities(&capabilities);
        EXPECT_TRUE(m_pReceiver->bConnectedHere());
        EXPECT_EQ(other.TakeControl(), AS_E_INUSE);
    }
    EXPECT_EQ(other.TakeControl(), ASSET_S_OK);
    EXPECT_EQ(other.GiveControl(), ASSET_S_OK);
    EXPECT_TRUE(m_messages.GetTexts().empty());
}
} // namespace check_device_elsewhere
