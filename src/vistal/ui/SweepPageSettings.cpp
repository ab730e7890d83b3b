/*
 * The receiver-settings page of the CSweepDlg2 sweep sheet. It has seven groups, each with an Auto
 * box and a numeric edit: six are covered by Auto All, plus trace points. It also has an input
 * combo, a preamp box and an uncalibrated warning. Create builds the controls only on its first
 * call, and later code finds them by their id as object name. Until then, UpdateData, number
 * writing and enabling do nothing. Every user handler runs through the sheet's RunHandler. Each
 * Auto change reads the controls, updates the enabled edits and the Auto All box, then asks the
 * sheet to validate again.
 */
#include "vistal/ui/SweepPageSettings.h"

#include "lexicon/Lexicon.h"
#include "toolwell/ui/NumericEdit.h"
#include "vistal/ui/ControlExchange.h"
#include "vistal/ui/SweepDlg2.h"
#include "widgery/ui/DataExchange.h"
#include "widgery/ui/QtText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QVBoxLayout>

#include <array>

namespace
{
// Lexicon string numbers of the page's fixed texts.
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
constexpr unsigned int IDS_UNCAL = 1514;
constexpr unsigned int IDS_DB = 41;
constexpr unsigned int IDS_TIME_UNIT = 73;

// One receiver setting: its group box, Auto box, edit, unit label (0 for
// none) and name.
struct Setting
{
    int group;
    int autoBox;
    int edit;
    int unit;
    unsigned int name;
};
using P = CSweepPageSettings;
// The six settings of Auto All, then the trace points.
constexpr std::array<Setting, 7> SETTINGS = {{
    {P::IDC_RBW_GROUP, P::IDC_AUTO_RBW, P::IDC_RBW, P::IDC_RBW_UNIT, IDS_RBW},
    {P::IDC_REF_GROUP, P::IDC_AUTO_REF, P::IDC_REF, P::IDC_REF_UNIT, IDS_REF_LEVEL},
    {P::IDC_SWEEP_TIME_GROUP, P::IDC_AUTO_SWEEP_TIME, P::IDC_SWEEP_TIME, P::IDC_SWEEP_TIME_UNIT,
     IDS_SWEEP_TIME},
    {P::IDC_VBW_GROUP, P::IDC_AUTO_VBW, P::IDC_VBW, P::IDC_VBW_UNIT, IDS_VBW},
    {P::IDC_ATTEN_GROUP, P::IDC_AUTO_ATTEN, P::IDC_ATTEN, P::IDC_ATTEN_UNIT, IDS_ATTENUATION},
    {P::IDC_SEGMENT_GROUP, P::IDC_AUTO_SEGMENT, P::IDC_SEGMENT, P::IDC_SEGMENT_UNIT,
     IDS_SEGMENT_SIZE},
    {P::IDC_POINTS_GROUP, P::IDC_AUTO_POINTS, P::IDC_POINTS, 0, IDS_TRACE_POINTS},
}};
// The number of leading SETTINGS entries under Auto All; it is also the index of the trace-points
// entry, which EnableEdits handles apart.
constexpr size_t TRACE_POINTS = 6;
// Wide enough for a segment size in Hz with its five decimals.
constexpr int EDIT_WIDTH = 110;

// Loads a lexicon string as a QString.
QString text(unsigned int id)
{
    return ToQString(LexLoadString(id));
}

// Names a widget by its control number so that findChild with QString::number(id) finds it later,
// and returns it for chaining.
template <class W> W* control(W* widget, int id)
{
    widget->setObjectName(QString::number(id));
    return widget;
}
} // namespace

CSweepPageSettings::CSweepPageSettings(CSweepDlg2& sheet) : m_sheet(sheet)
{
    // The page's object name is its template number.
    setObjectName(QString::number(TEMPLATE));
}

CSweepPageSettings::~CSweepPageSettings()
{
    // The numeric edits got this page as event filter in MakeControls. The filter is removed here,
    // before the page's own part is gone, so that later events on the edits stop reaching
    // eventFilter.
    for (QObject* watched : findChildren<QLineEdit*>())
        watched->removeEventFilter(this);
}

void CSweepPageSettings::MakeControls()
{
    auto* group = control(new QGroupBox(this), IDC_GROUP);
    auto* grid = new QGridLayout(group);
    auto* autoAll = control(new QCheckBox(group), IDC_AUTO_ALL);
    grid->addWidget(autoAll, 0, 0, 1, 2);
    // A click reads the controls and spreads Auto All, inside the sheet's handler wrapper.
    connect(autoAll, &QCheckBox::clicked, this,
            [this] { m_sheet.RunHandler([this] { OnAutoAll(); }); });
    int index = 0;
    for (const Setting& setting : SETTINGS)
    {
        auto* box = control(new QGroupBox(group), setting.group);
        auto* row = new QHBoxLayout(box);
        auto* check = control(new QCheckBox(box), setting.autoBox);
        auto* edit = control(new CNumericEdit(box), setting.edit);
        edit->setMinimumWidth(EDIT_WIDTH);
        // Lets eventFilter see the edit lose focus, which starts the sheet's validation.
        edit->installEventFilter(this);
        row->addWidget(check);
        row->addWidget(edit, 1);
        if (setting.unit)
            row->addWidget(control(new QLabel(box), setting.unit));
        const int id = setting.autoBox;
        // The id is captured by value, so each handler reports its own Auto box.
        connect(check, &QCheckBox::clicked, this,
                [this, id] { m_sheet.RunHandler([this, id] { OnAutoClicked(id); }); });
        // Two settings per row, starting at grid row 1. The seventh entry, trace points at index
        // 6, lands in row 4, column 0, and row 5 holds the input and the preamp.
        grid->addWidget(box, 1 + index / 2, index % 2);
        ++index;
    }
    m_pInput = control(new QComboBox(group), IDC_INPUT);
    auto* inputRow = new QHBoxLayout;
    inputRow->addWidget(control(new QLabel(group), IDC_INPUT_LABEL));
    inputRow->addWidget(m_pInput, 1);
    grid->addLayout(inputRow, 5, 0);
    grid->addWidget(control(new QCheckBox(group), IDC_PREAMP), 5, 1);

    m_pUncal = CSweepDlg2::pCreateUncalWarning(this);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(m_pUncal);
    layout->addStretch(1);
}

void CSweepPageSettings::SetFormText()
{
    findChild<QGroupBox*>(QString::number(IDC_GROUP))->setTitle(text(IDS_RECEIVER_SETTINGS));
    findChild<QCheckBox*>(QString::number(IDC_AUTO_ALL))->setText(text(IDS_AUTO_ALL));
    // The bandwidth and amplitude unit values are used directly as lexicon string numbers for the
    // unit labels.
    const unsigned int bandwidthUnit = static_cast<unsigned int>(m_sheet.eGetBandwidthUnit());
    for (const Setting& setting : SETTINGS)
    {
        findChild<QGroupBox*>(QString::number(setting.group))->setTitle(text(setting.name));
        findChild<QCheckBox*>(QString::number(setting.autoBox))->setText(text(IDS_AUTO));
    }
    // Pairs each label id with the string number it shows. Sweep time, attenuation, the input
    // label and the warning use fixed strings.
    const std::pair<int, unsigned int> units[] = {
        {IDC_RBW_UNIT, bandwidthUnit},
        {IDC_VBW_UNIT, bandwidthUnit},
        {IDC_SEGMENT_UNIT, bandwidthUnit},
        {IDC_REF_UNIT, static_cast<unsigned int>(m_sheet.eGetAmpUnit())},
        {IDC_SWEEP_TIME_UNIT, IDS_TIME_UNIT},
        {IDC_ATTEN_UNIT, IDS_DB},
        {IDC_INPUT_LABEL, IDS_INPUT},
        {IDC_UNCAL, IDS_UNCAL},
    };
    for (const auto& [id, string] : units)
        findChild<QLabel*>(QString::number(id))->setText(text(string));
    findChild<QCheckBox*>(QString::number(IDC_PREAMP))->setText(text(IDS_PREAMP));
}

void CSweepPageSettings::Create()
{
    // Building twice would create a second set of controls, so later calls return at once.
    if (m_bCreated)
        return;
    MakeControls();
    // Set before the handler runs, because UpdateData and EnableEdits do nothing while it is
    // false.
    m_bCreated = true;
    m_sheet.RunHandler(
        [this]
        {
            SetFormText();
            // The inputs are loaded before UpdateData(false), so the combo already holds the names
            // when m_strInput is written to it.
            m_sheet.LoadReceiverInputs();
            UpdateData(false);
            EnableEdits();
        });
}

void CSweepPageSettings::OnSetActive()
{
    // Each time the page becomes active, the three values are rewritten with fixed decimals;
    // before Create these writes do nothing.
    FormatRefLevel();
    FormatSweepTime();
    FormatSegmentSize();
    if (m_bCreated)
        findChild<QWidget*>(QString::number(IDC_PREAMP))->setVisible(m_sheet.bGetHasPreamp());
}

bool CSweepPageSettings::UpdateData(bool bSave)
{
    // Before the controls exist there is nothing to exchange, and that counts as success.
    if (!m_bCreated)
        return true;
    return ::UpdateData(this, bSave,
                        [this](CDataExchange* pDX)
                        {
                            DDX_Check(pDX, IDC_AUTO_ALL, m_bAutoAll);
                            DDX_Check(pDX, IDC_AUTO_RBW, m_bAutoRBW);
                            DDX_Check(pDX, IDC_AUTO_REF, m_bAutoRefLevel);
                            DDX_Check(pDX, IDC_AUTO_SWEEP_TIME, m_bAutoSweepTime);
                            DDX_Check(pDX, IDC_AUTO_VBW, m_bAutoVBW);
                            DDX_Check(pDX, IDC_AUTO_ATTEN, m_bAutoAttenuation);
                            DDX_Check(pDX, IDC_AUTO_SEGMENT, m_bAutoSegmentSize);
                            DDX_Check(pDX, IDC_AUTO_POINTS, m_bAutoTracePoints);
                            DDX_Check(pDX, IDC_PREAMP, m_bUsePreamp);
                            DDX_CBString(pDX, IDC_INPUT, m_strInput);
                            // Each numeric edit is exchanged together with its setting's lexicon
                            // name.
                            CNumericEdit::DDX(pDX, IDC_RBW, m_dRBW, LexLoadString(IDS_RBW).c_str());
                            CNumericEdit::DDX(pDX, IDC_REF, m_dRefLevel,
                                              LexLoadString(IDS_REF_LEVEL).c_str());
                            CNumericEdit::DDX(pDX, IDC_SWEEP_TIME, m_dSweepTime,
                                              LexLoadString(IDS_SWEEP_TIME).c_str());
                            CNumericEdit::DDX(pDX, IDC_VBW, m_dVBW, LexLoadString(IDS_VBW).c_str());
                            CNumericEdit::DDX(pDX, IDC_ATTEN, m_dAttenuation,
                                              LexLoadString(IDS_ATTENUATION).c_str());
                            CNumericEdit::DDX(pDX, IDC_SEGMENT, m_dSegmentSize,
                                              LexLoadString(IDS_SEGMENT_SIZE).c_str());
                            CNumericEdit::DDX(pDX, IDC_POINTS, m_nTracePoints,
                                              LexLoadString(IDS_TRACE_POINTS).c_str());
                        });
}

void CSweepPageSettings::LoadInputs(const std::vector<CString>& names)
{
    if (!m_pInput)
        return;
    m_pInput->clear();
    for (const CString& name : names)
        m_pInput->addItem(ToQString(name));
    // Selects the first input, or none (-1) when the list is empty.
    m_pInput->setCurrentIndex(m_pInput->count() > 0 ? 0 : -1);
}

CString CSweepPageSettings::sGetSelectedInput() const
{
    // With no combo yet, or nothing selected, the result is an empty string.
    if (!m_pInput || m_pInput->currentIndex() < 0)
        return "";
    return FromQString(m_pInput->currentText());
}

void CSweepPageSettings::ShowMeasUnCal(bool bShow)
{
    if (m_pUncal)
        m_pUncal->setVisible(bShow);
}

void CSweepPageSettings::WriteNumber(int nIDC, double value, int decimals)
{
    if (!m_bCreated)
        return;
    // Without group separators, which the edit refuses when it reads the text back.
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    // Fixed notation with the given decimals and the locale's decimal sign: a sweep time of 0.0025
    // with 5 decimals shows as 0.00250.
    findChild<QLineEdit*>(QString::number(nIDC))->setText(locale.toString(value, 'f', decimals));
}

void CSweepPageSettings::FormatRefLevel()
{
    // The reference level shows three decimals; sweep time and segment size show five.
    WriteNumber(IDC_REF, m_dRefLevel, 3);
}

void CSweepPageSettings::FormatSweepTime()
{
    WriteNumber(IDC_SWEEP_TIME, m_dSweepTime, 5);
}

void CSweepPageSettings::FormatSegmentSize()
{
    WriteNumber(IDC_SEGMENT, m_dSegmentSize, 5);
}

int& CSweepPageSettings::AutoFlag(int nAutoId)
{
    // Maps an Auto box id to its flag. Any other id, IDC_AUTO_POINTS included, gives the
    // trace-points flag.
    switch (nAutoId)
    {
    case IDC_AUTO_RBW:
        return m_bAutoRBW;
    case IDC_AUTO_REF:
        return m_bAutoRefLevel;
    case IDC_AUTO_SWEEP_TIME:
        return m_bAutoSweepTime;
    case IDC_AUTO_VBW:
        return m_bAutoVBW;
    case IDC_AUTO_ATTEN:
        return m_bAutoAttenuation;
    case IDC_AUTO_SEGMENT:
        return m_bAutoSegmentSize;
    default:
        return m_bAutoTracePoints;
    }
}

void CSweepPageSettings::EnableEdits()
{
    if (!m_bCreated)
        return;
    // For the six Auto All settings, each edit is enabled only while its Auto flag is off.
    for (size_t i = 0; i < TRACE_POINTS; ++i)
        findChild<QWidget*>(QString::number(SETTINGS[i].edit))
            ->setEnabled(!AutoFlag(SETTINGS[i].autoBox));
    // Trace points also depend on m_bTracePointsAdjustable. Its Auto box is enabled only when that
    // is set, and its edit needs it set and Auto off as well.
    findChild<QWidget*>(QString::number(IDC_AUTO_POINTS))->setEnabled(m_bTracePointsAdjustable);
    findChild<QWidget*>(QString::number(IDC_POINTS))
        ->setEnabled(m_bTracePointsAdjustable && !m_bAutoTracePoints);
}

void CSweepPageSettings::CheckStates()
{
    // Auto All is switched on only when all six of its settings are on; the trace-points flag is
    // not checked. Nothing is cleared here when one is off.
    if (m_bAutoAttenuation && m_bAutoRBW && m_bAutoRefLevel && m_bAutoSegmentSize &&
        m_bAutoSweepTime && m_bAutoVBW)
    {
        m_bAutoAll = 1;
        // Without controls, only the flag changes.
        if (m_bCreated)
            findChild<QCheckBox*>(QString::number(IDC_AUTO_ALL))->setChecked(true);
        m_sheet.OnValidateState();
    }
}

void CSweepPageSettings::SetCheckStates(int on)
{
    // All seven entries are set, so Auto All also switches the trace-points flag and box.
    for (const Setting& setting : SETTINGS)
    {
        // Any non-zero value is stored as 1.
        AutoFlag(setting.autoBox) = on ? 1 : 0;
        if (m_bCreated)
            findChild<QCheckBox*>(QString::number(setting.autoBox))->setChecked(on != 0);
    }
    EnableEdits();
}

void CSweepPageSettings::OnAutoClicked(int nAutoId)
{
    // The boxes are read first, so that AutoFlag reflects the click just made.
    UpdateData(true);
    EnableEdits();
    if (AutoFlag(nAutoId))
        CheckStates();
    else
    {
        // Turning any single setting off clears Auto All, both flag and box.
        m_bAutoAll = 0;
        findChild<QCheckBox*>(QString::number(IDC_AUTO_ALL))->setChecked(false);
    }
    m_sheet.OnValidateState();
}

void CSweepPageSettings::OnAutoAll()
{
    UpdateData(true);
    // m_bAutoAll, just read from its box, is spread to every setting and then the edits are
    // enabled to match.
    SetCheckStates(m_bAutoAll);
    m_sheet.OnValidateState();
}

void CSweepPageSettings::OnKillFocusEdit()
{
    m_sheet.OnValidateState();
}

bool CSweepPageSettings::eventFilter(QObject* watched, QEvent* event)
{
    // Only a focus-out after Create starts validation. The base filter's answer is returned, so
    // the edit still gets the event.
    if (event->type() == QEvent::FocusOut && m_bCreated)
        m_sheet.RunHandler([this] { OnKillFocusEdit(); });
    return QWidget::eventFilter(watched, event);
}
