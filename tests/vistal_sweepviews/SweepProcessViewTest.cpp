/*
 * Tests for the sweep process view. Each test adds sweeps to the fixture's sequence, shows one
 * through Show, and changes its controls by id. It then checks what the list and combo boxes hold,
 * what bUpdateObject writes back into the sweep, and which error messages were raised. The
 * fixture's own sweep comes first in the sequence and writes "Scan".
 */
#include "SweepViewsFixture.h"

#include "ordovan/CompositeTrace.h"
#include "ordovan/Sequence.h"
#include "toolwell/ui/ColorPickerCtrl.h"
#include "vistal/ui/sweep/CompositeSweepProcessView.h"

#include <QLabel>
#include <QPlainTextEdit>

namespace
{
using ProcessView = CCompositeSweepProcessView;
using SweepProcessViewTest = SweepViewsFixture<ProcessView>;

// COLORREF stores its bytes as 0x00BBGGRR, so red sits in the low byte.
constexpr COLORREF RED = 0x0000FF;
constexpr COLORREF GREEN = 0x00FF00;
constexpr COLORREF GREY = 0x808080;
constexpr COLORREF YELLOW = 0x00FFFF;

// Appends a named sweep after the sequence's existing steps. Order matters here, because the trace
// list offers only the outputs of sweeps up to the one shown.
CCompositeSweepProcess* addSweep(CSequence& sequence, const char* name, const char* output,
                                 COLORREF colour)
{
    auto* sweep = new CCompositeSweepProcess;
    sweep->SetName(name);
    sweep->SetOutputTraceName(output);
    sweep->SetTraceColor(colour);
    sequence.AddSubNode(sweep);
    return sweep;
}
} // namespace

TEST_F(SweepProcessViewTest, ABlankOutputTraceShowsAndStoresTheSweepsName)
{
    // One output name is empty and one is only spaces. Each gets its own sweep, so the expected
    // names differ between loop passes.
    const std::pair<const char*, const char*> cases[] = {{"", "Sweep 1"}, {"   ", "Sweep 2"}};
    for (const auto& [blank, name] : cases)
    {
        CCompositeSweepProcess* sweep = addSweep(*m_parts.pSequence, name, blank, RED);
        Show(*sweep);
        EXPECT_EQ(Control<QComboBox>(ProcessView::IDC_TRACE)->currentText(), name) << '"' << blank;
        // Displaying the sweep already writes the substituted name into it, so no bUpdateObject
        // call is needed for this check.
        EXPECT_EQ(sweep->sGetOutputTraceName(), name) << "stored before any update";
        EXPECT_EQ(Control<QLabel>(ProcessView::IDC_NAME)->text(), name);
    }
}

TEST_F(SweepProcessViewTest, TheListHoldsTracesAndTheOutputsUpToTheShownSweepInTheirColours)
{
    m_pSession->Insert(new CCompositeTrace("Scan", GREY, TRACETYPE_MEASURED, 0.0, 0.0));
    m_pSession->Insert(new CCompositeTrace("A-B", GREY, TRACETYPE_AB, 0.0, 0.0));
    m_pSession->Insert(new CCompositeTrace("max hold", RED, TRACETYPE_MEASURED, 0.0, 0.0));
    m_parts.pSweep->SetTraceColor(YELLOW); // the first sweep writes "Scan"
    // Sweeps 2 and 3 both write "New", but the list holds it once, in the shown sweep's GREEN.
    // "Later" comes from a sweep after the shown one, so it must not appear.
    addSweep(*m_parts.pSequence, "Sweep 2", "New", RED);
    CCompositeSweepProcess* shown = addSweep(*m_parts.pSequence, "Sweep 3", "New", GREEN);
    addSweep(*m_parts.pSequence, "Sweep 4", "Later", RED);
    Show(*shown);
    auto* list = Control<QComboBox>(ProcessView::IDC_TRACE);
    struct Case
    {
        const char* name;
        COLORREF colour;
    };
    // In reading order, case ignored.
    const Case listed[] = {{"A-B", GREY}, {"max hold", RED}, {"New", GREEN}, {"Scan", YELLOW}};
    // Three session traces plus "New" make four entries. "Scan" also comes from a session trace
    // but is listed once, in the first sweep's YELLOW.
    ASSERT_EQ(list->count(), 4);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(list->itemText(i), listed[i].name);
        EXPECT_EQ(list->itemData(i).value<COLORREF>(), listed[i].colour) << listed[i].name;
    }
    // Choosing an item gives the picker its colour; a typed name keeps it.
    list->setCurrentIndex(3);
    // setCurrentIndex does not emit activated, so the signal is sent by hand, as a user's choice
    // would send it.
    Q_EMIT list->activated(3);
    EXPECT_EQ(m_pView->GetPicker().GetColor(), YELLOW);
    // Typing a name changes only the name, so the picker keeps the YELLOW taken from "Scan".
    list->setEditText("A-B");
    ASSERT_TRUE(m_pView->bUpdateObject());
    EXPECT_EQ(shown->sGetOutputTraceName(), "A-B") << "an A-B trace is accepted here";
    EXPECT_EQ(shown->GetTraceColor(), YELLOW);
    // Shown again, every list is rebuilt, not appended to.
    m_pView->DisplayObject(shown, m_pSession.get());
    EXPECT_EQ(list->count(), 4);
    EXPECT_EQ(Control<QComboBox>(ProcessView::IDC_DETECTOR)->count(), 3);
}

TEST_F(SweepProcessViewTest, UpdateWritesTheProcess)
{
    CCompositeSweepProcess& sweep = *m_parts.pSweep;
    sweep.SetDescription("old notes");
    Show(sweep);
    Control<QComboBox>(ProcessView::IDC_TRACE)->setEditText("Result");
    Button(ProcessView::IDC_MAX_HOLD)->setChecked(true);
    auto* detector = Control<QComboBox>(ProcessView::IDC_DETECTOR);
    detector->setCurrentIndex(detector->findData(static_cast<int>(DETECTOR_AVERAGE)));
    Control<QPlainTextEdit>(ProcessView::IDC_NOTES)->setPlainText("<b>new</b> notes");
    // Clearing the flag first lets the later IsDirty check prove that bUpdateObject set it.
    sweep.SetDirty(false, false);
    ASSERT_TRUE(m_pView->bUpdateObject());
    EXPECT_EQ(sweep.sGetOutputTraceName(), "Result");
    // A ticked max-hold box is stored as trace create status 1.
    EXPECT_EQ(sweep.nGetTraceCreateStatus(), 1);
    EXPECT_EQ(sweep.eGetDetector(), DETECTOR_AVERAGE);
    EXPECT_EQ(sweep.sGetDescription(), "<b>new</b> notes");
    EXPECT_TRUE(sweep.IsDirty(false));
    EXPECT_TRUE(ui_test::Messages().GetIds().empty());
}

TEST_F(SweepProcessViewTest, AnEmptyNameIsAskedAboutAndCancelRestoresEveryControl)
{
    CCompositeSweepProcess& sweep = *m_parts.pSweep;
    sweep.SetDescription("notes");
    // Status 1 starts max hold ticked, so the edit's switch to replace can be seen being undone.
    sweep.SetTraceCreateStatus(1);
    sweep.SetDetector(DETECTOR_QUASI_PEAK);
    Show(sweep);
    auto edit = [this]
    {
        Control<QComboBox>(ProcessView::IDC_TRACE)->setEditText("  ");
        Button(ProcessView::IDC_REPLACE)->setChecked(true);
        Control<QComboBox>(ProcessView::IDC_DETECTOR)->setCurrentIndex(0);
        Control<QPlainTextEdit>(ProcessView::IDC_NOTES)->setPlainText("edited");
    };
    edit();
    // True answers OK: the update fails and the blank name stays in the box for the user to
    // correct.
    ui_test::Messages().AnswerErrorDialog(true);
    EXPECT_FALSE(m_pView->bUpdateObject()) << "OK keeps the user in the view";
    ASSERT_EQ(ui_test::Messages().GetTexts(),
              std::vector<CString>{"Error: 4817 - Trace Name is a required entry"});
    EXPECT_TRUE(Control<QComboBox>(ProcessView::IDC_TRACE)->currentText().trimmed().isEmpty());
    EXPECT_EQ(sweep.sGetOutputTraceName(), "Scan");

    // False answers Cancel: every control returns to the sweep's stored values and the update
    // succeeds.
    ui_test::Messages().AnswerErrorDialog(false);
    EXPECT_TRUE(m_pView->bUpdateObject()) << "Cancel (Undo Edit) lets the user leave";
    EXPECT_EQ(Control<QComboBox>(ProcessView::IDC_TRACE)->currentText(), "Scan");
    EXPECT_TRUE(Button(ProcessView::IDC_MAX_HOLD)->isChecked());
    EXPECT_EQ(Control<QComboBox>(ProcessView::IDC_DETECTOR)->currentData().toInt(),
              DETECTOR_QUASI_PEAK);
    EXPECT_EQ(Control<QPlainTextEdit>(ProcessView::IDC_NOTES)->toPlainText(), "notes");
    EXPECT_EQ(sweep.sGetDescription(), "notes");
    EXPECT_FALSE(m_pView->bUpdateInProgress());
}
