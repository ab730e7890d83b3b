// Every command that changes what a Save writes leaves the test modified:
// on a lab's test saved to its file (a limit line, the signal path with the
// simulated receiver, a sweep with its band, the receiver's trace and a
// signal), each receiver request, trace read and trace math, import,
// settings dialog and list edit, given through the main window's commands
// and dialogs or the graph's and the signal list's pop-up menus, has closing
// ask the save question.

#include "devices/TestResourceFolder.h"
#include "mainapp/OutputCommands.h"
#include "mainapp/TestFileCommands.h"
#include "ordovan/Band.h"
#include "ordovan/Sequence.h"
#include "ordovan/Signal.h"
#include "ordovan/SignalList.h"
#include "platform/MessageQueue.h"
#include "processes/plottel/GraphSettingsProcess.h"
#include "processes/tallier/MeasureProcess.h"
#include "support/LimitLine.h"
#include "support/Segment.h"
#include "testsupport/ChildProcess.h"
#include "testsupport/ContextMenuChoice.h"
#include "testsupport/HeldRead.h"
#include "testsupport/ListSettingsAnswer.h"
#include "testsupport/MainFrameCommandsFixture.h"
#include "testsupport/ModalAnswers.h"
#include "testsupport/PrintMachine.h"
#include "testsupport/QtTestSupport.h"
#include "testsupport/RunEnds.h"
#include "testsupport/ScriptedFileDialogs.h"
#include "toolwell/AppAccess.h"
#include "vistal/ui/common/NameDlg.h"
#include "vistal/ui/graph/Graph.h"
#include "vistal/ui/graph/TracePropsDlg.h"
#include "vistal/ui/measure/MeasureDlg.h"
#include "vistal/ui/report/TraceMathDlg.h"
#include "vistal/ui/report/TraceMathView.h"
#include "vistal/ui/run/SignalMeasurementPromptDlg.h"
#include "vistal/ui/settings/GraphPageSettings.h"
#include "vistal/ui/settings/GraphSettingsDlg.h"
#include "vistal/ui/signallist/InsertSignalsDlg.h"
#include "vistal/ui/sweep/SweepDlg2.h"
#include "vistal/ui/sweep/SweepPageRange.h"
#include "widgery/ui/FlatComboBox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace
{
constexpr unsigned int IDS_SAVE_CHANGES = 4824;
constexpr unsigned int ID_GET_RECEIVER_TRACE = 32788;
constexpr unsigned int ID_RECEIVER_MARKER = 32856;
constexpr unsigned int ID_GRAPH_SETTINGS = 32801;
constexpr unsigned int ID_LIST_SETTINGS = 32802;
constexpr unsigned int ID_INSERT_SIGNALS = 32805;
constexpr unsigned int ID_CLEAR_TEST_DATA = 32939;
constexpr unsigned int ID_UNDO = 32919;
constexpr unsigned int ID_OPTIONS = 32810;
constexpr unsigned int ID_EDIT_COPY = 32783;
constexpr unsigned int ID_EDIT_DELETE = 32785;
using GraphView = CCompositeTraceView;

template <class T> T* Control(const QWidget& root, int nId)
{
    T* control = ui_test::pFindControl<T>(&root, nId);
    EXPECT_NE(control, nullptr) << nId;
    return control;
}

// The receiver trace dialog's answer: the name typed, how the trace joins
// the data already there (replace or max hold), OK.
ModalAnswers::Answer TraceProps(const char* name, int joinButton)
{
    return [name, joinButton](QDialog& dialog)
    {
        if (!dynamic_cast<CTracePropsDlg*>(&dialog))
            return false;
        Control<QLineEdit>(dialog, CTracePropsDlg::IDC_NAME)->setText(name);
        Control<QAbstractButton>(dialog, joinButton)->click();
        Control<QPushButton>(dialog, IDOK)->click();
        return true;
    };
}

// The graph settings sheet's answer: the reference level typed in, OK.
ModalAnswers::Answer GraphRefLevel(const char* level)
{
    return [level](QDialog& dialog)
    {
        auto* sheet = dynamic_cast<CGraphSettingsDlg*>(&dialog);
        if (!sheet)
            return false;
        sheet->SetActivePage(0);
        Control<QLineEdit>(sheet->GetSettingsPage(), CGraphPageSettings::IDC_REF_LEVEL)
            ->setText(level);
        Control<QPushButton>(dialog, IDOK)->click();
        return true;
    };
}

// The name dialog's answer: the name typed in, OK.
ModalAnswers::Answer NewName(const char* name)
{
    return [name](QDialog& dialog)
    {
        if (!dynamic_cast<CNameDlg*>(&dialog))
            return false;
        Control<QLineEdit>(dialog, CNameDlg::IDC_NAME)->setText(name);
        Control<QPushButton>(dialog, IDOK)->click();
        return true;
    };
}

// The sweep sheet's answer: 30 to 100 MHz, Run.
bool bSweepNarrowBand(QDialog& dialog)
{
    auto* sheet = dynamic_cast<CSweepDlg2*>(&dialog);
    if (!sheet)
        return false;
    CSweepPageRange& range = sheet->GetRangePage();
    Control<QLineEdit>(range, CSweepPageRange::IDC_START)->setText("30");
    range.OnKillFocusStart();
    Control<QLineEdit>(range, CSweepPageRange::IDC_STOP)->setText("100");
    range.OnKillFocusStop();
    Control<QPushButton>(dialog, IDOK)->click();
    return true;
}

// The measure sheet's answer: OK, which measures the listed signals.
bool bMeasureListed(QDialog& dialog)
{
    if (!dynamic_cast<CMeasureDlg*>(&dialog))
        return false;
    Control<QPushButton>(dialog, IDOK)->click();
    return true;
}
} // namespace

class ClosingQuestionTest : public MainFrameCommandsFixture
{
protected:
    void SetUp() override
    {
        MainFrameCommandsFixture::SetUp();
        // The lab's test: its limit line, a band on its sweep, a second
        // path, the receiver's trace and a signal at the receiver's marker.
        auto* lines = new CTestResourceFolder;
        lines->SetName("Limit Lines");
        Test().SetLimitLines(lines);
        auto* line = new CLimitLine("Class B", "B", INTERPOLATION_LOG, INTERPOLATION_LINEAR,
                                    FREQ_MHZ, AMP_DBM, 6);
        line->Insert(CSegment(30, -50.0f, 1000, -50.0f));
        Test().Insert(line);
        simulated_sweep::AddBand(*m_parts.pSweep, 30e6, 300e6);
        auto* second = new CSignalPath;
        second->SetName("Path 2");
        second->SetType(368);
        const_cast<CTreeNode*>(Test().pGetPaths())->AddSubNode(second);
        Frame().FillActivePathCombo();
        ReadReceiverTrace("Scan");
        ASSERT_TRUE(Test().GetReceiverMarker());
        // From here on the program's own dialogs show, answered as a user
        // would.
        Frame().SetMainDialogs(nullptr);
        Frame().show();
        m_files.m_files = {File("Lab.tdb")};
        ASSERT_TRUE(Frame().OnCommand(CTestFileCommands::ID_TEST_SAVE_AS));
        ASSERT_EQ(Frame().sGetTestFilePath().str(), File("Lab.tdb"));
    }

    std::string File(const char* name) const { return (m_folder.Path() / name).string(); }
    // Selects the list's first row, as a click on its header does.
    CSignalListView& SelectFirstRow()
    {
        CSignalListView& list = *SettledList();
        list.clearSelection();
        list.selectionModel()->select(list.Grid().index(0, 0),
                                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
        return list;
    }
    // Selects the list's first row and strokes key on the list.
    void StrokeOnFirstRow(int key)
    {
        CSignalListView& list = SelectFirstRow();
        for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease})
        {
            QKeyEvent event(type, key, Qt::NoModifier);
            QApplication::sendEvent(&list, &event);
        }
    }
    // Types text into the list's first cell (the frequency) and commits it.
    void TypeIntoFirstCell(const QString& text)
    {
        CSignalListView& list = *SettledList();
        const QModelIndex at = list.Grid().index(0, 0);
        list.setCurrentIndex(at);
        list.edit(at);
        auto* editor = qobject_cast<QLineEdit*>(list.pGetEditor());
        ASSERT_NE(editor, nullptr);
        editor->setText(text);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(editor, &press);
        // The delegate commits and closes the editor from the event loop.
        QApplication::processEvents();
    }

    // The main graph active, its data cursor on a point of the named trace,
    // as a click on the trace leaves it.
    void CursorOnTrace(const char* name)
    {
        const CCompositeTrace* trace = Test().pGetCompositeTrace(name);
        ASSERT_NE(trace, nullptr) << name;
        CGraph& graph = Graph().GetMainGraph();
        int subset = -1;
        ASSERT_TRUE(Graph().LocateSubsetInfo(trace, GraphView::SUBSET_TRACE, &subset)) << name;
        Graph().OnCommand(GRAPH_NOTIFY_ACTIVATE, graph.pGetWindow());
        graph.SetInt(GRAPH_PROP_CURSOR_SUBSET, subset);
        graph.SetInt(GRAPH_PROP_CURSOR_POINT, 40);
    }
    // Right-clicks the main graph and chooses the command from its menu.
    void ChooseOnGraph(unsigned int nCommand)
    {
        QWidget& window = *Graph().GetMainGraph().pGetWindow();
        EXPECT_TRUE(context_menu::bChoose(window, window.rect().center(), nCommand))
            << "not offered: " << nCommand;
    }
    // Selects the list's first row, right-clicks it and chooses the command
    // from its menu.
    void ChooseOnFirstRow(unsigned int nCommand)
    {
        CSignalListView& list = SelectFirstRow();
        const QPoint at = list.visualRect(list.Grid().index(0, 0)).center();
        EXPECT_TRUE(context_menu::bChoose(*list.viewport(), at, nCommand))
            << "not offered: " << nCommand;
    }
    // Saves the test, which then is not modified.
    void Save()
    {
        ASSERT_TRUE(Frame().OnCommand(CTestFileCommands::ID_TEST_SAVE));
        ASSERT_FALSE(Frame().bIsTestModified()) << "saved";
    }

    // Closes the window with its question answered Cancel, which keeps it:
    // the messages closing showed.
    std::vector<unsigned int> ClosingAsks()
    {
        const size_t shown = m_messages.GetIds().size();
        m_messages.AnswerBox(IDCANCEL);
        EXPECT_FALSE(Frame().close());
        const std::vector<unsigned int> ids = m_messages.GetIds();
        return std::vector<unsigned int>(ids.begin() + static_cast<long>(shown), ids.end());
    }
    // Whether a run started and ended; delivers the window's messages while
    // it runs.
    bool bRunEnds() { return run_ends::bRunEnds(Frame(), Test()); }

    ScriptedFileDialogs m_files;
    ModalAnswers m_answers;
};

// Each command on the saved lab's test: before it closing would ask
// nothing; after it the window's closing asks 4824 (Cancel keeps the
// window), and Save makes the test unmodified again for the next one.
TEST_F(ClosingQuestionTest, EveryCommandThatChangesTheTestHasClosingAsk)
{
    struct Case
    {
        const char* name;
        std::function<void()> act;
    };
    const auto command = [this](unsigned int nId)
    { return [this, nId] { Frame().OnCommand(nId); }; };
    const auto receiverTrace = [this](const char* name, int joinButton)
    {
        return [this, name, joinButton]
        {
            m_answers.Expect("trace props", TraceProps(name, joinButton));
            Frame().OnCommand(ID_GET_RECEIVER_TRACE);
        };
    };
    const Case cases[] = {
        {"Get Receiver Trace replacing the test's trace",
         receiverTrace("Scan", CTracePropsDlg::IDC_REPLACE)},
        {"Get Receiver Trace merged into the test's trace",
         receiverTrace("Scan", CTracePropsDlg::IDC_MAX_HOLD)},
        {"Get Receiver Trace as a new trace", receiverTrace("Fresh", CTracePropsDlg::IDC_REPLACE)},
        {"the receiver's marker into the list", command(ID_RECEIVER_MARKER)},
        {"Insert Signals",
         [this]
         {
             m_answers.Expect(
                 "insert signals",
                 [](QDialog& dialog)
                 {
                     if (!dynamic_cast<CInsertSignalsDlg*>(&dialog))
                         return false;
                     Control<QCheckBox>(dialog, CInsertSignalsDlg::IDC_NARROWBAND)
                         ->setChecked(true);
                     Control<QLineEdit>(dialog, CInsertSignalsDlg::IDC_FUNDAMENTAL)->setText("100");
                     Control<QPushButton>(dialog, CInsertSignalsDlg::IDC_INSERT)->click();
                     return true;
                 });
             Frame().OnCommand(ID_INSERT_SIGNALS);
         }},
        {"Trace Math making a max hold trace",
         [this]
         {
             m_answers.Expect(
                 "trace math",
                 [](QDialog& dialog)
                 {
                     auto* math = dynamic_cast<CTraceMathDlg*>(&dialog);
                     if (!math || !math->pGetView())
                         return false;
                     CTraceMathView& view = *math->pGetView();
                     Control<QCheckBox>(view, CTraceMathView::IDC_CREATE_MAX)->click();
                     Control<QLineEdit>(view, CTraceMathView::IDC_MAX_NAME)->setText("Top");
                     auto* traces = Control<QListWidget>(view, CTraceMathView::IDC_HOLD_TRACES);
                     for (QListWidgetItem* item : traces->findItems("Scan", Qt::MatchExactly))
                         item->setCheckState(Qt::Checked);
                     math->OnOK();
                     return true;
                 });
             Frame().OnCommand(CMainFrame::ID_TRACE_MATH);
         }},
        {"Import Traces",
         [this]
         {
             m_files.m_files = {File("Lab.tdb")};
             Frame().OnCommand(CTestFileCommands::ID_IMPORT_TRACES);
         }},
        {"Import Signal List",
         [this]
         {
             m_files.m_files = {File("Signals.txt"), File("Signals.txt")};
             Frame().OnCommand(COutputCommands::ID_EXPORT_SIGNAL_LIST);
             ASSERT_FALSE(Frame().bIsTestModified()) << "the export changes nothing";
             Frame().OnCommand(COutputCommands::ID_IMPORT_SIGNAL_LIST);
         }},
        {"Graph Settings",
         [this]
         {
             m_answers.Expect("graph settings", GraphRefLevel("-13"));
             Frame().OnCommand(ID_GRAPH_SETTINGS);
         }},
        {"List Settings",
         [this]
         {
             m_answers.Expect("list settings", [](QDialog& dialog)
                              { return list_settings_answer::bShowTopSignals(dialog, "7"); });
             Frame().OnCommand(ID_LIST_SETTINGS);
         }},
        {"Tune switched on",
         [this]
         {
             Frame().SetTuneCheck(true);
             Frame().OnCommand(CMainFrame::IDC_TUNE);
         }},
        {"another active path chosen",
         [this]
         {
             CFlatComboBox& combo = *Frame().pGetActivePathCombo();
             combo.setCurrentIndex(combo.findText("Path 2"));
             Frame().OnCommand(CMainFrame::IDC_ACTIVE_PATH);
         }},
        {"a signal's frequency typed into the list", [this] { TypeIntoFirstCell("123.5"); }},
        {"a signal inserted in the list (Insert)", [this] { StrokeOnFirstRow(Qt::Key_Insert); }},
        {"a signal deleted from the list (Delete)", [this] { StrokeOnFirstRow(Qt::Key_Delete); }},
        {"Undo of a deletion saved before",
         [this]
         {
             StrokeOnFirstRow(Qt::Key_Delete);
             ASSERT_TRUE(Frame().OnCommand(CTestFileCommands::ID_TEST_SAVE));
             ASSERT_FALSE(Frame().bIsTestModified()) << "saved";
             Frame().OnCommand(ID_UNDO);
         }},
        {"Add Signal to List from the graph's menu",
         [this]
         {
             CursorOnTrace("Scan");
             ChooseOnGraph(GraphView::ID_ADD_SIGNAL_TO_LIST);
         }},
        {"Rename Trace from the graph's menu",
         [this]
         {
             CursorOnTrace("Fresh");
             m_answers.Expect("trace name", NewName("Renamed"));
             ChooseOnGraph(GraphView::ID_RENAME_TRACE);
             EXPECT_NE(Test().pGetCompositeTrace("Renamed"), nullptr);
         }},
        {"Delete Trace from the graph's menu",
         [this]
         {
             CursorOnTrace("Renamed");
             ChooseOnGraph(GraphView::ID_DELETE_TRACE);
             EXPECT_EQ(Test().pGetCompositeTrace("Renamed"), nullptr);
         }},
        {"Graph Settings from the graph's menu",
         [this]
         {
             m_answers.Expect("graph settings", GraphRefLevel("-17"));
             ChooseOnGraph(ID_GRAPH_SETTINGS);
         }},
        {"Re-sweep from the graph's menu, again with the same settings",
         [this]
         {
             // The second sweep stores nothing new in the sheet: only what
             // it measured changes the test.
             for (int run = 0; run < 2; ++run)
             {
                 Save();
                 m_answers.Expect("sweep sheet", bSweepNarrowBand);
                 ChooseOnGraph(GraphView::ID_RESWEEP);
                 ASSERT_TRUE(bRunEnds());
             }
         }},
        {"Save to Ambient List from the list's menu",
         [this] { ChooseOnFirstRow(CSignalListView::ID_SAVE_TO_AMBIENT); }},
        {"Remove from Ambient List from the list's menu",
         [this]
         {
             ChooseOnFirstRow(CSignalListView::ID_SAVE_TO_AMBIENT);
             Save();
             ChooseOnFirstRow(CSignalListView::ID_REMOVE_FROM_AMBIENT);
         }},
        {"Delete from the list's menu", [this] { ChooseOnFirstRow(ID_EDIT_DELETE); }},
        {"Remeasure from the list's menu",
         [this]
         {
             m_answers.Expect("measure sheet", bMeasureListed);
             ChooseOnFirstRow(CSignalListView::ID_LIST_REMEASURE);
             ASSERT_TRUE(bRunEnds());
         }},
        {"List Settings from the list's menu",
         [this]
         {
             m_answers.Expect("list settings", [](QDialog& dialog)
                              { return list_settings_answer::bShowTopSignals(dialog, "9"); });
             ChooseOnFirstRow(ID_LIST_SETTINGS);
         }},
        {"Run Test Sequence again: a sweep into the test's trace",
         [this]
         {
             // The first run also makes the sequence the run selection.
             for (int run = 0; run < 2; ++run)
             {
                 ASSERT_TRUE(Frame().OnCommand(CTestFileCommands::ID_TEST_SAVE));
                 ASSERT_FALSE(Frame().bIsTestModified()) << "saved";
                 Calls();
                 Frame().OnCommand(CMainFrame::ID_RUN_TEST_SEQUENCE);
                 ASSERT_TRUE(bRunEnds());
                 const std::vector<std::string> calls = Calls();
                 ASSERT_NE(std::find(calls.begin(), calls.end(), "GetTrace"), calls.end())
                     << "the sweep read the receiver's trace";
             }
         }},
        {"Clear Test Data",
         [this]
         {
             m_messages.AnswerBox(IDOK);
             Frame().OnCommand(ID_CLEAR_TEST_DATA);
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Frame().OnCommand(CTestFileCommands::ID_TEST_SAVE));
        ASSERT_FALSE(Frame().bIsTestModified()) << "saved";
        c.act();
        EXPECT_EQ(m_answers.nPending(), 0u);
        EXPECT_TRUE(m_answers.GetUnexpected().empty())
            << ::testing::PrintToString(m_answers.GetUnexpected());
        // Closing a test that is not modified would close the window.
        const bool modified = Frame().bIsTestModified();
        EXPECT_TRUE(modified) << "the test is not marked modified";
        if (!modified)
            continue;
        EXPECT_EQ(ClosingAsks(), std::vector<unsigned int>{IDS_SAVE_CHANGES});
    }
}

// Commands that leave what a Save writes as it was leave the saved test
// unmodified, so closing would ask nothing: the options sheet closed with OK
// without a change, the receiver trace's dialog cancelled, an export, the
// copies and prints of the graph's and the list's menus. So does the graph
// menu's Zoom Out, which changes the view only: the zoom the graph shows goes
// into the file with the next Save, as the view's state, without a question.
TEST_F(ClosingQuestionTest, ACommandThatChangesNothingLeavesTheTestUnmodified)
{
    // Prints go to files: the machine has no printer.
    const PrintMachine machine(false);
    const struct
    {
        const char* name;
        std::function<void()> act;
    } cases[] = {
        {"Options, OK without a change",
         [this]
         {
             m_answers.Expect("options",
                              [](QDialog& dialog)
                              {
                                  dialog.accept();
                                  return true;
                              });
             Frame().OnCommand(ID_OPTIONS);
         }},
        {"Graph Settings, OK without a change, over numbers the sheet shows rounded",
         [this]
         {
             // As a test an older build stored opens: in the program's
             // units, a reference level past a float's range.
             auto* process =
                 dynamic_cast<CGraphSettingsProcess*>(Test().pGetInteractiveGraphProcess());
             ASSERT_NE(process, nullptr);
             CGraphSettings& stored = process->GetGraphSettings();
             stored.m_nFreqUnit = eGetAppFreqUnit();
             stored.m_nAmpUnit = eGetAppAmpUnit();
             stored.m_dStartFreq = 73.3;
             stored.m_dStopFreq = 999.999999;
             stored.m_dRefLevel = 1e308;
             Graph().SetGraphSettings(stored);
             ASSERT_TRUE(Frame().OnCommand(CTestFileCommands::ID_TEST_SAVE));
             m_answers.Expect("graph settings",
                              [](QDialog& dialog)
                              {
                                  Control<QPushButton>(dialog, IDOK)->click();
                                  return true;
                              });
             Frame().OnCommand(ID_GRAPH_SETTINGS);
             EXPECT_EQ(stored.m_dStartFreq, 73.3);
             EXPECT_EQ(stored.m_dStopFreq, 999.999999);
             EXPECT_EQ(stored.m_dRefLevel, 1e308);
         }},
        {"Get Receiver Trace cancelled",
         [this]
         {
             m_answers.Expect("trace props",
                              [](QDialog& dialog)
                              {
                                  dialog.reject();
                                  return true;
                              });
             Frame().OnCommand(ID_GET_RECEIVER_TRACE);
         }},
        {"Export Signal List",
         [this]
         {
             m_files.m_files = {File("Exported.txt")};
             Frame().OnCommand(COutputCommands::ID_EXPORT_SIGNAL_LIST);
         }},
        {"Zoom Out from the graph's menu after a zoom",
         [this]
         {
             Graph().GraphZoomingIn(Graph().SystemToGraphFreqUnit(50e6),
                                    Graph().SystemToGraphFreqUnit(100e6));
             ASSERT_TRUE(Graph().bInZoom());
             ChooseOnGraph(GraphView::ID_ZOOM_OUT);
             EXPECT_FALSE(Graph().bInZoom());
         }},
        {"Copy from the graph's menu", [this] { ChooseOnGraph(GraphView::ID_COPY_GRAPH); }},
        {"Print from the graph's menu", [this] { ChooseOnGraph(GraphView::ID_PRINT_GRAPH); }},
        {"Copy from the list's menu", [this] { ChooseOnFirstRow(ID_EDIT_COPY); }},
        {"Print List from the list's menu",
         [this] { ChooseOnFirstRow(CSignalListView::ID_PRINT_LIST); }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        c.act();
        EXPECT_EQ(m_answers.nPending(), 0u);
        EXPECT_TRUE(m_answers.GetUnexpected().empty())
            << ::testing::PrintToString(m_answers.GetUnexpected());
        EXPECT_FALSE(Frame().bIsTestModified());
        // A row that fails leaves the next one a saved test all the same.
        ASSERT_TRUE(Frame().OnCommand(CTestFileCommands::ID_TEST_SAVE));
    }
    EXPECT_EQ(machine.DocumentNames().size(), 2u) << "the graph and the list printed";
}

// A run paused at its prompt, answered in the same batch of window events as
// Save while another program reads the file: the save holds the run in its
// pause until it has marked the test, so what the run measures then is a
// change after the save, which leaves the test modified, and closing asks.
TEST_F(ClosingQuestionTest, ARunAnsweredDuringASavesWaitLeavesItsMeasurementToAsk)
{
    using Prompt = CSignalMeasurementPromptDlg;
    auto* measure = new CMeasureProcess;
    measure->SetName("Measure");
    measure->SetPromptBeforeMeasure(true);
    measure->SetPromptMessage("Connect the probe");
    m_parts.pSequence->AddSubNode(measure);
    auto* band = new CBand;
    band->SetName("Band 1");
    measure->AddSubNode(band);
    band->SetStartFreq(30e6);
    band->SetStopFreq(200e6);
    band->SetPath("Path 1");
    for (unsigned int i = 0; i < 3; ++i)
        band->SetReceiverStateEnabled(i, i == 0);
    constexpr float SAVED_AMP = -40.0f;
    CSignal* signal = Test().Insert(new CSignal(50e6, SAVED_AMP));
    measure->SetSignals({signal});
    ASSERT_TRUE(Frame().OnCommand(CTestFileCommands::ID_TEST_SAVE));
    ASSERT_FALSE(Frame().bIsTestModified()) << "saved";

    const auto deliverUntil = [](const std::function<bool()>& condition)
    {
        const auto queue = CMessageQueue::Current();
        return bEventually(
            [&]
            {
                queue->DeliverPending();
                QApplication::processEvents();
                return condition();
            },
            std::chrono::seconds(60));
    };
    // The prompt once its buttons take an answer (the worker has paused).
    const auto answerable = []() -> QPushButton*
    {
        for (QWidget* window : QApplication::topLevelWidgets())
            if (auto* prompt = dynamic_cast<Prompt*>(window); prompt && prompt->isVisible())
                if (auto* button = ui_test::pFindControl<QPushButton>(prompt, Prompt::IDC_MEASURE);
                    button && button->isEnabled())
                    return button;
        return nullptr;
    };
    Frame().OnCommand(CMainFrame::ID_RUN_TEST_SEQUENCE);
    QPushButton* measureButton = nullptr;
    ASSERT_TRUE(deliverUntil([&] { return (measureButton = answerable()) != nullptr; }));

    // Another program reads the file until the save's wait shows, by when
    // the prompt's answer has come; the run, held in its pause, measures
    // nothing while the save waits (given the time a measurement takes).
    std::optional<HeldRead> reader;
    reader.emplace(File("Lab.tdb"));
    m_answers.Expect("reader wait",
                     [&](QDialog& dialog)
                     {
                         if (dialog.objectName() != "ReaderWait")
                             return false;
                         EXPECT_EQ(answerable(), nullptr) << "the prompt was answered";
                         EXPECT_FALSE(bEventually(
                             [&]
                             {
                                 CMessageQueue::Current()->DeliverPending();
                                 return signal->fGetPeakAmp() != SAVED_AMP;
                             },
                             std::chrono::seconds(2)))
                             << "the run measured while the save waited";
                         reader.reset();
                         return true;
                     });
    bool saved = false;
    QTimer::singleShot(0, &Frame(),
                       [&] { saved = Frame().OnCommand(CTestFileCommands::ID_TEST_SAVE); });
    QTimer::singleShot(0, measureButton, &QPushButton::click);
    ASSERT_TRUE(deliverUntil([&] { return m_answers.nPending() == 0u && !reader; }));
    ASSERT_TRUE(bRunEnds());
    EXPECT_TRUE(saved);
    EXPECT_TRUE(m_answers.GetUnexpected().empty())
        << ::testing::PrintToString(m_answers.GetUnexpected());

    // The run measured the signal after the save: the test holds what the
    // file does not, and says so.
    EXPECT_NE(signal->fGetPeakAmp(), SAVED_AMP);
    EXPECT_TRUE(Frame().bIsTestModified());
    EXPECT_EQ(ClosingAsks(), std::vector<unsigned int>{IDS_SAVE_CHANGES});
}
