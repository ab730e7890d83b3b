/*
 * Builds and runs the resweep dialog, which sweeps the graph's visible frequency range again with
 * the session's interactive composite sweep. Setup fills the sweep-settings list from the
 * sequence's composite sweeps, the output-trace list from the session's composite traces, and the
 * start and stop boxes from the graph's visible range. Changing the chosen settings reloads the
 * detector and demodulation controls from that sweep. The chosen output trace sets the colour
 * picker. Sweep validates the frequencies, copies everything into the interactive process's
 * default band, and starts the session.
 */
#include "vistal/ui/sweep/ResweepDlg.h"

#include "lexicon/Lexicon.h"
#include "lexicon/ui/LexiconUi.h"
#include "ordovan/Band.h"
#include "ordovan/CompositeTrace.h"
#include "ordovan/Sequence.h"
#include "ordovan/Session.h"
#include "processes/rangor/CompositeSweepProcess.h"
#include "toolwell/AppAccess.h"
#include "toolwell/MessageFunctions.h"
#include "toolwell/UserMessages.h"
#include "toolwell/ui/ColorPickerCtrl.h"
#include "toolwell/ui/NumericEdit.h"
#include "units/Units.h"
#include "units/UnitsChecked.h"
#include "vistal/ui/common/ControlExchange.h"
#include "vistal/ui/common/FormTexts.h"
#include "vistal/ui/graph/GraphActiveTrace.h"
#include "vistal/ui/run/TestInProgressDlg.h"
#include "vistal/ui/sweep/SweepConstants.h"
#include "widgery/ui/DataExchange.h"
#include "widgery/ui/QtText.h"
#include "widgery/ui/ReadingOrder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstdlib>

namespace
{
constexpr unsigned int IDS_RESWEEP_CAPTION = 1093;
constexpr unsigned int IDS_NONE = 1489;
constexpr unsigned int IDS_START_ABOVE_STOP = 810;
constexpr unsigned int IDS_NOT_A_NUMBER = 4819;
constexpr unsigned int IDS_VALIDATION = 4818;
constexpr COLORREF BLUE = 0xFF0000;

constexpr int IDC_RANGE_GROUP = 1346;
constexpr int IDC_START_LABEL = 1351;
constexpr int IDC_STOP_LABEL = 1352;
constexpr int IDC_START_UNIT = 1165;
constexpr int IDC_STOP_UNIT = 1354;
constexpr int IDC_DETECTOR_LABEL = 1355;
constexpr int IDC_TRACES_GROUP = 1348;
constexpr int IDC_NAME_LABEL = 1356;
constexpr int IDC_SETTINGS_LABEL = 1357;

// A frequency box's value: shown in the user's locale, read back as a number
// that stays finite in Hz from unit, or refused with a message naming the
// field.
void ExchangeFreq(CDataExchange* pDX, int nIDC, double& value, const char* szName, FREQUNITS unit)
{
    // On save, the text is parsed in the user's locale, then checked to stay finite once converted
    // to Hz. Either failure shows a message naming the field and fails the exchange.
    QLineEdit* edit = pDX->PrepareEditCtrl(nIDC);
    const QLocale locale;
    if (!pDX->m_bSaveAndValidate)
    {
        // Fifteen significant digits, so the value read back on save matches the stored one.
        edit->setText(locale.toString(value, 'g', 15));
        return;
    }
    bool ok = false;
    const double read = locale.toDouble(edit->text().trimmed(), &ok);
    if (!ok || !UnitsConvertFreqChecked(read, unit, FREQ_HZ))
    {
        CMessageBoxRequest request;
        request.sText = sGetMessageText(IDS_NOT_A_NUMBER, szName);
        request.sCaption = LexLoadString(IDS_VALIDATION);
        request.nType = MB_OK | MB_ICONEXCLAMATION;
        request.nId = IDS_NOT_A_NUMBER;
        request.pParent = pDX->m_pDlgWnd;
        user_messages::Get().nMessageBox(request);
        pDX->Fail();
    }
    value = read;
}

// Sorts a combo box's items by text, as a sorted list box keeps them.
void SortItems(QComboBox* combo)
{
    reading_order::Sort(*combo);
}
} // namespace

CResweepDlg::CResweepDlg(QWidget* pParent) : CBaseDialog(TEMPLATE, pParent)
{
    auto label = [this](int id) { return WithControlId(new QLabel(this), id); };
    m_pStart = WithControlId(new CNumericEdit(this), IDC_START);
    m_pStop = WithControlId(new CNumericEdit(this), IDC_STOP);
    m_pDetector = WithControlId(new QComboBox(this), IDC_DETECTOR);
    m_pDemod = WithControlId(new QCheckBox(this), IDC_DEMOD);
    m_pOutput = WithControlId(new QComboBox(this), IDC_OUTPUT_TRACE);
    // The user can type a trace name that is not in the list. NoInsert keeps typed names out of
    // the item list; bStartSweep reads the typed text directly.
    m_pOutput->setEditable(true);
    m_pOutput->setInsertPolicy(QComboBox::NoInsert);
    m_pSettings = WithControlId(new QComboBox(this), IDC_SWEEP_SETTINGS);

    auto* range = WithControlId(new QGroupBox(this), IDC_RANGE_GROUP);
    auto* rangeGrid = new QGridLayout(range);
    rangeGrid->addWidget(label(IDC_START_LABEL), 0, 0);
    rangeGrid->addWidget(m_pStart, 0, 1);
    rangeGrid->addWidget(label(IDC_START_UNIT), 0, 2);
    rangeGrid->addWidget(label(IDC_STOP_LABEL), 1, 0);
    rangeGrid->addWidget(m_pStop, 1, 1);
    rangeGrid->addWidget(label(IDC_STOP_UNIT), 1, 2);
    rangeGrid->addWidget(label(IDC_DETECTOR_LABEL), 2, 0);
    rangeGrid->addWidget(m_pDetector, 2, 1);
    rangeGrid->addWidget(m_pDemod, 2, 2);
    rangeGrid->setColumnStretch(1, 1);

    auto* traces = WithControlId(new QGroupBox(this), IDC_TRACES_GROUP);
    auto* traceGrid = new QGridLayout(traces);
    traceGrid->addWidget(label(IDC_NAME_LABEL), 0, 0);
    traceGrid->addWidget(m_pOutput, 0, 1);
    traceGrid->addWidget(label(IDC_COLOUR_LABEL), 1, 0);
    // An empty placeholder carrying IDC_COLOUR. The colour picker is created into it later, once
    // the layout exists.
    auto* colourPlace = WithControlId(new QWidget(traces), IDC_COLOUR);
    colourPlace->setMinimumSize(48, 22);
    traceGrid->addWidget(colourPlace, 1, 1, Qt::AlignLeft);
    traceGrid->setColumnStretch(1, 1);

    auto* settingsRow = new QHBoxLayout;
    settingsRow->addWidget(label(IDC_SETTINGS_LABEL));
    settingsRow->addWidget(m_pSettings, 1);

    QPushButton* sweep = pMakeButton(IDC_SWEEP);
    sweep->setDefault(true);
    QPushButton* close = pMakeButton(IDC_CLOSE);
    connect(sweep, &QPushButton::clicked, this, [this] { OnSweep(); });
    connect(close, &QPushButton::clicked, this, [this] { OnResweepClose(); });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(sweep);
    buttons->addWidget(close);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(range);
    layout->addWidget(traces);
    layout->addLayout(settingsRow);
    layout->addStretch(1);
    layout->addLayout(buttons);
    ResizeToTemplate(200, 190);

    m_pColour = new CColorPickerCtrl;
    m_pColour->Create(IDC_COLOUR, traces, BLUE);

    connect(m_pSettings, qOverload<int>(&QComboBox::activated), this,
            [this](int) { OnSelchangeComboCompositeSweepSettings(); });
    connect(m_pOutput, qOverload<int>(&QComboBox::activated), this,
            [this](int) { OnSelchangeComboOutputTraceNames(); });
    // The filter lets eventFilter see the combo's FocusOut, so a typed name can pick up its
    // trace's colour.
    m_pOutput->installEventFilter(this);
}

bool CResweepDlg::OnInitDialog()
{
    CBaseDialog::OnInitDialog();
    SetFormText();
    SetupDlg();
    // Reads the freshly loaded controls back into the members.
    UpdateData(true);
    return true;
}

void CResweepDlg::SetFormText()
{
    setWindowTitle(ToQString(LexLoadString(IDS_RESWEEP_CAPTION)));
    SetFormTexts(*this, {{IDC_RANGE_GROUP, 1104},
                         {IDC_START_LABEL, 1478},
                         {IDC_STOP_LABEL, 1479},
                         {IDC_START_UNIT, 66},
                         {IDC_STOP_UNIT, 66},
                         {IDC_DETECTOR_LABEL, 462},
                         {IDC_DEMOD, 562},
                         {IDC_TRACES_GROUP, 419},
                         {IDC_NAME_LABEL, 1454},
                         {IDC_COLOUR_LABEL, 1452},
                         {IDC_SETTINGS_LABEL, 1105},
                         {IDC_SWEEP, 1106},
                         {IDC_CLOSE, 1482},
                         {IDC_CHANGE, 1453}});
}

void CResweepDlg::SetupDlg()
{
    m_pSession = pGetSession();
    LoadCompositeSweepSettings(m_pSession);
    LoadCompositeSweepTraceNames(m_pSession);
    InitFreqStartStop(m_pSession);
}

void CResweepDlg::DoDataExchange(CDataExchange* pDX)
{
    const auto unit = static_cast<FREQUNITS>(m_eFreqUnit);
    ExchangeFreq(pDX, IDC_START, m_dStartFreq, "Start", unit);
    ExchangeFreq(pDX, IDC_STOP, m_dStopFreq, "Stop", unit);
    DDX_Check(pDX, IDC_DEMOD, m_bDemod);
    DDX_CBString(pDX, IDC_SWEEP_SETTINGS, m_strSweepSettings);
    DDX_CBString(pDX, IDC_DETECTOR, m_strDetector);
    DDX_CBString(pDX, IDC_OUTPUT_TRACE, m_strOutputTrace);
}

void CResweepDlg::LoadCompositeSweepSettings(CSession* pSession)
{
    m_pSettings->clear();
    // Without a session or sequence the list stays empty, and the detector and demodulation
    // controls are not reloaded.
    CSequence* sequence = pSession ? pSession->pGetSequence() : nullptr;
    if (!sequence)
        return;
    // The None entry carries a null pointer. pSelectedSweep and findData(nullptr) rely on that.
    m_pSettings->addItem(ToQString(LexLoadString(IDS_NONE)), QVariant::fromValue<void*>(nullptr));
    CCompositeSweepProcess* last = nullptr;
    NODEPOS pos{};
    for (CTreeNode* node = sequence->pGetFirstSubNode(pos); node;
         node = sequence->pGetNextSubNode(pos))
        if (auto* sweep = dynamic_cast<CCompositeSweepProcess*>(node))
        {
            m_pSettings->addItem(ToQString(sweep->sGetName()), QVariant::fromValue<void*>(sweep));
            // The last composite sweep in sequence order becomes the preselected one. For example,
            // with sweeps A then B, B is selected after the sort.
            last = sweep;
        }
    SortItems(m_pSettings);
    // Items are found by their data, so sorting does not disturb the choice. With no composite
    // sweep, last is null and the None entry is selected.
    m_pSettings->setCurrentIndex(m_pSettings->findData(QVariant::fromValue<void*>(last)));
    InitDetectors(last);
    InitDemod(last);
}

void CResweepDlg::LoadCompositeSweepTraceNames(CSession* pSession)
{
    m_pOutput->clear();
    if (pSession)
    {
        std::vector<CString> names;
        pSession->GetCompositeTraceNames(names);
        for (const CString& name : names)
            if (const CCompositeTrace* trace = pSession->pGetCompositeTrace(name))
                m_pOutput->addItem(ToQString(name),
                                   QVariant::fromValue<COLORREF>(trace->GetColor()));
        SortItems(m_pOutput);
    }
    int index = -1;
    const CString active = graph_view::sGetActiveTraceName();
    if (!active.IsEmpty())
        index = m_pOutput->findText(ToQString(active), Qt::MatchExactly);
    // The graph's active trace is preferred. Otherwise the first sorted name is used, or no
    // selection when the list is empty.
    if (index < 0 && m_pOutput->count() > 0)
        index = 0;
    m_pOutput->setCurrentIndex(index);
    if (index >= 0)
        m_pColour->SetColor(m_pOutput->itemData(index).value<COLORREF>());
}

void CResweepDlg::InitFreqStartStop(CSession*)
{
    // Reads the controls first, so the later UpdateData(false) does not overwrite what they
    // already hold. A refused value leaves everything unchanged.
    if (!UpdateData(true))
        return;
    m_eFreqUnit = eGetAppFreqUnit();
    // The frequency unit's code doubles as the lexicon id of its name.
    const QString unit = ToQString(LexLoadString(static_cast<unsigned int>(m_eFreqUnit)));
    for (int id : {IDC_START_UNIT, IDC_STOP_UNIT})
        findChild<QLabel*>(QString::number(id))->setText(unit);
    graph_view::bGetVisibleRange(m_dGraphStart, m_dGraphStop);
    const auto unitCode = static_cast<FREQUNITS>(m_eFreqUnit);
    // Held as shown: three decimals in the frequency unit.
    auto shown = [unitCode](double hz)
    {
        // Rounds by formatting to three decimals and parsing back, so the member equals what the
        // box will show. For example, 1234567 Hz in MHz is 1.234567, which becomes 1.235.
        return std::strtod(CString::Formatted("%.3f", UnitsConvertFreq(hz, FREQ_HZ, unitCode)),
                           nullptr);
    };
    m_dStartFreq = shown(m_dGraphStart);
    m_dStopFreq = shown(m_dGraphStop);
    UpdateData(false);
}

void CResweepDlg::InitDetectors(CCompositeSweepProcess* pProcess)
{
    m_pDetector->clear();
    // The detector list is refilled in full, then sorted like the other lists.
    LexFillComboBox(m_pDetector, sweep_constants::DETECTOR_LIST);
    SortItems(m_pDetector);
    // Without a chosen sweep the detector defaults to peak.
    m_eDetector = pProcess ? pProcess->eGetDetector() : DETECTOR_PEAK;
    switch (m_eDetector)
    {
    case DETECTOR_PEAK:
    case DETECTOR_QUASI_PEAK:
    case DETECTOR_AVERAGE:
        // The detector code is also the lexicon id of its name. The item whose text starts with
        // that name is selected.
        m_pDetector->setCurrentIndex(m_pDetector->findText(
            ToQString(LexLoadString(static_cast<unsigned int>(m_eDetector))), Qt::MatchStartsWith));
        break;
    case DETECTOR_NONE:
        // No detector leaves the list without a selection. bStartSweep then keeps the process's
        // detector unchanged.
        m_pDetector->setCurrentIndex(-1);
        break;
    }
}

void CResweepDlg::InitDemod(CCompositeSweepProcess* pProcess)
{
    // Same read-first order as InitFreqStartStop, so only the demodulation box changes.
    if (!UpdateData(true))
        return;
    m_bDemod = 0;
    if (pProcess)
    {
        const CBand& band = pProcess->GetDefaultBand();
        if (band.nGetReceiverStateCount() > 0)
            m_bDemod = band.GetReceiverState(0).eGetDemod() == DEMOD_ON ? 1 : 0;
    }
    UpdateData(false);
}

bool CResweepDlg::ErrorCheckingForFreq()
{
    // Equal start and stop pass. Only a start above stop is refused.
    if (m_dStopFreq >= m_dStartFreq)
        return true;
    CMessageBoxRequest request;
    request.sText = LexLoadString(IDS_START_ABOVE_STOP);
    request.sCaption = LexLoadString(IDS_RESWEEP_CAPTION);
    request.nType = MB_OK | MB_ICONEXCLAMATION;
    request.nId = IDS_START_ABOVE_STOP;
    request.pParent = this;
    user_messages::Get().nMessageBox(request);
    return false;
}

void CResweepDlg::OnSweep()
{
    // The sweep starts only when every box reads back and the range is ordered.
    if (UpdateData(true) && ErrorCheckingForFreq())
        bStartSweep();
    // The dialog closes whether or not the sweep started.
    OnClose();
}

bool CResweepDlg::bStartSweep()
{
    auto* process =
        m_pSession
            ? dynamic_cast<CCompositeSweepProcess*>(m_pSession->pGetInteractiveCompositeSweep())
            : nullptr;
    if (!process)
        return false;
    // With no detector selected, the process keeps its current detector.
    if (m_pDetector->currentIndex() >= 0)
        process->SetDetector(static_cast<DETECTOR>(m_pDetector->currentData().toInt()));
    const CCompositeSweepProcess* chosen = pSelectedSweep();
    // A missing selection, the None entry or a null pointer all give an empty default-process
    // name.
    const bool none = m_pSettings->currentIndex() < 0 ||
                      m_pSettings->currentText() == ToQString(LexLoadString(IDS_NONE)) || !chosen;
    process->SetDefaultProcess(none ? CString() : chosen->sGetName());
    process->SetTraceColor(m_pColour->GetColor());
    // The combo's text is used, so a typed name not in the list is passed on as typed.
    process->SetOutputTraceName(FromQString(m_pOutput->currentText()));
    // The sweep covers the range the dialog shows.
    const auto unit = static_cast<FREQUNITS>(m_eFreqUnit);
    CBand& band = process->GetDefaultBand();
    // The members are in the dialog's frequency unit. The band takes Hz.
    band.SetStartFreq(UnitsConvertFreq(m_dStartFreq, unit, FREQ_HZ));
    band.SetStopFreq(UnitsConvertFreq(m_dStopFreq, unit, FREQ_HZ));
    m_pSession->SetInteractiveProcess(process);
    // The run event is reset before Start, on the same session the process was handed to.
    CTestInProgressDlg::ResetRunEvent(*m_pSession);
    m_pSession->Start();
    return true;
}

void CResweepDlg::OnResweepClose()
{
    OnClose();
}

CCompositeSweepProcess* CResweepDlg::pSelectedSweep() const
{
    if (m_pSettings->currentIndex() < 0)
        return nullptr;
    // The item's data is the sweep node stored by LoadCompositeSweepSettings. It is null for the
    // None entry.
    return static_cast<CCompositeSweepProcess*>(m_pSettings->currentData().value<void*>());
}

void CResweepDlg::OnSelchangeComboCompositeSweepSettings()
{
    // A refused value ends the handler before the detector and demodulation controls are reloaded.
    if (!UpdateData(true) || m_pSettings->currentIndex() < 0)
        return;
    InitDetectors(pSelectedSweep());
    // For the None entry both calls get null, giving the peak detector and demodulation off.
    InitDemod(pSelectedSweep());
}

void CResweepDlg::OnSelchangeComboOutputTraceNames()
{
    if (m_pOutput->currentIndex() >= 0)
        m_pColour->SetColor(m_pOutput->currentData().value<COLORREF>());
}

void CResweepDlg::OnKillfocusComboOutputTraceNames()
{
    if (!UpdateData(true))
        return;
    // Only an exact match to a listed trace changes the colour. An unknown typed name keeps the
    // current colour.
    const int index = m_pOutput->findText(ToQString(m_strOutputTrace), Qt::MatchExactly);
    if (index >= 0)
        m_pColour->SetColor(m_pOutput->itemData(index).value<COLORREF>());
}

bool CResweepDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_pOutput && event->type() == QEvent::FocusOut)
        OnKillfocusComboOutputTraceNames();
    // The event is always passed on, so the combo still handles its own focus change.
    return CBaseDialog::eventFilter(watched, event);
}
