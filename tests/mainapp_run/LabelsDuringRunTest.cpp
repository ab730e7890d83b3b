// A lab's test whose graph shows a limit line with its highest point where
// the sweep's strongest signal falls (48 MHz, the simulated receiver's
// clock harmonic), so that the limit line's label has to keep clear of the
// sweep trace's label while the trace grows: the window's runs over it, the
// test built in memory and the same test saved and opened again, go to
// their end with no box the user did not cause, and redraws at idle leave
// the opened test unmodified. Also: an opened test's labels through a zoom
// and a smaller window (drawn elsewhere, never stored, given back), the
// labels of a sweep into a new trace through Save and Open, and Check
// Device in the receiver's pane at the prompt between two sweeps.

#include "devices/AssetServerConnection.h"
#include "devices/TestResourceFolder.h"
#include "graphkit/PlotWidget.h"
#include "mainapp/GraphListView.h"
#include "mainapp/MainAppApp.h"
#include "mainapp/MainFrame.h"
#include "mainapp/PromptContinueDlg.h"
#include "mainapp/ReceiverHandback.h"
#include "mainapp/TestFileCommands.h"
#include "ordovan/Band.h"
#include "ordovan/CompositeTrace.h"
#include "ordovan/RunStart.h"
#include "ordovan/Sequence.h"
#include "ordovan/Session.h"
#include "ordovan/Signal.h"
#include "platform/MessageQueue.h"
#include "processes/askel/PromptProcess.h"
#include "processes/tallier/MeasureProcess.h"
#include "support/LimitLine.h"
#include "support/Segment.h"
#include "testsupport/AssetServerSetup.h"
#include "testsupport/ChildProcess.h"
#include "testsupport/CurrentFolder.h"
#include "testsupport/EndMainProgram.h"
#include "testsupport/LabLimitLine.h"
#include "testsupport/ListSettle.h"
#include "testsupport/QtTestSupport.h"
#include "testsupport/QuietShellSteps.h"
#include "testsupport/RecordingUserMessages.h"
#include "testsupport/ScriptedFileDialogs.h"
#include "testsupport/SimulatedSweepTest.h"
#include "testsupport/TempFolder.h"
#include "units/NoValueMarks.h"
#include "vistal/ui/graph/CompositeTraceView.h"
#include "vistal/ui/setup/AutoDeviceView.h"
#include "vistal/ui/signallist/SignalListView.h"

#include <QApplication>
#include <QPushButton>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <shared_mutex>
#include <string>
#include <tuple>
#include <vector>

namespace
{
// The simulated receiver's emitters, in simulated time that runs at a
// tenth of real time, so that a sweep is redrawn as its trace grows.
constexpr const char* LAB_SIMULATOR_INI = "[Simulator]\nTime Scale=0.1\n"
                                          "[Emitter 1]\nFrequency=48000000\nPeak=-62\n"
                                          "[Emitter 2]\nFrequency=144000000\nPeak=-70\n";

// The start-up steps without the library and the setup window.
class LabRunSteps : public QuietShellSteps
{
public:
    void OpenResourceDatabase(CMainAppApp&) override {}
    void AttachSession(CMainAppApp& app, CSession* pSession) override
    {
        app.pGetMainFrame()->SetSetupView(nullptr);
        CShellSteps::AttachSession(app, pSession);
    }
};

// The sweep sheet answers OK with a sweep of 30 MHz to 1 GHz into "Scan" and
// makes it the test's interactive process, as the real sheet does; no
// progress dialog.
class LabRunDialogs : public IMainDialogs
{
public:
    bool bSweepSheet(CMainFrame&, CSession& test, CCompositeSweepProcess& process) override
    {
        process.GetDefaultBand().SetStartFreq(30e6);
        process.GetDefaultBand().SetStopFreq(1000e6);
        process.SetOutputTraceName(m_sTrace);
        test.SetInteractiveProcess(&process);
        return true;
    }
    // The measure sheet's Run over the signals the list shows: the sheet's
    // process measures them, and the run starts.
    bool bMeasureSheet(CMainFrame&, CSession& test, const CString&) override
    {
        if (!test.pGetInteractiveMeasure())
            test.SetInteractiveMeasure(new CMeasureProcess);
        auto* process = dynamic_cast<CMeasureProcess*>(test.pGetInteractiveMeasure());
        if (!process)
            return false;
        const std::vector<CSignal*> signals = process->CollectSignals(test);
        if (signals.empty())
            return false;
        process->SetSignals(signals);
        test.SetInteractiveProcess(process);
        return run_start::bStartNewRun(test, nullptr);
    }
    bool bTraceToList(CMainFrame&, CSession&, CTraceToRosteless&) override { return false; }
    bool bTraceMath(CMainFrame&, CSession&, CTraceMathProcess&) override { return false; }
    bool bTestHeader(CMainFrame&, CSession&) override { return true; }
    ITestInProgressDlg* pCreateTestInProgress(CMainFrame&, const PROGRESS_TEXTS&) override
    {
        return nullptr;
    }
    int nOptionsSheet(CMainFrame&, CAppOptions&, CMessageTarget*) override { return IDCANCEL; }
    bool bTraceProps(CString&, unsigned long&, int&) override { return false; }
    void InsertSignals(CMainFrame&) override {}

    // The trace the sweep goes into.
    CString m_sTrace = "Scan";
};

enum class Made
{
    FRESH,   // built in memory, never saved
    REOPENED // saved and opened again from its file
};

class LabRunTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_setup.emplace(LAB_SIMULATOR_INI);
        ASSERT_EQ(m_setup->server->AMAddNewAsset(AssetServerSetup::SimulatorAsset("Rx")), AS_S_OK);
        IKorbelServer* server = m_setup->server.get();
        CAssetServerConnection::SetServerSource(
            [server](const CString&)
            { return std::shared_ptr<IKorbelServer>(std::shared_ptr<void>(), server); });
        // The signal list below the graph, as the program has it.
        CGraphListView::SetListPaneMaker([](QWidget* pParent)
                                         { return new CSignalListView(pParent); });
        m_app.emplace(&m_steps);
        ASSERT_TRUE(m_app->InitInstance());
        Frame().resize(1000, 700);
        Frame().show();
        Frame().SetMainDialogs(&m_dialogs);
    }
    void TearDown() override
    {
        EndMainProgram(m_app);
        CGraphListView::SetListPaneMaker({});
    }

    CMainFrame& Frame() { return *m_app->pGetMainFrame(); }
    CSession& Test() { return *m_app->m_pSession; }
    CCompositeTraceView& Graph() { return *Frame().pGetGraphListView()->pGetGraphView(); }

    // The lab's test: the signal path "Path 1" with the simulated receiver,
    // the sweep step "Sweep" (30 to 200 MHz into "Scan") followed by a
    // Continue/Cancel prompt in its sequence, and the limit line "Class X"
    // (with a margin), highest at 48 MHz just above the emitter there, added
    // to the test's tree and so shown on the graph. Saved and opened again
    // for Made::REOPENED.
    void MakeLabTest(Made made)
    {
        const simulated_sweep::Parts parts = simulated_sweep::Build(Test());
        // A receiver of the simulator's model, which the run's end only lets
        // go.
        parts.pReceiver->SetModel(CReceiverHandback::SIMULATOR_MODEL);
        Test().SetActivePath("Path 1", false);
        simulated_sweep::AddBand(*parts.pSweep, 30e6, 200e6);
        auto* prompt = new CPromptProcess;
        prompt->SetName("Swap");
        prompt->SetStyle(PROMPTSTYLE_CONTINUE_CANCEL);
        prompt->SetMessage("Turn the table.");
        parts.pSequence->AddSubNode(prompt);
        ASSERT_NE(lab_limit_line::pAddShown(Frame(), Test()), nullptr);
        ASSERT_TRUE(bShown(lab_limit_line::NAME));
        if (made == Made::FRESH)
            return;
        ASSERT_NO_FATAL_FAILURE(SaveAndOpen("Lab.tdb", "Other.tdb"));
        ASSERT_TRUE(bShown(lab_limit_line::NAME)) << "the opened test shows its limit line";
    }

    // Saved as the file, then as the other, so that the program holds the
    // first one no more, and the first opened again, unmodified.
    void SaveAndOpen(const char* name, const char* other)
    {
        const std::string file = (m_folder.Path() / name).string();
        m_files.m_files = {file, (m_folder.Path() / other).string(), file};
        ASSERT_TRUE(Frame().OnCommand(CTestFileCommands::ID_TEST_SAVE_AS));
        ASSERT_TRUE(Frame().OnCommand(CTestFileCommands::ID_TEST_SAVE_AS));
        CSession* saved = &Test();
        ASSERT_TRUE(Frame().OnCommand(CTestFileCommands::ID_TEST_OPEN));
        ASSERT_NE(&Test(), saved) << "the file did not open";
        ASSERT_FALSE(Frame().bIsTestModified());
    }

    // The labels the main graph draws, by text, in the graph's units.
    using Places = std::map<std::string, std::pair<double, double>>;
    Places LabelPlaces()
    {
        Places places;
        const CPlotModel& model = Graph().GetMainGraph().pGetWindow()->Model();
        for (const auto& record : Graph().GetSubsetInfo())
            if (const PLOTANNOTATION* label = model.pFindAnnotation(record.nLabelId))
                places[label->sText] = {label->dX, label->dY};
        return places;
    }
    static bool bSamePlaces(const Places& a, const Places& b)
    {
        if (a.size() != b.size())
            return false;
        for (const auto& [text, place] : a)
        {
            const auto it = b.find(text);
            if (it == b.end() || std::fabs(it->second.first - place.first) > 1e-6 ||
                std::fabs(it->second.second - place.second) > 1e-3)
                return false;
        }
        return true;
    }
    static std::string Text(const Places& places)
    {
        std::string text;
        for (const auto& [name, place] : places)
            text += name + " at " + std::to_string(place.first) + ", " +
                    std::to_string(place.second) + "; ";
        return text;
    }

    // Whether the graph shows the test's limit line of that name.
    bool bShown(const char* name)
    {
        const CLimitLine* line = Test().pGetLimitLine(name);
        return line && Graph().LocateSubsetInfo(line, CCompositeTraceView::SUBSET_LIMIT, nullptr);
    }

    // Delivers the window's messages and events until done() or two
    // minutes; whether done() came.
    bool bDeliverUntil(const std::function<bool()>& done)
    {
        const auto queue = CMessageQueue::Current();
        return bEventually(
            [&]
            {
                queue->DeliverPending();
                QApplication::processEvents();
                return done();
            },
            std::chrono::seconds(120));
    }
    bool bRunEnds()
    {
        return bDeliverUntil(
            [&] {
                return !Test().pGetSequence()->bIsRunning() &&
                       Frame().nGetRunState() == CMainFrame::RUN_IDLE;
            });
    }
    // The points of "Scan", read while a run may write.
    std::size_t ScanPoints()
    {
        CCompositeTrace* trace = nullptr;
        {
            std::shared_lock lock(Test().GetDataLock());
            trace = Test().pGetCompositeTrace("Scan");
        }
        return trace ? trace->GetPoints().size() : 0;
    }
    // The texts of the boxes shown since the last look.
    std::vector<std::string> Boxes()
    {
        const std::vector<CString> all = m_messages.GetTexts();
        std::vector<std::string> texts;
        for (std::size_t i = m_nSeen; i < all.size(); ++i)
            texts.push_back(all[i].str());
        m_nSeen = all.size();
        return texts;
    }

    TempFolder m_folder;
    CurrentFolder m_current{m_folder.Path()};
    std::optional<AssetServerSetup> m_setup;
    CRecordingUserMessages m_messages;
    ScriptedFileDialogs m_files;
    LabRunSteps m_steps;
    LabRunDialogs m_dialogs;
    std::optional<CMainAppApp> m_app;
    std::size_t m_nSeen = 0;
};

class LabelsDuringRunTest : public LabRunTest, public ::testing::WithParamInterface<Made>
{
};

} // namespace

INSTANTIATE_TEST_SUITE_P(Lab, LabelsDuringRunTest, ::testing::Values(Made::FRESH, Made::REOPENED),
                         [](const ::testing::TestParamInfo<Made>& made)
                         { return made.param == Made::FRESH ? "Fresh" : "Reopened"; });

// Test > Sweep with nothing touched: the graph is redrawn as the trace
// grows and the limit line's label moves clear of the trace's, but nothing
// of that is stored during the run, so the run meets no change and no box
// shows; the sweep ends with its trace in the test, and the first redraw
// after it stores the place the label took. The run goes on only once the
// window has taken its first messages, so the redraws before that fall
// within the run however slowly this process goes; the others as they come.
TEST_P(LabelsDuringRunTest, ASweepRunsToItsEndWithoutABox)
{
    ASSERT_NO_FATAL_FAILURE(MakeLabTest(GetParam()));
    CLimitLine* line = Test().pGetLimitLine(lab_limit_line::NAME);
    const std::pair<double, double> before{line->dGetNameX(), line->dGetNameY()};
    std::size_t redrawsWhileRunning = 0;
    const auto redraw = [&]
    {
        if (!Test().pGetSequence()->bIsRunning())
            return;
        Graph().RefreshTraces();
        // A redraw made while the run went on drew what it placed and
        // stored nothing.
        if (Test().pGetSequence()->bIsRunning())
        {
            ++redrawsWhileRunning;
            EXPECT_EQ(std::make_pair(line->dGetNameX(), line->dGetNameY()), before);
        }
    };
    ASSERT_TRUE(Frame().OnCommand(CMainFrame::ID_TEST_SWEEP));
    ASSERT_TRUE(Test().pGetSequence()->bIsRunning());
    for (int i = 0; i < 4; ++i)
        redraw();
    ASSERT_TRUE(bDeliverUntil(
        [&]
        {
            redraw();
            return !Test().pGetSequence()->bIsRunning() &&
                   Frame().nGetRunState() == CMainFrame::RUN_IDLE;
        }));
    EXPECT_GT(redrawsWhileRunning, 3u);
    EXPECT_EQ(Boxes(), std::vector<std::string>{});
    EXPECT_GT(ScanPoints(), 100u);
    ASSERT_NE(Test().pGetCompositeTrace("Scan"), nullptr);
    EXPECT_TRUE(Graph().LocateSubsetInfo(Test().pGetCompositeTrace("Scan"),
                                         CCompositeTraceView::SUBSET_TRACE, nullptr));
    // Idle again: a redraw stores the place it finds.
    Graph().RefreshTraces();
    EXPECT_NE(std::make_pair(line->dGetNameX(), line->dGetNameY()), before)
        << "the label kept clear of the trace's after the run";
    EXPECT_EQ(Boxes(), std::vector<std::string>{});
}

// Test > Measure over the peaks of a sweep (the strongest at 48 MHz), with
// the graph redrawn while the signals are measured: no box, and the run
// ends.
TEST_P(LabelsDuringRunTest, AMeasurementRunsToItsEndWithoutABox)
{
    ASSERT_NO_FATAL_FAILURE(MakeLabTest(GetParam()));
    ASSERT_TRUE(Frame().OnCommand(CMainFrame::ID_TEST_SWEEP));
    ASSERT_TRUE(bRunEnds());
    Graph().RefreshTraces();
    CSignal* strongest = Test().Insert(new CSignal(48e6, -100.0f));
    ASSERT_NE(strongest, nullptr);
    ASSERT_NE(Test().Insert(new CSignal(144e6, -100.0f)), nullptr);
    auto* list = dynamic_cast<CSignalListView*>(Frame().pGetGraphListView()->pGetListPane());
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(bListSettled(*list));
    EXPECT_EQ(Boxes(), std::vector<std::string>{});

    ASSERT_TRUE(Frame().OnCommand(CMainFrame::ID_TEST_MEASURE));
    ASSERT_TRUE(bDeliverUntil(
        [&]
        {
            if (Test().pGetSequence()->bIsRunning())
                Graph().RefreshTraces();
            return !Test().pGetSequence()->bIsRunning() &&
                   Frame().nGetRunState() == CMainFrame::RUN_IDLE;
        }));
    EXPECT_EQ(Boxes(), std::vector<std::string>{});
    EXPECT_TRUE(strongest->fGetPeakAmp() != -100.0f || strongest->fGetQPAmp() != NOVAL ||
                strongest->fGetAvgAmp() != NOVAL)
        << "measured";
}

// Test > Run Test Sequence: the sweep step runs while the graph is redrawn,
// and the Continue/Cancel prompt that follows it is the only window the run
// shows; Continue ends the run.
TEST_P(LabelsDuringRunTest, ASequenceShowsOnlyItsPrompt)
{
    ASSERT_NO_FATAL_FAILURE(MakeLabTest(GetParam()));
    ASSERT_TRUE(Frame().OnCommand(CMainFrame::ID_RUN_TEST_SEQUENCE));
    ASSERT_TRUE(bDeliverUntil(
        [&]
        {
            if (Test().pGetSequence()->bIsRunning())
                Graph().RefreshTraces();
            return Frame().m_pPromptDlg && Frame().m_pPromptDlg->isVisible();
        }));
    EXPECT_EQ(Boxes(), std::vector<std::string>{}) << "a box before the prompt";
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_GT(ScanPoints(), 100u);
    ui_test::pFindControl<QPushButton>(Frame().m_pPromptDlg, 1005)->click();
    ASSERT_TRUE(bRunEnds());
    EXPECT_EQ(Boxes(), std::vector<std::string>{});
}

// The opened test redrawn as a user redraws it, at idle: whatever moves
// nothing stores nothing, so the test stays unmodified.
TEST_F(LabRunTest, RedrawsLeaveTheOpenedTestUnmodified)
{
    ASSERT_NO_FATAL_FAILURE(MakeLabTest(Made::FRESH));
    ASSERT_TRUE(Frame().OnCommand(CMainFrame::ID_TEST_SWEEP));
    ASSERT_TRUE(bRunEnds());
    Graph().RefreshTraces();
    m_files.m_files = {(m_folder.Path() / "Swept.tdb").string(),
                       (m_folder.Path() / "Other.tdb").string(),
                       (m_folder.Path() / "Swept.tdb").string()};
    ASSERT_TRUE(Frame().OnCommand(CTestFileCommands::ID_TEST_SAVE_AS));
    ASSERT_TRUE(Frame().OnCommand(CTestFileCommands::ID_TEST_SAVE_AS));
    ASSERT_TRUE(Frame().OnCommand(CTestFileCommands::ID_TEST_OPEN));
    ASSERT_FALSE(Frame().bIsTestModified());
    ASSERT_TRUE(bShown(lab_limit_line::NAME));

    const struct
    {
        const char* name;
        std::function<void()> redraw;
    } redraws[] = {
        {"refresh", [&] { Graph().RefreshTraces(); }},
        {"refresh again", [&] { Graph().RefreshTraces(); }},
        {"zoom in", [&] { Graph().GraphZoomingIn(40.0, 60.0); }},
        {"refresh zoomed", [&] { Graph().RefreshTraces(); }},
        {"zoom out", [&] { ASSERT_TRUE(Frame().OnCommand(CMainFrame::ID_GRAPH_ZOOM_OUT)); }},
        {"settings applied",
         [&]
         {
             CGraphSettings settings;
             Graph().GetGraphSettings(settings);
             Graph().SetGraphSettings(settings);
         }},
        {"resized", [&] { Frame().resize(900, 650); }},
    };
    for (const auto& r : redraws)
    {
        r.redraw();
        QApplication::processEvents();
        EXPECT_FALSE(Frame().bIsTestModified()) << r.name;
    }
    EXPECT_EQ(Boxes(), std::vector<std::string>{});
}

// A lab's two limit lines of one shape a few dB apart (a class and the
// stricter class below it), saved and opened again: a zoom and a smaller
// window draw their labels apart in the smaller graph, and redraws there
// draw them alike, but nothing of it is stored: the test stays unmodified,
// and zoomed out or restored the labels are where they were.
TEST_F(LabRunTest, ZoomAndSizeDrawLabelsOnlyAndGiveThemBack)
{
    auto* limits = new CTestResourceFolder;
    limits->SetName("Limit Lines");
    Test().SetLimitLines(limits);
    for (const auto& [name, shortName, below] :
         {std::tuple{"Class A Radiated", "Class A", 0.0f}, {"Class B Radiated", "Class B", 6.0f}})
    {
        auto* line = new CLimitLine(name, shortName, INTERPOLATION_LOG, INTERPOLATION_LINEAR,
                                    FREQ_MHZ, AMP_DBUV, 0);
        line->SetType(360);
        line->Insert(CSegment(30.0, 40.0f - below, 48.0, 47.0f - below));
        line->Insert(CSegment(48.0, 47.0f - below, 1000.0, 40.0f - below));
        ASSERT_EQ(Test().Insert(line), line);
        TREENODE_PAIR added{limits, line};
        Frame().SendMessage(WM_TREENODE_ADDED, 0, reinterpret_cast<LPARAM>(&added));
    }
    ASSERT_NO_FATAL_FAILURE(SaveAndOpen("Classes.tdb", "Other.tdb"));
    Frame().SelectOutlookFolder(0);
    Frame().SelectOutlookFolder(CMainFrame::OUTLOOK_TEST_FOLDER);
    QApplication::processEvents();
    ASSERT_TRUE(Graph().isVisible());
    const Places first = LabelPlaces();
    ASSERT_EQ(first.size(), 2u);
    const QSize graphSize = Graph().GetMainGraph().pGetWindow()->size();

    // The main window at another size, once its graph has followed.
    const auto resize = [&](int width, int height)
    {
        return [&, width, height]
        {
            const QSize was = Graph().GetMainGraph().pGetWindow()->size();
            Frame().resize(width, height);
            ASSERT_TRUE(
                bDeliverUntil([&] { return Graph().GetMainGraph().pGetWindow()->size() != was; }));
        };
    };
    enum Expect
    {
        AS_FIRST,
        AS_BEFORE,
        MOVED
    };
    const struct
    {
        const char* name;
        std::function<void()> act;
        Expect expect;
    } steps[] = {
        {"zoom in", [&] { Graph().GraphZoomingIn(40.0, 60.0); }, MOVED},
        {"redraw zoomed", [&] { Graph().RefreshTraces(); }, AS_BEFORE},
        {"zoom out", [&] { ASSERT_TRUE(Frame().OnCommand(CMainFrame::ID_GRAPH_ZOOM_OUT)); },
         AS_FIRST},
        {"smaller", resize(600, 400), MOVED},
        {"redraw smaller", [&] { Graph().RefreshTraces(); }, AS_BEFORE},
        {"restored", resize(1000, 700), AS_FIRST},
    };
    Places before = first;
    for (const auto& step : steps)
    {
        step.act();
        QApplication::processEvents();
        EXPECT_FALSE(Frame().bIsTestModified()) << step.name;
        const Places now = LabelPlaces();
        EXPECT_EQ(bSamePlaces(now, step.expect == AS_FIRST ? first : before), step.expect != MOVED)
            << step.name << ": " << Text(now);
        before = now;
    }
    EXPECT_EQ(Graph().GetMainGraph().pGetWindow()->size(), graphSize);
    EXPECT_EQ(Boxes(), std::vector<std::string>{});
}

// An opened test swept into a new trace beside its trace by its sequence,
// whose prompt keeps the run going after the sweep's last redraw: the places
// the labels take are stored at the run's end (the new trace's too), so
// that the test saved and opened again shows every label where it was.
TEST_F(LabRunTest, ASweepIntoANewTraceStoresItsLabelsPlaces)
{
    ASSERT_NO_FATAL_FAILURE(MakeLabTest(Made::FRESH));
    m_dialogs.m_sTrace = "Before";
    ASSERT_TRUE(Frame().OnCommand(CMainFrame::ID_TEST_SWEEP));
    ASSERT_TRUE(bRunEnds());
    ASSERT_NO_FATAL_FAILURE(SaveAndOpen("Swept.tdb", "Other.tdb"));

    // The sequence's sweep into "Scan", then its prompt: Continue.
    ASSERT_TRUE(Frame().OnCommand(CMainFrame::ID_RUN_TEST_SEQUENCE));
    ASSERT_TRUE(
        bDeliverUntil([&] { return Frame().m_pPromptDlg && Frame().m_pPromptDlg->isVisible(); }));
    ui_test::pFindControl<QPushButton>(Frame().m_pPromptDlg, 1005)->click();
    ASSERT_TRUE(bRunEnds());
    QApplication::processEvents();
    const Places swept = LabelPlaces();
    ASSERT_EQ(swept.size(), 3u) << Text(swept);
    const CCompositeTrace* added = Test().pGetCompositeTrace("Scan");
    ASSERT_NE(added, nullptr);
    EXPECT_NEAR(added->dGetNameX(), swept.at("Scan").first * 1e6, 1.0)
        << "the new trace keeps the place its label took";

    ASSERT_NO_FATAL_FAILURE(SaveAndOpen("Swept twice.tdb", "Other twice.tdb"));
    QApplication::processEvents();
    const Places opened = LabelPlaces();
    EXPECT_TRUE(bSamePlaces(opened, swept)) << Text(opened) << " was " << Text(swept);
    EXPECT_EQ(Boxes(), std::vector<std::string>{});
}

// Check Device pressed in the receiver's pane while the sequence waits at
// its prompt between two sweeps: the check finds the receiver and says so
// once, and lets go of what it connected, so the sweep after the prompt
// measures as the one before it did and the run ends without another box.
TEST_F(LabRunTest, CheckDeviceAtThePromptBetweenTwoSweepsLeavesTheRunItsReceiver)
{
    ASSERT_NO_FATAL_FAILURE(MakeLabTest(Made::FRESH));
    auto* second = new CCompositeSweepProcess;
    second->SetName("Sweep 2");
    second->SetOutputTraceName("Scan 2");
    Test().pGetSequence()->AddSubNode(second);
    simulated_sweep::AddBand(*second, 30e6, 200e6);
    CSignalPath* path = Test().pGetActivePath();
    ASSERT_NE(path, nullptr);
    RCV_FAIL_CODE code = RCV_FAIL_CODE_NO_RECEIVER;
    CEMIReceiver* receiver = path->pGetReceiver(Test().pGetResources(), code);
    ASSERT_NE(receiver, nullptr);
    // What the check would store is stored already: it changes nothing of
    // the test during the run.
    receiver->SetSerialNumber("ZRS-000001");
    receiver->SetValid(true);
    CAutoDeviceView pane;
    pane.DisplayObject(receiver);

    ASSERT_TRUE(Frame().OnCommand(CMainFrame::ID_RUN_TEST_SEQUENCE));
    ASSERT_TRUE(
        bDeliverUntil([&] { return Frame().m_pPromptDlg && Frame().m_pPromptDlg->isVisible(); }));
    const std::size_t first = ScanPoints();
    EXPECT_GT(first, 100u);
    pane.OnCheckDevice();
    EXPECT_EQ(Boxes(),
              std::vector<std::string>{"The device connection has been successfully verified."});
    ui_test::pFindControl<QPushButton>(Frame().m_pPromptDlg, 1005)->click();
    ASSERT_TRUE(bRunEnds());
    EXPECT_EQ(Boxes(), std::vector<std::string>{});
    CCompositeTrace* after = Test().pGetCompositeTrace("Scan 2");
    ASSERT_NE(after, nullptr) << "the second sweep measured nothing";
    EXPECT_EQ(after->GetPoints().size(), first);
}
