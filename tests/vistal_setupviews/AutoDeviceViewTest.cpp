// The automated device view over a receiver of the simulated instrument
// behind an in-process asset server: the refused empty interface or
// address, the library's display name, and Check Device's answers.

#include "vistal/ui/setup/AutoDeviceView.h"

#include "devices/AssetServerConnection.h"
#include "devices/EMIReceiver.h"
#include "drivers/SimulatorControl.h"
#include "korbelhost/KorbelStatus.h"
#include "lexicon/Lexicon.h"
#include "testsupport/AssetServerSetup.h"
#include "testsupport/FakeApplication.h"
#include "testsupport/RecordingUserMessages.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>

#include <memory>
#include <string>
#include <vector>

namespace
{
class AutoDeviceViewTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(LexSetLanguage("ENU")); }

    void SetUp() override
    {
        IKorbelServer* server = m_setup.server.get();
        CAssetServerConnection::SetServerSource(
            [server](const CString&)
            { return std::shared_ptr<IKorbelServer>(std::shared_ptr<void>(), server); });
        const Asset asset = AssetServerSetup::SimulatorAsset("Rx");
        ASSERT_EQ(m_setup.server->AMAddNewAsset(asset), AS_S_OK);
        // The receiver names the simulator's driver, as an installed one
        // does: a check saves it into the asset store.
        m_receiver.SetName("Rx");
        m_receiver.SetModel("ZR-9");
        m_receiver.SetDriverFileName(asset.DriverFileName);
        m_receiver.SetDriverID(asset.DriverID);
        m_receiver.SetLibrary(asset.Library);
        m_receiver.SetBusId(asset.Interface);
        m_receiver.SetAddress(asset.Address);
        m_view.DisplayObject(&m_receiver);
    }
    void TearDown() override
    {
        m_receiver.Release();
        CAssetServerConnection::SetServerSource({});
    }

    QLineEdit& Edit(int id) { return *m_view.findChild<QLineEdit*>(QString::number(id)); }
    // The boxes shown: (number, text, caption).
    std::vector<std::vector<std::string>> Boxes() const
    {
        std::vector<std::vector<std::string>> boxes;
        for (const auto& box : m_messages.GetShown())
            boxes.push_back({std::to_string(box.request.nId), box.request.sText.str(),
                             box.request.sCaption.str()});
        return boxes;
    }

    CFakeApplication m_app;
    AssetServerSetup m_setup;
    CRecordingUserMessages m_messages;
    CEMIReceiver m_receiver;
    CAutoDeviceView m_view;
};

TEST_F(AutoDeviceViewTest, EmptyAddressIsRefusedOrUndone)
{
    struct Case
    {
        bool bOk;
        bool bAnswer;
        const char* address;
    };
    for (const Case& c : {Case{true, false, ""}, Case{false, true, "18"}})
    {
        Edit(CAutoDeviceView::IDC_ADDRESS).setText("");
        m_messages.AnswerErrorDialog(c.bOk);
        EXPECT_EQ(m_view.bUpdateObject(), c.bAnswer);
        EXPECT_EQ(Edit(CAutoDeviceView::IDC_ADDRESS).text().toStdString(), c.address);
        EXPECT_EQ(m_receiver.GetAddress(), "18");
    }
    ASSERT_EQ(m_messages.GetShown().size(), 2u);
    EXPECT_EQ(m_messages.GetShown()[0].request.sText,
              "Error: 1 - Your receiver must have a communications interface and an address.");
}

TEST_F(AutoDeviceViewTest, LibraryShownByItsDisplayNameAndWrittenAsItsFile)
{
    m_receiver.SetLibrary("NIVISA32.DLL");
    m_view.DisplayObject(&m_receiver);
    auto* library = m_view.findChild<QComboBox*>(QString::number(CAutoDeviceView::IDC_LIBRARY));
    EXPECT_EQ(library->currentText().toStdString(), "National Instruments VISA");
    library->setCurrentIndex(0);
    ASSERT_TRUE(m_view.bUpdateObject());
    EXPECT_EQ(m_receiver.sGetLibrary(), "pnzrvisa32.dll");
}

TEST_F(AutoDeviceViewTest, CheckDeviceAnswers)
{
    const std::string verified = "The device connection has been successfully verified.";
    // A receiver without a serial number takes the instrument's.
    m_view.OnCheckDevice();
    EXPECT_EQ(Boxes(), (std::vector<std::vector<std::string>>{{"4809", verified, "Check Device"}}));
    EXPECT_TRUE(m_receiver.bIsValid());
    EXPECT_EQ(m_receiver.GetSerialNumber(), "ZRS-000001");
    EXPECT_EQ(Edit(CAutoDeviceView::IDC_SERIAL).text().toStdString(), "ZRS-000001");
    // The check lets go of what it connected.
    EXPECT_FALSE(m_receiver.IsConnected());

    // One already set stays.
    Edit(CAutoDeviceView::IDC_SERIAL).setText("S-1");
    m_view.OnCheckDevice();
    EXPECT_EQ(m_receiver.GetSerialNumber(), "S-1");

    // Another model: named twice, invalid. The test's use keeps the pooled
    // driver object, with its faults, from one check to the next.
    std::shared_ptr<IKorbelObject> object;
    ASSERT_EQ(m_setup.server->GetAssetByName("Rx", object), AS_S_OK);
    ISimulatorControl* control = QueryKorbelInterface<ISimulatorControl>(*object);
    control->SetFailure("VerifyHardwareModel", AS_E_FAIL);
    m_view.OnCheckDevice();
    const std::string text = m_messages.GetShown().back().request.sText.str();
    EXPECT_EQ(m_messages.GetShown().back().request.nId, 4897u);
    EXPECT_NE(text.find("doesn't appear to be a ZR-9. If the device is a ZR-9,"),
              std::string::npos);
    EXPECT_FALSE(m_receiver.bIsValid());

    // The instrument does not answer.
    control->ClearFaults();
    control->SetFailure("Ping", AS_E_FAIL);
    m_view.OnCheckDevice();
    EXPECT_EQ(m_messages.GetShown().back().request.nId, 4810u);
    EXPECT_FALSE(m_receiver.bIsValid());
    object.reset();
    m_setup.server->ReleaseAssetByName("Rx");
}
} // namespace

namespace
{
// Check Device with a receiver that cannot be reached answers once for the
// check and marks the receiver invalid (a driver error while connecting is
// no crash); the pane can be left as ever.
TEST_F(AutoDeviceViewTest, CheckDeviceOnAnUnreachableReceiverAnswersAndThePaneIsLeft)
{
    struct Case
    {
        const char* name;
        std::vector<unsigned int> ids;
    };
    const Case cases[] = {
        {"driver error while connecting", {4816, 4811}},
        {"no asset server", {4813, 4810}},
    };
    std::shared_ptr<IKorbelObject> object;
    ASSERT_EQ(m_setup.server->GetAssetByName("Rx", object), AS_S_OK);
    ISimulatorControl* control = QueryKorbelInterface<ISimulatorControl>(*object);
    for (const Case& c : cases)
    {
        m_receiver.Release();
        if (c.ids.front() == 4816)
            ASSERT_TRUE(control->SetFailure("Initialize", AS_E_FAIL));
        else
            CAssetServerConnection::SetServerSource([](const CString&)
                                                    { return std::shared_ptr<IKorbelServer>(); });
        const size_t before = m_messages.GetShown().size();
        m_view.OnCheckDevice();
        std::vector<unsigned int> ids;
        for (size_t n = before; n < m_messages.GetShown().size(); ++n)
            ids.push_back(m_messages.GetShown()[n].request.nId);
        EXPECT_EQ(ids, c.ids) << c.name;
        EXPECT_FALSE(m_receiver.bIsValid()) << c.name;
        EXPECT_TRUE(m_view.bUpdateObject()) << c.name;
        control->ClearFaults();
    }
    m_receiver.Release();
    object.reset();
    m_setup.server->ReleaseAssetByName("Rx");
}
} // namespace
