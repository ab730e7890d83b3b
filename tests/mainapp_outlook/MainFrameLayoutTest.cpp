// The main window's layout: the outlook bar's folders switching the right
// pane, tool bar 135 and the accelerators; the items reaching their
// commands and the setup pages; the tool-bar state and the placements in the
// profile; the view menu's trace and limit entries; the help command.

#include "lexicon/ui/LexiconUi.h"
#include "mainapp/EMCOutlookCtrl.h"
#include "mainapp/GraphListView.h"
#include "mainapp/IDocumentOpener.h"
#include "mainapp/ISetupHelpView.h"
#include "mainapp/ISetupSummary.h"
#include "mainapp/MainAppApp.h"
#include "mainapp/MainFrame.h"
#include "mainapp/OutsidePrograms.h"
#include "mainapp/RecordingSteps.h"
#include "ordovan/CompositeTrace.h"
#include "ordovan/Session.h"
#include "platform/ProfileStore.h"
#include "testsupport/ConfigHome.h"
#include "testsupport/ContextMenuChoice.h"
#include "testsupport/QtTestSupport.h"
#include "testsupport/RecordingUserMessages.h"
#include "toolwell/AppAccess.h"
#include "vistal/ui/common/SwapView.h"
#include "vistal/ui/graph/CompositeTraceView.h"
#include "vistal/ui/graph/Graph.h"
#include "vistal/ui/signallist/SignalListView.h"
#include "widgery/ui/ToolBarEx.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QWidgetAction>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{
using Log = std::vector<std::string>;

// A setup view that records what it is asked, and refuses to leave its page
// while m_bRefuse is set.
class RecordingSetupView : public ISetupHelpView
{
public:
    // Each call becomes one string in m_log, so a test can compare the whole sequence of calls
    // with a Log; Display records only its key.
    void Display(CSession*, CMeasurementResources*, CTreeNodePair*, unsigned int nKey) override
    {
        m_log.push_back("display " + std::to_string(nKey));
    }
    void SetMainView(unsigned int nKey) override
    {
        m_log.push_back("page " + std::to_string(nKey));
    }
    void SetHelpView(unsigned int nTitle, unsigned int nText) override
    {
        m_log.push_back("help " + std::to_string(nTitle) + " " + std::to_string(nText));
    }
    // Only the section name is recorded; the flags and numbers are not checked here.
    void SelectNode(const CString& section, bool, bool, bool, unsigned int, int) override
    {
        m_log.push_back("select " + section.str());
    }
    // Returning false stands for a page that will not let go; RefusingSetupPageKeepsTheSetupFolder
    // relies on it to keep the Setup folder.
    bool bUpdateObject() override { return !m_bRefuse; }
    Log m_log;
    bool m_bRefuse = false;
};

// Records each path it is asked to open and answers with m_bOpens, so a test can check the chosen
// path and the message after a failed open without opening anything.
class RecordingOpener : public IDocumentOpener
{
public:
    bool bOpen(const CString& path) override
    {
        m_paths.push_back(path.str());
        return m_bOpens;
    }
    Log m_paths;
    bool m_bOpens = false;
};

class MainFrameLayoutTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The signal list pane the program makes.
        CGraphListView::SetListPaneMaker([](QWidget* pParent)
                                         { return new CSignalListView(pParent); });
        // InitInstance builds the frame, so the pane maker must be set before it; the setup view
        // and the opener can only be handed to the frame afterwards.
        ASSERT_TRUE(m_app.InitInstance());
        Frame().SetSetupView(&m_view);
        Frame().SetDocumentOpener(&m_opener);
    }
    void TearDown() override
    {
        // The app exits first; then the maker is cleared, so no later test is given a signal list
        // pane it did not set up.
        m_app.ExitInstance();
        CGraphListView::SetListPaneMaker({});
    }

    CMainFrame& Frame() { return *m_app.pGetMainFrame(); }
    CEMCOutlookCtrl& Bar() { return *Frame().pGetOutlookBar(); }
    // isVisibleTo the frame rather than isVisible: most tests never show the frame, so isVisible
    // would be false for every bar, while isVisibleTo tells whether the bar would show along with
    // the frame.
    bool bShown(unsigned int nBar) { return Frame().pGetToolBar(nBar)->isVisibleTo(&Frame()); }
    // The commands that the items run, recorded instead of run.
    void RecordCommands(const std::vector<unsigned int>& ids)
    {
        // The recorder takes the command's place, rule included.
        for (unsigned int nId : ids)
        {
            // Removing first makes Add start from an empty entry for nId; afterwards, an item that
            // runs nId appends the id as a string, such as "32791", to m_commands.
            Frame().GetCommandMap().Remove(nId);
            Frame().GetCommandMap().Add(nId,
                                        [this, nId] { m_commands.push_back(std::to_string(nId)); });
        }
    }
    int nShownStatus() const
    {
        // -1 comes back when the profile holds no ShownStatus, which tells a missing value apart
        // from a stored 0.
        return CProfileStore(profile_keys::APPLICATION).GetProfileInt("ToolBar", "ShownStatus", -1);
    }

    // Members are built in declaration order, so m_config and m_messages exist before m_app is
    // constructed, and m_steps, whose address m_app takes, is built before it.
    ConfigHome m_config;
    CRecordingUserMessages m_messages;
    RecordingSteps m_steps;
    CMainAppApp m_app{&m_steps};
    RecordingSetupView m_view;
    RecordingOpener m_opener;
    Log m_commands;
};
} // namespace

TEST_F(MainFrameLayoutTest, FoldersSwitchThePaneToolBarAndAccelerators)
{
    // The starting state is folder 1: graph and list pane active, accelerator table 129 and tool
    // bar 135 shown.
    ASSERT_EQ(Bar().GetSelectedFolder(), 1);
    EXPECT_EQ(Frame().pGetSwapView()->GetActiveView(), Frame().pGetGraphListView());
    EXPECT_EQ(Frame().nGetAccelTable(), 129u);
    ASSERT_TRUE(bShown(135));

    // Each row is one folder switch and what must hold after it, and each row starts from where
    // the previous one left off. Folder 2 after 0 keeps 135 hidden and table 205, but after 1 it
    // shows 135 with table 129, so folder 2 keeps whatever the last of 0 and 1 set.
    const struct
    {
        int nFolder;
        bool b135Shown;
        unsigned int nAccel;
        bool bSetupPane;
    } steps[] = {{0, false, 205, true},
                 {2, false, 205, true},
                 {1, true, 129, false},
                 {2, true, 129, false},
                 {0, false, 205, true}};
    for (const auto& step : steps)
    {
        SCOPED_TRACE(step.nFolder);
        // SendMessage handles the switch before it returns, so the checks below see its effect at
        // once.
        Frame().SendMessage(WM_CHANGE_OUTLOOK_FOLDER, 0, step.nFolder);
        EXPECT_EQ(Bar().GetSelectedFolder(), step.nFolder);
        EXPECT_EQ(Frame().nGetOutlookFolder(), step.nFolder);
        EXPECT_EQ(bShown(135), step.b135Shown);
        EXPECT_EQ(Frame().nGetAccelTable(), step.nAccel);
        EXPECT_EQ(Frame().pGetSwapView()->GetActiveView() == Frame().pGetSetupPane(),
                  step.bSetupPane);
    }
    // The first visit to Setup shows the test setup tree; later ones the
    // view last shown there.
    EXPECT_EQ(m_view.m_log, (Log{"page 349"}));

    // Closed while in Setup: bit 1 is what tool bar 135 was when Test was left.
    ASSERT_TRUE(Frame().SaveToolbarState());
    // ShownStatus is a bit mask. Saved in Setup with every bar as it was in Test, it is 1 | 2 | 4
    // = 7; after 135 is hidden in Test and the frame goes back to Setup, the 2 drops and 5 is
    // stored.
    EXPECT_EQ(nShownStatus(), 1 | 2 | 4);
    Frame().SelectOutlookFolder(1);
    Frame().pGetToolBar(135)->hide();
    Frame().SelectOutlookFolder(0);
    ASSERT_TRUE(Frame().SaveToolbarState());
    EXPECT_EQ(nShownStatus(), 1 | 4);
}

TEST_F(MainFrameLayoutTest, ShownStatusDecidesWhichToolBarsStartShown)
{
    const struct
    {
        int nStored;             // -1: no value
        std::vector<bool> shown; // 180, 135, 170, 183
        bool b170OwnRow;         // else just right of 180
    } cases[] = {{-1, {true, true, true, false}, false},
                 {0, {false, false, false, false}, true},
                 {15, {true, true, true, false}, false},
                 {3, {true, true, false, false}, false},
                 {5, {true, false, true, false}, false}};
    // No stored value acts like 15. A stored 0 hides the first three bars and alone puts 170 on
    // its own row; 3 hides 170 and 5 hides 135. Bar 183 starts hidden in every case.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.nStored);
        CProfileStore profile(profile_keys::APPLICATION);
        if (c.nStored >= 0)
            ASSERT_TRUE(profile.WriteProfileInt("ToolBar", "ShownStatus", c.nStored));
        else
            ASSERT_TRUE(profile.bUpdate(
                [](CProfileData& data)
                {
                    data.DeleteEntry("ToolBar", "ShownStatus");
                    return true;
                }));
        // 183 is shown before each load, so its expected false proves that LoadToolbarState hides
        // it, not that it was never shown.
        Frame().pGetToolBar(183)->show();
        Frame().LoadToolbarState();
        std::vector<bool> shown;
        for (unsigned int nBar : CMainFrame::TOOLBAR_IDS)
            shown.push_back(bShown(nBar));
        EXPECT_EQ(shown, c.shown);

        // With every bar shown, 170 stands on 180's row just to its right,
        // or on a row of its own.
        CToolBarEx* main = Frame().pGetToolBar(180);
        CToolBarEx* receiver = Frame().pGetToolBar(170);
        // toolBarBreak says whether 170 begins a new row; only the stored 0 case expects it.
        EXPECT_EQ(Frame().toolBarBreak(receiver), c.b170OwnRow);
        for (unsigned int nBar : CMainFrame::TOOLBAR_IDS)
            Frame().pGetToolBar(nBar)->show();
        // Every bar and the frame are shown and events are processed, so the layout assigns real
        // geometry before any positions are compared.
        Frame().show();
        QCoreApplication::processEvents();
        EXPECT_EQ(receiver->geometry().top() == main->geometry().top(), !c.b170OwnRow);
        if (!c.b170OwnRow)
        {
            EXPECT_GE(receiver->geometry().left(), main->geometry().right());
        }
        // Whatever the case, 183 lies below 180's row.
        EXPECT_GT(Frame().pGetToolBar(183)->geometry().top(), main->geometry().top());
    }
}

TEST_F(MainFrameLayoutTest, PlacementStoresShowCommandWithBitsNineAndComesBackMaximised)
{
    // Saved from a normal window, ShowCmd comes out as 9, and Right minus Left equals the frame's
    // width.
    Frame().showNormal();
    ASSERT_TRUE(Frame().SaveWindowPlacement(nullptr, "MainWindowPos"));
    CProfileStore profile(profile_keys::APPLICATION);
    EXPECT_EQ(profile.GetProfileInt("MainWindowPos", "ShowCmd", 0), 9);
    EXPECT_EQ(profile.GetProfileInt("MainWindowPos", "Right", 0) -
                  profile.GetProfileInt("MainWindowPos", "Left", 0),
              Frame().width());

    ASSERT_TRUE(profile.WriteProfileInt("MainWindowPos", "ShowCmd", 11));
    ASSERT_TRUE(Frame().RestoreWindowPlacement(nullptr, "MainWindowPos", 0));
    EXPECT_TRUE(Frame().isMaximized());

    // A minimised window writes nothing.
    ASSERT_TRUE(profile.WriteProfileInt("MainWindowPos", "ShowCmd", 1234));
    Frame().showMinimized();
    EXPECT_TRUE(Frame().SaveWindowPlacement(nullptr, "MainWindowPos"));
    EXPECT_EQ(profile.GetProfileInt("MainWindowPos", "ShowCmd", 0), 1234);
}

TEST_F(MainFrameLayoutTest, ItemsRunTheirCommandsAndShowTheSetupPages)
{
    // Only these ids are replaced: each item of folders 1 and 2 in the cases runs one of them, and
    // no Setup item runs any.
    RecordCommands({32791, 32804, 32792, 32777, 32894});
    // commands holds the recorded ids, view the setup view's log, and boxes the ids of the
    // messages shown during the selection. Setup item 3 shows its page at run state 0 but only
    // message 3552 at run state 1; item 7 does nothing.
    const struct
    {
        int nFolder;
        int nItem;
        int nRunState;
        Log commands;
        Log view;
        std::vector<unsigned int> boxes;
    } cases[] = {
        {1, 0, 0, {"32791"}, {}, {}},
        {1, 1, 1, {"32804"}, {}, {}},
        {1, 2, 0, {"32792"}, {}, {}},
        {2, 0, 0, {"32777"}, {}, {}},
        {2, 1, 0, {"32894"}, {}, {}},
        {0, 0, 0, {}, {"page 383", "display 383"}, {}},
        {0, 1, 0, {}, {"page 904"}, {}},
        {0, 2, 1, {}, {"help 348 3507", "page 349", "select Limit Lines"}, {}},
        {0, 3, 0, {}, {"help 337 3508", "page 349", "select Equipment"}, {}},
        {0, 3, 1, {}, {}, {3552}},
        {0, 4, 2, {}, {}, {3552}},
        {0, 5, 4, {}, {"help 347 3505", "page 349", "select Ambient Lists"}, {}},
        // The Test Sequence follows no run-state rule of its own.
        {0, 6, 1, {}, {"help 369 63014", "page 349", "select Test Sequence"}, {}},
        {0, 7, 0, {}, {}, {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.nFolder) + "," + std::to_string(c.nItem));
        Frame().SelectOutlookFolder(c.nFolder);
        Frame().SetRunState(c.nRunState);
        m_commands.clear();
        m_view.m_log.clear();
        // Counting the messages beforehand lets the check below compare only those shown by this
        // selection.
        const std::size_t nShownBefore = m_messages.GetIds().size();
        Frame().SelectOutlookItem(c.nFolder, c.nItem);
        EXPECT_EQ(m_commands, c.commands);
        EXPECT_EQ(m_view.m_log, c.view);
        const std::vector<unsigned int> ids = m_messages.GetIds();
        EXPECT_EQ(
            std::vector<unsigned int>(ids.begin() + static_cast<long>(nShownBefore), ids.end()),
            c.boxes);
    }
}

TEST_F(MainFrameLayoutTest, RefusingSetupPageKeepsTheSetupFolder)
{
    Frame().SelectOutlookFolder(0);
    m_view.m_bRefuse = true;
    // While the view refuses, the switch to folder 1 leaves the bar, the frame's folder and the
    // pane on Setup; once the refusal is lifted, the same switch goes through.
    Frame().SelectOutlookFolder(1);
    EXPECT_EQ(Bar().GetSelectedFolder(), 0);
    EXPECT_EQ(Frame().nGetOutlookFolder(), 0);
    EXPECT_EQ(Frame().pGetSwapView()->GetActiveView(), Frame().pGetSetupPane());
    m_view.m_bRefuse = false;
    Frame().SelectOutlookFolder(1);
    EXPECT_EQ(Frame().nGetOutlookFolder(), 1);
}

TEST_F(MainFrameLayoutTest, ViewMenuListsEachTraceOnceAndTogglesByName)
{
    // The View menu is the menu bar's third entry; OnInitMenuPopup with index 2 fills it as
    // opening it would.
    QMenu* view = Frame().pGetMenu()->actions().at(2)->menu();
    ASSERT_NE(view, nullptr);
    std::vector<CString> names;
    m_app.m_pSession->GetCompositeTraceNames(names);
    ASSERT_TRUE(names.empty());
    // With no traces, the traces sub-menu 32799 exists but is disabled.
    Frame().OnInitMenuPopup(view, 2);
    ASSERT_NE(view->findChild<QMenu*>("32799"), nullptr);
    EXPECT_FALSE(view->findChild<QMenu*>("32799")->menuAction()->isEnabled());

    for (const char* name : {"A&B", "Peak"})
    {
        auto* trace = new CCompositeTrace();
        trace->SetName(name);
        m_app.m_pSession->Insert(trace);
    }
    // Filled twice, then deferred deletes are run, so menus replaced by the first fill are gone;
    // entries added again by the second fill would then appear twice in texts.
    Frame().OnInitMenuPopup(view, 2);
    Frame().OnInitMenuPopup(view, 2);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QMenu* traces = view->findChild<QMenu*>("32799");
    ASSERT_NE(traces, nullptr);
    names.clear();
    m_app.m_pSession->GetCompositeTraceNames(names);
    std::vector<std::string> expected;
    // In a menu text a single & marks the letter, so a name's & must be doubled: "A&B" is shown as
    // "A&&B".
    for (const CString& name : names)
        expected.push_back(name.str() == "A&B" ? "A&&B" : name.str());
    std::vector<std::string> texts;
    unsigned int nAbCommand = 0;
    // Every sub-menu named 32799 is walked, so a left-over copy of the menu adds entries and fails
    // the comparison.
    for (const QMenu* sub : view->findChildren<QMenu*>("32799"))
        for (const QAction* entry : sub->actions())
        {
            texts.push_back(entry->text().toStdString());
            if (entry->text() == "A&&B")
                nAbCommand = entry->data().toUInt();
        }
    EXPECT_EQ(texts, expected);
    // A trace entry carries its command in data(), at or above ID_TRACE_VISIBLE_FIRST.
    ASSERT_GE(nAbCommand, CMainFrame::ID_TRACE_VISIBLE_FIRST);
    QMenu* limits = view->findChild<QMenu*>("32800");
    ASSERT_NE(limits, nullptr);
    // The limit lines menu is enabled exactly when it has entries.
    EXPECT_EQ(limits->menuAction()->isEnabled(), !limits->actions().isEmpty());
    QAction* zoom = view->findChild<QAction*>("32830");
    ASSERT_NE(zoom, nullptr);
    EXPECT_FALSE(zoom->isEnabled());

    // "A&B" reaches its own trace, not one named "AB".
    CCompositeTrace* ab = m_app.m_pSession->pGetCompositeTrace("A&B");
    CCompositeTraceView* graph = Frame().pGetGraphListView()->pGetGraphView();
    int index = -1;
    // The trace's presence in the graph is read before and after each command; index is filled but
    // not checked.
    const bool before = graph->LocateSubsetInfo(ab, CCompositeTraceView::SUBSET_TRACE, &index);
    // Starting from folder 2 shows that the trace command also switches the bar to folder 1.
    Frame().SelectOutlookFolder(2);
    ASSERT_TRUE(Frame().OnCommand(nAbCommand));
    EXPECT_NE(graph->LocateSubsetInfo(ab, CCompositeTraceView::SUBSET_TRACE, &index), before);
    EXPECT_EQ(Bar().GetSelectedFolder(), 1);
    // Run a second time, the command toggles the trace back to how it was.
    ASSERT_TRUE(Frame().OnCommand(nAbCommand));
    EXPECT_EQ(graph->LocateSubsetInfo(ab, CCompositeTraceView::SUBSET_TRACE, &index), before);
}

TEST_F(MainFrameLayoutTest, HelpOpensTheGuideOfTheProgramFolder)
{
    // Installed beside the program: an HTML guide of the program's own.
    const std::string help = std::string(PROGRAM_FOLDER) + "/Help.html";
    std::ifstream file(help);
    // A missing file leaves guide empty, so every topic check below fails.
    const std::string guide((std::istreambuf_iterator<char>(file)), {});
    for (const char* topic : {"<html", "Setup", "Test", "Output", "A first sweep",
                              "The setup window", "Test sequences", "Reports"})
        EXPECT_NE(guide.find(topic), std::string::npos) << topic;

    struct Case
    {
        const char* what;
        std::string folder;
        bool bOpens;
        Log opened;
        std::string message;
    };
    // The config home holds no Help.html: the opener answers false there, and the message names
    // the full path.
    const std::string noHelp = m_config.Path().string();
    for (const Case& c : {Case{"installed", PROGRAM_FOLDER, true, {help}, ""},
                          Case{"missing",
                               noHelp,
                               false,
                               {noHelp + "/Help.html"},
                               "Unable to open " + noHelp + "/Help.html"},
                          // The test binary is not the program: no folder, nothing opened.
                          Case{"no program folder", "", true, {}, "Unable to open Help.html"}})
    {
        SCOPED_TRACE(c.what);
        Frame().GetOutsidePrograms().SetProgramFolder(CString(c.folder));
        m_opener.m_paths.clear();
        m_opener.m_bOpens = c.bOpens;
        // Recorded before the command, so only messages it shows are compared.
        const size_t shown = m_messages.GetTexts().size();
        ASSERT_TRUE(Frame().OnCommand(CMainFrame::ID_HELP_CONTENTS));
        EXPECT_EQ(m_opener.m_paths, c.opened);
        if (c.message.empty())
            EXPECT_EQ(m_messages.GetTexts().size(), shown);
        else
        {
            ASSERT_EQ(m_messages.GetTexts().size(), shown + 1);
            EXPECT_EQ(m_messages.GetTexts().back().str(), c.message);
        }
    }
}

TEST_F(MainFrameLayoutTest, ToolBarButtonsShowIconsWithTheirTextsAsTips)
{
    int nButtons = 0;
    for (unsigned int nBar : CMainFrame::TOOLBAR_IDS)
    {
        CToolBarEx* bar = Frame().pGetToolBar(nBar);
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->toolButtonStyle(), Qt::ToolButtonIconOnly);
        for (QAction* action : bar->actions())
        {
            // Separators and the places of embedded controls.
            if (action->isSeparator() || !action->data().isValid() ||
                qobject_cast<QWidgetAction*>(action))
                continue;
            ++nButtons;
            const QString text = action->text();
            EXPECT_FALSE(action->icon().isNull()) << text.toStdString();
            // Both the icon and its 16 by 16 pixmap must be non-null, so an icon that gives no
            // image at that size also fails.
            EXPECT_FALSE(action->icon().pixmap(16, 16).toImage().isNull()) << text.toStdString();
            EXPECT_EQ(action->toolTip(), text);
            EXPECT_FALSE(text.isEmpty());
        }
    }
    // The count covers every bar in TOOLBAR_IDS together.
    EXPECT_EQ(nButtons, 14);
}

namespace
{
// The mnemonic letter of an entry's text (lower case), 0 when it has none.
QChar Letter(const QString& text)
{
    // Text after a tab is the key shown, so only the caption before it is searched; without a tab,
    // indexOf gives -1 and left(-1) keeps the whole text.
    const QString caption = text.left(text.indexOf('\t'));
    for (qsizetype i = 0; i + 1 < caption.size(); ++i)
    {
        if (caption[i] != '&')
            continue;
        // "&&" is a literal ampersand and is stepped over by the ++i, so "A&&B" has no letter,
        // while "Save &As" gives 'a'. A trailing & marks nothing, since the loop stops one
        // character before the end.
        if (caption[i + 1] != '&')
            return caption[i + 1].toLower();
        ++i;
    }
    return QChar();
}

// Every entry of the menu and of its sub-menus, as each shows when it
// opens, whose letter is missing or taken by an entry before it in the same
// menu; the names of the View menu's traces and limit lines are the user's,
// not the menu's.
void FindLetterFaults(QMenu& menu, const std::string& where, std::vector<std::string>& faults)
{
    // Emitting aboutToShow lets menus that fill themselves on opening, such as the recent files
    // and the traces, build their entries before they are read.
    Q_EMIT menu.aboutToShow();
    std::map<QChar, QString> taken;
    for (QAction* action : menu.actions())
    {
        const unsigned int nId = action->data().toUInt();
        // Ids from ID_TRACE_VISIBLE_FIRST up to the last limit id carry user names; those entries
        // are skipped unless they hold a sub-menu.
        const bool bName = nId >= CMainFrame::ID_TRACE_VISIBLE_FIRST &&
                           nId < CMainFrame::ID_LIMIT_VISIBLE_FIRST + CMainFrame::MAX_MENU_LIMITS;
        if (action->isSeparator() || (bName && !action->menu()))
            continue;
        const QString caption = action->text().left(action->text().indexOf('\t'));
        const std::string place = where + " > " + caption.toStdString();
        const QChar letter = Letter(caption);
        // taken keeps the first caption for each letter; a later entry with the same letter is
        // reported along with that first caption.
        if (letter.isNull())
            faults.push_back(place + ": no letter");
        else if (!taken.emplace(letter, caption).second)
            faults.push_back(place + ": '" + QString(letter).toStdString() + "' of " +
                             taken[letter].toStdString());
        // Sub-menus are searched with the path so far, so a fault names its full place, such as
        // "menu bar > View > ...".
        if (QMenu* sub = action->menu())
            FindLetterFaults(*sub, place, faults);
    }
}
} // namespace

// The menus as the window builds them and as they open (the recent files
// and the View menu's traces and limit lines included), and the context
// menus of the graph and the signal list as a right click opens them: every
// entry and every menu of the bar has a letter of its own. The entries show
// the keys of the folder's accelerators after a tab, without holding the keys
// themselves (the window's keys run the commands).
TEST_F(MainFrameLayoutTest, EveryMenuEntryHasALetterOfItsOwnAndShowsItsKey)
{
    // One trace and two recent files give the View traces menu and the recent files list entries
    // to check.
    auto* trace = new CCompositeTrace();
    trace->SetName("Peak");
    m_app.m_pSession->Insert(trace);
    m_app.AddToRecentFileList("/data/Lab1.tdb");
    m_app.AddToRecentFileList("/data/Lab2.tdb");
    // Shown, so the right clicks below open context menus on real widgets.
    Frame().show();
    QWidget& graph = *Frame().pGetGraphListView()->pGetGraphView()->GetMainGraph().pGetWindow();
    auto* list = dynamic_cast<CSignalListView*>(Frame().pGetGraphListView()->pGetListPane());
    ASSERT_NE(list, nullptr);
    // Each context menu as it shows, with where it is.
    const auto lookAtContextMenus = [&](const std::function<void(QMenu&, const std::string&)>& look)
    {
        // The clicks land at the centre of the graph window and of the list's viewport, the widget
        // that takes clicks on the rows.
        EXPECT_TRUE(context_menu::bLookAt(graph, graph.rect().center(),
                                          [&](QMenu& menu) { look(menu, "graph menu"); }));
        QWidget& rows = *list->viewport();
        EXPECT_TRUE(context_menu::bLookAt(rows, rows.rect().center(),
                                          [&](QMenu& menu) { look(menu, "list menu"); }));
    };
    std::vector<std::string> faults;
    FindLetterFaults(*Frame().pGetMenu(), "menu bar", faults);
    lookAtContextMenus([&faults](QMenu& menu, const std::string& where)
                       { FindLetterFaults(menu, where, faults); });
    // Compared with an empty vector, so a failure prints every fault found.
    EXPECT_EQ(faults, std::vector<std::string>{});

    struct Folder
    {
        int nFolder;
        unsigned int nTable;
    };
    // Folder 1 uses table 129 and Setup uses 205; the keys of each table are checked against the
    // entries shown while that folder is active.
    for (const Folder folder : {Folder{1, 129}, Folder{0, 205}})
    {
        SCOPED_TRACE(folder.nFolder);
        Frame().SelectOutlookFolder(folder.nFolder);
        ASSERT_EQ(Frame().nGetAccelTable(), folder.nTable);
        std::map<unsigned int, QString> keys;
        // keys maps each command to its key in native text, the form the entries show after the
        // tab.
        for (const auto& [sequence, nCommand] : LexLoadAccelerators(folder.nTable))
            keys[nCommand] = sequence.toString(QKeySequence::NativeText);
        std::vector<std::string> shown;
        std::vector<std::string> expected;
        const auto look = [&](QMenu& menu, const std::string& where)
        {
            for (QAction* action : menu.actions())
            {
                EXPECT_TRUE(action->shortcut().isEmpty()) << action->text().toStdString();
                const unsigned int nId = action->data().toUInt();
                const qsizetype tab = action->text().indexOf('\t');
                if (tab >= 0)
                    shown.push_back(where + " " + std::to_string(nId) + " " +
                                    action->text().mid(tab + 1).toStdString());
                // In the graph, Copy and Delete copy the graph and delete
                // the trace at the cursor, as its Copy and Delete Trace do.
                unsigned int nKeyId = nId;
                // In the graph menu, 32895 and 32938 are expected to show the keys of 32783 and
                // 32785.
                if (where == "graph menu" && (nId == 32895 || nId == 32938))
                    nKeyId = nId == 32895 ? 32783 : 32785;
                // shown gathers every entry that has a tab, and expected every entry whose command
                // has a key; any key missing from an entry, or shown for a command without one,
                // makes the two differ.
                if (const auto key = keys.find(nKeyId); key != keys.end() && !action->isSeparator())
                    expected.push_back(where + " " + std::to_string(nId) + " " +
                                       key->second.toStdString());
            }
        };
        // findChildren also returns nested sub-menus; each is made to fill itself before it is
        // read.
        for (QMenu* menu : Frame().pGetMenu()->findChildren<QMenu*>())
        {
            Q_EMIT menu->aboutToShow();
            look(*menu, "menu bar");
        }
        lookAtContextMenus(look);
        // Sorted, because the order in which menus are walked is not the order of the table.
        std::sort(shown.begin(), shown.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(shown, expected);
    }
}
