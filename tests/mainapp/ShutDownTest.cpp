// Shut-down of the application object: what it deletes, in which order,
// nothing twice, the clean-up program started last; and a close of the main
// window while a sweep of the simulated receiver runs, or while it takes a
// measurement's dwell.

#include "RecordingSteps.h"

#include "devices/AssetServerConnection.h"
#include "devices/EMIReceiver.h"
#include "devices/MeasurementResources.h"
#include "devices/SignalPath.h"
#include "devices/TestResourceFolder.h"
#include "drivers/SimulatorControl.h"
#include "korbelhost/SimulatorDriver.h"
#include "mainapp/MainAppApp.h"
#include "mainapp/MainFrame.h"
#include "mainapp/TestFile.h"
#include "mainapp/TestInProgressWindow.h"
#include "ordovan/Band.h"
#include "ordovan/Sequence.h"
#include "ordovan/Session.h"
#include "ordovan/Signal.h"
#include "ordovan/TreeNodePair.h"
#include "persist/DB.h"
#include "platform/MessageQueue.h"
#include "processes/rangor/CompositeSweepProcess.h"
#include "processes/tallier/MeasureProcess.h"
#include "testsupport/AssetServerSetup.h"
#include "testsupport/ChildProcess.h"
#include "testsupport/RecordingUserMessages.h"
#include "testsupport/ScriptedFileDialogs.h"
#include "testsupport/SimulatedSweepTest.h"
#include "testsupport/StoredTest.h"
#include "testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace
{
using Log = std::vector<std::string>;

// An owned object that records its deletion.
template <class Base> class Recorded : public Base
{
public:
    Recorded(Log& log, std::string name) : m_log(log), m_name(std::move(name)) {}
    ~Recorded() override { m_log.push_back(m_name); }

private:
    Log& m_log;
    std::string m_name;
};

class RecordingApp : public CMainAppApp
{
public:
    explicit RecordingApp(Log& log) : m_log(log) {}

protected:
    void StartCleanupProgram() override { m_log.push_back("clean-up"); }

private:
    Log& m_log;
};

// Recorded messages whose save question (4824) takes the answer given; every
// other box, such as the receiver's hand-back at the end of the stopped run,
// is answered as the recorder answers it.
class SaveQuestionAnswer : public CRecordingUserMessages
{
public:
    explicit SaveQuestionAnswer(int nAnswer) : m_nAnswer(nAnswer) {}
    int nMessageBox(const CMessageBoxRequest& request) override
    {
        const int answer = CRecordingUserMessages::nMessageBox(request);
        return request.nId == 4824 ? m_nAnswer : answer;
    }

private:
    int m_nAnswer;
};

struct ExitCase
{
    const char* name;
    bool libraryOpen; // resource database, library and tree pair
    bool testFileOpen;
    Log deleted;
};

// The simulator asset "Rx" added to setup's server, which every connection
// of the program reaches from then on; false when it was not added.
bool bServesRx(AssetServerSetup& setup)
{
    if (setup.server->AMAddNewAsset(AssetServerSetup::SimulatorAsset("Rx")) != AS_S_OK)
        return false;
    IKorbelServer* server = setup.server.get();
    CAssetServerConnection::SetServerSource(
        [server](const CString&)
        { return std::shared_ptr<IKorbelServer>(std::shared_ptr<void>(), server); });
    return true;
}

// A sweep of 30 to 1000 MHz in test's sequence, which it returns.
CSequence* pSweepTest(CSession& test)
{
    const simulated_sweep::Parts parts = simulated_sweep::Build(test);
    simulated_sweep::AddBand(*parts.pSweep, 30e6, 1000e6);
    return parts.pSequence;
}

// Starts test's run; true once its sequence runs a step (messages delivered
// meanwhile).
bool bRunStarted(CSession& test)
{
    test.Start();
    const auto queue = CMessageQueue::Current();
    return bEventually(
        [&]
        {
            queue->DeliverPending();
            return test.pGetSequence()->pGetCurrentProcess() != nullptr;
        },
        std::chrono::seconds(60));
}

const ExitCase EXIT_CASES[] = {
    {"no database open", false, false, {"test", "connection", "clean-up"}},
    {"test file only", false, true, {"test", "test database", "connection", "clean-up"}},
    {"library and test file",
     true,
     true,
     {"tree pair", "test", "test database", "library", "library database", "connection",
      "clean-up"}},
};
} // namespace

TEST(ShutDown, DeletesEachOwnedObjectOnceInOrderThenStartsTheCleanUp)
{
    for (const ExitCase& c : EXIT_CASES)
    {
        SCOPED_TRACE(c.name);
        Log log;
        RecordingApp app(log);
        auto* test = new Recorded<CSession>(log, "test");
        app.m_pSession = test;
        app.m_pAssetServerConnection = new Recorded<CAssetServerConnection>(log, "connection");
        if (c.testFileOpen)
            app.m_pTestFile =
                std::make_unique<CTestFile>(std::make_unique<Recorded<CDB>>(log, "test database"));
        if (c.libraryOpen)
        {
            app.m_pResourceDB = new Recorded<CDB>(log, "library database");
            auto* library = new Recorded<CMeasurementResources>(log, "library");
            app.m_pResources = library;
            auto* pair = new Recorded<CTreeNodePair>(log, "tree pair");
            pair->SetFirst(library);
            pair->SetSecond(test);
            app.m_pTreeNodePair = pair;
        }
        EXPECT_EQ(app.ExitInstance(3), 3);
        EXPECT_EQ(log, c.deleted);
        EXPECT_EQ(app.m_pSession, nullptr);
        EXPECT_EQ(app.m_pTreeNodePair, nullptr);
        EXPECT_EQ(app.m_pTestFile, nullptr);
        EXPECT_EQ(app.m_pResources, nullptr);
        EXPECT_EQ(app.m_pResourceDB, nullptr);
        EXPECT_EQ(app.m_pAssetServerConnection, nullptr);
        // A second exit finds nothing left to delete.
        app.ExitInstance();
        EXPECT_EQ(log.size(), c.deleted.size() + 1);
        EXPECT_EQ(log.back(), "clean-up");
    }
}

TEST(ShutDown, ClosingDuringASweepStopsAndJoinsTheRunFirst)
{
    // Simulated seconds take real seconds: the sweep is still going when the
    // window closes.
    AssetServerSetup setup("[Simulator]\nTime Scale=1\n");
    ASSERT_TRUE(bServesRx(setup));

    // The start-up steps that would link a library and a tree pair to the
    // default test, which is replaced here, only record.
    RecordingSteps steps;
    CMainAppApp app(&steps);
    ASSERT_TRUE(app.InitInstance());
    delete app.m_pSession;
    auto* test = new CSession(false);
    app.m_pSession = test;
    CSequence* sequence = pSweepTest(*test);
    ASSERT_TRUE(bRunStarted(*test));
    EXPECT_TRUE(sequence->bIsRunning());
    // A dialog of the run made without an owner does not outlive the window
    // either.
    std::unique_ptr<CTestInProgressWindow> runDialog(
        CTestInProgressWindow::pCreate(CMainFrame::SWEEP_TEXTS, nullptr));
    ASSERT_NE(runDialog, nullptr);
    runDialog->ShowWindow(true);
    // The run leaves the test modified: the save question is answered No.
    SaveQuestionAnswer messages(IDNO);
    app.pGetMainFrame()->close();
    EXPECT_FALSE(sequence->bIsRunning());
    EXPECT_FALSE(runDialog->isVisible());
    app.ExitInstance();
    EXPECT_EQ(app.m_pSession, nullptr);
    CAssetServerConnection::SetServerSource({});
}

// A close of the main window during a sweep, the test edited since its last
// save, the save question answered Yes: the run is stopped first, then the
// test is saved (not refused as running), the window closes, and the file
// holds the edit when read again; nothing but the file and its lock is left
// in the folder.
TEST(ShutDown, ClosingDuringARunStopsItThenSavesTheEditOnYes)
{
    AssetServerSetup setup("[Simulator]\nTime Scale=1\n");
    ASSERT_TRUE(bServesRx(setup));
    const TempFolder folder;
    const std::string path = (folder.Path() / "Run.tdb").string();
    ScriptedFileDialogs dialogs;
    dialogs.m_files.push_back(path);

    RecordingSteps steps;
    CMainAppApp app(&steps);
    ASSERT_TRUE(app.InitInstance());
    delete app.m_pSession;
    auto* test = new CSession(false);
    app.m_pSession = test;
    CSequence* sequence = pSweepTest(*test);
    CMainFrame& frame = *app.pGetMainFrame();
    ASSERT_TRUE(frame.SaveTestFile(true));
    test->SetNotes("edited before the run");

    ASSERT_TRUE(bRunStarted(*test));
    ASSERT_TRUE(sequence->bIsRunning());
    SaveQuestionAnswer messages(IDYES);
    frame.show();
    EXPECT_TRUE(frame.close());
    EXPECT_FALSE(sequence->bIsRunning());
    const std::vector<unsigned int> ids = messages.GetIds();
    EXPECT_EQ(std::count(ids.begin(), ids.end(), 4824u), 1);
    EXPECT_EQ(std::count(ids.begin(), ids.end(), CSession::IDS_TEST_RUNNING), 0);
    EXPECT_FALSE(test->IsDirty(true));
    app.ExitInstance();
    CAssetServerConnection::SetServerSource({});

    EXPECT_EQ(pStoredTest(path)->sGetNotes(), "edited before the run");
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
        if (!entry.path().string().ends_with("-wal") && !entry.path().string().ends_with("-shm"))
            names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Run.tdb", "Run.tdb.lck"}));
}

// A close of the main window while the receiver takes a measurement's dwell
// of a minute (in real time) stops the run at once: the close returns long
// before the dwell is over, the run stopped, the signal keeping its value.
TEST(ShutDown, ClosingDuringAMeasurementDwellEndsTheRunAtOnce)
{
    using Clock = std::chrono::steady_clock;
    AssetServerSetup setup("[Simulator]\nTime Scale=1\n");
    ASSERT_TRUE(bServesRx(setup));

    RecordingSteps steps;
    CMainAppApp app(&steps);
    ASSERT_TRUE(app.InitInstance());
    delete app.m_pSession;
    auto* test = new CSession(false);
    app.m_pSession = test;
    // A stop aborts the instruments of a test with a resource library.
    CMeasurementResources library;
    test->SetResources(&library);
    const simulated_sweep::Parts parts = simulated_sweep::Build(*test);
    parts.pSweep->Enable(false);
    auto* measure = new CMeasureProcess;
    measure->SetName("Measure");
    parts.pSequence->AddSubNode(measure);
    auto* band = new CBand;
    band->SetName("Band 1");
    measure->AddSubNode(band);
    band->SetStartFreq(30e6);
    band->SetStopFreq(200e6);
    band->SetPath("Path 1");
    band->SetReceiverStateEnabled(0, true);
    band->GetReceiverState(0).SetDwellTime(60.0f);
    CSignal* signal = test->Insert(new CSignal(48e6, -100.0f));
    measure->SetSignals({signal});

    std::shared_ptr<IKorbelObject> held;
    ASSERT_EQ(setup.server->GetAssetByName("Rx", held), AS_S_OK);
    ISimulatorControl* control = QueryKorbelInterface<ISimulatorControl>(*held);
    control->SetRecording(true);
    test->Start();
    const auto queue = CMessageQueue::Current();
    ASSERT_TRUE(bEventually(
        [&]
        {
            queue->DeliverPending();
            const std::vector<SimulatorCall> calls = control->GetRecordedCalls();
            return std::any_of(calls.begin(), calls.end(),
                               [](const SimulatorCall& call)
                               { return call.sOperation == "MeasureSignal"; });
        },
        std::chrono::seconds(60)));
    SaveQuestionAnswer messages(IDNO);
    const Clock::time_point closing = Clock::now();
    app.pGetMainFrame()->close();
    EXPECT_LT(Clock::now() - closing, std::chrono::seconds(20));
    EXPECT_FALSE(test->pGetSequence()->bIsRunning());
    EXPECT_EQ(signal->fGetPeakAmp(), -100.0f);
    app.ExitInstance();
    EXPECT_EQ(app.m_pSession, nullptr);
    held.reset();
    setup.server->ReleaseAssetByName("Rx");
    CAssetServerConnection::SetServerSource({});
}
