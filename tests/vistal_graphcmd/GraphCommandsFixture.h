#pragma once
// A sweep of the simulated receiver (30 to 300 MHz, one emitter at 48 MHz,
// one at 144 MHz) into the trace "Scan" of a test, shown on the trace graph
// view offscreen at 800 by 600. The main window is a fake that records the
// view's update requests 35104 and 35105 and answers them; the receiver's
// calls are recorded. The view's name
// dialog and printer are replaced by the test's answers.

#include "devices/AssetServerConnection.h"
#include "drivers/SimulatorControl.h"
#include "korbelhost/KorbelObject.h"
#include "lexicon/Lexicon.h"
#include "ordovan/CompositeTrace.h"
#include "ordovan/Sequence.h"
#include "ordovan/Session.h"
#include "platform/MessageQueue.h"
#include "testsupport/AssetServerSetup.h"
#include "testsupport/FakeApplication.h"
#include "testsupport/FakeMainWindow.h"
#include "testsupport/QtTestSupport.h"
#include "testsupport/SimulatedSweepTest.h"
#include "vistal/ui/graph/CompositeTraceView.h"
#include "widgery/ui/PrintDestination.h"
#include "widgery/ui/WindowRecords.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPrinter>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// The view with the name dialog and the printer answered by the test.
class ScriptedTraceView : public CCompositeTraceView
{
public:
    // The name entered (nothing: Cancel) and the name the dialog was given.
    std::optional<CString> m_answer;
    CString m_sAsked;
    // Whether a printer is there; the PDF file it prints into.
    bool m_bHasPrinter = false;
    QString m_sPdf;

protected:
    bool bAskTraceName(CString& sName) override
    {
        m_sAsked = sName;
        if (!m_answer)
            return false;
        sName = *m_answer;
        return true;
    }
    bool bChoosePrinter(CPrintDestination& destination) override
    {
        if (!m_bHasPrinter)
            return false;
        destination.UseFile(m_sPdf);
        return true;
    }
};

class GraphCommandsFixture : public ::testing::Test
{
protected:
    static constexpr const char* SIMULATOR_INI = "[Simulator]\nTime Scale=0\n"
                                                 "[Emitter 1]\nFrequency=48000000\nPeak=-62\n"
                                                 "[Emitter 2]\nFrequency=144000000\nPeak=-75\n";

    GraphCommandsFixture() : m_setup(SIMULATOR_INI)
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
        // The update requests are recorded and answered with m_bAnswer.
        m_main.SetHandler(
            [this](UINT message, WPARAM, LPARAM lParam)
            {
                if (message == WM_UPDATE_CMDUI_IDLE || message == WM_UPDATE_CMDUI_NOT_RUNNING)
                {
                    m_nAsked = message;
                    reinterpret_cast<CCmdUI*>(lParam)->bEnabled = m_bAnswer;
                }
                return LRESULT(0);
            });
        m_app.m_pMainWnd = &m_main;
        m_pSession = std::make_unique<CSession>(false);
        m_app.m_pSession = m_pSession.get();
        const simulated_sweep::Parts parts = simulated_sweep::Build(*m_pSession);
        m_pReceiver = parts.pReceiver;
        simulated_sweep::AddBand(*parts.pSweep, 30e6, 300e6);
        m_pSession->Start();
        ASSERT_TRUE(bPumpUntil([this] { return m_main.nCount(WM_RECEIVER_LOCAL) > 0; }));
        m_pSession->pGetSequence()->StopAndWait();
        m_pScan = m_pSession->pGetCompositeTrace("Scan");
        ASSERT_NE(m_pScan, nullptr);

        ASSERT_EQ(m_setup.server->GetAssetByName("Rx", m_held), AS_S_OK);
        m_pControl = QueryKorbelInterface<ISimulatorControl>(*m_held);
        m_pControl->SetRecording(true);

        m_pView = std::make_unique<ScriptedTraceView>();
        m_pView->resize(800, 600);
        m_pView->show();
        m_pView->ShowTrace(m_pScan);
        m_pView->RefreshTraces();
        ui_test::Messages().GetTexts(); // the sweep's messages are not the test's
        m_nShownBefore = ui_test::Messages().GetTexts().size();
    }

    void TearDown() override
    {
        m_pView.reset();
        m_held.reset();
        m_setup.server->ReleaseAssetByName("Rx");
        m_pSession.reset();
        m_app.m_pSession = nullptr;
        Pump();
        m_app.m_pMainWnd = nullptr;
        CAssetServerConnection::SetServerSource({});
    }

    void Pump()
    {
        CMessageQueue::Current()->DeliverPending();
        QCoreApplication::processEvents();
    }

    template <class Condition> bool bPumpUntil(Condition condition)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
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

    // A notification of one of the view's graphs, as its window sends it.
    void Notify(CGraph& graph, int nCode) { m_pView->OnCommand(nCode, graph.pGetWindow()); }

    // The main graph made the active and event graph, its cursor on a point
    // of a subset.
    void PutCursor(int nSubset, int nPoint, CGraph* graph = nullptr)
    {
        CGraph& g = graph ? *graph : m_pView->GetMainGraph();
        Notify(g, GRAPH_NOTIFY_ACTIVATE);
        g.SetInt(GRAPH_PROP_CURSOR_SUBSET, nSubset);
        g.SetInt(GRAPH_PROP_CURSOR_POINT, nPoint);
    }

    const CPlotModel& Model(CGraph& graph) const { return graph.pGetWindow()->Model(); }

    // The receiver calls that tune it, since the last look.
    std::vector<std::string> TuneCalls()
    {
        std::vector<std::string> calls;
        for (const SimulatorCall& call : m_pControl->GetRecordedCalls())
            if (call.sOperation == "Tune")
                calls.push_back((call.sOperation + " " + call.sArguments).str());
        m_pControl->ClearRecordedCalls();
        return calls;
    }

    void SetTuning(bool bOn)
    {
        CTuneSettings settings = m_pSession->GetTuneSettings();
        settings.m_lTune = bOn ? 1 : 0;
        m_pSession->SetTuneSettings(settings);
    }

    // Message boxes shown since SetUp: ids and texts.
    std::vector<CString> NewTexts() const
    {
        const std::vector<CString> all = ui_test::Messages().GetTexts();
        return std::vector<CString>(all.begin() + static_cast<std::ptrdiff_t>(m_nShownBefore),
                                    all.end());
    }
    std::vector<unsigned int> NewIds() const
    {
        const std::vector<unsigned int> all = ui_test::Messages().GetIds();
        return std::vector<unsigned int>(all.begin() + static_cast<std::ptrdiff_t>(m_nShownBefore),
                                         all.end());
    }

    AssetServerSetup m_setup;
    CFakeApplication m_app;
    CFakeMainWindow m_main;
    UINT m_nAsked = 0;
    bool m_bAnswer = true;
    std::unique_ptr<CSession> m_pSession;
    CEMIReceiver* m_pReceiver = nullptr;
    CCompositeTrace* m_pScan = nullptr;
    std::shared_ptr<IKorbelObject> m_held;
    ISimulatorControl* m_pControl = nullptr;
    std::unique_ptr<ScriptedTraceView> m_pView;
    size_t m_nShownBefore = 0;
};
