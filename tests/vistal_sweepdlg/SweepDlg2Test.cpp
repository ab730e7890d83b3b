/*
 * Drives the sweep sheet CSweepDlg2 through the fixture. Values are typed into controls found by
 * id, then a page's kill-focus handler, Run, Done, Escape or the close box decides what is kept.
 * Each test checks the page fields, the dialog's working state, the band and process, the
 * session's run selection and the recorded message ids. The settings page is reached with
 * SetActivePage(1), and most tests reset and reopen the dialog per case so each starts from the
 * state the fixture loaded. Receiver answers come from the simulated control, whose faults some
 * tests set and clear.
 */
#include "devices/EMIReceiver.h"
#include "korbelhost/KorbelStatus.h"
#include "ordovan/CompositeTrace.h"
#include "platform/ProfileStore.h"
#include "testsupport/ActivatingMessageBoxes.h"
#include "vistal/ui/graph/CompositeTraceView.h"
#include "vistal_sweepdlg/NoPreampReceiver.h"
#include "vistal_sweepdlg/SweepDlgFixture.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

#include <cmath>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace
{
// Reads one of the dialog's placement entries from the application profile. -999 stands for a
// missing entry, so a test that deletes the profile first can tell that the dialog wrote it.
int PlacementValue(const char* entry)
{
    return CProfileStore(profile_keys::APPLICATION).GetProfileInt("SweepDlg", entry, -999);
}
} // namespace

using SweepDlg2Test = SweepDlgFixture;

TEST_F(SweepDlg2Test, OverlapAndTracePointsAreKeptInRange)
{
    Open();
    const std::pair<const char*, double> overlaps[] = {
        {"-1", 20.0}, {"100.5", 20.0}, {"0", 0.0}, {"100", 100.0}, {"35", 35.0}};
    for (const auto& [typed, held] : overlaps)
    {
        Type(CSweepPageRange::IDC_OVERLAP, typed);
        // The page's kill-focus handler is where the overlap is read and checked. Values outside 0
        // to 100 fall back to 20 (-1 and 100.5), the bounds themselves are kept, and the edit is
        // rewritten to match.
        Range().OnKillFocusOverlap();
        EXPECT_EQ(Range().m_dSegmentOverlap, held) << typed;
        EXPECT_EQ(Text(CSweepPageRange::IDC_OVERLAP).toDouble(), held) << typed;
    }

    m_pDlg->SetActivePage(1);
    ASSERT_TRUE(Settings().bHasWindow());
    auto* autoPoints = Control<QAbstractButton>(CSweepPageSettings::IDC_AUTO_POINTS);
    ASSERT_TRUE(autoPoints->isChecked());
    // Clearing automatic points opens the points edit for typing.
    autoPoints->click();
    const std::pair<const char*, unsigned int> points[] = {
        {"100", 101}, {"9000", 8192}, {"101", 101}, {"8192", 8192}, {"2000", 2000}};
    for (const auto& [typed, held] : points)
    {
        Type(CSweepPageSettings::IDC_POINTS, typed);
        Settings().OnKillFocusEdit();
        EXPECT_EQ(Text(CSweepPageSettings::IDC_POINTS), QString::number(held)) << typed;
        EXPECT_EQ(m_pDlg->GetWorkingState().nGetNumTracePoints(), held) << typed;
    }
    // Automatic trace points show 401 and the edit is closed.
    autoPoints->click();
    EXPECT_EQ(Text(CSweepPageSettings::IDC_POINTS), "401");
    EXPECT_FALSE(Control(CSweepPageSettings::IDC_POINTS)->isEnabled());
    EXPECT_TRUE(m_pDlg->GetWorkingState().bGetAutoTracePoints());
    // Every value shown was read back without complaint.
    EXPECT_TRUE(ui_test::Messages().GetIds().empty());
}

TEST_F(SweepDlg2Test, AutoAllFollowsTheAutoBoxes)
{
    using P = CSweepPageSettings;
    Open();
    m_pDlg->SetActivePage(1);
    auto box = [this](int id) { return Control<QAbstractButton>(id); };
    // Auto All starts checked. Clearing it clears all seven automatic boxes, the points box
    // included, and opens their edits.
    ASSERT_TRUE(box(P::IDC_AUTO_ALL)->isChecked());
    box(P::IDC_AUTO_ALL)->click();
    const std::pair<int, int> settings[] = {{P::IDC_AUTO_RBW, P::IDC_RBW},
                                            {P::IDC_AUTO_REF, P::IDC_REF},
                                            {P::IDC_AUTO_SWEEP_TIME, P::IDC_SWEEP_TIME},
                                            {P::IDC_AUTO_VBW, P::IDC_VBW},
                                            {P::IDC_AUTO_ATTEN, P::IDC_ATTEN},
                                            {P::IDC_AUTO_SEGMENT, P::IDC_SEGMENT}};
    for (const auto& [autoBox, edit] : settings)
    {
        EXPECT_FALSE(box(autoBox)->isChecked()) << autoBox;
        EXPECT_TRUE(Control(edit)->isEnabled()) << edit;
    }
    EXPECT_FALSE(box(P::IDC_AUTO_POINTS)->isChecked());
    EXPECT_TRUE(Control(P::IDC_POINTS)->isEnabled());
    // Checking the six one by one checks Auto All with the last.
    for (const auto& [autoBox, edit] : settings)
    {
        EXPECT_FALSE(box(P::IDC_AUTO_ALL)->isChecked()) << autoBox;
        box(autoBox)->click();
        EXPECT_FALSE(Control(edit)->isEnabled()) << edit;
    }
    // Auto All comes back although the points box is still clear, so checking it depends on the
    // six boxes alone. The loop below shows that clearing the points box does clear it.
    EXPECT_TRUE(box(P::IDC_AUTO_ALL)->isChecked());
    // Clearing any one of the seven clears it.
    for (int autoBox : {P::IDC_AUTO_VBW, P::IDC_AUTO_POINTS})
    {
        // The second pass finds Auto All clear after the first and checks it again before clearing
        // the points box.
        if (!box(P::IDC_AUTO_ALL)->isChecked())
            box(P::IDC_AUTO_ALL)->click();
        ASSERT_TRUE(box(P::IDC_AUTO_ALL)->isChecked()) << autoBox;
        box(autoBox)->click();
        EXPECT_FALSE(box(P::IDC_AUTO_ALL)->isChecked()) << autoBox;
        EXPECT_EQ(Settings().m_bAutoAll, 0) << autoBox;
    }
    // Writing the pages back with Auto All cleared leaves the process not using its CISPR
    // settings.
    m_pDlg->bUpdateObject();
    EXPECT_FALSE(m_pProcess->bGetUseCISPRSettings());
}

TEST_F(SweepDlg2Test, VideoAveragesFollowTheDwellChoice)
{
    struct Case
    {
        const char* what;
        int average;
        int dwellChoice;
        double dwell;
        int autoSweepTime;
        double sweepTime; // with the automatic sweep time: as loaded
        unsigned int sweeps;
        unsigned int expected;
    };
    // Worked cases: a 10 s dwell over a 2 s sweep gives 5 averages, and 0.5 s gives 1. By sweep
    // count, the count itself, 3, is used. With video averaging clear the count is 0, and with an
    // automatic sweep time, held as 0, the result is 1.
    const Case cases[] = {
        {"dwell 0.5 s over sweep time 2 s", 1, 1, 0.5, 0, 2.0, 1, 1},
        {"dwell 10 s over sweep time 2 s", 1, 1, 10.0, 0, 2.0, 1, 5},
        {"3 sweeps", 1, 0, 10.0, 0, 2.0, 3, 3},
        {"video average clear", 0, 1, 10.0, 0, 2.0, 3, 0},
        {"sweep time automatic", 1, 1, 10.0, 1, 0.0, 1, 1},
    };
    for (const Case& c : cases)
    {
        Open(false);
        // An automatic sweep time is unset in the band: the dialog holds 0.
        ASSERT_EQ(Settings().m_dSweepTime, 0.0) << c.what;
        Range().m_bVideoAverage = c.average;
        Range().m_nDwellChoice = c.dwellChoice;
        Range().m_dDwellTime = c.dwell;
        Range().m_nNumSweeps = c.sweeps;
        Settings().m_bAutoSweepTime = c.autoSweepTime;
        // An automatic sweep time leaves the field at 0, as asserted above, so only a manual case
        // gets a time.
        if (!c.autoSweepTime)
            Settings().m_dSweepTime = c.sweepTime;
        // The page fields must be set before this call; the counts checked are read from the
        // working state and the process after it.
        m_pDlg->SetState(m_pDlg->GetWorkingState(), false);
        EXPECT_EQ(m_pDlg->GetWorkingState().nGetNumVideoAvgs(), c.expected) << c.what;
        EXPECT_EQ(m_pProcess->wGetNumSweeps(), c.sweeps) << c.what;
    }
}

TEST_F(SweepDlg2Test, StartAboveStopMovesStopAndStopIsNeverChangedByValidation)
{
    Open();
    struct Step
    {
        int edit;
        const char* typed;
        double start; // MHz, as the band holds it afterwards
        double stop;
        bool refused;
    };
    // The band starts at 30 to 300 MHz. Start 400 pushes stop up to 400, and stop 100 below it is
    // refused, so the band keeps 400 and 400. Start 2345.6789 is rounded to 2345.679 and, being
    // above stop 500, moves stop with it.
    const Step steps[] = {
        {CSweepPageRange::IDC_START, "400", 400.0, 400.0, false},             // start above stop
        {CSweepPageRange::IDC_STOP, "100", 400.0, 400.0, true},               // stop below start
        {CSweepPageRange::IDC_STOP, "500", 400.0, 500.0, false},              // stop above start
        {CSweepPageRange::IDC_START, "50", 50.0, 500.0, false},               // stop unchanged
        {CSweepPageRange::IDC_START, "2345.6789", 2345.679, 2345.679, false}, // 3 decimals
    };
    for (const Step& s : steps)
    {
        // Messages are cleared per step so each check sees only that step's.
        ui_test::ResetMessages();
        Type(s.edit, s.typed);
        if (s.edit == CSweepPageRange::IDC_START)
            Range().OnKillFocusStart();
        else
            Range().OnKillFocusStop();
        if (s.refused)
        {
            // Refused: the text stays typed for the user to correct.
            EXPECT_EQ(ui_test::Messages().GetIds(), std::vector<unsigned int>{3544}) << s.typed;
            EXPECT_EQ(Text(s.edit), s.typed);
        }
        else
        {
            EXPECT_TRUE(ui_test::Messages().GetIds().empty()) << s.typed;
            EXPECT_DOUBLE_EQ(Range().m_dStartFreq, s.start) << s.typed;
            EXPECT_DOUBLE_EQ(Range().m_dStopFreq, s.stop) << s.typed;
        }
        // Checked for every step: after a refused one the band still holds the previous step's
        // values, which the table repeats.
        EXPECT_DOUBLE_EQ(Band().dGetStartFreq(), s.start * 1e6) << s.typed;
        EXPECT_DOUBLE_EQ(Band().dGetStopFreq(), s.stop * 1e6) << s.typed;
    }
    EXPECT_EQ(Text(CSweepPageRange::IDC_START), "2345.679");
}

TEST_F(SweepDlg2Test, RunAndDoneStoreTheSameSettingsAndWriteThePlacement)
{
    enum class Leave
    {
        Run,
        Done,
        Escape,
        CloseBox
    };
    const std::pair<Leave, int> cases[] = {{Leave::Run, IDOK},
                                           {Leave::Done, IDCANCEL},
                                           {Leave::Escape, IDCANCEL},
                                           {Leave::CloseBox, IDCANCEL}};
    std::optional<CReceiverState> first;
    for (const auto& [leave, result] : cases)
    {
        // The enum's order number labels failures by case.
        const int row = static_cast<int>(leave);
        // The old dialog goes before the process it was opened on is replaced. Each case starts
        // from a new process, a 30 to 300 MHz band and the run selection Test Sequence, so a
        // switch to Sweep can be seen.
        m_pDlg.reset();
        m_pProcess = new CCompositeSweepProcess;
        m_pProcess->SetOutputTraceName("Scan");
        m_pSession->SetInteractiveCompositeSweep(m_pProcess);
        m_pSession->SetActiveRunSel("Test Sequence");
        Band().SetStartFreq(30e6);
        Band().SetStopFreq(300e6);
        // With the profile file gone, the placement entry checked at the end can only exist if
        // this case's leaving wrote it.
        std::filesystem::remove(CProfileStore(profile_keys::APPLICATION).sGetPath().str());

        Open();
        m_pDlg->show();
        // Done, not Run, is the default button.
        EXPECT_TRUE(Control<QPushButton>(IDCANCEL)->isDefault()) << row;
        EXPECT_EQ(m_pDlg->windowTitle(), "Sweep");
        Control<QComboBox>(CSweepPageRange::IDC_OUTPUT_TRACE)->setEditText("Result");
        Type(CSweepPageRange::IDC_OVERLAP, "10");
        Type(CSweepPageRange::IDC_START, "40");
        // Detector index 1 is the one later expected as DETECTOR_QUASI_PEAK.
        Control<QComboBox>(CSweepPageRange::IDC_DETECTOR)->setCurrentIndex(1);
        switch (leave)
        {
        case Leave::Run:
            Control<QPushButton>(IDOK)->click();
            break;
        case Leave::Done:
            Control<QPushButton>(IDCANCEL)->click();
            break;
        case Leave::Escape:
        {
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(m_pDlg.get(), &escape);
            break;
        }
        case Leave::CloseBox:
            m_pDlg->close();
            break;
        }
        EXPECT_EQ(m_pDlg->result(), result) << row;
        EXPECT_FALSE(m_pDlg->isVisible()) << row;
        EXPECT_EQ(m_pProcess->sGetOutputTraceName(), "Result") << row;
        EXPECT_EQ(m_pProcess->dGetSegmentOverlapPercent(), 10.0) << row;
        EXPECT_EQ(m_pProcess->eGetDetector(), DETECTOR_QUASI_PEAK) << row;
        EXPECT_EQ(Band().sGetPath(), "Path 1") << row;
        EXPECT_DOUBLE_EQ(Band().dGetStartFreq(), 40e6) << row;
        EXPECT_EQ(m_pSession->sGetActiveRunSel(), "Sweep") << row;
        EXPECT_EQ(m_pSession->pGetInteractiveProcess(), m_pProcess) << row;
        const CReceiverState& state = Band().GetReceiverState(0);
        EXPECT_DOUBLE_EQ(state.dGetStartFreq(), 40e6) << row;
        EXPECT_EQ(state.eGetDetector(), DETECTOR_QUASI_PEAK) << row;
        // The first case's receiver state is kept, and every later case must store an equal one,
        // so Run and each way of closing store the same settings.
        if (!first)
            first.emplace(state);
        else
            EXPECT_TRUE(*first == state) << row;
        EXPECT_NE(PlacementValue("Right"), -999) << row;
        EXPECT_TRUE(ui_test::Messages().GetIds().empty()) << row;
    }
}

// The sheet left by Run or Done with the focus still in the overlap field:
// an overlap outside 0 to 100 is stored and shown as 20; 0 and 100 stay.
TEST_F(SweepDlg2Test, AnOverlapOutOfRangeLeftByRunOrDoneBecomesTheDefault)
{
    const std::pair<const char*, double> overlaps[] = {
        {"-1", 20.0}, {"100.5", 20.0}, {"0", 0.0}, {"100", 100.0}};
    for (const int button : {IDOK, IDCANCEL})
        for (const auto& [typed, held] : overlaps)
        {
            SCOPED_TRACE(std::to_string(button) + " " + typed);
            m_pDlg.reset();
            NewSweep();
            Open();
            m_pDlg->show();
            auto* overlap = Control<QLineEdit>(CSweepPageRange::IDC_OVERLAP);
            // With the focus in the overlap field, the button press is what ends the edit, so the
            // value is checked on the way out. No message is shown, even for -1 or 100.5.
            overlap->setFocus(Qt::OtherFocusReason);
            Type(CSweepPageRange::IDC_OVERLAP, typed);
            Control<QPushButton>(button)->click();
            EXPECT_EQ(m_pDlg->result(), button);
            EXPECT_FALSE(m_pDlg->isVisible());
            EXPECT_EQ(m_pProcess->dGetSegmentOverlapPercent(), held);
            EXPECT_EQ(Text(CSweepPageRange::IDC_OVERLAP).toDouble(), held);
            EXPECT_TRUE(ui_test::Messages().GetIds().empty());
        }
}

TEST_F(SweepDlg2Test, ABadOutputTraceKeepsTheDialogOpen)
{
    // An A-B trace exists in the session, but the output list must leave it out.
    m_pSession->Insert(new CCompositeTrace("A-B", 0x00FF00, TRACETYPE_AB, 0.0, 0.0));
    const CString selection = m_pSession->sGetActiveRunSel();
    Open();
    m_pDlg->show();
    QApplication::setActiveWindow(m_pDlg.get());
    auto* output = Control<QComboBox>(CSweepPageRange::IDC_OUTPUT_TRACE);
    EXPECT_EQ(output->findText("A-B"), -1) << "A-B traces are not offered";

    // No name: nothing is written.
    const CReceiverState before = Band().GetReceiverState(0);
    output->setEditText("");
    Type(CSweepPageRange::IDC_OVERLAP, "10");
    // With no name, Done is refused before anything is stored. The overlap typed as 10 stays 20,
    // the receiver state and the run selection are unchanged, and the dialog stays open.
    Control<QPushButton>(IDCANCEL)->click();
    EXPECT_TRUE(m_pDlg->isVisible());
    ASSERT_EQ(ui_test::Messages().GetIds(), std::vector<unsigned int>{4817});
    EXPECT_EQ(ui_test::Messages().GetTexts()[0].Find("Output Trace is a required entry"), 0);
    EXPECT_EQ(m_pProcess->sGetOutputTraceName(), "Scan");
    EXPECT_EQ(m_pProcess->dGetSegmentOverlapPercent(), 20.0);
    EXPECT_TRUE(Band().GetReceiverState(0) == before);
    EXPECT_EQ(m_pSession->sGetActiveRunSel(), selection);

    // An A-B name: refused after the settings are written.
    output->setEditText("A-B");
    // Messages are not reset, so the new id follows 4817. Unlike the empty name, the A-B name is
    // refused only after the name and overlap are stored. The run selection still does not switch,
    // and the focus goes back to the output box.
    Control<QPushButton>(IDOK)->click();
    EXPECT_TRUE(m_pDlg->isVisible());
    ASSERT_EQ(ui_test::Messages().GetIds(), (std::vector<unsigned int>{4817, 4907}));
    EXPECT_EQ(ui_test::Messages().GetTexts()[1], "An A-B trace cannot be a resultant trace name");
    QWidget* focus = QApplication::focusWidget();
    // The combo box is editable, so either it or its line edit may hold the focus.
    EXPECT_TRUE(focus == output || focus == output->lineEdit());
    EXPECT_EQ(m_pProcess->sGetOutputTraceName(), "A-B");
    EXPECT_EQ(m_pProcess->dGetSegmentOverlapPercent(), 10.0);
    EXPECT_EQ(m_pSession->sGetActiveRunSel(), selection);
}

TEST_F(SweepDlg2Test, UncalibratedWarningShowsOnThePagesThatExist)
{
    Open();
    auto warning = [this](QWidget& page)
    { return !ui_test::pFindControl<QLabel>(&page, CSweepPageRange::IDC_UNCAL)->isHidden(); };
    EXPECT_FALSE(warning(Range()));
    // ValidateState now fails with the uncalibrated status. The next validation, here the stop
    // field's kill focus, sets the dialog's flag and shows the label.
    ASSERT_TRUE(m_pControl->SetFailure("ValidateState", RCV_E_MEASUNCAL));
    Range().OnKillFocusStop();
    EXPECT_TRUE(m_pDlg->bGetMeasUnCal());
    EXPECT_TRUE(warning(Range()));
    EXPECT_EQ(ui_test::pFindControl<QLabel>(&Range(), CSweepPageRange::IDC_UNCAL)->text(),
              "Measurement may be uncalibrated");
    // A page made later shows it at the next validation.
    m_pDlg->SetActivePage(1);
    // The settings page made after the flag was set stays without the warning until a validation
    // runs. Then both pages show it, and after the faults are cleared the next validation hides it
    // on both.
    EXPECT_FALSE(warning(Settings()));
    Settings().OnKillFocusEdit();
    EXPECT_TRUE(warning(Range()));
    EXPECT_TRUE(warning(Settings()));
    m_pControl->ClearFaults();
    Settings().OnKillFocusEdit();
    EXPECT_FALSE(warning(Range()));
    EXPECT_FALSE(warning(Settings()));
}

TEST_F(SweepDlg2Test, BandwidthsShowOneUnitBelowTheFrequencyUnit)
{
    struct Case
    {
        FREQUNITS freq;
        const char* bandwidthLabel;
        double rbw; // 120 kHz
    };
    // The working state keeps the RBW as 120e3 Hz in every case. The page shows it one unit below
    // the frequency unit: Hz under KHz as 120000, KHz under MHz as 120, MHz under GHz as 0.12.
    // With Hz frequencies it shows KHz, 120.
    const Case cases[] = {{FREQ_HZ, "KHz", 120.0},
                          {FREQ_KHZ, "Hz", 120000.0},
                          {FREQ_MHZ, "KHz", 120.0},
                          {FREQ_GHZ, "MHz", 0.12}};
    for (const Case& c : cases)
    {
        // The frequency unit is an application option, changed before each Open so the new dialog
        // reads it.
        m_app.m_options.m_eFreqUnit = c.freq;
        Open();
        m_pDlg->SetActivePage(1);
        EXPECT_EQ(Control<QLabel>(CSweepPageSettings::IDC_RBW_UNIT)->text(), c.bandwidthLabel);
        EXPECT_EQ(Control<QLabel>(CSweepPageSettings::IDC_SEGMENT_UNIT)->text(), c.bandwidthLabel);
        EXPECT_DOUBLE_EQ(Settings().m_dRBW, c.rbw) << c.bandwidthLabel;
        EXPECT_DOUBLE_EQ(m_pDlg->GetWorkingState().fGetRBW(), 120e3) << c.bandwidthLabel;
    }
}

TEST_F(SweepDlg2Test, AReceiverWithoutPreamplifierHidesItsBox)
{
    // The process asks for the preamp and the simulated receiver reports one, so the box is shown
    // and checked.
    m_pProcess->SetUseReceiverPreamp(true);
    Open();
    m_pDlg->SetActivePage(1);
    EXPECT_TRUE(m_pDlg->bGetHasPreamp());
    EXPECT_FALSE(Control(CSweepPageSettings::IDC_PREAMP)->isHidden());
    EXPECT_TRUE(Control<QAbstractButton>(CSweepPageSettings::IDC_PREAMP)->isChecked());

    // The simulator's own interface is wrapped, and the wrapper holds it by reference, so m_held
    // must outlive it. The wrapper is installed after Open but before the settings page is made.
    // That page is where the capabilities are asked, so it sees no preamp.
    IEMIReceiver* simulator = QueryKorbelInterface<IEMIReceiver>(*m_held);
    ASSERT_NE(simulator, nullptr);
    Open();
    m_parts.pReceiver->SetRolePointer(std::make_shared<NoPreampReceiver>(*simulator));
    m_pDlg->SetActivePage(1);
    EXPECT_FALSE(m_pDlg->bGetHasPreamp());
    EXPECT_TRUE(Control(CSweepPageSettings::IDC_PREAMP)->isHidden());
    EXPECT_FALSE(Control<QAbstractButton>(CSweepPageSettings::IDC_PREAMP)->isChecked());
    // Without a preamp the box is hidden and cleared, and the page's field is 0 although the
    // process still asks for one.
    EXPECT_EQ(Settings().m_bUsePreamp, 0);
}

TEST_F(SweepDlg2Test, ABandWithoutEndsOpensAtTheGraphsVisibleRange)
{
    CCompositeTraceView graph;
    m_app.m_pGraphView = &graph;
    double start = 0.0, stop = 0.0;
    graph.GetActiveRange(&start, &stop);
    ASSERT_LT(start, stop);
    // NOFREQ at both ends makes the dialog take the graph's active range instead.
    Band().SetStartFreq(NOFREQ);
    Band().SetStopFreq(NOFREQ);
    Open(false);
    EXPECT_EQ(m_pDlg->GetWorkingState().dGetStartFreq(), start);
    EXPECT_EQ(m_pDlg->GetWorkingState().dGetStopFreq(), stop);
    // The page shows MHz rounded to whole kHz: 30000400 Hz gives round(30000.4) = 30000, then
    // 30.000.
    EXPECT_DOUBLE_EQ(Range().m_dStartFreq, std::round(start / 1e3) / 1e3);
    EXPECT_DOUBLE_EQ(Range().m_dStopFreq, std::round(stop / 1e3) / 1e3);
    // The dialog is destroyed and the pointer cleared while the local graph still exists, so
    // nothing points at the graph after it goes.
    m_pDlg.reset();
    m_app.m_pGraphView = nullptr;
}

TEST_F(SweepDlg2Test, AReceiverFailureEndsOnlyTheRunningHandler)
{
    Open();
    m_pDlg->show();
    Type(CSweepPageRange::IDC_START, "50");
    // The failure ends only the page's opening. The page still gets its window and the dialog
    // stays up, and once the faults are cleared the start field's handler stores 50 MHz as usual.
    ASSERT_TRUE(m_pControl->SetFailure("GetCapabilities", RCV_E_FAIL));
    // Opening the settings page asks for the capabilities.
    m_pDlg->SetActivePage(1);
    EXPECT_TRUE(Settings().bHasWindow());
    ASSERT_EQ(ui_test::Messages().GetIds(), std::vector<unsigned int>{4816});
    EXPECT_TRUE(m_pDlg->isVisible());
    EXPECT_EQ(Text(CSweepPageRange::IDC_START), "50");
    m_pControl->ClearFaults();
    Range().OnKillFocusStart();
    EXPECT_DOUBLE_EQ(Band().dGetStartFreq(), 50e6);
}

TEST_F(SweepDlg2Test, ThePlacementComesBackAtTheNextOpening)
{
    Open();
    m_pDlg->show();
    // The placement set here must come back exactly on the next Open after Done.
    m_pDlg->setGeometry(120, 90, 520, 500);
    const QRect placed = m_pDlg->geometry();
    Control<QPushButton>(IDCANCEL)->click();
    ASSERT_FALSE(m_pDlg->isVisible());
    Open();
    EXPECT_EQ(m_pDlg->geometry(), placed);
}

TEST_F(SweepDlg2Test, TheOutputTracesAreListedInReadingOrder)
{
    for (const char* name : {"peak hold", "Scan", "Average", "max"})
        m_pSession->Insert(new CCompositeTrace(name, 0x0000FF, TRACETYPE_MEASURED, 0.0, 0.0));
    m_pSession->Insert(new CCompositeTrace("A-B", 0x0000FF, TRACETYPE_AB, 0.0, 0.0));
    Open();
    auto* output = Control<QComboBox>(CSweepPageRange::IDC_OUTPUT_TRACE);
    ASSERT_NE(output, nullptr);
    std::vector<std::string> items;
    for (int i = 0; i < output->count(); ++i)
        items.push_back(output->itemText(i).toStdString());
    // Measured traces are sorted without regard to case, so max comes before Scan, which a plain
    // character order would reverse. The A-B trace is left out.
    EXPECT_EQ(items, (std::vector<std::string>{"Average", "max", "peak hold", "Scan"}));
    EXPECT_EQ(output->currentText().toStdString(), "Scan") << "the process's output stays chosen";
}

// The sheet's first size shows the output trace's name whole (not scrolled
// to its end): the default name of a sweep without one, and a long name.
TEST_F(SweepDlg2Test, FirstSizeShowsTheOutputTraceNameWhole)
{
    for (const char* name : {"", "Radiated Emissions 30 MHz to 1 GHz"})
    {
        m_pProcess->SetOutputTraceName(name);
        CSweepDlg2& dialog = Open();
        dialog.show();
        // Events are processed so the layout has given the line edit its width before it is
        // measured.
        QApplication::processEvents();
        QLineEdit* edit = Control<QComboBox>(CSweepPageRange::IDC_OUTPUT_TRACE)->lineEdit();
        ASSERT_FALSE(edit->text().isEmpty()) << name;
        // The text, the line edit's inner margins and its frame.
        EXPECT_GE(edit->width(), edit->fontMetrics().horizontalAdvance(edit->text()) + 6)
            << edit->text().toStdString();
        // Hidden before the loop opens the next dialog.
        dialog.hide();
    }
}

// The settings page, which gets its controls when it is first shown, fits
// in the sheet: each of its controls and groups lies whole inside its holder.
TEST_F(SweepDlg2Test, SettingsPageFirstShownShowsItsBoxesWhole)
{
    CSweepDlg2& dialog = Open();
    dialog.show();
    QApplication::processEvents();
    dialog.SetActivePage(1);
    // The page gets its controls on first activation, so events are processed again before their
    // geometry is read.
    QApplication::processEvents();
    QWidget& page = Settings();
    ASSERT_FALSE(page.findChildren<QGroupBox*>().isEmpty());
    // Every control and group within the one that holds it.
    for (const QWidget* control : page.findChildren<QWidget*>())
        if (control->isVisible() && !control->isWindow())
        {
            // Only visible, non-window children are checked, each against its own parent's
            // rectangle.
            EXPECT_TRUE(control->parentWidget()->rect().contains(control->geometry()))
                << control->metaObject()->className() << " " << control->objectName().toStdString();
        }
}

// Every number the dialog takes is checked when Run is pressed: a value a
// run could not use is refused with its message (the field's range, the
// receiver's input range, start below stop, the segments a run holds), the
// dialog stays open and neither the band nor the process changes. The
// receiver settings are set by hand (Auto All cleared) before the typing.
TEST_F(SweepDlg2Test, BadNumbersAreRefusedBeforeAnythingIsStored)
{
    using P = CSweepPageSettings;
    using R = CSweepPageRange;
    struct Case
    {
        int edit;
        const char* typed;
        unsigned int message;
    };
    // Some rows differ from the kill-focus checks. Start 400, above the 300 MHz stop, is refused
    // here instead of moving stop. Start 0 and stop 5000 get a different message from the negative
    // values.
    const Case cases[] = {
        {R::IDC_START, "1e300", 11101},
        {R::IDC_START, "-1", 11101},
        {R::IDC_START, "0", 3523},
        {R::IDC_START, "nan", 4819},
        {R::IDC_START, "inf", 4819},
        {R::IDC_START, "abc", 4819},
        {R::IDC_START, "", 4819},
        {R::IDC_START, "400", 3544},
        {R::IDC_STOP, "1e300", 11101},
        {R::IDC_STOP, "-1", 11101},
        {R::IDC_STOP, "0", 3544},
        {R::IDC_STOP, "inf", 4819},
        {R::IDC_STOP, "5000", 3523},
        {R::IDC_SWEEPS, "0", 11101},
        {R::IDC_SWEEPS, "70000", 11101},
        {R::IDC_SWEEPS, "-1", 4820},
        {R::IDC_SWEEPS, "", 4820},
        {R::IDC_DWELL, "1e300", 11101},
        {R::IDC_DWELL, "-1", 11101},
        {R::IDC_DWELL, "nan", 4819},
        {P::IDC_RBW, "1e300", 11101},
        {P::IDC_RBW, "-1", 11101},
        {P::IDC_RBW, "0", 11101},
        {P::IDC_RBW, "abc", 4819},
        {P::IDC_VBW, "0", 11101},
        {P::IDC_SWEEP_TIME, "0", 11101},
        {P::IDC_SWEEP_TIME, "1e300", 11101},
        {P::IDC_ATTEN, "-1", 11101},
        {P::IDC_ATTEN, "1e300", 11101},
        {P::IDC_REF, "1e300", 11101},
        {P::IDC_SEGMENT, "0", 11101},
        // 1 Hz segments over 270 MHz: more than a run holds.
        {P::IDC_SEGMENT, "0.001", 11100},
    };
    for (const Case& c : cases)
    {
        const std::string row = std::to_string(c.edit) + " \"" + c.typed + "\"";
        m_pDlg.reset();
        Open();
        m_pDlg->show();
        // Edits on the settings page are only open with Auto All cleared, and the dwell edit needs
        // the by-dwell choice. Both are set before the messages are reset.
        const bool settings = c.edit != R::IDC_START && c.edit != R::IDC_STOP &&
                              c.edit != R::IDC_SWEEPS && c.edit != R::IDC_DWELL;
        if (settings)
        {
            m_pDlg->SetActivePage(1);
            Control<QAbstractButton>(P::IDC_AUTO_ALL)->click();
        }
        if (c.edit == R::IDC_DWELL)
            Control<QAbstractButton>(R::IDC_BY_DWELL)->click();
        ui_test::ResetMessages();
        // The band, segment size and sweep count are kept from before the typing to prove that Run
        // stored nothing.
        const CReceiverState before = Band().GetReceiverState(0);
        const double segmentBefore = Band().dGetSegmentSize();
        const unsigned short sweepsBefore = m_pProcess->wGetNumSweeps();

        Type(c.edit, c.typed);
        Control<QPushButton>(IDOK)->click();
        EXPECT_TRUE(m_pDlg->isVisible()) << row;
        EXPECT_EQ(ui_test::Messages().GetIds(), std::vector<unsigned int>{c.message}) << row;
        // No percent sign left in the text means every placeholder of the message was filled.
        EXPECT_EQ(ui_test::Messages().GetTexts().front().Find("%"), -1) << row;
        EXPECT_EQ(Text(c.edit), c.typed) << row << ": the typed text stays to be corrected";
        EXPECT_DOUBLE_EQ(Band().dGetStartFreq(), 30e6) << row;
        EXPECT_DOUBLE_EQ(Band().dGetStopFreq(), 300e6) << row;
        EXPECT_EQ(Band().dGetSegmentSize(), segmentBefore) << row;
        EXPECT_TRUE(Band().GetReceiverState(0) == before) << row;
        EXPECT_EQ(m_pProcess->wGetNumSweeps(), sweepsBefore) << row;
    }
}

// A setting left to Auto takes any number its receiver state keeps as a
// float (a bandwidth as a float of Hz): a number typed before Auto was
// ticked again that the state could not keep is refused at Run, and the band
// keeps its receiver state.
TEST_F(SweepDlg2Test, AnAutoSettingRefusesANumberItsStateCannotKeep)
{
    using P = CSweepPageSettings;
    // 1e308 fits a double but not a float, whose largest value is about 3.4e38, so these fields
    // take it as text but their state cannot keep it.
    const std::pair<int, int> fields[] = {{P::IDC_RBW, P::IDC_AUTO_RBW},
                                          {P::IDC_ATTEN, P::IDC_AUTO_ATTEN},
                                          {P::IDC_REF, P::IDC_AUTO_REF}};
    for (const auto& [edit, autoBox] : fields)
    {
        SCOPED_TRACE(edit);
        m_pDlg.reset();
        Open();
        m_pDlg->show();
        m_pDlg->SetActivePage(1);
        auto* box = Control<QAbstractButton>(autoBox);
        // Clearing the box only if it is checked opens the edit whatever state the dialog loaded.
        if (box->isChecked())
            box->click();
        Type(edit, "1e308");
        // The box is checked again after typing, and Run must still refuse the number.
        box->click();
        ASSERT_TRUE(box->isChecked());
        ui_test::ResetMessages();
        const CReceiverState before = Band().GetReceiverState(0);
        Control<QPushButton>(IDOK)->click();
        EXPECT_TRUE(m_pDlg->isVisible());
        EXPECT_EQ(ui_test::Messages().GetIds(), std::vector<unsigned int>{11101});
        EXPECT_TRUE(Band().GetReceiverState(0) == before);
    }
}

// One bad value, one message: the field's own, with its range written as the
// field writes numbers and in the unit it is typed in, however the user
// leaves with it: Run or Done pressed with the mouse (the press takes the
// focus from the field first) or the close box (the message box then takes
// the activation from the dialog). No check of the range follows it.
TEST_F(SweepDlg2Test, ARefusedValueGetsOneMessageHoweverTheUserLeaves)
{
    using P = CSweepPageSettings;
    using R = CSweepPageRange;
    struct Case
    {
        int edit;
        const char* typed;
        const char* message;
    };
    // Each range is written in the unit the field is typed in: MHz for the frequencies, KHz for
    // the RBW, dBuV for the reference level.
    const Case cases[] = {
        {R::IDC_STOP, "-1", "Stop Frequency must be from 0 to 1000000 MHz"},
        {R::IDC_STOP, "", "Stop Frequency must be a number"},
        {R::IDC_STOP, "1e300", "Stop Frequency must be from 0 to 1000000 MHz"},
        {R::IDC_START, "-1", "Start Frequency must be from 0 to 1000000 MHz"},
        {R::IDC_DWELL, "", "Dwell Time must be a number"},
        {P::IDC_RBW, "", "RBW must be a number"},
        {P::IDC_RBW, "1e300", "RBW must be from 0.001 to 10000000 KHz"},
        {P::IDC_REF, "1e300", "Ref Level must be from -93.01 to 306.989 dBuV"},
    };
    const std::pair<const char*, std::function<void()>> leaves[] = {
        {"Run", [this] { Press(IDOK); }},
        {"Done", [this] { Press(IDCANCEL); }},
        {"close box", [this] { m_pDlg->close(); }},
    };
    for (const Case& c : cases)
    {
        for (const auto& [leave, act] : leaves)
        {
            const std::string row = std::to_string(c.edit) + " \"" + c.typed + "\" " + leave;
            m_pDlg.reset();
            Open();
            m_pDlg->show();
            // The dialog is made active first, so the close-box case has an activation to lose.
            QApplication::setActiveWindow(m_pDlg.get());
            if (c.edit == P::IDC_RBW || c.edit == P::IDC_REF)
            {
                m_pDlg->SetActivePage(1);
                Control<QAbstractButton>(P::IDC_AUTO_ALL)->click();
            }
            if (c.edit == R::IDC_DWELL)
                Control<QAbstractButton>(R::IDC_BY_DWELL)->click();
            ui_test::ResetMessages();
            const CActivatingMessageBoxes boxes;
            // Giving the edit the focus with a mouse reason before typing matches a user who
            // leaves the field by pressing a button.
            Control(c.edit)->setFocus(Qt::MouseFocusReason);
            Type(c.edit, c.typed);

            act();
            // Exactly one text is expected: a second message for the same value, or a range check
            // after it, would fail this.
            EXPECT_EQ(ui_test::Messages().GetTexts(), std::vector<CString>{c.message}) << row;
            EXPECT_TRUE(m_pDlg->isVisible()) << row;
            // For all three leaves, Done and the close box included, the band keeps 30 to 300 MHz.
            EXPECT_DOUBLE_EQ(Band().dGetStartFreq(), 30e6) << row;
            EXPECT_DOUBLE_EQ(Band().dGetStopFreq(), 300e6) << row;
        }
    }
}

// A receiver failing in any way never keeps the sheet: Done, Escape and the
// close box store what was typed and close it, Run keeps it open; either
// way the failure is told once.
TEST_F(SweepDlg2Test, AFailingReceiverNeverKeepsTheSheet)
{
    const std::pair<const char*, std::function<void()>> leaves[] = {
        {"Run", [this] { Press(IDOK); }},
        {"Done", [this] { Press(IDCANCEL); }},
        {"Escape",
         [this]
         {
             QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
             QApplication::sendEvent(m_pDlg.get(), &escape);
         }},
        {"close box", [this] { m_pDlg->close(); }},
    };
    for (const Failure failure : FAILURES)
    {
        for (const auto& [leave, act] : leaves)
        {
            const std::string row = std::to_string(nMessageOf(failure)) + " " + leave;
            m_pDlg.reset();
            m_pControl->ClearFaults();
            SimulatedReceiverFixture::SetUp();
            NewSweep();
            Open();
            m_pDlg->show();
            ASSERT_NE(m_pDlg->pGetReceiver(), nullptr) << row;
            Control<QComboBox>(CSweepPageRange::IDC_OUTPUT_TRACE)->setEditText("Result");
            Type(CSweepPageRange::IDC_START, "40");
            // The failure is set after typing and the messages are reset after it, so only the
            // leaving is measured and its single report counted.
            Fail(failure, *m_pDlg->pGetReceiver());
            ui_test::ResetMessages();

            act();
            // Only Run keeps the sheet visible. Every leave stores the typed name and start and
            // leaves the process interactive.
            const bool run = std::string(leave) == "Run";
            EXPECT_EQ(m_pDlg->isVisible(), run) << row;
            EXPECT_EQ(ui_test::Messages().GetIds(), std::vector<unsigned int>{nMessageOf(failure)})
                << row;
            EXPECT_EQ(m_pProcess->sGetOutputTraceName(), "Result") << row;
            EXPECT_DOUBLE_EQ(Band().dGetStartFreq(), 40e6) << row;
            EXPECT_DOUBLE_EQ(Band().GetReceiverState(0).dGetStartFreq(), 40e6) << row;
            EXPECT_EQ(m_pSession->pGetInteractiveProcess(), m_pProcess) << row;
        }
    }
}
