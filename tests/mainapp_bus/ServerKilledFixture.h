#pragma once
// The fixture of the cases whose asset server program is killed under the
// main program: the program started on the simulated receiver (asset "Rx"
// of the activated server, a sequence's sweep on the test's path "Path 1"),
// its dialogs answered by a script or, when asked for, the program's own
// sweep and measure sheets; the moments at which a dialog is left after the
// kill; the message of the server's end. Each case on a private session bus
// whose service folder is the build tree's.

#include "devices/AssetServerConnection.h"
#include "korbelhost/bus/KorbelHostBus.h"
#include "korbelhost/bus/KorbelServerProxy.h"
#include "lexicon/Lexicon.h"
#include "mainapp/MainDialogs.h"
#include "mainapp/ReceiverHandback.h"
#include "mainapp/TestInProgressWindow.h"
#include "mainapp_files/FilesFixture.h"
#include "ordovan/CompositeTrace.h"
#include "ordovan/Sequence.h"
#include "platform/MessageQueue.h"
#include "platform/bus/BusDaemon.h"
#include "processes/rangor/CompositeSweepProcess.h"
#include "testsupport/AssetServerSetup.h"
#include "testsupport/ChildProcess.h"
#include "testsupport/EndMainProgram.h"
#include "testsupport/SimulatedMainWindowFixture.h"
#include "testsupport/SimulatedSweepTest.h"
#include "testsupport/UnstartableServices.h"
#include <csignal>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <shared_mutex>

// The device-communication message of a receiver whose server ended.
inline constexpr const char* SERVER_ENDED =
    "Device communication failure: Rx: the asset server has "
    "ended. The next use of the device starts it again.";

// The sweep sheet answers OK with a 9 kHz-1 GHz sweep into "Scan" and makes
// it the test's interactive process, as the real sheet does; the program's
// run window only when asked for.
class SweepDialogs : public IMainDialogs
{
public:
    bool bSweepSheet(CMainFrame& frame, CSession& test, CCompositeSweepProcess& process) override
    {
        if (m_bRealSheet)
            return CMainDialogs().bSweepSheet(frame, test, process);
        process.GetDefaultBand().SetStartFreq(9e3);
        process.GetDefaultBand().SetStopFreq(1e9);
        process.SetOutputTraceName("Scan");
        test.SetInteractiveProcess(&process);
        return true;
    }
    bool bMeasureSheet(CMainFrame& frame, CSession& test, const CString& caption) override
    {
        return m_bRealSheet && CMainDialogs().bMeasureSheet(frame, test, caption);
    }
    bool bTraceToList(CMainFrame&, CSession&, CTraceToRosteless&) override { return false; }
    bool bTraceMath(CMainFrame&, CSession&, CTraceMathProcess&) override { return false; }
    bool bTestHeader(CMainFrame&, CSession&) override { return false; }
    ITestInProgressDlg* pCreateTestInProgress(CMainFrame& frame,
                                              const PROGRESS_TEXTS& texts) override
    {
        return m_bRunWindow ? CTestInProgressWindow::pCreate(texts, &frame) : nullptr;
    }
    int nOptionsSheet(CMainFrame&, CAppOptions&, CMessageTarget*) override { return IDCANCEL; }
    bool bTraceProps(CString&, unsigned long&, int&) override { return false; }
    void InsertSignals(CMainFrame&) override {}

    bool m_bRunWindow = false;
    // The program's own sweep and measure sheets instead.
    bool m_bRealSheet = false;
};

// When a dialog is left after its server was killed: at once, as a rule
// before the program has noticed the server's end (the leaving's receiver
// calls find the server gone); once the program has noticed it; and at once
// while the bus can start no new server (the server program fails to start).
enum class KillMoment
{
    AT_ONCE,
    NOTICED,
    NO_NEW_SERVER
};

inline const char* KillMomentName(KillMoment moment)
{
    static const char* const NAMES[] = {"AtOnce", "Noticed", "NoNewServer"};
    return NAMES[static_cast<int>(moment)];
}

class ServerKilledTest : public ::testing::Test
{
protected:
    ServerKilledTest() : m_bus(sdbus::createSessionBusConnection()), m_daemon(*m_bus)
    {
        // The activated servers keep the asset list in the case's own folder.
        EXPECT_TRUE(
            m_daemon.bSetActivationEnvironment({{"XDG_CONFIG_HOME", m_config.Path().string()}}));
    }

    static void SetUpTestSuite() { ASSERT_TRUE(LexSetLanguage("ENU")); }

    void SetUp() override
    {
        std::shared_ptr<CKorbelServerProxy> server = CKorbelServerProxy::Shared();
        ASSERT_NE(server, nullptr);
        ASSERT_EQ(server->AMAddNewAsset(AssetServerSetup::SimulatorAsset("Rx")), AS_S_OK);
        CAssetServerConnection::SetServerSource([server](const CString&) { return server; });
        m_app.emplace(&m_steps);
        ASSERT_TRUE(m_app->InitInstance());
        // A receiver of the simulator's model, which the run's end only lets
        // go.
        const simulated_sweep::Parts parts = simulated_sweep::Build(Test());
        m_pReceiver = parts.pReceiver;
        m_pSweep = parts.pSweep;
        m_pReceiver->SetModel(CReceiverHandback::SIMULATOR_MODEL);
        Test().SetActivePath("Path 1", false);
        Frame().SetMainDialogs(&m_dialogs);
    }
    void TearDown() override { EndMainProgram(m_app); }

    CMainFrame& Frame() { return *m_app->pGetMainFrame(); }
    CSession& Test() { return *m_app->m_pSession; }
    bool bRunning() { return Test().pGetSequence() && Test().pGetSequence()->bIsRunning(); }
    // Delivers the window's messages until the run has ended and the window
    // has taken in its last status, or the time is up; whether it ended.
    bool bRunEndsWithin(std::chrono::milliseconds limit)
    {
        const auto queue = CMessageQueue::Current();
        return bEventually(
            [&]
            {
                queue->DeliverPending();
                return !bRunning() && Frame().nGetRunState() == CMainFrame::RUN_IDLE;
            },
            limit);
    }
    // The points of "Scan" swept so far, read while the run may write.
    CCompositeTrace::PointMap SweptPointsMap()
    {
        CCompositeTrace* trace = nullptr;
        {
            std::shared_lock lock(Test().GetDataLock());
            trace = Test().pGetCompositeTrace("Scan");
        }
        // The trace takes the test's lock itself; it lives as long as the run.
        return trace ? trace->GetPoints() : CCompositeTrace::PointMap();
    }
    std::size_t SweptPoints() { return SweptPointsMap().size(); }
    CCompositeTrace::PointMap Scan()
    {
        CCompositeTrace* trace = Test().pGetCompositeTrace("Scan");
        return trace ? trace->GetPoints() : CCompositeTrace::PointMap();
    }
    std::uint32_t ServerPid()
    {
        return m_daemon.ProcessIdOf(korbelhost_bus::SERVICE_NAME).value_or(0);
    }
    std::vector<std::string> Boxes() const
    {
        std::vector<std::string> texts;
        for (const CString& text : m_messages.GetTexts())
            texts.push_back(text.str());
        return texts;
    }

    // Kills the server and returns at the moment given; for NO_NEW_SERVER
    // the bus can start no server until m_unstartable is undone. Whether the
    // server was killed (and the moment came).
    bool bKillAt(std::uint32_t server, KillMoment moment)
    {
        if (moment == KillMoment::NO_NEW_SERVER && !m_unstartable.emplace(m_daemon).bSet())
            return false;
        if (::kill(static_cast<pid_t>(server), SIGKILL) != 0)
            return false;
        return moment != KillMoment::NOTICED ||
               bEventually([&] { return m_pReceiver->bServerLost(); }, NOTICE_LIMIT);
    }
    // After a leave at NO_NEW_SERVER: the killed server's name goes and no
    // server takes it again; then the bus can start the server again.
    void ExpectNoNewServerAndUndo(std::uint32_t killed)
    {
        if (!m_unstartable)
            return;
        EXPECT_TRUE(bEventually([&] { return ServerPid() != killed; }, NOTICE_LIMIT));
        EXPECT_EQ(ServerPid(), 0u) << "a new server";
        m_unstartable.reset();
    }

    // How long a server's end may take to be seen, however loaded the
    // machine.
    static constexpr std::chrono::seconds NOTICE_LIMIT{10};

    CEMIReceiver* m_pReceiver = nullptr;
    // The sequence's sweep, without bands.
    CCompositeSweepProcess* m_pSweep = nullptr;
    ConfigHome m_config;
    std::unique_ptr<sdbus::IConnection> m_bus;
    CBusDaemon m_daemon;
    std::optional<UnstartableServices> m_unstartable;
    TempFolder m_folder;
    CurrentFolder m_current{m_folder.Path()};
    CRecordingUserMessages m_messages;
    ScriptedFileDialogs m_files;
    SweepDialogs m_dialogs;
    NoLibraryShellSteps m_steps;
    std::optional<CMainAppApp> m_app;
};
