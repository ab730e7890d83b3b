/*
 * Builds the signal-and-detector page and moves values between the measure process and its
 * controls. OnInitDialog fills the path combo from the session and then calls Display. Display
 * reads into the members the enable flags and dwell times of receiver states 0 to 2, the session's
 * active path, the signal selection and the frequency range, then pushes them to the controls.
 * bUpdate validates through UpdateData(true) and writes them back to the band and the process.
 * m_bFilling is raised while the page changes the path combo itself, so only the user's changes
 * reach the sheet's OnSelectPath.
 */
#include "vistal/ui/measure/MeasureSelectPage.h"

#include "lexicon/Lexicon.h"
#include "ordovan/Band.h"
#include "ordovan/Session.h"
#include "processes/tallier/MeasureProcess.h"
#include "support/ReceiverState.h"
#include "support/ReceiverStateLimits.h"
#include "toolwell/AppAccess.h"
#include "toolwell/ui/NumericEdit.h"
#include "units/NoValueMarks.h"
#include "units/Units.h"
#include "vistal/ui/common/ControlExchange.h"
#include "vistal/ui/common/FormTexts.h"
#include "vistal/ui/measure/IMeasureData.h"
#include "vistal/ui/measure/MeasureTexts.h"
#include "widgery/ui/DataExchange.h"
#include "widgery/ui/QtText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

#include <vector>

namespace
{
constexpr unsigned int IDS_FROM_LIST = 1306;
constexpr unsigned int IDS_ALL_SHOWN = 1307;
constexpr unsigned int IDS_SELECTED = 848;
constexpr unsigned int IDS_FROM = 1308;
constexpr unsigned int IDS_TO = 1309;
constexpr unsigned int IDS_DETECTORS = 462;
constexpr unsigned int IDS_PEAK = 838;
constexpr unsigned int IDS_QUASI_PEAK = 839;
constexpr unsigned int IDS_AVERAGE = 840;

// The labels and unit labels of the three dwell times, in state order.
constexpr int DWELL_LABELS[3] = {1453, 1456, 1459};
// DoDataExchange takes the seconds suffix for all three dwell edits from DWELL_UNITS[0].
constexpr int DWELL_UNITS[3] = {1454, 1457, 1460};

// This is the unit the range edits use in both directions: Hz to this unit in Display, and back to
// Hz in bUpdate.
FREQUNITS appUnit()
{
    return static_cast<FREQUNITS>(eGetAppFreqUnit());
}
} // namespace

CMeasureSelectPage::CMeasureSelectPage(IMeasureData& sheet)
    : CPropertyPage(TEMPLATE), m_sheet(sheet)
{
    auto label = [this](int id) { return WithControlId(new QLabel(this), id); };
    auto edit = [this](int id) { return WithControlId(new CNumericEdit(this), id); };

    // Kept as a member: its index changes drive the sheet's path handling, and LoadSignalPaths and
    // sGetSelectedPath fill and read it.
    m_pPath = WithControlId(new QComboBox(this), IDC_PATH);
    auto* pathRow = new QHBoxLayout;
    pathRow->addWidget(label(IDC_PATH_LABEL));
    pathRow->addWidget(m_pPath, 1);

    auto* fromList = WithControlId(new QGroupBox(this), IDC_FROM_LIST_GROUP);
    auto* listGrid = new QGridLayout(fromList);
    // The three radio buttons are added in the order DDX_Radio maps to 0, 1 and 2: all shown,
    // selected, range.
    listGrid->addWidget(WithControlId(new QRadioButton(fromList), IDC_ALL_SHOWN), 0, 0, 1, 6);
    listGrid->addWidget(WithControlId(new QRadioButton(fromList), IDC_SELECTED), 1, 0, 1, 6);
    listGrid->addWidget(WithControlId(new QRadioButton(fromList), IDC_RANGE), 2, 0);
    listGrid->addWidget(edit(IDC_RANGE_START), 2, 1);
    listGrid->addWidget(label(IDC_START_UNIT), 2, 2);
    listGrid->addWidget(label(IDC_TO_LABEL), 2, 3);
    listGrid->addWidget(edit(IDC_RANGE_STOP), 2, 4);
    listGrid->addWidget(label(IDC_STOP_UNIT), 2, 5);

    auto* detectors = WithControlId(new QGroupBox(this), IDC_DETECTORS_GROUP);
    auto* detectorGrid = new QGridLayout(detectors);
    const int boxes[3] = {IDC_PEAK, IDC_QUASI_PEAK, IDC_AVERAGE};
    const int dwells[3] = {IDC_PEAK_DWELL, IDC_QUASI_PEAK_DWELL, IDC_AVERAGE_DWELL};
    // Row n holds receiver state n's check box, dwell label, dwell edit and unit label.
    for (int n = 0; n < 3; ++n)
    {
        detectorGrid->addWidget(WithControlId(new QCheckBox(detectors), boxes[n]), n, 0);
        detectorGrid->addWidget(WithControlId(new QLabel(detectors), DWELL_LABELS[n]), n, 1);
        detectorGrid->addWidget(WithControlId(new CNumericEdit(detectors), dwells[n]), n, 2);
        detectorGrid->addWidget(WithControlId(new QLabel(detectors), DWELL_UNITS[n]), n, 3);
    }

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(pathRow);
    layout->addWidget(fromList);
    layout->addWidget(detectors);
    layout->addStretch(1);

    // This signal also fires when the page clears, refills or sets the combo itself. m_bFilling
    // blocks those cases, and bHasWindow blocks signals before the page is set up.
    connect(m_pPath, &QComboBox::currentIndexChanged, this,
            [this]
            {
                if (!m_bFilling && bHasWindow())
                    m_sheet.OnSelectPath();
            });
}

CMeasureSelectPage::~CMeasureSelectPage() = default;

void CMeasureSelectPage::OnCreate()
{
    // The sheet takes its stored placement now and moves there when it is
    // initialised.
    m_sheet.ReadPlacement();
}

void CMeasureSelectPage::OnInitDialog()
{
    // Paths are listed before Display so that exchanging m_strPath can select a matching entry.
    LoadSignalPaths();
    Display();
}

void CMeasureSelectPage::SetFormText()
{
    // The enum value of the application's frequency unit serves as the text number for both range
    // unit labels.
    const unsigned int unit = static_cast<unsigned int>(appUnit());
    SetFormTexts(*this, {{IDC_PATH_LABEL, measure_texts::IDS_PATH},
                         {IDC_FROM_LIST_GROUP, IDS_FROM_LIST},
                         {IDC_ALL_SHOWN, IDS_ALL_SHOWN},
                         {IDC_SELECTED, IDS_SELECTED},
                         {IDC_RANGE, IDS_FROM},
                         {IDC_TO_LABEL, IDS_TO},
                         {IDC_START_UNIT, unit},
                         {IDC_STOP_UNIT, unit},
                         {IDC_DETECTORS_GROUP, IDS_DETECTORS},
                         {IDC_PEAK, IDS_PEAK},
                         {IDC_QUASI_PEAK, IDS_QUASI_PEAK},
                         {IDC_AVERAGE, IDS_AVERAGE}});
    // All three rows get the same dwell label and time-unit text.
    for (int n = 0; n < 3; ++n)
        SetFormTexts(*this, {{DWELL_LABELS[n], measure_texts::IDS_DWELL_TIME},
                             {DWELL_UNITS[n], measure_texts::IDS_TIME_UNIT}});
}

void CMeasureSelectPage::LoadSignalPaths()
{
    // Clearing and refilling emit index changes. The flag keeps them from reaching OnSelectPath.
    m_bFilling = true;
    m_pPath->clear();
    std::vector<CString> names;
    // Without a session the list stays empty and the index becomes -1.
    if (CSession* session = m_sheet.pGetSession())
        session->GetPathNames(names);
    for (const CString& name : names)
        m_pPath->addItem(ToQString(name));
    m_pPath->setCurrentIndex(m_pPath->count() > 0 ? 0 : -1);
    m_bFilling = false;
}

void CMeasureSelectPage::Display()
{
    CMeasureProcess* process = m_sheet.pGetMeasureProcess();
    if (!process)
        return;
    const CBand& band = process->GetDefaultBand();
    // Index 0 is peak, 1 is quasi-peak and 2 is average, matching the check boxes.
    m_bPeak = band.bGetReceiverStateEnabled(0) ? 1 : 0;
    m_bQuasiPeak = band.bGetReceiverStateEnabled(1) ? 1 : 0;
    m_bAverage = band.bGetReceiverStateEnabled(2) ? 1 : 0;
    m_dPeakDwell = band.GetReceiverState(0).fGetDwellTime();
    m_dQuasiPeakDwell = band.GetReceiverState(1).fGetDwellTime();
    m_dAverageDwell = band.GetReceiverState(2).fGetDwellTime();
    m_strPath = m_sheet.pGetSession()->sGetActivePath();
    // SELECT_SELECTED maps to 1 and SELECT_FROM_RANGE to 2. Any other value, SELECT_DISPLAYED
    // included, shows as 0.
    switch (process->eGetSignalSelection())
    {
    case CMeasureProcess::SELECT_SELECTED:
        m_nSelection = 1;
        break;
    case CMeasureProcess::SELECT_FROM_RANGE:
        m_nSelection = 2;
        break;
    default:
        m_nSelection = 0;
        break;
    }
    // An end never set keeps what the edit shows (0 on a new page).
    const CFreqRange range = process->GetFreqRange();
    // An end stored as NOFREQ is skipped. Otherwise Hz is converted to the application unit, so
    // 30000000 Hz with FREQ_KHZ shows as 30000.
    if (range.dGetStartFreq() != NOFREQ)
        m_dRangeStart = UnitsConvertFreq(range.dGetStartFreq(), FREQ_HZ, appUnit());
    if (range.dGetStopFreq() != NOFREQ)
        m_dRangeStop = UnitsConvertFreq(range.dGetStopFreq(), FREQ_HZ, appUnit());
    // Putting m_strPath into the combo can change its index, so the flag keeps that from
    // triggering OnSelectPath.
    m_bFilling = true;
    UpdateData(false);
    m_bFilling = false;
}

void CMeasureSelectPage::DoDataExchange(CDataExchange* pDX)
{
    const CString dwell = LexLoadString(measure_texts::IDS_DWELL_TIME);
    DDX_CBString(pDX, IDC_PATH, m_strPath);
    // The ids must stay in this order, which gives the 0, 1 and 2 meanings used in Display and
    // bUpdate.
    DDX_Radio(pDX, {IDC_ALL_SHOWN, IDC_SELECTED, IDC_RANGE}, m_nSelection);
    namespace limits = receiver_state_limits;
    // Both range ends accept 0 up to the receiver's maximum frequency, converted to the
    // application unit.
    const double maxFreq = UnitsConvertFreq(limits::MAX_FREQ_HZ, FREQ_HZ, appUnit());
    // Both range edits take their suffix from the stop unit label, which holds the same text as
    // the start label.
    const CNumericEdit::Form freq{CNumericEdit::FIVE_DIGITS, sLabelText(*this, IDC_STOP_UNIT)};
    CNumericEdit::DDX(pDX, IDC_RANGE_START, m_dRangeStart, LexLoadString(IDS_FROM).c_str(), 0.0,
                      maxFreq, freq);
    CNumericEdit::DDX(pDX, IDC_RANGE_STOP, m_dRangeStop, LexLoadString(IDS_TO).c_str(), 0.0,
                      maxFreq, freq);
    DDX_Check(pDX, IDC_PEAK, m_bPeak);
    DDX_Check(pDX, IDC_QUASI_PEAK, m_bQuasiPeak);
    DDX_Check(pDX, IDC_AVERAGE, m_bAverage);
    const CNumericEdit::Form seconds{CNumericEdit::FIVE_DIGITS, sLabelText(*this, DWELL_UNITS[0])};
    // Each dwell time accepts 0 up to MAX_TIME_S seconds.
    CNumericEdit::DDX(pDX, IDC_PEAK_DWELL, m_dPeakDwell, dwell.c_str(), 0.0, limits::MAX_TIME_S,
                      seconds);
    CNumericEdit::DDX(pDX, IDC_QUASI_PEAK_DWELL, m_dQuasiPeakDwell, dwell.c_str(), 0.0,
                      limits::MAX_TIME_S, seconds);
    CNumericEdit::DDX(pDX, IDC_AVERAGE_DWELL, m_dAverageDwell, dwell.c_str(), 0.0,
                      limits::MAX_TIME_S, seconds);
}

bool CMeasureSelectPage::bUpdate()
{
    // A refused value returns false before the band or process is touched.
    if (!UpdateData(true))
        return false;
    CMeasureProcess* process = m_sheet.pGetMeasureProcess();
    if (!process)
        return true;
    CBand& band = process->GetDefaultBand();
    // An empty path, from no window or no selection, keeps the band's current path.
    const CString path = sGetSelectedPath();
    if (!path.IsEmpty())
        band.SetPath(path);
    const int enabled[3] = {m_bPeak, m_bQuasiPeak, m_bAverage};
    const double dwells[3] = {m_dPeakDwell, m_dQuasiPeakDwell, m_dAverageDwell};
    // Each state is copied, changed and written back, so settings from the receiver page survive.
    // The enable flag is set separately on the band.
    for (unsigned int n = 0; n < 3; ++n)
    {
        band.SetReceiverStateEnabled(n, enabled[n] != 0);
        CReceiverState state(band.GetReceiverState(n));
        state.SetDwellTime(static_cast<float>(dwells[n]));
        band.SetReceiverState(n, state);
    }
    const CMeasureProcess::SELECTION_CRITERIA selections[3] = {CMeasureProcess::SELECT_DISPLAYED,
                                                               CMeasureProcess::SELECT_SELECTED,
                                                               CMeasureProcess::SELECT_FROM_RANGE};
    // An index of -1, from a page never shown, leaves the process's selection as it was.
    if (m_nSelection >= 0 && m_nSelection < 3)
        process->SetSignalSelection(selections[m_nSelection]);
    // The range is always stored, converted back to Hz. An end that was never set and still shows
    // 0 is stored as 0, not NOFREQ.
    process->SetFreqRange(CFreqRange(UnitsConvertFreq(m_dRangeStart, appUnit(), FREQ_HZ),
                                     UnitsConvertFreq(m_dRangeStop, appUnit(), FREQ_HZ)));
    return true;
}

CString CMeasureSelectPage::sGetSelectedPath() const
{
    if (!bHasWindow() || m_pPath->currentIndex() < 0)
        return "";
    return FromQString(m_pPath->currentText());
}
