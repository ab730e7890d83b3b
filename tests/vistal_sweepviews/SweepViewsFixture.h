#pragma once
// The sweep views' tests: a test (installed as the application's) with the
// signal path "Path 1" holding the simulated receiver "Rx" of an in-process
// asset server, and a sequence whose sweep "Sweep" writes "Scan" and has the
// band "Band 1" on "Path 1" over 30 to 300 MHz. Display units MHz and dBuV.
// The simulator's control is held for recordings and fault injections; the
// view a test makes goes before the test.

#include "devices/AssetServerConnection.h"
#include "drivers/SimulatorControl.h"
#include "korbelhost/KorbelObject.h"
#include "lexicon/Lexicon.h"
#include "ordovan/Session.h"
#include "processes/rangor/CompositeSweepProcess.h"
#include "testsupport/AssetServerSetup.h"
#include "testsupport/FakeApplication.h"
#include "testsupport/QtTestSupport.h"
#include "testsupport/SimulatedSweepTest.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>

#include <memory>

template <class View> class SweepViewsFixture : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(LexSetLanguage("ENU")); }

    SweepViewsFixture()
    {
        EXPECT_EQ(m_setup.server->AMAddNewAsset(AssetServerSetup::SimulatorAsset("Rx")), AS_S_OK);
    }

    void SetUp() override
    {
        IKorbelServer* server = m_setup.server.get();
        CAssetServerConnection::SetServerSource(
            [server](const CString&)
            { return std::shared_ptr<IKorbelServer>(std::shared_ptr<void>(), server); });
        m_app.m_options.m_eFreqUnit = FREQ_MHZ;
        m_app.m_options.m_eAmpUnit = AMP_DBUV;
        m_pSession = std::make_unique<CSession>(false);
        m_app.m_pSession = m_pSession.get();
        m_parts = simulated_sweep::Build(*m_pSession);
        m_pBand = simulated_sweep::AddBand(*m_parts.pSweep, 30e6, 300e6);
        ASSERT_EQ(m_setup.server->GetAssetByName("Rx", m_held), AS_S_OK);
        m_pControl = QueryKorbelInterface<ISimulatorControl>(*m_held);
        ASSERT_NE(m_pControl, nullptr);
    }

    void TearDown() override
    {
        m_pView.reset();
        m_pSession.reset();
        m_app.m_pSession = nullptr;
        m_held.reset();
        m_setup.server->ReleaseAssetByName("Rx");
        CAssetServerConnection::SetServerSource({});
    }

    // A new view showing the node.
    View& Show(CTreeNode& node)
    {
        m_pView = std::make_unique<View>();
        m_pView->DisplayObject(&node, m_pSession.get());
        return *m_pView;
    }

    template <class T = QWidget> T* Control(int id)
    {
        T* control = ui_test::pFindControl<T>(m_pView.get(), id);
        EXPECT_NE(control, nullptr) << id;
        return control;
    }
    // Types text into an edit box, as the user does before leaving it.
    void Type(int id, const char* text) { Control<QLineEdit>(id)->setText(text); }
    QString Text(int id) { return Control<QLineEdit>(id)->text(); }
    QAbstractButton* Button(int id) { return Control<QAbstractButton>(id); }

    AssetServerSetup m_setup;
    CFakeApplication m_app;
    std::unique_ptr<CSession> m_pSession;
    simulated_sweep::Parts m_parts;
    CBand* m_pBand = nullptr;
    std::shared_ptr<IKorbelObject> m_held;
    ISimulatorControl* m_pControl = nullptr;
    std::unique_ptr<View> m_pView;
};
