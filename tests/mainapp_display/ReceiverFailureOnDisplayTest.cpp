// The receiver failing under the user's forms on a real X display, with the
// focus and activation the window system gives: the sweep sheet that Test >
// Sweep opens, a start frequency typed into it, left by a click on Done, the
// Escape key or the close box, closes with the value stored and the failure
// told once, and the main window then closes; a sweep band pane whose range
// was typed is stored when the main window is closed over it, the failure
// told once as it is (not as a refused value), and the window closes.

#include "drivers/SimulatorControl.h"
#include "korbelhost/KorbelObject.h"
#include "korbelhost/KorbelStatus.h"
#include "mainapp_display/DisplayRoadFixture.h"
#include "ordovan/Band.h"
#include "processes/rangor/CompositeSweepProcess.h"
#include "testsupport/ActivatingMessageBoxes.h"
#include "testsupport/QtTestSupport.h"
#include "vistal/ui/sweep/CompositeSweepBandView.h"
#include "vistal/ui/sweep/SweepDlg2.h"
#include "vistal/ui/sweep/SweepPageRange.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace receiver_failure_on_display
{
constexpr int ACTIVE_WAIT_MS = DisplayRoadFixture::ACTIVE_WAIT_MS;
constexpr const char* RECEIVER = "ZR-Simulator";
constexpr const char* PATH = "Untitled Signal Path";
constexpr const char* NOT_ONLINE =
    "The receiver is not online or the selected receiver input is not correct for this receiver";

class ReceiverFailureOnDisplayTest : public DisplayRoadFixture
{
protected:
    void SetUp() override
    {
        DisplayRoadFixture::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        ASSERT_TRUE(setup_road::bMakePathWithReceiver(*m_app, RECEIVER));
        ASSERT_EQ(m_setup.server->GetAssetByName(RECEIVER, m_held), AS_S_OK);
        m_pControl = QueryKorbelInterface<ISimulatorControl>(*m_held);
        ASSERT_NE(m_pControl, nullptr);
    }
    void TearDown() override
    {
        if (m_held)
        {
            m_pControl->ClearFaults();
            m_held.reset();
            m_setup.server->ReleaseAssetByName(RECEIVER);
        }
        DisplayRoadFixture::TearDown();
    }

    // The user clicks into the line edit and types the text over what it shows.
    static void TypeInto(QLineEdit* edit, const QString& text)
    {
        ASSERT_NE(edit, nullptr);
        QTest::mouseClick(edit, Qt::LeftButton, Qt::NoModifier, edit->rect().center());
        Settle();
        ASSERT_TRUE(edit->hasFocus());
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, text);
        Settle();
    }
    // The receiver does not tell its input's range from now on.
    void FailReceiver() { ASSERT_TRUE(m_pControl->SetFailure("GetFrequencyRange", RCV_E_FAIL)); }

    // The main window closed with its close box, the boxes answered in
    // turn: the texts of the boxes shown.
    std::vector<CString> CloseMainWindow(const std::vector<int>& answers)
    {
        ui_test::ResetMessages();
        for (int answer : answers)
            ui_test::Messages().AnswerBox(answer);
        {
            const CActivatingMessageBoxes boxes;
            Frame().close();
            Settle();
        }
        return ui_test::Messages().GetTexts();
    }

    std::shared_ptr<IKorbelObject> m_held;
    ISimulatorControl* m_pControl = nullptr;
};

TEST_F(ReceiverFailureOnDisplayTest, TheSweepSheetIsLeftEveryWayAndTheMainWindowThenCloses)
{
    Test().SetActivePath(PATH, false);
    const std::pair<const char*, std::function<void(CSweepDlg2&)>> leaves[] = {
        {"Done clicked",
         [](CSweepDlg2& sheet)
         {
             auto* done = ui_test::pFindControl<QPushButton>(&sheet, IDCANCEL);
             QTest::mouseClick(done, Qt::LeftButton, Qt::NoModifier, done->rect().center());
         }},
        {"Escape pressed",
         [](CSweepDlg2&) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); }},
        {"close box", [](CSweepDlg2& sheet) { sheet.close(); }},
    };
    for (const auto& [leave, act] : leaves)
    {
        SCOPED_TRACE(leave);
        m_pControl->ClearFaults();
        // The user's steps, once the sheet that Test > Sweep opens holds
        // the activation: the start typed, then the sheet left.
        bool left = false;
        std::vector<CString> told;
        QTimer steps;
        QObject::connect(&steps, &QTimer::timeout, &steps,
                         [&]
                         {
                             auto* sheet =
                                 dynamic_cast<CSweepDlg2*>(QApplication::activeModalWidget());
                             if (!sheet || QApplication::activeWindow() != sheet)
                                 return;
                             steps.stop();
                             TypeInto(ui_test::pFindControl<QLineEdit>(&sheet->GetRangePage(),
                                                                       CSweepPageRange::IDC_START),
                                      "40");
                             FailReceiver();
                             ui_test::ResetMessages();
                             {
                                 const CActivatingMessageBoxes boxes;
                                 act(*sheet);
                                 Settle();
                             }
                             left = !sheet->isVisible();
                             told = ui_test::Messages().GetTexts();
                         });
        steps.start(10);
        Frame().OnCommand(CMainFrame::ID_TEST_SWEEP);
        steps.stop();
        EXPECT_TRUE(left);
        EXPECT_EQ(told, std::vector<CString>{NOT_ONLINE});
        auto* sweep = dynamic_cast<CCompositeSweepProcess*>(Test().pGetInteractiveCompositeSweep());
        ASSERT_NE(sweep, nullptr);
        EXPECT_DOUBLE_EQ(sweep->GetDefaultBand().dGetStartFreq(), 40e6);
        EXPECT_FALSE(Test().bRunActive());
    }
    // The save question, answered No.
    const std::vector<CString> told = CloseMainWindow({IDNO});
    ASSERT_EQ(told.size(), 1u);
    EXPECT_FALSE(Frame().isVisible());
}

TEST_F(ReceiverFailureOnDisplayTest, ClosingOverABandPaneStoresItAndTellsTheFailureOnce)
{
    SetupItem(setup_road::TEST_SEQUENCE);
    ASSERT_NE(Click("Test Sequence"), nullptr);
    ASSERT_TRUE(bMenuCommand("New Sweep"));
    ASSERT_TRUE(bMenuCommand("New Band"));
    const char* bandPath = "Test Sequence^Untitled Sweep^Untitled Band";
    auto* band = dynamic_cast<CBand*>(Test().pGetNodeFromPath(bandPath, 0, 0));
    ASSERT_NE(band, nullptr);
    ASSERT_NE(Click(bandPath), nullptr);
    auto* pane = Pane<CCompositeSweepBandView>();
    ASSERT_NE(pane, nullptr);
    auto* path = ui_test::pFindControl<QComboBox>(pane, CCompositeSweepBandView::IDC_PATH);
    ASSERT_NE(path, nullptr);
    path->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(QTest::qWaitFor([&] { return path->hasFocus(); }, ACTIVE_WAIT_MS));
    QTest::keyClick(path, Qt::Key_Home);
    for (int i = 0; i < path->count() && path->currentText() != PATH; ++i)
        QTest::keyClick(path, Qt::Key_Down);
    ASSERT_EQ(path->currentText(), PATH);
    TypeInto(ui_test::pFindControl<QLineEdit>(pane, CCompositeSweepBandView::IDC_START), "40");
    FailReceiver();

    // The failure, then the save question, answered No.
    const std::vector<CString> told = CloseMainWindow({IDOK, IDNO});
    ASSERT_EQ(told.size(), 2u);
    EXPECT_EQ(told.front(), NOT_ONLINE);
    EXPECT_FALSE(Frame().isVisible());
    EXPECT_DOUBLE_EQ(band->dGetStartFreq(), 40e6);
    EXPECT_EQ(band->sGetPath(), PATH);
}
} // namespace receiver_failure_on_display
