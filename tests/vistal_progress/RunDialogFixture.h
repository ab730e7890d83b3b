#pragma once
// A test on the simulated receiver of an in-process asset server, driven
// from the user-interface thread of a Qt test: the test's main thread owns
// the main window (a fake that records what it gets and, as the real one,
// hands the run's requests to the test-in-progress dialog and forgets it on
// 35063), the test with "Path 1" and a sequence holding a sweep and a
// measurement process, and the recorded user messages of the binary's main.
// The close sequence's timers are recorded instead of run, so a test fires
// them when it likes.

#include "devices/AssetServerConnection.h"
#include "lexicon/Lexicon.h"
#include "ordovan/Band.h"
#include "ordovan/Sequence.h"
#include "ordovan/Session.h"
#include "ordovan/Signal.h"
#include "platform/MessageQueue.h"
#include "processes/tallier/MeasureProcess.h"
#include "testsupport/AssetServerSetup.h"
#include "testsupport/FakeApplication.h"
#include "testsupport/FakeMainWindow.h"
#include "testsupport/QtTestSupport.h"
#include "testsupport/SimulatedSweepTest.h"
#include "vistal/ui/run/TestInProgressDlg.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPointer>
#include <QPushButton>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

class RunDialogFixture : public ::testing::Test
{
protected:
    // Simulated time runs at a tenth of real time: a band of many segments
    // is still sweeping when the test pauses it.
    static constexpr const char* SIMULATOR_INI = "[Simulator]\nTime Scale=0.1\n"
                                                 "[Emitter 1]\nFrequency=48000000\nPeak=-62\n"
                                                 "Quasi-peak=-63\nAverage=-64\n";

    RunDialogFixture() : m_setup(SIMULATOR_INI)
    {
        EXPECT_EQ(m_setup.server->AMAddNewAsset(AssetServerSetup::SimulatorAsset("Rx")), AS_S_OK);
    }

    static void SetUpTestSuite() { ASSERT_TRUE(LexSetLanguage("ENU")); }

    void SetUp() override
    {
        IKorbelServer* server = m_setup.server.get();
        CAssetServerConnection::SetServerSource(
            [server](const CString&)
            { return std::shared_ptr<IKorbelServer>(std::shared_ptr<void>(), server); });
        m_pMainWnd = std::make_unique<CFakeMainWindow>();
        m_pMainWnd->SetViews({m_pMainWnd.get()});
        m_pMainWnd->SetHandler(
            [this](UINT message, WPARAM wParam, LPARAM lParam)
            {
                OnMainWindowMessage(message, wParam, lParam);
                return LRESULT(0);
            });
        m_app.m_pMainWnd = m_pMainWnd.get();
        m_pSession = new CSession(false);
        m_app.m_pSession = m_pSession;
        const simulated_sweep::Parts parts = simulated_sweep::Build(*m_pSession);
        m_pSequence = parts.pSequence;
        m_pSweep = parts.pSweep;
        m_pMeasure = new CMeasureProcess;
        m_pMeasure->SetName("Measure");
        m_pMeasure->Enable(false);
        m_pSequence->AddSubNode(m_pMeasure);
        m_pSession->AddView(m_pMainWnd.get());
    }

    void TearDown() override
    {
        delete m_pDlg.data();
        m_pSequence->StopAndWait();
        m_onMessage = nullptr;
        delete m_pSession;
        m_app.m_pSession = nullptr;
        Pump();
        m_app.m_pMainWnd = nullptr;
        m_pMainWnd.reset();
        CAssetServerConnection::SetServerSource({});
    }

    // A sweep band of n segments of 1 MHz from 30 MHz on "Path 1".
    CBand* AddSweepBand(int n)
    {
        CBand* band = simulated_sweep::AddBand(*m_pSweep, 30e6, 30e6 + n * 1e6);
        band->GetReceiverState(0).SetAutoRBW(false);
        band->SetAutoSegmentSize(false);
        band->SetSegmentSize(1e6);
        m_pSweep->SetSegmentOverlapPercent(0.0);
        return band;
    }

    // A measurement band over 1 to 200 MHz on "Path 1" with the peak
    // detector; the measurement runs alone.
    void UseMeasurement()
    {
        m_pSweep->Enable(false);
        m_pMeasure->Enable(true);
        auto* band = new CBand;
        band->SetName("Band 1");
        m_pMeasure->AddSubNode(band);
        band->SetStartFreq(1e6);
        band->SetStopFreq(200e6);
        band->SetPath("Path 1");
        band->SetReceiverStateEnabled(0, true);
    }

    // A modeless dialog with the sweep's or the measurement's texts, made
    // and shown; the main window holds it.
    CTestInProgressDlg* MakeDialog(bool sweep = true)
    {
        using D = CTestInProgressDlg;
        m_pDlg = sweep ? new D(D::IDS_SWEEP_CAPTION, D::IDS_SWEEP_TITLE, D::IDS_SWEEP_MESSAGE,
                               D::PLACEMENT_SWEEP)
                       : new D(D::IDS_MEASURE_CAPTION, D::IDS_MEASURE_TITLE, D::IDS_MEASURE_MESSAGE,
                               D::PLACEMENT_MEASURE);
        m_pDlg->SetModelessFlag(true);
        EXPECT_TRUE(m_pDlg->Create(CTestInProgressDlg::TEMPLATE));
        m_pDlg->show();
        m_pHeld = m_pDlg;
        return m_pDlg;
    }

    // Starts a run as the main window does: the run event reset first.
    void StartRun()
    {
        CTestInProgressDlg::ResetRunEvent(*m_pSession);
        m_pSession->Start();
    }

    // Delivers this thread's messages and Qt's events (deferred deletes
    // too) until condition holds; false after the time-out.
    template <class Condition>
    bool bPumpUntil(Condition condition,
                    std::chrono::milliseconds timeout = std::chrono::seconds(120))
    {
        const auto end = std::chrono::steady_clock::now() + timeout;
        for (;;)
        {
            Pump();
            if (condition())
                return true;
            if (std::chrono::steady_clock::now() > end)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    void Pump()
    {
        CMessageQueue::Current()->DeliverPending();
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Whether the dialog's button of that id is enabled.
    bool bOn(int id) const
    {
        auto* button = ui_test::pFindControl<QPushButton>(m_pHeld.data(), id);
        return button && button->isEnabled();
    }
    // Pause, Continue and Abort as "PCA" with '-' for a disabled one.
    std::string Buttons() const
    {
        using D = CTestInProgressDlg;
        std::string s;
        s += bOn(D::IDC_PAUSE) ? 'P' : '-';
        s += bOn(D::IDC_CONTINUE) ? 'C' : '-';
        s += bOn(D::IDC_ABORT) ? 'A' : '-';
        return s;
    }

    size_t nGot(UINT message) const { return m_pMainWnd->nCount(message); }
    std::string StatusTexts() const
    {
        std::string texts;
        for (const CFakeMainWindow::Status& status : m_pMainWnd->GetStatuses())
            texts += status.sText.str() + "|";
        return texts;
    }
    size_t nStatuses(const char* text) const
    {
        size_t n = 0;
        for (const CFakeMainWindow::Status& status : m_pMainWnd->GetStatuses())
            n += status.sText == text;
        return n;
    }

    AssetServerSetup m_setup;
    CFakeApplication m_app;
    std::unique_ptr<CFakeMainWindow> m_pMainWnd;
    CSession* m_pSession = nullptr;
    CSequence* m_pSequence = nullptr;
    CCompositeSweepProcess* m_pSweep = nullptr;
    CMeasureProcess* m_pMeasure = nullptr;
    // The main window's pointer (cleared on 35063) and the test's own.
    QPointer<CTestInProgressDlg> m_pDlg;
    QPointer<CTestInProgressDlg> m_pHeld;
    // The buttons at each WM_RECEIVER_LOCAL the dialog sent.
    std::vector<std::string> m_buttonsAtLocal;
    // Called for every message the main window gets, after the forwarding.
    std::function<void(UINT, WPARAM, LPARAM)> m_onMessage;

private:
    void OnMainWindowMessage(UINT message, WPARAM wParam, LPARAM lParam)
    {
        switch (message)
        {
        case WM_TEST_DIALOG_CLOSED:
            m_pDlg = nullptr;
            break;
        case WM_RECEIVER_LOCAL:
            if (m_pHeld)
                m_buttonsAtLocal.push_back(Buttons());
            break;
        case WM_CONTINUE_COMPLETE:
        case WM_PAUSE_COMPLETE:
        case WM_INIT_TEST_BUTTONS:
        case WM_TEST_DIALOG_PAUSE_BUTTONS_OFF:
        case WM_TEST_DIALOG_CONTINUE:
        case WM_TEST_DIALOG_ABORT:
            if (m_pDlg)
                m_pDlg->GetTarget().SendMessage(message, wParam, lParam);
            break;
        default:
            break;
        }
        if (m_onMessage)
            m_onMessage(message, wParam, lParam);
    }
};
