/*
 * Builds and drives the page that edits one detector's receiver state: frequency search, dwell
 * time, and RBW and VBW with their Auto boxes. Display copies a state into the members and
 * converts bandwidths from Hz into a unit derived from the application's frequency unit. It pushes
 * them to the controls only once a window exists. DoDataExchange moves members to and from the
 * controls with range checks, and Write converts the bandwidths back to Hz and stores everything
 * in a state. Display sets m_eUnit, which DoDataExchange and Write both use, so Display must run
 * before either.
 */
#include "vistal/ui/measure/MeasureDetectorPropsPage.h"

#include "lexicon/Lexicon.h"
#include "support/ReceiverState.h"
#include "support/ReceiverStateLimits.h"
#include "toolwell/AppAccess.h"
#include "toolwell/ui/NumericEdit.h"
#include "units/NoValueMarks.h"
#include "vistal/ui/common/ControlExchange.h"
#include "vistal/ui/common/FormTexts.h"
#include "vistal/ui/measure/MeasureTexts.h"
#include "widgery/ui/DataExchange.h"
#include "widgery/ui/QtText.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <limits>

namespace
{
constexpr unsigned int IDS_FREQ_SEARCH = 843;

// A bandwidth group: its Auto box, its edit and its unit label.
QGroupBox* bandwidthGroup(QWidget* parent, int nGroup, int nAuto, int nEdit, int nUnit)
{
    auto* group = WithControlId(new QGroupBox(parent), nGroup);
    auto* layout = new QGridLayout(group);
    // The Auto box spans both columns of row 0; the edit and its unit label share row 1.
    layout->addWidget(WithControlId(new QCheckBox(group), nAuto), 0, 0, 1, 2);
    layout->addWidget(WithControlId(new CNumericEdit(group), nEdit), 1, 0);
    layout->addWidget(WithControlId(new QLabel(group), nUnit), 1, 1);
    return group;
}
} // namespace

CMeasureDetectorPropsPage::CMeasureDetectorPropsPage(QWidget* pParent)
    : CPropertyPage(TEMPLATE, pParent)
{
    auto* top = new QHBoxLayout;
    top->addWidget(WithControlId(new QCheckBox(this), IDC_FREQ_SEARCH));
    top->addStretch(1);
    top->addWidget(WithControlId(new QLabel(this), IDC_DWELL_LABEL));
    top->addWidget(WithControlId(new CNumericEdit(this), IDC_DWELL));
    top->addWidget(WithControlId(new QLabel(this), IDC_DWELL_UNIT));
    auto* groups = new QHBoxLayout;
    groups->addWidget(bandwidthGroup(this, IDC_RBW_GROUP, IDC_AUTO_RBW, IDC_RBW, IDC_RBW_UNIT));
    groups->addWidget(bandwidthGroup(this, IDC_VBW_GROUP, IDC_AUTO_VBW, IDC_VBW, IDC_VBW_UNIT));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(groups);
    layout->addStretch(1);
}

CMeasureDetectorPropsPage::~CMeasureDetectorPropsPage() = default;

FREQUNITS CMeasureDetectorPropsPage::eGetBandwidthUnit(int eFreqUnit)
{
    // Relies on the frequency units being consecutive enum values: a unit two above FREQ_HZ maps
    // to the one just above FREQ_HZ, the one just above maps to FREQ_HZ, and FREQ_HZ or anything
    // below it stays FREQ_HZ.
    return eFreqUnit > FREQ_HZ ? static_cast<FREQUNITS>(eFreqUnit - 1) : FREQ_HZ;
}

void CMeasureDetectorPropsPage::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
}

void CMeasureDetectorPropsPage::SetFormText()
{
    SetFormTexts(*this, {{IDC_FREQ_SEARCH, IDS_FREQ_SEARCH},
                         {IDC_DWELL_UNIT, measure_texts::IDS_TIME_UNIT},
                         {IDC_RBW_GROUP, measure_texts::IDS_RBW},
                         {IDC_VBW_GROUP, measure_texts::IDS_VBW},
                         {IDC_AUTO_RBW, measure_texts::IDS_AUTO},
                         {IDC_AUTO_VBW, measure_texts::IDS_AUTO}});
    // The dwell label is found by its id's decimal string and gets the dwell-time text with a
    // colon appended, outside the SetFormTexts table.
    findChild<QLabel*>(QString::number(IDC_DWELL_LABEL))
        ->setText(ToQString(LexLoadString(measure_texts::IDS_DWELL_TIME)) + QStringLiteral(":"));
}

void CMeasureDetectorPropsPage::Display(const CReceiverState& state)
{
    // Defaults come first and each value the state actually holds replaces its default; with a kHz
    // bandwidth unit and no RBW in the state, m_dRBW becomes 120.
    m_eUnit = eGetBandwidthUnit(eGetAppFreqUnit());
    // The unit's enum value is used directly as the lexicon id of the unit text, and both unit
    // labels get the same text.
    m_strRBWUnit = m_strVBWUnit = LexLoadString(static_cast<unsigned int>(m_eUnit));
    m_dRBW = UnitsConvertFreq(DEFAULT_RBW_HZ, FREQ_HZ, m_eUnit);
    m_dVBW = UnitsConvertFreq(DEFAULT_VBW_HZ, FREQ_HZ, m_eUnit);
    m_bFreqSearch = state.bGetFreqSearch() ? 1 : 0;
    if (state.fGetRBW() != NOVAL)
        m_dRBW = UnitsConvertFreq(state.fGetRBW(), FREQ_HZ, m_eUnit);
    if (state.fGetVBW() != NOVAL)
        m_dVBW = UnitsConvertFreq(state.fGetVBW(), FREQ_HZ, m_eUnit);
    // The dwell time has no default: a state without one keeps what the member already held, 0
    // before the first display, otherwise this page's previous value.
    if (state.fGetDwellTime() != static_cast<float>(NOTIME))
        m_dDwellTime = state.fGetDwellTime();
    m_bAutoRBW = state.bGetAutoRBW() ? 1 : 0;
    m_bAutoVBW = state.bGetAutoVBW() ? 1 : 0;
    // Controls exist only after the page's window is made, so before that only the members change.
    if (bHasWindow())
        UpdateData(false);
}

void CMeasureDetectorPropsPage::Write(CReceiverState& state) const
{
    // The state's start and stop frequencies are cleared whatever the copied state held.
    state.SetFreqSearch(m_bFreqSearch != 0);
    state.SetStartFreq(0.0);
    state.SetStopFreq(0.0);
    // Auto is switched off while RBW and VBW are written and only then set from the page, so the
    // bandwidths are stored with Auto off and the final flags are the page's.
    state.SetAutoRBW(false);
    state.SetAutoVBW(false);
    // Back from the display unit to Hz as a float: 120 in kHz becomes 120000.
    state.SetRBW(static_cast<float>(UnitsConvertFreq(m_dRBW, m_eUnit, FREQ_HZ)));
    state.SetVBW(static_cast<float>(UnitsConvertFreq(m_dVBW, m_eUnit, FREQ_HZ)));
    state.SetAutoRBW(m_bAutoRBW != 0);
    state.SetAutoVBW(m_bAutoVBW != 0);
    state.SetDwellTime(static_cast<float>(m_dDwellTime));
}

void CMeasureDetectorPropsPage::DoDataExchange(CDataExchange* pDX)
{
    DDX_Check(pDX, IDC_FREQ_SEARCH, m_bFreqSearch);
    namespace limits = receiver_state_limits;
    // Each numeric edit shows five digits and carries the text of its unit label.
    const auto form = [this](int nUnitLabel) {
        return CNumericEdit::Form{CNumericEdit::FIVE_DIGITS, sLabelText(*this, nUnitLabel)};
    };
    CNumericEdit::DDX(pDX, IDC_DWELL, m_dDwellTime,
                      LexLoadString(measure_texts::IDS_DWELL_TIME).c_str(), 0.0, limits::MAX_TIME_S,
                      form(IDC_DWELL_UNIT));
    // A bandwidth set by hand must be one a receiver can take.
    const double minBandwidth = UnitsConvertFreq(limits::MIN_BANDWIDTH_HZ, FREQ_HZ, m_eUnit);
    const double maxBandwidth = UnitsConvertFreq(limits::MAX_BANDWIDTH_HZ, FREQ_HZ, m_eUnit);
    // A value the receiver sets (Auto) may be any number the state keeps:
    // a float of Hz.
    const double any = UnitsConvertFreq(std::numeric_limits<float>::max(), FREQ_HZ, m_eUnit);
    // The Auto box is exchanged before its edit, so when saving, the range below already uses the
    // box's new state.
    DDX_Check(pDX, IDC_AUTO_RBW, m_bAutoRBW);
    // With Auto checked the range is plus or minus the largest float in the display unit, so any
    // value passes. Otherwise the value must lie between the receiver limits converted to the
    // display unit, e.g. MIN_BANDWIDTH_HZ divided by 1000 in kHz.
    CNumericEdit::DDX(pDX, IDC_RBW, m_dRBW, LexLoadString(measure_texts::IDS_RBW).c_str(),
                      m_bAutoRBW ? -any : minBandwidth, m_bAutoRBW ? any : maxBandwidth,
                      form(IDC_RBW_UNIT));
    DDX_Text(pDX, IDC_RBW_UNIT, m_strRBWUnit);
    DDX_Check(pDX, IDC_AUTO_VBW, m_bAutoVBW);
    CNumericEdit::DDX(pDX, IDC_VBW, m_dVBW, LexLoadString(measure_texts::IDS_VBW).c_str(),
                      m_bAutoVBW ? -any : minBandwidth, m_bAutoVBW ? any : maxBandwidth,
                      form(IDC_VBW_UNIT));
    DDX_Text(pDX, IDC_VBW_UNIT, m_strVBWUnit);
}
