// The resweep dialog on a test with the simulated receiver: what its lists
// offer, what it refuses, and that "Sweep" sweeps the range it shows.

#include "vistal/ui/sweep/ResweepDlg.h"

#include "ordovan/CompositeTrace.h"
#include "processes/quillet/ReportProcess.h"
#include "testsupport/QtTestSupport.h"
#include "toolwell/ui/ColorPickerCtrl.h"
#include "vistal_sweepdlg/SweepDlgFixture.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QPushButton>
#include <QTimer>

#include <chrono>
#include <functional>
#include <vector>

using ui_test::pFindControl;

namespace
{
class ResweepDlgTest : public SweepDlgFixture
{
protected:
    // Opens the dialog, lets act work on it, then closes it unless act did.
    void Run(const std::function<void(CResweepDlg&)>& act)
    {
        CResweepDlg dialog;
        QTimer::singleShot(0, &dialog,
                           [&]
                           {
                               act(dialog);
                               if (dialog.isVisible())
                                   dialog.OnResweepClose();
                           });
        dialog.DoModal();
    }

    // Every item in combo order, so whole lists can be compared.
    static std::vector<QString> Items(CResweepDlg& dialog, int id)
    {
        std::vector<QString> items;
        auto* combo = pFindControl<QComboBox>(&dialog, id);
        for (int i = 0; i < combo->count(); ++i)
            items.push_back(combo->itemText(i));
        return items;
    }
    static QString Current(CResweepDlg& dialog, int id)
    {
        return pFindControl<QComboBox>(&dialog, id)->currentText();
    }
    static void Type(CResweepDlg& dialog, int id, const char* text)
    {
        pFindControl<QLineEdit>(&dialog, id)->setText(text);
    }

    void SetUp() override
    {
        SweepDlgFixture::SetUp();
        Band().SetPath("Path 1");
    }
};
} // namespace

TEST_F(ResweepDlgTest, OffersTheSequencesSweepsAndSelectsTheLast)
{
    struct Case
    {
        const char* name;
        std::function<void(CSequence&)> build;
        std::vector<QString> settings;
        QString selected;
        QString detector;
    };
    // The processes are made once here, and each is added to exactly one case's sequence in that
    // case's build step.
    auto* sweepA = new CCompositeSweepProcess;
    sweepA->SetName("A sweep");
    sweepA->SetDetector(DETECTOR_AVERAGE);
    auto* sweepB = new CCompositeSweepProcess;
    sweepB->SetName("B sweep");
    sweepB->SetDetector(DETECTOR_QUASI_PEAK);
    auto* report = new CReportProcess;
    report->SetName("Report");
    auto* mast = new CCompositeSweepProcess;
    mast->SetName("Mast");
    auto* near = new CCompositeSweepProcess;
    near->SetName("nearfield");
    near->SetDetector(DETECTOR_AVERAGE);
    // The sweeps are listed by name with "None" last, and the report process is not listed. The
    // one selected is the sweep added last: "A sweep" after "B sweep", and "nearfield" after
    // "Mast". The detector shown follows that sweep, or is "Peak" when there are no sweeps.
    // startsWith is used because the combo text may run on past the name.
    const std::vector<Case> cases = {
        {"no sweeps", [](CSequence&) {}, {"None"}, "None", "Peak"},
        {"report after two sweeps",
         [&](CSequence& sequence)
         {
             sequence.AddSubNode(sweepB);
             sequence.AddSubNode(sweepA);
             sequence.AddSubNode(report);
         },
         {"A sweep", "B sweep", "None"},
         "A sweep",
         "Average"},
        // Listed as a person reads them, case ignored.
        {"names in reading order",
         [&](CSequence& sequence)
         {
             sequence.AddSubNode(mast);
             sequence.AddSubNode(near);
         },
         {"Mast", "nearfield", "None"},
         "nearfield",
         "Average"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new sequence for each case, set on the session before the dialog opens.
        auto* sequence = new CSequence(false);
        m_pSession->SetSequence(sequence);
        c.build(*sequence);
        Run(
            [&](CResweepDlg& dialog)
            {
                EXPECT_EQ(Items(dialog, CResweepDlg::IDC_SWEEP_SETTINGS), c.settings);
                EXPECT_EQ(Current(dialog, CResweepDlg::IDC_SWEEP_SETTINGS), c.selected);
                EXPECT_TRUE(Current(dialog, CResweepDlg::IDC_DETECTOR).startsWith(c.detector))
                    << Current(dialog, CResweepDlg::IDC_DETECTOR).toStdString();
                EXPECT_EQ(dialog.windowTitle(), "Sweep");
            });
    }
}

TEST_F(ResweepDlgTest, ChecksTheRangeBeforeWritingAnything)
{
    struct Case
    {
        const char* start;
        const char* stop;
        bool passes;
    };
    for (const Case& c : std::vector<Case>{{"50", "50", true}, {"60", "50", false}})
    {
        SCOPED_TRACE(c.start);
        ui_test::ResetMessages();
        Run(
            [&](CResweepDlg& dialog)
            {
                Type(dialog, CResweepDlg::IDC_START, c.start);
                Type(dialog, CResweepDlg::IDC_STOP, c.stop);
                // UpdateData(true) first reads the typed text into the dialog's fields, so
                // ErrorCheckingForFreq checks what was typed.
                ASSERT_TRUE(dialog.UpdateData(true));
                EXPECT_EQ(dialog.ErrorCheckingForFreq(), c.passes);
            });
        const auto shown = ui_test::Messages().GetShown();
        // A start equal to the stop passes silently. A start above the stop shows one message,
        // 810, with the caption "Sweep".
        ASSERT_EQ(shown.size(), c.passes ? 0u : 1u);
        if (!c.passes)
        {
            EXPECT_EQ(shown[0].request.nId, 810u);
            EXPECT_EQ(shown[0].request.sCaption, "Sweep");
        }
    }

    // "Sweep" with the stop below the start closes without writing or starting.
    ui_test::ResetMessages();
    Run(
        [&](CResweepDlg& dialog)
        {
            Type(dialog, CResweepDlg::IDC_START, "60");
            Type(dialog, CResweepDlg::IDC_STOP, "50");
            pFindControl<QComboBox>(&dialog, CResweepDlg::IDC_OUTPUT_TRACE)->setEditText("Other");
            pFindControl<QPushButton>(&dialog, CResweepDlg::IDC_SWEEP)->click();
            EXPECT_FALSE(dialog.isVisible());
        });
    EXPECT_EQ(ui_test::Messages().GetIds(), std::vector<unsigned int>{810});
    // The band's range, the output trace name and the interactive process stay as they were, even
    // though "Other" was typed.
    EXPECT_EQ(Band().dGetStartFreq(), 30e6);
    EXPECT_EQ(Band().dGetStopFreq(), 300e6);
    EXPECT_EQ(m_pProcess->sGetOutputTraceName(), "Scan");
    EXPECT_EQ(m_pSession->pGetInteractiveProcess(), nullptr);
}

// A start or stop that is no finite frequency in Hz is refused with the
// field's message, before the range is checked.
TEST_F(ResweepDlgTest, AFrequencyThatIsNoFiniteNumberIsRefused)
{
    // Frequencies are typed in MHz. "1e308" is finite as typed, but 1e308 × 1e6 overflows to
    // infinity in Hz.
    for (const char* typed : {"1e308", "-1e308", "inf", "nan"})
    {
        SCOPED_TRACE(typed);
        ui_test::ResetMessages();
        Run(
            [&](CResweepDlg& dialog)
            {
                Type(dialog, CResweepDlg::IDC_START, "50");
                Type(dialog, CResweepDlg::IDC_STOP, typed);
                // The refusal comes while the fields are read, so the range is never checked.
                EXPECT_FALSE(dialog.UpdateData(true));
            });
        EXPECT_EQ(ui_test::Messages().GetIds(), std::vector<unsigned int>{4819});
        ASSERT_FALSE(ui_test::Messages().GetTexts().empty());
        EXPECT_EQ(ui_test::Messages().GetTexts().front(), "Stop must be a number");
    }
}

TEST_F(ResweepDlgTest, SweepCoversTheShownRange)
{
    m_pSession->GetRunEvent(CSession::RUN_EVENT_HALTED).Set();
    Run(
        [&](CResweepDlg& dialog)
        {
            Type(dialog, CResweepDlg::IDC_START, "50");
            Type(dialog, CResweepDlg::IDC_STOP, "60");
            pFindControl<QComboBox>(&dialog, CResweepDlg::IDC_OUTPUT_TRACE)->setEditText("Resweep");
            // The colour chosen here must reach the process as its trace colour.
            dialog.GetColourPicker().SetColor(0x00FF00);
            pFindControl<QPushButton>(&dialog, CResweepDlg::IDC_SWEEP)->click();
            EXPECT_FALSE(dialog.isVisible());
        });
    // The event set before was reset by the dialog; the run's end sets it.
    ASSERT_TRUE(m_pSession->GetRunEvent(CSession::RUN_EVENT_HALTED).Wait(std::chrono::seconds(60)));
    EXPECT_EQ(m_pSession->pGetInteractiveProcess(), m_pProcess);
    EXPECT_EQ(Band().dGetStartFreq(), 50e6);
    EXPECT_EQ(Band().dGetStopFreq(), 60e6);
    EXPECT_EQ(m_pProcess->GetTraceColor(), 0x00FF00u);
    CCompositeTrace* trace = m_pSession->pGetCompositeTrace("Resweep");
    ASSERT_NE(trace, nullptr);
    // The trace's ends may differ from the typed range by up to 100 kHz.
    EXPECT_NEAR(trace->dGetStartFreq(), 50e6, 1e5);
    EXPECT_NEAR(trace->dGetStopFreq(), 60e6, 1e5);
    EXPECT_TRUE(ui_test::Messages().GetShown().empty());
}
