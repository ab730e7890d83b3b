#pragma once
// The main window over a real test on the simulated receiver for the tests
// of its edit, view and receiver commands: the test's signal path "Path 1"
// (active) holds the receiver "Rx" of the simulated receiver, whose calls are
// recorded; the signal-list view is the list pane; the dialogs answer as the
// test sets and record what they are asked; the library is not opened.
// Header-only.

#include "devices/AssetServerConnection.h"
#include "drivers/SimulatorControl.h"
#include "korbelhost/EMIReceiver.h"
#include "mainapp/GraphListView.h"
#include "mainapp/IMainDialogs.h"
#include "mainapp/MainAppApp.h"
#include "mainapp/MainFrame.h"
#include "ordovan/Session.h"
#include "testsupport/AssetServerSetup.h"
#include "testsupport/ListSettle.h"
#include "testsupport/QuietShellSteps.h"
#include "testsupport/RecordingUserMessages.h"
#include "testsupport/SimulatedSweepTest.h"
#include "testsupport/TempFolder.h"
#include "toolwell/AppOptions.h"
#include "vistal/ui/graph/CompositeTraceView.h"
#include "vistal/ui/signallist/SignalListView.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace main_frame_commands
{
using Log = std::vector<std::string>;

// The start-up steps as the program has them, except that the library is
// not opened, no setup view is shown, the wizard is only recorded and no
// new test is offered.
class Steps : public QuietShellSteps
{
public:
    void OpenResourceDatabase(CMainAppApp&) override {}
    void AttachSession(CMainAppApp& app, CSession* pSession) override
    {
        app.pGetMainFrame()->SetSetupView(nullptr);
        CShellSteps::AttachSession(app, pSession);
    }
    bool bRunSetupWizard(CMainAppApp&) override
    {
        m_log.push_back("wizard");
        return true;
    }
    Log m_log;
};

// Records each dialog and answers m_bOk; the options sheet runs
// m_onOptions over the options before it answers.
class Dialogs : public IMainDialogs
{
public:
    bool bSweepSheet(CMainFrame&, CSession&, CCompositeSweepProcess&) override { return false; }
    bool bMeasureSheet(CMainFrame&, CSession&, const CString&) override { return false; }
    bool bTraceToList(CMainFrame&, CSession&, CTraceToRosteless&) override { return false; }
    bool bTraceMath(CMainFrame&, CSession&, CTraceMathProcess&) override { return false; }
    bool bTestHeader(CMainFrame&, CSession&) override { return false; }
    ITestInProgressDlg* pCreateTestInProgress(CMainFrame&, const PROGRESS_TEXTS&) override
    {
        return nullptr;
    }
    int nOptionsSheet(CMainFrame&, CAppOptions& options, CMessageTarget*) override
    {
        m_log.push_back("options");
        if (m_bOk && m_onOptions)
            m_onOptions(options);
        return m_bOk ? IDOK : IDCANCEL;
    }
    bool bTraceProps(CString& name, unsigned long&, int& createStatus) override
    {
        m_log.push_back("trace props " + name.str());
        if (!m_sTraceName.empty())
            name = m_sTraceName.c_str();
        createStatus = 0;
        return m_bOk;
    }
    void InsertSignals(CMainFrame&) override { m_log.push_back("insert signals"); }
    bool m_bOk = true;
    std::string m_sTraceName;
    std::function<void(CAppOptions&)> m_onOptions;
    Log m_log;
};
} // namespace main_frame_commands

class MainFrameCommandsFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_setup.emplace(m_simulatorIni);
        ASSERT_EQ(m_setup->server->AMAddNewAsset(AssetServerSetup::SimulatorAsset("Rx")), AS_S_OK);
        IKorbelServer* server = m_setup->server.get();
        CAssetServerConnection::SetServerSource(
            [server](const CString&)
            { return std::shared_ptr<IKorbelServer>(std::shared_ptr<void>(), server); });
        CGraphListView::SetListPaneMaker([](QWidget* pParent)
                                         { return new CSignalListView(pParent); });
        m_app.emplace(&m_steps);
        ASSERT_TRUE(m_app->InitInstance());
        // The first start's wizard is not one the tests ask for.
        m_steps.m_log.clear();
        m_app->m_options.m_sResourceFile = CString((m_folder.Path() / "Resources.rdb").string());
        m_parts = simulated_sweep::Build(Test());
        Test().SetActivePath("Path 1", false);
        Frame().SetMainDialogs(&m_dialogs);
        ASSERT_EQ(m_setup->server->GetAssetByName("Rx", m_held), AS_S_OK);
        m_pControl = QueryKorbelInterface<ISimulatorControl>(*m_held);
        m_pControl->SetRecording(true);
    }
    void TearDown() override
    {
        if (m_app && m_app->m_pSession && Test().pGetSequence())
            Test().pGetSequence()->StopAndWait();
        if (m_parts.pReceiver)
            m_parts.pReceiver->Release();
        m_held.reset();
        if (m_setup)
            m_setup->server->ReleaseAssetByName("Rx");
        if (m_app)
            m_app->ExitInstance();
        m_app.reset();
        CGraphListView::SetListPaneMaker({});
        CAssetServerConnection::SetServerSource({});
    }

    CMainFrame& Frame() { return *m_app->pGetMainFrame(); }
    CSession& Test() { return *m_app->m_pSession; }
    CCompositeTraceView& Graph() { return *Frame().pGetGraphListView()->pGetGraphView(); }
    CSignalListView* List()
    {
        return dynamic_cast<CSignalListView*>(Frame().pGetGraphListView()->pGetListPane());
    }
    // The list view once it has followed the notices taken so far.
    CSignalListView* SettledList()
    {
        CSignalListView* list = List();
        EXPECT_TRUE(list && bListSettled(*list)) << "the list did not follow the notices";
        return list;
    }
    // The receiver commands since the last look, connection calls left out.
    std::vector<std::string> Calls()
    {
        static const char* const quiet[] = {"LogEventMsg", "SystemControl", "Initialize",
                                            "Cleanup"};
        std::vector<std::string> calls;
        for (const SimulatorCall& call : m_pControl->GetRecordedCalls())
            if (std::none_of(std::begin(quiet), std::end(quiet),
                             [&](const char* q) { return call.sOperation == q; }))
                calls.push_back(call.sOperation.str());
        m_pControl->ClearRecordedCalls();
        return calls;
    }
    // The texts of the boxes shown since the last look.
    std::vector<std::string> Boxes()
    {
        const std::vector<CString> all = m_messages.GetTexts();
        std::vector<std::string> texts;
        for (size_t i = m_nSeen; i < all.size(); ++i)
            texts.push_back(all[i].str());
        m_nSeen = all.size();
        return texts;
    }
    // Reads the simulator's trace into the test under that name.
    void ReadReceiverTrace(const char* name)
    {
        m_dialogs.m_sTraceName = name;
        m_dialogs.m_bOk = true;
        Frame().OnGetReceiverTrace();
        m_dialogs.m_sTraceName.clear();
    }

    // The simulator's settings; a derived fixture sets them before SetUp.
    std::string m_simulatorIni = SimulatorInstallation::QUICK_INI;
    std::optional<AssetServerSetup> m_setup;
    TempFolder m_folder;
    CRecordingUserMessages m_messages;
    main_frame_commands::Steps m_steps;
    main_frame_commands::Dialogs m_dialogs;
    std::optional<CMainAppApp> m_app;
    simulated_sweep::Parts m_parts;
    std::shared_ptr<IKorbelObject> m_held;
    ISimulatorControl* m_pControl = nullptr;
    size_t m_nSeen = 0;
};
