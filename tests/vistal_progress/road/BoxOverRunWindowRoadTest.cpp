// A box the program shows over the sweep's run window and leaves open while
// the run ends, with the program's own message boxes and message delivery:
// the run ends by itself, or is aborted from the run window just before the
// box shows. The run window goes at the run's end; the box stays until it
// is answered, gives its answer, and the program goes on: the next sweep
// runs to its end.

#include "lexicon/Lexicon.h"
#include "ordovan/Band.h"
#include "ordovan/Sequence.h"
#include "ordovan/Session.h"
#include "processes/rangor/CompositeSweepProcess.h"
#include "testsupport/ChildProcess.h"
#include "testsupport/QtTestSupport.h"
#include "testsupport/RunEnds.h"
#include "testsupport/SimulatedMainWindowFixture.h"
#include "testsupport/SimulatedSweepTest.h"
#include "toolwell/MessageFunctions.h"
#include "toolwell/ui/QtMessagePump.h"
#include "toolwell/ui/QtUserMessages.h"
#include "vistal/ui/run/TestInProgressDlg.h"
#include "widgery/ui/QtText.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <chrono>
#include <string>

namespace box_over_run_window
{
using namespace std::chrono_literals;

// "The test is already running."
constexpr unsigned int IDS_TEST_RUNNING = 3526;

class BoxOverRunWindow : public SimulatedMainWindowFixture<>
{
protected:
    // Simulated time at half of real time: the sweep takes some seconds.
    BoxOverRunWindow() : SimulatedMainWindowFixture("[Simulator]\nTime Scale=0.5\n") {}

    void SetUp() override
    {
        SimulatedMainWindowFixture::SetUp();
        if (HasFatalFailure())
            return;
        simulated_sweep::Build(Test()).pReceiver->SetModel("ZR-Simulator");
        auto* sweep = new CCompositeSweepProcess;
        Test().SetInteractiveCompositeSweep(sweep);
        sweep->SetOutputTraceName("Scan");
        CBand& band = sweep->GetDefaultBand();
        band.SetStartFreq(30e6);
        band.SetStopFreq(300e6);
        band.SetAutoSegmentSize(false);
        band.SetSegmentSize(10e6);
        // The program's boxes, and its messages delivered from every event
        // loop, a box's too.
        qt_message_pump::Install();
        user_messages::Install(&m_boxes);
    }
    void TearDown() override
    {
        user_messages::Install(&ui_test::Messages());
        qt_message_pump::Uninstall();
        SimulatedMainWindowFixture::TearDown();
    }

    // Test > Sweep and Run on its sheet; the run window.
    QPointer<QWidget> StartSweep()
    {
        QTimer::singleShot(0,
                           []
                           {
                               QWidget* sheet = QApplication::activeModalWidget();
                               ASSERT_NE(sheet, nullptr);
                               sheet->findChild<QPushButton*>(QString::number(IDOK))->click();
                           });
        EXPECT_TRUE(Frame().OnCommand(CMainFrame::ID_TEST_SWEEP));
        return dynamic_cast<QWidget*>(Frame().m_pTestDlg);
    }
    bool bRunOver()
    {
        return !Test().pGetSequence()->bIsRunning() &&
               Frame().nGetRunState() == CMainFrame::RUN_IDLE && !Frame().m_pTestDlg;
    }

    CQtUserMessages m_boxes;
};
} // namespace box_over_run_window

using box_over_run_window::BoxOverRunWindow;

TEST_F(BoxOverRunWindow, ABoxOpenOverTheRunWindowStaysWhenTheRunEndsAndTheProgramGoesOn)
{
    using namespace box_over_run_window;
    struct Case
    {
        const char* name;
        bool abort;
    };
    for (const Case& c :
         {Case{"the run ends by itself", false}, Case{"the run is aborted in its window", true}})
    {
        SCOPED_TRACE(c.name);
        const QPointer<QWidget> runWindow = StartSweep();
        ASSERT_TRUE(runWindow);
        if (c.abort)
        {
            auto* abort =
                ui_test::pFindControl<QPushButton>(runWindow.data(), CTestInProgressDlg::IDC_ABORT);
            ASSERT_NE(abort, nullptr);
            ASSERT_TRUE(bEventually(
                [&]
                {
                    QApplication::processEvents();
                    return abort->isEnabled();
                },
                60s));
            abort->click();
            // The window waits for the worker to halt.
            ASSERT_TRUE(runWindow);
        }
        // The box is answered once the run is over and its window gone.
        bool overAtAnswer = false;
        QString text;
        QTimer answer;
        QObject::connect(&answer, &QTimer::timeout, &answer,
                         [&]
                         {
                             auto* box =
                                 qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                             if (!box || runWindow || !bRunOver())
                                 return;
                             answer.stop();
                             overAtAnswer = box->isVisible();
                             text = box->text();
                             box->button(QMessageBox::Ok)->click();
                         });
        answer.start(10);
        WarningMessage(IDS_TEST_RUNNING, runWindow.data());
        EXPECT_TRUE(overAtAnswer);
        EXPECT_EQ(FromQString(text), LexLoadString(IDS_TEST_RUNNING));
        EXPECT_TRUE(bRunOver());
        EXPECT_NE(Test().pGetCompositeTrace("Scan"), nullptr);
    }
    // The program goes on: a sweep runs to its end.
    ASSERT_TRUE(StartSweep());
    EXPECT_TRUE(run_ends::bRunEnds(Frame(), Test()));
    EXPECT_TRUE(bEventually(
        [&]
        {
            QApplication::processEvents();
            return bRunOver();
        },
        60s));
}
