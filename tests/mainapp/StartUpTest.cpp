// Start-up of the application object: the order of its steps against
// recording stand-ins of the other parts (a test file named at start in
// place of the new test offered), the "Run Wizard" value, the flags
// read last, the locale, the metric flag and the default test.

#include "RecordingSteps.h"

#include "mainapp/MainAppApp.h"
#include "mainapp/MainFrame.h"
#include "ordovan/Process.h"
#include "ordovan/Sequence.h"
#include "ordovan/UndoManager.h"
#include "platform/ProfileStore.h"
#include "testsupport/ConfigHome.h"
#include "toolwell/AppAccess.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>

namespace
{
std::vector<std::string> SubNodeNames(CTreeNode* node, bool prototypes)
{
    std::vector<std::string> names;
    NODEPOS pos{};
    for (CTreeNode* n = prototypes ? node->pGetFirstProtoSubNode(pos) : node->pGetFirstSubNode(pos);
         n; n = prototypes ? node->pGetNextProtoSubNode(pos) : node->pGetNextSubNode(pos))
        names.push_back(n->sGetName().str());
    return names;
}

struct StartCase
{
    const char* name;
    bool profile;                 // the user's profile exists
    std::optional<int> runWizard; // the stored "Run Wizard" (nothing: missing)
    bool wizardRuns;
    bool setupChosen;
    std::vector<std::string> steps;
    int runWizardAfter; // read with default -1
    // The test file named on the command line, and whether it opens.
    const char* startFile = nullptr;
    bool fileOpens = false;
};

const StartCase START_CASES[] = {
    {"no wizard, setup cancelled",
     true,
     std::nullopt,
     false,
     false,
     {"library", "attach Untitled Test", "new test asking", "outlook 0"},
     -1},
    {"first start: no profile yet",
     false,
     std::nullopt,
     true,
     false,
     {"library", "wizard", "attach Untitled Test", "new test not asking", "outlook 0"},
     0},
    {"first start, wizard not run",
     false,
     std::nullopt,
     false,
     false,
     {"library", "wizard", "attach Untitled Test", "new test asking", "outlook 0"},
     -1},
    {"wizard runs once",
     true,
     1,
     true,
     false,
     {"library", "wizard", "attach Untitled Test", "new test not asking", "outlook 0"},
     0},
    {"wizard asked for but not run",
     true,
     1,
     false,
     true,
     {"library", "wizard", "attach Untitled Test", "new test asking"},
     1},
    {"setup chosen",
     true,
     0,
     false,
     true,
     {"library", "attach Untitled Test", "new test asking"},
     0},
    // A file named at start is opened in place of the new test offered; one
    // that does not open leaves start-up going on as without it.
    {"file named at start opens",
     true,
     0,
     false,
     true,
     {"library", "attach Untitled Test", "open /data/Lab.tdb"},
     0,
     "/data/Lab.tdb",
     true},
    {"file named at start does not open",
     true,
     0,
     false,
     false,
     {"library", "attach Untitled Test", "open /data/Lab.tdb", "new test asking", "outlook 0"},
     0,
     "/data/Lab.tdb",
     false},
    {"first start with a file named",
     false,
     std::nullopt,
     true,
     false,
     {"library", "wizard", "attach Untitled Test", "open /data/Lab.tdb"},
     0,
     "/data/Lab.tdb",
     true},
};

class StartUp : public ::testing::Test
{
protected:
    CProfileStore Profile() const { return CProfileStore(profile_keys::APPLICATION); }
    ConfigHome m_config;
    RecordingSteps m_steps;
};
} // namespace

TEST_F(StartUp, StepsInOrderAndRunWizardClearedOnlyAfterAWizardRan)
{
    for (const StartCase& c : START_CASES)
    {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(Profile().sGetPath().str());
        if (c.profile)
        {
            ASSERT_TRUE(
                Profile().WriteProfileInt(CAppOptions::SECTION, CAppOptions::UNDO_STACK_SIZE, 10));
        }
        if (c.runWizard)
        {
            ASSERT_TRUE(Profile().WriteProfileInt(CMainAppApp::OWN_SECTION, CMainAppApp::RUN_WIZARD,
                                                  *c.runWizard));
        }
        RecordingSteps steps;
        steps.m_bWizardRuns = c.wizardRuns;
        steps.m_bSetupChosen = c.setupChosen;
        steps.m_bFileOpens = c.fileOpens;
        // What the earlier steps have made by the time the library opens.
        steps.m_atLibrary = [](CMainAppApp& app)
        {
            EXPECT_NE(app.m_pAssetServerConnection, nullptr);
            ASSERT_NE(app.pGetMainFrame(), nullptr);
            EXPECT_TRUE(app.pGetMainFrame()->isVisible());
            EXPECT_EQ(app.m_rectPageMargins, (CPageRect{1800, 1440, 1800, 1440}));
            EXPECT_EQ(app.m_sizePaper, (CPageSize{12240, 15840}));
            EXPECT_EQ(app.m_pResourceDB, nullptr);
            EXPECT_EQ(app.m_pTreeNodePair, nullptr);
        };
        CMainAppApp app(&steps);
        if (c.startFile)
            app.SetStartFile(c.startFile);
        ASSERT_TRUE(app.InitInstance());
        EXPECT_EQ(steps.m_log, c.steps);
        EXPECT_EQ(Profile().GetProfileInt(CMainAppApp::OWN_SECTION, CMainAppApp::RUN_WIZARD, -1),
                  c.runWizardAfter);
        app.ExitInstance();
        Profile().bUpdate(
            [](CProfileData& data)
            {
                data.DeleteSection(CMainAppApp::OWN_SECTION);
                return true;
            });
    }
}

// The menu stands for what the window is built from: when a part of the
// main window cannot be made, start-up ends before any later step and leaves
// nothing behind once the application exits.
TEST_F(StartUp, AMainWindowThatCannotBeMadeEndsStartUp)
{
    CMainAppApp app(&m_steps);
    app.SetMainMenuId(1);
    EXPECT_FALSE(app.InitInstance());
    EXPECT_EQ(app.pGetMainFrame(), nullptr);
    EXPECT_TRUE(m_steps.m_log.empty());
    app.ExitInstance();
}

TEST_F(StartUp, DefaultTestLocaleAndProfileValues)
{
    ASSERT_TRUE(Profile().WriteProfileInt(CAppOptions::SECTION, CAppOptions::UNDO_STACK_SIZE, 7));
    // Values written while the new test is offered are read after it.
    m_steps.m_atNewTest = [this](CMainAppApp& app)
    {
        EXPECT_FALSE(app.m_bCouplingMessage);
        EXPECT_FALSE(app.m_bDebugMessages);
        Profile().WriteProfileInt(CMainAppApp::OWN_SECTION, CMainAppApp::COUPLING_MESSAGE, 1);
        Profile().WriteProfileInt(CAppOptions::SECTION, CMainAppApp::DEBUG_MESSAGES, 1);
    };
    const char* former = std::getenv("LC_ALL");
    const std::string formerLcAll = former ? former : "";
    ::setenv("LC_ALL", "de_DE.utf8", 1);

    CMainAppApp app(&m_steps);
    ASSERT_TRUE(app.InitInstance());
    // Numbers keep '.' whatever the user's locale.
    EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
    char text[16];
    std::snprintf(text, sizeof text, "%.1f", 1.5);
    EXPECT_STREQ(text, "1.5");
    EXPECT_EQ(std::strtod("2.5", nullptr), 2.5);
    EXPECT_EQ(app.m_bMetric, 1);
    EXPECT_TRUE(app.m_bCouplingMessage);
    EXPECT_TRUE(app.m_bDebugMessages);
    EXPECT_EQ(pGetApp(), &app);
    EXPECT_NE(app.pGetGraphView(), nullptr);
    EXPECT_EQ(app.pGetListView(), nullptr); // the empty list pane

    CSession* test = app.m_pSession;
    ASSERT_NE(test, nullptr);
    EXPECT_EQ(test->sGetTestName(), "Untitled Test");
    EXPECT_FALSE(test->IsDirty(true));
    EXPECT_EQ(test->pGetUndoMgr()->nGetStackCapacity(), 7);
    EXPECT_EQ(SubNodeNames(test, false),
              (std::vector<std::string>{"Limit Lines", "Equipment", "Signal Paths", "Ambient Lists",
                                        "Test Sequence"}));
    EXPECT_EQ(SubNodeNames(test->pGetSequence(), true),
              (std::vector<std::string>{"Sweep", "Add Peaks to List", "Trace Operations",
                                        "Signal Measurement", "Prompt", "Command", "List Settings",
                                        "Graph Settings", "Capture for Report", "Report"}));
    std::vector<std::string> interactive;
    for (const CProcess* process :
         {test->pGetInteractiveCompositeSweep(), test->pGetInteractiveMeasure(),
          test->pGetInteractiveReport(), test->pGetInteractiveTraceToList(),
          test->pGetInteractiveRosteless(), test->pGetInteractiveGraphProcess()})
        interactive.push_back(process ? process->sGetName().str() : "(none)");
    EXPECT_EQ(interactive,
              (std::vector<std::string>{"Sweep", "Signal Measurement", "Report",
                                        "Add Peaks to List", "List Settings", "Graph Settings"}));

    app.ExitInstance();
    EXPECT_EQ(pGetApp(), nullptr);
    if (former)
        ::setenv("LC_ALL", formerLcAll.c_str(), 1);
    else
        ::unsetenv("LC_ALL");
    std::setlocale(LC_ALL, "C");
}

TEST(LocaleMeasure, MetricUnlessUSMeasure)
{
    struct Row
    {
        const char* measure;
        int metric;
    };
    for (const Row& row : {Row{"1", 0}, Row{"10", 0}, Row{"0", 1}, Row{"2", 1}, Row{"", 1}})
        EXPECT_EQ(CMainAppApp::nMetricOf(row.measure), row.metric) << row.measure;

    struct LocaleRow
    {
        const char* locale;
        const char* measure;
    };
    for (const LocaleRow& row :
         {LocaleRow{"en_US.UTF-8", "1"}, LocaleRow{"de_DE.UTF-8", "0"}, LocaleRow{"C", "0"}})
    {
        locale_t locale = newlocale(LC_MEASUREMENT_MASK, row.locale, static_cast<locale_t>(0));
        if (locale == static_cast<locale_t>(0))
            continue; // not installed here
        EXPECT_EQ(CMainAppApp::sGetLocaleMeasure(locale), row.measure) << row.locale;
        freelocale(locale);
    }
    EXPECT_EQ(CMainAppApp::sGetLocaleMeasure(static_cast<locale_t>(0)), "0");
}
