// The edits of a test that a user can reach while a run of it is idle,
// running, paused or has ended with an error, over a real test on the
// simulated receiver: the main window's commands, the setup tree's commands
// on the test's sequence and its bands, the store of a step's property
// view, the graph's commands on a trace and the options sheet's library
// Browse. Each either does its edit, refuses it with 3526 "The test is
// already running." or is greyed; a refused or greyed edit changes nothing.
// A run whose step the tree tries to delete goes on unharmed.

#include "RunStates.h"
#include "mainapp/IFileDialogs.h"
#include "mainapp/OutputCommands.h"
#include "mainapp/TestFileCommands.h"
#include "ordovan/Band.h"
#include "ordovan/CompositeTrace.h"
#include "ordovan/Sequence.h"
#include "ordovan/Signal.h"
#include "ordovan/SignalList.h"
#include "ordovan/UndoManager.h"
#include "platform/MessageQueue.h"
#include "processes/rangor/CompositeSweepProcess.h"
#include "support/ReceiverState.h"
#include "support/Trace.h"
#include "testsupport/ChildProcess.h"
#include "testsupport/FlatTrace.h"
#include "testsupport/MainFrameCommandsFixture.h"
#include "testsupport/ModalAnswers.h"
#include "units/NoValueMarks.h"
#include "vistal/DefaultTrees.h"
#include "vistal/ViewClasses.h"
#include "vistal/ui/graph/CompositeTraceView.h"
#include "vistal/ui/options/OptionsPageDirectories.h"
#include "vistal/ui/setup/SetupChooser.h"
#include "vistal/ui/setup/TestSetupTreeView.h"
#include "vistal/ui/setup/TestSetupView.h"
#include "vistal/ui/setup/TreeNodeCtrl.h"
#include "vistal/ui/sweep/CompositeSweepProcessView.h"
#include "widgery/ui/QtText.h"

#include <QApplication>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
using Log = std::vector<std::string>;
using Ctrl = CTreeNodeCtrl;
// The main window's Options command.
constexpr unsigned int ID_OPTIONS = 32810;
// The trace name dialog's edit.
constexpr int IDC_TRACE_NAME = 1004;

// Records every file dialog and cancels it.
class CancellingFileDialogs : public IFileDialogs
{
public:
    explicit CancellingFileDialogs(Log& log) : m_log(log) { InstallFileDialogs(this); }
    ~CancellingFileDialogs() override { InstallFileDialogs(nullptr); }
    bool bAskFile(const FILE_DIALOG& dialog, CString&) override
    {
        m_log.push_back("file " + dialog.sDefExt.str());
        return false;
    }
    bool bAskPrinter(QPrinter&) override { return false; }
    bool bAskPageSetup(QPrinter&, QWidget*) override { return false; }
    bool bSelectStrings(QWidget*, const CString&, const CString&, std::vector<CString>&,
                        std::vector<bool>*) override
    {
        return false;
    }

private:
    Log& m_log;
};

// Records every question for a setup and chooses none.
class CancellingChooser : public ISetupChooser
{
public:
    explicit CancellingChooser(Log& log) : m_log(log) { setup_chooser::Install(this); }
    ~CancellingChooser() override { setup_chooser::Install(nullptr); }
    CTestSetup* pShowNew(CTreeNode*, CString&) override
    {
        m_log.push_back("choose new");
        return nullptr;
    }
    CTestSetup* pShowSave(CTreeNode*, CString&) override
    {
        m_log.push_back("choose save");
        return nullptr;
    }
    void ShowManage(CTreeNode*, CString&) override { m_log.push_back("manage"); }

private:
    Log& m_log;
};

enum ANSWER
{
    DONE,    // the edit is made (or its dialog is shown)
    REFUSED, // 3526, nothing changed
    GREYED   // the command or the pane is greyed; reached anyway it changes nothing
};
const char* const ANSWER_NAMES[] = {"done", "refused", "greyed"};

// The simulated seconds take real seconds, so a sweep of the first step
// goes on until it is stopped.
class EditGateTest : public MainFrameCommandsFixture
{
protected:
    EditGateTest() { m_simulatorIni = "[Simulator]\nTime Scale=1\n"; }

    void SetUp() override
    {
        MainFrameCommandsFixture::SetUp();
        if (HasFatalFailure())
            return;
        // The simulated receiver has no front panel to be handed back to.
        m_parts.pReceiver->SetModel("ZR-Simulator");
        List()->AttachTest(&Test());
        m_tree.show();
    }
    void TearDown() override
    {
        m_tree.Display(nullptr, 0);
        MainFrameCommandsFixture::TearDown();
    }

    // A sequence as the program makes it (its prototypes and capabilities),
    // with the sweeps "Sweep A" (30 MHz to 1 GHz, slow) and "Sweep B",
    // one band each; the list shows three signals; a deleted tree node and,
    // above it, a deleted signal wait on the undo stack; the tree shows the
    // sequence; the graph shows the trace "Kept" alone.
    void BuildTest()
    {
        m_tree.Display(nullptr, 0);
        Graph().HideAllTraces();
        Graph().RefreshTraces();
        while (Test().bDeleteCompositeTrace("Kept"))
            ;
        const std::unique_ptr<CSession> defaults(pCreateDefaultTestSetup());
        Test().SetSequence(static_cast<CSequence*>(defaults->pGetSequence()->pClone()));
        m_pSweepA = AddSweep("Sweep A", 30e6, 1000e6);
        m_pSweepB = AddSweep("Sweep B", 30e6, 40e6);
        std::vector<CSignal*> all;
        Test().pGetSignalList()->GetSignalList(nullptr, all);
        Test().Delete(all);
        for (double freq : {50e6, 100e6, 200e6, 300e6})
            Test().Insert(new CSignal(freq, 10.0f));
        Test().pGetUndoMgr()->ClearStack();
        Test().pGetUndoMgr()->Push(UNDO_TREE_NODES, CUndoManager::sMakeTreeNodesInfo("Root", 0),
                                   std::vector<CPersists*>{new CTreeNode()});
        Test().pGetSignalList()->GetSignalList(nullptr, all);
        Test().Delete(all.back());
        AddKeptTrace();
        List()->AttachTest(&Test());
        m_tree.Display(Test().pGetSequence(), 1);
        Boxes();
    }
    CCompositeSweepProcess* AddSweep(const char* name, double start, double stop)
    {
        CSequence& sequence = *Test().pGetSequence();
        NODEPOS pos;
        CTreeNode* proto = sequence.pGetFirstProtoSubNode(pos);
        while (proto && !dynamic_cast<CCompositeSweepProcess*>(proto))
            proto = sequence.pGetNextProtoSubNode(pos);
        auto* sweep = static_cast<CCompositeSweepProcess*>(proto->pClone());
        sweep->SetDefaultProto(false);
        sweep->SetName(name);
        sweep->SetOutputTraceName(name);
        sweep->SetViewRTClass(VIEW_CLASS(CCompositeSweepProcessView));
        sequence.AddSubNode(sweep);
        simulated_sweep::AddBand(*sweep, start, stop);
        return sweep;
    }
    // The trace "Kept", flat at -50 dBm from 100 to 900 MHz, on the graph.
    void AddKeptTrace()
    {
        m_pKept = Test().Insert(pNewFlatTrace("Kept", 0x008000));
        Graph().ShowTrace(m_pKept);
        Graph().RefreshTraces();
    }
    // The main graph active, its data cursor on the kept trace.
    void CursorOnKept()
    {
        CGraph& graph = Graph().GetMainGraph();
        int subset = -1;
        Graph().LocateSubsetInfo(m_pKept, CCompositeTraceView::SUBSET_TRACE, &subset);
        Graph().OnCommand(GRAPH_NOTIFY_ACTIVATE, graph.pGetWindow());
        graph.SetInt(GRAPH_PROP_CURSOR_SUBSET, subset);
        graph.SetInt(GRAPH_PROP_CURSOR_POINT, 40);
    }
    bool bGraphGreyed(UINT command)
    {
        CursorOnKept();
        CCmdUI cmd;
        cmd.nID = command;
        cmd.bEnabled = true;
        Graph().bOnUpdateCommand(cmd);
        return !cmd.bEnabled;
    }
    // The user double-clicks the kept trace's point at 500 MHz.
    void DoubleClickKept()
    {
        Frame().show();
        QApplication::processEvents();
        CursorOnKept();
        CGraph& graph = Graph().GetMainGraph();
        int x = 0;
        int y = 0;
        graph.GraphToPixel(Graph().SystemToGraphFreqUnit(500e6),
                           Graph().SystemToGraphAmpUnit(-50.0f), &x, &y);
        QWidget* window = graph.pGetWindow();
        const QPointF pos(x, y);
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                                  QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease})
        {
            const bool up = type == QEvent::MouseButtonRelease;
            QMouseEvent event(type, pos, window->mapToGlobal(pos), Qt::LeftButton,
                              up ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(window, &event);
        }
    }
    // The graph's Rename Trace on the kept trace, the name dialog answered.
    void RenameKept(const char* name)
    {
        CursorOnKept();
        ModalAnswers answers;
        answers.Expect("trace name",
                       [name](QDialog& dialog)
                       {
                           auto* edit =
                               dialog.findChild<QLineEdit*>(QString::number(IDC_TRACE_NAME));
                           auto* ok = dialog.findChild<QPushButton*>(QString::number(IDOK));
                           if (!edit || !ok)
                               return false;
                           edit->setText(name);
                           ok->click();
                           return true;
                       });
        Graph().bOnCommand(CCompositeTraceView::ID_RENAME_TRACE);
    }
    // The options sheet's Browse of the resource database, answered with
    // another file.
    void BrowseOtherLibrary()
    {
        COptionsPageDirectories page;
        page.m_sResourceFile = m_app->m_options.m_sResourceFile;
        page.UpdateData(false);
        const QString other = QString::fromStdString((m_folder.Path() / "Other.rdb").string());
        ModalAnswers answers;
        answers.Expect("library",
                       [other](QDialog& dialog)
                       {
                           // Typed into the name box: a name the dialog
                           // selects is not shown there while the box has
                           // the focus, and the dialog would take the old
                           // name instead.
                           auto* files = qobject_cast<QFileDialog*>(&dialog);
                           auto* name =
                               files ? files->findChild<QLineEdit*>("fileNameEdit") : nullptr;
                           if (!name)
                               return false;
                           name->setText(other);
                           dialog.accept();
                           return !dialog.isVisible();
                       });
        page.OnBrowseResourceFile();
    }
    static CBand* pBandOf(CTreeNode* step)
    {
        NODEPOS pos;
        return dynamic_cast<CBand*>(step->pGetFirstSubNode(pos));
    }
    // The index under New of the first default prototype of node.
    static UINT nNewId(CTreeNode* node)
    {
        NODEPOS pos;
        UINT index = 0;
        for (CTreeNode* proto = node->pGetFirstProtoSubNode(pos); proto;
             proto = node->pGetNextProtoSubNode(pos), ++index)
            if (proto->bIsDefaultProto())
                return Ctrl::ID_NEW_FIRST + index;
        return 0;
    }

    // Delivers the window's messages until the condition holds.
    bool bDeliverUntil(const std::function<bool()>& condition)
    {
        const auto queue = CMessageQueue::Current();
        return bEventually(
            [&]
            {
                queue->DeliverPending();
                QCoreApplication::processEvents();
                return condition();
            },
            std::chrono::seconds(60));
    }
    // Delivers the window's messages and the events posted so far.
    void Deliver()
    {
        CMessageQueue::Current()->DeliverPending();
        QCoreApplication::processEvents();
        // The list view has followed the notices taken (its pass waits out a
        // frame after a paint).
        SettledList();
    }
    bool bRunEnded()
    {
        return bDeliverUntil(
            [this] {
                return !Test().pGetSequence()->bIsRunning() &&
                       Frame().nGetRunState() == CMainFrame::RUN_IDLE;
            });
    }
    // Brings a fresh test into the run state.
    void Enter(RUN run)
    {
        BuildTest();
        CSequence& sequence = *Test().pGetSequence();
        if (run == ENDED_WITH_ERROR)
            pBandOf(m_pSweepA)->SetPath("Nowhere");
        if (run != IDLE)
        {
            ASSERT_TRUE(Frame().OnCommand(CMainFrame::ID_RUN_TEST_SEQUENCE));
        }
        // The pause is asked at once: the worker takes it before its first
        // sweep, which lasts long.
        if (run == PAUSED)
            Frame().OnCommand(CMainFrame::ID_TEST_PAUSE);
        if (run == RUNNING)
        {
            ASSERT_TRUE(bDeliverUntil(
                [this] { return Frame().nGetRunState() == CMainFrame::RUN_RUNNING; }));
        }
        if (run == PAUSED)
        {
            ASSERT_TRUE(bDeliverUntil(
                [&] {
                    return sequence.bIsPaused() && Frame().nGetRunState() == CMainFrame::RUN_PAUSED;
                }));
        }
        if (run == ENDED_WITH_ERROR)
        {
            ASSERT_TRUE(bRunEnded());
            // The failure's own message.
            EXPECT_FALSE(Boxes().empty());
        }
        ASSERT_EQ(sequence.bIsRunning(), run == RUNNING || run == PAUSED);
    }
    void Leave()
    {
        Frame().OnCommand(CMainFrame::ID_TEST_STOP);
        ASSERT_TRUE(bRunEnded());
        Boxes();
    }

    // What a user sees of the test and of the dialogs asked.
    std::string Activity()
    {
        std::string text;
        std::function<void(CTreeNode*, int)> walk = [&](CTreeNode* node, int depth)
        {
            text += std::string(depth, ' ') + node->sGetName().str() +
                    (node->bIsEnabled() ? "" : " (off)");
            if (auto* step = dynamic_cast<CMeasurementProcess*>(node))
                text += " [" + step->sGetDescription().str() + "]";
            text += "\n";
            NODEPOS pos;
            for (CTreeNode* sub = node->pGetFirstSubNode(pos); sub;
                 sub = node->pGetNextSubNode(pos))
                walk(sub, depth + 1);
        };
        walk(Test().pGetSequence(), 0);
        std::vector<CSignal*> signals;
        Test().pGetSignalList()->GetSignalList(nullptr, signals);
        for (const CSignal* signal : signals)
            text += std::to_string(signal->dGetFreq()) + " ";
        text += Test().bHoldsTrace(m_pKept) ? "trace " + m_pKept->sGetName().str() : "no trace";
        text += "\n";
        text += "signals " + std::to_string(signals.size()) + ", rows " +
                std::to_string(List()->GetShownSignals().size()) + ", undo " +
                std::to_string(Test().pGetUndoMgr()->nGetStackSize()) + "\n";
        for (const Log* log : {&m_dialogs.m_log, &m_log})
            for (const std::string& entry : *log)
                text += entry + "\n";
        if (m_tree.viewport()->findChild<QLineEdit*>())
            text += "renaming\n";
        return text;
    }
    bool bGreyed(unsigned int command)
    {
        Frame().UpdateCommandStates();
        return !Frame().GetCommandMap().bIsEnabled(command);
    }
    // The signal list as the user has it: its first row selected, the focus
    // in it.
    void FocusFirstRow()
    {
        Frame().show();
        QApplication::setActiveWindow(&Frame());
        List()->setFocus();
        List()->selectionModel()->clearSelection();
        List()->selectionModel()->select(List()->Grid().index(0, 0),
                                         QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    void TreeCommand(CTreeNode* node, UINT id, int answer = IDOK)
    {
        m_messages.AnswerBox(answer);
        m_tree.SelectNode(node, false, true, true);
        m_tree.OnCommand(id, 0);
    }
    void TreeKey(CTreeNode* node, Qt::Key key, int answer = IDOK)
    {
        m_messages.AnswerBox(answer);
        m_tree.SelectNode(node, false, true, true);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
        QApplication::sendEvent(&m_tree, &release);
    }
    // An open rename is ended without a change.
    void EndRename()
    {
        if (auto* editor = m_tree.viewport()->findChild<QLineEdit*>())
        {
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(editor, &escape);
        }
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // The setup tree's property pane over the sequence, showing the step.
    struct Pane
    {
        CTestSetupView view;
        CTestSetupTreeView& Tree() { return *view.pGetTreeView(); }
        QPlainTextEdit* pNotes()
        {
            return view.findChild<QPlainTextEdit*>(
                QString::number(CCompositeSweepProcessView::IDC_NOTES));
        }
    };
    std::unique_ptr<Pane> pShowStep(CTreeNode* step)
    {
        auto pane = std::make_unique<Pane>();
        pane->view.resize(800, 500);
        pane->Tree().GetTree().Display(Test().pGetSequence(), 1);
        pane->Tree().GetTree().SelectNode(step, false, true, true);
        return pane;
    }

    Ctrl m_tree;
    Log m_log;
    CancellingFileDialogs m_files{m_log};
    CancellingChooser m_chooser{m_log};
    CCompositeSweepProcess* m_pSweepA = nullptr;
    CCompositeSweepProcess* m_pSweepB = nullptr;
    CCompositeTrace* m_pKept = nullptr;
};
} // namespace

// Every edit a user can reach, in each run state: done, refused with 3526
// or greyed; what was refused or greyed left test and dialogs untouched.
// The test is built afresh for each state; the edits run in table order.
TEST_F(EditGateTest, EachEditIsDoneRefusedOrGreyedByTheRunStateAndARefusalChangesNothing)
{
    using Expected = std::array<ANSWER, 4>; // idle, running, paused, ended with an error
    constexpr Expected IDLE_ONLY = {DONE, GREYED, GREYED, DONE};
    constexpr Expected TREE = {DONE, REFUSED, REFUSED, DONE};
    struct Edit
    {
        const char* name;
        Expected expected;
        std::function<bool()> greyed;
        std::function<void()> act;
    };
    const auto command = [this](unsigned int id, int answer = IDOK)
    {
        return std::pair<std::function<bool()>, std::function<void()>>{
            [this, id] { return bGreyed(id); },
            [this, id, answer]
            {
                m_messages.AnswerBox(answer);
                Frame().OnCommand(id);
            }};
    };
    const auto never = [] { return false; };
    const auto edit = [&](const char* name, Expected expected,
                          std::pair<std::function<bool()>, std::function<void()>> how) {
        return Edit{name, expected, how.first, how.second};
    };
    const auto seq = [this] { return static_cast<CTreeNode*>(Test().pGetSequence()); };
    std::unique_ptr<Pane> pane;
    int typedMHz = 70; // a new frequency each time, so that a change shows

    const std::vector<Edit> edits = {
        edit("Insert Signals", {DONE, REFUSED, DONE, DONE}, command(32805)),
        {"Delete signals", IDLE_ONLY, [this] { return bGreyed(32785); },
         [this]
         {
             FocusFirstRow();
             Frame().OnCommand(32785);
         }},
        {"Edit a signal's frequency cell",
         {DONE, REFUSED, DONE, DONE},
         never,
         [&, this]
         {
             List()->Grid().SetValue(1, 1, QString::number(++typedMHz));
             List()->OnEndEditing(1, 1);
         }},
        edit("Undo", IDLE_ONLY, command(32919)),
        {"Add a signal by a double click on the graph",
         {DONE, REFUSED, DONE, DONE},
         never,
         [this] { DoubleClickKept(); }},
        {"Rename Trace on the graph", IDLE_ONLY,
         [this] { return bGraphGreyed(CCompositeTraceView::ID_RENAME_TRACE); },
         [this] { RenameKept("Renamed"); }},
        {"Delete Trace on the graph", IDLE_ONLY,
         [this] { return bGraphGreyed(CCompositeTraceView::ID_DELETE_TRACE); },
         [this]
         {
             CursorOnKept();
             Graph().bOnCommand(CCompositeTraceView::ID_DELETE_TRACE);
         }},
        {"Browse for another library in the options",
         {DONE, GREYED, REFUSED, DONE},
         [this] { return bGreyed(ID_OPTIONS); },
         [this] { BrowseOtherLibrary(); }},
        {"New step", TREE, never, [&, this] { TreeCommand(seq(), nNewId(seq())); }},
        {"New band", TREE, never, [this] { TreeCommand(m_pSweepB, nNewId(m_pSweepB)); }},
        {"Copy and paste a band", TREE, never,
         [this]
         {
             TreeCommand(pBandOf(m_pSweepA), Ctrl::ID_COPY);
             TreeCommand(m_pSweepB, Ctrl::ID_PASTE);
         }},
        {"Duplicate a band", TREE, never,
         [this] { TreeCommand(pBandOf(m_pSweepB), Ctrl::ID_DUPLICATE); }},
        {"Move a step up", TREE, never, [this] { TreeCommand(m_pSweepB, Ctrl::ID_MOVE_UP); }},
        {"Move a step down", TREE, never, [this] { TreeCommand(m_pSweepB, Ctrl::ID_MOVE_DOWN); }},
        {"Disable all", TREE, never, [&, this] { TreeCommand(seq(), Ctrl::ID_DISABLE_ALL); }},
        {"Enable all", TREE, never, [&, this] { TreeCommand(seq(), Ctrl::ID_ENABLE_ALL); }},
        {"Switch a band off (Space)", TREE, never,
         [this] { TreeKey(pBandOf(m_pSweepA), Qt::Key_Space); }},
        {"Rename a step", TREE, never, [this] { TreeCommand(m_pSweepA, Ctrl::ID_RENAME); }},
        {"Delete a band (Delete key)", TREE, never,
         [this] { TreeKey(pBandOf(m_pSweepB), Qt::Key_Delete); }},
        {"Delete the running step with its band", TREE, never,
         [this] { TreeCommand(m_pSweepA, Ctrl::ID_DELETE); }},
        {"Store a step's property view", IDLE_ONLY,
         [&, this]
         {
             pane = pShowStep(m_pSweepB);
             return !pane->pNotes()->isEnabled();
         },
         [&]
         {
             pane->pNotes()->setPlainText("Edited");
             pane->Tree().bUpdateObject();
             pane.reset();
         }},
        edit("Save Setup", IDLE_ONLY, command(CTestFileCommands::ID_SAVE_SETUP)),
        edit("Manage Setups", IDLE_ONLY, command(CTestFileCommands::ID_MANAGE_SETUPS)),
        edit("New", IDLE_ONLY, command(CMainFrame::ID_FILE_NEW, IDNO)),
        edit("Open", IDLE_ONLY, command(CTestFileCommands::ID_TEST_OPEN, IDNO)),
        edit("Import Traces", IDLE_ONLY, command(CTestFileCommands::ID_IMPORT_TRACES)),
        edit("Import Signal List", IDLE_ONLY, command(COutputCommands::ID_IMPORT_SIGNAL_LIST)),
        edit("Clear Test Data", IDLE_ONLY, command(32939)),
    };

    for (RUN run : {IDLE, RUNNING, PAUSED, ENDED_WITH_ERROR})
    {
        SCOPED_TRACE(RUN_NAMES[run]);
        Enter(run);
        if (HasFatalFailure())
            return;
        for (const Edit& e : edits)
        {
            const ANSWER expected = e.expected[run];
            SCOPED_TRACE(std::string(e.name) + ": " + ANSWER_NAMES[expected]);
            // The test is changed first, so that New and Open ask to save it.
            Test().SetNotes(CString(e.name) + RUN_NAMES[run]);
            // What the edits before posted has come first.
            Deliver();
            Boxes();
            const bool greyed = e.greyed();
            const std::string before = Activity();
            const size_t shown = m_messages.GetTexts().size();
            e.act();
            // What the edit posted is delivered until its outcome shows: a
            // change or a box when it is done, the refusal's box when it is
            // refused (a greyed pane shows nothing).
            const bool pane = std::string(e.name).starts_with("Store");
            bDeliverUntil(
                [&]
                {
                    const bool boxed = m_messages.GetTexts().size() > shown;
                    return expected == DONE ? boxed || Activity() != before
                                            : boxed || (expected == GREYED && pane);
                });
            Deliver();
            const std::string after = Activity();
            const std::vector<std::string> boxes = Boxes();
            EndRename();
            EXPECT_EQ(greyed, expected == GREYED);
            if (expected == DONE)
            {
                // Changed, or a dialog or question of the command came up.
                EXPECT_TRUE(after != before || !boxes.empty()) << after;
                EXPECT_TRUE(std::find(boxes.begin(), boxes.end(), RUNNING_TEXT) == boxes.end());
            }
            else
            {
                EXPECT_EQ(after, before);
                // A greyed pane has nothing to refuse; everything else says why.
                EXPECT_EQ(boxes, pane ? Log{} : Log{RUNNING_TEXT});
            }
        }
        EXPECT_EQ(Test().pGetSequence()->bIsRunning(), run == RUNNING || run == PAUSED);
        Leave();
        if (HasFatalFailure())
            return;
    }
}

// A pane opened before the run began keeps the user's edit until it is
// left: then the edit is refused with 3526, the step keeps its notes and
// the pane greys; once the run has ended the pane is editable again.
TEST_F(EditGateTest, AnEditStartedBeforeTheRunIsRefusedWhenStoredAndThePaneReturnsAfterIt)
{
    Enter(IDLE);
    m_pSweepB->SetDescription("Stored");
    const std::unique_ptr<Pane> pane = pShowStep(m_pSweepB);
    ASSERT_TRUE(pane->pNotes()->isEnabled());
    pane->pNotes()->setPlainText("Edited");
    ASSERT_TRUE(Frame().OnCommand(CMainFrame::ID_RUN_TEST_SEQUENCE));
    ASSERT_TRUE(
        bDeliverUntil([this] { return Frame().nGetRunState() == CMainFrame::RUN_RUNNING; }));

    EXPECT_TRUE(pane->Tree().bUpdateObject()) << "the user may leave the pane";
    EXPECT_EQ(Boxes(), Log{RUNNING_TEXT});
    EXPECT_EQ(m_pSweepB->sGetDescription(), "Stored");
    EXPECT_FALSE(pane->pNotes()->isEnabled());
    EXPECT_EQ(FromQString(pane->pNotes()->toPlainText()), "Stored");

    Leave();
    pane->Tree().UpdatePaneEditable();
    EXPECT_TRUE(pane->pNotes()->isEnabled());
    pane->pNotes()->setPlainText("Edited");
    EXPECT_TRUE(pane->Tree().bUpdateObject());
    EXPECT_EQ(m_pSweepB->sGetDescription(), "Edited");
}

// The setup tree during a sequence run: deleting the step being swept (with
// its band) and moving the steps the worker walks are refused, and the run
// goes on, with the sequence it started with, until it is stopped. (Before
// the gate the step was freed under the worker.)
TEST_F(EditGateTest, TheTreeCannotDeleteOrMoveTheStepsOfARunningSequence)
{
    Enter(RUNNING);
    const std::string before = Activity();
    // The order of the steps, a band of the next step, the step being run
    // with the band being swept (which the tree frees at once).
    TreeCommand(m_pSweepB, Ctrl::ID_MOVE_UP);
    TreeKey(pBandOf(m_pSweepB), Qt::Key_Delete);
    TreeCommand(m_pSweepA, Ctrl::ID_DELETE);
    EXPECT_EQ(Boxes(), (Log{RUNNING_TEXT, RUNNING_TEXT, RUNNING_TEXT}));
    EXPECT_EQ(Activity(), before);
    // Stopped while it sweeps, the run ends as a stop (no failure shown)
    // over the sequence it started with.
    Frame().OnCommand(CMainFrame::ID_TEST_STOP);
    ASSERT_TRUE(bRunEnded());
    EXPECT_EQ(Boxes(), Log{});
    EXPECT_EQ(Activity(), before);
}

// Right after Start, before the run has reported anything, the window's run
// commands are greyed, and the graph's Delete Trace and Rename Trace are
// greyed and refused: the trace stays in the test and on the graph under its
// name.
TEST_F(EditGateTest, RightAfterStartTheGraphNeitherDeletesNorRenamesATrace)
{
    Enter(IDLE);
    ASSERT_TRUE(Frame().OnCommand(CMainFrame::ID_RUN_TEST_SEQUENCE));
    // The run's status records are still undelivered; the window's commands
    // have greyed all the same.
    ASSERT_EQ(Frame().nGetRunState(), CMainFrame::RUN_IDLE);
    for (unsigned int command : {CMainFrame::ID_TEST_SWEEP, CMainFrame::ID_TEST_START})
        EXPECT_FALSE(Frame().GetCommandMap().bIsEnabled(command)) << command;

    EXPECT_TRUE(bGraphGreyed(CCompositeTraceView::ID_DELETE_TRACE));
    EXPECT_TRUE(bGraphGreyed(CCompositeTraceView::ID_RENAME_TRACE));
    Graph().bOnCommand(CCompositeTraceView::ID_DELETE_TRACE);
    RenameKept("Renamed");
    EXPECT_EQ(Boxes(), (Log{RUNNING_TEXT, RUNNING_TEXT}));
    EXPECT_TRUE(Test().bHoldsTrace(m_pKept));
    EXPECT_EQ(m_pKept->sGetName(), "Kept");
    int subset = -1;
    EXPECT_TRUE(Graph().LocateSubsetInfo(m_pKept, CCompositeTraceView::SUBSET_TRACE, &subset));
    Leave();
}
