// What the user sets and measures is kept: the save question on closing the
// main window is asked exactly when the test was changed (a value stored by
// one of the dialogs, wherever in the test it lies), not for a test only
// opened and shown; the signals' trace names come through Save to Ambient
// List, Save, Open and the library's mismatch question; the list shows the
// same rows, over signals with the same marks, live as after Open, ties and
// rows saved to and removed from an ambient list included. Through the main
// window's commands and dialogs, offscreen, over the library made in the
// test folder.

#include "FilesFixture.h"

#include "devices/MeasurementResources.h"
#include "devices/TestResourceFolder.h"
#include "mainapp/OutputCommands.h"
#include "mainapp/TestFileCommands.h"
#include "ordovan/Band.h"
#include "ordovan/Signal.h"
#include "ordovan/SignalList.h"
#include "processes/plottel/GraphSettingsProcess.h"
#include "processes/quillet/ReportProcess.h"
#include "processes/rangor/CompositeSweepProcess.h"
#include "processes/rostel/ListSettingsProcess.h"
#include "processes/tallier/MeasureProcess.h"
#include "support/LimitLine.h"
#include "support/ListSettings.h"
#include "support/Segment.h"
#include "testsupport/LibraryWrite.h"
#include "testsupport/ListSettingsAnswer.h"
#include "testsupport/ModalAnswers.h"
#include "testsupport/QtTestSupport.h"
#include "testsupport/StoredTest.h"
#include "units/NoValueMarks.h"
#include "vistal/ui/common/StringSelectDlg.h"
#include "vistal/ui/measure/MeasureDlg.h"
#include "vistal/ui/measure/MeasureSelectPage.h"
#include "vistal/ui/report/ReportDlg.h"
#include "vistal/ui/report/ReportProcessView.h"
#include "vistal/ui/settings/GraphPageSettings.h"
#include "vistal/ui/settings/GraphSettingsDlg.h"
#include "vistal/ui/signallist/SignalListView.h"
#include "vistal/ui/sweep/SweepDlg2.h"
#include "vistal/ui/sweep/SweepPageRange.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <algorithm>
#include <cctype>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace
{
constexpr const char* SAVE_QUESTION =
    "Test data has been modified since the last save. \nDo you want to save the changes?";

template <class T> T* Control(const QWidget& root, int nId)
{
    return ui_test::pFindControl<T>(&root, nId);
}

class SaveQuestionTest : public FilesFixture
{
protected:
    void SetUp() override
    {
        // The lower pane shows the signal list, as the program makes it.
        CGraphListView::SetListPaneMaker([](QWidget* pParent)
                                         { return new CSignalListView(pParent); });
        FilesFixture::SetUp();
        Frame().show();
    }
    void TearDown() override
    {
        FilesFixture::TearDown();
        CGraphListView::SetListPaneMaker({});
    }

    void SaveAs(const char* name)
    {
        m_dialogs.m_files = {File(name)};
        ASSERT_TRUE(Frame().OnCommand(CTestFileCommands::ID_TEST_SAVE_AS));
    }
    void Open(const char* name)
    {
        m_dialogs.m_files = {File(name)};
        ASSERT_TRUE(Frame().OnCommand(CTestFileCommands::ID_TEST_OPEN));
        ASSERT_EQ(Test().sGetTestName(), File(name)) << ::testing::PrintToString(Texts());
    }
    std::vector<std::string> Texts() const
    {
        std::vector<std::string> texts;
        for (const CString& text : m_messages.GetTexts())
            texts.push_back(text.str());
        return texts;
    }
    // How often the save question has been asked so far.
    size_t nAsked() const
    {
        size_t count = 0;
        for (const CString& text : m_messages.GetTexts())
            count += text == SAVE_QUESTION ? 1 : 0;
        return count;
    }
    CSignalListView& List()
    {
        return *dynamic_cast<CSignalListView*>(Frame().pGetGraphListView()->pGetListTarget());
    }
    // The signals the list shows, in the order of its rows.
    std::vector<CSignal*> Rows()
    {
        std::vector<CSignal*> rows;
        List().SendMessage(WM_GET_VIEWED_SIGNALS, 0, reinterpret_cast<LPARAM>(&rows));
        return rows;
    }
    std::vector<double> RowFrequencies()
    {
        std::vector<double> freqs;
        for (const CSignal* signal : Rows())
            freqs.push_back(signal->dGetFreq());
        return freqs;
    }

    ModalAnswers m_answers;
};

// One dialog of the table: the command that shows it, what the user changes
// in it, and where the value lies in a test read back.
struct DialogCase
{
    const char* name;
    unsigned int command;
    // Closes the dialog unchanged, for a command that stores something of
    // its own (the run selection) before the dialog shows.
    ModalAnswers::Answer leaveAsIs;
    ModalAnswers::Answer change; // changes the value and closes the dialog
    std::function<double(CSession&)> value;
    double changed;
};

const std::vector<DialogCase>& DialogCases()
{
    static const std::vector<DialogCase> cases = {
        {"measure dialog's dwell", CMainFrame::ID_TEST_MEASURE,
         [](QDialog& dialog)
         {
             if (!dynamic_cast<CMeasureDlg*>(&dialog))
                 return false;
             Control<QPushButton>(dialog, IDCANCEL)->click(); // Done
             return true;
         },
         [](QDialog& dialog)
         {
             auto* sheet = dynamic_cast<CMeasureDlg*>(&dialog);
             if (!sheet)
                 return false;
             Control<QLineEdit>(sheet->GetSelectPage(), CMeasureSelectPage::IDC_PEAK_DWELL)
                 ->setText("100");
             Control<QPushButton>(dialog, IDCANCEL)->click(); // Done
             return true;
         },
         [](CSession& test)
         {
             auto* measure = dynamic_cast<CMeasureProcess*>(test.pGetInteractiveMeasure());
             return double(measure->GetDefaultBand().GetReceiverState(0).fGetDwellTime());
         },
         100.0},
        {"sweep dialog's stop frequency", CMainFrame::ID_TEST_SWEEP,
         [](QDialog& dialog)
         {
             if (!dynamic_cast<CSweepDlg2*>(&dialog))
                 return false;
             Control<QPushButton>(dialog, IDCANCEL)->click(); // Done
             return true;
         },
         [](QDialog& dialog)
         {
             auto* sheet = dynamic_cast<CSweepDlg2*>(&dialog);
             if (!sheet)
                 return false;
             CSweepPageRange& range = sheet->GetRangePage();
             Control<QLineEdit>(range, CSweepPageRange::IDC_STOP)->setText("500");
             range.OnKillFocusStop();
             Control<QPushButton>(dialog, IDCANCEL)->click(); // Done
             return true;
         },
         [](CSession& test)
         {
             auto* sweep =
                 dynamic_cast<CCompositeSweepProcess*>(test.pGetInteractiveCompositeSweep());
             return sweep ? sweep->GetDefaultBand().dGetStopFreq() : 0.0;
         },
         500e6},
        {"list settings' top N",
         32802 /* List Settings */,
         {},
         [](QDialog& dialog) { return list_settings_answer::bShowTopSignals(dialog, "7"); },
         [](CSession& test)
         {
             auto* list = dynamic_cast<CListSettingsProcess*>(test.pGetInteractiveRosteless());
             return double(list->GetListSettings().m_lTopN);
         },
         7.0},
        {"graph settings' reference level",
         32801 /* Graph Settings */,
         {},
         [](QDialog& dialog)
         {
             auto* sheet = dynamic_cast<CGraphSettingsDlg*>(&dialog);
             if (!sheet)
                 return false;
             sheet->SetActivePage(0);
             Control<QLineEdit>(sheet->GetSettingsPage(), CGraphPageSettings::IDC_REF_LEVEL)
                 ->setText("-13");
             Control<QPushButton>(dialog, IDOK)->click();
             return true;
         },
         [](CSession& test)
         {
             auto* graph = dynamic_cast<CGraphSettingsProcess*>(test.pGetInteractiveGraphProcess());
             return graph->GetGraphSettings().m_dRefLevel;
         },
         -13.0},
        {"report dialog's reported items",
         COutputCommands::ID_OUTPUT_REPORT,
         {},
         [](QDialog& dialog)
         {
             auto* report = dynamic_cast<CReportDlg*>(&dialog);
             if (!report)
                 return false;
             CReportProcessView& view = *report->pGetView();
             QListWidget& left = view.GetReportableList();
             left.findItems("Test Header", Qt::MatchExactly).front()->setSelected(true);
             view.OnButtonAddItems();
             Control<QPushButton>(dialog, CReportDlg::ID_DONE)->click();
             return true;
         },
         [](CSession& test)
         {
             auto* report = dynamic_cast<CReportProcess*>(test.pGetInteractiveReport());
             std::vector<CString> titles;
             std::vector<CReportInfo*> infos;
             report->GetReportedItems(titles, infos);
             return double(titles.size());
         },
         1.0},
    };
    return cases;
}

void PrintTo(const DialogCase& c, std::ostream* out)
{
    *out << c.name;
}

class DialogValueTest : public SaveQuestionTest, public ::testing::WithParamInterface<DialogCase>
{
};
} // namespace

// A value changed in a dialog and nothing else: closing asks, and Yes keeps
// the value in the file.
TEST_P(DialogValueTest, ClosingAsksAndYesKeepsTheValue)
{
    const DialogCase& c = GetParam();
    // The command's own run selection is in the file already.
    if (c.leaveAsIs)
    {
        m_answers.Expect("unchanged", c.leaveAsIs);
        ASSERT_TRUE(Frame().OnCommand(c.command));
    }
    SaveAs("Kept.tdb");
    ASSERT_NE(c.value(Test()), c.changed);
    const size_t asked = nAsked();

    m_answers.Expect("changed", c.change);
    ASSERT_TRUE(Frame().OnCommand(c.command));
    EXPECT_EQ(m_answers.nPending(), 0u);
    EXPECT_TRUE(m_answers.GetUnexpected().empty())
        << ::testing::PrintToString(m_answers.GetUnexpected());
    EXPECT_EQ(c.value(Test()), c.changed);

    m_messages.AnswerBox(IDYES);
    EXPECT_TRUE(Frame().close());
    EXPECT_EQ(nAsked(), asked + 1);
    EXPECT_EQ(c.value(*pStoredTest(File("Kept.tdb"))), c.changed);
}

INSTANTIATE_TEST_SUITE_P(Dialogs, DialogValueTest, ::testing::ValuesIn(DialogCases()),
                         [](const ::testing::TestParamInfo<DialogCase>& info)
                         {
                             std::string name;
                             for (char ch : std::string(info.param.name))
                                 if (std::isalnum(static_cast<unsigned char>(ch)))
                                     name += ch;
                             return name;
                         });

namespace
{
// The test's signals by frequency, each with its trace name.
std::vector<std::pair<double, std::string>> NamedSignals(CSignalList& list)
{
    std::vector<CSignal*> copies;
    list.GetSignalListCopy(copies);
    std::vector<std::pair<double, std::string>> named;
    for (CSignal* signal : copies)
    {
        named.emplace_back(signal->dGetFreq(), signal->sGetTraceName().str());
        delete signal;
    }
    return named;
}

CSignal* NewSignal(double freq, const char* traceName)
{
    auto* signal = new CSignal(freq, -40.0f);
    signal->SetTraceName(traceName);
    return signal;
}
} // namespace

// A test opened and only looked at (its library links settled, its list
// and graph shown, its rows sorted, selected and scrolled) is closed and
// left for another without a question.
TEST_F(SaveQuestionTest, ATestOpenedAndLeftAsItWasAsksNothing)
{
    auto* line = new CLimitLine("Class B", "B", INTERPOLATION_LOG, INTERPOLATION_LINEAR, FREQ_MHZ,
                                AMP_DBM, 6);
    line->Insert(CSegment(30, -50.0f, 1000, -50.0f));
    // The library gives the test a link to the line it takes.
    m_app.m_pResources->pGetSubNode("Limit Lines", 0, 0)->AddSubNode(line);
    ASSERT_NE(Test().pGetLimitLines()->pGetSubNode("Class B", 0, 0), nullptr);
    Test().pGetSignalList()->Insert({NewSignal(10e6, "Untitled Trace")}, nullptr);
    SaveAs("Looked.tdb");
    SaveAs("Other.tdb");

    const size_t asked = nAsked();
    Open("Looked.tdb");
    EXPECT_TRUE(m_answers.GetUnexpected().empty()) << "no mismatch with the library";
    EXPECT_EQ(Rows().size(), 1u);
    Open("Other.tdb");
    Open("Looked.tdb");
    // Sorting, selecting and scrolling change nothing either.
    List().SortOnHeader(1);
    List().SortOnHeader(1);
    List().selectionModel()->select(List().Grid().index(0, 0),
                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
    List().scrollToBottom();
    EXPECT_TRUE(Frame().close());
    EXPECT_EQ(nAsked(), asked);
}

// The signals saved to an ambient list keep their trace names through Save
// and Open, and through the library's mismatch question, whatever the
// answer; the question that follows an answer that changed the test says so.
TEST_F(SaveQuestionTest, TraceNamesComeThroughTheAmbientListSaveOpenAndTheMismatchQuestion)
{
    CSignalList& signals = *Test().pGetSignalList();
    signals.Insert({NewSignal(10e6, "Untitled Trace"), NewSignal(20e6, "Untitled Trace"),
                    NewSignal(30e6, "Untitled Sweep")},
                   nullptr);
    ASSERT_EQ(Rows().size(), 3u);
    List().clearSelection();
    for (int row : {0, 1})
        List().selectionModel()->select(List().Grid().index(row, 0),
                                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
    ASSERT_TRUE(List().bOnCommand(CSignalListView::ID_SAVE_TO_AMBIENT));
    auto* library = dynamic_cast<CSignalList*>(m_app.m_pResources->pGetNodeFromPath(
        m_app.m_pResources->sGetName() + "^Ambient Lists^Untitled Ambient List", 0, 0));
    ASSERT_NE(library, nullptr);
    // The library's copies are made without a trace name.
    EXPECT_EQ(NamedSignals(*library),
              (std::vector<std::pair<double, std::string>>{{10e6, ""}, {20e6, ""}}));
    const std::vector<std::pair<double, std::string>> mine = {
        {10e6, "Untitled Trace"}, {20e6, "Untitled Trace"}, {30e6, "Untitled Sweep"}};
    EXPECT_EQ(NamedSignals(*Test().pGetSignalList()), mine);
    SaveAs("Ambient.tdb");
    SaveAs("Other.tdb");

    // Opened again while the library holds what the test saved to it: no
    // question, nothing lost, nothing to save.
    size_t asked = nAsked();
    Open("Ambient.tdb");
    EXPECT_TRUE(m_answers.GetUnexpected().empty());
    EXPECT_EQ(NamedSignals(*Test().pGetSignalList()), mine);
    EXPECT_EQ(Rows().size(), 3u);
    Open("Other.tdb");
    EXPECT_EQ(nAsked(), asked);

    // Meanwhile the library's list gains a signal: opening the test asks.
    auto* added = new CSignal(40e6, -30.0f);
    added->SetAmbient(true);
    ASSERT_NE(library->pGetDB(), nullptr);
    StoreInLibrary(*library, [&] { library->Insert({added}, nullptr); });
    struct Case
    {
        const char* what;
        bool bOk;
        bool bTicked;
        bool bTaken; // the library's new signal comes into the test
    };
    for (const Case& c : {Case{"ticked: the library's list", true, true, true},
                          Case{"unticked: the test's own", true, false, false},
                          Case{"cancelled", false, true, true}})
    {
        SCOPED_TRACE(c.what);
        m_messages.AnswerBox(IDNO);
        std::vector<std::string> listed;
        m_answers.Expect("mismatch",
                         [&](QDialog& dialog)
                         {
                             auto* select = dynamic_cast<CStringSelectDlg*>(&dialog);
                             if (!select || dialog.windowTitle() != "Test Settings Mismatch")
                                 return false;
                             auto* items = Control<QListWidget>(dialog, CStringSelectDlg::IDC_LIST);
                             for (int i = 0; i < items->count(); ++i)
                             {
                                 listed.push_back(items->item(i)->text().toStdString());
                                 items->item(i)->setCheckState(c.bTicked ? Qt::Checked
                                                                         : Qt::Unchecked);
                             }
                             Control<QPushButton>(dialog, c.bOk ? IDOK : IDCANCEL)->click();
                             return true;
                         });
        Open("Ambient.tdb");
        EXPECT_EQ(m_answers.nPending(), 0u);
        EXPECT_EQ(listed, std::vector<std::string>{"Untitled Ambient List"});
        std::vector<std::pair<double, std::string>> expected = mine;
        if (c.bTaken)
            expected.emplace_back(40e6, "");
        EXPECT_EQ(NamedSignals(*Test().pGetSignalList()), expected);
        std::vector<std::pair<double, std::string>> shown;
        for (CSignal* signal : Rows())
            shown.emplace_back(signal->dGetFreq(), signal->sGetTraceName().str());
        EXPECT_EQ(shown, expected);

        asked = nAsked();
        Open("Other.tdb");
        EXPECT_EQ(nAsked(), asked + (c.bTaken ? 1 : 0));
    }
}

namespace
{
// A list shown with top N: the signals inserted one by one (frequency, peak
// in dBm), each with the case's frequency uncertainty, the rows the settings
// select from them, the rows then saved to a new ambient list and those then
// removed from it (by frequency), and the rows the settings select after
// that.
struct TopNCase
{
    const char* name;
    const char* topN;
    float uncertainty; // Hz; NOVAL for none
    std::vector<std::pair<double, float>> signals;
    std::vector<double> shown;
    std::vector<double> toAmbient;
    std::vector<double> fromAmbient;
    std::vector<double> kept;
};

void PrintTo(const TopNCase& c, std::ostream* out)
{
    *out << c.name;
}

const std::vector<TopNCase>& TopNCases()
{
    const std::vector<std::pair<double, float>> threeAt144 = {{48e6, -30.0f},      {144e6, -20.0f},
                                                              {144e6, -35.0f},     {144e6, -45.0f},
                                                              {600.012e6, -40.0f}, {30e6, -50.0f}};
    static const std::vector<TopNCase> cases = {
        // Equal peaks added from the top down: the same one row every time.
        {"ties", "1", NOVAL, {{3e6, -40.0f}, {2e6, -40.0f}, {1e6, -40.0f}}, {3e6}, {}, {}, {3e6}},
        // The lower two at 144 MHz are hidden behind the highest (windows of
        // 20 kHz either side); once it is ambient, the higher of the other
        // two is the highest of its duplicates and outranks 600.012 MHz.
        {"hidden duplicates saved as ambient",
         "3",
         100e3f,
         threeAt144,
         {48e6, 144e6, 600.012e6},
         {144e6, 600.012e6},
         {},
         {48e6, 144e6, 144e6}},
        // Back in the list the highest at 144 MHz hides the other two again.
        {"hidden duplicates saved as ambient and removed again",
         "3",
         100e3f,
         threeAt144,
         {48e6, 144e6, 600.012e6},
         {144e6, 600.012e6},
         {144e6},
         {48e6, 144e6, 600.012e6}},
        // Without an uncertainty none of them hides another; two ambient
        // signals of one frequency.
        {"duplicates of one frequency saved as ambient",
         "3",
         NOVAL,
         threeAt144,
         {48e6, 144e6, 144e6},
         {144e6},
         {},
         {48e6, 144e6, 144e6}},
    };
    return cases;
}

class TopNListTest : public SaveQuestionTest, public ::testing::WithParamInterface<TopNCase>
{
protected:
    // The texts of every cell of every row, in the rows' order.
    std::vector<std::vector<std::string>> Cells()
    {
        Rows(); // the view follows what it was told first
        std::vector<std::vector<std::string>> cells;
        for (unsigned long row = 1; row <= List().Grid().GetRowCount(); ++row)
        {
            std::vector<std::string>& texts = cells.emplace_back();
            for (unsigned long col = 1; col <= List().Grid().GetColCount(); ++col)
                texts.push_back(List().Grid().GetValue(row, col).toStdString());
        }
        return cells;
    }
    // Selects the rows of the signals at these frequencies and gives the
    // list's command.
    void OnRowsAt(const std::vector<double>& freqs, UINT command)
    {
        List().clearSelection();
        const std::vector<CSignal*> rows = Rows();
        for (std::size_t row = 0; row < rows.size(); ++row)
            if (std::count(freqs.begin(), freqs.end(), rows[row]->dGetFreq()))
                List().selectionModel()->select(List().Grid().index(static_cast<int>(row), 0),
                                                QItemSelectionModel::Select |
                                                    QItemSelectionModel::Rows);
        ASSERT_TRUE(List().bOnCommand(command));
    }
    // Every signal of the test in the list's order with its marks: frequency,
    // peak, ambient, duplicate, potential ambient and trace name.
    using Marks = std::tuple<double, float, bool, int, int, std::string>;
    std::vector<Marks> AllMarks()
    {
        std::vector<CSignal*> copies;
        Test().pGetSignalList()->GetSignalListCopy(copies);
        std::vector<Marks> marks;
        for (CSignal* signal : copies)
        {
            marks.emplace_back(signal->dGetFreq(), signal->fGetPeakAmp(), signal->bGetAmbient(),
                               signal->eGetDuplicate(), signal->eGetPotentialAmbient(),
                               signal->sGetTraceName().str());
            delete signal;
        }
        return marks;
    }
};
} // namespace

// Top N over signals added one by one, then some rows saved to a new ambient
// list and some removed from it: the list shows the rows its settings select
// at every step, and after Save and Open it shows the same rows and cells,
// over signals with the same marks, without the library's mismatch question.
TEST_P(TopNListTest, ShowsTheSameRowsLiveAndAfterOpen)
{
    const TopNCase& c = GetParam();
    m_answers.Expect("top N", [&c](QDialog& dialog)
                     { return list_settings_answer::bShowTopSignals(dialog, c.topN); });
    ASSERT_TRUE(Frame().OnCommand(32802)); // List Settings
    ASSERT_EQ(m_answers.nPending(), 0u);
    for (const auto& [freq, peak] : c.signals)
    {
        CSignal* signal = NewSignal(freq, "Untitled Trace");
        signal->SetPeakAmp(peak);
        signal->SetFreqUncertainty(c.uncertainty);
        Test().pGetSignalList()->Insert(signal, nullptr);
    }
    EXPECT_EQ(RowFrequencies(), c.shown);

    if (!c.toAmbient.empty())
        OnRowsAt(c.toAmbient, CSignalListView::ID_SAVE_TO_AMBIENT);
    if (!c.fromAmbient.empty())
        OnRowsAt(c.fromAmbient, CSignalListView::ID_REMOVE_FROM_AMBIENT);
    EXPECT_EQ(RowFrequencies(), c.kept);
    const std::vector<std::vector<std::string>> cells = Cells();
    const std::vector<Marks> marks = AllMarks();

    SaveAs("Top.tdb");
    SaveAs("Other.tdb");
    Open("Top.tdb");
    EXPECT_TRUE(m_answers.GetUnexpected().empty())
        << ::testing::PrintToString(m_answers.GetUnexpected());
    EXPECT_EQ(Cells(), cells);
    EXPECT_EQ(AllMarks(), marks);
}

INSTANTIATE_TEST_SUITE_P(Lists, TopNListTest, ::testing::ValuesIn(TopNCases()),
                         [](const ::testing::TestParamInfo<TopNCase>& info)
                         {
                             std::string name;
                             for (char ch : std::string(info.param.name))
                                 if (std::isalnum(static_cast<unsigned char>(ch)))
                                     name += ch;
                             return name;
                         });
