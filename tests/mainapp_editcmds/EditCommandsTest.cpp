// The main window's edit and view commands over a real test on the
// simulated receiver: their states by run state, the tool-bar buttons'
// states against their menu entries', Clear Test Data, Redisplay, the marker
// switches, tool bar 135 and the Undo entry's key by outlook folder and the
// options sheet's notices.

#include "devices/TestResourceFolder.h"
#include "mainapp/EMCOutlookCtrl.h"
#include "ordovan/Signal.h"
#include "ordovan/SignalList.h"
#include "ordovan/UndoManager.h"
#include "support/GraphSettings.h"
#include "support/LimitLine.h"
#include "support/TreeNode.h"
#include "testsupport/MainFrameCommandsFixture.h"
#include "widgery/ui/ToolBarEx.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

namespace
{
// Enabled in run states 0, 1, 2 and then 4 (taken in that order; 4 leaves
// what the rule leaves).
struct StateRow
{
    std::vector<unsigned int> ids;
    std::vector<bool> enabled;
};
const std::vector<StateRow> STATE_ROWS = {
    // Idle only: exit, undo, the two commands without a handler, wizard,
    // receiver trace by either id, the path box, the setup-folder commands;
    // Delete and Clear Test Data while the graph and list show.
    {{32781, 32919, 32782, 32784, 32955, 32788, 32851, 1008, 32930, 32931, 32785, 32939},
     {true, false, false, false}},
    // Not while running: copy, add signal, options, the receiver commands,
    // tune and (tuning on) demodulation.
    {{32783, 32803, 32810, 32856, 32959, 32961, 32972, 32974, 5000, 5002},
     {true, false, true, true}},
    // Always.
    {{32786, 32787, 32793, 32801, 32805, 32806, 32950, 32952, 32797, 32798},
     {true, true, true, true}},
    // List settings by either id: 0 enables, 1 and 2 disable.
    {{32802, 32951}, {true, false, false, false}},
};
// Every button of the main window's tool bars (controls aside).
struct ToolButton
{
    unsigned int nId;
    const char* name;
};
constexpr unsigned int ID_EDIT_UNDO = 32919;
const ToolButton TOOL_BUTTONS[] = {
    {32771, "New"},
    {32772, "Open"},
    {32773, "Save"},
    {ID_EDIT_UNDO, "Undo"},
    {32783, "Copy"},
    {32785, "Delete"},
    {32793, "Redisplay"},
    {32801, "Graph Settings"},
    {32802, "List Settings"},
    {32944, "Receiver Remote"},
    {32945, "Receiver Local"},
    {32790, "Run Test Sequence"},
    {32791, "Sweep"},
    {32792, "Measure"},
};
} // namespace

class EditCommandsTest : public MainFrameCommandsFixture
{
protected:
    // The buttons of the four tool bars whose states differ from their menu
    // entries', the menus evaluated as they are when they open: "name: bar
    // on, menu off" (or the other way round), or "name: no menu entry".
    std::vector<std::string> ButtonsUnlikeTheirMenuEntries()
    {
        MenusAboutToShow();
        const auto onOff = [](bool bOn) { return bOn ? "on" : "off"; };
        std::vector<std::string> unlike;
        for (const ToolButton& button : TOOL_BUTTONS)
        {
            const QAction* onBar = pToolBarAction(button.nId);
            const std::vector<QAction*> inMenu = MenuActions(Frame().pGetMenu(), button.nId);
            if (!onBar || inMenu.empty())
            {
                unlike.push_back(std::string(button.name) +
                                 (onBar ? ": no menu entry" : ": no button"));
                continue;
            }
            for (const QAction* entry : inMenu)
                if (entry->isEnabled() != onBar->isEnabled())
                    unlike.push_back(std::string(button.name) + ": bar " +
                                     onOff(onBar->isEnabled()) + ", menu " +
                                     onOff(entry->isEnabled()));
        }
        return unlike;
    }
    // Each menu of the menu bar sets its entries' states as when it opens.
    void MenusAboutToShow()
    {
        for (QAction* top : Frame().pGetMenu()->actions())
            if (QMenu* popup = top->menu())
                Q_EMIT popup->aboutToShow();
    }
    // The button of the command on one of the window's tool bars.
    QAction* pToolBarAction(unsigned int nId)
    {
        for (unsigned int nBar : CMainFrame::TOOLBAR_IDS)
        {
            CToolBarEx* bar = Frame().pGetToolBar(nBar);
            const int index = bar ? bar->CommandToIndex(nId) : -1;
            if (index >= 0 && !bar->IsSeparator(index) && !bar->IsControl(index))
                return bar->actions()[index];
        }
        return nullptr;
    }
    static std::vector<QAction*> MenuActions(const QMenu* pMenu, unsigned int nId)
    {
        std::vector<QAction*> found;
        for (QAction* action : pMenu->actions())
        {
            if (const QMenu* sub = action->menu())
            {
                const std::vector<QAction*> inSub = MenuActions(sub, nId);
                found.insert(found.end(), inSub.begin(), inSub.end());
            }
            else if (action->data().toUInt() == nId)
                found.push_back(action);
        }
        return found;
    }
    // Chooses the menu entry of the command, as a click on it does.
    void ChooseFromMenu(unsigned int nId)
    {
        const std::vector<QAction*> entries = MenuActions(Frame().pGetMenu(), nId);
        ASSERT_FALSE(entries.empty()) << nId;
        MenusAboutToShow();
        ASSERT_TRUE(entries.front()->isEnabled()) << nId;
        entries.front()->trigger();
    }
};

TEST_F(EditCommandsTest, CommandStatesFollowTheRunState)
{
    // Something to undo, so that only the run state greys Undo.
    Test().pGetUndoMgr()->Push(UNDO_SIGNALS, std::vector<CPersists*>{new CSignal});
    Frame().SelectOutlookFolder(CMainFrame::OUTLOOK_TEST_FOLDER);
    Frame().SetTuneCheck(true);
    const int states[] = {CMainFrame::RUN_IDLE, CMainFrame::RUN_RUNNING, CMainFrame::RUN_PAUSED,
                          CMainFrame::RUN_ERROR};
    for (size_t s = 0; s < std::size(states); ++s)
    {
        Frame().SetRunState(states[s]);
        for (const StateRow& row : STATE_ROWS)
            for (unsigned int id : row.ids)
                EXPECT_EQ(Frame().GetCommandMap().bIsEnabled(id), row.enabled[s])
                    << "command " << id << " state " << states[s];
    }
    // Outside the graph and list view Copy, Delete and Clear are greyed.
    Frame().SetRunState(CMainFrame::RUN_IDLE);
    Frame().ShowRightPaneView(Frame().pGetSetupPane(), 0);
    Frame().UpdateCommandStates();
    for (unsigned int id : {32783u, 32785u, 32939u})
        EXPECT_FALSE(Frame().GetCommandMap().bIsEnabled(id)) << id;
}

TEST_F(EditCommandsTest, ClearTestDataAfterOkRemovesTracesSignalsAndUndoItems)
{
    ReadReceiverTrace("First");
    ReadReceiverTrace("Second");
    ASSERT_TRUE(Test().GetReceiverMarker());
    Test().pGetUndoMgr()->Push(0, std::vector<CPersists*>{new CSignal});
    const auto count = [this]
    {
        std::vector<CString> names;
        Test().GetCompositeTraceNames(names);
        std::vector<CSignal*> signals;
        Test().pGetSignalList()->GetSignalList(nullptr, signals);
        return std::vector<size_t>{names.size(), signals.size(),
                                   static_cast<size_t>(SettledList()->Grid().GetRowCount()),
                                   Test().pGetUndoMgr()->nGetStackSize()};
    };
    const std::vector<size_t> before = count();
    ASSERT_EQ(before, (std::vector<size_t>{2, 1, 1, 1}));
    Boxes();

    struct Case
    {
        int answer;
        std::vector<size_t> after;
    };
    for (const Case& c : {Case{IDCANCEL, before}, Case{IDOK, {0, 0, 0, 0}}})
    {
        m_messages.AnswerBox(c.answer);
        Frame().OnCommand(32939);
        EXPECT_EQ(Boxes(), (std::vector<std::string>{"Confirm deletion of traces and signals"}));
        const CMessageBoxRequest box = m_messages.GetShown().back().request;
        EXPECT_EQ(box.nType & (MB_TYPEMASK | MB_DEFMASK), MB_OKCANCEL | MB_DEFBUTTON2);
        EXPECT_EQ(count(), c.after) << c.answer;
    }
    EXPECT_TRUE(Graph().GetSubsetInfo().size() <= 1u);
}

// Each tool-bar button is enabled exactly when its menu entry is, from the
// first start on and right after each command: Undo greyed on both with
// nothing to undo, enabled on both once there is something to undo and a
// command ran, and greyed on both again after Clear Test Data.
TEST_F(EditCommandsTest, ToolBarButtonsFollowTheirMenuEntriesFromTheStartAndAfterEachCommand)
{
    // The table holds every button the bars have.
    std::vector<unsigned int> onBars;
    for (unsigned int nBar : CMainFrame::TOOLBAR_IDS)
        for (int i = 0; i < Frame().pGetToolBar(nBar)->GetCount(); ++i)
            if (!Frame().pGetToolBar(nBar)->IsSeparator(i) &&
                !Frame().pGetToolBar(nBar)->IsControl(i))
                onBars.push_back(Frame().pGetToolBar(nBar)->GetItemID(i));
    std::vector<unsigned int> listed;
    for (const ToolButton& button : TOOL_BUTTONS)
        listed.push_back(button.nId);
    EXPECT_EQ(onBars, listed);

    const auto undoOnBar = [this] { return pToolBarAction(ID_EDIT_UNDO)->isEnabled(); };
    {
        SCOPED_TRACE("the first start");
        EXPECT_EQ(ButtonsUnlikeTheirMenuEntries(), std::vector<std::string>{});
        EXPECT_FALSE(undoOnBar());
    }
    {
        SCOPED_TRACE("Redisplay with a signal's deletion to undo");
        Frame().SelectOutlookFolder(CMainFrame::OUTLOOK_TEST_FOLDER);
        ReadReceiverTrace("First");
        Test().pGetUndoMgr()->Push(UNDO_SIGNALS, std::vector<CPersists*>{new CSignal});
        ChooseFromMenu(32793);
        EXPECT_EQ(ButtonsUnlikeTheirMenuEntries(), std::vector<std::string>{});
        EXPECT_TRUE(undoOnBar());
    }
    {
        SCOPED_TRACE("Clear Test Data");
        m_messages.AnswerBox(IDOK);
        ChooseFromMenu(32939);
        ASSERT_EQ(Test().pGetUndoMgr()->nGetStackSize(), 0u);
        EXPECT_EQ(ButtonsUnlikeTheirMenuEntries(), std::vector<std::string>{});
        EXPECT_FALSE(undoOnBar());
    }
}

TEST_F(EditCommandsTest, RedisplayShowsEveryTraceAndTheListedLimitLinesAndRefillsTheList)
{
    ReadReceiverTrace("First");
    ReadReceiverTrace("Second");
    ASSERT_TRUE(Test().GetReceiverMarker());
    auto* lines = new CTestResourceFolder;
    lines->SetName("Limit Lines");
    Test().SetLimitLines(lines);
    for (const char* name : {"Class A", "Class B"})
        Test().Insert(new CLimitLine(name, name, INTERPOLATION_LINEAR, INTERPOLATION_LOG, FREQ_MHZ,
                                     AMP_DBM, 0));
    Graph().ShowTrace(Test().pGetLimitLine("Class A"));
    Graph().HideTrace(Test().pGetCompositeTrace("First"));
    Graph().RefreshTraces();
    List()->RemoveAllSignals();

    Frame().OnCommand(32793);
    int index = 0;
    for (const char* name : {"First", "Second"})
        EXPECT_TRUE(Graph().LocateSubsetInfo(Test().pGetCompositeTrace(name),
                                             CCompositeTraceView::SUBSET_TRACE, &index))
            << name;
    EXPECT_TRUE(Graph().LocateSubsetInfo(Test().pGetLimitLine("Class A"),
                                         CCompositeTraceView::SUBSET_LIMIT, &index));
    EXPECT_FALSE(Graph().LocateSubsetInfo(Test().pGetLimitLine("Class B"),
                                          CCompositeTraceView::SUBSET_LIMIT, &index));
    EXPECT_EQ(SettledList()->Grid().GetRowCount(), 1u);
}

TEST_F(EditCommandsTest, MarkerSwitchesFlipTheirChecksWithOrWithoutAListView)
{
    CMainFrame bare; // its list pane is no signal-list view
    struct Case
    {
        CMainFrame* frame;
        unsigned int id;
        bool CMainFrame::*flag;
    };
    for (const Case& c : {Case{&Frame(), 32797, &CMainFrame::m_bHighlightMarkers},
                          Case{&Frame(), 32798, &CMainFrame::m_bAmpMarkers},
                          Case{&bare, 32797, &CMainFrame::m_bHighlightMarkers},
                          Case{&bare, 32798, &CMainFrame::m_bAmpMarkers}})
    {
        const bool start = c.frame->*c.flag;
        for (bool expected : {!start, start})
        {
            c.frame->GetCommandMap().bRun(c.id);
            c.frame->UpdateCommandStates();
            EXPECT_EQ(c.frame->*c.flag, expected) << c.id;
            EXPECT_EQ(c.frame->GetCommandMap().bIsChecked(c.id), expected) << c.id;
        }
    }
}

TEST_F(EditCommandsTest, ToolBar135TogglesOnlyInTheTestFolder)
{
    Frame().show();
    struct Case
    {
        int folder;
        bool toggles;
    };
    for (const Case& c : {Case{CMainFrame::OUTLOOK_SETUP_FOLDER, false},
                          Case{CMainFrame::OUTLOOK_OUTPUT_FOLDER, false},
                          Case{CMainFrame::OUTLOOK_TEST_FOLDER, true}})
    {
        Frame().SelectOutlookFolder(c.folder);
        Frame().UpdateCommandStates();
        EXPECT_EQ(Frame().GetCommandMap().bIsEnabled(32879), c.toggles) << c.folder;
        CToolBarEx* bar = Frame().pGetToolBar(135);
        const bool shown = bar->isVisibleTo(&Frame());
        Frame().OnCommand(32879);
        EXPECT_EQ(bar->isVisibleTo(&Frame()), c.toggles ? !shown : shown) << c.folder;
    }
    // The other bars toggle in any folder, their checks following.
    Frame().SelectOutlookFolder(CMainFrame::OUTLOOK_SETUP_FOLDER);
    CToolBarEx* bar = Frame().pGetToolBar(170);
    const bool shown = bar->isVisibleTo(&Frame());
    Frame().OnCommand(32880);
    EXPECT_EQ(bar->isVisibleTo(&Frame()), !shown);
    EXPECT_EQ(Frame().GetCommandMap().bIsChecked(32880), !shown);
}

// The Undo entry names what it undoes and shows the key of the folder's key
// table, as every entry does: in the Setup folder, whose table has no key for
// Undo, none, and Ctrl+Z does nothing there; in the Test folder Ctrl+Z, which
// undoes.
TEST_F(EditCommandsTest, UndoShowsTheKeyOfTheFolderInUse)
{
    Frame().show();
    QApplication::setActiveWindow(&Frame());
    const auto undoEntry = [this]
    {
        MenusAboutToShow();
        const std::vector<QAction*> entries = MenuActions(Frame().pGetMenu(), ID_EDIT_UNDO);
        return entries.empty() ? std::string() : entries.front()->text().toStdString();
    };
    const auto signals = [this]
    {
        std::vector<CSignal*> all;
        Test().pGetSignalList()->GetSignalList(nullptr, all);
        return all.size();
    };
    CUndoManager& undo = *Test().pGetUndoMgr();
    {
        SCOPED_TRACE("Setup, a tree node deleted");
        undo.ClearStack();
        undo.Push(UNDO_TREE_NODES, CUndoManager::sMakeTreeNodesInfo("Root", 0),
                  std::vector<CPersists*>{new CTreeNode()});
        Frame().SelectOutlookFolder(CMainFrame::OUTLOOK_SETUP_FOLDER);
        EXPECT_EQ(undoEntry(), "&Undo Tree Node(s)");
        QTest::keyClick(&Frame(), Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(undo.nGetStackSize(), 1u);
    }
    {
        SCOPED_TRACE("Test, a signal deleted");
        undo.ClearStack();
        Test().Insert(new CSignal(50e6, 10.0f));
        std::vector<CSignal*> all;
        Test().pGetSignalList()->GetSignalList(nullptr, all);
        Test().Delete(all.back());
        const std::size_t left = signals();
        Frame().SelectOutlookFolder(CMainFrame::OUTLOOK_TEST_FOLDER);
        EXPECT_EQ(undoEntry(), "&Undo Signal\tCtrl+Z");
        QTest::keyClick(&Frame(), Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(undo.nGetStackSize(), 0u);
        EXPECT_EQ(signals(), left + 1);
    }
}

TEST_F(EditCommandsTest, OptionsTellOfALanguageThenAResourceFileChangeOnlyAfterOk)
{
    struct Case
    {
        bool ok;
        bool language;
        bool resources;
        std::vector<std::string> boxes;
    };
    const std::string languageText =
        "The language setting change will be affected in the next run of this application.";
    const std::string resourceText =
        "The resource database change will take affect in the next run of this application.";
    const Case cases[] = {
        {true, true, true, {languageText, resourceText}},
        {true, false, true, {resourceText}},
        {true, false, false, {}},
        {false, true, true, {}},
    };
    Boxes();
    for (const Case& c : cases)
    {
        m_dialogs.m_bOk = c.ok;
        m_dialogs.m_onOptions = [&c](CAppOptions& options)
        {
            if (c.language)
                options.m_sLanguage = options.m_sLanguage + "X";
            if (c.resources)
                options.m_sResourceFile = options.m_sResourceFile + ".new";
        };
        Frame().OnCommand(32810);
        EXPECT_EQ(Boxes(), c.boxes) << c.ok << c.language << c.resources;
    }
}

TEST_F(EditCommandsTest, SetupWizardRunsThroughTheStartUpStep)
{
    Frame().OnCommand(32955);
    EXPECT_EQ(m_steps.m_log, (main_frame_commands::Log{"wizard"}));
}

TEST_F(EditCommandsTest, InsertSignalsShowsTheTestFolderThenTheDialog)
{
    Frame().SelectOutlookFolder(CMainFrame::OUTLOOK_SETUP_FOLDER);
    Frame().OnCommand(32805);
    EXPECT_EQ(Frame().nGetOutlookFolder(), CMainFrame::OUTLOOK_TEST_FOLDER);
    EXPECT_EQ(m_dialogs.m_log, (main_frame_commands::Log{"insert signals"}));
}
