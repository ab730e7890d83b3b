/*
 * Tests the application-wide accessors with no application, with a fake application, and from a
 * worker thread that has to wait for the main thread's answer. It also covers the logger query,
 * nMulDiv's rounding, the page setup conversion between twips and the dialog's units, the program
 * folder check, and language loading from the profile. Each test that builds a CFakeApplication
 * gets it as pGetApp() for the test's length. The page setup tests set the fake's answer before
 * each DoPageSetup call and then read the margins, paper and printer selections it stored.
 */
#include "toolwell/AppAccess.h"

#include "lexicon/Lexicon.h"
#include "platform/MessageQueue.h"
#include "platform/ResourceStrings.h"
#include "testsupport/FakeApplication.h"
#include "testsupport/RecordingTarget.h"
#include "testsupport/RecordingUserMessages.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>

// With no application, every pointer accessor is null, requests answer 0, and options fall back to
// their defaults.
TEST(AppAccess, WithoutAnApplicationEverythingIsEmpty)
{
    ASSERT_EQ(pGetApp(), nullptr);
    EXPECT_EQ(pGetSession(), nullptr);
    EXPECT_EQ(pGetGraphView(), nullptr);
    EXPECT_EQ(pGetListView(), nullptr);
    // The request goes nowhere, so its result is 0 rather than a window's answer.
    EXPECT_EQ(ChangeOutlookFolder(2), 0);
    EXPECT_EQ(SendLimitAndAmpCorrection(), 0);
    // A null signal with no application leaves the copy buffer empty.
    InsertInCopyBuffer(nullptr);
    EXPECT_TRUE(GetCopyBuffer().empty());
    EXPECT_EQ(eGetAppFreqUnit(), CAppOptions::DEFAULT_FREQ_UNIT);
    EXPECT_FALSE(bGetAppUserPromptForDelete());
    EXPECT_EQ(eGetAppSeparator(), SEPARATOR_TAB);
    DoPageSetup(); // nothing to set up
}

// Accessors read the fake application's fields live, so a change to them shows in the next call.
TEST(AppAccess, ViewsOptionsAndCopyBufferComeFromTheApplication)
{
    CFakeApplication app;
    EXPECT_EQ(pGetApp(), &app);
    EXPECT_EQ(pGetGraphView(), nullptr); // before the main window made its views
    CRecordingTarget graph, list;
    app.m_pGraphView = &graph;
    app.m_pListView = &list;
    EXPECT_EQ(pGetGraphView(), &graph);
    EXPECT_EQ(pGetListView(), &list);

    app.m_options.m_eAmpUnit = 42;
    // Any nonzero value counts as a yes, not only 1.
    app.m_options.m_bConfirmDeletions = 2;
    EXPECT_EQ(eGetAppAmpUnit(), 42);
    EXPECT_TRUE(bGetAppUserPromptForDelete());
    app.m_options.m_eSeparator = SEPARATOR_SEMICOLON;
    EXPECT_EQ(eGetAppSeparator(), SEPARATOR_SEMICOLON);
    app.m_options.m_eSeparator = 9; // out of range: the default
    EXPECT_EQ(eGetAppSeparator(), SEPARATOR_TAB);

    // The addresses only need to be distinct; the buffer never dereferences them, so casting two
    // ints is enough to check order.
    int a = 0, b = 0;
    InsertInCopyBuffer(reinterpret_cast<CSignal*>(&a));
    InsertInCopyBuffer(reinterpret_cast<CSignal*>(&b));
    EXPECT_EQ(GetCopyBuffer(), (std::list<CSignal*>{reinterpret_cast<CSignal*>(&a),
                                                    reinterpret_cast<CSignal*>(&b)}));
    ClearCopyBuffer();
    EXPECT_TRUE(app.m_copyBuffer.empty());
}

// The worker's calls reach the main window only because the main thread delivers messages while it
// waits in JoinDelivering; a plain join would leave both threads waiting.
TEST(AppAccess, RequestsFromAWorkerWaitForTheMainWindowsAnswer)
{
    CFakeApplication app;
    CRecordingTarget mainWnd;
    // The handler answers the folder request with its lParam plus 10, so ChangeOutlookFolder(2)
    // yields 12, and it answers everything else with 1.
    mainWnd.SetHandler([](UINT message, WPARAM, LPARAM l)
                       { return message == WM_CHANGE_OUTLOOK_FOLDER ? l + 10 : 1; });
    app.m_pMainWnd = &mainWnd;
    LRESULT folder = 0, trace = 0, corrections = 0;
    int traceObject = 0;
    std::thread worker(
        [&]
        {
            folder = ChangeOutlookFolder(2);
            trace = ShowTrace(reinterpret_cast<CCompositeTrace*>(&traceObject));
            corrections = SendLimitAndAmpCorrection();
        });
    CMessageQueue::Current()->JoinDelivering(worker);
    EXPECT_EQ(folder, 12);
    EXPECT_EQ(trace, 1);
    EXPECT_EQ(corrections, 1);
    auto received = mainWnd.GetReceived();
    ASSERT_EQ(received.size(), 3u);
    // The three messages arrive in the order the worker made its calls.
    EXPECT_EQ(received[0].message, 35058u);
    EXPECT_EQ(received[1].message, 35059u);
    // The trace object's address travels unchanged as the lParam.
    EXPECT_EQ(received[1].lParam, reinterpret_cast<LPARAM>(&traceObject));
    EXPECT_EQ(received[2].message, 35066u);
    EXPECT_EQ(received[2].lParam, 0);
}

// An empty optional from the query means the logger is not running; a value counts only when it is
// nonzero.
TEST(AppAccess, LoggerIsEnabledOnlyWhenItRunsAndSaysSo)
{
    EXPECT_FALSE(bIsLoggerEnabled());
    int asked = 0;
    std::optional<LRESULT> answer;
    SetLoggerQuery(
        [&]
        {
            ++asked;
            return answer;
        });
    EXPECT_FALSE(bIsLoggerEnabled()); // not running
    answer = 0;
    EXPECT_FALSE(bIsLoggerEnabled());
    answer = 1;
    EXPECT_TRUE(bIsLoggerEnabled());
    // The first call, made before a query was set, asked nothing, so three calls in all.
    EXPECT_EQ(asked, 3);
    SetLoggerQuery({});
    EXPECT_FALSE(bIsLoggerEnabled());
}

// nMulDiv rounds a .5 result away from zero whatever the signs, gives 0 when either the multiplier
// or the divisor is 0, and clamps an overflowing result to INT_MAX.
TEST(AppAccess, MulDivRoundsHalvesAwayFromZero)
{
    struct Case
    {
        int a, b, c, expected;
    } cases[] = {
        {1800, 2540, 1440, 3175},
        {-1800, 2540, 1440, -3175},
        {1, 1, 2, 1},
        {-1, 1, 2, -1},
        {1, 1, -2, -1},
        {5, 1, 3, 2},
        {4, 1, 3, 1},
        {7, 0, 3, 0},
        {7, 3, 0, 0},
        {1440, 1000, 1440, 1000},
        {INT_MAX, 2, 1, INT_MAX},
    };
    for (const Case& c : cases)
        EXPECT_EQ(nMulDiv(c.a, c.b, c.c), c.expected) << c.a << "*" << c.b << "/" << c.c;
}

// Margins are kept in twips (1440 to the inch); the dialog shows them in hundredths of a
// millimetre when metric and in thousandths of an inch otherwise.
TEST(AppAccess, PageSetupShowsMarginsInTheDialogsUnitAndStoresTwips)
{
    CFakeApplication app;
    CRecordingUserMessages messages;
    app.m_bDebugMessages = true;

    // Cancel changes nothing.
    app.m_nMetric = 1;
    DoPageSetup();
    ASSERT_TRUE(app.m_pageSetupShown);
    EXPECT_TRUE(app.m_pageSetupShown->bMetric);
    // 1800 twips is 3175 hundredths of a millimetre, rounded to 3180; 1440 twips is exactly 2540.
    EXPECT_EQ(app.m_pageSetupShown->margins, (CPageRect{3180, 2540, 3180, 2540}));
    EXPECT_EQ(app.m_margins, (CPageRect{1800, 1440, 1800, 1440}));
    EXPECT_EQ(app.m_nPrinterSelections, 0);
    EXPECT_TRUE(messages.GetShown().empty());

    // OK in hundredths of a millimetre: margins rounded to tens, then twips.
    app.m_pageSetupAnswer = CPageSetupValues{true, {2540, 1905, 2536, 0}, {21590, 27940}};
    DoPageSetup();
    EXPECT_EQ(app.m_margins, (CPageRect{1440, 1083, 1440, 0})); // 1905 -> 1910 -> 1082.8
    // 21590*1440/2540 = 12240, and 27940 gives 15840: Letter paper in twips.
    EXPECT_EQ(app.m_paper, (CPageSize{12240, 15840}));
    EXPECT_EQ(app.m_nPrinterSelections, 1);
    EXPECT_EQ(messages.GetTexts(),
              (std::vector<CString>{"After MulDivRect", "AFter pgetapp()->selectprinter",
                                    "After Muldiv", "After setting pgetApp()->m_sizePaper"}));

    // Thousandths of an inch.
    app.m_nMetric = 0;
    app.m_margins = {1800, 1440, 1800, 1440};
    app.m_pageSetupAnswer = CPageSetupValues{false, {1000, 500, 1250, 1000}, {8500, 11000}};
    DoPageSetup();
    // 1800 twips times 1000/1440 is 1250 thousandths of an inch.
    EXPECT_EQ(app.m_pageSetupShown->margins, (CPageRect{1250, 1000, 1250, 1000}));
    EXPECT_EQ(app.m_margins, (CPageRect{1440, 720, 1800, 1440}));
    EXPECT_EQ(app.m_paper, (CPageSize{12240, 15840}));
}

// The exception leaves DoPageSetup after the margins are stored but before the paper is set.
TEST(AppAccess, APageSetupThatFailsTellsItsCaller)
{
    // The printer cannot be selected once the margins are set.
    struct CApplication : CFakeApplication
    {
        void SelectPageSetupPrinter() override { throw std::runtime_error("no printer"); }
    } app;
    app.m_pageSetupAnswer = CPageSetupValues{false, {1000, 1000, 1000, 1000}, {8500, 11000}};
    EXPECT_THROW(DoPageSetup(), std::runtime_error);
    // 1000 thousandths of an inch is 1440 twips.
    EXPECT_EQ(app.m_margins, (CPageRect{1440, 1440, 1440, 1440}));
    EXPECT_EQ(app.m_paper, (CPageSize{12240, 15840})); // not reached
}

// A folder with its trailing slash comes back only when the file name is the main program's, in
// any letter case, with or without .EXE. A different extension, a different name, or a bare name
// with no folder gives an empty string.
TEST(AppAccess, AppPathIsTheMainProgramsFolder)
{
    EXPECT_EQ(sGetAppPathOf("/opt/emi/bin/Z3107K"), "/opt/emi/bin/");
    EXPECT_EQ(sGetAppPathOf("/opt/emi/z3107k.EXE"), "/opt/emi/");
    EXPECT_EQ(sGetAppPathOf("/opt/emi/Z3107K.bak"), "");
    EXPECT_EQ(sGetAppPathOf("/opt/Z3107K/bin/other"), "");
    EXPECT_EQ(sGetAppPathOf("Z3107K"), "");
    EXPECT_EQ(GetAppPath(), ""); // this test program is not the main program
}

// The environment variable points the profile store at a fresh folder. It is restored at the end,
// along with the string loader, so later tests see neither.
TEST(AppAccess, LanguageComesFromTheProfileWithEnglishByDefault)
{
    namespace fs = std::filesystem;
    const char* oldHome = std::getenv("XDG_CONFIG_HOME");
    std::string saved = oldHome ? oldHome : "";
    fs::path home = fs::temp_directory_path() / ("apptest-" + std::to_string(::getpid()));
    fs::remove_all(home);
    fs::create_directories(home / "emi-profiles");
    setenv("XDG_CONFIG_HOME", home.c_str(), 1);

    EXPECT_TRUE(LoadLanguageResources());
    EXPECT_EQ(LexGetLanguage(), "ENU");
    {
        std::ofstream(home / "emi-profiles" / "Vosbeck%5CZR Z3107K%5CA.01.00.ini")
            << "[Options]\nLanguage=XYZ\n";
    }
    // An unknown language makes the load report false, while English stays loaded.
    EXPECT_FALSE(LoadLanguageResources()); // no such language: English instead
    EXPECT_EQ(LexGetLanguage(), "ENU");

    if (oldHome)
        setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
    fs::remove_all(home);
    resource_strings::SetLoader({});
}
