// The resource library and test files of the application: the library made
// or opened from the "Resource File" option, a test file opened with its
// lock and reconciled with the library, and a new test made from a setup.
// Each test works in a fresh current folder with the application started
// on recording start-up steps and scripted dialogs.

#include "RecordingSteps.h"

#include "devices/MeasurementResources.h"
#include "devices/ProxyNode.h"
#include "devices/TestResourceFolder.h"
#include "mainapp/GraphListView.h"
#include "mainapp/MainAppApp.h"
#include "mainapp/MainFrame.h"
#include "mainapp/TestFile.h"
#include "ordovan/Session.h"
#include "ordovan/TestSetup.h"
#include "ordovan/TreeNodePair.h"
#include "persist/DB.h"
#include "processes/plottel/GraphSettingsProcess.h"
#include "processes/rostel/ListSettingsProcess.h"
#include "support/LimitLine.h"
#include "support/Segment.h"
#include "testsupport/ConfigHome.h"
#include "testsupport/CurrentFolder.h"
#include "testsupport/RecordingUserMessages.h"
#include "testsupport/TempFolder.h"
#include "vistal/DefaultTrees.h"
#include "vistal/ui/graph/CompositeTraceView.h"

#include <QMenu>
#include <QStatusBar>

#include <gtest/gtest.h>

#include <functional>

namespace
{
namespace fs = std::filesystem;

// The exact text the held-file case expects in the last shown message; it is compared whole, so
// any change to the wording or spacing fails that case.
constexpr const char* LOCKED_TEXT = "4922 :Database in use by another user . . . Failed to lock "
                                    "the database for exclusive use. Try again.";

// Names of node's direct sub-nodes in order; a null node gives an empty list because the loop then
// starts at nullptr.
std::vector<std::string> ChildNames(CTreeNode* node)
{
    std::vector<std::string> names;
    NODEPOS pos{};
    for (CTreeNode* n = node ? node->pGetFirstSubNode(pos) : nullptr; n;
         n = node->pGetNextSubNode(pos))
        names.push_back(n->sGetName().str());
    return names;
}

// Dialogs answering from the test: the check list's flags (nothing: closed
// without OK) and the setup chosen; every check list shown is recorded.
class ScriptedDialogs : public IShellDialogs
{
public:
    // Records the caption and every offered name before answering, so m_listed shows what was
    // offered even when the list is closed without OK; with no scripted answer it returns false
    // and leaves checked as it was, otherwise it replaces checked with the scripted flags.
    bool bSelectStrings(QWidget*, const CString& caption, const CString&,
                        const std::vector<CString>& names, std::vector<bool>& checked) override
    {
        m_captions.push_back(caption.str());
        for (const CString& name : names)
            m_listed.push_back(name.str());
        if (!m_answer)
            return false;
        checked = *m_answer;
        return true;
    }
    // Returns the scripted setup; left null, it stands for no setup being chosen.
    CTestSetup* pChooseNewSetup(CTreeNode*, CString&) override { return m_pSetup; }
    bool bSaveTestFile(CMainFrame&, bool) override { return false; }

    std::optional<std::vector<bool>> m_answer;
    CTestSetup* m_pSetup = nullptr;
    std::vector<std::string> m_captions;
    std::vector<std::string> m_listed;
};

// Members are built in declaration order: config home and temp folder first, the current folder
// moved into it, then messages, dialogs and steps, and the application last, so it starts with all
// of them in place and is destroyed before them.
class TestOpening : public ::testing::Test
{
protected:
    // The scripted dialogs are set before InitInstance; if start-up fails, the assertion ends
    // SetUp, gtest skips the test body, and TearDown still runs ExitInstance.
    void SetUp() override
    {
        m_app.SetShellDialogs(&m_dialogs);
        ASSERT_TRUE(m_app.InitInstance());
    }
    void TearDown() override { m_app.ExitInstance(); }

    CString File(const char* name) const { return CString((m_folder.Path() / name).string()); }
    CMainFrame& Frame() { return *m_app.pGetMainFrame(); }
    // Looks a node up in the library by a path whose parts are joined with ^, such as Limit
    // Lines^Gone; it needs OpenResourceDatabase to have made m_pResources.
    CTreeNode* LibraryNode(const char* path)
    {
        return m_app.m_pResources->pGetNodeFromPath(path, 0, 0);
    }
    // A line at a flat 40 from 30 to 1000, added under the library's Limit Lines folder; callers
    // keep the returned pointer to link it into tests or remove it.
    CLimitLine* AddLibraryLine(const char* name)
    {
        auto* line = new CLimitLine(name, name, INTERPOLATION_LOG, INTERPOLATION_LINEAR, FREQ_MHZ,
                                    AMP_DBUV, 6);
        line->Insert(CSegment(30, 40.0f, 1000, 40.0f));
        LibraryNode("Limit Lines")->AddSubNode(line);
        return line;
    }
    // A test file made from the default test after fill.
    void WriteTest(const CString& path, const std::function<void(CSession&)>& fill)
    {
        // The test is saved into a newly made database, and its OID is set as the root so a later
        // open can restore it from there; the database is closed before any open of the file.
        std::unique_ptr<CSession> test(pCreateDefaultTestSetup());
        fill(*test);
        CDB db;
        db.Create(path, true);
        test->Save(&db, true, true);
        db.SetRootOID(test->GetOID());
        db.Close();
    }
    // A link of the test's limit lines to a library line, with a copy of it
    // edited by margin when margin is not 0.
    static void LinkLine(CSession& test, CTreeNode* line, int margin = 0)
    {
        // The link holds the library line by pointer and path, plus a clone as its embedded copy;
        // a non-zero margin makes that copy differ from the library's line.
        auto* link = new CProxyNode;
        link->SetResourceNode(line, line->sGetPathFromRoot());
        auto* copy = static_cast<CLimitLine*>(line->pClone());
        if (margin)
            copy->SetMargin(margin);
        link->SetEmbeddedResource(copy, true);
        test.pGetLimitLines()->AddSubNode(link);
    }

    ConfigHome m_config;
    TempFolder m_folder;
    CurrentFolder m_current{m_folder.Path()};
    CRecordingUserMessages m_messages;
    ScriptedDialogs m_dialogs;
    RecordingSteps m_steps;
    CMainAppApp m_app{&m_steps};
};
} // namespace

TEST_F(TestOpening, BlankResourceFileMakesTheDefaultLibraryHereAndSameValueKeepsIt)
{
    // A value of only blanks and a tab counts as none: the default file name is stored back into
    // the option, and the file is made in the current folder.
    m_app.m_options.m_sResourceFile = "  \t ";
    m_app.OpenResourceDatabase();

    EXPECT_EQ(m_app.m_options.m_sResourceFile, "Resources.rdb");
    ASSERT_TRUE(fs::exists(m_folder.Path() / "Resources.rdb"));
    CMeasurementResources* library = m_app.m_pResources;
    ASSERT_NE(library, nullptr);
    EXPECT_EQ(library->sGetName(), "System Resources");
    EXPECT_EQ(library->pGetTestSetups()->sGetName(), "Test Setups");
    EXPECT_EQ(ChildNames(library), (std::vector<std::string>{"Limit Lines", "Equipment",
                                                             "Signal Paths", "Ambient Lists"}));
    EXPECT_EQ(ChildNames(LibraryNode("Equipment")),
              (std::vector<std::string>{"Receivers", "PreAmps", "Transducers", "Cables", "LISNs",
                                        "Other Devices"}));
    CTreeNodePair* pair = m_app.m_pTreeNodePair;
    ASSERT_NE(pair, nullptr);
    EXPECT_EQ(pair->pGetFirst(), library);
    EXPECT_EQ(m_app.m_pSession->pGetResources(), library);
    EXPECT_EQ(m_app.m_pSession->pGetResourcesAndSetup(), pair);

    // The same value again keeps the same library and tree pair, compared by address.
    m_app.OpenResourceDatabase();
    EXPECT_EQ(m_app.m_pResources, library);
    EXPECT_EQ(m_app.m_pTreeNodePair, pair);
    EXPECT_EQ(m_app.m_pSession->pGetResourcesAndSetup(), pair);

    // Another file: the test and the tree follow the new library.
    m_app.m_options.m_sResourceFile = File("Other.rdb");
    // A different file replaces the library, and the test and the pair's first node move to the
    // new one without any message.
    m_app.OpenResourceDatabase();
    ASSERT_NE(m_app.m_pResources, nullptr);
    EXPECT_EQ(m_app.m_pSession->pGetResources(), m_app.m_pResources);
    EXPECT_EQ(m_app.m_pTreeNodePair->pGetFirst(), m_app.m_pResources);
    EXPECT_EQ(m_app.m_pSession->pGetResourcesAndSetup(), m_app.m_pTreeNodePair);
    EXPECT_TRUE(m_messages.GetIds().empty());

    // The file made first opens again with the library it was given.
    m_app.m_options.m_sResourceFile = "Resources.rdb";
    // Switching back reopens the file made first, which still holds its four top folders.
    m_app.OpenResourceDatabase();
    ASSERT_NE(m_app.m_pResources, nullptr);
    EXPECT_EQ(ChildNames(m_app.m_pResources).size(), 4u);
}

TEST_F(TestOpening, ResourceFileThatDoesNotOpenIsReportedAndLeftAlone)
{
    struct Case
    {
        const char* name;
        const char* file;
        const char* bytes; // null: no file
    };
    // One file holds bytes that are not a database; the other path lies in a folder that does not
    // exist.
    const Case cases[] = {
        {"not a database", "Bad.rdb", "these are the user's bytes, not a database"},
        {"folder missing", "No Folder/Resources.rdb", nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        if (c.bytes)
            m_folder.WriteFile(c.file, c.bytes);
        const size_t shown = m_messages.GetIds().size();
        m_app.m_options.m_sResourceFile = File(c.file);
        m_app.OpenResourceDatabase();

        ASSERT_EQ(m_messages.GetIds().size(), shown + 1);
        EXPECT_EQ(m_messages.GetIds().back(), 4825u);
        // On failure no library is left, the status bar stays empty, the existing bytes are
        // untouched, and no file or folder is made.
        EXPECT_EQ(m_app.m_pResources, nullptr);
        EXPECT_EQ(Frame().statusBar()->currentMessage(), "");
        if (c.bytes)
            EXPECT_EQ(m_folder.ReadFile(c.file), c.bytes);
        else
            EXPECT_FALSE(fs::exists(m_folder.Path() / c.file));
    }
}

TEST_F(TestOpening, TestThatDoesNotOpenLeavesTheCurrentTest)
{
    m_app.OpenResourceDatabase();
    WriteTest(File("Held.tdb"), [](CSession&) {});
    m_folder.WriteFile("Bad.tdb", "no database");
    // Another program's hold of the test: a locking restore of its own.
    CDB holder;
    holder.Open(File("Held.tdb"));
    CSession held(false);
    held.SetInMemory(false);
    held.SetOID(holder.GetRootOID());
    held.Restore(&holder, true, false);
    ASSERT_TRUE(held.IsLocked(&holder));

    struct Case
    {
        const char* file;
        unsigned int id;
    };
    // The held file is expected to give id 4922; the plain-text file and the absent file are
    // expected to give id 4825.
    const Case cases[] = {{"Held.tdb", 4922}, {"Bad.tdb", 4825}, {"Missing.tdb", 4825}};
    CSession* current = m_app.m_pSession;
    Frame().SetTestFilePath("Current.tdb");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.file);
        // Each case puts its file at the top of the recent list and opens the first entry; the
        // failure removes that entry again, so the list is empty after every case.
        m_app.AddToRecentFileList(File(c.file));
        const size_t shown = m_messages.GetIds().size();
        EXPECT_TRUE(m_app.OnOpenRecentFile(CMainAppApp::ID_FILE_MRU_FIRST));

        ASSERT_EQ(m_messages.GetIds().size(), shown + 1);
        EXPECT_EQ(m_messages.GetIds().back(), c.id);
        if (c.id == 4922)
        {
            EXPECT_EQ(m_messages.GetTexts().back(), LOCKED_TEXT);
        }
        EXPECT_EQ(m_app.m_pSession, current);
        EXPECT_EQ(m_app.m_pTestFile, nullptr);
        EXPECT_EQ(Frame().sGetTestFilePath(), "Current.tdb");
        EXPECT_TRUE(m_app.GetRecentFiles().empty());
        // Any wait cursor taken during the failed open has been released, leaving depth zero.
        EXPECT_EQ(m_messages.nWaitCursorDepth(), 0);
    }
    holder.Close();
}

// The File menu lists the recent files as the menu opens; while a run works
// they are greyed and choosing one opens nothing (the run's test stays).
TEST_F(TestOpening, RecentFilesAreListedAndOfferedOnlyWhileIdle)
{
    m_app.OpenResourceDatabase();
    for (const char* name : {"Run1.tdb", "Run2.tdb"})
    {
        WriteTest(File(name), [](CSession&) {});
        // Run2 is added last, so it comes first in the menu.
        m_app.AddToRecentFileList(File(name));
    }
    QMenu* file = Frame().pGetMenu()->actions().value(0)->menu();
    ASSERT_NE(file, nullptr);
    // Emitting aboutToShow makes the menu refresh its entries as when it opens; only actions whose
    // data lies in the recent-file id range are collected, and a disabled one is marked off.
    auto entries = [file]
    {
        Q_EMIT file->aboutToShow();
        std::vector<std::string> texts;
        for (QAction* action : file->actions())
            if (action->data().toUInt() >= CMainAppApp::ID_FILE_MRU_FIRST &&
                action->data().toUInt() <= CMainAppApp::ID_FILE_MRU_LAST)
                texts.push_back(action->text().toStdString() + (action->isEnabled() ? "" : " off"));
        return texts;
    };
    struct Case
    {
        int runState;
        std::vector<std::string> entries;
        bool opens;
    };
    const Case cases[] = {
        {CMainFrame::RUN_RUNNING, {"&1 Run2.tdb off", "&2 Run1.tdb off"}, false},
        {CMainFrame::RUN_PAUSED, {"&1 Run2.tdb off", "&2 Run1.tdb off"}, false},
        {CMainFrame::RUN_IDLE, {"&1 Run2.tdb", "&2 Run1.tdb"}, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.runState);
        Frame().SetRunState(c.runState);
        EXPECT_EQ(entries(), c.entries);
        CSession* current = m_app.m_pSession;
        // The command for the second entry, Run1, is accepted in every state but opens a new test
        // only while idle; once opened, Run1 moves to the top of the list.
        EXPECT_TRUE(Frame().OnCommand(CMainAppApp::ID_FILE_MRU_FIRST + 1));
        EXPECT_EQ(m_app.m_pSession != current, c.opens);
    }
    EXPECT_EQ(m_app.m_pSession->sGetTestName(), File("Run1.tdb"));
    EXPECT_EQ(entries(), (std::vector<std::string>{"&1 Run1.tdb", "&2 Run2.tdb"}));

    // The entry of the test that is open already: it stays open and listed.
    CSession* open = m_app.m_pSession;
    // Choosing the test already open keeps the same session, shows no message and leaves the order
    // unchanged.
    EXPECT_TRUE(Frame().OnCommand(CMainAppApp::ID_FILE_MRU_FIRST));
    EXPECT_EQ(m_app.m_pSession, open);
    EXPECT_TRUE(m_messages.GetIds().empty());
    EXPECT_EQ(entries(), (std::vector<std::string>{"&1 Run1.tdb", "&2 Run2.tdb"}));
}

TEST_F(TestOpening, AnEmptyRecentFileListShowsItsPlaceGreyed)
{
    QMenu* file = Frame().pGetMenu()->actions().value(0)->menu();
    Q_EMIT file->aboutToShow();
    // The placeholder is found by its object name, which is the first recent-file id written in
    // decimal.
    QAction* place = file->findChild<QAction*>(QString::number(CMainAppApp::ID_FILE_MRU_FIRST));
    ASSERT_NE(place, nullptr);
    EXPECT_EQ(place->text().toStdString(), "Recent &File");
    EXPECT_FALSE(place->isEnabled());
}

TEST_F(TestOpening, OpenedTestHasTuneOffIsNotModifiedAndStaysLocked)
{
    m_app.OpenResourceDatabase();
    const CString path = File("Run1.tdb");
    // The file is saved with tune 1 and demod 2 while both frame checks are on; the open must
    // reset both.
    WriteTest(path,
              [](CSession& test)
              {
                  CTuneSettings tune = test.GetTuneSettings();
                  tune.m_lTune = 1;
                  tune.m_nDemod = 2;
                  test.SetTuneSettings(tune);
              });
    Frame().SetTuneCheck(true);
    Frame().SetDemodCheck(true);

    CSession* test = m_app.OpenTestFile(path);
    ASSERT_NE(test, nullptr);
    EXPECT_EQ(m_app.m_pSession, test);
    EXPECT_EQ(test->GetTuneSettings().m_lTune, 0);
    EXPECT_EQ(test->GetTuneSettings().m_nDemod, 1);
    EXPECT_FALSE(Frame().bGetTuneCheck());
    EXPECT_FALSE(Frame().bGetDemodCheck());
    EXPECT_FALSE(test->IsDirty(true));
    EXPECT_EQ(test->sGetTestName(), path);
    EXPECT_EQ(m_app.m_pTreeNodePair->pGetSecond(), test);
    EXPECT_EQ(test->pGetResourcesAndSetup(), m_app.m_pTreeNodePair);
    // The caption shows only the file name of the path, followed by the test's setup name.
    EXPECT_EQ(Frame().windowTitle().toStdString(),
              "Z3107K - Run1.tdb [Test Setup: " + test->sGetSetupName().str() + "]");
    EXPECT_EQ(Frame().statusBar()->currentMessage(), "Ready");
    EXPECT_EQ(m_app.GetRecentFiles().front(), path);
    EXPECT_TRUE(m_messages.GetIds().empty());

    // The file stays held: a second open of it is refused.
    CDB other;
    other.Open(path);
    CSession second(false);
    second.SetInMemory(false);
    second.SetOID(other.GetRootOID());
    second.Restore(&other, true, false);
    EXPECT_FALSE(second.IsLocked(&other));
    other.Close();
}

TEST_F(TestOpening, EmbeddedResourcesAreReconciledWithTheLibrary)
{
    struct Case
    {
        const char* name;
        bool changed;                            // the test's copy of "Line A" differs
        std::optional<std::vector<bool>> answer; // the check list's answer
        bool dialog;
        int marginAfter; // of the test's copy of "Line A" (0: no copy left)
    };
    // Line A's copy differs only when changed, and the check list then offers Line A alone.
    // Unchecked keeps the copy's margin of 9; checked and closed without OK both end at 0, which
    // covers either a copy reset to the library's line or no copy left.
    const Case cases[] = {
        {"no mismatch", false, std::nullopt, false, 0},
        {"every item unchecked", true, std::vector<bool>{false}, true, 9},
        {"item checked", true, std::vector<bool>{true}, true, 0},
        {"closed without OK", true, std::nullopt, true, 0},
    };
    m_app.OpenResourceDatabase();
    CLimitLine* lineA = AddLibraryLine("Line A");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Gone is added anew for each case so the test can embed it, then removed and deleted
        // before the open so the library lacks it.
        CLimitLine* gone = AddLibraryLine("Gone");
        const CString path = File((std::string(c.name) + ".tdb").c_str());
        WriteTest(path,
                  [&](CSession& test)
                  {
                      LinkLine(test, lineA, c.changed ? 9 : 0);
                      LinkLine(test, gone);
                  });
        // The library no longer has the line the test embeds.
        gone->pGetParent()->RemoveSubNode(gone);
        delete gone;
        m_dialogs.m_answer = c.answer;
        // The listed names are cleared for each case, but captions are not, so only the last
        // caption is checked.
        m_dialogs.m_listed.clear();

        CSession* test = m_app.OpenTestFile(path);
        ASSERT_NE(test, nullptr);
        EXPECT_EQ(!m_dialogs.m_listed.empty(), c.dialog);
        if (c.dialog)
        {
            EXPECT_EQ(m_dialogs.m_listed, (std::vector<std::string>{"Line A"}));
            EXPECT_EQ(m_dialogs.m_captions.back(), "Test Settings Mismatch");
        }
        auto* link = dynamic_cast<CProxyNode*>(test->pGetNodeFromPath("Limit Lines^Line A", 0, 0));
        ASSERT_NE(link, nullptr);
        auto* copy = dynamic_cast<CLimitLine*>(link->pGetEmbeddedResource());
        EXPECT_EQ(copy ? copy->nGetMargin() : 0, c.marginAfter);
        // The line the library lacked is the library's now.
        CTreeNode* copied = LibraryNode("Limit Lines^Gone");
        ASSERT_NE(copied, nullptr);
        copied->pGetParent()->RemoveSubNode(copied);
        delete copied;
    }
}

TEST_F(TestOpening, NewTestFromSetupTakesItsUnitsCaptionAndStatus)
{
    m_app.OpenResourceDatabase();
    auto* setup = new CTestSetup(false);
    setup->SetName("Conducted");
    m_app.m_pResources->pGetTestSetups()->AddSubNode(setup);
    {
        // A default test with the list in kHz and dBuV, and the graph from 30 to 1000 MHz with a
        // reference of -20 dBm, is saved into the setup; the source is freed at the end of the
        // block.
        std::unique_ptr<CSession> source(pCreateDefaultTestSetup());
        CListSettings& list =
            dynamic_cast<CListSettingsProcess*>(source->pGetInteractiveRosteless())
                ->GetListSettings();
        list.m_nFreqUnit = FREQ_KHZ;
        list.m_nAmpUnit = AMP_DBUV;
        CGraphSettings& graph =
            dynamic_cast<CGraphSettingsProcess*>(source->pGetInteractiveGraphProcess())
                ->GetGraphSettings();
        graph.m_nFreqUnit = FREQ_MHZ;
        graph.m_dStartFreq = 30.0;
        graph.m_dStopFreq = 1000.0;
        graph.m_nAmpUnit = AMP_DBM;
        graph.m_dRefLevel = -20.0;
        source->SaveTestSetup(setup);
    }
    m_app.m_options.m_eFreqUnit = FREQ_MHZ;
    m_app.m_options.m_eAmpUnit = AMP_DBM;
    std::vector<std::string> statuses;
    QObject::connect(Frame().statusBar(), &QStatusBar::messageChanged,
                     [&](const QString& text) { statuses.push_back(text.toStdString()); });
    CSession* former = m_app.m_pSession;

    // No setup chosen: nothing changes.
    EXPECT_FALSE(Frame().NewTestFromSetup(true));
    EXPECT_EQ(m_app.m_pSession, former);

    m_dialogs.m_pSetup = setup;
    ASSERT_TRUE(Frame().NewTestFromSetup(true));
    CSession* test = m_app.m_pSession;
    ASSERT_NE(test, former);
    EXPECT_FALSE(test->IsDirty(true));
    // Named as a saved test would be.
    test->SetTestName(File("Run1.tdb"));
    Frame().AttachSession(test);
    EXPECT_EQ(Frame().windowTitle().toStdString(), "Z3107K - Run1.tdb [Test Setup: Conducted]");
    // The options take the setup's list units, not its graph units.
    EXPECT_EQ(m_app.m_options.m_eFreqUnit, FREQ_KHZ);
    EXPECT_EQ(m_app.m_options.m_eAmpUnit, AMP_DBUV);
    const CGraphSettings& shown = Frame().pGetGraphListView()->pGetGraphView()->GetViewSettings();
    // The graph shows its span in kHz: 30 MHz gives 30000 and 1000 MHz gives 1000000.
    EXPECT_DOUBLE_EQ(shown.m_dStartFreq, 30000.0);
    EXPECT_DOUBLE_EQ(shown.m_dStopFreq, 1000000.0);
    // dBuV = dBm + 107 at 50 ohm (106.99 exactly).
    EXPECT_NEAR(shown.m_dRefLevel, 86.99, 0.01);
    EXPECT_EQ(statuses, (std::vector<std::string>{"Loading Test Setup...", "Done"}));
    EXPECT_EQ(m_app.m_pTestFile, nullptr);
    EXPECT_EQ(m_app.m_pTreeNodePair->pGetSecond(), test);
}

TEST_F(TestOpening, CaptionPlaceholdersReplacedOnceInThePatternOnly)
{
    struct Case
    {
        const char* test;
        const char* setup;
        const char* caption;
    };
    // The name is what follows the last backslash or slash, so a path ending in one gives an empty
    // name and two spaces; % markers inside the test or setup name come out unchanged, since
    // replacement happens once, in the pattern only.
    const Case cases[] = {
        {"C:\\Tests\\Run1.tdb", "Conducted", "Z3107K - Run1.tdb [Test Setup: Conducted]"},
        {"/home/u/Tests/Run1.tdb", "Conducted", "Z3107K - Run1.tdb [Test Setup: Conducted]"},
        {"Run1.tdb", "", "Z3107K - Run1.tdb [Test Setup: ]"},
        {"C:\\Tests\\", "Radiated", "Z3107K -  [Test Setup: Radiated]"},
        {"%2%3", "%1", "Z3107K - %2%3 [Test Setup: %1]"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CMainFrame::sMakeCaption(c.test, c.setup).str(), c.caption) << c.test;
}
