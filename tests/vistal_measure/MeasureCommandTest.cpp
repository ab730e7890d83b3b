// The Measure command of the main window with the program's own dialogs,
// over a real test on the simulated receiver whose signal list shows three
// rows: "Measure all displayed signals" and Run on the measure sheet, the
// test-in-progress dialog of the measurement shown, and the rows taking
// the simulator's amplitudes; Done starts nothing.

#include "mainapp/GraphListView.h"
#include "ordovan/Band.h"
#include "ordovan/Session.h"
#include "ordovan/Signal.h"
#include "ordovan/UndoManager.h"
#include "platform/MessageQueue.h"
#include "processes/tallier/MeasureProcess.h"
#include "support/ReceiverState.h"
#include "testsupport/ListSettle.h"
#include "testsupport/QtTestSupport.h"
#include "testsupport/SimulatedMainWindowFixture.h"
#include "testsupport/SimulatedSweepTest.h"
#include "vistal/ui/measure/MeasureDlg.h"
#include "vistal/ui/measure/MeasureSelectPage.h"
#include "vistal/ui/signallist/SignalListView.h"
#include "widgery/ui/QtText.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

namespace
{
class MeasureCommandTest : public SimulatedMainWindowFixture<>
{
protected:
    void SetUp() override
    {
        // The signal list in the lower pane, as the program has it.
        CGraphListView::SetListPaneMaker([](QWidget* pParent)
                                         { return new CSignalListView(pParent); });
        SimulatedMainWindowFixture::SetUp();
        simulated_sweep::Build(Test()).pReceiver->SetModel("ZR-Simulator");
        for (double freq : {50e6, 100e6, 200e6})
            m_rows.push_back(Test().Insert(new CSignal(freq, 10.0f)));
        // The list shows the test's signals afresh.
        List().AttachTest(&Test());
    }
    void TearDown() override
    {
        SimulatedMainWindowFixture::TearDown();
        CGraphListView::SetListPaneMaker({});
    }
    CSignalListView& List()
    {
        return *dynamic_cast<CSignalListView*>(Frame().pGetGraphListView()->pGetListPane());
    }

    // Once the sheet shows: "Measure all displayed signals", the receiver
    // page visited (its input set), then the button.
    static void AnswerSheet(int button)
    {
        QTimer::singleShot(0,
                           [button]
                           {
                               auto* sheet =
                                   dynamic_cast<CMeasureDlg*>(QApplication::activeModalWidget());
                               ASSERT_NE(sheet, nullptr);
                               ui_test::pFindControl<QAbstractButton>(
                                   &sheet->GetSelectPage(), CMeasureSelectPage::IDC_ALL_SHOWN)
                                   ->click();
                               sheet->SetActivePage(2);
                               ui_test::pFindControl<QPushButton>(sheet, button)->click();
                           });
    }

    // Delivers the window's messages until the run has ended and its dialog
    // has closed itself.
    void WaitForTheRun()
    {
        const QPointer<QWidget> held(dynamic_cast<QWidget*>(Frame().m_pTestDlg));
        const auto queue = CMessageQueue::Current();
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while ((held || Test().pGetSequence()->bIsRunning() ||
                Frame().nGetRunState() != CMainFrame::RUN_IDLE) &&
               std::chrono::steady_clock::now() < end)
        {
            queue->DeliverPending();
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ASSERT_FALSE(held) << "the dialog closes itself after the run";
        ASSERT_FALSE(Test().pGetSequence()->bIsRunning());
    }
    // Turns the event loop until the list has followed the test's changes,
    // as it has by the time the user acts on it.
    void FollowList() { ASSERT_TRUE(bListSettled(List())); }

    // The row of the signal selected alone, then the Delete key in the list.
    void DeleteRow(const CSignal* signal)
    {
        FollowList();
        const auto row = static_cast<int>(List().GetRowForSignal(signal)) - 1;
        List().selectionModel()->select(List().Grid().index(row, 0),
                                        QItemSelectionModel::ClearAndSelect |
                                            QItemSelectionModel::Rows);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
        QApplication::sendEvent(&List(), &press);
    }

    std::vector<CSignal*> m_rows;
};
} // namespace

TEST_F(MeasureCommandTest, RunMeasuresTheShownRowsUnderTheMeasureControlDialog)
{
    ASSERT_EQ(List().GetShownSignals().size(), 3u);
    AnswerSheet(IDOK);
    ASSERT_TRUE(Frame().OnCommand(CMainFrame::ID_TEST_MEASURE));
    auto* dialog = dynamic_cast<QWidget*>(Frame().m_pTestDlg);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(FromQString(dialog->windowTitle()), "Measure Control");

    WaitForTheRun();
    auto* measure = dynamic_cast<CMeasureProcess*>(Test().pGetInteractiveMeasure());
    ASSERT_NE(measure, nullptr);
    EXPECT_EQ(measure->GetSignals(), m_rows);
    for (const CSignal* row : m_rows)
        EXPECT_NE(row->fGetPeakAmp(), 10.0f) << row->dGetFreq();
    EXPECT_EQ(Test().sGetActiveRunSel(), "Measure");
    EXPECT_TRUE(ui_test::Messages().GetIds().empty())
        << ::testing::PrintToString(ui_test::Messages().GetIds());
}

TEST_F(MeasureCommandTest, DoneStoresTheSheetAndStartsNothing)
{
    AnswerSheet(IDCANCEL);
    ASSERT_TRUE(Frame().OnCommand(CMainFrame::ID_TEST_MEASURE));
    EXPECT_EQ(Frame().m_pTestDlg, nullptr);
    EXPECT_FALSE(Test().pGetSequence()->bIsRunning());
    auto* measure = dynamic_cast<CMeasureProcess*>(Test().pGetInteractiveMeasure());
    ASSERT_NE(measure, nullptr);
    EXPECT_EQ(measure->GetDefaultBand().GetReceiverState(0).sGetInput(), "Input 1");
    EXPECT_EQ(Frame().m_bMeasureConfigured, 0);
    EXPECT_TRUE(ui_test::Messages().GetIds().empty())
        << ::testing::PrintToString(ui_test::Messages().GetIds()) << " "
        << (ui_test::Messages().GetTexts().empty() ? "" : ui_test::Messages().GetTexts()[0].str());
}

// After a measurement the list loses rows (the first deleted one freed once
// the undo stack of one item drops it) and gains one: Start with the run
// selection "Measure" and Repeat Measure each measure exactly the rows the
// list shows now. (They measured the signals of the last run before, the
// freed one included.)
TEST_F(MeasureCommandTest, StartAndRepeatMeasureMeasureTheRowsTheListShowsNow)
{
    AnswerSheet(IDOK);
    ASSERT_TRUE(Frame().OnCommand(CMainFrame::ID_TEST_MEASURE));
    WaitForTheRun();
    Test().pGetUndoMgr()->SetStackCapacity(1);
    double freq = 400e6;
    for (unsigned int command : {CMainFrame::ID_TEST_START, CMainFrame::ID_REPEAT_MEASURE})
    {
        SCOPED_TRACE(command);
        CSignal* gone = List().GetShownSignals()[1];
        CSignal* kept = Test().Insert(new CSignal(freq, 10.0f));
        CSignal* other = Test().Insert(new CSignal(freq + 1e6, 10.0f));
        freq += 100e6;
        DeleteRow(gone);
        DeleteRow(other);
        FollowList();
        const std::vector<CSignal*> shown = List().GetShownSignals();
        ASSERT_EQ(shown.size(), 3u);
        ASSERT_NE(std::find(shown.begin(), shown.end(), kept), shown.end());
        for (CSignal* row : shown)
            row->SetPeakAmp(10.0f);
        ASSERT_TRUE(Frame().OnCommand(command));
        WaitForTheRun();
        auto* measure = dynamic_cast<CMeasureProcess*>(Test().pGetInteractiveMeasure());
        ASSERT_NE(measure, nullptr);
        std::vector<CSignal*> measured = measure->GetSignals();
        std::vector<CSignal*> expected = shown;
        std::sort(measured.begin(), measured.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(measured, expected);
        for (const CSignal* row : shown)
            EXPECT_NE(row->fGetPeakAmp(), 10.0f) << row->dGetFreq();
    }
    EXPECT_TRUE(ui_test::Messages().GetIds().empty())
        << ::testing::PrintToString(ui_test::Messages().GetIds());
}

// Clear Test Data after a measurement, then Start: nothing is left to
// measure, and the run says so (4911) instead of reading the freed signals.
TEST_F(MeasureCommandTest, StartAfterClearTestDataFindsNoSignalsToMeasure)
{
    AnswerSheet(IDOK);
    ASSERT_TRUE(Frame().OnCommand(CMainFrame::ID_TEST_MEASURE));
    WaitForTheRun();
    ui_test::Messages().AnswerBox(IDOK);
    ASSERT_TRUE(Frame().OnCommand(32939));
    ASSERT_TRUE(List().GetShownSignals().empty());
    ASSERT_TRUE(Frame().OnCommand(CMainFrame::ID_TEST_START));
    WaitForTheRun();
    const std::vector<unsigned int> ids = ui_test::Messages().GetIds();
    EXPECT_EQ(ids, (std::vector<unsigned int>{571, 4911}));
    auto* measure = dynamic_cast<CMeasureProcess*>(Test().pGetInteractiveMeasure());
    ASSERT_NE(measure, nullptr);
    EXPECT_TRUE(measure->GetSignals().empty());
}
