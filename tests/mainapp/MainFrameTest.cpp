// The main window after creation: caption, tool bars, status bar, the two
// tool-bar combo boxes filled from the test, the Tune and Demod boxes, and
// closing with the save question, the setup summary made at creation and
// the setup view's "Test Setups" page.

#include "mainapp/MainFrame.h"
#include "RecordingSteps.h"
#include "devices/MeasurementResources.h"
#include "devices/SignalPath.h"
#include "devices/TestResourceFolder.h"
#include "mainapp/ISetupHelpView.h"
#include "mainapp/ISetupSummary.h"
#include "mainapp/MainAppApp.h"
#include "mainapp/ShellDialogs.h"
#include "ordovan/Process.h"
#include "ordovan/Session.h"
#include "support/TuneSettings.h"
#include "testsupport/ConfigHome.h"
#include "testsupport/RecordingUserMessages.h"
#include "widgery/ui/FlatComboBox.h"
#include "widgery/ui/ToolBarEx.h"

#include <QLabel>
#include <QStatusBar>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// A save that answers m_bSaved and counts the saves.
class SavingDialogs : public CShellDialogs
{
public:
    // Counts each save and answers m_bSaved, so a test can tell whether closing tried to save and
    // how that save ended.
    bool bSaveTestFile(CMainFrame&, bool) override
    {
        ++m_nSaves;
        return m_bSaved;
    }
    bool m_bSaved = false;
    int m_nSaves = 0;
};

// A setup summary that records what it is asked, in order.
class RecordingSummary : public ISetupSummary
{
public:
    void SetModelessFlag(bool bModeless) override
    {
        m_log.push_back(bModeless ? "modeless" : "modal");
    }
    bool bCreate(unsigned int nTemplateId) override
    {
        m_log.push_back("create " + std::to_string(nTemplateId));
        // m_bCreated lets a test make creation fail; the call is logged either way.
        return m_bCreated;
    }
    void Hide() override { m_log.push_back("hide"); }
    bool m_bCreated = true;
    std::vector<std::string> m_log;
};

// A setup view that records the pages it is asked to show.
class RecordingSetupView : public ISetupHelpView
{
public:
    struct Page
    {
        CSession* pSession;
        CMeasurementResources* pResources;
        CTreeNodePair* pTreeNodePair;
        unsigned int nHelpKey;
        // The defaulted == compares all four fields, so whole call logs can be compared with a
        // single EXPECT_EQ.
        bool operator==(const Page&) const = default;
    };
    void Display(CSession* pSession, CMeasurementResources* pResources,
                 CTreeNodePair* pTreeNodePair, unsigned int nHelpKey) override
    {
        m_pages.push_back({pSession, pResources, pTreeNodePair, nHelpKey});
    }
    std::vector<Page> m_pages;
};

std::vector<std::string> Items(const QComboBox& combo)
{
    std::vector<std::string> items;
    for (int i = 0; i < combo.count(); ++i)
        items.push_back(combo.itemText(i).toStdString());
    return items;
}

class MainFrameTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The dialogs are set before InitInstance, so the app uses the counting saver from the
        // start.
        m_app.SetShellDialogs(&m_dialogs);
        ASSERT_TRUE(m_app.InitInstance());
    }
    void TearDown() override { m_app.ExitInstance(); }

    // Frame and Test dereference without checks and rely on InitInstance having succeeded in
    // SetUp.
    CMainFrame& Frame() { return *m_app.pGetMainFrame(); }
    CSession& Test() { return *m_app.m_pSession; }
    // The test's signal paths become these names.
    void SetPaths(const std::vector<const char*>& names)
    {
        // Builds a new folder named "Signal Paths" with one CSignalPath per name, in the given
        // order; an empty list gives an empty folder.
        auto* folder = new CTestResourceFolder(false);
        folder->SetName("Signal Paths");
        for (const char* name : names)
        {
            auto* path = new CSignalPath(false);
            path->SetName(name);
            folder->AddSubNode(path);
        }
        Test().SetPaths(folder);
    }

    // Members are built in declaration order, so the config home, message recorder, dialogs and
    // steps exist before m_app, which receives &m_steps, and are destroyed after it.
    ConfigHome m_config;
    CRecordingUserMessages m_messages;
    SavingDialogs m_dialogs;
    RecordingSteps m_steps;
    CMainAppApp m_app{&m_steps};
};
} // namespace

TEST_F(MainFrameTest, CreatedWithCaptionToolBarsStatusPanesAndRunSelections)
{
    EXPECT_EQ(Frame().windowTitle().toStdString(), "Z3107K");
    EXPECT_NE(Frame().pGetMenu(), nullptr);
    for (unsigned int nBar : CMainFrame::TOOLBAR_IDS)
        EXPECT_NE(Frame().pGetToolBar(nBar), nullptr) << nBar;
    std::vector<std::string> indicators;
    // Only labels with text are gathered, so status panes without text are left out.
    for (const QLabel* label : Frame().statusBar()->findChildren<QLabel*>())
        if (!label->text().isEmpty())
            indicators.push_back(label->text().toStdString());
    EXPECT_EQ(indicators, (std::vector<std::string>{"CAP", "NUM", "SCRL"}));
    EXPECT_EQ(Items(*Frame().pGetRunSelectionCombo()),
              (std::vector<std::string>{"Test Sequence", "Measure", "Sweep"}));
}

TEST_F(MainFrameTest, RunSelectionComboSelectsTheStoredOneElseTheFirstAndStoresIt)
{
    // Matching is exact and case-sensitive, so "sweep", an unknown name and an empty name all
    // select the first entry. Each fill also writes the shown choice back to the test, as the
    // second check shows.
    const struct
    {
        const char* stored;
        const char* selected;
    } cases[] = {{"Sweep", "Sweep"},
                 {"Measure", "Measure"},
                 {"sweep", "Test Sequence"},
                 {"Other", "Test Sequence"},
                 {"", "Test Sequence"}};
    for (const auto& c : cases)
    {
        Test().SetActiveRunSel(c.stored);
        Frame().FillRunSelectionCombo();
        EXPECT_EQ(Frame().pGetRunSelectionCombo()->currentText().toStdString(), c.selected)
            << c.stored;
        EXPECT_EQ(Test().sGetActiveRunSel().str(), c.selected) << c.stored;
    }
}

TEST_F(MainFrameTest, ActivePathComboSelectsTheActivePathElseTheFirst)
{
    // Case-sensitive like the run selection. With no paths the box is empty and its current index
    // is -1.
    const struct
    {
        std::vector<const char*> paths;
        const char* active;
        int selected;
    } cases[] = {{{"A", "B", "C"}, "B", 1},
                 {{"A", "B", "C"}, "b", 0},
                 {{"A", "B", "C"}, "Missing", 0},
                 {{"A", "B", "C"}, "", 0},
                 {{}, "A", -1}};
    for (const auto& c : cases)
    {
        // Each case replaces the test's paths before the active one is set.
        SetPaths(c.paths);
        Test().SetActivePath(c.active, false);
        Frame().FillActivePathCombo();
        const CFlatComboBox& combo = *Frame().pGetActivePathCombo();
        EXPECT_EQ(combo.count(), static_cast<int>(c.paths.size())) << c.active;
        EXPECT_EQ(combo.currentIndex(), c.selected) << c.active;
    }
}

TEST_F(MainFrameTest, TuneAndDemodFollowTheTuneSettings)
{
    const struct
    {
        long tune;
        int demod;
        bool tuneChecked;
        bool demodChecked;
        bool demodEnabled;
    } cases[] = {{0, 2, false, true, false},
                 {1, DEMOD_OFF, true, false, true},
                 {1, 2, true, true, true},
                 {1, DEMOD_NOT_SET, true, false, true}};
    for (const auto& c : cases)
    {
        CTuneSettings tune;
        tune.m_lTune = c.tune;
        tune.m_nDemod = c.demod;
        Test().SetTuneSettings(tune);
        Frame().SetTuneChecksFrom(Test());
        EXPECT_EQ(Frame().bGetTuneCheck(), c.tuneChecked) << c.tune << "/" << c.demod;
        EXPECT_EQ(Frame().bIsDemodEnabled(), c.demodEnabled) << c.tune << "/" << c.demod;
        // The Demod check is compared only while the box is enabled; the disabled case does not
        // check it.
        if (c.demodEnabled)
        {
            EXPECT_EQ(Frame().bGetDemodCheck(), c.demodChecked) << c.tune << "/" << c.demod;
        }
    }
}

TEST_F(MainFrameTest, ClosingAModifiedTestClosesOnlyOnNoOrAFinishedSave)
{
    const struct
    {
        const char* name;
        int answer;
        bool saved;
        int saves;
        bool closed;
    } cases[] = {{"cancel", IDCANCEL, true, 0, false},
                 {"save cancelled or failed", IDYES, false, 1, false},
                 {"saved", IDYES, true, 1, true},
                 {"no", IDNO, false, 0, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Test().SetDirty(false, true);
        // Only an interactive process is modified, not the test itself.
        Test().pGetInteractiveGraphProcess()->SetDirty(true, false);
        // The test itself reads as unmodified, so the question below comes from the modified
        // interactive process alone.
        ASSERT_FALSE(Test().IsDirty(false));
        m_dialogs.m_bSaved = c.saved;
        m_dialogs.m_nSaves = 0;
        // AnswerBox sets the reply for the next message box. The count taken before close lets the
        // check below require exactly one new question.
        m_messages.AnswerBox(c.answer);
        const size_t asked = m_messages.GetTexts().size();
        Frame().show();
        EXPECT_EQ(Frame().close(), c.closed);
        EXPECT_EQ(Frame().isVisible(), !c.closed);
        ASSERT_EQ(m_messages.GetTexts().size(), asked + 1);
        EXPECT_EQ(m_messages.GetTexts().back().str(),
                  "Test data has been modified since the last save. \nDo you want to save the "
                  "changes?");
        EXPECT_EQ(m_messages.GetShown().back().request.nType, MB_YESNOCANCEL | MB_ICONQUESTION);
        EXPECT_EQ(m_dialogs.m_nSaves, c.saves);
        // The process stays modified in every case, even after a reported save or a No.
        EXPECT_TRUE(Test().pGetInteractiveGraphProcess()->IsDirty(false));
    }
}

TEST_F(MainFrameTest, ClosingAnUnmodifiedTestAsksNothing)
{
    Test().SetDirty(false, true);
    Frame().show();
    // With nothing modified, close succeeds and no message is recorded.
    EXPECT_TRUE(Frame().close());
    EXPECT_TRUE(m_messages.GetTexts().empty());
}

TEST_F(MainFrameTest, SetupSummaryMadeModelessFromItsTemplateAndHiddenWhenMade)
{
    const struct
    {
        bool created;
        std::vector<std::string> log;
    } cases[] = {{true, {"modeless", "create 184", "hide"}}, {false, {"modeless", "create 184"}}};
    for (const auto& c : cases)
    {
        RecordingSummary summary;
        summary.m_bCreated = c.created;
        // A separate frame on the same app lets OnCreate run with the recording summary set
        // beforehand.
        CMainFrame frame({}, &m_app);
        frame.SetSetupSummary(&summary);
        // A summary that cannot be made does not stop the window.
        EXPECT_EQ(frame.OnCreate(), 0) << c.created;
        EXPECT_EQ(summary.m_log, c.log) << c.created;
    }
}

TEST_F(MainFrameTest, SetupHelpViewShowsTheTestSetupsPageOrAnEmptyOne)
{
    // Resources and a tree node pair are made on the app so the expected page can point at them.
    m_app.m_pResources = new CMeasurementResources();
    m_app.NewTreeNodePair();
    using Page = RecordingSetupView::Page;
    const struct
    {
        const char* name;
        CMeasurementResources* library;
        Page page;
    } cases[] = {{"library", m_app.m_pResources,
                  Page{&Test(), m_app.m_pResources, m_app.m_pTreeNodePair, 349}},
                 {"no library", nullptr, Page{nullptr, nullptr, nullptr, 349}}};
    for (const auto& c : cases)
    {
        RecordingSetupView view;
        Frame().SetSetupView(&view);
        Frame().ShowSetupHelpView(c.library);
        EXPECT_EQ(view.m_pages, std::vector<Page>{c.page}) << c.name;
    }
    // Without a setup view nothing is shown.
    Frame().SetSetupView(nullptr);
    Frame().ShowSetupHelpView(m_app.m_pResources);
}
