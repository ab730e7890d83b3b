// The main window over the real setup window and setup summary: the Setup
// folder's items show the setup window's pages for the current test in the
// setup pane, a closed test leaves no page showing it, and the summary is
// shown, placed and kept through the window.

#include "devices/MeasurementResources.h"
#include "mainapp/MainAppApp.h"
#include "mainapp/MainFrame.h"
#include "mainapp/RecordingSteps.h"
#include "mainapp/TestFileCommands.h"
#include "ordovan/Session.h"
#include "ordovan/TestSetup.h"
#include "ordovan/TreeNodePair.h"
#include "platform/Messages.h"
#include "platform/ProfileStore.h"
#include "testsupport/ConfigHome.h"
#include "testsupport/CurrentFolder.h"
#include "testsupport/RecordingUserMessages.h"
#include "testsupport/ScriptedFileDialogs.h"
#include "testsupport/TempFolder.h"
#include "vistal/ui/common/SwapView.h"
#include "vistal/ui/setup/SetupChooser.h"
#include "vistal/ui/setup/SetupSummary.h"
#include "vistal/ui/setup/ShowSetupView.h"
#include "vistal/ui/setup/TestHeaderView.h"
#include "vistal/ui/setup/TestSetupTreeView.h"
#include "vistal/ui/setup/TestSetupView.h"
#include "vistal/ui/setup/TestSetupWHelpView.h"
#include "vistal/ui/setup/TreeNodeCtrl.h"
#include "widgery/ui/EMCRichEditView.h"

#include <QApplication>
#include <QStatusBar>
#include <gtest/gtest.h>

#include <string>

namespace
{
constexpr unsigned int ID_SETUP_SUMMARY = 32942;

class SetupPaneTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_app.InitInstance());
        // The default library and the tree pair, then the test attached to them.
        m_app.OpenResourceDatabase();
        ASSERT_NE(m_app.m_pTreeNodePair, nullptr);
        Frame().AttachSession(m_app.m_pSession);
    }
    void TearDown() override { m_app.ExitInstance(); }

    CMainFrame& Frame() { return *m_app.pGetMainFrame(); }
    // The setup window in the window's setup pane (it has no meta-object of
    // its own, so it is looked for by its C++ type).
    CTestSetupWHelpView* Window()
    {
        for (QWidget* w : Frame().pGetSetupPane()->findChildren<QWidget*>())
            if (auto* window = dynamic_cast<CTestSetupWHelpView*>(w))
                return window;
        return nullptr;
    }
    CTestSetupTreeView* Tree() { return Window()->GetTestSetupView().pGetTreeView(); }
    std::string HelpText() { return Window()->GetHelpView().toPlainText().toStdString(); }
    static CSetupSummary* Summary()
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* summary = dynamic_cast<CSetupSummary*>(w))
                return summary;
        return nullptr;
    }

    ConfigHome m_config;
    TempFolder m_folder;
    CurrentFolder m_current{m_folder.Path()};
    CRecordingUserMessages m_messages;
    RecordingSteps m_steps;
    CMainAppApp m_app{&m_steps};
};
} // namespace

TEST_F(SetupPaneTest, SetupItemsShowTheWindowsPagesForTheCurrentTest)
{
    CTestSetupWHelpView* window = Window();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->parentWidget(), Frame().pGetSetupPane());
    // The attached test: the "Test Setups" page in front with the test's pair.
    EXPECT_EQ(window->pGetLowerView(), &window->GetTestSetupView());

    const struct
    {
        int nItem;
        QWidget* page;
        const char* help;    // the help strip's start
        const char* section; // the folder selected in the setup tree, or null
    } cases[] = {
        {0, &window->GetShowSetupView(), "Show Setup:  View limits", nullptr},
        {1, &window->GetHeaderView(), "Header:  Define optional", nullptr},
        {2, &window->GetTestSetupView(), "Limit Lines:  Select limit lines", "Limit Lines"},
        {3, &window->GetTestSetupView(), "Equipment:  Select equipment", "Equipment"},
        {4, &window->GetTestSetupView(), "Signal Paths:  Select signal paths", "Signal Paths"},
        {5, &window->GetTestSetupView(), "Ambient Lists:  Select an ambient", "Ambient Lists"},
        {6, &window->GetTestSetupView(), "Test Sequence:  Add the steps", "Test Sequence"},
    };
    Frame().SelectOutlookFolder(0);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.nItem);
        Frame().SelectOutlookItem(0, c.nItem);
        EXPECT_EQ(Frame().pGetSwapView()->GetActiveView(), Frame().pGetSetupPane());
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(window->pGetLowerView(), c.page);
        EXPECT_EQ(HelpText().rfind(c.help, 0), 0u) << HelpText();
        if (c.section)
        {
            // The tree shows that section of the test's pair.
            ASSERT_EQ(Tree()->GetTree().topLevelItemCount(), 1);
            EXPECT_EQ(Tree()->GetTree().topLevelItem(0)->text(0).toStdString(), c.section);
        }
    }
}

// The test and its tree pair go when the test closes; the setup tree must
// not go on showing them.
TEST_F(SetupPaneTest, ClosedTestLeavesTheSetupTreeEmpty)
{
    Frame().SelectOutlookFolder(0);
    Frame().SelectOutlookItem(0, 2);
    ASSERT_EQ(Tree()->GetTree().topLevelItemCount(), 1);
    Frame().CloseTest();
    EXPECT_EQ(Tree()->GetTree().topLevelItemCount(), 0);
    EXPECT_EQ(Window()->pGetLowerView(), &Window()->GetTestSetupView());
}

// The library goes when another one is opened: the setup window lets go of
// it and its tree pair first, and shows the new library once it is open,
// also when it comes late (Open Resource Library after a failure).
TEST_F(SetupPaneTest, ALateLibraryFillsTheSetupTreeAndTheOldPairIsLetGo)
{
    constexpr unsigned int ID_OPEN_RESOURCE_LIBRARY = 32786;
    Frame().SelectOutlookFolder(0);
    Frame().SelectOutlookItem(0, 2);
    ASSERT_EQ(Tree()->GetTree().topLevelItemCount(), 1);

    // A library file that does not open: reported, no library, an empty
    // tree (the old pair is gone).
    m_folder.WriteFile("Bad.rdb", "not a library");
    m_app.m_options.m_sResourceFile = "Bad.rdb";
    m_app.OpenResourceDatabase();
    ASSERT_EQ(m_app.m_pResources, nullptr);
    EXPECT_EQ(m_messages.GetIds(), std::vector<unsigned int>{4825});
    EXPECT_EQ(Window()->pGetLowerView(), &Window()->GetTestSetupView());
    Frame().SelectOutlookItem(0, 3);
    EXPECT_EQ(Tree()->GetTree().topLevelItemCount(), 0);

    // Open Resource Library, once the option names a library again.
    m_app.m_options.m_sResourceFile = "Other.rdb";
    ASSERT_TRUE(Frame().OnCommand(ID_OPEN_RESOURCE_LIBRARY));
    ASSERT_NE(m_app.m_pResources, nullptr);
    for (int item : {2, 3, 4})
    {
        SCOPED_TRACE(item);
        Frame().SelectOutlookItem(0, item);
        ASSERT_EQ(Tree()->GetTree().topLevelItemCount(), 1);
        CTreeNode* shown = Tree()->GetTree().pGetNodeFromItem(Tree()->GetTree().topLevelItem(0));
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(m_app.m_pTreeNodePair->pGetSubNode(shown->sGetName(), 0, 0), shown);
    }
    EXPECT_EQ(Frame().statusBar()->currentMessage(), "Ready");
}

TEST_F(SetupPaneTest, SummaryShowsThroughTheWindow)
{
    CSetupSummary* summary = Summary();
    ASSERT_NE(summary, nullptr);
    EXPECT_FALSE(summary->isVisible());
    // "Show Setup" shows the summary only while its show-always box is ticked;
    // the summary command always does.
    const struct
    {
        bool bShowAlways;
        bool bShownBySetupItem;
    } cases[] = {{false, false}, {true, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.bShowAlways);
        summary->hide();
        summary->SetCheckShowAlways(c.bShowAlways);
        Frame().SelectOutlookFolder(0);
        Frame().SelectOutlookItem(0, 0);
        EXPECT_EQ(summary->isVisible(), c.bShownBySetupItem);
        summary->hide();
        Frame().GetCommandMap().bRun(ID_SETUP_SUMMARY);
        EXPECT_TRUE(summary->isVisible());
        EXPECT_FALSE(summary->GetTextCtrl().toPlainText().isEmpty());
    }
}

namespace
{
// The setup chooser answering with one setup.
class OneSetupChooser : public ISetupChooser
{
public:
    explicit OneSetupChooser(CTestSetup* pSetup) : m_pSetup(pSetup)
    {
        setup_chooser::Install(this);
    }
    ~OneSetupChooser() override { setup_chooser::Install(nullptr); }
    CTestSetup* pShowNew(CTreeNode*, CString&) override { return m_pSetup; }
    CTestSetup* pShowSave(CTreeNode*, CString&) override { return nullptr; }
    void ShowManage(CTreeNode*, CString&) override {}
    CTestSetup* m_pSetup;
};
} // namespace

// A new test and an opened one refresh the summary, which shows itself when
// its "Show Always" box is ticked.
TEST_F(SetupPaneTest, NewAndOpenedTestsRefreshTheSummaryShownWhenShowAlways)
{
    CSetupSummary* summary = Summary();
    ASSERT_NE(summary, nullptr);
    auto* setup = new CTestSetup(false);
    setup->SetName("Radiated");
    m_app.m_pResources->pGetTestSetups()->AddSubNode(setup);
    m_app.m_pSession->SaveTestSetup(setup);
    const CString file((m_folder.Path() / "Run1.tdb").string());
    ScriptedFileDialogs files;
    files.m_files = {file.str(), file.str(), file.str()};
    ASSERT_TRUE(Frame().SaveTestFile(true));
    OneSetupChooser chooser(setup);
    const struct
    {
        const char* command;
        bool bShowAlways;
    } cases[] = {{"new", false}, {"new", true}, {"open", false}, {"open", true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.command) + (c.bShowAlways ? " always" : ""));
        summary->hide();
        summary->SetCheckShowAlways(c.bShowAlways);
        if (std::string(c.command) == "new")
            ASSERT_TRUE(Frame().OnCommand(CMainFrame::ID_FILE_NEW));
        else
            ASSERT_TRUE(Frame().OnCommand(CTestFileCommands::ID_TEST_OPEN));
        EXPECT_EQ(m_app.m_pSession->sGetTestName().str(),
                  std::string(c.command) == "new" ? "Untitled Test" : file.str());
        EXPECT_EQ(summary->isVisible(), c.bShowAlways);
        if (c.bShowAlways)
        {
            EXPECT_NE(summary->GetTextCtrl().toPlainText().toStdString().find("Radiated"),
                      std::string::npos)
                << summary->GetTextCtrl().toPlainText().toStdString();
        }
    }
}

// The summary's placement is kept in the profile and applied when it is
// first shown after the next start.
TEST_F(SetupPaneTest, SummaryPlacementComesBackAtItsFirstShowing)
{
    CSetupSummary* summary = Summary();
    ASSERT_NE(summary, nullptr);
    Frame().GetCommandMap().bRun(ID_SETUP_SUMMARY);
    const QRect placed(40, 50, 420, 330);
    summary->setGeometry(placed);
    ASSERT_TRUE(Frame().close());
    m_app.ExitInstance();
    EXPECT_EQ(CProfileStore(profile_keys::APPLICATION).GetProfileInt("SetupSummaryPos", "Left", -1),
              placed.left());

    ASSERT_TRUE(m_app.InitInstance());
    summary = Summary();
    ASSERT_NE(summary, nullptr);
    EXPECT_TRUE(summary->bGetFirstShown());
    ASSERT_NE(summary->GetPosInfo(), nullptr);
    EXPECT_EQ(summary->GetPosInfo()->rcNormalPosition.topLeft(), placed.topLeft());
    Frame().GetCommandMap().bRun(ID_SETUP_SUMMARY);
    EXPECT_FALSE(summary->bGetFirstShown());
}

// Not the setup pane's, but the same start-up: the program's captures for
// reports and snapshots take the graph view's picture.
TEST_F(SetupPaneTest, TheProgramsGraphCaptureIsTheGraphViewsPicture)
{
    CString rtf;
    Frame().SendMessage(WM_GET_GRAPH_RTF, 0, reinterpret_cast<LPARAM>(&rtf));
    EXPECT_EQ(rtf.str().rfind("{\\rtf1", 0), 0u) << rtf.str().substr(0, 40);
    EXPECT_NE(rtf.str().find("\\pngblip"), std::string::npos);
}
