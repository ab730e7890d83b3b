// A test held by a run, running and paused, as a user reaches it over a new
// library and the simulated receiver: every property pane the setup window
// shows for the test's nodes, its ambient list included, and the dialogs and
// sheets the main window and the graph open, each confirmed. Nothing but the
// edits a paused run allows (signal cells, signals added) changes the test,
// and no change of the test's data passes the run gate unseen. Deleting
// ambient rows while a measurement is paused is refused: the rows stay, and
// the measurement goes on over the signals it holds.

#include "devices/ProxyNode.h"
#include "devices/TestResourceFolder.h"
#include "ordovan/Band.h"
#include "ordovan/CompositeTrace.h"
#include "ordovan/RunGate.h"
#include "ordovan/Sequence.h"
#include "ordovan/Signal.h"
#include "ordovan/SignalList.h"
#include "platform/MessageQueue.h"
#include "processes/plottel/GraphSettingsProcess.h"
#include "processes/tallier/MeasureProcess.h"
#include "support/GraphSettings.h"
#include "support/LimitLine.h"
#include "support/ReceiverState.h"
#include "support/Trace.h"
#include "testsupport/ChildProcess.h"
#include "testsupport/ModalAnswers.h"
#include "testsupport/QtTestSupport.h"
#include "testsupport/SetupRoadFixture.h"
#include "units/NoValueMarks.h"
#include "vistal/ViewClasses.h"
#include "vistal/ui/common/GridView.h"
#include "vistal/ui/common/TreeNodeView.h"
#include "vistal/ui/graph/CompositeTraceView.h"
#include "vistal/ui/settings/GraphSettingsDlg.h"
#include "vistal/ui/setup/AmbientListGridCtrl.h"
#include "vistal/ui/setup/AmbientListView.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

using namespace setup_road;

namespace
{
using Log = std::vector<std::string>;
constexpr const char* RUNNING_TEXT = "The test is already running.";
constexpr unsigned int ID_GRAPH_SETTINGS = 32801;
constexpr unsigned int ID_LIST_SETTINGS = 32802;
constexpr unsigned int ID_INSERT_SIGNALS = 32805;
constexpr unsigned int ID_OPTIONS = 32810;
constexpr unsigned long TRACE_COLOUR = 0x00FF00;
constexpr unsigned long LIMIT_COLOUR = 0x0000FF;
constexpr unsigned long SHEET_COLOUR = 0x123456;

enum RUN
{
    RUNNING,
    PAUSED
};
const char* const RUN_NAMES[] = {"running", "paused"};

// Presses a dialog's OK.
bool bConfirm(QDialog& dialog)
{
    auto* ok = dialog.findChild<QPushButton*>(QString::number(IDOK));
    if (!ok)
        return false;
    ok->click();
    return true;
}

class RunWalkTest : public SetupRoadFixture
{
protected:
    void SetUp() override
    {
        SetupRoadFixture::SetUp();
        if (HasFatalFailure())
            return;
        m_previous = run_gate::SetBreachHandler([this](const std::string& what)
                                                { m_breaches.push_back(what); });
    }
    void TearDown() override
    {
        if (m_app && Test().pGetSequence())
            Test().pGetSequence()->StopAndWait();
        run_gate::SetBreachHandler(m_previous);
        SetupRoadFixture::TearDown();
    }

    // The receiver's sweeps take real seconds, so a sweep goes on until it
    // is stopped. A signal path with the receiver, a limit line, an ambient
    // list of the library whose signals the test holds in its signal list,
    // two signals of its own, the trace "Kept" on the graph with the limit
    // line, and in Test Sequence a sweep (30 to 1000 MHz) and a measurement
    // that prompts before each signal, each with a band over the path.
    void MakeTest()
    {
        m_setup.drivers.WriteIni("[Simulator]\nTime Scale=1\n");
        ASSERT_TRUE(bMakePathWithReceiver(*m_app, "ZR-Simulator"));
        SetupItem(LIMIT_LINES);
        ASSERT_NE(Click("Limit Lines"), nullptr);
        ASSERT_TRUE(bMenuCommand("New Folder"));
        ASSERT_NE(Click("Limit Lines^Untitled Folder"), nullptr);
        ASSERT_TRUE(bMenuCommand("New Limit Line"));
        SetupItem(TEST_SEQUENCE);
        ASSERT_NE(Click("Test Sequence"), nullptr);
        ASSERT_TRUE(bMenuCommand("New Sweep"));
        ASSERT_TRUE(bMenuCommand("New Band"));
        ASSERT_NE(Click("Test Sequence"), nullptr);
        ASSERT_TRUE(bMenuCommand("New Signal Measurement"));
        ASSERT_TRUE(bMenuCommand("New Band"));
        m_pSweep = Test().pGetNodeFromPath("Test Sequence^Untitled Sweep", 0, 0);
        m_pMeasure = dynamic_cast<CMeasureProcess*>(
            Test().pGetNodeFromPath("Test Sequence^Untitled Signal Measurement", 0, 0));
        ASSERT_NE(m_pSweep, nullptr);
        ASSERT_NE(m_pMeasure, nullptr);
        m_pMeasure->SetPromptBeforeMeasure(true);
        for (CTreeNode* step : {m_pSweep, static_cast<CTreeNode*>(m_pMeasure)})
        {
            NODEPOS pos;
            auto* band = dynamic_cast<CBand*>(step->pGetFirstSubNode(pos));
            ASSERT_NE(band, nullptr);
            band->SetPath("Untitled Signal Path");
            band->SetStartFreq(30e6);
            band->SetStopFreq(1000e6);
        }
        AddAmbientList();
        for (double freq : {50e6, 100e6})
            Test().Insert(new CSignal(freq, -40.0f));
        ShowKeptTraceAndLimitLine();
        SetupItem(TEST_SEQUENCE);
        ASSERT_NE(Click("Test Sequence"), nullptr);
    }
    // The library's ambient list "A1" with two ambient signals, enabled in
    // the test, which keeps it as its own signal list (as a test saved with
    // an ambient list has it).
    void AddAmbientList()
    {
        auto* list = new CSignalList();
        list->SetName("A1");
        list->SetType(361);
        list->SetViewRTClass(VIEW_CLASS(CAmbientListView));
        std::vector<CSignal*> ambients;
        for (double freq : {200e6, 300e6})
        {
            ambients.push_back(new CSignal(freq, -30.0f));
            ambients.back()->SetAmbient(true);
        }
        list->Insert(ambients, nullptr);
        Library().pGetNodeFromPath("Ambient Lists", 0, 0)->AddSubNode(list);
        Test().AddResource(list);
        NODEPOS pos;
        auto* link = dynamic_cast<CProxyNode*>(Test().pGetAmbientLists()->pGetFirstSubNode(pos));
        ASSERT_NE(link, nullptr);
        link->SetEmbeddedResource(Test().pGetSignalList(), false);
        SetupItem(AMBIENT_LISTS);
    }
    // The trace "Kept" and the limit line on the graph, whose settings give
    // both another colour than they have.
    void ShowKeptTraceAndLimitLine()
    {
        constexpr unsigned int POINTS = 81;
        CReceiverState state;
        state.SetStartFreq(100e6);
        state.SetStopFreq(900e6);
        state.SetSweepStyle(INTERPOLATION_LINEAR);
        state.SetDetector(DETECTOR_PEAK);
        const std::vector<float> amps(POINTS, -50.0f);
        const std::vector<float> none(POINTS, NOVAL);
        const CTrace correction(POINTS, none.data(), 0, 1, INTERPOLATION_LINEAR);
        auto* trace = new CCompositeTrace("Kept", TRACE_COLOUR, TRACETYPE_MEASURED, 0.0, 0.0);
        trace->Insert(POINTS, amps.data(), correction, correction, state);
        m_pKept = Test().Insert(trace);
        m_pLine = Test().pGetLimitLine("Untitled Limit Line");
        ASSERT_NE(m_pLine, nullptr);
        m_pLine->SetColor(LIMIT_COLOUR);
        CCompositeTraceView& graph = Graph();
        graph.ShowTrace(m_pKept);
        graph.ShowTrace(m_pLine);
        CGraphSettings settings;
        graph.GetGraphSettings(settings);
        settings.m_strTraceColorName = "Kept";
        settings.m_crTraceColor = SHEET_COLOUR;
        settings.m_strLimitColorName = m_pLine->sGetName();
        settings.m_crLimitColor = SHEET_COLOUR;
        graph.SetGraphSettings(settings);
        m_pKept->SetColor(TRACE_COLOUR);
        m_pLine->SetColor(LIMIT_COLOUR);
    }
    // The graph settings sheet as the main window opens it, confirmed; the
    // answers given.
    Log ConfirmGraphSettings()
    {
        CGraphSettingsProcess process;
        CGraphSettingsDlg sheet(&Test(), process, &Frame(), "", 0);
        ModalAnswers answers;
        answers.Expect("graph settings", bConfirm);
        sheet.DoModal();
        return answers.GetGiven();
    }
    CCompositeTraceView& Graph() { return *Frame().pGetGraphListView()->pGetGraphView(); }

    // Delivers the window's messages until the condition holds.
    bool bDeliverUntil(const std::function<bool()>& condition)
    {
        const auto queue = CMessageQueue::Current();
        return bEventually(
            [&]
            {
                queue->DeliverPending();
                QApplication::processEvents();
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                return condition();
            },
            std::chrono::seconds(120));
    }
    // Run Test Sequence: running, the sweep going on until it is stopped;
    // paused, the sweep off and the measurement waiting in its prompt before
    // the first signal, holding its signals.
    void Enter(RUN run)
    {
        m_pSweep->Enable(run == RUNNING);
        ASSERT_TRUE(Frame().OnCommand(CMainFrame::ID_RUN_TEST_SEQUENCE));
        CSequence& sequence = *Test().pGetSequence();
        if (run == RUNNING)
        {
            ASSERT_TRUE(bDeliverUntil(
                [this] { return Frame().nGetRunState() == CMainFrame::RUN_RUNNING; }));
        }
        else
        {
            ASSERT_TRUE(bDeliverUntil(
                [&] {
                    return sequence.bIsPaused() && Frame().nGetRunState() == CMainFrame::RUN_PAUSED;
                }));
            ASSERT_FALSE(m_pMeasure->GetSignals().empty());
        }
        Boxes();
    }
    // Continues a paused run at each prompt until it ends; stops a running one.
    void Leave(RUN run)
    {
        CSequence& sequence = *Test().pGetSequence();
        if (run == RUNNING)
            Frame().OnCommand(CMainFrame::ID_TEST_STOP);
        ASSERT_TRUE(bDeliverUntil(
            [&]
            {
                if (sequence.bIsPaused() && Frame().nGetRunState() == CMainFrame::RUN_PAUSED)
                    Frame().OnCommand(CMainFrame::ID_TEST_START);
                return !sequence.bIsRunning() && Frame().nGetRunState() == CMainFrame::RUN_IDLE &&
                       !Frame().m_pTestDlg;
            }));
    }

    // The test as the run reads it: its nodes with their names, states and
    // bands, the limit line's colour and margin, the trace's name and
    // colour, the active path; with signals, its signals too.
    std::string Snapshot(bool signals)
    {
        std::ostringstream text;
        std::function<void(CTreeNode*, int)> walk = [&](CTreeNode* node, int depth)
        {
            text << std::string(depth, ' ') << node->GetRuntimeClass()->m_lpszClassName << " "
                 << node->sGetName().str() << (node->bIsEnabled() ? "" : " (off)");
            if (const auto* band = dynamic_cast<const CBand*>(node))
                text << " " << band->dGetStartFreq() << "-" << band->dGetStopFreq() << " "
                     << band->sGetPath().str();
            if (const auto* step = dynamic_cast<const CMeasurementProcess*>(node))
                text << " [" << step->sGetDescription().str() << "]";
            text << "\n";
            if (node == Test().pGetSignalList())
                return;
            NODEPOS pos;
            for (CTreeNode* sub = node->pGetFirstSubNode(pos); sub;
                 sub = node->pGetNextSubNode(pos))
                walk(sub, depth + 1);
        };
        walk(&Test(), 0);
        text << "limit " << m_pLine->GetColor() << " " << m_pLine->nGetMargin() << "\n";
        text << (Test().bHoldsTrace(m_pKept) ? "trace " + m_pKept->sGetName().str() + " " +
                                                   std::to_string(m_pKept->GetColor())
                                             : std::string("no trace"))
             << "\npath " << Test().sGetActivePath().str() << "\n";
        if (signals)
            for (const CSignal* signal : Signals())
                text << signal->dGetFreq() << " " << signal->fGetPeakAmp()
                     << (signal->bGetAmbient() ? " ambient" : "") << "\n";
        return text.str();
    }
    // The texts of the boxes shown since the last look.
    std::vector<std::string> Boxes()
    {
        const std::vector<CString> all = ui_test::Messages().GetTexts();
        std::vector<std::string> texts;
        for (size_t i = m_nSeen; i < all.size(); ++i)
            texts.push_back(all[i].str());
        m_nSeen = all.size();
        return texts;
    }
    std::vector<CSignal*> Signals()
    {
        std::vector<CSignal*> all;
        Test().pGetSignalList()->GetSignalList(nullptr, all);
        return all;
    }
    size_t nAmbients()
    {
        const std::vector<CSignal*> all = Signals();
        return static_cast<size_t>(std::count_if(
            all.begin(), all.end(), [](const CSignal* s) { return s->bGetAmbient(); }));
    }
    // Whether every signal the paused measurement holds is still the list's.
    bool bHeldSignalsListed()
    {
        for (const CSignal* signal : m_pMeasure->GetSignals())
            if (!Test().pGetSignalList()->bHolds(signal))
                return false;
        return true;
    }

    // The ambient list's pane: every row selected and deleted with the key.
    CAmbientListView* DeleteAllAmbientRows()
    {
        SetupItem(AMBIENT_LISTS);
        if (!Click("Ambient Lists^A1"))
            return nullptr;
        auto* pane = Pane<CAmbientListView>();
        if (!pane)
            return nullptr;
        CAmbientListGridCtrl& grid = pane->GetGrid();
        grid.setFocus();
        grid.selectAll();
        QTest::keyClick(&grid, Qt::Key_Delete);
        return pane;
    }

    // What the user can change in a pane, changed as the user changes it:
    // texts typed, boxes ticked, the next choice taken, grid rows deleted.
    static void ChangeEveryInput(QWidget& pane)
    {
        for (QWidget* control : pane.findChildren<QWidget*>())
        {
            if (!control->isEnabled() || !control->isVisible() ||
                control->window() != pane.window())
                continue;
            if (auto* grid = dynamic_cast<CGridView*>(control))
            {
                grid->setFocus();
                grid->selectAll();
                QTest::keyClick(grid, Qt::Key_Delete);
            }
            else if (auto* edit = qobject_cast<QLineEdit*>(control); edit && !edit->isReadOnly())
            {
                QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClicks(edit, "7");
            }
            else if (auto* notes = qobject_cast<QPlainTextEdit*>(control);
                     notes && !notes->isReadOnly())
                QTest::keyClicks(notes, "x");
            else if (auto* box = qobject_cast<QCheckBox*>(control))
                QTest::mouseClick(box, Qt::LeftButton);
            else if (auto* combo = qobject_cast<QComboBox*>(control); combo && combo->count() > 1)
                combo->setCurrentIndex((combo->currentIndex() + 1) % combo->count());
        }
    }

    // Every node of the test's sections in the setup tree, by path.
    std::vector<std::string> TestPaths()
    {
        std::vector<std::string> paths;
        std::function<void(CTreeNode*, const std::string&)> walk =
            [&](CTreeNode* node, const std::string& path)
        {
            NODEPOS pos;
            for (CTreeNode* sub = node->pGetFirstSubNode(pos); sub;
                 sub = node->pGetNextSubNode(pos))
            {
                const std::string below = (path.empty() ? "" : path + "^") + sub->sGetName().str();
                paths.push_back(below);
                walk(sub, below);
            }
        };
        for (const char* section : {"Limit Lines", "Ambient Lists", "Test Sequence"})
            if (CTreeNode* node = Pair().pGetNodeFromPath(section, 0, 0))
            {
                paths.push_back(section);
                walk(node, section);
            }
        return paths;
    }

    std::vector<std::string> m_breaches;
    run_gate::BreachHandler m_previous;
    size_t m_nSeen = 0;
    CTreeNode* m_pSweep = nullptr;
    CMeasureProcess* m_pMeasure = nullptr;
    CCompositeTrace* m_pKept = nullptr;
    CLimitLine* m_pLine = nullptr;
};
} // namespace

// A measurement paused in its prompt holds the test's signals, the ambient
// ones among them. The ambient list's pane takes the deletion of every row,
// but leaving the pane the deletion is refused with 3526: the rows are shown
// again and the signals stay. Continued, the measurement measures every
// signal it holds (under AddressSanitizer: none was freed), and the ambient
// rows are still the test's. (The deletion used to free the signals under
// the paused measurement.)
TEST_F(RunWalkTest, AmbientRowsDeletedWhileAMeasurementIsPausedAreKeptAndTheRunGoesOn)
{
    MakeTest();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(nAmbients(), 2u);
    Enter(PAUSED);
    ASSERT_FALSE(HasFatalFailure());

    CAmbientListView* pane = DeleteAllAmbientRows();
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(pane->GetGrid().Grid().GetRowCount(), 0u);
    ASSERT_NE(Click("Ambient Lists"), nullptr);
    EXPECT_EQ(Boxes(), Log{RUNNING_TEXT});
    EXPECT_EQ(nAmbients(), 2u);
    EXPECT_TRUE(bHeldSignalsListed());

    Leave(PAUSED);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(nAmbients(), 2u);
    SetupItem(AMBIENT_LISTS);
    ASSERT_NE(Click("Ambient Lists^A1"), nullptr);
    ASSERT_NE(Pane<CAmbientListView>(), nullptr);
    EXPECT_EQ(Pane<CAmbientListView>()->GetGrid().Grid().GetRowCount(), 2u);
    EXPECT_EQ(m_breaches, Log{});
}

// The graph settings sheet confirmed while a run holds the test, running or
// paused: its OK is refused with 3526, and the run's trace and limit line
// keep their colours (the sheet used to recolour both and save the limit
// line).
TEST_F(RunWalkTest, TheGraphSettingsSheetLeavesTheTracesAndLimitLinesOfARunAsTheyAre)
{
    MakeTest();
    ASSERT_FALSE(HasFatalFailure());
    for (RUN run : {RUNNING, PAUSED})
    {
        SCOPED_TRACE(RUN_NAMES[run]);
        Enter(run);
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_EQ(ConfirmGraphSettings(), Log{"graph settings"});
        EXPECT_EQ(Boxes(), Log{RUNNING_TEXT});
        EXPECT_EQ(m_pKept->GetColor(), TRACE_COLOUR);
        EXPECT_EQ(m_pLine->GetColor(), LIMIT_COLOUR);
        Leave(run);
        ASSERT_FALSE(HasFatalFailure());
    }
    // Without a run the sheet applies its colours.
    Boxes();
    EXPECT_EQ(ConfirmGraphSettings(), Log{"graph settings"});
    EXPECT_EQ(Boxes(), Log{});
    EXPECT_EQ(m_pKept->GetColor(), SHEET_COLOUR);
    EXPECT_EQ(m_pLine->GetColor(), SHEET_COLOUR);
    EXPECT_EQ(m_breaches, Log{});
}

// The walk, running and then paused: each pane of the test's nodes with
// everything the user can change in it changed and the node left, then
// each dialog and sheet the main window opens over the test confirmed.
// Running, the test is unchanged; paused, only its signals may have
// changed, and every signal the paused measurement holds is still listed.
// No change of the test's data passed the run gate.
TEST_F(RunWalkTest, NothingButThePausedAllowancesChangesATestHeldByARun)
{
    MakeTest();
    ASSERT_FALSE(HasFatalFailure());
    for (RUN run : {RUNNING, PAUSED})
    {
        SCOPED_TRACE(RUN_NAMES[run]);
        Enter(run);
        ASSERT_FALSE(HasFatalFailure());
        const std::string before = Snapshot(run == RUNNING);
        const std::vector<std::string> paths = TestPaths();
        ASSERT_FALSE(paths.empty());
        for (const std::string& path : paths)
        {
            SCOPED_TRACE(path);
            for (SETUP_ITEM item : {LIMIT_LINES, AMBIENT_LISTS, TEST_SEQUENCE})
            {
                SetupItem(item);
                if (Pair().pGetNodeFromPath(path.c_str(), 0, 0) &&
                    Ctrl().hGetItemFromNode(Pair().pGetNodeFromPath(path.c_str(), 0, 0), true))
                    break;
            }
            ModalAnswers answers;
            if (!Click(path.c_str()))
                continue;
            if (CTreeNodeView* pane = Tree().pGetPropertyView())
                ChangeEveryInput(*pane);
            // Leaving the node stores the pane.
            Tree().bUpdateObject();
        }
        for (unsigned int command :
             {ID_GRAPH_SETTINGS, ID_LIST_SETTINGS, ID_INSERT_SIGNALS, ID_OPTIONS})
        {
            SCOPED_TRACE(command);
            ModalAnswers answers;
            answers.Expect("dialog", bConfirm);
            Frame().OnCommand(command);
        }
        EXPECT_EQ(Snapshot(run == RUNNING), before);
        EXPECT_TRUE(bHeldSignalsListed());
        EXPECT_EQ(m_breaches, Log{});
        Leave(run);
        ASSERT_FALSE(HasFatalFailure());
        m_breaches.clear();
    }
}
