#pragma once
// Shared by the devices tests: the English texts, recorded user messages, an
// in-process asset server over the simulated receiver (AssetServerSetup) made
// the server of every asset server connection, and an automated device of
// the receiver role for the tests of the device base.

#include "devices/AssetServerConnection.h"
#include "devices/AutoDevice.h"
#include "drivers/SimulatorControl.h"
#include "korbelhost/EMIReceiver.h"
#include "lexicon/Lexicon.h"
#include "testsupport/AssetServerSetup.h"
#include "testsupport/RecordingUserMessages.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// An automated device of the receiver role that lets tests reach the
// protected completion operations.
class CTestAutoDevice : public CAutoDevice
{
    DECLARE_DYNCREATE(CTestAutoDevice)

public:
    static constexpr WORD CLASS_ID = 942;

    explicit CTestAutoDevice(bool basePart = false) : CAutoDevice(true)
    {
        if (!basePart)
        {
            InitPersistence();
            CreateProps(false);
        }
    }
    explicit CTestAutoDevice(const char* name) : CTestAutoDevice(false) { SetName(name); }
    ~CTestAutoDevice() override { Release(); }

    WORD wGetClassID() const override { return CLASS_ID; }
    ZELMAAssetRole eGetRole() const override { return ZELMA_AR_SWANALYZER; }
    std::string_view GetRoleInterfaceID() const override { return m_roleId; }

    using CAutoDevice::CheckErrors;
    using CAutoDevice::GetAsset;
    using CAutoDevice::lGetCookie;
    using CAutoDevice::lSetCallbackID;
    using CAutoDevice::nGetHandshakeRequests;
    using CAutoDevice::RunAsync;
    using CAutoDevice::Wait;

    // The role interface asked for at the next connect.
    std::string m_roleId{IEMIReceiver::IID};
};

class DevicesFixture : public ::testing::Test
{
protected:
    // simulatorIni: the simulated receiver's INI text.
    explicit DevicesFixture(const std::string& simulatorIni = SimulatorInstallation::QUICK_INI)
        : m_setup(simulatorIni)
    {
    }

    static void SetUpTestSuite() { ASSERT_TRUE(LexSetLanguage("ENU")); }

    void SetUp() override { InstallServer(); }
    void TearDown() override { CAssetServerConnection::SetServerSource({}); }

    // Makes the test's server the server of every connection.
    void InstallServer()
    {
        IKorbelServer* server = m_setup.server.get();
        CAssetServerConnection::SetServerSource(
            [server](const CString&)
            { return std::shared_ptr<IKorbelServer>(std::shared_ptr<void>(), server); });
    }

    // Adds an asset of the simulated receiver.
    void AddReceiverAsset(const CString& name)
    {
        ASSERT_EQ(m_setup.server->AMAddNewAsset(AssetServerSetup::SimulatorAsset(name)), AS_S_OK);
    }

    // The simulator's control of the pooled driver object of a connected
    // asset (the pool keeps the object while the device holds it).
    ISimulatorControl* Control(const CString& name)
    {
        std::shared_ptr<IKorbelObject> object;
        if (m_setup.server->GetAssetByName(name, object) != AS_S_OK || !object)
            return nullptr;
        m_setup.server->ReleaseAssetByName(name);
        return QueryKorbelInterface<ISimulatorControl>(*object);
    }

    // The messages shown: (number, text).
    std::vector<std::pair<unsigned int, std::string>> Shown() const
    {
        std::vector<std::pair<unsigned int, std::string>> shown;
        for (const CRecordingUserMessages::Shown& box : m_messages.GetShown())
            shown.emplace_back(box.request.nId, box.request.sText.str());
        return shown;
    }

    AssetServerSetup m_setup;
    CRecordingUserMessages m_messages;
};
