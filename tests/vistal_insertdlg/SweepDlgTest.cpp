// The single-page sweep dialog on a test with the simulated receiver: how
// each way of leaving it ends, what it writes, what it refuses, a stop
// frequency the receiver moves, and where the preamplifier choice goes.

#include "vistal/ui/sweep/SweepDlg.h"

#include "korbelhost/KorbelObject.h"
#include "testsupport/QtTestSupport.h"
#include "vistal_sweepdlg/NoPreampReceiver.h"
#include "vistal_sweepdlg/SweepDlgFixture.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

using ui_test::pFindControl;

namespace
{
// The simulated receiver (without preamplifier) holding every stop
// frequency at 500 MHz at most.
class StopCappingReceiver : public NoPreampReceiver
{
public:
    using NoPreampReceiver::NoPreampReceiver;
    // The base receiver validates first and its status is kept. Only then is the stop held at
    // 500e6, so a typed 800 MHz (800e6) comes back as 500e6. A null state pointer is passed
    // through untouched.
    KSTATUS ValidateState(__MIDL_IEMIReceiver_0004* s, __MIDL_IEMIReceiver_0005* p) override
    {
        const KSTATUS status = NoPreampReceiver::ValidateState(s, p);
        if (s)
            s->dStopFreq = std::min(s->dStopFreq, 500e6);
        return status;
    }
};

class SingleSweepDlgTest : public SweepDlgFixture
{
protected:
    // Loads the dialog for the test, lets act work on it once it is open,
    // then cancels it unless act ended it; the dialog's result.
    int Run(CSweepDlg& dialog, const std::function<void()>& act)
    {
        dialog.Load(m_pSession.get());
        QTimer::singleShot(0, &dialog,
                           [&]
                           {
                               act();
                               if (dialog.isVisible())
                                   dialog.reject();
                           });
        return dialog.DoModal();
    }
    static void SetOutput(CSweepDlg& dialog, const char* name)
    {
        pFindControl<QComboBox>(&dialog, CSweepPageRange::IDC_OUTPUT_TRACE)->setEditText(name);
    }
    static void Click(CSweepDlg& dialog, int id)
    {
        pFindControl<QAbstractButton>(&dialog, id)->click();
    }
};
} // namespace

TEST_F(SingleSweepDlgTest, EachEndingWritesWhatItShould)
{
    struct Case
    {
        const char* name;
        int button; // 0: Escape
        int result;
        bool written;
        bool runs;
    };
    // Run last: its trace stays in the test.
    const std::vector<Case> cases = {
        {"Escape", 0, IDCANCEL, false, false},
        {"Done", CSweepDlg::IDC_DONE, IDCANCEL, true, false},
        {"Run", CSweepDlg::IDC_RUN, IDOK, true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Cleared first, so a case that writes shows up as m_pProcess becoming the interactive
        // process.
        m_pSession->SetInteractiveProcess(nullptr);
        const CString pathBefore = m_pSession->sGetActivePath();
        m_pProcess->SetOutputTraceName("Scan");
        // Set before each case, so the cases that start nothing still find it set afterwards.
        m_pSession->GetRunEvent(CSession::RUN_EVENT_HALTED).Set();
        CSweepDlg dialog;
        const int result = Run(dialog,
                               [&]
                               {
                                   SetOutput(dialog, "Single");
                                   // With button 0 nothing is clicked. Run's reject then ends the
                                   // dialog, as Escape does for a Qt dialog.
                                   if (c.button)
                                       Click(dialog, c.button);
                               });
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(m_pProcess->sGetOutputTraceName(), c.written ? "Single" : "Scan");
        EXPECT_EQ(m_pSession->pGetInteractiveProcess(), c.written ? m_pProcess : nullptr);
        // Writing also makes "Path 1", the band's path, the active path.
        EXPECT_EQ(m_pSession->sGetActivePath(), c.written ? CString("Path 1") : pathBefore);
        // Run resets the run-halted event and the run's end sets it again.
        auto& halted = m_pSession->GetRunEvent(CSession::RUN_EVENT_HALTED);
        if (c.runs)
        {
            ASSERT_TRUE(halted.Wait(std::chrono::seconds(60)));
            EXPECT_NE(m_pSession->pGetCompositeTrace("Single"), nullptr);
        }
        else
        {
            EXPECT_TRUE(halted.TryWait());
            EXPECT_EQ(m_pSession->pGetCompositeTrace("Single"), nullptr);
        }
        EXPECT_TRUE(ui_test::Messages().GetShown().empty());
    }
}

// With no interactive composite sweep in the session, opening the dialog leaves one there.
// m_pProcess is cleared because it is no longer the session's sweep.
TEST_F(SingleSweepDlgTest, GivesATestWithoutInteractiveSweepOne)
{
    m_pSession->SetInteractiveCompositeSweep(nullptr);
    m_pProcess = nullptr;
    CSweepDlg dialog;
    EXPECT_EQ(Run(dialog, [] {}), IDCANCEL);
    EXPECT_NE(dynamic_cast<CCompositeSweepProcess*>(m_pSession->pGetInteractiveCompositeSweep()),
              nullptr);
}

TEST_F(SingleSweepDlgTest, EmptyOutputTraceIsRefusedAndTheDialogStaysOpen)
{
    for (int button : {CSweepDlg::IDC_RUN, CSweepDlg::IDC_DONE})
    {
        SCOPED_TRACE(button);
        ui_test::ResetMessages();
        CSweepDlg dialog;
        bool open = false;
        Run(dialog,
            [&]
            {
                // With an empty output trace, both Run and Done must refuse with one message and
                // write nothing.
                SetOutput(dialog, "");
                Click(dialog, button);
                open = dialog.isVisible();
            });
        EXPECT_TRUE(open);
        const auto shown = ui_test::Messages().GetShown();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].request.sText, "Output Trace is a required entry");
        EXPECT_EQ(m_pSession->pGetInteractiveProcess(), nullptr);
        EXPECT_EQ(m_pProcess->sGetOutputTraceName(), "Scan");
    }
}

// The plain simulator keeps 800 MHz. The capping receiver makes the field show 500.
TEST_F(SingleSweepDlgTest, AStopMovedByTheReceiverShows)
{
    struct Case
    {
        bool capping;
        double shown; // MHz
    };
    const Case cases[] = {{false, 800.0}, {true, 500.0}};
    IEMIReceiver* simulator = QueryKorbelInterface<IEMIReceiver>(*m_held);
    ASSERT_NE(simulator, nullptr);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.capping);
        CSweepDlg dialog;
        Run(dialog,
            [&]
            {
                // The receiver is swapped after the dialog has loaded, so the stop check on
                // leaving the field meets the capping receiver.
                if (c.capping)
                    m_parts.pReceiver->SetRolePointer(
                        std::make_shared<StopCappingReceiver>(*simulator));
                CSweepPageRange& range = dialog.GetCore().GetRangePage();
                pFindControl<QLineEdit>(&dialog, CSweepPageRange::IDC_STOP)->setText("800");
                // Called directly to do what leaving the stop field does. The stop goes to the
                // receiver, and the value it returns is written back into the field.
                range.OnKillFocusStop();
                EXPECT_DOUBLE_EQ(range.m_dStopFreq, c.shown);
                EXPECT_EQ(pFindControl<QLineEdit>(&dialog, CSweepPageRange::IDC_STOP)->text(),
                          QString::number(c.shown));
            });
    }
}

TEST_F(SingleSweepDlgTest, ThePreampChoiceReachesOnlyTheReceiverState)
{
    m_pProcess->SetUseReceiverPreamp(false);
    CSweepDlg dialog;
    EXPECT_EQ(Run(dialog,
                  [&]
                  {
                      // Ticking the preamp and pressing Done turns on the preamp of the band's
                      // first receiver state. The process's own preamp flag stays false.
                      Click(dialog, CSweepPageSettings::IDC_PREAMP);
                      Click(dialog, CSweepDlg::IDC_DONE);
                  }),
              IDCANCEL);
    EXPECT_TRUE(Band().GetReceiverState(0).bGetUsePreamp());
    EXPECT_FALSE(m_pProcess->bGetUseReceiverPreamp());
}

TEST_F(SingleSweepDlgTest, APreampChoiceStaysOfferedForAReceiverWithoutOne)
{
    IEMIReceiver* simulator = QueryKorbelInterface<IEMIReceiver>(*m_held);
    ASSERT_NE(simulator, nullptr);
    // The receiver becomes one without a preamplifier. The box must still be shown, and ticked
    // from the process's true flag.
    m_parts.pReceiver->SetRolePointer(std::make_shared<NoPreampReceiver>(*simulator));
    m_pProcess->SetUseReceiverPreamp(true);
    CSweepDlg dialog;
    bool shown = false;
    bool checked = false;
    EXPECT_EQ(Run(dialog,
                  [&]
                  {
                      auto* box =
                          pFindControl<QAbstractButton>(&dialog, CSweepPageSettings::IDC_PREAMP);
                      shown = box->isVisibleTo(&dialog);
                      checked = box->isChecked();
                      Click(dialog, CSweepDlg::IDC_DONE);
                  }),
              IDCANCEL);
    EXPECT_TRUE(shown);
    EXPECT_TRUE(checked);
    EXPECT_TRUE(Band().GetReceiverState(0).bGetUsePreamp());
}

// A receiver failing in any way never keeps the dialog: Done stores what
// was typed and closes it, telling the failure once; Run tells it once,
// starts nothing and stays open; Escape and the close box close it as ever,
// storing nothing and asking the receiver nothing.
TEST_F(SingleSweepDlgTest, AFailingReceiverNeverKeepsTheDialog)
{
    struct Case
    {
        const char* name;
        int button; // 0: Escape, -1: the close box
        bool written;
        bool closes;
    };
    const Case cases[] = {
        {"Run", CSweepDlg::IDC_RUN, true, false},
        {"Done", CSweepDlg::IDC_DONE, true, true},
        {"Escape", 0, false, true},
        {"close box", -1, false, true},
    };
    for (const Failure failure : FAILURES)
    {
        for (const Case& c : cases)
        {
            // Each row is labelled with the failure's message id and the case name, and the label
            // is attached to every expectation.
            const std::string row = std::to_string(nMessageOf(failure)) + " " + c.name;
            // Faults are cleared and SimulatedReceiverFixture::SetUp runs again for every row. The
            // sweep process, its output name and the 30–300 MHz range are then set again, so rows
            // do not carry state into one another.
            m_pControl->ClearFaults();
            SimulatedReceiverFixture::SetUp();
            m_pProcess = new CCompositeSweepProcess;
            m_pProcess->SetOutputTraceName("Scan");
            m_pSession->SetInteractiveCompositeSweep(m_pProcess);
            Band().SetStartFreq(30e6);
            Band().SetStopFreq(300e6);
            CSweepDlg dialog;
            bool closed = false;
            std::vector<unsigned int> told;
            Run(dialog,
                [&]
                {
                    SetOutput(dialog, "Single");
                    ASSERT_NE(dialog.GetCore().pGetReceiver(), nullptr);
                    // The failure is put in place after the dialog is open and holds its receiver,
                    // so the ending meets it rather than the opening.
                    Fail(failure, *dialog.GetCore().pGetReceiver());
                    // Messages are cleared after the failure is set, so told holds only what the
                    // ending reported.
                    ui_test::ResetMessages();
                    // A button above 0 is clicked, 0 sends an Escape key press and -1 closes the
                    // window.
                    if (c.button > 0)
                        Click(dialog, c.button);
                    else if (c.button == 0)
                    {
                        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                        QApplication::sendEvent(&dialog, &escape);
                    }
                    else
                        dialog.close();
                    // Read inside act, before Run's reject could close the dialog.
                    closed = !dialog.isVisible();
                    told = ui_test::Messages().GetIds();
                });
            EXPECT_EQ(closed, c.closes) << row;
            // Each ending that writes reports the failure's message exactly once. Escape and the
            // close box report nothing.
            EXPECT_EQ(told, c.written ? std::vector<unsigned int>{nMessageOf(failure)}
                                      : std::vector<unsigned int>{})
                << row;
            EXPECT_EQ(m_pProcess->sGetOutputTraceName(), c.written ? "Single" : "Scan") << row;
            EXPECT_FALSE(m_pSession->bRunActive()) << row;
        }
    }
}
