// The measure sheet over a real test on the simulated receiver: what it
// stores on Run and Done, which signals a run gets, the units it shows, a
// refused value, the receiver settings page and a receiver failure.

#include "vistal/ui/measure/MeasureDlg.h"
#include "devices/EMIReceiver.h"
#include "devices/ReceiverRequestHold.h"
#include "devices/SignalPath.h"
#include "korbelhost/KorbelStatus.h"
#include "ordovan/Band.h"
#include "platform/ProfileStore.h"
#include "support/ReceiverState.h"
#include "vistal/ui/measure/MeasureEachSignal.h"
#include "vistal/ui/measure/MeasureRcvSettingsPage.h"
#include "vistal/ui/measure/MeasureSelectPage.h"
#include "vistal_measure/MeasureFixture.h"
#include "vistal_sweepdlg/NoPreampReceiver.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include <cstdlib>
#include <functional>
#include <optional>

namespace
{
// Reads one entry of the sheet's stored placement from the application profile; -999 comes back
// only when nothing was stored under that entry.
int PlacementValue(const char* entry)
{
    return CProfileStore(profile_keys::APPLICATION).GetProfileInt("MeasureDlg", entry, -999);
}

// Adds sheet and page helpers on top of MeasureFixture. The sheet lives in an optional, so each
// Open rebuilds it in place and TearDown destroys it before the fixture's session goes.
class MeasureDlgTest : public MeasureFixture
{
protected:
    void TearDown() override
    {
        m_dlg.reset();
        MeasureFixture::TearDown();
    }

    // The sheet as the main window makes it, its first page shown.
    CMeasureDlg& Open()
    {
        // emplace destroys any earlier sheet before building the new one; the last argument is the
        // first page shown.
        m_dlg.emplace(m_pSession.get(), nullptr, "", 0);
        m_dlg->Create();
        return *m_dlg;
    }
    // A miss is recorded as a failure naming the id, and null is returned.
    template <class T = QWidget> T* Control(QWidget& page, int id)
    {
        T* control = ui_test::pFindControl<T>(&page, id);
        EXPECT_NE(control, nullptr) << id;
        return control;
    }
    // setText alone emits no editingFinished, so the typed value is only read when the sheet reads
    // its pages.
    void Type(QWidget& page, int id, const char* text)
    {
        Control<QLineEdit>(page, id)->setText(text);
    }
    void Click(int button) { Control<QPushButton>(*m_dlg, button)->click(); }
    // A button pressed with the mouse: the press takes the focus, the
    // release clicks.
    void Press(int button)
    {
        Control<QPushButton>(*m_dlg, button)->setFocus(Qt::MouseFocusReason);
        Click(button);
    }
    CMeasureSelectPage& Select() { return m_dlg->GetSelectPage(); }
    CMeasureRcvSettingsPage& Receiver() { return m_dlg->GetRcvSettingsPage(); }
    // The measure process's default band, whose receiver states the sheet's pages write.
    CBand& Band() { return Process()->GetDefaultBand(); }
    // Every state's input set, so that a run finds the receiver's range.
    void SetInputs(const char* input)
    {
        for (unsigned int n = 0; n < 3; ++n)
            Band().GetReceiverState(n).SetInput(input);
    }

    // Empty until Open; reset in TearDown.
    std::optional<CMeasureDlg> m_dlg;
};
} // namespace

TEST_F(MeasureDlgTest, ATestWithoutMeasureGetsOneAndDoneStoresOnlyTheShownPages)
{
    ASSERT_EQ(m_pSession->pGetInteractiveMeasure(), nullptr);
    Open();
    ASSERT_NE(Process(), nullptr);
    EXPECT_EQ(m_dlg->pGetProcess(), Process());
    // Set after Open so that a page writing the prompt on Done would replace "kept".
    Process()->SetPromptMessage("kept");
    EXPECT_EQ(Control<QPushButton>(*m_dlg, IDCANCEL)->text(), "Done");
    EXPECT_TRUE(Control<QPushButton>(*m_dlg, IDCANCEL)->isDefault());
    EXPECT_EQ(Control<QPushButton>(*m_dlg, IDOK)->text(), "Run");
    EXPECT_EQ(m_dlg->windowTitle(), "Measure");

    // The quasi-peak choice and its dwell land in receiver state 1, as the checks after Done show.
    Control<QAbstractButton>(Select(), CMeasureSelectPage::IDC_QUASI_PEAK)->click();
    Type(Select(), CMeasureSelectPage::IDC_QUASI_PEAK_DWELL, "3.5");
    Click(IDCANCEL);
    EXPECT_EQ(m_dlg->result(), IDCANCEL);
    EXPECT_TRUE(Band().bGetReceiverStateEnabled(1));
    EXPECT_FLOAT_EQ(Band().GetReceiverState(1).fGetDwellTime(), 3.5f);
    EXPECT_EQ(Band().sGetPath(), "Path 1");
    // The pages never shown wrote nothing.
    EXPECT_FALSE(m_dlg->GetEachSignalPage().bHasWindow());
    EXPECT_EQ(Process()->sGetPromptMessage(), "kept");
    EXPECT_TRUE(Band().GetReceiverState(0).bGetAutoSweepTime());
    // Nothing runs; the placement is stored.
    EXPECT_FALSE(m_pSession->pGetSequence()->bIsRunning());
    EXPECT_NE(m_pSession->pGetInteractiveProcess(), Process());
    EXPECT_NE(PlacementValue("Right"), -999);
    EXPECT_TRUE(ui_test::Messages().GetIds().empty());
}

TEST_F(MeasureDlgTest, RunMeasuresTheSignalsOfTheChosenSelection)
{
    struct Case
    {
        int radio;
        const char* from;
        const char* to;
        int result;
        std::vector<size_t> rows;
    };
    const Case cases[] = {
        {CMeasureSelectPage::IDC_SELECTED, "0", "0", IDCANCEL, {}},
        {CMeasureSelectPage::IDC_ALL_SHOWN, "0", "0", IDOK, {0, 1, 2}},
        {CMeasureSelectPage::IDC_RANGE, "250", "60", IDOK, {1, 2}},
    };
    // Creates the measure process before SetInputs reaches into its band.
    CMeasureDlg::pEnsureProcess(m_pSession.get());
    SetInputs("Input 1");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.radio);
        ui_test::ResetMessages();
        // Reset before each case so the check after the run can tell measured rows by a changed
        // amplitude.
        for (CSignal* row : m_rows)
            row->SetPeakAmp(10.0f);
        // Taken before Open; a run must add exactly one path change.
        const size_t pathChanges = m_main.nCount(WM_ACTIVE_PATH_CHANGED);
        Open();
        Control<QAbstractButton>(Select(), c.radio)->click();
        Type(Select(), CMeasureSelectPage::IDC_RANGE_START, c.from);
        Type(Select(), CMeasureSelectPage::IDC_RANGE_STOP, c.to);
        Click(IDOK);
        EXPECT_EQ(m_dlg->result(), c.result);
        // The settings are stored either way.
        EXPECT_EQ(Process()->eGetSignalSelection(),
                  c.radio == CMeasureSelectPage::IDC_SELECTED ? CMeasureProcess::SELECT_SELECTED
                  : c.radio == CMeasureSelectPage::IDC_RANGE  ? CMeasureProcess::SELECT_FROM_RANGE
                                                              : CMeasureProcess::SELECT_DISPLAYED);
        EXPECT_NE(PlacementValue("Right"), -999);
        // No range rule: a start above the stop is stored as entered.
        EXPECT_EQ(Process()->GetFreqRange(),
                  CFreqRange(std::atof(c.from) * 1e6, std::atof(c.to) * 1e6));
        if (c.result == IDCANCEL)
        {
            EXPECT_EQ(ui_test::Messages().GetTexts(),
                      std::vector<CString>{
                          "Currently no signals are selected in the Signal List for Measure."});
            EXPECT_NE(m_pSession->pGetInteractiveProcess(), Process());
            EXPECT_FALSE(m_pSession->pGetSequence()->bIsRunning());
            continue;
        }
        std::vector<CSignal*> expected;
        for (size_t row : c.rows)
            expected.push_back(m_rows[row]);
        EXPECT_EQ(Process()->GetSignals(), expected);
        EXPECT_EQ(m_pSession->pGetInteractiveProcess(), Process());
        EXPECT_EQ(m_pSession->sGetActiveRunSel(), "Measure");
        EXPECT_EQ(m_main.nCount(WM_ACTIVE_PATH_CHANGED), pathChanges + 1);
        WaitForRunEnd();
        // The rows measured took the simulator's amplitudes.
        for (size_t row = 0; row < m_rows.size(); ++row)
            EXPECT_EQ(m_rows[row]->fGetPeakAmp() != 10.0f,
                      std::count(c.rows.begin(), c.rows.end(), row) == 1)
                << row;
        EXPECT_TRUE(ui_test::Messages().GetIds().empty());
    }
}

// The sheet shows bandwidths one unit below the chosen frequency unit. The same stored 120e3 Hz
// reads 120 KHz under MHz, 120000 Hz under Hz and 0.12 MHz under GHz.
TEST_F(MeasureDlgTest, RangeAndBandwidthsShowInTheirUnits)
{
    struct Case
    {
        FREQUNITS unit;
        const char* bandwidthLabel;
        double rbw;
    };
    const Case cases[] = {
        {FREQ_MHZ, "KHz", 120.0}, {FREQ_HZ, "Hz", 120000.0}, {FREQ_GHZ, "MHz", 0.12}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.bandwidthLabel);
        // Set before Open so the sheet reads it while building its pages.
        m_app.m_options.m_eFreqUnit = c.unit;
        Open();
        EXPECT_EQ(Control<QLineEdit>(Select(), CMeasureSelectPage::IDC_RANGE_START)->text(), "0");
        EXPECT_EQ(Control<QLineEdit>(Select(), CMeasureSelectPage::IDC_RANGE_STOP)->text(), "0");
        m_dlg->SetActivePage(2);
        EXPECT_EQ(Control<QLabel>(Receiver(), CMeasureRcvSettingsPage::IDC_RBW_UNIT)->text(),
                  c.bandwidthLabel);
        EXPECT_EQ(Control<QLabel>(Receiver(), CMeasureRcvSettingsPage::IDC_VBW_UNIT)->text(),
                  c.bandwidthLabel);
        EXPECT_DOUBLE_EQ(Receiver().m_dRBW, c.rbw);
        Click(IDCANCEL);
        EXPECT_EQ(Process()->GetFreqRange(), CFreqRange(0.0, 0.0));
        // Done writes back the same 120e3 Hz whatever unit the page showed.
        EXPECT_FLOAT_EQ(Band().GetReceiverState(2).fGetRBW(), 120e3f);
    }
    EXPECT_TRUE(ui_test::Messages().GetIds().empty());
}

TEST_F(MeasureDlgTest, ARefusedDwellTimeKeepsTheSheetOnItsPage)
{
    // Three ways of leaving the first page; each must be refused while the dwell text is not a
    // number.
    const std::pair<const char*, std::function<void()>> actions[] = {
        {"Run", [this] { Click(IDOK); }},
        {"Done", [this] { Click(IDCANCEL); }},
        {"next page",
         [this] { Control<QTabWidget>(*m_dlg, CPropertySheet::IDC_TABS)->setCurrentIndex(1); }},
    };
    for (const auto& [name, action] : actions)
    {
        SCOPED_TRACE(name);
        ui_test::ResetMessages();
        Open();
        Type(Select(), CMeasureSelectPage::IDC_AVERAGE_DWELL, "x");
        action();
        EXPECT_EQ(ui_test::Messages().GetTexts(),
                  std::vector<CString>{"Dwell Time must be a number"});
        EXPECT_EQ(m_dlg->result(), 0);
        EXPECT_EQ(m_dlg->GetActiveIndex(), 0);
        // The refusal happens before the next page could be built.
        EXPECT_FALSE(m_dlg->GetEachSignalPage().bHasWindow());
        EXPECT_FALSE(m_pSession->pGetSequence()->bIsRunning());
    }
}

TEST_F(MeasureDlgTest, ReceiverSettingsGoIntoAllThreeStates)
{
    Open();
    m_dlg->SetActivePage(2);
    auto* inputs = Control<QComboBox>(Receiver(), CMeasureRcvSettingsPage::IDC_INPUT);
    // Two inputs from the simulated receiver.
    ASSERT_EQ(inputs->count(), 2);
    EXPECT_FALSE(Control(Receiver(), CMeasureRcvSettingsPage::IDC_PREAMP)->isHidden());
    inputs->setCurrentIndex(1);
    // An Auto box closes its edit.
    Control<QAbstractButton>(Receiver(), CMeasureRcvSettingsPage::IDC_AUTO_RBW)->click();
    EXPECT_TRUE(Control(Receiver(), CMeasureRcvSettingsPage::IDC_RBW)->isEnabled());
    // Bandwidths are typed in KHz: "9" is stored as 9e3 Hz and "30" as 30e3 Hz.
    Type(Receiver(), CMeasureRcvSettingsPage::IDC_RBW, "9");
    Type(Receiver(), CMeasureRcvSettingsPage::IDC_VBW, "30");
    Type(Receiver(), CMeasureRcvSettingsPage::IDC_SWEEP_TIME, "0.5");
    Click(IDCANCEL);
    for (unsigned int n = 0; n < 3; ++n)
    {
        const CReceiverState& state = Band().GetReceiverState(n);
        EXPECT_EQ(state.sGetInput(), "Input 2") << n;
        EXPECT_FLOAT_EQ(state.fGetRBW(), 9e3f) << n;
        EXPECT_FLOAT_EQ(state.fGetVBW(), 30e3f) << n;
        EXPECT_FALSE(state.bGetAutoRBW()) << n;
        EXPECT_TRUE(state.bGetAutoVBW()) << n;
        // Typing a sweep time turns auto sweep time off and stores 0.5 as the auto-range sweep
        // time.
        EXPECT_FALSE(state.bGetAutoSweepTime()) << n;
        EXPECT_FLOAT_EQ(state.fGetAutoRangeSweepTime(), 0.5f) << n;
        EXPECT_FLOAT_EQ(state.fGetAutoRangeDwellTime(), -99999.0f) << n;
    }
    EXPECT_TRUE(ui_test::Messages().GetIds().empty());
}

TEST_F(MeasureDlgTest, APathChangeReloadsTheInputsAndThePreamplifier)
{
    // "Path 2" holds a receiver of the same simulator that says it has no
    // preamplifier.
    Simulator();
    IEMIReceiver* simulator = QueryKorbelInterface<IEMIReceiver>(*m_held);
    ASSERT_NE(simulator, nullptr);
    auto* path = new CSignalPath;
    path->SetName("Path 2");
    auto* receiver = new CEMIReceiver;
    receiver->SetName("Rx");
    receiver->SetType(CDevice::TYPE_RECEIVER);
    receiver->SetModel("ZR-Simulator");
    receiver->SetDriverID(simulator_driver::CLSID);
    receiver->SetDriverFileName(simulator_driver::FILE_NAME);
    path->CFolder::AddSubNode(receiver);
    // The paths node is returned const; the cast lets the new path be added under it.
    const_cast<CTreeNode*>(m_pSession->pGetPaths())->AddSubNode(path);
    // Connected first (a request's hold leaves the connection), then
    // answering through the wrapper.
    RCV_FAIL_CODE code = RCV_FAIL_CODE_NO_RECEIVER;
    // The path must find its receiver before it is connected.
    ASSERT_EQ(path->pGetReceiver(nullptr, code), receiver);
    {
        CObject request;
        const CReceiverRequestHold hold(*receiver, &request);
        ASSERT_TRUE(receiver->Connect(false));
    }
    // From here on the receiver answers through the wrapper, which reports no preamplifier.
    receiver->SetRolePointer(std::make_shared<NoPreampReceiver>(*simulator));

    Open();
    m_dlg->SetActivePage(2);
    // Still on "Path 1", whose receiver has a preamplifier.
    EXPECT_TRUE(m_dlg->bGetHasPreamp());
    // Empties the inputs combo, so a count of 2 after the path change proves the inputs were
    // reloaded.
    Receiver().LoadInputs({});
    m_dlg->SetActivePage(0);
    // Choosing "Path 2" on the first page sets the session's active path and posts one path-change
    // message.
    Control<QComboBox>(Select(), CMeasureSelectPage::IDC_PATH)->setCurrentIndex(1);
    EXPECT_EQ(m_pSession->sGetActivePath(), "Path 2");
    EXPECT_EQ(m_main.nCount(WM_ACTIVE_PATH_CHANGED), 1u);
    EXPECT_FALSE(m_dlg->bGetHasPreamp());
    EXPECT_EQ(Control<QComboBox>(Receiver(), CMeasureRcvSettingsPage::IDC_INPUT)->count(), 2);
    m_dlg->SetActivePage(2);
    EXPECT_TRUE(Control(Receiver(), CMeasureRcvSettingsPage::IDC_PREAMP)->isHidden());
}

TEST_F(MeasureDlgTest, AReceiverFailureEndsOnlyItsHandlerAndTheInputsStay)
{
    Open();
    m_dlg->show();
    // The failure is armed before the receiver page is first built, so building it asks the
    // failing receiver.
    ASSERT_TRUE(Simulator()->SetFailure("GetCapabilities", RCV_E_FAIL));
    m_dlg->SetActivePage(2);
    // The page is still built and shown with an empty inputs combo, and only the message of that
    // failure is recorded.
    EXPECT_TRUE(Receiver().bHasWindow());
    EXPECT_EQ(ui_test::Messages().GetIds(), std::vector<unsigned int>{4816});
    EXPECT_EQ(Control<QComboBox>(Receiver(), CMeasureRcvSettingsPage::IDC_INPUT)->count(), 0);
    EXPECT_TRUE(m_dlg->isVisible());
    // The sheet goes on: Done stores the page.
    Type(Receiver(), CMeasureRcvSettingsPage::IDC_VBW, "100");
    Click(IDCANCEL);
    EXPECT_EQ(m_dlg->result(), IDCANCEL);
    // Typed "100" in KHz is stored as 100e3 Hz.
    EXPECT_FLOAT_EQ(Band().GetReceiverState(1).fGetVBW(), 100e3f);
}

// A number of the select page that no run could use is refused when Run is
// pressed, with the field's range (a dwell of 1e300 seconds would become an
// infinite one): nothing runs and the band's detector states keep their
// dwell times.
TEST_F(MeasureDlgTest, NumbersOutsideTheirRangeAreRefusedBeforeTheRun)
{
    using S = CMeasureSelectPage;
    struct Case
    {
        int edit;
        const char* typed;
        unsigned int message;
    };
    const Case cases[] = {
        {S::IDC_PEAK_DWELL, "1e300", 11101}, {S::IDC_QUASI_PEAK_DWELL, "-1", 11101},
        {S::IDC_AVERAGE_DWELL, "nan", 4819}, {S::IDC_RANGE_START, "-1", 11101},
        {S::IDC_RANGE_STOP, "1e300", 11101}, {S::IDC_RANGE_STOP, "", 4819},
    };
    for (const Case& c : cases)
    {
        // Label naming the field id and typed text, shown when a check fails.
        const std::string row = std::to_string(c.edit) + " \"" + c.typed + "\"";
        ui_test::ResetMessages();
        Open();
        std::vector<float> dwellsBefore;
        // Recorded so the refusal can be shown to leave every state's dwell unchanged.
        for (int state = 0; state < 3; ++state)
            dwellsBefore.push_back(Band().GetReceiverState(state).fGetDwellTime());
        Type(Select(), c.edit, c.typed);
        Click(IDOK);
        EXPECT_EQ(ui_test::Messages().GetIds(), std::vector<unsigned int>{c.message}) << row;
        EXPECT_EQ(m_dlg->result(), 0) << row;
        EXPECT_FALSE(m_pSession->pGetSequence()->bIsRunning()) << row;
        for (int state = 0; state < 3; ++state)
            EXPECT_EQ(Band().GetReceiverState(state).fGetDwellTime(), dwellsBefore[state]) << row;
    }
}

// One bad value, one message: the field's own, with its range written as the
// field writes numbers and in the unit it is typed in, however the user
// leaves with it (Run or Done pressed with the mouse, or the close box); an
// empty field is refused like any other bad value.
TEST_F(MeasureDlgTest, ARefusedValueGetsOneMessageHoweverTheUserLeaves)
{
    using S = CMeasureSelectPage;
    using R = CMeasureRcvSettingsPage;
    struct Case
    {
        int page;
        int edit;
        const char* typed;
        const char* message;
    };
    const Case cases[] = {
        {0, S::IDC_RANGE_STOP, "-1", "To must be from 0 to 1000000 MHz"},
        {0, S::IDC_RANGE_STOP, "1e300", "To must be from 0 to 1000000 MHz"},
        {0, S::IDC_PEAK_DWELL, "", "Dwell Time must be a number"},
        {2, R::IDC_RBW, "0", "RBW must be from 0.001 to 10000000 KHz"},
        {2, R::IDC_RBW, "", "RBW must be a number"},
    };
    const std::pair<const char*, std::function<void()>> leaves[] = {
        {"Run", [this] { Press(IDOK); }},
        {"Done", [this] { Press(IDCANCEL); }},
        {"close box", [this] { m_dlg->close(); }},
    };
    for (const Case& c : cases)
    {
        for (const auto& [leave, act] : leaves)
        {
            const std::string row = std::to_string(c.edit) + " \"" + c.typed + "\" " + leave;
            // Each pairing of bad value and way of leaving starts on a fresh, visible sheet.
            m_dlg.reset();
            Open();
            m_dlg->show();
            QWidget* page = &Select();
            if (c.page == 2)
            {
                m_dlg->SetActivePage(2);
                page = &Receiver();
                // Clears Auto RBW so the RBW edit is enabled and can take the bad value.
                Control<QAbstractButton>(*page, R::IDC_AUTO_RBW)->click();
            }
            ui_test::ResetMessages();
            // State 0's values before leaving; a refused value must store neither.
            const float rbwBefore = Band().GetReceiverState(0).fGetRBW();
            const float dwellBefore = Band().GetReceiverState(0).fGetDwellTime();
            // The edit holds the focus, so leaving also takes the focus from it. Still exactly one
            // message may appear.
            Control(*page, c.edit)->setFocus(Qt::MouseFocusReason);
            Type(*page, c.edit, c.typed);

            act();
            EXPECT_EQ(ui_test::Messages().GetTexts(), std::vector<CString>{c.message}) << row;
            EXPECT_EQ(m_dlg->result(), 0) << row;
            EXPECT_FALSE(m_pSession->pGetSequence()->bIsRunning()) << row;
            EXPECT_EQ(Band().GetReceiverState(0).fGetRBW(), rbwBefore) << row;
            EXPECT_EQ(Band().GetReceiverState(0).fGetDwellTime(), dwellBefore) << row;
        }
    }
}

// A receiver failing in any way never keeps the sheet: Done, Escape and the
// close box store what was typed and close it, asking the receiver nothing.
TEST_F(MeasureDlgTest, AFailingReceiverNeverKeepsTheSheet)
{
    const std::pair<const char*, std::function<void()>> leaves[] = {
        {"Done", [this] { Press(IDCANCEL); }},
        {"Escape",
         [this]
         {
             QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
             QApplication::sendEvent(&*m_dlg, &escape);
         }},
        {"close box", [this] { m_dlg->close(); }},
    };
    for (const Failure failure : FAILURES)
    {
        for (const auto& [leave, act] : leaves)
        {
            const std::string row = std::to_string(nMessageOf(failure)) + " " + leave;
            m_dlg.reset();
            Open();
            m_dlg->show();
            m_dlg->SetActivePage(2);
            Control<QAbstractButton>(Receiver(), CMeasureRcvSettingsPage::IDC_AUTO_RBW)->click();
            Type(Receiver(), CMeasureRcvSettingsPage::IDC_RBW, "9");
            // The failure is armed after typing and just before leaving, so only the leave meets
            // it.
            Fail(failure, *m_parts.pReceiver);
            ui_test::ResetMessages();

            act();
            EXPECT_FALSE(m_dlg->isVisible()) << row;
            EXPECT_EQ(m_dlg->result(), IDCANCEL) << row;
            // The typed "9" is stored as 9e3 Hz although the receiver fails.
            EXPECT_FLOAT_EQ(Band().GetReceiverState(0).fGetRBW(), 9e3f) << row;
            EXPECT_TRUE(ui_test::Messages().GetIds().empty()) << row;
            EXPECT_FALSE(m_pSession->pGetSequence()->bIsRunning()) << row;
            // Sets the simulator and the asset server source back to working order before the next
            // pairing.
            Simulator()->ClearFaults();
            CAssetServerConnection::SetServerSource(
                [server = m_setup.server.get()](const CString&)
                { return std::shared_ptr<IKorbelServer>(std::shared_ptr<void>(), server); });
        }
    }
}
