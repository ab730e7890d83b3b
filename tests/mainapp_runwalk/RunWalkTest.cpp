// A test held by a run, running and paused, as a user reaches it over a new
// library and the simulated receiver: every property pane the setup window
// shows for the test's nodes, its ambient list included, the dialogs and
// sheets the main window and the graph open, confirmed or their buttons
// pressed, and the prints, exports and saves. Nothing but the edits a paused
// run allows (signal cells, signals added) changes the test, and no change
// of the test's data passes the run gate unseen. Deleting ambient rows while
// a measurement is paused is refused: the rows stay, and the measurement
// goes on over the signals it holds. Edits pending in the setup window when
// a run starts are stored before it or refused.

#include "devices/AutoDevice.h"
#include "devices/MeasurementResources.h"
#include "devices/ProxyNode.h"
#include "devices/TestResourceFolder.h"
#include "drivers/SimulatorControl.h"
#include "korbelhost/KorbelObject.h"
#include "mainapp/OutputCommands.h"
#include "mainapp/TestFileCommands.h"
#include "ordovan/Band.h"
#include "ordovan/CompositeTrace.h"
#include "ordovan/Process.h"
#include "ordovan/RunGate.h"
#include "ordovan/RunStart.h"
#include "ordovan/Sequence.h"
#include "ordovan/Signal.h"
#include "ordovan/SignalList.h"
#include "ordovan/TreeNodePair.h"
#include "persist/DB.h"
#include "platform/MessageQueue.h"
#include "processes/plottel/GraphSettingsProcess.h"
#include "processes/rostel/ListSettingsProcess.h"
#include "processes/tallier/MeasureProcess.h"
#include "support/AmpCorrection.h"
#include "support/GraphSettings.h"
#include "support/LimitLine.h"
#include "support/ListSettings.h"
#include "support/ReceiverState.h"
#include "support/Trace.h"
#include "testsupport/ChildProcess.h"
#include "testsupport/FlatTrace.h"
#include "testsupport/ModalAnswers.h"
#include "testsupport/PrintMachine.h"
#include "testsupport/QtTestSupport.h"
#include "testsupport/ScriptedFileDialogs.h"
#include "testsupport/SetupRoadFixture.h"
#include "units/NoValueMarks.h"
#include "vistal/ViewClasses.h"
#include "vistal/ui/common/GridView.h"
#include "vistal/ui/common/TreeNodeView.h"
#include "vistal/ui/graph/CompositeTraceView.h"
#include "vistal/ui/graph/Graph.h"
#include "vistal/ui/settings/GraphSettingsDlg.h"
#include "vistal/ui/settings/ListSettingsDlg.h"
#include "vistal/ui/setup/AmbientListGridCtrl.h"
#include "vistal/ui/setup/AmbientListView.h"
#include "vistal/ui/setup/SessionHeaderView.h"
#include "vistal/ui/setup/TestHeaderView.h"
#include "vistal/ui/signallist/SignalListView.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace
{
using Log = std::vector<std::string>;
constexpr const char* RUNNING_TEXT = "The test is already running.";
constexpr unsigned int ID_GRAPH_SETTINGS = 32801;
constexpr unsigned int ID_LIST_SETTINGS = 32802;
constexpr unsigned int ID_INSERT_SIGNALS = 32805;
constexpr unsigned int ID_OPTIONS = 32810;
constexpr unsigned int ID_ADD_SIGNAL = 32803;
constexpr unsigned int ID_TRACE_TO_LIST = 32804;
constexpr unsigned int ID_GET_RECEIVER_TRACE = 32788;
constexpr unsigned int ID_GET_RECEIVER_TRACE_BAR = 32851;
constexpr unsigned int ID_OUTPUT_REPORT = 32777;
constexpr unsigned int ID_SNAPSHOT = 32894;
constexpr unsigned int ID_SNAPSHOT_BAR = 32933;
constexpr int IDC_TRACE_NAME = 1004;
// The snapshot dialog's name, Create, list, View, Rename, Delete and Close.
constexpr int IDC_SNAPSHOT_NAME = 1243;
constexpr int IDC_SNAPSHOT_CREATE = 1305;
constexpr int IDC_SNAPSHOTS = 1306;
constexpr int IDC_SNAPSHOT_VIEW = 1310;
constexpr int IDC_SNAPSHOT_RENAME = 1046;
constexpr int IDC_SNAPSHOT_DELETE = 1047;
constexpr int IDC_SNAPSHOT_CLOSE = 1311;
// The insert signals dialog's narrowband box, fundamental, harmonics,
// uncertainty and Insert.
constexpr int IDC_NARROWBAND = 1174;
constexpr int IDC_FUNDAMENTAL = 1161;
constexpr int IDC_HARMONICS = 1162;
constexpr int IDC_UNCERTAINTY = 1163;
constexpr int IDC_INSERT = 1158;
// The report dialog's Print, Preview, Page Setup and Close.
constexpr int ID_REPORT_PRINT = 1341;
constexpr int ID_REPORT_PREVIEW = 4;
constexpr int ID_REPORT_PAGE_SETUP = 1398;
constexpr int ID_REPORT_DONE = 1343;
// The report view's reportable items and Add.
constexpr int IDC_REPORTABLE = 1044;
constexpr int IDC_REPORT_ADD = 1263;
constexpr int PANE_DIALOGS = 4;
constexpr unsigned long TRACE_COLOUR = 0x00FF00;
constexpr unsigned long LIMIT_COLOUR = 0x0000FF;
constexpr unsigned long SHEET_COLOUR = 0x123456;

enum RUN
{
    RUNNING,
    PAUSED
};
const char* const RUN_NAMES[] = {"running", "paused"};

// Presses a dialog's OK (the button of that id, else of that text).
bool bConfirm(QDialog& dialog)
{
    auto* ok = dialog.findChild<QPushButton*>(QString::number(IDOK));
    for (QPushButton* button : dialog.findChildren<QPushButton*>())
        if (!ok && button->isVisible() && button->text().remove('&') == "OK")
            ok = button;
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
        if (m_app && m_app->m_pSession && Test().pGetSequence())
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
        ASSERT_TRUE(setup_road::bMakePathWithReceiver(*m_app, "ZR-Simulator"));
        SetupItem(setup_road::LIMIT_LINES);
        ASSERT_NE(Click("Limit Lines"), nullptr);
        ASSERT_TRUE(bMenuCommand("New Folder"));
        ASSERT_NE(Click("Limit Lines^Untitled Folder"), nullptr);
        ASSERT_TRUE(bMenuCommand("New Limit Line"));
        SetupItem(setup_road::TEST_SEQUENCE);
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
        SetupItem(setup_road::TEST_SEQUENCE);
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
        SetupItem(setup_road::AMBIENT_LISTS);
    }
    // The trace "Kept" and the limit line on the graph, whose settings give
    // both another colour than they have.
    void ShowKeptTraceAndLimitLine()
    {
        m_pKept = Test().Insert(pNewFlatTrace("Kept", TRACE_COLOUR));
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
    // The list settings sheet as the main window opens it, over settings
    // that highlight markers or not, confirmed; the answers given.
    Log ConfirmListSettings(bool highlight)
    {
        CListSettingsProcess process;
        process.GetListSettings().m_bHighLightMarkers = highlight;
        CListSettingsDlg sheet(&Test(), process, &Frame(), "", 0);
        ModalAnswers answers;
        answers.Expect("list settings", bConfirm);
        sheet.DoModal();
        return answers.GetGiven();
    }
    // Whether the signal list's settings in use highlight markers.
    bool bListHighlights()
    {
        CListSettings settings;
        if (auto* list =
                dynamic_cast<CSignalListView*>(Frame().pGetGraphListView()->pGetListTarget()))
            list->GetSettings(settings);
        return settings.m_bHighLightMarkers;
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

    // What a snapshot of the test leaves out: the changes a road may make.
    enum LEAVE_OUT
    {
        KEEP_ALL = 0,
        SIGNALS = 1,
        SNAPSHOTS = 2
    };
    // A test as a file keeps it: its nodes with their names, states, bands
    // and receivers, its header, and unless left out, its signals.
    static std::string TestText(CSession& test, bool signals)
    {
        std::ostringstream text;
        WriteTree(text, &test, 0);
        text << "header " << test.sGetCustomerName().str() << "|" << test.sGetProjectNumber().str()
             << "|" << test.sGetOperatorName().str() << "|" << test.sGetEUTDescription().str()
             << "\n";
        std::vector<CSignal*> all;
        if (signals && test.pGetSignalList())
            test.pGetSignalList()->GetSignalList(nullptr, all);
        for (const CSignal* signal : all)
            text << signal->dGetFreq() << " " << signal->fGetPeakAmp()
                 << (signal->bGetAmbient() ? " ambient" : "") << "\n";
        return text.str();
    }
    static void WriteTree(std::ostream& text, CTreeNode* node, int depth)
    {
        text << std::string(depth, ' ') << node->GetRuntimeClass()->m_lpszClassName << " "
             << node->sGetName().str() << (node->bIsEnabled() ? "" : " (off)");
        if (const auto* band = dynamic_cast<const CBand*>(node))
            text << " " << band->dGetStartFreq() << "-" << band->dGetStopFreq() << " "
                 << band->sGetPath().str();
        if (const auto* step = dynamic_cast<const CMeasurementProcess*>(node))
            text << " [" << step->sGetDescription().str() << "]";
        // The setup tree shows the test's copy of a device beside the
        // library's.
        const auto* pair = dynamic_cast<const CTreeNodePair*>(node);
        const auto* proxy = dynamic_cast<const CProxyNode*>(node);
        for (const CTreeNode* shown :
             {node, pair ? pair->pGetFirst() : nullptr, pair ? pair->pGetSecond() : nullptr,
              proxy ? proxy->pGetEmbeddedResource() : nullptr})
            if (const auto* device = dynamic_cast<const CAutoDevice*>(shown))
                text << " {" << device->GetBusId().str() << " " << device->GetAddress().str() << " "
                     << device->GetSerialNumber().str() << "}";
        text << "\n";
        if (dynamic_cast<const CSignalList*>(node))
            return;
        NODEPOS pos;
        for (CTreeNode* sub = node->pGetFirstSubNode(pos); sub; sub = node->pGetNextSubNode(pos))
            WriteTree(text, sub, depth + 1);
    }
    // The values of a node that a run reads: a device's texts, number,
    // connection settings and correction table, a limit line's settings and
    // segments.
    static void WriteValues(std::ostream& text, CTreeNode* node)
    {
        if (auto* device = dynamic_cast<CDevice*>(node))
        {
            text << " device " << device->nGetNumber() << "|" << device->GetMake().str() << "|"
                 << device->GetModel().str() << "|" << device->GetSerialNumber().str() << "|"
                 << device->GetNotes().str();
            if (const CAmpCorrection* table = device->pGetAmpCorrection())
            {
                text << " corrections " << table->eGetFreqScale() << table->eGetAmpScale()
                     << table->eGetFreqUnits() << table->eGetAmpUnits();
                std::vector<CFreqAmp> points;
                table->GetCorrections(points);
                for (const CFreqAmp& point : points)
                    text << " " << point.dGetFreq() << ":" << point.fGetAmp();
            }
        }
        if (const auto* device = dynamic_cast<const CAutoDevice*>(node))
            text << " connection " << device->GetBusId().str() << "|" << device->GetAddress().str()
                 << "|" << device->sGetLibrary().str() << "|"
                 << device->GetDriverID().ToString().str() << "|"
                 << device->sGetDriverFileName().str() << "|" << device->GetDelay();
        if (const auto* line = dynamic_cast<const CLimitLine*>(node))
        {
            text << " limit " << line->GetColor() << "|" << line->nGetMargin() << "|"
                 << line->eGetFreqScale() << line->eGetAmpScale() << line->eGetFreqUnits()
                 << line->eGetAmpUnits();
            for (const CSegment& segment : line->GetSegments())
                text << " " << segment.dGetStartFreq() << ":" << segment.fGetStartAmp() << "-"
                     << segment.dGetStopFreq() << ":" << segment.fGetStopAmp();
        }
    }
    // Every node a run reads from node down, with its values: the test's
    // own nodes, the copies its links embed, and through a link without a
    // copy the library node it names (each library node once).
    static void WriteRunReads(std::ostream& text, CTreeNode* node, int depth,
                              CMeasurementResources* library, std::set<const CTreeNode*>& linked)
    {
        text << std::string(depth, ' ') << node->GetRuntimeClass()->m_lpszClassName << " "
             << node->sGetName().str() << (node->bIsEnabled() ? "" : " (off)");
        WriteValues(text, node);
        text << "\n";
        if (dynamic_cast<const CSignalList*>(node))
            return;
        if (auto* link = dynamic_cast<CProxyNode*>(node); link && !link->pGetEmbeddedResource())
        {
            CTreeNode* target = link->pGetLinkedNode(library);
            if (target && linked.insert(target).second)
                WriteRunReads(text, target, depth + 1, library, linked);
            return;
        }
        NODEPOS pos;
        for (CTreeNode* sub = node->pGetFirstSubNode(pos); sub; sub = node->pGetNextSubNode(pos))
            WriteRunReads(text, sub, depth + 1, library, linked);
    }
    // The test as the run reads it: the test's text, every node and value
    // the run reads (WriteRunReads), the library's equipment and signal
    // paths, the limit line's colour and margin, the trace's name and
    // colour, the active path, and the snapshots' names; without what is
    // left out (LEAVE_OUT flags).
    std::string Snapshot(int leaveOut)
    {
        std::ostringstream text;
        text << TestText(Test(), !(leaveOut & SIGNALS));
        std::set<const CTreeNode*> linked;
        WriteRunReads(text, &Test(), 0, Test().pGetResources(), linked);
        for (const char* section : {"Equipment", "Signal Paths"})
            if (CTreeNode* node = Pair().pGetNodeFromPath(section, 0, 0))
                WriteTree(text, node, 0);
        text << "limit " << m_pLine->GetColor() << " " << m_pLine->nGetMargin() << "\n";
        text << (Test().bHoldsTrace(m_pKept) ? "trace " + m_pKept->sGetName().str() + " " +
                                                   std::to_string(m_pKept->GetColor())
                                             : std::string("no trace"))
             << "\npath " << Test().sGetActivePath().str() << "\n";
        std::vector<CString> snapshots;
        if (!(leaveOut & SNAPSHOTS))
            Test().GetSnapshotNames(snapshots);
        for (const CString& name : snapshots)
            text << "snapshot " << name.str() << "\n";
        return text.str();
    }
    // The test a file holds, opened as the program opens a test file.
    std::string SavedTestText(const std::string& path)
    {
        CDB db;
        db.Open(path);
        std::string text;
        {
            CSession saved(false);
            saved.SetInMemory(false);
            saved.SetResources(&Library());
            saved.SetOID(db.GetRootOID());
            saved.Restore(&db, true, false);
            text = TestText(saved, true);
        }
        db.Close();
        return text;
    }
    // The texts of the boxes shown since the last look.
    std::vector<std::string> Boxes() { return m_boxes.Texts(); }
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
        SetupItem(setup_road::AMBIENT_LISTS);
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
    // texts typed, boxes ticked, the next choice taken, and unless only
    // typing, grid rows deleted and buttons pressed.
    static void ChangeEveryInput(QWidget& pane, bool bOnlyTyping = false, const char* text = "7")
    {
        for (QWidget* control : pane.findChildren<QWidget*>())
        {
            if (!control->isEnabled() || !control->isVisible() ||
                control->window() != pane.window())
                continue;
            if (auto* grid = dynamic_cast<CGridView*>(control); grid && !bOnlyTyping)
            {
                grid->setFocus();
                grid->selectAll();
                QTest::keyClick(grid, Qt::Key_Delete);
            }
            else if (auto* edit = qobject_cast<QLineEdit*>(control); edit && !edit->isReadOnly())
            {
                QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClick(edit, Qt::Key_Backspace);
                QTest::keyClicks(edit, text);
            }
            else if (auto* notes = qobject_cast<QPlainTextEdit*>(control);
                     notes && !notes->isReadOnly())
                QTest::keyClicks(notes, text);
            else if (auto* box = qobject_cast<QCheckBox*>(control))
                QTest::mouseClick(box, Qt::LeftButton);
            else if (auto* combo = qobject_cast<QComboBox*>(control); combo && combo->count() > 1)
                combo->setCurrentIndex((combo->currentIndex() + 1) % combo->count());
            else if (auto* button = qobject_cast<QPushButton*>(control);
                     button && !bOnlyTyping && !button->text().contains("Help"))
                button->click();
        }
    }

    // The nodes of the setup tree's section, the section first, by path.
    std::vector<std::string> SectionPaths(const char* section)
    {
        std::vector<std::string> paths;
        std::function<void(CTreeNode*, const std::string&)> walk =
            [&](CTreeNode* node, const std::string& path)
        {
            paths.push_back(path);
            NODEPOS pos;
            for (CTreeNode* sub = node->pGetFirstSubNode(pos); sub;
                 sub = node->pGetNextSubNode(pos))
                walk(sub, path + "^" + sub->sGetName().str());
        };
        if (CTreeNode* node = Pair().pGetNodeFromPath(section, 0, 0))
            walk(node, section);
        return paths;
    }
    // Each node of the section the setup window shows: its pane with
    // everything the user can change in it changed, and the node left.
    void WalkSection(const char* section)
    {
        SCOPED_TRACE(section);
        const std::vector<std::string> paths = SectionPaths(section);
        ASSERT_FALSE(paths.empty());
        for (const std::string& path : paths)
        {
            SCOPED_TRACE(path);
            // The dialogs the pane's buttons open are confirmed.
            ModalAnswers answers;
            for (int i = 0; i < PANE_DIALOGS; ++i)
                answers.Expect("pane dialog", bConfirm);
            if (!Click(path.c_str()))
                continue;
            if (CTreeNodeView* pane = Tree().pGetPropertyView())
                ChangeEveryInput(*pane);
            // Leaving the node stores the pane.
            Tree().bUpdateObject();
        }
    }
    // The test's header as the Setup folder's Header item shows it, every
    // field typed into and stored.
    void WalkHeader()
    {
        SetupItem(setup_road::HEADER);
        CTestHeaderView* header = nullptr;
        for (QWidget* widget : Window().findChildren<QWidget*>())
            if (auto* view = dynamic_cast<CTestHeaderView*>(widget))
                header = view;
        ASSERT_NE(header, nullptr);
        ASSERT_TRUE(header->isVisible());
        ModalAnswers answers;
        ChangeEveryInput(*header->pGetHeaderView());
        header->bUpdateObject();
    }

    // The main graph active, its data cursor on the trace "Kept".
    void CursorOnKept()
    {
        CGraph& graph = Graph().GetMainGraph();
        int subset = -1;
        Graph().LocateSubsetInfo(m_pKept, CCompositeTraceView::SUBSET_TRACE, &subset);
        Graph().OnCommand(GRAPH_NOTIFY_ACTIVATE, graph.pGetWindow());
        graph.SetInt(GRAPH_PROP_CURSOR_SUBSET, subset);
        graph.SetInt(GRAPH_PROP_CURSOR_POINT, 40);
    }
    // A double click on the signal list's first signal.
    void DoubleClickSignalRow()
    {
        Frame().SelectOutlookFolder(CMainFrame::OUTLOOK_TEST_FOLDER);
        QApplication::processEvents();
        auto* list = dynamic_cast<CSignalListView*>(Frame().pGetGraphListView()->pGetListTarget());
        ASSERT_NE(list, nullptr);
        ASSERT_GT(list->model()->rowCount(), 1);
        const QPoint at = list->visualRect(list->model()->index(1, 0)).center();
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    }
    // What a pane showing the library would store into the nodes a run reads
    // through the test's links (the path's receiver and the limit line, which
    // the test links without copies), as one user action of its own: the run
    // gate refuses every store and tells it once, and the receiver keeps the
    // driver the run uses.
    // The library node a link of the test names (a link without a copy).
    CTreeNode* pLinked(const char* path)
    {
        auto* link = dynamic_cast<CProxyNode*>(Test().pGetNodeFromPath(path, 0, 0));
        return link && !link->pGetEmbeddedResource() ? link->pGetLinkedNode(Test().pGetResources())
                                                     : nullptr;
    }
    // The receiver of the test's path, which the test links.
    CAutoDevice* pPathReceiver()
    {
        return dynamic_cast<CAutoDevice*>(
            pLinked("Signal Paths^Untitled Signal Path^ZR-Simulator"));
    }
    void StoreIntoTheLinkedLibraryNodes()
    {
        CMessageQueue::Current()->DeliverPending();
        Boxes();
        const auto linked = [&](const char* path) { return pLinked(path); };
        auto* receiver = pPathReceiver();
        auto* line =
            dynamic_cast<CLimitLine*>(linked("Limit Lines^Untitled Folder^Untitled Limit Line"));
        ASSERT_NE(receiver, nullptr);
        ASSERT_NE(line, nullptr);
        // The run's connection to the receiver stays as it is.
        const IKorbel* driver = receiver->GetIKorbel();
        receiver->SetAddress("7");
        receiver->SetBusId("GPIB1");
        receiver->SetMake("Other");
        line->SetMargin(3);
        line->SetColor(SHEET_COLOUR);
        EXPECT_EQ(receiver->GetIKorbel(), driver);
        EXPECT_EQ(Boxes(), Log{RUNNING_TEXT});
    }
    // The trace name dialog given another name, then OK.
    static bool bRenameAndConfirm(QDialog& dialog)
    {
        if (auto* edit = dialog.findChild<QLineEdit*>(QString::number(IDC_TRACE_NAME)))
            edit->setText("Renamed");
        return bConfirm(dialog);
    }

    std::vector<std::string> m_breaches;
    run_gate::BreachHandler m_previous;
    ui_test::NewBoxes m_boxes;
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
    SetupItem(setup_road::AMBIENT_LISTS);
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

// The list settings sheet confirmed while a run holds the test, running or
// paused: its OK is refused with 3526, and the settings of the run's signal
// list stay as they are (the sheet used to hand the list its settings).
TEST_F(RunWalkTest, TheListSettingsSheetLeavesTheSettingsOfARunsSignalListAsTheyAre)
{
    MakeTest();
    ASSERT_FALSE(HasFatalFailure());
    const bool highlights = bListHighlights();
    for (RUN run : {RUNNING, PAUSED})
    {
        SCOPED_TRACE(RUN_NAMES[run]);
        Enter(run);
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_EQ(ConfirmListSettings(!highlights), Log{"list settings"});
        EXPECT_EQ(Boxes(), Log{RUNNING_TEXT});
        EXPECT_EQ(bListHighlights(), highlights);
        Leave(run);
        ASSERT_FALSE(HasFatalFailure());
    }
    // Without a run the sheet applies its settings.
    Boxes();
    EXPECT_EQ(ConfirmListSettings(!highlights), Log{"list settings"});
    EXPECT_EQ(Boxes(), Log{});
    EXPECT_EQ(bListHighlights(), !highlights);
    EXPECT_EQ(m_breaches, Log{});
}

// The panes of Test Sequence (the sweep's and the measurement's, which read
// the receiver's inputs) shown while a run holds the test. Running, the
// worker commands the receiver over its connection: the panes' reads never
// reach the driver over it (the simulator gets no request for them) and the
// worker keeps it. Paused, the receiver is given back: the reads connect,
// read and release on the window's thread. Either way no connection of the
// window's thread is left for the worker to meet, and the run goes on to its
// end without a box. (The reads used to go over the worker's connection, or
// leave one of the window's thread behind.)
TEST_F(RunWalkTest, TheWindowsReceiverReadsDuringARunLeaveTheWorkersConnectionAndNoneOfTheirOwn)
{
    MakeTest();
    ASSERT_FALSE(HasFatalFailure());
    CAutoDevice* receiver = pPathReceiver();
    ASSERT_NE(receiver, nullptr);
    std::shared_ptr<IKorbelObject> held;
    ASSERT_EQ(m_setup.server->GetAssetByName("ZR-Simulator", held), AS_S_OK);
    auto* simulator = QueryKorbelInterface<ISimulatorControl>(*held);
    ASSERT_NE(simulator, nullptr);
    simulator->SetRecording(true);
    const auto called = [simulator](const char* operation)
    {
        return std::ranges::count_if(simulator->GetRecordedCalls(), [operation](const auto& call)
                                     { return call.sOperation == operation; });
    };
    for (RUN run : {RUNNING, PAUSED})
    {
        SCOPED_TRACE(RUN_NAMES[run]);
        Enter(run);
        ASSERT_FALSE(HasFatalFailure());
        if (run == RUNNING)
        {
            // The worker sweeps over its connection.
            ASSERT_TRUE(bDeliverUntil([&] { return called("GetTrace") > 0; }));
            EXPECT_TRUE(receiver->IsConnected() && !receiver->bConnectedHere());
        }
        const bool workerHeld = receiver->IsConnected() && !receiver->bConnectedHere();
        const IKorbel* driver = receiver->GetIKorbel();
        simulator->ClearRecordedCalls();
        SetupItem(setup_road::TEST_SEQUENCE);
        for (const std::string& path : SectionPaths("Test Sequence"))
        {
            SCOPED_TRACE(path);
            ASSERT_NE(Click(path.c_str()), nullptr);
            EXPECT_FALSE(receiver->bConnectedHere());
        }
        if (workerHeld)
        {
            EXPECT_EQ(called("GetCapabilities"), 0);
            EXPECT_EQ(called("LogEventMsg"), 0);
            EXPECT_EQ(receiver->GetIKorbel(), driver);
        }
        else
        {
            EXPECT_GT(called("GetCapabilities"), 0);
            EXPECT_FALSE(receiver->IsConnected());
        }
        EXPECT_EQ(Boxes(), Log{});
        Leave(run);
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_FALSE(receiver->bConnectedHere());
        EXPECT_EQ(Boxes(), Log{});
    }
    EXPECT_EQ(m_breaches, Log{});
}

namespace
{
// What a road of the walk writes outside the test when it acts: nothing, the
// file the file dialog names, a print (a PDF file in the documents folder of
// a machine without a printer), the page margins, or the test into the file
// the file dialog names.
enum OUTPUT
{
    NO_OUTPUT,
    FILE_OUTPUT,
    PRINT_OUTPUT,
    PAGE_MARGINS,
    SAVED_TEST
};

// A road during a run: a command, or a dialog or sheet with the user's
// answer (confirming, or pressing its buttons; none: the command opens no
// dialog); whether it acts while running and while paused (a greyed command
// does nothing), what of the test it may change beyond the paused
// allowances (LEAVE_OUT flags), and what it writes outside the test.
struct Road
{
    const char* name;
    std::function<void()> open;
    bool acts[2];
    ModalAnswers::Answer answer = bConfirm;
    int mayChange = 0;
    OUTPUT output = NO_OUTPUT;
};

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

QPushButton* pButton(QDialog& dialog, int id)
{
    return dialog.findChild<QPushButton*>(QString::number(id));
}
// Presses the button of a dialog; with a dialog of its own, that dialog,
// when it opens, is closed (an answer of its own, since the answer that
// presses the button is still running). Whether the button's dialog opened.
bool bPressWithDialog(QPushButton& button, bool bOpensDialog)
{
    ModalAnswers inner;
    if (bOpensDialog)
        inner.Expect("inner",
                     [](QDialog& dialog)
                     {
                         dialog.reject();
                         return true;
                     });
    button.click();
    return inner.GetGiven().size() == (bOpensDialog ? 1u : 0u) && inner.GetUnexpected().empty();
}

// Every button of a dialog or sheet pressed (but OK, Cancel, Close and
// Help; a dialog one of them opens is cancelled), then OK.
bool bPressEveryButtonAndConfirm(QDialog& dialog)
{
    for (QPushButton* button : dialog.findChildren<QPushButton*>())
    {
        const QString text = button->text().remove('&');
        const int id = button->objectName().toInt();
        if (!button->isVisible() || !button->isEnabled() || id == IDOK || id == IDCANCEL ||
            text == "OK" || text == "Cancel" || text == "Close" || text.contains("Help"))
            continue;
        ModalAnswers inner;
        button->click();
    }
    return bConfirm(dialog);
}
// The snapshot dialog: two snapshots created, the second viewed, renamed
// and deleted; then Close.
bool bUseSnapshots(QDialog& dialog)
{
    static int made = 0;
    auto* name = dialog.findChild<QLineEdit*>(QString::number(IDC_SNAPSHOT_NAME));
    auto* list = dialog.findChild<QListWidget*>(QString::number(IDC_SNAPSHOTS));
    if (!name || !list)
        return false;
    for (int i = 0; i < 2; ++i)
    {
        name->setText(QString("Walk %1").arg(++made));
        pButton(dialog, IDC_SNAPSHOT_CREATE)->click();
    }
    QListWidgetItem* last = list->item(list->count() - 1);
    list->setCurrentItem(last);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                      list->visualItemRect(last).center());
    if (!pButton(dialog, IDC_SNAPSHOT_VIEW)->isEnabled())
        return false;
    if (!bPressWithDialog(*pButton(dialog, IDC_SNAPSHOT_VIEW), true))
        return false;
    pButton(dialog, IDC_SNAPSHOT_RENAME)->click();
    if (auto* editor = list->findChild<QLineEdit*>())
    {
        editor->setText(QString("Renamed %1").arg(made));
        QTest::keyClick(editor, Qt::Key_Return);
    }
    pButton(dialog, IDC_SNAPSHOT_DELETE)->click();
    pButton(dialog, IDC_SNAPSHOT_CLOSE)->click();
    return true;
}
// The insert signals dialog: a fundamental and two harmonics inserted.
bool bInsertHarmonics(QDialog& dialog)
{
    auto* narrowband = dialog.findChild<QCheckBox*>(QString::number(IDC_NARROWBAND));
    if (!narrowband)
        return false;
    narrowband->setChecked(true);
    for (const auto& [id, text] : {std::pair{IDC_FUNDAMENTAL, "150"}, std::pair{IDC_HARMONICS, "3"},
                                   std::pair{IDC_UNCERTAINTY, "1"}})
        if (auto* edit = dialog.findChild<QLineEdit*>(QString::number(id)))
            edit->setText(text);
    pButton(dialog, IDC_INSERT)->click();
    return true;
}
// The report dialog: every reportable item chosen, then Page Setup,
// Preview (its window closed), Print and Close.
bool bUseReport(QDialog& dialog)
{
    auto* reportable = dialog.findChild<QListWidget*>(QString::number(IDC_REPORTABLE));
    if (!reportable || reportable->count() == 0)
        return false;
    reportable->selectAll();
    pButton(dialog, IDC_REPORT_ADD)->click();
    for (int id : {ID_REPORT_PAGE_SETUP, ID_REPORT_PREVIEW, ID_REPORT_PRINT, ID_REPORT_DONE})
    {
        QPushButton* button = pButton(dialog, id);
        if (!button || !button->isEnabled() || !bPressWithDialog(*button, id == ID_REPORT_PREVIEW))
            return false;
    }
    return true;
}
} // namespace

// The walk, running and then paused: each pane of the test's nodes in the
// sections of the Setup folder and its header, with everything the user
// can change in it changed and the node left, then each command and each
// dialog and sheet the main window, the graph and the signal list open over
// the test, confirmed or its buttons pressed; the prints, exports and saves
// on a machine without a printer, and the stores a pane of the library
// would make into the receiver and limit line the test links. Equipment and
// Signal Paths are out of reach while a run is active: back in the Setup
// folder the window shows the setup summary in their place, and choosing
// either is refused. Running, the test is unchanged, down to every value the
// run reads (devices with their connections and corrections, limit lines
// with their segments, the library nodes its links name); paused, only its signals may have
// changed, and every signal the paused measurement holds is still listed.
// Snapshots may be taken either way. A test saved while paused is whole in
// its file. No change of the test's data passed the run gate.
TEST_F(RunWalkTest, NothingButThePausedAllowancesChangesATestHeldByARun)
{
    const auto command = [this](unsigned int id) { return [this, id] { Frame().OnCommand(id); }; };
    const auto to = [this](unsigned int id, OUTPUT output) {
        return Road{"", [this, id] { Frame().OnCommand(id); }, {false, true}, nullptr, 0, output};
    };
    const auto named = [](const char* name, Road road)
    {
        road.name = name;
        return road;
    };
    const std::vector<Road> roads = {
        {"graph settings", command(ID_GRAPH_SETTINGS), {true, true}, bPressEveryButtonAndConfirm},
        {"list settings", command(ID_LIST_SETTINGS), {false, false}},
        {"insert signals", command(ID_INSERT_SIGNALS), {false, true}, bInsertHarmonics},
        {"options", command(ID_OPTIONS), {false, true}, bPressEveryButtonAndConfirm},
        {"add signal", command(ID_ADD_SIGNAL), {false, false}},
        {"trace to list", command(ID_TRACE_TO_LIST), {false, true}, bPressEveryButtonAndConfirm},
        {"receiver trace", command(ID_GET_RECEIVER_TRACE), {false, false}},
        {"receiver trace (toolbar)", command(ID_GET_RECEIVER_TRACE_BAR), {false, false}},
        {"snapshot", command(ID_SNAPSHOT), {true, true}, bUseSnapshots, SNAPSHOTS},
        {"snapshot (toolbar)", command(ID_SNAPSHOT_BAR), {true, true}, bUseSnapshots, SNAPSHOTS},
        // This program has no report printer: Print tells so.
        {"report", command(ID_OUTPUT_REPORT), {false, true}, bUseReport},
        {"list settings by a signal's row", [this] { DoubleClickSignalRow(); }, {false, false}},
        {"rename trace on the graph",
         [this]
         {
             CursorOnKept();
             Graph().bOnCommand(CCompositeTraceView::ID_RENAME_TRACE);
         },
         {true, true},
         bRenameAndConfirm},
        {"stores into the library nodes the run reads",
         [this] { StoreIntoTheLinkedLibraryNodes(); },
         {false, false}},
        named("print graph and list", to(COutputCommands::ID_PRINT_GRAPH_AND_LIST, PRINT_OUTPUT)),
        named("page setup", to(CTestFileCommands::ID_PAGE_SETUP, PAGE_MARGINS)),
        named("export signal list", to(COutputCommands::ID_EXPORT_SIGNAL_LIST, FILE_OUTPUT)),
        named("export graph", to(COutputCommands::ID_EXPORT_GRAPH, FILE_OUTPUT)),
        named("save as", to(CTestFileCommands::ID_TEST_SAVE_AS, SAVED_TEST)),
        named("save", to(CTestFileCommands::ID_TEST_SAVE, SAVED_TEST)),
    };
    const std::pair<setup_road::SETUP_ITEM, const char*> sections[] = {
        {setup_road::LIMIT_LINES, "Limit Lines"},
        {setup_road::AMBIENT_LISTS, "Ambient Lists"},
        {setup_road::TEST_SEQUENCE, "Test Sequence"}};

    PrintMachine machine(false);
    ScriptedFileDialogs files;
    // The test as it was saved last, and where.
    std::string saved;
    std::filesystem::path savedFile;
    int marginsSet = 0;
    MakeTest();
    ASSERT_FALSE(HasFatalFailure());
    // The Setup item the user chose last before the run.
    for (const auto& [run, last] :
         {std::pair{RUNNING, setup_road::EQUIPMENT}, std::pair{PAUSED, setup_road::SIGNAL_PATHS}})
    {
        SCOPED_TRACE(RUN_NAMES[run]);
        const int allowed = run == RUNNING ? KEEP_ALL : SIGNALS;
        SetupItem(last);
        ASSERT_TRUE(Tree().isVisible());
        Enter(run);
        ASSERT_FALSE(HasFatalFailure());
        const std::string before = Snapshot(allowed | SNAPSHOTS);
        Frame().SelectOutlookFolder(CMainFrame::OUTLOOK_SETUP_FOLDER);
        EXPECT_FALSE(Tree().isVisible());
        for (setup_road::SETUP_ITEM refused : {setup_road::EQUIPMENT, setup_road::SIGNAL_PATHS})
        {
            SetupItem(refused);
            EXPECT_EQ(Boxes().size(), 1u);
            EXPECT_FALSE(Tree().isVisible());
        }
        WalkHeader();
        for (const auto& [item, name] : sections)
        {
            SetupItem(item);
            WalkSection(name);
        }
        for (const Road& road : roads)
        {
            SCOPED_TRACE(road.name);
            const std::string was = Snapshot(allowed | road.mayChange);
            const std::filesystem::path file =
                m_folder.Path() /
                (std::string(RUN_NAMES[run]) +
                 (road.output == SAVED_TEST ? ".tdb" : "-" + std::string(road.name)));
            files.m_files = {file.string()};
            files.m_pageMarginsMm = QMarginsF(11, 12, 13, 20 + ++marginsSet);
            const size_t prints = machine.DocumentNames().size();
            const CPageRect margins = m_app->GetPageMargins();
            ModalAnswers answers;
            Log expected;
            if (road.answer)
            {
                answers.Expect(road.name, road.answer);
                expected.push_back(road.name);
            }
            road.open();
            EXPECT_EQ(answers.GetGiven(), road.acts[run] ? expected : Log{});
            EXPECT_EQ(answers.GetUnexpected(), Log{});
            EXPECT_EQ(Snapshot(allowed | road.mayChange), was);
            bool wrote = false;
            if (road.output == FILE_OUTPUT || road.output == SAVED_TEST)
                wrote = std::filesystem::exists(file);
            else if (road.output == PRINT_OUTPUT)
                wrote = machine.DocumentNames().size() > prints;
            else if (road.output == PAGE_MARGINS)
                wrote = m_app->GetPageMargins().bottom != margins.bottom;
            EXPECT_EQ(wrote, road.output != NO_OUTPUT && road.acts[run]);
            if (road.output == SAVED_TEST && wrote)
            {
                saved = TestText(Test(), true);
                savedFile = file;
            }
        }
        EXPECT_EQ(Snapshot(allowed | SNAPSHOTS), before);
        EXPECT_TRUE(bHeldSignalsListed());
        EXPECT_EQ(m_breaches, Log{});
        Leave(run);
        ASSERT_FALSE(HasFatalFailure());
        m_breaches.clear();
    }
    // Each of the four snapshot roads kept one snapshot; the signals
    // inserted while paused are the test's.
    std::vector<CString> snapshots;
    Test().GetSnapshotNames(snapshots);
    EXPECT_EQ(snapshots.size(), 4u);
    const std::vector<CSignal*> signals = Signals();
    EXPECT_TRUE(std::ranges::any_of(signals, [](const CSignal* signal)
                                    { return signal->dGetFreq() == 450e6; }));
    // The file of the test saved while paused, opened once the program has
    // let go of it, holds all the test held then (and the devices its paths
    // use, which the save puts in).
    Frame().CloseTest();
    ASSERT_FALSE(savedFile.empty());
    std::vector<std::string> held = Lines(saved);
    std::vector<std::string> opened = Lines(SavedTestText(savedFile.string()));
    std::ranges::sort(held);
    std::ranges::sort(opened);
    EXPECT_TRUE(std::ranges::includes(opened, held)) << ::testing::PrintToString(opened) << "\n"
                                                     << ::testing::PrintToString(held);
}

// A pane of Equipment or Signal Paths holding what the user typed when a
// run starts. A command (Run Test Sequence, which leaves the setup window,
// or Repeat Sweep, which does not) stores the pane first: the run reads
// what was typed, and the pane, left during the run, writes nothing more;
// what the pane refuses (an empty bus address) keeps the command from
// running. A run started past the commands (as the test's own start) finds
// the pane holding its edits: left during the run, it is refused with 3526
// and writes nothing. Nothing typed reaches the receiver or the path the
// run reads once the run has started.
TEST_F(RunWalkTest, AnEditPendingInEquipmentOrSignalPathsWhenARunStartsNeverReachesTheRun)
{
    enum OUTCOME
    {
        STORED_FIRST,
        REFUSED_WHEN_LEFT,
        NOT_STARTED
    };
    struct PendingEdit
    {
        const char* road;
        unsigned int command; // 0: the test started past the commands
        setup_road::SETUP_ITEM item;
        const char* path;
        const char* typed;
        OUTCOME outcome;
    };
    const char* const EQUIPMENT_RECEIVER = "Equipment^Receivers^ZR-Simulator";
    const char* const PATH_RECEIVER = "Signal Paths^Untitled Signal Path^ZR-Simulator";
    const PendingEdit edits[] = {
        {"run test sequence", CMainFrame::ID_RUN_TEST_SEQUENCE, setup_road::EQUIPMENT,
         EQUIPMENT_RECEIVER, "11", STORED_FIRST},
        {"run test sequence", CMainFrame::ID_RUN_TEST_SEQUENCE, setup_road::SIGNAL_PATHS,
         PATH_RECEIVER, "12", STORED_FIRST},
        {"repeat sweep", CMainFrame::ID_REPEAT_SWEEP, setup_road::EQUIPMENT, EQUIPMENT_RECEIVER,
         "13", STORED_FIRST},
        {"repeat sweep", CMainFrame::ID_REPEAT_SWEEP, setup_road::SIGNAL_PATHS, PATH_RECEIVER, "14",
         STORED_FIRST},
        {"test started", 0, setup_road::EQUIPMENT, EQUIPMENT_RECEIVER, "15", REFUSED_WHEN_LEFT},
        {"test started", 0, setup_road::SIGNAL_PATHS, PATH_RECEIVER, "16", REFUSED_WHEN_LEFT},
        {"run test sequence", CMainFrame::ID_RUN_TEST_SEQUENCE, setup_road::EQUIPMENT,
         EQUIPMENT_RECEIVER, "", NOT_STARTED},
    };

    MakeTest();
    ASSERT_FALSE(HasFatalFailure());
    // Repeat Sweep runs the sweep the user set up before, over the path.
    Test().SetInteractiveCompositeSweep(dynamic_cast<CProcess*>(m_pSweep->pClone()));
    Frame().m_bSweepConfigured = 1;
    for (const PendingEdit& edit : edits)
    {
        SCOPED_TRACE(std::string(edit.road) + ": " + edit.path + " '" + edit.typed + "'");
        SetupItem(edit.item);
        ASSERT_NE(Click(edit.path), nullptr);
        CTreeNodeView* pane = Tree().pGetPropertyView();
        ASSERT_NE(pane, nullptr);
        const std::string before = Snapshot(SIGNALS);
        ChangeEveryInput(*pane, true, edit.typed);
        if (edit.command)
            ASSERT_TRUE(Frame().OnCommand(edit.command));
        else
            ASSERT_TRUE(run_start::bStartNewRun(Test(), &Frame()));
        if (edit.outcome == NOT_STARTED)
        {
            EXPECT_EQ(Boxes().size(), 1u);
            EXPECT_EQ(Frame().nGetRunState(), CMainFrame::RUN_IDLE);
            EXPECT_EQ(Snapshot(SIGNALS), before);
            continue;
        }
        ASSERT_TRUE(
            bDeliverUntil([this] { return Frame().nGetRunState() == CMainFrame::RUN_RUNNING; }));
        const std::string started = Snapshot(SIGNALS);
        const bool stored = started.find(std::string(" ") + edit.typed + "}") != std::string::npos;
        EXPECT_EQ(stored, edit.outcome == STORED_FIRST);
        EXPECT_EQ(Boxes(), Log{});
        // The pane left during the run.
        Tree().bUpdateObject();
        EXPECT_EQ(Boxes(), edit.outcome == STORED_FIRST ? Log{} : Log{RUNNING_TEXT});
        EXPECT_EQ(Snapshot(SIGNALS), started);
        EXPECT_EQ(m_breaches, Log{});
        Leave(RUNNING);
        ASSERT_FALSE(HasFatalFailure());
        m_breaches.clear();
    }
}
