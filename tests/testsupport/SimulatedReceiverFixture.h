#pragma once
// The start of the tests that work on a real test over the simulated
// receiver: an in-process asset server with the simulator asset "Rx", the
// application's session (installed as the application's) holding the signal
// path "Path 1" with the receiver "Rx" and a sequence with the sweep
// "Sweep" (see SimulatedSweepTest.h). Derived fixtures set the application's
// options and windows before calling SetUp, and make their own objects after
// it. TearDown drops the session, gives back a held use of "Rx" and removes
// the server source; a derived fixture first closes what it opened. Fail
// makes the receiver fail in one of three ways while a form uses it. Main
// thread only.

#include "devices/AssetServerConnection.h"
#include "devices/EMIReceiver.h"
#include "drivers/SimulatorControl.h"
#include "korbelhost/KorbelObject.h"
#include "korbelhost/KorbelStatus.h"
#include "lexicon/Lexicon.h"
#include "ordovan/Session.h"
#include "testsupport/AssetServerSetup.h"
#include "testsupport/FakeApplication.h"
#include "testsupport/SimulatedSweepTest.h"

#include <gtest/gtest.h>

#include <memory>

class SimulatedReceiverFixture : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(LexSetLanguage("ENU")); }

    SimulatedReceiverFixture()
    {
        EXPECT_EQ(m_setup.server->AMAddNewAsset(AssetServerSetup::SimulatorAsset("Rx")), AS_S_OK);
    }

    void SetUp() override
    {
        IKorbelServer* server = m_setup.server.get();
        CAssetServerConnection::SetServerSource(
            [server](const CString&)
            { return std::shared_ptr<IKorbelServer>(std::shared_ptr<void>(), server); });
        m_pSession = std::make_unique<CSession>(false);
        m_app.m_pSession = m_pSession.get();
        m_parts = simulated_sweep::Build(*m_pSession);
    }

    void TearDown() override
    {
        m_pSession.reset();
        m_app.m_pSession = nullptr;
        m_held.reset();
        m_setup.server->ReleaseAssetByName("Rx");
        CAssetServerConnection::SetServerSource({});
    }

    // The simulator's control (for recordings and injected faults); the
    // test holds a use of the pooled driver until its end.
    ISimulatorControl* Simulator()
    {
        if (!m_held)
        {
            EXPECT_EQ(m_setup.server->GetAssetByName("Rx", m_held), AS_S_OK);
        }
        return m_held ? QueryKorbelInterface<ISimulatorControl>(*m_held) : nullptr;
    }

    // How the receiver fails from now on, and the message that says so.
    enum class Failure
    {
        RANGE_UNTOLD, // it does not tell its input's range: 3522
        DRIVER,       // its connection lost, a new one failing in the driver: 4816
        SERVER_GONE,  // its connection lost, and no asset server: 4813
    };
    static constexpr Failure FAILURES[] = {Failure::RANGE_UNTOLD, Failure::DRIVER,
                                           Failure::SERVER_GONE};
    static unsigned int nMessageOf(Failure failure)
    {
        switch (failure)
        {
        case Failure::RANGE_UNTOLD:
            return 3522;
        case Failure::DRIVER:
            return 4816;
        case Failure::SERVER_GONE:
            return 4813;
        }
        return 0;
    }
    void Fail(Failure failure, CEMIReceiver& receiver)
    {
        switch (failure)
        {
        case Failure::RANGE_UNTOLD:
            ASSERT_TRUE(Simulator()->SetFailure("GetFrequencyRange", RCV_E_FAIL));
            break;
        case Failure::DRIVER:
            receiver.Release();
            ASSERT_TRUE(Simulator()->SetFailure("Initialize", RCV_E_FAIL));
            break;
        case Failure::SERVER_GONE:
            receiver.Release();
            CAssetServerConnection::SetServerSource([](const CString&)
                                                    { return std::shared_ptr<IKorbelServer>(); });
            break;
        }
    }

    AssetServerSetup m_setup;
    CFakeApplication m_app;
    std::unique_ptr<CSession> m_pSession;
    simulated_sweep::Parts m_parts;
    std::shared_ptr<IKorbelObject> m_held;
};
