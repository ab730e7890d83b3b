// The interactive measure dialog over a real test on the simulated receiver:
// what Run stores and measures, which path it shows, and what Cancel and a
// refused sweep time leave.

#include "vistal/ui/measure/InteractiveMeasureDlg.h"
#include "vistal/ui/measure/MeasureDetectorPropsPage.h"
#include "vistal/ui/measure/MeasureDetectorPropsSheet.h"

#include "devices/SignalPath.h"
#include "ordovan/Band.h"
#include "support/Folder.h"
#include "support/ReceiverState.h"
#include "vistal_measure/MeasureFixture.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <functional>

using ui_test::pFindControl;

namespace
{
// The prompt message the process holds after Run, in place of the one set before it.
constexpr const char* PROMPT_TEXT =
    "Measurement paused.  To finish measuring this signal, click \"Measure\".  To skip this "
    "signal but measure remaining signals, click \"Skip\".  To stop measurement, click "
    "\"Stop\".  You may also delete this or other signals from the signal list as desired.";

// The measure fixture with a second path, "Path 2", after "Path 1", and the
// interactive measure's default band on "Path 2" with every receiver state
// on the simulator's input, no detector, option or preamplifier chosen.
class InteractiveMeasureDlgTest : public MeasureFixture
{
protected:
    // "Path 2" goes into the same folder as "Path 1", so the path list offers both with "Path 1"
    // first. All three receiver states start disabled, so the test can see which one Run enables.
    void SetUp() override
    {
        MeasureFixture::SetUp();
        auto* path = new CSignalPath;
        path->SetName("Path 2");
        dynamic_cast<CFolder*>(m_pSession->pGetPath("Path 1")->pGetParent())->AddSubNode(path);
        m_pSession->SetInteractiveMeasure(new CMeasureProcess);
        Band().SetPath("Path 2");
        Band().SetUsePreamp(false);
        for (unsigned int n = 0; n < 3; ++n)
        {
            Band().SetReceiverStateEnabled(n, false);
            Band().GetReceiverState(n).SetInput("Input 1");
        }
        // Both options are turned off here, so the test can check that Run leaves them off.
        Process()->SetTuneListen(false);
        Process()->SetPromptBeforeMeasure(false);
    }

    CBand& Band() { return Process()->GetDefaultBand(); }

    // Runs the dialog; act works on it once it is open, and the dialog is
    // cancelled when act leaves it open. The dialog's result.
    int Run(const std::function<void(CInteractiveMeasureDlg&)>& act)
    {
        CInteractiveMeasureDlg dialog;
        QTimer::singleShot(0, &dialog,
                           [&]
                           {
                               act(dialog);
                               m_bLeftOpen = dialog.isVisible();
                               if (m_bLeftOpen)
                                   dialog.reject();
                           });
        return dialog.DisplayObject(m_pSession.get());
    }
    static QString ShownPath(CInteractiveMeasureDlg& dialog)
    {
        return pFindControl<QComboBox>(&dialog, CInteractiveMeasureDlg::IDC_PATH)->currentText();
    }
    static void Click(CInteractiveMeasureDlg& dialog, int id)
    {
        pFindControl<QAbstractButton>(&dialog, id)->click();
    }

    bool m_bLeftOpen = false;
};
} // namespace

TEST_F(InteractiveMeasureDlgTest, RunStoresTheFormAndMeasuresTheSignalsOfTheListNow)
{
    // The process was last given all three rows; the middle one has gone
    // from the list since.
    Process()->SetSignals(m_rows);
    Process()->SetPromptMessage("typed by the user");
    Process()->SetUpdate(CMeasureProcess::UPDATE_PROMPT);
    // The row is removed from the session and from the expected rows. The process must then hold
    // the list as it is now, not the three rows it was given.
    m_pSession->Delete(m_rows[1]);
    m_rows.erase(m_rows.begin() + 1);
    for (CSignal* row : m_rows)
        row->SetPeakAmp(10.0f);
    m_pSession->SetActivePath("Path 1", false);
    m_pSession->GetRunEvent(CSession::RUN_EVENT_HALTED).Set();
    // Counted beforehand, so the test can require exactly one WM_ACTIVE_PATH_CHANGED from Run.
    const size_t pathChanges = m_main.nCount(WM_ACTIVE_PATH_CHANGED);

    QString shown;
    const int result = Run(
        [&](CInteractiveMeasureDlg& dialog)
        {
            shown = ShownPath(dialog);
            using Dlg = CInteractiveMeasureDlg;
            // "Prompt for OK or Skip" shows as "Only if larger".
            EXPECT_TRUE(pFindControl<QAbstractButton>(&dialog, Dlg::IDC_IF_LARGER)->isChecked());
            // These clicks toggle the peak detector, the preamplifier and "Always". The expected
            // results are receiver state 0 enabled, the preamp on and UPDATE_ALWAYS.
            for (int id : {Dlg::IDC_PEAK, Dlg::IDC_PREAMP, Dlg::IDC_ALWAYS})
                Click(dialog, id);
            pFindControl<QLineEdit>(&dialog, Dlg::IDC_SWEEP_TIME)->setText("2.5");
            Click(dialog, IDOK);
        });
    EXPECT_EQ(result, IDOK);
    // The active path "Path 1" is shown even though the band held "Path 2". OK then writes "Path
    // 1" into the band.
    EXPECT_EQ(shown, "Path 1");
    EXPECT_EQ(Process()->sGetPromptMessage(), PROMPT_TEXT);
    EXPECT_EQ(Process()->eGetUpdate(), CMeasureProcess::UPDATE_ALWAYS);
    EXPECT_FALSE(Process()->bGetTuneListen());
    EXPECT_FALSE(Process()->bGetPromptBeforeMeasure());
    EXPECT_EQ(Band().sGetPath(), "Path 1");
    EXPECT_TRUE(Band().bGetUsePreamp());
    EXPECT_TRUE(Band().bGetReceiverStateEnabled(0));
    EXPECT_FALSE(Band().bGetReceiverStateEnabled(1));
    EXPECT_FALSE(Band().bGetReceiverStateEnabled(2));
    EXPECT_FLOAT_EQ(Band().fGetAutoRangeSweepTime(), 2.5f);
    EXPECT_EQ(Process()->GetSignals(), m_rows);
    EXPECT_EQ(m_pSession->pGetInteractiveProcess(), Process());
    EXPECT_EQ(m_pSession->sGetActivePath(), "Path 1");
    EXPECT_EQ(m_main.nCount(WM_ACTIVE_PATH_CHANGED), pathChanges + 1);
    // Run reset the run-halted event; the run's end sets it again.
    WaitForRunEnd();
    EXPECT_TRUE(m_pSession->GetRunEvent(CSession::RUN_EVENT_HALTED).TryWait());
    for (CSignal* row : m_rows)
        EXPECT_NE(row->fGetPeakAmp(), 10.0f);
    EXPECT_TRUE(ui_test::Messages().GetIds().empty());
}

// The active path is shown when it exists. "Nowhere" falls back to the first path, "Path 1".
// Cancel leaves the band's path, receiver state 0 and the prompt message as they were.
TEST_F(InteractiveMeasureDlgTest, ShowsTheActivePathOrTheFirstAndCancelStoresNothing)
{
    struct Case
    {
        const char* active;
        const char* shown;
    };
    const Case cases[] = {{"Path 2", "Path 2"}, {"Path 1", "Path 1"}, {"Nowhere", "Path 1"}};
    Process()->SetPromptMessage("kept");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.active);
        m_pSession->SetActivePath(c.active, false);
        QString shown;
        const int result = Run(
            [&](CInteractiveMeasureDlg& dialog)
            {
                shown = ShownPath(dialog);
                // Peak is clicked before the cancel, so a cancel that stored the form would show
                // in receiver state 0.
                Click(dialog, CInteractiveMeasureDlg::IDC_PEAK);
            });
        EXPECT_EQ(result, IDCANCEL);
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(Band().sGetPath(), "Path 2");
        EXPECT_FALSE(Band().bGetReceiverStateEnabled(0));
        EXPECT_EQ(Process()->sGetPromptMessage(), "kept");
        EXPECT_NE(m_pSession->pGetInteractiveProcess(), Process());
    }
}

TEST_F(InteractiveMeasureDlgTest, RunWithoutSignalsOrWithABadSweepTimeStartsNothing)
{
    struct Case
    {
        const char* name;
        const char* sweepTime;
        const char* peakDwell; // the detector page's, as shown when null
        bool noRows;
        int result;
        bool leftOpen;
        CString message;
    };
    // The first three cases leave the dialog open with one message. "no signals" closes the
    // dialog, but the result is still IDCANCEL and nothing starts.
    const Case cases[] = {
        {"bad sweep time", "fast", nullptr, false, IDCANCEL, true, "Sweep Time must be a number"},
        {"sweep time out of range", "1e300", nullptr, false, IDCANCEL, true,
         "Sweep Time must be from 0 to 100000 sec"},
        {"empty dwell", "1", "", false, IDCANCEL, true, "Dwell Time must be a number"},
        {"no signals", "1", nullptr, true, IDCANCEL, false,
         "Currently no signals are selected in the Signal List for Measure."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ui_test::ResetMessages();
        // m_rows stays empty after this, so the no-signals case must stay last.
        if (c.noRows)
            m_rows.clear();
        const int result = Run(
            [&](CInteractiveMeasureDlg& dialog)
            {
                pFindControl<QLineEdit>(&dialog, CInteractiveMeasureDlg::IDC_SWEEP_TIME)
                    ->setText(c.sweepTime);
                // The dwell is typed on the first page of the detector property sheet found among
                // the dialog's children.
                if (c.peakDwell)
                    pFindControl<QLineEdit>(
                        &dialog.findChild<CMeasureDetectorPropsSheet*>()->GetPage(0),
                        CMeasureDetectorPropsPage::IDC_DWELL)
                        ->setText(c.peakDwell);
                Click(dialog, IDOK);
            });
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(m_bLeftOpen, c.leftOpen);
        EXPECT_EQ(ui_test::Messages().GetTexts(), std::vector<CString>{c.message});
        EXPECT_NE(m_pSession->pGetInteractiveProcess(), Process());
        EXPECT_FALSE(m_pSession->pGetSequence()->bIsRunning());
    }
}
