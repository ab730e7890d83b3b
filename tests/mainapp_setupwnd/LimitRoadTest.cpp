// A limit line walked as a test engineer makes and uses it, over a new
// library and the simulated receiver: typed into the grid of its pane in the
// setup window, then the emissions of a sweep made from the main window
// judged against it by the add-peaks dialog, by a limit column of the signal
// list and on the graph.

#include "DrawnLimit.h"
#include "mainapp/GraphListView.h"
#include "mainapp/TestFileCommands.h"
#include "ordovan/Sequence.h"
#include "ordovan/Signal.h"
#include "ordovan/SignalList.h"
#include "platform/MessageQueue.h"
#include "support/LimitLine.h"
#include "support/LimitLineFile.h"
#include "support/ReceiverStateRecord.h"
#include "support/Segment.h"
#include "testsupport/ChildProcess.h"
#include "testsupport/ModalAnswers.h"
#include "testsupport/QtTestSupport.h"
#include "testsupport/ScriptedFileDialogs.h"
#include "testsupport/SetupRoadFixture.h"
#include "vistal/ui/common/FileDialog.h"
#include "vistal/ui/report/TraceToListDlg.h"
#include "vistal/ui/report/TraceToListView.h"
#include "vistal/ui/settings/ListPageLimitLines.h"
#include "vistal/ui/settings/ListPageSignals.h"
#include "vistal/ui/settings/ListSettingsDlg.h"
#include "vistal/ui/setup/LimitGridCtrl.h"
#include "vistal/ui/setup/LimitLineView.h"
#include "vistal/ui/signallist/SignalListView.h"
#include "vistal/ui/sweep/SweepDlg2.h"
#include "vistal/ui/sweep/SweepPageRange.h"
#include "widgery/ui/FlatComboBox.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

namespace
{
void LeaveFocus(QWidget* widget)
{
    QFocusEvent event(QEvent::FocusOut);
    QApplication::sendEvent(widget, &event);
}

// Typed into the grid as the user types: a click on the row's first cell
// opens it, each text goes into the open cell and Tab takes it and opens
// the next. False when a cell did not open.
bool bTypeLimitRow(CGridView& grid, unsigned long nRow, const std::vector<const char*>& texts)
{
    const QRect cell = grid.visualRect(grid.Grid().index(static_cast<int>(nRow - 1), 0));
    QMouseEvent press(QEvent::MouseButtonPress, cell.center(),
                      grid.viewport()->mapToGlobal(cell.center()), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(grid.viewport(), &press);
    for (const char* text : texts)
    {
        auto* editor = qobject_cast<QLineEdit*>(grid.pGetEditor());
        if (!editor)
            return false;
        editor->setText(text);
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        QApplication::sendEvent(editor, &tab);
    }
    return true;
}

class LimitRoadTest : public SetupRoadFixture
{
protected:
    // Whether the run a command started ends, and its dialog closes itself
    // (a few seconds after the run, its close sequence), messages delivered
    // meanwhile, within two minutes.
    bool bRunEnds()
    {
        const QPointer<QWidget> dialog(dynamic_cast<QWidget*>(Frame().m_pTestDlg));
        const auto queue = CMessageQueue::Current();
        return bEventually(
            [&]
            {
                queue->DeliverPending();
                QApplication::processEvents();
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                return !Test().pGetSequence()->bIsRunning() &&
                       Frame().nGetRunState() == CMainFrame::RUN_IDLE && !Frame().m_pTestDlg &&
                       !dialog;
            },
            std::chrono::seconds(120));
    }
};
} // namespace

// A limit line made in Limit Lines, its steps typed into its pane's grid in
// dBuV and MHz (40 dBuV to 100 MHz, 45 dBuV on to 1 GHz); a sweep of 30 MHz
// to 1 GHz from the Sweep command over a receiver (giving dBm) that sees one
// emitter above the line, one 7 dB below and one far below; Add Peaks to
// List against the line with a margin of -8 dB (not the default -6) lists
// the peaks above the margin line only; a limit column added in List
// Settings shows each one's distance to the line in dB, and the graph draws
// the line in dBuV. The line lowered in its pane afterwards is what list and
// graph judge by, and the list filtered to the signals over the line shows
// the one above it.
TEST_F(LimitRoadTest, ALimitLineTypedInItsPaneJudgesTheSweepsPeaks)
{
    const struct
    {
        double freq;  // Hz
        float dBuV;   // the emitter's peak
        float limit;  // the line there, dBuV
        bool bListed; // above limit - 8 dB
    } emitters[] = {
        {48e6, 45.0f, 40.0f, true},
        {144e6, 38.0f, 45.0f, true},
        {300e6, 30.0f, 45.0f, false},
    };
    std::string ini = "[Simulator]\nTime Scale=0\n";
    for (std::size_t n = 0; n < std::size(emitters); ++n)
        ini += "[Emitter " + std::to_string(n + 1) +
               "]\nFrequency=" + std::to_string(static_cast<long>(emitters[n].freq)) +
               "\nPeak=" + std::to_string(emitters[n].dBuV - 107.0f) + "\n";
    m_setup.drivers.WriteIni(ini);
    ASSERT_TRUE(setup_road::bMakePathWithReceiver(*m_app, "ZR-Simulator"));

    // The line, made in a folder of Limit Lines and typed into the grid of its
    // pane.
    ASSERT_NO_FATAL_FAILURE(NewLimitLineInNewFolder());
    auto* pane = Pane<CLimitLineView>();
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(ui_test::pFindControl<QComboBox>(pane, CLimitLineView::IDC_FREQ_UNITS)->currentText(),
              "MHz");
    EXPECT_EQ(ui_test::pFindControl<QComboBox>(pane, CLimitLineView::IDC_AMP_UNITS)->currentText(),
              "dBuV");
    ASSERT_TRUE(
        bTypeLimitRow(pane->GetGrid(), 2, {"30", "40", "100", "40", "100", "45", "1000", "45"}));
    Frame().SelectOutlookFolder(CMainFrame::OUTLOOK_TEST_FOLDER);
    const CLimitLine* line = Test().pGetLimitLine("Untitled Limit Line");
    ASSERT_NE(line, nullptr);
    std::vector<CSegment> segments;
    line->GetSegmentData(segments);
    ASSERT_EQ(segments.size(), 2u);
    for (const auto& e : emitters)
        EXPECT_FLOAT_EQ(line->fGetLimitAtFreq(e.freq, FREQ_HZ, AMP_DBUV), e.limit) << e.freq;

    // The sweep from the Test folder over the new path.
    ModalAnswers answers;
    CFlatComboBox* pathBox = Frame().pGetActivePathCombo();
    ASSERT_EQ(pathBox->count(), 1);
    pathBox->setCurrentIndex(0);
    Q_EMIT pathBox->activated(0);
    answers.Expect(
        "sweep sheet",
        [](QDialog& dialog)
        {
            auto* sheet = dynamic_cast<CSweepDlg2*>(&dialog);
            if (!sheet)
                return false;
            CSweepPageRange& range = sheet->GetRangePage();
            ui_test::pFindControl<QLineEdit>(&range, CSweepPageRange::IDC_START)->setText("30");
            range.OnKillFocusStart();
            ui_test::pFindControl<QLineEdit>(&range, CSweepPageRange::IDC_STOP)->setText("1000");
            range.OnKillFocusStop();
            ui_test::pFindControl<QPushButton>(&dialog, IDOK)->click();
            return true;
        });
    ASSERT_TRUE(Frame().OnCommand(CMainFrame::ID_TEST_SWEEP));
    ASSERT_TRUE(bRunEnds());

    // Add Peaks against the line, with a margin of -8 dB.
    answers.Expect(
        "add peaks",
        [](QDialog& dialog)
        {
            if (!dynamic_cast<CTraceToListDlg*>(&dialog))
                return false;
            auto* limits =
                ui_test::pFindControl<QComboBox>(&dialog, CTraceToListView::IDC_LIMIT_LINE);
            const int chosen = limits->findText("Untitled Limit Line");
            if (chosen < 0)
                return false;
            limits->setCurrentIndex(chosen);
            Q_EMIT limits->activated(chosen);
            ui_test::pFindControl<QCheckBox>(&dialog, CTraceToListView::IDC_USE_MARGIN)->click();
            auto* margin = ui_test::pFindControl<QLineEdit>(&dialog, CTraceToListView::IDC_MARGIN);
            margin->setText("-8");
            LeaveFocus(margin);
            ui_test::pFindControl<QPushButton>(&dialog, IDOK)->click();
            return true;
        });
    ASSERT_TRUE(Frame().OnCommand(CMainFrame::ID_TRACE_TO_LIST));
    ASSERT_TRUE(bRunEnds());
    std::vector<CSignal*> signals;
    Test().pGetSignalList()->GetSignalList(nullptr, signals);
    for (const auto& e : emitters)
    {
        const auto found = std::count_if(signals.begin(), signals.end(),
                                         [&e](const CSignal* s)
                                         { return std::fabs(s->dGetFreq() - e.freq) < 0.5e6; });
        EXPECT_EQ(found, e.bListed ? 1 : 0) << e.freq;
    }
    EXPECT_EQ(signals.size(), 2u);

    // A limit column of the peaks' distance to the line, from List Settings.
    answers.Expect(
        "list settings",
        [](QDialog& dialog)
        {
            auto* sheet = dynamic_cast<CListSettingsDlg*>(&dialog);
            if (!sheet)
                return false;
            sheet->SetActivePage(2);
            CListPageLimitLines& page = sheet->GetLimitLinesPage();
            ui_test::pFindControl<QLineEdit>(&page, CListPageLimitLines::IDC_HEADER)
                ->setText("To Limit");
            auto* detector =
                ui_test::pFindControl<QComboBox>(&page, CListPageLimitLines::IDC_DETECTOR);
            detector->setCurrentIndex(detector->findData(DETECTOR_PEAK));
            auto* limits =
                ui_test::pFindControl<QComboBox>(&page, CListPageLimitLines::IDC_LIMIT_LINE);
            limits->setCurrentIndex(limits->findText("Untitled Limit Line"));
            ui_test::pFindControl<QPushButton>(&page, CListPageLimitLines::IDC_ADD)->click();
            ui_test::pFindControl<QPushButton>(&dialog, IDOK)->click();
            return true;
        });
    ASSERT_TRUE(Frame().OnCommand(32802));
    ASSERT_TRUE(bRunEnds());
    EXPECT_EQ(answers.GetGiven(),
              (std::vector<std::string>{"sweep sheet", "add peaks", "list settings"}));
    EXPECT_EQ(answers.GetUnexpected(), std::vector<std::string>{});
    auto* list = dynamic_cast<CSignalListView*>(Frame().pGetGraphListView()->pGetListTarget());
    ASSERT_NE(list, nullptr);
    const CGridModel& grid = list->Grid();
    unsigned long column = 0;
    for (unsigned long col = 1; col <= grid.GetColCount(); ++col)
        if (grid.GetHeader(col).startsWith("To Limit"))
            column = col;
    ASSERT_NE(column, 0u);

    // The list's distances (each listed peak once) and the graph's line
    // (away from its ends and its step), for the line below 100 MHz at that
    // level.
    auto judged = [&](float below100)
    {
        unsigned long rows = 0;
        for (unsigned long row = 1; row <= grid.GetRowCount(); ++row)
        {
            const auto* signal = static_cast<const CSignal*>(grid.GetItemDataPtr(row));
            ASSERT_NE(signal, nullptr);
            ++rows;
            const auto e = std::find_if(std::begin(emitters), std::end(emitters),
                                        [signal](const auto& e)
                                        { return std::fabs(signal->dGetFreq() - e.freq) < 0.5e6; });
            ASSERT_NE(e, std::end(emitters)) << signal->dGetFreq();
            const float limit = e->freq < 100e6 ? below100 : e->limit;
            EXPECT_NEAR(grid.GetValue(row, column).toDouble(), e->dBuV - limit, 0.05)
                << e->freq << " " << grid.GetShownText(row, column).toStdString();
        }
        EXPECT_EQ(rows, 2u);

        int checked = 0;
        for (const auto& [mhz, dBuV] : DrawnLimitPoints(Frame(), *line))
            if (mhz > 31.0 && mhz < 999.0 && std::fabs(mhz - 100.0) > 1.0)
            {
                EXPECT_FLOAT_EQ(dBuV, mhz < 100.0 ? below100 : 45.0f) << mhz;
                ++checked;
            }
        EXPECT_GT(checked, 100);
    };
    judged(40.0f);

    // The line lowered by 2 dB below 100 MHz in its pane: back in the Test
    // folder list and graph judge by the new line.
    SetupItem(setup_road::LIMIT_LINES);
    ASSERT_NE(Click("Limit Lines^Untitled Folder^Untitled Limit Line"), nullptr);
    pane = Pane<CLimitLineView>();
    ASSERT_NE(pane, nullptr);
    ASSERT_TRUE(bTypeLimitRow(pane->GetGrid(), 2, {"30", "38", "100", "38"}));
    Frame().SelectOutlookFolder(CMainFrame::OUTLOOK_TEST_FOLDER);
    ASSERT_EQ(Test().pGetLimitLine("Untitled Limit Line"), line);
    judged(38.0f);

    // The list filtered to the signals over the line: the one above it.
    answers.Expect(
        "list filter",
        [](QDialog& dialog)
        {
            auto* sheet = dynamic_cast<CListSettingsDlg*>(&dialog);
            if (!sheet)
                return false;
            sheet->SetActivePage(1);
            CListPageSignals& page = sheet->GetSignalsPage();
            auto* noFilter =
                ui_test::pFindControl<QCheckBox>(&page, CListPageSignals::IDC_NO_FILTER);
            if (noFilter->isChecked())
                noFilter->click();
            ui_test::pFindControl<QRadioButton>(&page, CListPageSignals::IDC_OVER)->click();
            auto* limits =
                ui_test::pFindControl<QComboBox>(&page, CListPageSignals::IDC_LIMIT_LINE);
            limits->setCurrentIndex(limits->findText("Untitled Limit Line"));
            ui_test::pFindControl<QPushButton>(&dialog, IDOK)->click();
            return true;
        });
    ASSERT_TRUE(Frame().OnCommand(32802));
    ASSERT_TRUE(bRunEnds());
    EXPECT_EQ(answers.GetGiven().back(), "list filter");
    ASSERT_EQ(grid.GetRowCount(), 1u);
    const auto* over = static_cast<const CSignal*>(grid.GetItemDataPtr(1));
    ASSERT_NE(over, nullptr);
    EXPECT_NEAR(over->dGetFreq(), 48e6, 0.5e6);
    EXPECT_NEAR(grid.GetValue(1, column).toDouble(), 45.0 - 38.0, 0.05);
}

// File > New's test; Limit Lines, New Limit Line ("Untitled Limit Line",
// the test's); Import... of a file whose line is "Hand Made <&> line": the
// line shown takes that name, and the test's line follows it (its limit
// lines, the graph). Save As and Open: the line is the test's under its
// imported name, with the file's segments, on the graph; no line of the
// old name is left in the test or the tree.
TEST_F(LimitRoadTest, AnImportedLineStaysTheTestsUnderItsNameThroughSaveAndOpen)
{
    const char* const imported = "Hand Made <&> line";
    const std::string limFile = (m_folder.Path() / "hand.lim").string();
    {
        CLimitLine made(imported, "Hand", INTERPOLATION_LOG, INTERPOLATION_LINEAR, FREQ_MHZ,
                        AMP_DBUV, 6);
        made.Insert(CSegment(30.0, 40.0f, 230.0, 40.0f));
        made.Insert(CSegment(230.0, 47.0f, 1000.0, 47.0f));
        CString error;
        ASSERT_TRUE(ExportLimitLineFile(made, limFile, SEPARATOR_TAB, &error)) << error.str();
    }

    ASSERT_NO_FATAL_FAILURE(NewLimitLineInNewFolder());
    ASSERT_NE(Test().pGetLimitLine("Untitled Limit Line"), nullptr);
    auto* pane = Pane<CLimitLineView>();
    ASSERT_NE(pane, nullptr);
    ModalAnswers answers;
    answers.Expect("import file",
                   [limFile](QDialog& dialog)
                   {
                       auto* files = dynamic_cast<CFileDialog*>(&dialog);
                       if (!files)
                           return false;
                       files->selectFile(QString::fromStdString(limFile));
                       dialog.accept(); // the file dialog's own accept
                       return true;
                   });
    ui_test::pFindControl<QPushButton>(pane, CLimitLineView::IDC_IMPORT)->click();
    EXPECT_EQ(answers.GetGiven(), std::vector<std::string>{"import file"});

    // The test's line and the graph follow the name.
    const auto expectTheImportedLine = [&]
    {
        std::vector<CString> names;
        Test().GetLimitLineNames(names);
        EXPECT_EQ(names, std::vector<CString>{imported});
        const CLimitLine* line = Test().pGetLimitLine(imported);
        ASSERT_NE(line, nullptr);
        std::vector<CSegment> segments;
        line->GetSegmentData(segments);
        EXPECT_EQ(segments.size(), 2u);
        EXPECT_FLOAT_EQ(line->fGetLimitAtFreq(500e6, FREQ_HZ, AMP_DBUV), 47.0f);
        EXPECT_EQ(Pair().pGetNodeFromPath("Limit Lines^Untitled Folder^Untitled Limit Line", 0, 0),
                  nullptr);
        Frame().SelectOutlookFolder(CMainFrame::OUTLOOK_TEST_FOLDER);
        EXPECT_FALSE(DrawnLimitPoints(Frame(), *line).empty());
    };
    {
        SCOPED_TRACE("imported");
        expectTheImportedLine();
    }

    ScriptedFileDialogs files;
    const std::string path = (m_folder.Path() / "Imported.tdb").string();
    files.m_files.push_back(path);
    ASSERT_TRUE(Frame().OnCommand(CTestFileCommands::ID_TEST_SAVE_AS));
    ASSERT_TRUE(std::filesystem::exists(path));
    const CSession* saved = &Test();
    files.m_files.push_back(path);
    ASSERT_TRUE(Frame().OnCommand(CTestFileCommands::ID_TEST_OPEN));
    ASSERT_NE(&Test(), saved);
    ASSERT_EQ(Test().sGetTestName().str(), path);
    {
        SCOPED_TRACE("opened");
        expectTheImportedLine();
    }
    EXPECT_TRUE(answers.GetUnexpected().empty())
        << ::testing::PrintToString(answers.GetUnexpected());
}
