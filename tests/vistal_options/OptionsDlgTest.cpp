/*
 * Tests the options sheet: its Tune / Demod, Directories and General pages edit the fake
 * application's options and the session's tune settings. Each test calls Open for a new sheet
 * loaded from m_options, selects a page with SetActivePage and drives that page through Control.
 * It then ends with OnOK and StoreAccepted, or with OnCancel. The main window records the sheet's
 * messages, read back through Sent, and message boxes are checked through ui_test::Messages. One
 * test reads language files directly, without a sheet.
 */
#include "vistal/ui/options/OptionsDlg.h"
#include "lexicon/Lexicon.h"
#include "ordovan/Session.h"
#include "ordovan/UndoItem.h"
#include "ordovan/UndoManager.h"
#include "processes/rostel/ListSettingsProcess.h"
#include "support/TreeNode.h"
#include "testsupport/ConfigHome.h"
#include "testsupport/FakeApplication.h"
#include "testsupport/QtTestSupport.h"
#include "testsupport/RecordingTarget.h"
#include "testsupport/TempFolder.h"
#include "toolwell/AppOptions.h"
#include "units/Units.h"
#include "vistal/ui/graph/CompositeTraceView.h"
#include "vistal/ui/options/OptionsPageDirectories.h"
#include "vistal/ui/options/OptionsPageGeneral.h"
#include "vistal/ui/options/OptionsPageTune.h"
#include "vistal/ui/signallist/SignalListView.h"
#include "widgery/ui/QtText.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{
using Tune = COptionsPageTune;
using Directories = COptionsPageDirectories;
using General = COptionsPageGeneral;

// Answers the next modal file or folder dialog with the path, once it is open.
void ChooseInNextDialog(const QString& path)
{
    // A zero-delay single shot runs only when an event loop turns, which is inside the modal
    // dialog opened by the following click. So this must be called before the click. A failed
    // ASSERT here leaves only the lambda.
    QTimer::singleShot(0,
                       [path]
                       {
                           auto* dialog =
                               qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
                           ASSERT_NE(dialog, nullptr);
                           dialog->selectFile(path);
                           QMetaObject::invokeMethod(dialog, "accept");
                       });
}

// The first lines of the boxes shown (the rest names the message number).
std::vector<std::string> ShownTexts()
{
    std::vector<std::string> lines;
    // Each text is cut at its first newline. When there is none, find gives npos and substr keeps
    // the whole text.
    for (const CString& text : ui_test::Messages().GetTexts())
        lines.push_back(text.str().substr(0, text.str().find('\n')));
    return lines;
}

QString QPath(const std::filesystem::path& path)
{
    return QString::fromStdString(path.string());
}
} // namespace

// A test whose tune settings hold a 5 MHz fixed span with demodulation mode
// 0, options in MHz, and a main window that records the sheet's messages.
class OptionsDlgTest : public ::testing::Test
{
protected:
    // English is loaded once for the suite because titles and message texts are compared with
    // English strings; setup fails if it cannot be loaded.
    static void SetUpTestSuite() { ASSERT_TRUE(LexSetLanguage("ENU")); }

    void SetUp() override
    {
        // Span 5e6 Hz with auto span off and tune on, so the sheet shows "5" in MHz and sends tune
        // state 1 when opened.
        m_pSession = std::make_unique<CSession>(false);
        CTuneSettings tune;
        tune.m_lTune = 1;
        tune.m_lAutoSpan = 0;
        tune.m_nDemod = DEMOD_NOT_SET;
        tune.m_dSpan = 5000000.0;
        m_pSession->SetTuneSettings(tune);
        m_app.m_pSession = m_pSession.get();
        m_app.m_pMainWnd = &m_main;
        m_options.m_eFreqUnit = FREQ_MHZ;
        m_options.m_eAmpUnit = AMP_DBUV;
    }

    // The dialog goes first, while the application still points at the session; then the pointer
    // is cleared before m_pSession is destroyed.
    void TearDown() override
    {
        m_pDlg.reset();
        m_app.m_pSession = nullptr;
    }

    // Each call replaces any earlier sheet. LoadObject comes before Create so the pages are built
    // from the options.
    COptionsDlg& Open()
    {
        m_pDlg = std::make_unique<COptionsDlg>("", nullptr, 0);
        m_pDlg->LoadObject(&m_options);
        m_pDlg->Create();
        return *m_pDlg;
    }

    // Searches only the active page, so the page must be selected first. A missing control is
    // recorded as a failure with its id and returned as null.
    template <class T = QWidget> T* Control(int id)
    {
        T* control = ui_test::pFindControl<T>(m_pDlg->GetPage(m_pDlg->GetActiveIndex()), id);
        EXPECT_NE(control, nullptr) << id;
        return control;
    }

    // The lParams of the messages of that number, in order.
    std::vector<LPARAM> Sent(UINT message) const
    {
        std::vector<LPARAM> states;
        for (const auto& received : m_main.GetReceived())
            if (received.message == message)
                states.push_back(received.lParam);
        return states;
    }

    const CTuneSettings& Stored() const { return m_pSession->GetTuneSettings(); }

    ConfigHome m_home;
    CFakeApplication m_app;
    CRecordingTarget m_main;
    // The sheet edits the application's own options, as the program's does.
    CAppOptions& m_options = m_app.m_options;
    std::unique_ptr<CSession> m_pSession;
    std::unique_ptr<COptionsDlg> m_pDlg;
};

// 5e6 Hz shows as "5" in MHz and "5000" after switching to kHz, but is stored as 5e6 Hz either
// way. Demod not set shows unchecked and is stored as DEMOD_OFF.
TEST_F(OptionsDlgTest, ShowsSpanInTheChosenUnitAndStoresItInHz)
{
    COptionsDlg& dlg = Open();
    EXPECT_EQ(dlg.windowTitle(), "Options");
    const char* tabs[] = {"Tune / Demod", "Directories", "General"};
    for (int n = 0; n < 3; ++n)
        EXPECT_EQ(dlg.GetPageTitle(n), tabs[n]);
    EXPECT_EQ(Control<QLineEdit>(Tune::IDC_SPAN)->text(), "5");
    EXPECT_FALSE(Control<QAbstractButton>(Tune::IDC_DEMOD)->isChecked());
    EXPECT_EQ(Sent(WM_TUNE_OPTION_CHANGED), std::vector<LPARAM>{1});

    dlg.SetActivePage(2);
    auto* freq = Control<QComboBox>(General::IDC_FREQ_UNIT);
    const int kHz = freq->findData(FREQ_KHZ);
    ASSERT_GE(kHz, 0);
    freq->setCurrentIndex(kHz);
    // QComboBox emits activated only on a user's choice, not on setCurrentIndex, so the test emits
    // it for the page to react to the new unit.
    Q_EMIT freq->activated(kHz);
    dlg.SetActivePage(0);
    EXPECT_EQ(Control<QLineEdit>(Tune::IDC_SPAN)->text(), "5000");
    EXPECT_EQ(Control<QLabel>(Tune::IDC_SPAN_UNIT)->text(), ToQString(LexLoadString(FREQ_KHZ)));

    dlg.OnOK();
    ASSERT_EQ(dlg.result(), IDOK);
    // OnOK only sets the result; StoreAccepted is what writes the options and tune settings.
    dlg.StoreAccepted();
    EXPECT_EQ(m_options.m_eFreqUnit, FREQ_KHZ);
    EXPECT_DOUBLE_EQ(Stored().m_dSpan, 5000000.0);
    EXPECT_EQ(Stored().m_nDemod, DEMOD_OFF);
    EXPECT_EQ(Stored().m_lTune, 1);
}

// Cancel discards edits on every page, including the undo size typed on General. The main window
// hears tune 1 on open, 0 on the click and 1 again on cancel. Demod is sent once, as 0.
TEST_F(OptionsDlgTest, CancelKeepsOptionsAndTestAndResendsTheStoredStates)
{
    const CAppOptions before = m_options;
    COptionsDlg& dlg = Open();
    Control<QAbstractButton>(Tune::IDC_TUNE)->click();
    Control<QLineEdit>(Tune::IDC_SPAN)->setText("7");
    dlg.SetActivePage(2);
    Control<QLineEdit>(General::IDC_UNDO)->setText("3");
    dlg.OnCancel();

    EXPECT_EQ(dlg.result(), IDCANCEL);
    EXPECT_EQ(m_options.m_nUndoStackSize, before.m_nUndoStackSize);
    EXPECT_EQ(m_options.m_eFreqUnit, before.m_eFreqUnit);
    EXPECT_DOUBLE_EQ(Stored().m_dSpan, 5000000.0);
    EXPECT_EQ(Stored().m_lTune, 1);
    // Opened on, clicked off, back to the stored state.
    EXPECT_EQ(Sent(WM_TUNE_OPTION_CHANGED), (std::vector<LPARAM>{1, 0, 1}));
    EXPECT_EQ(Sent(WM_DEMOD_OPTION_CHANGED), std::vector<LPARAM>{0});
}

// Pages never shown write back what they were given; the demodulation mode
// is shown on for any mode but 0 and 1 and stored as 2 or 1.
TEST_F(OptionsDlgTest, UnshownPagesKeepTheirValues)
{
    // Pairs of stored mode and mode expected after OK; 7 stands for a mode other than 0 and 1.
    const std::pair<int, int> modes[] = {
        {DEMOD_NOT_SET, DEMOD_OFF}, {DEMOD_OFF, DEMOD_OFF}, {DEMOD_ON, DEMOD_ON}, {7, DEMOD_ON}};
    // Values other than the defaults, on pages never opened, must come back unchanged through OK.
    m_options.m_eSeparator = 3;
    m_options.m_sResourceFile = "Other.rdb";
    for (auto [stored, after] : modes)
    {
        CTuneSettings tune = Stored();
        tune.m_nDemod = stored;
        m_pSession->SetTuneSettings(tune);
        COptionsDlg& dlg = Open();
        dlg.OnOK();
        dlg.StoreAccepted();
        EXPECT_EQ(Stored().m_nDemod, after) << stored;
        EXPECT_DOUBLE_EQ(Stored().m_dSpan, 5000000.0);
        EXPECT_EQ(m_options.m_eSeparator, 3);
        EXPECT_EQ(m_options.m_sResourceFile, "Other.rdb");
    }
}

// Another database makes the test forget its tree-node undo entries at once,
// so they stay forgotten after Cancel; the same one keeps them.
TEST_F(OptionsDlgTest, BrowsingAnotherDatabaseClearsTheTreeNodeUndoAlsoWhenCancelled)
{
    // Choosing the current file keeps the single undo entry. Choosing another clears it even
    // though the sheet is then cancelled. The option still names the current file in both cases.
    TempFolder folder;
    const QString current = QPath(folder.Path() / "Resources.rdb");
    const std::pair<QString, std::size_t> cases[] = {{current, 1u},
                                                     {QPath(folder.Path() / "Other.rdb"), 0u}};
    for (const auto& [chosen, kept] : cases)
    {
        m_options.m_sResourceFile = FromQString(current);
        CUndoManager& undo = *m_pSession->pGetUndoMgr();
        // Each case starts from exactly one tree-node undo entry, so the expected count is 1 or 0.
        undo.ClearStack();
        undo.Push(UNDO_TREE_NODES, CUndoManager::sMakeTreeNodesInfo("Root", 0),
                  std::vector<CPersists*>{new CTreeNode()});
        COptionsDlg& dlg = Open();
        dlg.SetActivePage(1);
        ChooseInNextDialog(chosen);
        Control<QAbstractButton>(Directories::IDC_BROWSE_RESOURCE_FILE)->click();
        EXPECT_EQ(Control<QLineEdit>(Directories::IDC_RESOURCE_FILE)->text(), chosen);
        dlg.OnCancel();
        EXPECT_EQ(ToQString(m_options.m_sResourceFile), current);
        EXPECT_EQ(undo.nGetStackSize(), kept) << chosen.toStdString();
    }
}

TEST_F(OptionsDlgTest, BrowsingChoosesTheTestFilesFolderAndAnEmptyDatabaseIsRefused)
{
    TempFolder folder;
    std::filesystem::create_directories(folder.Path() / "tests");
    // The canonical path is expected so the comparison holds even if the temporary folder's path
    // has symbolic links.
    const QString chosen = QDir(QPath(folder.Path() / "tests")).canonicalPath();
    m_options.m_sResourceFile = "Resources.rdb";
    COptionsDlg& dlg = Open();
    dlg.SetActivePage(1);
    EXPECT_EQ(Control<QAbstractButton>(Directories::IDC_BROWSE_TEST_FILES)->text(), "Browse...");
    ChooseInNextDialog(chosen);
    Control<QAbstractButton>(Directories::IDC_BROWSE_TEST_FILES)->click();
    EXPECT_EQ(Control<QLineEdit>(Directories::IDC_TEST_FILES)->text(), chosen);

    auto& page = static_cast<COptionsPageDirectories&>(*dlg.GetPage(1));
    // The unchanged name is accepted silently; a name of only spaces is refused with a message.
    page.OnKillFocusResourceFile();
    EXPECT_TRUE(ui_test::Messages().GetIds().empty());
    Control<QLineEdit>(Directories::IDC_RESOURCE_FILE)->setText("  ");
    page.OnKillFocusResourceFile();
    EXPECT_EQ(ShownTexts(), std::vector<std::string>{"Please enter a name."});

    dlg.OnOK();
    dlg.StoreAccepted();
    EXPECT_EQ(ToQString(m_options.m_sTestFilesDirectory), chosen);
}

// Language files are read as data in name order: a file without a
// description is left out, a display name met again keeps its first code.
TEST(OptionsLanguageListTest, ReadsTheDescriptionsOfTheLexFiles)
{
    // In name order LexDEU2, LexENG2 and LexENU2 come first, so "English" keeps ENG and ENU is
    // dropped. lexFRA2 is still read. LexLists, LexiconKLI2, OtherITA2 and the LexSPA2 folder give
    // nothing, and a missing folder gives an empty list.
    TempFolder folder;
    const std::pair<const char*, const char*> files[] = {
        {"LexENU2", "65535\tEnglish;ENU\n1\tOK\n"},
        {"LexENG2", "65535\tEnglish;ENG\n"},
        {"LexDEU2", "65535\tDeutsch;DEU\n"},
        {"lexFRA2", "65535\tFran\u00e7ais;FRA\n"},
        {"LexLists", "1\t64\n"},
        {"LexiconKLI2", "65535\tKlingon;KLI\n"},
        {"OtherITA2", "65535\tItaliano;ITA\n"},
    };
    for (auto [name, text] : files)
        std::ofstream(folder.Path() / name) << text;
    std::filesystem::create_directories(folder.Path() / "LexSPA2");
    using L = COptionsPageGeneral::Language;
    EXPECT_EQ(COptionsPageGeneral::ReadLanguages(folder.Path()),
              (std::vector<L>{{"Deutsch", "DEU"}, {"English", "ENG"}, {"Fran\u00e7ais", "FRA"}}));
    EXPECT_TRUE(COptionsPageGeneral::ReadLanguages(folder.Path() / "missing").empty());
}

// The page lists the languages of the lexicon's data folder and selects the
// option's code, or the first when no item has it.
TEST_F(OptionsDlgTest, TheLanguageComboShowsTheDataFolderLanguages)
{
    // A stored code found in the list stays. "XYZ" is not found, so the first item, English, is
    // selected and OK stores its code, ENU.
    const std::pair<const char*, const char*> cases[] = {{"ENU", "ENU"}, {"XYZ", "ENU"}};
    for (auto [stored, after] : cases)
    {
        m_options.m_sLanguage = stored;
        COptionsDlg& dlg = Open();
        dlg.SetActivePage(2);
        auto* language = Control<QComboBox>(General::IDC_LANGUAGE);
        EXPECT_EQ(language->currentText(), "English") << stored;
        dlg.OnOK();
        dlg.StoreAccepted();
        EXPECT_EQ(m_options.m_sLanguage, after) << stored;
    }
}

// OK converts the graph's settings into the new units, gives the signal
// list the units and sends the setup window 35081 then 35082.
TEST_F(OptionsDlgTest, OkBringsGraphListAndSetupWindowToTheNewUnits)
{
    // The graph starts in MHz and dBuV. Switching to kHz must turn 30 into 30000 and 1000 into
    // 1000000.
    CGraphSettings graphSettings;
    graphSettings.m_nFreqUnit = FREQ_MHZ;
    graphSettings.m_nAmpUnit = AMP_DBUV;
    graphSettings.m_dStartFreq = 30.0;
    graphSettings.m_dStopFreq = 1000.0;
    CCompositeTraceView graph;
    graph.SetGraphSettings(graphSettings);
    m_app.m_pGraphView = &graph;
    m_pSession->SetInteractiveRosteless(new CListSettingsProcess);
    CSignalListView list;
    list.AttachTest(m_pSession.get());
    m_app.m_pListView = &list;
    CRecordingTarget setupWindow;

    COptionsDlg& dlg = Open();
    dlg.SetSetupWindow(&setupWindow);
    dlg.SetActivePage(2);
    // The frequency unit is set before the amplitude unit, which fixes the order of the setup
    // window's two messages.
    for (auto [nId, nUnit] : {std::pair{General::IDC_FREQ_UNIT, int(FREQ_KHZ)},
                              std::pair{General::IDC_AMP_UNIT, int(AMP_DBM)}})
    {
        auto* box = Control<QComboBox>(nId);
        const int nIndex = box->findData(nUnit);
        ASSERT_GE(nIndex, 0);
        box->setCurrentIndex(nIndex);
        Q_EMIT box->activated(nIndex);
    }
    dlg.OnOK();
    dlg.StoreAccepted();

    const CGraphSettings& shown = graph.GetViewSettings();
    EXPECT_EQ(shown.m_nFreqUnit, FREQ_KHZ);
    EXPECT_EQ(shown.m_nAmpUnit, AMP_DBM);
    EXPECT_DOUBLE_EQ(shown.m_dStartFreq, 30000.0);
    EXPECT_DOUBLE_EQ(shown.m_dStopFreq, 1000000.0);
    ASSERT_NE(list.pGetSettings(), nullptr);
    EXPECT_EQ(list.pGetSettings()->m_nFreqUnit, FREQ_KHZ);
    EXPECT_EQ(list.pGetSettings()->m_nAmpUnit, AMP_DBM);
    EXPECT_EQ(setupWindow.GetMessages(),
              (std::vector<UINT>{WM_UPDATE_FREQ_UNITS, WM_UPDATE_AMP_UNITS}));
    // The application's pointers to these locals are cleared and the list is detached before the
    // locals go out of scope.
    m_app.m_pGraphView = nullptr;
    m_app.m_pListView = nullptr;
    list.AttachTest(nullptr);
}

// A profile that cannot be written is reported; the options and the test
// keep what OK gave them.
TEST_F(OptionsDlgTest, AnUnwritableProfileIsReportedAndTheEditsStay)
{
    // A regular file stands where the config folder should be, so nothing can be created under it
    // and writing the profile fails.
    const auto blocker = m_home.Path() / "not-a-folder";
    std::ofstream(blocker) << "x";
    ::setenv("XDG_CONFIG_HOME", blocker.c_str(), 1);
    COptionsDlg& dlg = Open();
    dlg.SetActivePage(2);
    Control<QLineEdit>(General::IDC_UNDO)->setText("3");
    dlg.OnOK();
    dlg.StoreAccepted();
    EXPECT_EQ(ShownTexts(),
              std::vector<std::string>{"Error occurred while updating the Windows Registry."});
    EXPECT_EQ(m_options.m_nUndoStackSize, 3);
    // The undo size of 3 reaches both the options and the undo manager's capacity despite the
    // failed write.
    EXPECT_EQ(m_pSession->pGetUndoMgr()->nGetStackCapacity(), 3);
}
