// The Measure command of the main window with the program's own dialogs,
// over a real test on the simulated receiver whose signal list shows three
// rows: "Measure all displayed signals" and Run on the measure sheet, the
// test-in-progress dialog of the measurement shown, and the rows taking
// the simulator's amplitudes; Done starts nothing.

#include "mainapp/GraphListView.h"
#include "ordovan/Band.h"
#include "ordovan/Session.h"
#include "ordovan/Signal.h"
#include "platform/MessageQueue.h"
#include "processes/tallier/MeasureProcess.h"
#include "support/ReceiverState.h"
#include "testsupport/QtTestSupport.h"
#include "testsupport/SimulatedMainWindowFixture.h"
#include "testsupport/SimulatedSweepTest.h"
#include "vistal/ui/MeasureDlg.h"
#include "vistal/ui/MeasureSelectPage.h"
#include "vistal/ui/SignalListView.h"
#include "widgery/ui/QtText.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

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
    const QPointer<QWidget> held(dialog);
    EXPECT_EQ(FromQString(dialog->windowTitle()), "Measure Control");

    const auto queue = CMessageQueue::Current();
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while ((held || Test().pGetSequence()->bIsRunning()) && std::chrono::steady_clock::now() < end)
    {
        queue->DeliverPending();
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_FALSE(held) << "the dialog closes itself after the run";
    EXPECT_FALSE(Test().pGetSequence()->bIsRunning());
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
