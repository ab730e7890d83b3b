/*
 * Builds the receiver-settings page and moves values between the measure process's default band
 * and its controls. Display reads the band's preamplifier flag and receiver state 0 into the
 * members, pushes them to the controls with UpdateData(false), then has the sheet reload the input
 * list and selects the entry matching state 0's input. DoDataExchange ties each member to its
 * control and sets the range each edit accepts, widening it while the matching Auto box is set.
 * bUpdate validates through UpdateData(true) and copies the members into all three receiver
 * states. The Auto boxes call OnAutoClicked, which re-reads the controls and enables or disables
 * the edits through the shared GROUPS table.
 */
#include "vistal/ui/measure/MeasureRcvSettingsPage.h"

#include "lexicon/Lexicon.h"
#include "ordovan/Band.h"
#include "processes/tallier/MeasureProcess.h"
#include "support/ReceiverState.h"
#include "support/ReceiverStateLimits.h"
#include "toolwell/AppAccess.h"
#include "toolwell/ui/NumericEdit.h"
#include "units/NoValueMarks.h"
#include "vistal/ui/common/ControlExchange.h"
#include "vistal/ui/common/FormTexts.h"
#include "vistal/ui/common/ReceiverHandler.h"
#include "vistal/ui/measure/IMeasureData.h"
#include "vistal/ui/measure/MeasureDetectorPropsPage.h"
#include "vistal/ui/measure/MeasureTexts.h"
#include "widgery/ui/DataExchange.h"
#include "widgery/ui/QtText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

#include <limits>

namespace
{
constexpr unsigned int IDS_PREAMP = 994;
constexpr unsigned int IDS_INPUT = 1092;
constexpr unsigned int IDS_AUTORANGE_SWEEP_TIME = 855;
constexpr unsigned int IDS_ATTENUATION = 1089;
constexpr unsigned int IDS_DB = 41;

// One group of an Auto box, its edit and its unit label.
struct AutoGroup
{
    int nGroup;
    int nAuto;
    int nEdit;
    int nUnit;
};
// Rows are in the order RBW, VBW, attenuation. EnableEdits pairs GROUPS[n].nEdit with its Auto
// flags in this same order, so reordering the rows means reordering that array too.
constexpr AutoGroup GROUPS[3] = {
    {CMeasureRcvSettingsPage::IDC_RBW_GROUP, CMeasureRcvSettingsPage::IDC_AUTO_RBW,
     CMeasureRcvSettingsPage::IDC_RBW, CMeasureRcvSettingsPage::IDC_RBW_UNIT},
    {CMeasureRcvSettingsPage::IDC_VBW_GROUP, CMeasureRcvSettingsPage::IDC_AUTO_VBW,
     CMeasureRcvSettingsPage::IDC_VBW, CMeasureRcvSettingsPage::IDC_VBW_UNIT},
    {CMeasureRcvSettingsPage::IDC_ATTEN_GROUP, CMeasureRcvSettingsPage::IDC_AUTO_ATTEN,
     CMeasureRcvSettingsPage::IDC_ATTEN, CMeasureRcvSettingsPage::IDC_ATTEN_UNIT}};
} // namespace

CMeasureRcvSettingsPage::CMeasureRcvSettingsPage(IMeasureData& sheet)
    : CPropertyPage(TEMPLATE), m_sheet(sheet)
{
    auto* grid = new QGridLayout;
    // The preamplifier box spans all three columns. OnSetActive and EnableEdits later find
    // controls with findChild, using the id as a decimal string, so each control needs its id
    // attached here.
    grid->addWidget(WithControlId(new QCheckBox(this), IDC_PREAMP), 0, 0, 1, 3);
    grid->addWidget(WithControlId(new QLabel(this), IDC_INPUT_LABEL), 1, 0);
    // The combo is kept as a member because LoadInputs, Display and sGetSelectedInput work on it
    // directly, not through data exchange.
    m_pInput = WithControlId(new QComboBox(this), IDC_INPUT);
    grid->addWidget(m_pInput, 1, 1, 1, 2);
    grid->addWidget(WithControlId(new QLabel(this), IDC_SWEEP_TIME_LABEL), 2, 0);
    grid->addWidget(WithControlId(new CNumericEdit(this), IDC_SWEEP_TIME), 2, 1);
    grid->addWidget(WithControlId(new QLabel(this), IDC_SWEEP_TIME_UNIT), 2, 2);
    // Column 1 holds the input combo and the sweep-time edit, so it takes any extra width.
    grid->setColumnStretch(1, 1);

    auto* groups = new QHBoxLayout;
    for (const AutoGroup& g : GROUPS)
    {
        auto* box = WithControlId(new QGroupBox(this), g.nGroup);
        auto* layout = new QGridLayout(box);
        auto* autoBox = WithControlId(new QCheckBox(box), g.nAuto);
        layout->addWidget(autoBox, 0, 0, 1, 2);
        layout->addWidget(WithControlId(new CNumericEdit(box), g.nEdit), 1, 0);
        layout->addWidget(WithControlId(new QLabel(box), g.nUnit), 1, 1);
        groups->addWidget(box);
        // Every Auto box uses the same handler, which refreshes all three edits at once, so the
        // lambda needs no record of which group was clicked.
        connect(autoBox, &QCheckBox::clicked, this, [this] { OnAutoClicked(); });
    }

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(groups);
    layout->addStretch(1);
}

CMeasureRcvSettingsPage::~CMeasureRcvSettingsPage() = default;

void CMeasureRcvSettingsPage::OnInitDialog()
{
    RunReceiverHandler([this] { Display(); });
}

void CMeasureRcvSettingsPage::SetFormText()
{
    SetFormTexts(*this, {{IDC_PREAMP, IDS_PREAMP},
                         {IDC_INPUT_LABEL, IDS_INPUT},
                         {IDC_SWEEP_TIME_LABEL, IDS_AUTORANGE_SWEEP_TIME},
                         {IDC_SWEEP_TIME_UNIT, measure_texts::IDS_TIME_UNIT},
                         {IDC_RBW_GROUP, measure_texts::IDS_RBW},
                         {IDC_VBW_GROUP, measure_texts::IDS_VBW},
                         {IDC_ATTEN_GROUP, IDS_ATTENUATION},
                         {IDC_AUTO_RBW, measure_texts::IDS_AUTO},
                         {IDC_AUTO_VBW, measure_texts::IDS_AUTO},
                         {IDC_AUTO_ATTEN, measure_texts::IDS_AUTO},
                         {IDC_ATTEN_UNIT, IDS_DB}});
}

void CMeasureRcvSettingsPage::Display()
{
    CMeasureProcess* process = m_sheet.pGetMeasureProcess();
    // Without a process, the members and controls keep whatever they held before.
    if (!process)
        return;
    const CBand& band = process->GetDefaultBand();
    // Only state 0 is read. bUpdate writes the same values to all three states, so what state 0
    // holds stands for all of them.
    const CReceiverState& state = band.GetReceiverState(0);
    m_bPreamp = band.bGetUsePreamp() ? 1 : 0;
    m_bAutoVBW = state.bGetAutoVBW() ? 1 : 0;
    m_bAutoRBW = state.bGetAutoRBW() ? 1 : 0;
    m_bAutoAttenuation = state.bGetAutoAttenuation() ? 1 : 0;
    // An attenuation marked NOVAL leaves m_dAttenuation at its previous value, which is 10 on a
    // fresh page.
    if (state.fGetAttenuation() != NOVAL)
        m_dAttenuation = state.fGetAttenuation();
    m_dAutoRangeSweepTime = state.fGetAutoRangeSweepTime();
    m_eUnit = CMeasureDetectorPropsPage::eGetBandwidthUnit(eGetAppFreqUnit());
    // The unit's enum value doubles as the Lexicon text number, and both unit labels share that
    // text.
    m_strRBWUnit = m_strVBWUnit = LexLoadString(static_cast<unsigned int>(m_eUnit));
    // The state keeps bandwidths in Hz. With m_eUnit set to FREQ_KHZ, an RBW of 120000 Hz shows as
    // 120.
    m_dRBW = UnitsConvertFreq(state.fGetRBW(), FREQ_HZ, m_eUnit);
    m_dVBW = UnitsConvertFreq(state.fGetVBW(), FREQ_HZ, m_eUnit);
    // Pushes the members into the controls. EnableEdits then greys each edit whose Auto flag is
    // set.
    UpdateData(false);
    EnableEdits();

    // After the reload, the loop picks the first entry whose text begins with state 0's input. If
    // no entry matches, the selection the reload left stays in place.
    m_sheet.LoadReceiverInputs();
    const QString input = ToQString(state.sGetInput());
    for (int n = 0; n < m_pInput->count(); ++n)
    {
        if (m_pInput->itemText(n).startsWith(input))
        {
            m_pInput->setCurrentIndex(n);
            // m_strInput is set to the full entry text so that a later exchange keeps this same
            // entry selected.
            m_strInput = FromQString(m_pInput->itemText(n));
            break;
        }
    }
}

void CMeasureRcvSettingsPage::DoDataExchange(CDataExchange* pDX)
{
    // Each Auto check is exchanged before its edit. When saving, the edit's allowed range then
    // depends on the box as just read.
    DDX_Check(pDX, IDC_PREAMP, m_bPreamp);
    DDX_CBString(pDX, IDC_INPUT, m_strInput);
    namespace limits = receiver_state_limits;
    // The edits show five digits, with the unit label's current text passed as the suffix.
    const auto form = [this](int nUnitLabel) {
        return CNumericEdit::Form{CNumericEdit::FIVE_DIGITS, sLabelText(*this, nUnitLabel)};
    };
    CNumericEdit::DDX(pDX, IDC_SWEEP_TIME, m_dAutoRangeSweepTime,
                      LexLoadString(IDS_AUTORANGE_SWEEP_TIME).c_str(), 0.0, limits::MAX_TIME_S,
                      form(IDC_SWEEP_TIME_UNIT));
    // A value set by hand must be one a receiver can take.
    const double minBandwidth = UnitsConvertFreq(limits::MIN_BANDWIDTH_HZ, FREQ_HZ, m_eUnit);
    // The bounds are held in Hz and converted to the display unit, so the limits follow whatever
    // unit the page shows.
    const double maxBandwidth = UnitsConvertFreq(limits::MAX_BANDWIDTH_HZ, FREQ_HZ, m_eUnit);
    // A value the receiver sets (Auto) may be any number the state keeps:
    // a float of Hz.
    const double any = UnitsConvertFreq(std::numeric_limits<float>::max(), FREQ_HZ, m_eUnit);
    // When Auto is set, the edit accepts any value within plus or minus the float maximum. A
    // receiver-chosen value is then never refused.
    DDX_Check(pDX, IDC_AUTO_RBW, m_bAutoRBW);
    CNumericEdit::DDX(pDX, IDC_RBW, m_dRBW, LexLoadString(measure_texts::IDS_RBW).c_str(),
                      m_bAutoRBW ? -any : minBandwidth, m_bAutoRBW ? any : maxBandwidth,
                      form(IDC_RBW_UNIT));
    DDX_Text(pDX, IDC_RBW_UNIT, m_strRBWUnit);
    DDX_Check(pDX, IDC_AUTO_VBW, m_bAutoVBW);
    CNumericEdit::DDX(pDX, IDC_VBW, m_dVBW, LexLoadString(measure_texts::IDS_VBW).c_str(),
                      m_bAutoVBW ? -any : minBandwidth, m_bAutoVBW ? any : maxBandwidth,
                      form(IDC_VBW_UNIT));
    DDX_Text(pDX, IDC_VBW_UNIT, m_strVBWUnit);
    DDX_Check(pDX, IDC_AUTO_ATTEN, m_bAutoAttenuation);
    // Attenuation is not a frequency, so its open range under Auto is the float maximum itself,
    // with no unit conversion.
    const double anyFloat = std::numeric_limits<float>::max();
    CNumericEdit::DDX(pDX, IDC_ATTEN, m_dAttenuation, LexLoadString(IDS_ATTENUATION).c_str(),
                      m_bAutoAttenuation ? -anyFloat : 0.0,
                      m_bAutoAttenuation ? anyFloat : limits::MAX_ATTENUATION_DB,
                      form(IDC_ATTEN_UNIT));
}

// A refused value returns false before anything is written, so the process is never partly
// updated.
bool CMeasureRcvSettingsPage::bUpdate()
{
    if (!UpdateData(true))
        return false;
    CMeasureProcess* process = m_sheet.pGetMeasureProcess();
    // A missing process counts as success: nothing is written, and the sheet is not held open.
    if (!process)
        return true;
    CBand& band = process->GetDefaultBand();
    band.SetUsePreamp(m_bPreamp != 0);
    // The input comes from the combo, not m_strInput. An empty result, from no window or no
    // selection, leaves each state's input unchanged.
    const CString input = sGetSelectedInput();
    // Each state is copied, changed and written back, so fields this page does not set, such as
    // dwell time, keep their values.
    for (unsigned int n = 0; n < 3; ++n)
    {
        CReceiverState state(band.GetReceiverState(n));
        if (!input.IsEmpty())
            state.SetInput(input);
        state.SetAutoRangeSweepTime(static_cast<float>(m_dAutoRangeSweepTime));
        // Every store switches auto sweep time off and marks the auto-range dwell time as NOTIME,
        // whatever they held before.
        state.SetAutoSweepTime(false);
        state.SetAutoRangeDwellTime(static_cast<float>(NOTIME));
        state.SetAutoRBW(m_bAutoRBW != 0);
        state.SetAutoVBW(m_bAutoVBW != 0);
        state.SetAutoAttenuation(m_bAutoAttenuation != 0);
        // Bandwidths go back to Hz and narrow to float. For example, 120 in FREQ_KHZ is stored as
        // 120000.
        state.SetRBW(static_cast<float>(UnitsConvertFreq(m_dRBW, m_eUnit, FREQ_HZ)));
        state.SetVBW(static_cast<float>(UnitsConvertFreq(m_dVBW, m_eUnit, FREQ_HZ)));
        // The attenuation is written even while Auto is set, so the last shown value is kept.
        state.SetAttenuation(static_cast<float>(m_dAttenuation));
        band.SetReceiverState(n, state);
    }
    return true;
}

void CMeasureRcvSettingsPage::LoadInputs(const std::vector<CString>& names)
{
    m_pInput->clear();
    for (const CString& name : names)
        m_pInput->addItem(ToQString(name));
    // The first entry is selected; an empty list gives index -1, which sGetSelectedInput reports
    // as an empty string.
    m_pInput->setCurrentIndex(m_pInput->count() > 0 ? 0 : -1);
}

CString CMeasureRcvSettingsPage::sGetSelectedInput() const
{
    // Before the window exists, the combo has no meaningful selection, so an empty string is
    // returned.
    if (!bHasWindow() || m_pInput->currentIndex() < 0)
        return "";
    return FromQString(m_pInput->currentText());
}

void CMeasureRcvSettingsPage::OnSetActive()
{
    // This check runs each time the page is activated, so the box follows a path changed on
    // another page.
    findChild<QWidget*>(QString::number(IDC_PREAMP))->setVisible(m_sheet.bGetHasPreamp());
}

void CMeasureRcvSettingsPage::OnAutoClicked()
{
    // Reads every control so the three Auto flags are current before EnableEdits uses them.
    UpdateData(true);
    EnableEdits();
}

void CMeasureRcvSettingsPage::EnableEdits()
{
    // The flags are listed in GROUPS order: RBW, VBW, attenuation.
    const int autos[3] = {m_bAutoRBW, m_bAutoVBW, m_bAutoAttenuation};
    for (int n = 0; n < 3; ++n)
        findChild<QWidget*>(QString::number(GROUPS[n].nEdit))->setEnabled(autos[n] == 0);
}
