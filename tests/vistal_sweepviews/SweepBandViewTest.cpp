#include "SweepViewsFixture.h"

#include "ordovan/Band.h"
#include "units/NoValueMarks.h"
#include "vistal/ui/sweep/CompositeSweepBandView.h"
#include "vistal/ui/sweep/ReceiverSettingsPanel.h"

#include <QApplication>
#include <QFocusEvent>

#include <algorithm>
#include <vector>

namespace
{
using V = CCompositeSweepBandView;
using P = CReceiverSettingsPanel;
using SweepBandViewTest = SweepViewsFixture<V>;

std::vector<CString> operations(const ISimulatorControl& control)
{
    std::vector<CString> names;
    for (const SimulatorCall& call : control.GetRecordedCalls())
        names.push_back(call.sOperation);
    return names;
}
} // namespace

TEST_F(SweepBandViewTest, RangeOpensFromTheBandOrItsDefaults)
{
    struct Case
    {
        double start;
        double stop;
        double shownStart;
        double shownStop;
    };
    const Case cases[] = {
        {150e3, NOFREQ, 0.15, 1000.0},
        {NOFREQ, NOFREQ, 30.0, 1000.0},
        {NOFREQ, 200e6, 30.0, 200.0},
        {30e6, 300e6, 30.0, 300.0},
    };
    for (const Case& c : cases)
    {
        m_pBand->SetStartFreq(c.start);
        m_pBand->SetStopFreq(c.stop);
        V& view = Show(*m_pBand);
        EXPECT_DOUBLE_EQ(view.m_dStartFreq, c.shownStart) << c.start;
        EXPECT_DOUBLE_EQ(view.m_dStopFreq, c.shownStop) << c.stop;
        // Showing the band writes nothing into it.
        EXPECT_EQ(m_pBand->dGetStartFreq(), c.start);
        EXPECT_EQ(m_pBand->dGetStopFreq(), c.stop);
    }
    EXPECT_TRUE(ui_test::Messages().GetIds().empty());
}

TEST_F(SweepBandViewTest, ThePathIsSelectedByExactNameAndTheReceiverOnlyListsItsInputs)
{
    struct Case
    {
        const char* path;
        const char* selected;
        int inputs;
    };
    const Case cases[] = {
        {"Path 1", "Path 1", 2},
        {"path 1", "", 0}, // names match with their case
        {"Elsewhere", "", 0},
    };
    CReceiverState state = m_pBand->GetReceiverState(0);
    state.SetInput("Input 2");
    m_pBand->SetReceiverState(0, state);
    // A range both inputs cover, so that the band may be stored on either.
    m_pBand->SetStartFreq(1000e6);
    m_pBand->SetStopFreq(2000e6);
    for (const Case& c : cases)
    {
        m_pBand->SetPath(c.path);
        m_pControl->SetRecording(true);
        m_pControl->ClearRecordedCalls();
        Show(*m_pBand);
        auto* path = Control<QComboBox>(V::IDC_PATH);
        EXPECT_EQ(path->currentText(), c.selected) << c.path;
        auto* inputs = Control<QComboBox>(P::IDC_INPUT);
        EXPECT_EQ(inputs->count(), c.inputs) << c.path;
        EXPECT_EQ(inputs->currentText(), c.inputs ? "Input 2" : "") << "the band's input";
        ASSERT_TRUE(m_pView->bUpdateObject())
            << c.path << ::testing::PrintToString(ui_test::Messages().GetTexts());
        EXPECT_EQ(m_pBand->sGetPath(), c.path) << "a path not listed is not written";
        const std::vector<CString> calls = operations(*m_pControl);
        EXPECT_TRUE(std::none_of(calls.begin(), calls.end(),
                                 [](const CString& op) {
                                     return op == "ValidateState" || op == "ReceiverInputFromFreq";
                                 }))
            << c.path << ": only the inputs are asked for";
    }
    // Choosing the path lists its inputs; the band's input stays selected
    // until the user picks another, which the update stores.
    Control<QComboBox>(V::IDC_PATH)->setCurrentIndex(0);
    Q_EMIT Control<QComboBox>(V::IDC_PATH)->activated(0);
    auto* inputs = Control<QComboBox>(P::IDC_INPUT);
    ASSERT_EQ(inputs->count(), 2);
    EXPECT_EQ(inputs->currentText(), "Input 2");
    inputs->setCurrentIndex(0);
    ASSERT_TRUE(m_pView->bUpdateObject());
    EXPECT_EQ(m_pBand->sGetPath(), "Path 1");
    EXPECT_EQ(m_pBand->GetReceiverState(0).sGetInput(), "Input 1");
}

TEST_F(SweepBandViewTest, TheDetectorIsTheSweepsAndTheSweepCountIsTheBands)
{
    m_parts.pSweep->SetDetector(DETECTOR_QUASI_PEAK);
    m_parts.pSweep->SetNumSweeps(2);
    CReceiverState state = m_pBand->GetReceiverState(0);
    state.SetDetector(DETECTOR_PEAK);
    m_pBand->SetReceiverState(0, state);
    Show(*m_pBand);
    Type(V::IDC_SWEEPS, "7");
    ASSERT_TRUE(m_pView->bUpdateObject());
    EXPECT_EQ(static_cast<int>(m_pBand->GetReceiverState(0).eGetDetector()), 839);
    EXPECT_EQ(m_pBand->GetReceiverState(0).nGetNumSweeps(), 7u);
    EXPECT_EQ(m_parts.pSweep->wGetNumSweeps(), 2);
}

TEST_F(SweepBandViewTest, AutoAllFollowsTheSixAutoBoxes)
{
    m_pBand->SetUseCISPRSettings(true);
    Show(*m_pBand);
    ASSERT_TRUE(Button(P::IDC_AUTO_ALL)->isChecked());
    ASSERT_FALSE(Control(P::IDC_RBW)->isEnabled());
    Button(P::IDC_AUTO_RBW)->click();
    EXPECT_FALSE(Button(P::IDC_AUTO_ALL)->isChecked());
    EXPECT_TRUE(Control(P::IDC_RBW)->isEnabled());
    ASSERT_TRUE(m_pView->bUpdateObject());
    EXPECT_FALSE(m_pBand->bGetUseCISPRSettings());
    EXPECT_FALSE(m_pBand->GetReceiverState(0).bGetAutoRBW());
    // Checking it again makes six of six: Auto All is checked.
    Button(P::IDC_AUTO_RBW)->click();
    EXPECT_TRUE(Button(P::IDC_AUTO_ALL)->isChecked());
    EXPECT_FALSE(Control(P::IDC_RBW)->isEnabled());
    ASSERT_TRUE(m_pView->bUpdateObject());
    EXPECT_TRUE(m_pBand->bGetUseCISPRSettings());
    // Auto All clears all six and enables their edits.
    Button(P::IDC_AUTO_ALL)->click();
    for (int edit :
         {P::IDC_RBW, P::IDC_REF, P::IDC_SWEEP_TIME, P::IDC_VBW, P::IDC_ATTEN, P::IDC_SEGMENT})
        EXPECT_TRUE(Control(edit)->isEnabled()) << edit;
    EXPECT_EQ(ui_test::pFindControl<QWidget>(m_pView.get(), P::IDC_POINTS), nullptr);
}

TEST_F(SweepBandViewTest, VideoAveragesFollowTheDwellChoice)
{
    struct Case
    {
        float stateSweepTime; // NOTIME: automatic, never set
        bool average;
        int choice;
        const char* sweeps;
        const char* dwell;
        unsigned int averages;
    };
    const Case cases[] = {
        {float(NOTIME), true, V::IDC_BY_DWELL, "1", "10", 1}, // sweep time 0: one
        {3.0f, true, V::IDC_BY_DWELL, "1", "10", 3},
        {20.0f, true, V::IDC_BY_DWELL, "1", "10", 1},
        {3.0f, true, V::IDC_BY_SWEEPS, "4", "10", 4},
        {3.0f, false, V::IDC_BY_DWELL, "4", "10", 0},
    };
    for (const Case& c : cases)
    {
        CReceiverState state = m_pBand->GetReceiverState(0);
        state.SetAutoSweepTime(c.stateSweepTime == float(NOTIME));
        state.SetSweepTime(c.stateSweepTime);
        m_pBand->SetReceiverState(0, state);
        Show(*m_pBand);
        Button(c.choice)->setChecked(true);
        if (Button(V::IDC_VIDEO_AVERAGE)->isChecked() != c.average)
            Button(V::IDC_VIDEO_AVERAGE)->click();
        Type(V::IDC_SWEEPS, c.sweeps);
        Type(V::IDC_DWELL, c.dwell);
        ASSERT_TRUE(m_pView->bUpdateObject());
        EXPECT_EQ(m_pBand->GetReceiverState(0).nGetNumVideoAvgs(), c.averages) << c.averages;
    }
}

TEST_F(SweepBandViewTest, BadTextOrAReceiverFailureKeepsWhatWasTyped)
{
    Show(*m_pBand);
    Type(V::IDC_START, "x");
    EXPECT_FALSE(m_pView->bUpdateObject());
    EXPECT_EQ(ui_test::Messages().GetIds(), std::vector<unsigned int>{4819});
    EXPECT_DOUBLE_EQ(m_pBand->dGetStartFreq(), 30e6);
    EXPECT_FALSE(m_pView->bUpdateInProgress());

    // A failing capabilities query is reported; the band is shown all the
    // same and a path change keeps the values as typed.
    ASSERT_TRUE(m_pControl->SetFailure("GetCapabilities", RCV_E_FAIL));
    Show(*m_pBand);
    EXPECT_EQ(ui_test::Messages().GetIds().back(), 4816u);
    EXPECT_DOUBLE_EQ(m_pView->m_dStopFreq, 300.0);
    Type(V::IDC_STOP, "250");
    Q_EMIT Control<QComboBox>(V::IDC_PATH)->activated(0);
    EXPECT_EQ(Text(V::IDC_STOP), "250");
    m_pControl->ClearFaults();
    ASSERT_TRUE(m_pView->bUpdateObject());
    EXPECT_DOUBLE_EQ(m_pBand->dGetStopFreq(), 250e6);
}

// A receiver failing in any way never keeps the view: leaving it stores the
// range as typed, checked without the receiver, and tells the failure once.
TEST_F(SweepBandViewTest, AFailingReceiverNeverKeepsTheView)
{
    for (const Failure failure : FAILURES)
    {
        const unsigned int message = nMessageOf(failure);
        m_pControl->ClearFaults();
        SimulatedReceiverFixture::SetUp();
        m_pBand = simulated_sweep::AddBand(*m_parts.pSweep, 30e6, 300e6);
        Show(*m_pBand);
        Type(V::IDC_START, "40");
        Type(V::IDC_STOP, "250");
        Fail(failure, *m_parts.pReceiver);
        ui_test::ResetMessages();
        EXPECT_TRUE(m_pView->bUpdateObject()) << message;
        EXPECT_EQ(ui_test::Messages().GetIds(), std::vector<unsigned int>{message});
        EXPECT_DOUBLE_EQ(m_pBand->dGetStartFreq(), 40e6) << message;
        EXPECT_DOUBLE_EQ(m_pBand->dGetStopFreq(), 250e6) << message;
        EXPECT_DOUBLE_EQ(m_pBand->GetReceiverState(0).dGetStopFreq(), 250e6) << message;
    }
}

// A band the run could not sweep is refused where it is typed and when the
// view is left: the field's range, start below stop, the receiver input's
// range and the segments a run holds; the band keeps what it had.
TEST_F(SweepBandViewTest, BadNumbersAreRefusedAndTheBandKeepsItsRange)
{
    struct Case
    {
        int edit;
        const char* typed;
        unsigned int message;
    };
    const Case cases[] = {
        {V::IDC_START, "1e300", 11101},   {V::IDC_START, "-1", 11101},
        {V::IDC_START, "0", 3523},        {V::IDC_START, "inf", 4819},
        {V::IDC_START, "", 4819},         {V::IDC_START, "400", 3544},
        {V::IDC_STOP, "1e300", 11101},    {V::IDC_STOP, "5000", 3523},
        {V::IDC_STOP, "nan", 4819},       {V::IDC_SWEEPS, "0", 11101},
        {V::IDC_SWEEPS, "abc", 4820},     {V::IDC_DWELL, "1e300", 11101},
        {P::IDC_SEGMENT, "0.001", 11100},
    };
    for (const Case& c : cases)
    {
        const std::string row = std::to_string(c.edit) + " \"" + c.typed + "\"";
        Show(*m_pBand);
        if (c.edit == P::IDC_SEGMENT)
            Control<QAbstractButton>(P::IDC_AUTO_SEGMENT)->click();
        ui_test::ResetMessages();
        const CReceiverState before = m_pBand->GetReceiverState(0);
        const double segmentBefore = m_pBand->dGetSegmentSize();
        Type(c.edit, c.typed);
        EXPECT_FALSE(m_pView->bUpdateObject()) << row;
        EXPECT_EQ(ui_test::Messages().GetIds(), std::vector<unsigned int>{c.message}) << row;
        EXPECT_EQ(Text(c.edit), c.typed) << row;
        EXPECT_DOUBLE_EQ(m_pBand->dGetStartFreq(), 30e6) << row;
        EXPECT_DOUBLE_EQ(m_pBand->dGetStopFreq(), 300e6) << row;
        EXPECT_EQ(m_pBand->dGetSegmentSize(), segmentBefore) << row;
        EXPECT_TRUE(m_pBand->GetReceiverState(0) == before) << row;
    }
}

// A band is shown as stored (start and stop to the three decimals kept), and
// the view writes back only the fields the user changed: a value its field
// shows rounded stays as the band holds it.
TEST_F(SweepBandViewTest, FieldsLeftAsShownKeepTheBandsValues)
{
    m_pBand->SetStartFreq(30.5e6);
    m_pBand->SetStopFreq(123.456e6);
    CReceiverState state = m_pBand->GetReceiverState(0);
    state.SetRBW(123456.0f); // five significant digits of kHz: 123.46
    m_pBand->SetReceiverState(0, state);
    Show(*m_pBand);
    EXPECT_EQ(Text(V::IDC_START), "30.5");
    EXPECT_EQ(Text(V::IDC_STOP), "123.456");
    EXPECT_EQ(Text(P::IDC_RBW), "123.46");

    Type(V::IDC_SWEEPS, "5");
    ASSERT_TRUE(m_pView->bUpdateObject());
    const CReceiverState& stored = m_pBand->GetReceiverState(0);
    EXPECT_EQ(m_pBand->dGetStopFreq(), 123.456e6);
    EXPECT_EQ(stored.dGetStopFreq(), 123.456e6);
    EXPECT_EQ(stored.fGetRBW(), 123456.0f);
    EXPECT_EQ(stored.nGetNumSweeps(), 5u);

    // What the user types is stored as typed.
    Type(V::IDC_STOP, "150.25");
    Type(P::IDC_RBW, "100");
    ASSERT_TRUE(m_pView->bUpdateObject());
    EXPECT_DOUBLE_EQ(m_pBand->dGetStopFreq(), 150.25e6);
    EXPECT_FLOAT_EQ(m_pBand->GetReceiverState(0).fGetRBW(), 100e3f);
    EXPECT_TRUE(ui_test::Messages().GetIds().empty());
}

// Showing a band asks nothing of the user, even a band outside its
// receiver's input; nor does leaving a field or the view without changing
// the range. A change of the range is checked where it is stored.
TEST_F(SweepBandViewTest, ShowingABandOutsideItsInputAsksNothing)
{
    CReceiverState state = m_pBand->GetReceiverState(0);
    state.SetInput("Input 1");
    m_pBand->SetReceiverState(0, state);
    m_pBand->SetStartFreq(0.0);
    Show(*m_pBand);
    EXPECT_TRUE(ui_test::Messages().GetIds().empty());

    QFocusEvent left(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(Control(V::IDC_STOP), &left);
    Type(V::IDC_SWEEPS, "3");
    ASSERT_TRUE(m_pView->bUpdateObject())
        << ::testing::PrintToString(ui_test::Messages().GetTexts());
    EXPECT_EQ(m_pBand->GetReceiverState(0).nGetNumSweeps(), 3u);

    Type(V::IDC_STOP, "250");
    EXPECT_FALSE(m_pView->bUpdateObject());
    EXPECT_EQ(ui_test::Messages().GetIds(), std::vector<unsigned int>{3523});
    EXPECT_DOUBLE_EQ(m_pBand->dGetStopFreq(), 300e6);
}

// A bad RBW typed, the field left by Tab or not, then an Auto box clicked and
// the view left: the value is told once, by its field; ticking the field's
// own Auto box takes it.
TEST_F(SweepBandViewTest, ARefusedValueIsToldOnceWhenAnAutoBoxIsClicked)
{
    struct Case
    {
        bool tabFirst;
        int autoBox;
        std::vector<unsigned int> messages;
    };
    const Case cases[] = {
        {false, P::IDC_AUTO_VBW, {11101}},  {true, P::IDC_AUTO_VBW, {11101}},
        {true, P::IDC_AUTO_ATTEN, {11101}}, {false, P::IDC_AUTO_RBW, {}},
        {true, P::IDC_AUTO_RBW, {11101}},
    };
    const CReceiverState shown = m_pBand->GetReceiverState(0);
    for (const Case& c : cases)
    {
        const std::string row = std::to_string(c.autoBox) + (c.tabFirst ? " after Tab" : "");
        m_pBand->SetReceiverState(0, shown);
        m_pBand->SetUseCISPRSettings(false);
        Show(*m_pBand);
        if (Button(P::IDC_AUTO_RBW)->isChecked())
            Button(P::IDC_AUTO_RBW)->click();
        ui_test::ResetMessages();
        const CReceiverState before = m_pBand->GetReceiverState(0);
        Type(P::IDC_RBW, "0");
        if (c.tabFirst)
        {
            QFocusEvent left(QEvent::FocusOut, Qt::TabFocusReason);
            QApplication::sendEvent(Control(P::IDC_RBW), &left);
        }
        Button(c.autoBox)->click();
        EXPECT_EQ(m_pView->bUpdateObject(), !Control(P::IDC_RBW)->isEnabled()) << row;
        EXPECT_EQ(ui_test::Messages().GetIds(), c.messages) << row;
        if (!c.messages.empty() && Control(P::IDC_RBW)->isEnabled())
        {
            EXPECT_TRUE(m_pBand->GetReceiverState(0) == before) << row;
        }
    }
}

// A band whose sweep time the receiver sets (none stored): clearing its Auto
// box, or Auto All, shows a sweep time the field takes, and the view stores
// it without a word.
TEST_F(SweepBandViewTest, AClearedAutoSweepTimeStartsAtAValueItsFieldTakes)
{
    for (int box : {P::IDC_AUTO_SWEEP_TIME, P::IDC_AUTO_ALL})
    {
        m_pBand->SetUseCISPRSettings(true);
        CReceiverState state = m_pBand->GetReceiverState(0);
        state.SetAutoSweepTime(true);
        state.SetSweepTime(float(NOTIME));
        m_pBand->SetReceiverState(0, state);
        Show(*m_pBand);
        ui_test::ResetMessages();
        ASSERT_TRUE(Button(box)->isChecked()) << box;
        Button(box)->click();
        EXPECT_TRUE(Control(P::IDC_SWEEP_TIME)->isEnabled()) << box;
        EXPECT_EQ(Text(P::IDC_SWEEP_TIME), "0.20000") << box;
        ASSERT_TRUE(m_pView->bUpdateObject()) << box;
        EXPECT_FALSE(m_pBand->GetReceiverState(0).bGetAutoSweepTime()) << box;
        EXPECT_FLOAT_EQ(m_pBand->GetReceiverState(0).fGetSweepTime(), 0.2f) << box;
        EXPECT_EQ(ui_test::Messages().GetTexts(), std::vector<CString>{}) << box;
    }
}
