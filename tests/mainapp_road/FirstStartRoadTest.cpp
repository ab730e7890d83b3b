// The road of a new user, through the main window as the program starts it
// (the program's own start-up steps and dialogs), from an empty home and
// profile, on the simulated receiver: the first start shows the receiver
// setup wizard and choosing the simulated receiver puts it in the library's
// Receivers; the start-up's setup choice is cancelled; Signal Paths, New
// Signal Path and the receiver added to it; a sweep over 9 kHz to 1 GHz,
// Add Peaks, Measure; Save Setup and Save As; New Test offers the
// select-setup dialog in its new-test mode and the setup chosen becomes the
// test; the saved file is in the File menu's recent files and opens again
// from there. Only the modal dialogs get scripted answers, which act on
// them as the user would. Started with --png=<folder>, the binary writes the
// first start with the wizard, the select-setup dialog in new-test mode and
// the File menu with its recent files.

#include "devices/AssetServerConnection.h"
#include "devices/MeasurementResources.h"
#include "korbelhost/SimulatorDriver.h"
#include "mainapp/GraphListView.h"
#include "mainapp/MainAppApp.h"
#include "mainapp/MainFrame.h"
#include "mainapp/RecentFileList.h"
#include "mainapp/TestFile.h"
#include "mainapp/TestFileCommands.h"
#include "ordovan/Band.h"
#include "ordovan/CompositeTrace.h"
#include "ordovan/Sequence.h"
#include "ordovan/Session.h"
#include "ordovan/SignalList.h"
#include "ordovan/TestSetup.h"
#include "ordovan/TreeNodePair.h"
#include "platform/MessageQueue.h"
#include "platform/ProfileStore.h"
#include "processes/rangor/CompositeSweepProcess.h"
#include "testsupport/AssetServerSetup.h"
#include "testsupport/CurrentFolder.h"
#include "testsupport/EndMainProgram.h"
#include "testsupport/ModalAnswers.h"
#include "testsupport/QtTestSupport.h"
#include "testsupport/ScriptedFileDialogs.h"
#include "testsupport/SetupRoad.h"
#include "testsupport/TempFolder.h"
#include "vistal/ui/measure/MeasureDlg.h"
#include "vistal/ui/report/TraceToListDlg.h"
#include "vistal/ui/setup/SelectReceiverPage.h"
#include "vistal/ui/setup/SelectSetup.h"
#include "vistal/ui/setup/SetupWizard.h"
#include "vistal/ui/signallist/SignalListView.h"
#include "vistal/ui/sweep/SweepDlg2.h"
#include "vistal/ui/sweep/SweepPageRange.h"
#include "widgery/ui/FlatComboBox.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QShortcut>

#include <chrono>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace
{
namespace fs = std::filesystem;

constexpr const char* SIMULATOR = simulator_driver::NAME;
constexpr unsigned int ID_FILE_MENU = 0;
// The simulated equipment under test: two narrowband emitters within the
// sweep; simulated time at a twentieth of real time, so a run is seen
// running.
constexpr const char* SIMULATOR_INI = "[Simulator]\nTime Scale=0.05\n"
                                      "[Emitter 1]\nFrequency=48000000\nPeak=-62\n"
                                      "Quasi-peak=-63\nAverage=-64\n"
                                      "[Emitter 2]\nFrequency=144000000\nPeak=-70\n"
                                      "Quasi-peak=-72\nAverage=-75\n";

template <class T> T* Control(const QWidget& root, int nId)
{
    return ui_test::pFindControl<T>(&root, nId);
}

void LeaveFocus(QWidget* widget)
{
    QFocusEvent event(QEvent::FocusOut);
    QApplication::sendEvent(widget, &event);
}

// The window with the dialog drawn over it, as the user sees both: at the
// place given, or in the middle.
QPixmap WindowWithDialog(QWidget& window, QWidget& dialog, std::optional<QPoint> place = {})
{
    QPixmap canvas = window.grab();
    const QPixmap shown = dialog.grab();
    QPainter painter(&canvas);
    const QPoint at = place.value_or(
        QPoint((canvas.width() - shown.width()) / 2, (canvas.height() - shown.height()) / 2));
    painter.drawPixmap(at, shown);
    painter.setPen(Qt::darkGray);
    painter.drawRect(QRect(at, shown.size()).adjusted(0, 0, -1, -1));
    return canvas;
}

void SavePicture(const QPixmap& picture, const char* name)
{
    if (ui_test::PngFolder().isEmpty())
        return;
    EXPECT_TRUE(picture.save(ui_test::PngFolder() + "/" + name + ".png", "PNG")) << name;
}

class FirstStartRoad : public ::testing::Test
{
protected:
    void SetUp() override
    {
        IKorbelServer* server = m_setup.server.get();
        CAssetServerConnection::SetServerSource(
            [server](const CString&)
            { return std::shared_ptr<IKorbelServer>(std::shared_ptr<void>(), server); });
        // The lower pane of the graph/list view shows the signal list, as
        // the program's start makes it.
        CGraphListView::SetListPaneMaker([](QWidget* pParent)
                                         { return new CSignalListView(pParent); });
    }
    void TearDown() override
    {
        EndMainProgram(m_app);
        CGraphListView::SetListPaneMaker({});
    }

    CMainFrame& Frame() { return *m_app->pGetMainFrame(); }
    CSession& Test() { return *m_app->m_pSession; }
    CTreeNode* LibraryNode(const char* path)
    {
        return m_app->m_pResources ? m_app->m_pResources->pGetNodeFromPath(path, 0, 0) : nullptr;
    }
    static std::vector<std::string> SubNodeNames(CTreeNode* folder)
    {
        std::vector<std::string> names;
        NODEPOS pos{};
        for (CTreeNode* node = folder ? folder->pGetFirstSubNode(pos) : nullptr; node;
             node = folder->pGetNextSubNode(pos))
            names.push_back(node->sGetName().str());
        return names;
    }

    // Delivers messages and events until the test's run has ended (its
    // worker joined) or a minute has passed; true when it ended.
    bool bRunEnds(const std::function<void()>& meanwhile = {})
    {
        const auto queue = CMessageQueue::Current();
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        CSequence* sequence = Test().pGetSequence();
        while (std::chrono::steady_clock::now() < end)
        {
            queue->DeliverPending();
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            if (meanwhile)
                meanwhile();
            if (!sequence->bIsRunning() && Frame().nGetRunState() == CMainFrame::RUN_IDLE &&
                !Frame().m_pTestDlg)
            {
                sequence->StopAndWait();
                queue->DeliverPending();
                QCoreApplication::processEvents();
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }

    // The File menu as it is before it shows.
    QMenu& FileMenu()
    {
        QMenu* file = Frame().pGetMenu()->actions().value(ID_FILE_MENU)->menu();
        Q_EMIT file->aboutToShow();
        return *file;
    }
    static std::vector<std::string> RecentEntries(QMenu& menu)
    {
        std::vector<std::string> texts;
        for (QAction* action : menu.actions())
        {
            const unsigned int nId = action->data().toUInt();
            if (nId >= CMainAppApp::ID_FILE_MRU_FIRST && nId <= CMainAppApp::ID_FILE_MRU_LAST)
                texts.push_back(action->text().toStdString() + (action->isEnabled() ? "" : " off"));
        }
        return texts;
    }

    // Signal Paths: a new signal path, the receiver the wizard put in added
    // to it from the path's pane.
    void MakeSignalPath()
    {
        setup_road::SetupItem(Frame(), setup_road::SIGNAL_PATHS);
        ASSERT_NE(setup_road::pClick(*m_app, "Signal Paths"), nullptr);
        ASSERT_TRUE(
            setup_road::bMenuCommand(setup_road::Tree(Frame()).GetTree(), "New Signal Path"));
        ASSERT_TRUE(setup_road::bAddToSelectedPath(Frame(), "Receivers^ZR-Simulator"));
        std::vector<CString> paths;
        Test().GetPathNames(paths);
        ASSERT_EQ(paths, std::vector<CString>{"Untitled Signal Path"});
    }

    // The answers of the first start: the wizard puts the simulated
    // receiver in, the setup choice is cancelled.
    void ExpectFirstStartQuestions()
    {
        m_answers.Expect("wizard",
                         [this](QDialog& dialog)
                         {
                             auto* wizard = dynamic_cast<CSetupWizard*>(&dialog);
                             if (!wizard)
                                 return false;
                             QApplication::processEvents();
                             SavePicture(WindowWithDialog(Frame(), *wizard), "first_start_wizard");
                             auto* list =
                                 Control<QListWidget>(*wizard->page(CSetupWizard::PAGE_SELECT),
                                                      CSelectReceiverPage::IDC_NEW);
                             const auto found = list->findItems(SIMULATOR, Qt::MatchExactly);
                             if (found.isEmpty())
                                 return false;
                             list->setCurrentItem(found.front());
                             wizard->button(QWizard::NextButton)->click();
                             wizard->button(QWizard::NextButton)->click();
                             wizard->button(QWizard::FinishButton)->click();
                             return true;
                         });
        m_answers.Expect("setup choice at start",
                         [](QDialog& dialog)
                         {
                             auto* choice = dynamic_cast<CSelectSetup*>(&dialog);
                             if (!choice || choice->eGetMode() != CSelectSetup::MODE_NEW)
                                 return false;
                             Control<QPushButton>(dialog, IDCANCEL)->click();
                             return true;
                         });
    }

    AssetServerSetup m_setup{SIMULATOR_INI};
    TempFolder m_folder;
    CurrentFolder m_current{m_folder.Path()};
    ScriptedFileDialogs m_files;
    ModalAnswers m_answers;
    std::optional<CMainAppApp> m_app;
};
} // namespace

TEST_F(FirstStartRoad, FromTheWizardToASavedTestThatReopensFromTheRecentFiles)
{
    CProfileStore profile(profile_keys::APPLICATION);
    ASSERT_FALSE(fs::exists(profile.sGetPath().str())) << "the home starts empty";

    // --- First start: the wizard, then the setup choice (cancelled).
    ExpectFirstStartQuestions();
    m_app.emplace();
    ASSERT_TRUE(m_app->InitInstance());
    EXPECT_EQ(m_answers.GetGiven(), (std::vector<std::string>{"wizard", "setup choice at start"}));
    EXPECT_TRUE(m_answers.GetUnexpected().empty());
    EXPECT_EQ(profile.GetProfileInt(CMainAppApp::OWN_SECTION, CMainAppApp::RUN_WIZARD, -1), 0);
    EXPECT_EQ(SubNodeNames(LibraryNode("Equipment^Receivers")),
              std::vector<std::string>{SIMULATOR});
    // The default test stays, the outlook bar shows Setup.
    EXPECT_EQ(Test().sGetTestName(), "Untitled Test");
    EXPECT_EQ(Frame().nGetOutlookFolder(), CMainFrame::OUTLOOK_SETUP_FOLDER);

    // --- Setup: a new signal path with the receiver.
    MakeSignalPath();
    if (HasFatalFailure())
        return;

    // --- Sweep over 9 kHz to 1 GHz from the Test folder.
    Frame().SelectOutlookFolder(CMainFrame::OUTLOOK_TEST_FOLDER);
    // The new path chosen in the tool bar's signal-path box.
    CFlatComboBox* pathBox = Frame().pGetActivePathCombo();
    ASSERT_EQ(pathBox->count(), 1);
    pathBox->setCurrentIndex(0);
    Q_EMIT pathBox->activated(0);
    EXPECT_EQ(Test().sGetActivePath().str(), pathBox->currentText().toStdString());
    m_answers.Expect("sweep sheet",
                     [](QDialog& dialog)
                     {
                         auto* sheet = dynamic_cast<CSweepDlg2*>(&dialog);
                         if (!sheet)
                             return false;
                         CSweepPageRange& range = sheet->GetRangePage();
                         // The sheet shows MHz.
                         Control<QLineEdit>(range, CSweepPageRange::IDC_START)->setText("0.009");
                         range.OnKillFocusStart();
                         Control<QLineEdit>(range, CSweepPageRange::IDC_STOP)->setText("1000");
                         range.OnKillFocusStop();
                         Control<QPushButton>(dialog, IDOK)->click();
                         return true;
                     });
    bool sawRunning = false;
    std::vector<std::string> offeredWhileRunning;
    ASSERT_TRUE(Frame().OnCommand(CMainFrame::ID_TEST_SWEEP));
    ASSERT_TRUE(bRunEnds(
        [&]
        {
            if (Frame().nGetRunState() != CMainFrame::RUN_RUNNING)
                return;
            // While the run works New Test is greyed, and its key does
            // nothing (no setup choice is shown).
            if (!sawRunning)
                for (QShortcut* key : Frame().findChildren<QShortcut*>())
                    if (key->key() == QKeySequence(Qt::CTRL | Qt::Key_N))
                        Q_EMIT key->activated();
            sawRunning = true;
            Frame().UpdateCommandStates();
            if (Frame().GetCommandMap().bIsEnabled(CMainFrame::ID_FILE_NEW))
                offeredWhileRunning.push_back("New Test");
        }));
    EXPECT_TRUE(sawRunning);
    EXPECT_TRUE(offeredWhileRunning.empty());
    EXPECT_EQ(m_answers.GetGiven().back(), "sweep sheet");
    std::vector<CString> traces;
    Test().GetCompositeTraceNames(traces);
    ASSERT_FALSE(traces.empty());
    auto* sweep = dynamic_cast<CCompositeSweepProcess*>(Test().pGetInteractiveCompositeSweep());
    ASSERT_NE(sweep, nullptr);
    EXPECT_DOUBLE_EQ(sweep->GetDefaultBand().dGetStartFreq(), 9e3);
    EXPECT_DOUBLE_EQ(sweep->GetDefaultBand().dGetStopFreq(), 1e9);

    // --- Add Peaks, then Measure.
    m_answers.Expect("add peaks",
                     [](QDialog& dialog)
                     {
                         if (!dynamic_cast<CTraceToListDlg*>(&dialog))
                             return false;
                         Control<QPushButton>(dialog, IDOK)->click();
                         return true;
                     });
    ASSERT_TRUE(Frame().OnCommand(CMainFrame::ID_TRACE_TO_LIST));
    ASSERT_TRUE(bRunEnds());
    const std::size_t peaks = Test().pGetSignalList()->size();
    EXPECT_GT(peaks, 0u);
    m_answers.Expect("measure sheet",
                     [](QDialog& dialog)
                     {
                         if (!dynamic_cast<CMeasureDlg*>(&dialog))
                             return false;
                         Control<QPushButton>(dialog, IDOK)->click();
                         return true;
                     });
    ASSERT_TRUE(Frame().OnCommand(CMainFrame::ID_TEST_MEASURE));
    ASSERT_TRUE(bRunEnds());
    EXPECT_EQ(m_answers.GetGiven().back(), "measure sheet");
    EXPECT_EQ(Test().pGetSignalList()->size(), peaks);

    // --- Save Setup into a new folder, then Save As.
    m_answers.Expect("save setup",
                     [](QDialog& dialog)
                     {
                         auto* choice = dynamic_cast<CSelectSetup*>(&dialog);
                         if (!choice || choice->eGetMode() != CSelectSetup::MODE_SAVE)
                             return false;
                         auto* folders = Control<QComboBox>(dialog, CSelectSetup::IDC_FOLDERS);
                         folders->setEditText("Road");
                         LeaveFocus(folders);
                         Control<QLineEdit>(dialog, CSelectSetup::IDC_NAME)->setText("First Sweep");
                         Control<QPushButton>(dialog, IDOK)->click();
                         return true;
                     });
    ASSERT_TRUE(Frame().OnCommand(CTestFileCommands::ID_SAVE_SETUP));
    EXPECT_EQ(SubNodeNames(m_app->m_pResources->pGetTestSetups()->pGetSubNode("Road", 0, 0)),
              std::vector<std::string>{"First Sweep"});
    const CString saved((m_folder.Path() / "Road1.tdb").string());
    m_files.m_files.push_back(saved.str());
    ASSERT_TRUE(Frame().OnCommand(CTestFileCommands::ID_TEST_SAVE_AS));
    ASSERT_TRUE(fs::exists(saved.str()));
    EXPECT_EQ(Test().sGetTestName(), saved);
    EXPECT_EQ(m_app->GetRecentFiles(), std::deque<CString>{saved});
    EXPECT_EQ(profile.GetProfileString(CRecentFileList::SECTION, "File1"), saved);

    // --- New Test: the select-setup dialog in new-test mode, the chosen
    // setup becomes the test.
    m_answers.Expect("new test",
                     [this](QDialog& dialog)
                     {
                         auto* choice = dynamic_cast<CSelectSetup*>(&dialog);
                         if (!choice || choice->eGetMode() != CSelectSetup::MODE_NEW)
                             return false;
                         auto* setups = Control<QListWidget>(dialog, CSelectSetup::IDC_SETUPS);
                         const auto found = setups->findItems("First Sweep", Qt::MatchExactly);
                         if (found.isEmpty())
                             return false;
                         setups->setCurrentItem(found.front());
                         QApplication::processEvents();
                         SavePicture(WindowWithDialog(Frame(), dialog), "select_setup_new_test");
                         Control<QPushButton>(dialog, IDOK)->click();
                         return true;
                     });
    CSession* saving = &Test();
    ASSERT_TRUE(Frame().OnCommand(CMainFrame::ID_FILE_NEW));
    EXPECT_EQ(m_answers.GetGiven().back(), "new test");
    ASSERT_NE(&Test(), saving);
    EXPECT_EQ(Test().sGetSetupName(), "First Sweep");
    EXPECT_EQ(m_app->m_pTestFile, nullptr);
    EXPECT_FALSE(Test().IsDirty(true));
    std::vector<CString> paths;
    Test().GetPathNames(paths);
    EXPECT_EQ(paths.size(), 1u) << "the setup's signal path came with it";
    EXPECT_EQ(Frame().windowTitle().toStdString(),
              "Z3107K - Untitled Test [Test Setup: First Sweep]");

    // --- The saved file in the File menu's recent files, opened from there.
    QMenu& file = FileMenu();
    EXPECT_EQ(RecentEntries(file), std::vector<std::string>{"&1 Road1.tdb"});
    for (QAction* action : file.actions())
        if (action->text() == "&1 Road1.tdb")
            action->trigger();
    EXPECT_EQ(Test().sGetTestName(), saved);
    EXPECT_EQ(Frame().sGetTestFilePath(), saved);
    traces.clear();
    Test().GetCompositeTraceNames(traces);
    EXPECT_FALSE(traces.empty());
    EXPECT_EQ(Test().pGetSignalList()->size(), peaks);

    // --- A recent file that is gone: a clear error, and the entry leaves.
    const CString second((m_folder.Path() / "Road2.tdb").string());
    m_files.m_files.push_back(second.str());
    ASSERT_TRUE(Frame().OnCommand(CTestFileCommands::ID_TEST_SAVE_AS));
    ASSERT_EQ(m_app->GetRecentFiles(), (std::deque<CString>{second, saved}));
    // The File menu with both, as the user opens it.
    {
        QMenu& file = FileMenu();
        file.popup(Frame().mapToGlobal(QPoint(0, 0)));
        QApplication::processEvents();
        // Where it opens: under its title in the menu bar.
        const QRect title =
            Frame().menuBar()->actionGeometry(Frame().menuBar()->actions().value(ID_FILE_MENU));
        SavePicture(
            WindowWithDialog(Frame(), file, Frame().menuBar()->mapTo(&Frame(), title.bottomLeft())),
            "file_menu_recent_files");
        file.hide();
    }
    fs::remove(saved.str());
    const std::size_t boxes = ui_test::Messages().GetTexts().size();
    for (QAction* action : FileMenu().actions())
        if (action->text() == "&2 Road1.tdb")
            action->trigger();
    ASSERT_EQ(ui_test::Messages().GetTexts().size(), boxes + 1);
    EXPECT_NE(ui_test::Messages().GetTexts().back().str().find("does not exist"), std::string::npos)
        << ui_test::Messages().GetTexts().back().str();
    EXPECT_EQ(Test().sGetTestName(), second);
    EXPECT_EQ(RecentEntries(FileMenu()), std::vector<std::string>{"&1 Road2.tdb"});
    EXPECT_EQ(profile.GetProfileString(CRecentFileList::SECTION, "File2", "none"), "none");

    EXPECT_TRUE(m_answers.GetUnexpected().empty())
        << ::testing::PrintToString(m_answers.GetUnexpected());
    EXPECT_EQ(m_answers.nPending(), 0u);
    EXPECT_TRUE(m_files.m_files.empty());
}
