#pragma once
// The measure sheet's and the measure views' tests: a test (installed as the
// application's) with the signal path "Path 1" holding the simulated
// receiver "Rx" of an in-process asset server, three signals at 50, 100 and
// 200 MHz, a main window that records what it is sent, and a signal-list
// view that answers the sheet's questions: all three rows shown, the rows
// in m_selected selected. Display unit MHz unless a test changes it. A run
// a test starts has ended before the test goes.

#include "devices/AssetServerConnection.h"
#include "drivers/SimulatorControl.h"
#include "korbelhost/KorbelObject.h"
#include "lexicon/Lexicon.h"
#include "ordovan/Session.h"
#include "ordovan/Signal.h"
#include "platform/MessageQueue.h"
#include "platform/Messages.h"
#include "processes/tallier/MeasureProcess.h"
#include "support/FreqRange.h"
#include "testsupport/AssetServerSetup.h"
#include "testsupport/FakeApplication.h"
#include "testsupport/QtTestSupport.h"
#include "testsupport/RecordingTarget.h"
#include "testsupport/SimulatedSweepTest.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

class MeasureFixture : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(LexSetLanguage("ENU")); }

    MeasureFixture()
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
        m_app.m_pMainWnd = &m_main;
        m_app.m_pListView = &m_list;
        m_list.SetHandler([this](UINT message, WPARAM wParam, LPARAM lParam)
                          { return Answer(message, wParam, lParam); });
        m_pSession = std::make_unique<CSession>(false);
        m_app.m_pSession = m_pSession.get();
        m_parts = simulated_sweep::Build(*m_pSession);
        m_parts.pReceiver->SetModel("ZR-Simulator");
        m_pSession->SetMainFrame(&m_main);
        for (double freq : {50e6, 100e6, 200e6})
            m_rows.push_back(m_pSession->Insert(new CSignal(freq, 10.0f)));
    }

    void TearDown() override
    {
        WaitForRunEnd();
        m_pSession.reset();
        m_app.m_pSession = nullptr;
        m_held.reset();
        m_setup.server->ReleaseAssetByName("Rx");
        CAssetServerConnection::SetServerSource({});
    }

    // The simulator's control (for injected faults); the test holds a use
    // of the pooled driver until its end.
    ISimulatorControl* Simulator()
    {
        if (!m_held)
            EXPECT_EQ(m_setup.server->GetAssetByName("Rx", m_held), AS_S_OK);
        return m_held ? QueryKorbelInterface<ISimulatorControl>(*m_held) : nullptr;
    }

    // Delivers messages until the test's run has ended (at most a minute).
    void WaitForRunEnd()
    {
        if (!m_pSession || !m_pSession->pGetSequence())
            return;
        const auto queue = CMessageQueue::Current();
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (m_pSession->pGetSequence()->bIsRunning() && std::chrono::steady_clock::now() < end)
        {
            queue->DeliverPending();
            QCoreApplication::processEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        queue->DeliverPending();
        EXPECT_FALSE(m_pSession->pGetSequence()->bIsRunning());
    }

    CMeasureProcess* Process()
    {
        return dynamic_cast<CMeasureProcess*>(m_pSession->pGetInteractiveMeasure());
    }

    // The list view's answers: all rows shown, the selected ones, the rows
    // within a range.
    LRESULT Answer(UINT message, WPARAM wParam, LPARAM lParam)
    {
        auto* out = reinterpret_cast<std::vector<CSignal*>*>(lParam);
        if (message == WM_GET_VIEWED_SIGNALS)
            *out = m_rows;
        else if (message == WM_GET_SELECTED_SIGNALS)
            *out = m_selected;
        else if (message == WM_GET_SIGNALS_FROM_RANGE)
        {
            const auto* range = reinterpret_cast<const CFreqRange*>(wParam);
            const double low = std::min(range->dGetStartFreq(), range->dGetStopFreq());
            const double high = std::max(range->dGetStartFreq(), range->dGetStopFreq());
            for (CSignal* row : m_rows)
                if (row->dGetFreq() >= low && row->dGetFreq() <= high)
                    out->push_back(row);
        }
        return 0;
    }

    AssetServerSetup m_setup;
    CFakeApplication m_app;
    CRecordingTarget m_main;
    CRecordingTarget m_list;
    std::unique_ptr<CSession> m_pSession;
    simulated_sweep::Parts m_parts;
    std::vector<CSignal*> m_rows;
    std::vector<CSignal*> m_selected;
    std::shared_ptr<IKorbelObject> m_held;
};
