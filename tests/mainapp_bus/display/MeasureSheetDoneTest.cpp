// The measure sheet opened by Test > Measure on a real X display, its
// receiver page shown (the page reads the receiver), the asset server
// program killed, and Done clicked through the window system: the sheet
// closes at that first click, with no box, whether the program had noticed
// the server's end at the click or not, and whether the bus can start a new
// server or not. The case runs on the display scripts/test starts and skips
// without one; on a private session bus whose service folder is the build
// tree's.

#include "mainapp_bus/ServerKilledFixture.h"
#include "testsupport/QtTestSupport.h"
#include "testsupport/XInput.h"
#include "toolwell/ui/QtMessagePump.h"
#include "toolwell/ui/QtUserMessages.h"
#include "vistal/ui/measure/MeasureDlg.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <string>
#include <vector>

namespace
{
class MeasureSheetDoneTest : public ServerKilledTest,
                             public ::testing::WithParamInterface<KillMoment>
{
};

std::string MomentName(const ::testing::TestParamInfo<KillMoment>& info)
{
    return KillMomentName(info.param);
}
} // namespace

TEST_P(MeasureSheetDoneTest, TheMeasureSheetClosesAtTheFirstDoneAfterItsServerIsKilled)
{
    const char* display = ui_test::pRealDisplay();
    if (!display)
        GTEST_SKIP() << "no X display for real input (scripts/test starts one)";
    XInput input(display);
    ASSERT_TRUE(input.bReady());
    // The program's own boxes, each answered and noted as it shows.
    CQtUserMessages boxes;
    qt_message_pump::Install();
    user_messages::Install(&boxes);
    std::vector<std::string> shown;
    QTimer answers;
    QObject::connect(&answers, &QTimer::timeout, &answers,
                     [&]
                     {
                         if (auto* box =
                                 qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
                         {
                             shown.push_back(box->text().toStdString());
                             box->button(QMessageBox::Ok)->click();
                         }
                     });
    answers.start(10);

    m_dialogs.m_bRealSheet = true;
    const std::uint32_t server = ServerPid();
    ASSERT_NE(server, 0u);
    bool clicked = false;
    bool closed = false;
    QTimer steps;
    QObject::connect(&steps, &QTimer::timeout, &steps,
                     [&]
                     {
                         auto* sheet =
                             dynamic_cast<CMeasureDlg*>(QApplication::activeModalWidget());
                         if (!sheet || !sheet->isVisible())
                             return;
                         steps.stop();
                         sheet->SetActivePage(2);
                         ASSERT_TRUE(m_pReceiver->IsConnected()) << "the receiver was not read";
                         ASSERT_TRUE(input.bSettle());
                         ASSERT_TRUE(bKillAt(server, GetParam()));
                         auto* done = ui_test::pFindControl<QAbstractButton>(sheet, IDCANCEL);
                         ASSERT_TRUE(input.bClick(*done, done->rect().center()));
                         clicked = true;
                         ASSERT_TRUE(input.bSettle());
                         closed = !sheet->isVisible();
                         // A sheet that stays is closed here, so that the case ends.
                         if (!closed)
                             sheet->done(IDCANCEL);
                     });
    steps.start(10);
    Frame().OnCommand(CMainFrame::ID_TEST_MEASURE);
    steps.stop();
    answers.stop();
    user_messages::Install(&m_messages);
    qt_message_pump::Uninstall();

    EXPECT_TRUE(clicked);
    EXPECT_TRUE(closed) << "not closed at the first click";
    EXPECT_TRUE(shown.empty()) << shown.front();
    ExpectNoNewServerAndUndo(server);
}

INSTANTIATE_TEST_SUITE_P(Moments, MeasureSheetDoneTest,
                         ::testing::Values(KillMoment::AT_ONCE, KillMoment::NOTICED,
                                           KillMoment::NO_NEW_SERVER),
                         MomentName);
