/*
 * Builds the receiver-settings box that forms share and edits the form's CReceiverSettingsValues
 * in place. The box holds Auto All, one row per setting (group box, Auto box, numeric edit, unit
 * label), two rows to a grid line, with trace points only when the options ask for it, then the
 * input list and the preamplifier box. UpdateData exchanges the checks, input, preamplifier and
 * numbers, each number within the range GetRanges derives from the Auto flags. Auto clicks and
 * leaving an edit end in the form's validate callback, run through RunReceiverHandler;
 * StopHandling detaches the edits and empties the callback. Static helpers give the bandwidth
 * unit, video averages, three-decimal rounding, input splitting and the path's receiver.
 */
#include "vistal/ui/sweep/ReceiverSettingsPanel.h"

#include "devices/EMIReceiver.h"
#include "devices/SignalPath.h"
#include "lexicon/Lexicon.h"
#include "lexicon/ui/LexiconUi.h"
#include "ordovan/Session.h"
#include "support/ReceiverStateLimits.h"
#include "toolwell/AppAccess.h"
#include "toolwell/ui/NumericEdit.h"
#include "units/Units.h"
#include "vistal/ui/common/ControlExchange.h"
#include "vistal/ui/common/FieldLeave.h"
#include "vistal/ui/common/FormReceiverCall.h"
#include "vistal/ui/common/FormTexts.h"
#include "vistal/ui/common/ReceiverHandler.h"
#include "vistal/ui/sweep/SweepConstants.h"
#include "widgery/ui/DataExchange.h"
#include "widgery/ui/QtText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>

#include <array>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace
{
constexpr unsigned int IDS_RECEIVER_SETTINGS = 1088;
constexpr unsigned int IDS_AUTO_ALL = 1200;
constexpr unsigned int IDS_AUTO = 1090;
constexpr unsigned int IDS_RBW = 844;
constexpr unsigned int IDS_REF_LEVEL = 1537;
constexpr unsigned int IDS_SWEEP_TIME = 842;
constexpr unsigned int IDS_VBW = 845;
constexpr unsigned int IDS_ATTENUATION = 1089;
constexpr unsigned int IDS_SEGMENT_SIZE = 1091;
constexpr unsigned int IDS_TRACE_POINTS = 11025;
constexpr unsigned int IDS_INPUT = 1092;
constexpr unsigned int IDS_PREAMP = 994;
constexpr unsigned int IDS_DB = 41;

// One receiver setting: its group box, Auto box, edit, unit label (0 for
// none, -1 for the sweep time's, whose id the form gives), name and the
// decimals its edit shows (five significant digits unless set).
struct Setting
{
    int group;
    int autoBox;
    int edit;
    int unit;
    unsigned int name;
    int decimals = CNumericEdit::FIVE_DIGITS;
};
using P = CReceiverSettingsPanel;
constexpr int SWEEP_TIME_UNIT = -1;
constexpr int REF_LEVEL_DECIMALS = 3;
constexpr int FIVE_DECIMALS = 5;
// The six settings of Auto All, then the trace points.
constexpr std::array<Setting, 7> SETTINGS = {{
    {P::IDC_RBW_GROUP, P::IDC_AUTO_RBW, P::IDC_RBW, P::IDC_RBW_UNIT, IDS_RBW},
    {P::IDC_REF_GROUP, P::IDC_AUTO_REF, P::IDC_REF, P::IDC_REF_UNIT, IDS_REF_LEVEL,
     REF_LEVEL_DECIMALS},
    {P::IDC_SWEEP_TIME_GROUP, P::IDC_AUTO_SWEEP_TIME, P::IDC_SWEEP_TIME, SWEEP_TIME_UNIT,
     IDS_SWEEP_TIME, FIVE_DECIMALS},
    {P::IDC_VBW_GROUP, P::IDC_AUTO_VBW, P::IDC_VBW, P::IDC_VBW_UNIT, IDS_VBW},
    {P::IDC_ATTEN_GROUP, P::IDC_AUTO_ATTEN, P::IDC_ATTEN, P::IDC_ATTEN_UNIT, IDS_ATTENUATION},
    {P::IDC_SEGMENT_GROUP, P::IDC_AUTO_SEGMENT, P::IDC_SEGMENT, P::IDC_SEGMENT_UNIT,
     IDS_SEGMENT_SIZE, FIVE_DECIMALS},
    {P::IDC_POINTS_GROUP, P::IDC_AUTO_POINTS, P::IDC_POINTS, 0, IDS_TRACE_POINTS},
}};
// Rows 0 to 5 are the settings Auto All covers; row 6, trace points, exists only when the options'
// bTracePoints is set.
constexpr size_t SIX = 6;
// The sweep time a form shows when its Auto box is cleared while it holds
// none a field takes (the receiver sets it while the box is ticked): the
// time the bands' other sweep and dwell times start with.
constexpr double START_SWEEP_TIME_S = 0.2;
// Wide enough for a segment size in Hz with its five decimals.
constexpr int EDIT_WIDTH = 110;

} // namespace

CReceiverSettingsPanel::CReceiverSettingsPanel(QWidget* pParent, CReceiverSettingsValues& values,
                                               Options options, std::function<void()> validate)
    : QGroupBox(pParent), m_values(values), m_options(options), m_validate(std::move(validate)),
      m_eBandwidthUnit(FREQ_KHZ), m_eAmpUnit(eGetAppAmpUnit())
{
    // The panel carries its id as objectName, like its controls.
    setObjectName(QString::number(IDC_GROUP));
    MakeControls();
}

CReceiverSettingsPanel::~CReceiverSettingsPanel()
{
    // The edits are destroyed after this body has run, so their focus events are detached here
    // first.
    StopHandling();
}

void CReceiverSettingsPanel::StopHandling()
{
    // The edits' last focus events must not reach the form's handlers.
    for (QObject* watched : findChildren<QLineEdit*>())
        watched->removeEventFilter(this);
    // Handlers that still run afterwards call an empty callback instead of the form.
    m_validate = [] {};
}

void CReceiverSettingsPanel::MakeControls()
{
    auto* grid = new QGridLayout(this);
    auto* autoAll = WithControlId(new QCheckBox(this), IDC_AUTO_ALL);
    MarkChecksFields(*autoAll);
    grid->addWidget(autoAll, 0, 0, 1, 2);
    connect(autoAll, &QCheckBox::clicked, this,
            [this] { RunReceiverHandler([this] { OnAutoAll(); }); });
    // Six rows without trace points, seven with them.
    const size_t rows = m_options.bTracePoints ? SETTINGS.size() : SIX;
    for (size_t index = 0; index < rows; ++index)
    {
        const Setting& setting = SETTINGS[index];
        auto* box = WithControlId(new QGroupBox(this), setting.group);
        auto* row = new QHBoxLayout(box);
        auto* check = WithControlId(new QCheckBox(box), setting.autoBox);
        MarkChecksFields(*check);
        auto* edit = WithControlId(new CNumericEdit(box), setting.edit);
        edit->setMinimumWidth(EDIT_WIDTH);
        // Each edit's events pass through this panel's eventFilter, which starts validation when
        // the user leaves the field.
        edit->installEventFilter(this);
        row->addWidget(check);
        row->addWidget(edit, 1);
        if (setting.unit != 0)
        {
            // The sweep time's unit label takes the id the options give; the other rows use their
            // fixed label ids.
            const int unit =
                setting.unit == SWEEP_TIME_UNIT ? m_options.nSweepTimeUnitId : setting.unit;
            row->addWidget(WithControlId(new QLabel(box), unit));
        }
        const int id = setting.autoBox;
        connect(check, &QCheckBox::clicked, this,
                [this, id] { RunReceiverHandler([this, id] { OnAutoClicked(id); }); });
        grid->addWidget(box, 1 + static_cast<int>(index) / 2, static_cast<int>(index) % 2);
    }
    m_pInput = WithControlId(new QComboBox(this), IDC_INPUT);
    auto* inputRow = new QHBoxLayout;
    inputRow->addWidget(WithControlId(new QLabel(this), IDC_INPUT_LABEL));
    inputRow->addWidget(m_pInput, 1);
    grid->addLayout(inputRow, 5, 0);
    grid->addWidget(WithControlId(new QCheckBox(this), IDC_PREAMP), 5, 1);
}

void CReceiverSettingsPanel::SetFormText(int eBandwidthUnit, int eAmpUnit)
{
    // The units are stored first because GetRanges converts with them.
    m_eBandwidthUnit = eBandwidthUnit;
    m_eAmpUnit = eAmpUnit;
    setTitle(LexLoadQString(IDS_RECEIVER_SETTINGS));
    findChild<QCheckBox*>(QString::number(IDC_AUTO_ALL))->setText(LexLoadQString(IDS_AUTO_ALL));
    for (const Setting& setting : SETTINGS)
    {
        auto* box = findChild<QGroupBox*>(QString::number(setting.group));
        // Without trace points that row's group box does not exist and is skipped.
        if (!box)
            continue;
        box->setTitle(LexLoadQString(setting.name));
        findChild<QCheckBox*>(QString::number(setting.autoBox))->setText(LexLoadQString(IDS_AUTO));
    }
    // The unit enum values double as the lexicon string ids of the unit labels.
    const auto bandwidthUnit = static_cast<unsigned int>(eBandwidthUnit);
    const std::pair<int, unsigned int> labels[] = {
        {IDC_RBW_UNIT, bandwidthUnit},
        {IDC_VBW_UNIT, bandwidthUnit},
        {IDC_SEGMENT_UNIT, bandwidthUnit},
        {IDC_REF_UNIT, static_cast<unsigned int>(eAmpUnit)},
        {m_options.nSweepTimeUnitId, sweep_constants::IDS_TIME_UNIT},
        {IDC_ATTEN_UNIT, IDS_DB},
        {IDC_INPUT_LABEL, IDS_INPUT},
    };
    for (const auto& [id, string] : labels)
        findChild<QLabel*>(QString::number(id))->setText(LexLoadQString(string));
    findChild<QCheckBox*>(QString::number(IDC_PREAMP))->setText(LexLoadQString(IDS_PREAMP));
}

bool CReceiverSettingsPanel::UpdateData(bool bSave)
{
    CReceiverSettingsValues& v = m_values;
    return ::UpdateData(
        this, bSave,
        [this, &v](CDataExchange* pDX)
        {
            ExchangeChecks(pDX);
            DDX_Check(pDX, IDC_PREAMP, v.m_bUsePreamp);
            DDX_CBString(pDX, IDC_INPUT, v.m_strInput);
            // The Auto boxes are read first: they decide the ranges.
            const Ranges r = GetRanges();
            // Indices follow SETTINGS: 0 RBW, 1 reference level, 2 sweep time, 3 VBW, 4
            // attenuation, 5 segment size. The setting's name goes with each value so that a
            // refusal names the field, and the row's decimals and unit text go with it too.
            const auto number = [this, pDX](size_t setting, double& value, Range range)
            {
                const Setting& s = SETTINGS[setting];
                CNumericEdit::DDX(pDX, s.edit, value, LexLoadString(s.name).c_str(), range.low,
                                  range.high, {s.decimals, sUnitOf(s.unit)});
            };
            number(0, v.m_dRBW, r.rbw);
            number(1, v.m_dRefLevel, r.refLevel);
            number(2, v.m_dSweepTime, r.sweepTime);
            number(3, v.m_dVBW, r.vbw);
            number(4, v.m_dAttenuation, r.attenuation);
            number(5, v.m_dSegmentSize, r.segmentSize);
            // Trace points are exchanged without a range.
            if (m_options.bTracePoints)
                CNumericEdit::DDX(pDX, IDC_POINTS, v.m_nTracePoints,
                                  LexLoadString(IDS_TRACE_POINTS).c_str());
        });
}

void CReceiverSettingsPanel::ExchangeChecks(CDataExchange* pDX)
{
    CReceiverSettingsValues& v = m_values;
    // The trace points flag is exchanged only when its box exists.
    DDX_Check(pDX, IDC_AUTO_ALL, v.m_bAutoAll);
    DDX_Check(pDX, IDC_AUTO_RBW, v.m_bAutoRBW);
    DDX_Check(pDX, IDC_AUTO_REF, v.m_bAutoRefLevel);
    DDX_Check(pDX, IDC_AUTO_SWEEP_TIME, v.m_bAutoSweepTime);
    DDX_Check(pDX, IDC_AUTO_VBW, v.m_bAutoVBW);
    DDX_Check(pDX, IDC_AUTO_ATTEN, v.m_bAutoAttenuation);
    DDX_Check(pDX, IDC_AUTO_SEGMENT, v.m_bAutoSegmentSize);
    if (m_options.bTracePoints)
        DDX_Check(pDX, IDC_AUTO_POINTS, v.m_bAutoTracePoints);
}

// Only the checks are read, so a bad number in an edit is not reported here.
void CReceiverSettingsPanel::ReadChecks()
{
    ::UpdateData(this, true, [this](CDataExchange* pDX) { ExchangeChecks(pDX); });
}

// When the user clears sweep time's Auto and the value held is below the hand-set minimum (for
// example 0), the edit is given 0.2 s, a value a field takes; in every other case nothing changes.
void CReceiverSettingsPanel::StartSweepTime(bool bWasAuto)
{
    if (!bWasAuto || m_values.m_bAutoSweepTime ||
        m_values.m_dSweepTime >= GetRanges().sweepTime.low)
        return;
    m_values.m_dSweepTime = START_SWEEP_TIME_S;
    FormatSweepTime();
}

// The limits are in Hz, dBm, s and dB and are converted into the display units; with kHz as the
// bandwidth unit, a 10 Hz limit becomes 0.01.
CReceiverSettingsPanel::Ranges CReceiverSettingsPanel::GetRanges() const
{
    namespace limits = receiver_state_limits;
    const CReceiverSettingsValues& v = m_values;
    const auto bandwidth = static_cast<FREQUNITS>(m_eBandwidthUnit);
    const auto amplitude = static_cast<AMPUNITS>(m_eAmpUnit);
    const auto inBandwidthUnit = [bandwidth](double low, double high)
    {
        return Range{UnitsConvertFreq(low, FREQ_HZ, bandwidth),
                     UnitsConvertFreq(high, FREQ_HZ, bandwidth)};
    };
    // A value the receiver sets (Auto) is any number the state can keep (a
    // float, bandwidths in Hz); one set by hand must be one a receiver can
    // take.
    const auto manual = [](int bAuto, Range range, Range any = {}) { return bAuto ? any : range; };
    const Range anyBandwidth =
        inBandwidthUnit(-std::numeric_limits<float>::max(), std::numeric_limits<float>::max());
    Ranges ranges;
    ranges.rbw =
        manual(v.m_bAutoRBW, inBandwidthUnit(limits::MIN_BANDWIDTH_HZ, limits::MAX_BANDWIDTH_HZ),
               anyBandwidth);
    ranges.vbw =
        manual(v.m_bAutoVBW, inBandwidthUnit(limits::MIN_BANDWIDTH_HZ, limits::MAX_BANDWIDTH_HZ),
               anyBandwidth);
    // A hand-set segment size may go up to the maximum frequency, not just the maximum bandwidth.
    ranges.segmentSize =
        manual(v.m_bAutoSegmentSize, inBandwidthUnit(limits::MIN_BANDWIDTH_HZ, limits::MAX_FREQ_HZ),
               anyBandwidth);
    ranges.refLevel = manual(
        v.m_bAutoRefLevel,
        Range{UnitsConvertAmp(static_cast<float>(limits::MIN_LEVEL_DBM), AMP_DBM, amplitude),
              UnitsConvertAmp(static_cast<float>(limits::MAX_LEVEL_DBM), AMP_DBM, amplitude)});
    ranges.sweepTime = manual(v.m_bAutoSweepTime, Range{limits::MIN_TIME_S, limits::MAX_TIME_S});
    ranges.attenuation = manual(v.m_bAutoAttenuation, Range{0.0, limits::MAX_ATTENUATION_DB});
    return ranges;
}

void CReceiverSettingsPanel::LoadInputs(const std::vector<CString>& names, bool bSelectFirst)
{
    // The list is rebuilt with nothing selected unless bSelectFirst is set.
    m_pInput->clear();
    for (const CString& name : names)
        m_pInput->addItem(ToQString(name));
    m_pInput->setCurrentIndex(-1);
    if (bSelectFirst)
        SelectFirstInput();
}

void CReceiverSettingsPanel::SelectFirstInput()
{
    // An empty list keeps the index at -1.
    m_pInput->setCurrentIndex(m_pInput->count() > 0 ? 0 : -1);
}

CString CReceiverSettingsPanel::sGetSelectedInput() const
{
    // With no item selected the input is empty.
    if (m_pInput->currentIndex() < 0)
        return "";
    return FromQString(m_pInput->currentText());
}

void CReceiverSettingsPanel::ShowPreamp(bool bShow)
{
    findChild<QWidget*>(QString::number(IDC_PREAMP))->setVisible(bShow);
}

void CReceiverSettingsPanel::WriteNumber(int nIDC, double value, int decimals)
{
    // Without group separators, which the edit refuses when it reads the text back.
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    findChild<QLineEdit*>(QString::number(nIDC))->setText(locale.toString(value, 'f', decimals));
}

void CReceiverSettingsPanel::FormatRefLevel()
{
    WriteNumber(IDC_REF, m_values.m_dRefLevel, REF_LEVEL_DECIMALS);
}

void CReceiverSettingsPanel::FormatSweepTime()
{
    WriteNumber(IDC_SWEEP_TIME, m_values.m_dSweepTime, FIVE_DECIMALS);
}

void CReceiverSettingsPanel::FormatSegmentSize()
{
    WriteNumber(IDC_SEGMENT, m_values.m_dSegmentSize, FIVE_DECIMALS);
}

// The unit label's current text goes with the edit's messages; the sweep-time marker is resolved
// to the label id the options give.
QString CReceiverSettingsPanel::sUnitOf(int nUnitLabel) const
{
    return sLabelText(*this,
                      nUnitLabel == SWEEP_TIME_UNIT ? m_options.nSweepTimeUnitId : nUnitLabel);
}

// Any id outside the six, including the trace points box, returns the trace-points flag.
int& CReceiverSettingsPanel::AutoFlag(int nAutoId)
{
    switch (nAutoId)
    {
    case IDC_AUTO_RBW:
        return m_values.m_bAutoRBW;
    case IDC_AUTO_REF:
        return m_values.m_bAutoRefLevel;
    case IDC_AUTO_SWEEP_TIME:
        return m_values.m_bAutoSweepTime;
    case IDC_AUTO_VBW:
        return m_values.m_bAutoVBW;
    case IDC_AUTO_ATTEN:
        return m_values.m_bAutoAttenuation;
    case IDC_AUTO_SEGMENT:
        return m_values.m_bAutoSegmentSize;
    default:
        return m_values.m_bAutoTracePoints;
    }
}

// An edit is enabled only while its Auto flag is clear; the trace points Auto box needs the count
// to be adjustable, and its edit also needs Auto clear.
void CReceiverSettingsPanel::EnableEdits()
{
    for (size_t i = 0; i < SIX; ++i)
        findChild<QWidget*>(QString::number(SETTINGS[i].edit))
            ->setEnabled(!AutoFlag(SETTINGS[i].autoBox));
    if (!m_options.bTracePoints)
        return;
    findChild<QWidget*>(QString::number(IDC_AUTO_POINTS))
        ->setEnabled(m_values.m_bTracePointsAdjustable);
    findChild<QWidget*>(QString::number(IDC_POINTS))
        ->setEnabled(m_values.m_bTracePointsAdjustable && !m_values.m_bAutoTracePoints);
}

// When all six are Auto, Auto All is ticked and validation runs; otherwise nothing changes, and
// Auto All is not cleared here.
void CReceiverSettingsPanel::CheckStates()
{
    if (!m_values.bAllSixAuto())
        return;
    m_values.m_bAutoAll = 1;
    findChild<QCheckBox*>(QString::number(IDC_AUTO_ALL))->setChecked(true);
    m_validate();
}

void CReceiverSettingsPanel::SetCheckStates(int on)
{
    // The boxes and edits are then set to match the values.
    m_values.SetSixAuto(on, m_options.bTracePoints);
    const size_t rows = m_options.bTracePoints ? SETTINGS.size() : SIX;
    for (size_t i = 0; i < rows; ++i)
        findChild<QCheckBox*>(QString::number(SETTINGS[i].autoBox))->setChecked(on != 0);
    EnableEdits();
}

void CReceiverSettingsPanel::OnAutoClicked(int nAutoId)
{
    // Only the Auto boxes are read here, and the edits follow them before
    // the form's validation cycle reads the numbers: a refused number is
    // told by that one read, which the form may know as already told.
    const bool bSweepTimeWasAuto = m_values.m_bAutoSweepTime != 0;
    ReadChecks();
    EnableEdits();
    // Clearing any box clears Auto All; ticking the last of the six clear ones ticks it.
    if (!AutoFlag(nAutoId))
    {
        m_values.m_bAutoAll = 0;
        findChild<QCheckBox*>(QString::number(IDC_AUTO_ALL))->setChecked(false);
    }
    else if (m_values.bAllSixAuto())
    {
        m_values.m_bAutoAll = 1;
        findChild<QCheckBox*>(QString::number(IDC_AUTO_ALL))->setChecked(true);
    }
    StartSweepTime(bSweepTimeWasAuto);
    m_validate();
}

void CReceiverSettingsPanel::OnAutoAll()
{
    const bool bSweepTimeWasAuto = m_values.m_bAutoSweepTime != 0;
    ReadChecks();
    // The Auto All value just read is applied to every row.
    SetCheckStates(m_values.m_bAutoAll);
    StartSweepTime(bSweepTimeWasAuto);
    m_validate();
}

bool CReceiverSettingsPanel::eventFilter(QObject* watched, QEvent* event)
{
    // The event is never consumed; leaving a field only adds a validation run.
    if (bUserLeftField(*event))
        RunReceiverHandler([this] { m_validate(); });
    return QGroupBox::eventFilter(watched, event);
}

int CReceiverSettingsPanel::eBandwidthUnitOf(int eFreqUnit)
{
    // One enum step below the frequency unit, and kHz for Hz or any unit below it.
    return eFreqUnit <= FREQ_HZ ? FREQ_KHZ : eFreqUnit - 1;
}

unsigned int CReceiverSettingsPanel::nVideoAverages(bool bAverage, int nDwellChoice, double dDwell,
                                                    double dSweepTime, unsigned int nSweeps)
{
    // No averaging gives 0; without the dwell choice the count is the number of sweeps; with it,
    // the count is the whole number of sweeps that fit in the dwell time, at least 1 and capped at
    // the unsigned maximum. A dwell of 1.0 s over a 0.3 s sweep gives trunc(3.33) = 3; a zero or
    // NaN sweep time gives 1.
    if (!bAverage)
        return 0;
    if (nDwellChoice != 1)
        return nSweeps;
    if (!(dSweepTime > 0.0))
        return 1;
    const double ratio = std::trunc(dDwell / dSweepTime);
    if (!(ratio >= 1.0))
        return 1;
    return ratio >= 4294967295.0 ? 4294967295u : static_cast<unsigned int>(ratio);
}

double CReceiverSettingsPanel::dThreeDecimals(double value)
{
    // Rounding goes through the same "%.3lf" text a three-decimal display shows: 1.23456 becomes
    // "1.235", which parses as 1.235.
    const CString text = CString::Formatted("%.3lf", value);
    return std::strtod(text.c_str(), nullptr);
}

std::vector<CString> CReceiverSettingsPanel::SplitInputs(const CString& inputs)
{
    // Splits at each ';'. An empty string gives one empty name, and "A;B;" gives A, B and an empty
    // last name.
    std::vector<CString> names;
    CString rest = inputs;
    for (;;)
    {
        const int at = rest.Find(';');
        if (at < 0)
        {
            names.push_back(rest);
            return names;
        }
        names.push_back(rest.Left(at));
        rest = rest.Mid(at + 1);
    }
}

bool CReceiverSettingsPanel::bReadPathReceiver(CSession* pSession, const CString& pathName,
                                               CEMIReceiver*& receiver,
                                               __MIDL_IEMIReceiver_0003& capabilities)
{
    // False with no session, an empty path name or an unknown path; the receiver and capabilities
    // are left untouched.
    if (pathName.IsEmpty() || !pSession)
        return false;
    CSignalPath* path = pSession->pGetPath(pathName);
    if (!path)
        return false;
    RCV_FAIL_CODE code = RCV_FAIL_CODE_NO_RECEIVER;
    const CFormReceiverCall call(path->pGetReceiver(pSession->pGetResources(), code));
    CEMIReceiver* found = call.pGet();
    if (!found)
        return false;
    // The receiver is written only once one has been found.
    receiver = found;
    // Cleared first, so that a query which writes no inputs leaves an empty list instead of
    // earlier text.
    capabilities.sInputs = "";
    // The query's result is not checked; a found receiver returns true.
    receiver->GetCapabilities(&capabilities);
    return true;
}
