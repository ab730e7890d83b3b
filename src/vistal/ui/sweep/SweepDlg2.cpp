/*
 * Runs a two-tab sweep sheet that loads a composite sweep process, its default band and the band's
 * receiver state 0 into the page fields, validates them with the receiver, and writes them back.
 * DisplayObject fills m_state and the fields, and GetState copies the state into the fields,
 * converting units. SetState reads the fields back, checks the range, writes range and segment
 * size into the band, has the receiver validate m_state, and restores the band when the segments
 * do not fit. bUpdateObject is the full write when the sheet is left. OnUpdateSweep adds the A-B
 * trace check. bLeaving sets m_pLeave for one leaving action, during which receiver calls go
 * through it.
 */
#include "vistal/ui/sweep/SweepDlg2.h"

#include "devices/EMIReceiver.h"
#include "devices/SignalPath.h"
#include "korbelhost/KorbelStatus.h"
#include "lexicon/Lexicon.h"
#include "ordovan/CompositeTrace.h"
#include "ordovan/Session.h"
#include "processes/rangor/CompositeSweepProcess.h"
#include "processes/rangor/ReceiverResolution.h"
#include "processes/rangor/SweepLimits.h"
#include "toolwell/AppAccess.h"
#include "toolwell/MessageFunctions.h"
#include "toolwell/UserMessages.h"
#include "units/NoValueMarks.h"
#include "units/Units.h"
#include "vistal/ui/common/ButtonTexts.h"
#include "vistal/ui/common/FieldLeave.h"
#include "vistal/ui/common/FormReceiverCall.h"
#include "vistal/ui/common/ReceiverAction.h"
#include "vistal/ui/common/ReceiverHandler.h"
#include "vistal/ui/graph/CompositeTraceView.h"
#include "vistal/ui/sweep/ReceiverSettingsPanel.h"
#include "vistal/ui/sweep/SweepConstants.h"
#include "vistal/ui/sweep/SweepPageRange.h"
#include "vistal/ui/sweep/SweepPageSettings.h"
#include "widgery/ui/QtText.h"
#include "widgery/ui/WindowRecords.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace
{
constexpr unsigned int IDS_RANGE_TAB = 1104;
constexpr unsigned int IDS_SETTINGS_TAB = 1088;
constexpr unsigned int IDS_RUN = 1497;
constexpr unsigned int IDS_DONE = 1443;
constexpr unsigned int IDS_AB_RESULT = 4907;

// Presets of the parameter the receiver's validation gets: before the
// automatic segment size, and before the full check.
constexpr int VALIDATE_SEGMENT_SIZE = 6;
constexpr int VALIDATE_ALL = 0;
// The trace points a receiver is asked for when they are set by hand.
constexpr unsigned int MIN_TRACE_POINTS = 101;
constexpr unsigned int MAX_TRACE_POINTS = 8192;

// The defaults shown before the state is read.
} // namespace

// While a leaving action is active, the receiver call goes through its bCall. Otherwise the call
// runs directly and its own result is returned.
template <class Call> bool CSweepDlg2::bReceiverCall(Call call)
{
    return m_pLeave ? m_pLeave->bCall(call) : call();
}

CSweepDlg2::CSweepDlg2(CSession* pSession, CCompositeSweepProcess& process, QWidget* pParent,
                       const char* szCaption, unsigned int nFirstPage)
    : QDialog(pParent)
{
    // A null caption becomes empty, which makes SetFormText give the sheet its own caption.
    Build(QString::fromUtf8(szCaption ? szCaption : ""), nFirstPage);
    DisplayObject(&process, pSession);
}

CSweepDlg2::CSweepDlg2(unsigned int nCaptionId, QWidget* pParent, unsigned int nFirstPage)
    : QDialog(pParent)
{
    Build(ToQString(LexLoadString(nCaptionId)), nFirstPage);
}

CSweepDlg2::CSweepDlg2(const char* szCaption, QWidget* pParent, unsigned int nFirstPage)
    : QDialog(pParent)
{
    Build(QString::fromUtf8(szCaption ? szCaption : ""), nFirstPage);
}

CSweepDlg2::~CSweepDlg2() = default;

void CSweepDlg2::Build(const QString& caption, unsigned int nFirstPage)
{
    m_eFreqUnit = eGetAppFreqUnit();
    // kHz is only a starting value; DisplayObject replaces it with the unit derived from the
    // frequency unit.
    m_eBandwidthUnit = FREQ_KHZ;
    m_eAmpUnit = eGetAppAmpUnit();
    m_nFirstPage = nFirstPage;
    m_bOwnCaption = caption.isEmpty();
    setWindowTitle(caption);
    setObjectName(QStringLiteral("SweepDlg2"));

    m_pTabs = new QTabWidget(this);
    m_pTabs->setObjectName(QString::number(IDC_TABS));
    m_pRange = new CSweepPageRange(*this);
    m_pSettings = new CSweepPageSettings(*this);
    m_pRun = new QPushButton(this);
    m_pRun->setObjectName(QString::number(IDOK));
    m_pDone = new QPushButton(this);
    m_pDone->setObjectName(QString::number(IDCANCEL));
    m_pHelp = new QPushButton(this);
    m_pHelp->setObjectName(QString::number(IDC_HELP));
    // Turning auto-default off means focus alone does not make a button the one Enter presses;
    // OnInitDialog makes Done the default.
    for (QPushButton* button : {m_pRun, m_pDone, m_pHelp})
        button->setAutoDefault(false);
    MarkChecksFields(*m_pRun);
    MarkChecksFields(*m_pDone);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_pRun);
    buttons->addWidget(m_pDone);
    buttons->addWidget(m_pHelp);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pTabs, 1);
    layout->addLayout(buttons);

    SetPropertyPages();
    // Run and Done do not close the sheet themselves; accept and reject hand the click to the
    // range page's OnOK and OnCancel.
    connect(m_pRun, &QPushButton::clicked, this, [this] { accept(); });
    connect(m_pDone, &QPushButton::clicked, this, [this] { reject(); });
    connect(m_pHelp, &QPushButton::clicked, this, [this] { OnHelp(); });
    connect(m_pTabs, &QTabWidget::currentChanged, this, [this](int page) { OnTabChanged(page); });
}

void CSweepDlg2::SetPropertyPages()
{
    // The range page first, then the settings page; no Apply button.
    m_pTabs->blockSignals(true);
    // Adding the first tab to an empty QTabWidget makes it current and emits currentChanged. The
    // blocked signals keep OnTabChanged from running while the sheet is built.
    m_pTabs->addTab(m_pRange, QString());
    m_pTabs->addTab(m_pSettings, QString());
    m_pTabs->blockSignals(false);
}

void CSweepDlg2::SetFormText()
{
    if (m_bOwnCaption)
        setWindowTitle(ToQString(LexLoadString(sweep_constants::IDS_CAPTION)));
    SetPageTitle(0, LexLoadString(IDS_RANGE_TAB).c_str());
    SetPageTitle(1, LexLoadString(IDS_SETTINGS_TAB).c_str());
    m_pRun->setText(ToQString(LexLoadString(IDS_RUN)));
    m_pDone->setText(ToQString(LexLoadString(IDS_DONE)));
    m_pHelp->setText(ToQString(LexLoadString(button_texts::IDS_HELP)));
}

void CSweepDlg2::SetPageTitle(int nPage, const char* szTitle)
{
    m_pTabs->setTabText(nPage, QString::fromUtf8(szTitle));
}

int CSweepDlg2::DoModal()
{
    Create();
    // Any result other than IDOK is reported as IDCANCEL.
    return exec() == IDOK ? IDOK : IDCANCEL;
}

void CSweepDlg2::Create()
{
    // Only the first call does anything, so DoModal can follow an earlier Create.
    if (m_bCreated)
        return;
    m_bCreated = true;
    // The range page reads the placement into the sheet and remembers it.
    m_pRange->Create();
    OnInitDialog();
    if (m_nFirstPage == 1)
        SetActivePage(1);
}

void CSweepDlg2::OnInitDialog()
{
    // The placement the range page read is applied only when valid; otherwise Qt's own size stays.
    if (GetRect().isValid())
        setGeometry(GetRect());
    // This undoes the setUpdatesEnabled(false) in ReadPlacement.
    setUpdatesEnabled(true);
    m_pDone->setDefault(true);
    m_pRun->setDefault(false);
    SetFormText();
}

void CSweepDlg2::SetActivePage(int nPage)
{
    // setCurrentIndex with the current index emits nothing, so the handler is called directly.
    if (m_pTabs->currentIndex() == nPage)
        OnTabChanged(nPage);
    else
        m_pTabs->setCurrentIndex(nPage);
}

void CSweepDlg2::OnTabChanged(int nPage)
{
    // Only the settings page needs work when it is activated.
    if (nPage != 1)
        return;
    if (!m_pSettings->bHasWindow())
    {
        m_pSettings->Create();
        // The settings page gets its controls only now; the sheet, sized
        // for the range page, grows to show them whole once their layout
        // has been worked out.
        QTimer::singleShot(0, this, [this] { resize(size().expandedTo(sizeHint())); });
    }
    m_pSettings->OnSetActive();
}

double CSweepDlg2::ToHz(double value, int eUnit) const
{
    // For example, 30 in MHz gives 30000000 Hz; FromHz is the reverse conversion.
    return UnitsConvertFreq(value, static_cast<FREQUNITS>(eUnit), FREQ_HZ);
}

double CSweepDlg2::FromHz(double value, int eUnit) const
{
    return UnitsConvertFreq(value, FREQ_HZ, static_cast<FREQUNITS>(eUnit));
}

void CSweepDlg2::DisplayObject(CCompositeSweepProcess* pProcess, CSession* pSession)
{
    CSweepPageRange& range = *m_pRange;
    CSweepPageSettings& settings = *m_pSettings;
    m_pSession = pSession;
    m_pProcess = pProcess;
    m_pReceiver = nullptr;
    // m_pReceiver stays null when the test has no path by the active path's name.
    if (CSignalPath* path = pSession->pGetPath(pSession->sGetActivePath()))
    {
        RCV_FAIL_CODE code = RCV_FAIL_CODE_NO_RECEIVER;
        m_pReceiver = path->pGetReceiver(pSession->pGetResources(), code);
    }

    m_eFreqUnit = eGetAppFreqUnit();
    m_eAmpUnit = eGetAppAmpUnit();
    m_eBandwidthUnit = CReceiverSettingsPanel::eBandwidthUnitOf(m_eFreqUnit);

    // These defaults stay in the fields only where the receiver state holds no value; 120e3 Hz
    // shown in kHz is 120.
    settings.m_dRBW = FromHz(sweep_constants::DEFAULT_RBW_HZ, m_eBandwidthUnit);
    settings.m_dVBW = FromHz(sweep_constants::DEFAULT_VBW_HZ, m_eBandwidthUnit);
    settings.m_dRefLevel = UnitsConvertAmp(sweep_constants::DEFAULT_REF_LEVEL_DBUV, AMP_DBUV,
                                           static_cast<AMPUNITS>(m_eAmpUnit));

    CBand& band = pProcess->GetDefaultBand();
    m_state = band.GetReceiverState(0);

    double start = band.dGetStartFreq();
    double stop = band.dGetStopFreq();
    // Only a band with neither frequency set takes the graph's visible range; a band with one of
    // them set keeps both as they are.
    if (start == NOFREQ && stop == NOFREQ)
    {
        if (auto* graph = dynamic_cast<CCompositeTraceView*>(pGetGraphView()))
            graph->GetActiveRange(&start, &stop);
    }
    m_state.SetStartFreq(start);
    m_state.SetStopFreq(stop);

    m_state.SetAutoSegmentSize(band.bGetAutoSegmentSize());
    m_state.SetSegmentSize(band.dGetSegmentSize());
    settings.m_bUsePreamp = pProcess->bGetUseReceiverPreamp() ? 1 : 0;
    // The single-page form shows the process's choice but leaves the working
    // state's preamplifier as the band stores it.
    if (!m_bSinglePageRules)
        m_state.SetUsePreamp(pProcess->bGetUseReceiverPreamp());

    // Without refresh, only the fields are filled; the controls get the values when the pages are
    // created.
    GetState(m_state, false);

    range.m_strSignalPath = pSession->sGetActivePath();
    range.m_strOutputTrace = pProcess->sGetOutputTraceName();
    range.m_crStart = pProcess->GetTraceColor();
    range.m_dSegmentOverlap = pProcess->dGetSegmentOverlapPercent();
    range.m_nCompletion = pProcess->nGetTraceCreateStatus();
    settings.m_bAutoAll = pProcess->bGetUseCISPRSettings() ? 1 : 0;
    range.m_eDetector = pProcess->eGetDetector();
    // The detector's value is used directly as the number of its text.
    range.m_strDetector = LexLoadString(static_cast<unsigned int>(pProcess->eGetDetector()));
    range.m_nNumSweeps = pProcess->wGetNumSweeps();
}

// Values marked NOVAL or NOTIME leave the page's current field values in place, and bRefresh then
// pushes the fields into the controls. The settings controls are refreshed only once that page
// exists.
void CSweepDlg2::GetState(CReceiverState& state, bool bRefresh)
{
    CSweepPageRange& range = *m_pRange;
    CSweepPageSettings& settings = *m_pSettings;
    double start = state.dGetStartFreq();
    double stop = state.dGetStopFreq();
    range.m_nDwellChoice = state.bGetUseDwellTime() != 0.0f ? 1 : 0;
    if (state.fGetDwellTime() != float(NOTIME))
        range.m_dDwellTime = state.fGetDwellTime();
    range.m_bVideoAverage = state.nGetNumVideoAvgs() != 0 ? 1 : 0;

    settings.m_bAutoRBW = state.bGetAutoRBW();
    settings.m_bAutoRefLevel = state.bGetAutoRefLevel();
    settings.m_bAutoSweepTime = state.bGetAutoSweepTime();
    settings.m_bAutoVBW = state.bGetAutoVBW();
    settings.m_bAutoAttenuation = state.bGetAutoAttenuation();
    settings.m_bAutoTracePoints = state.bGetAutoTracePoints();
    // An automatic count shows the page's AUTO_TRACE_POINTS value instead of the state's number.
    settings.m_nTracePoints = state.bGetAutoTracePoints() ? CSweepPageSettings::AUTO_TRACE_POINTS
                                                          : state.nGetNumTracePoints();

    if (state.fGetAttenuation() != NOVAL)
        settings.m_dAttenuation = state.fGetAttenuation();
    if (state.fGetRBW() != NOVAL)
        settings.m_dRBW = FromHz(state.fGetRBW(), m_eBandwidthUnit);
    if (state.fGetVBW() != NOVAL)
        settings.m_dVBW = FromHz(state.fGetVBW(), m_eBandwidthUnit);
    if (state.fGetRefLevel() != NOVAL)
        settings.m_dRefLevel =
            UnitsConvertAmp(state.fGetRefLevel(), AMP_DBM, static_cast<AMPUNITS>(m_eAmpUnit));
    if (state.fGetSweepTime() != float(NOTIME))
        settings.m_dSweepTime = state.fGetSweepTime();
    settings.m_bAutoSegmentSize = state.bGetAutoSegmentSize();
    settings.m_dSegmentSize = FromHz(state.dGetSegmentSize(), m_eBandwidthUnit);

    settings.m_strInput = state.sGetInput();
    // An empty input is asked of the receiver, using start and stop while they are still in Hz.
    GetReceiverInputFromFreq(start, stop, settings.m_strInput);

    // Each frequency is converted from Hz into the frequency unit and passed through
    // dThreeDecimals before it reaches the fields.
    SetSweepFrequency(&start, &stop);
    range.m_dStartFreq = start;
    range.m_dStopFreq = stop;

    if (!bRefresh)
        return;
    m_pRange->UpdateData(false);
    if (m_pSettings->bHasWindow())
    {
        m_pSettings->UpdateData(false);
        m_pSettings->FormatRefLevel();
        m_pSettings->FormatSweepTime();
        m_pSettings->FormatSegmentSize();
    }
}

void CSweepDlg2::SetSweepFrequency(double* pStart, double* pStop)
{
    for (double* value : {pStart, pStop})
        *value = CReceiverSettingsPanel::dThreeDecimals(FromHz(*value, m_eFreqUnit));
}

void CSweepDlg2::SetState(CReceiverState& state, bool bFromControls)
{
    CSweepPageRange& range = *m_pRange;
    CSweepPageSettings& settings = *m_pSettings;
    // The flag is cleared on each cycle, so callers read the result of this call only.
    m_bCycleRefused = false;
    // A refused value ends the cycle: nothing is checked or written with
    // it, so the user hears of it once, from its own field.
    if (bFromControls && (!m_pRange->UpdateData(true) || !m_pSettings->UpdateData(true)))
    {
        m_bCycleRefused = true;
        return;
    }
    // A range the run could not sweep reaches neither the band nor the
    // process. Start at stop passes here (the start handler moves the stop
    // there while the user moves the range up); leaving the sheet refuses it.
    const double startHz = ToHz(range.m_dStartFreq, m_eFreqUnit);
    const double stopHz = ToHz(range.m_dStopFreq, m_eFreqUnit);
    // For example, a start and stop of 30 MHz are checked as 30000000 Hz and the next double above
    // it.
    if (!bCheckRange(startHz, startHz == stopHz ? std::nextafter(stopHz, INFINITY) : stopHz))
    {
        m_bCycleRefused = true;
        return;
    }
    state.SetDetector(static_cast<DETECTOR>(range.eGetDetector()));
    // The number of sweeps goes straight into the process, so it stays even when the segment check
    // below refuses the cycle.
    m_pProcess->SetNumSweeps(static_cast<unsigned short>(range.m_nNumSweeps));

    state.SetAutoSegmentSize(settings.m_bAutoSegmentSize != 0);
    state.SetSegmentSize(ToHz(settings.m_dSegmentSize, m_eBandwidthUnit));
    state.SetStartFreq(ToHz(range.m_dStartFreq, m_eFreqUnit));
    state.SetStopFreq(ToHz(range.m_dStopFreq, m_eFreqUnit));

    CBand& band = m_pProcess->GetDefaultBand();
    // The band's previous range and segment settings are kept so they can be restored if the
    // segments do not fit.
    const double startBefore = band.dGetStartFreq();
    const double stopBefore = band.dGetStopFreq();
    const bool autoSegmentBefore = band.bGetAutoSegmentSize();
    const double segmentBefore = band.dGetSegmentSize();
    band.SetStartFreq(state.dGetStartFreq());
    band.SetStopFreq(state.dGetStopFreq());
    band.SetAutoSegmentSize(state.bGetAutoSegmentSize());
    band.SetSegmentSize(state.dGetSegmentSize());

    state.SetUseDwellTime(range.m_nDwellChoice == 1);
    state.SetDwellTime(static_cast<float>(range.m_dDwellTime));
    state.SetAutoRBW(settings.m_bAutoRBW != 0);
    state.SetRBW(static_cast<float>(ToHz(settings.m_dRBW, m_eBandwidthUnit)));
    state.SetAutoRefLevel(settings.m_bAutoRefLevel != 0);
    state.SetRefLevel(UnitsConvertAmp(static_cast<float>(settings.m_dRefLevel),
                                      static_cast<AMPUNITS>(m_eAmpUnit), AMP_DBM));
    state.SetAutoSweepTime(settings.m_bAutoSweepTime != 0);
    state.SetSweepTime(static_cast<float>(settings.m_dSweepTime));
    state.SetAutoVBW(settings.m_bAutoVBW != 0);
    state.SetVBW(static_cast<float>(ToHz(settings.m_dVBW, m_eBandwidthUnit)));
    state.SetAutoAttenuation(settings.m_bAutoAttenuation != 0);
    state.SetAttenuation(static_cast<float>(settings.m_dAttenuation));
    state.SetInput(settings.m_strInput);
    state.SetUsePreamp(settings.m_bUsePreamp != 0);
    state.SetAutoTracePoints(settings.m_bAutoTracePoints != 0);
    state.SetNumTracePoints(settings.m_nTracePoints);

    // ValidateState works on m_state; every call of SetState passes m_state, so the receiver sees
    // the values just written.
    ValidateState();
    // The segments the receiver's segment size makes must fit into a run;
    // when they do not, the band keeps the range it had.
    if (!sweep_limits::bCheckSegments(state.dGetStartFreq(), state.dGetStopFreq(),
                                      state.dGetSegmentSize(), state.nGetNumTracePoints(), this))
    {
        band.SetStartFreq(startBefore);
        band.SetStopFreq(stopBefore);
        band.SetAutoSegmentSize(autoSegmentBefore);
        band.SetSegmentSize(segmentBefore);
        m_bCycleRefused = true;
    }

    // The video averages are derived from the fields even when the segment check refused the
    // cycle.
    state.SetNumVideoAvgs(CReceiverSettingsPanel::nVideoAverages(
        range.m_bVideoAverage != 0, range.m_nDwellChoice, range.m_dDwellTime, settings.m_dSweepTime,
        range.m_nNumSweeps));
}

void CSweepDlg2::ValidateState()
{
    // With no live receiver, m_state stays exactly as written from the fields.
    const CFormReceiverCall call(pLiveReceiver());
    CEMIReceiver* receiver = call.pGet();
    if (!receiver)
        return;
    // With an automatic segment size, the receiver validates twice: once with the segment preset
    // to get the RBW it accepts, then for everything.
    if (m_state.bGetAutoSegmentSize())
    {
        // The automatic segment size is what the receiver resolves at the
        // RBW it accepts; when it cannot tell, the size stays as it was.
        RunReceiverHandler(
            [this, receiver]
            {
                bReceiverCall(
                    [this, receiver]
                    {
                        auto parameter =
                            static_cast<__MIDL_IEMIReceiver_0005>(VALIDATE_SEGMENT_SIZE);
                        receiver->ValidateState(m_state, &parameter);
                        m_state.SetSegmentSize(dGetReceiverResolution(receiver, m_state.fGetRBW()));
                        return true;
                    });
            });
        // The first call may have failed the receiver during a leave, and pLiveReceiver is then
        // null.
        if (!pLiveReceiver())
            return;
    }
    auto parameter = static_cast<__MIDL_IEMIReceiver_0005>(VALIDATE_ALL);
    // Manual counts are clamped; for example, 50 becomes 101 and 10000 becomes 8192.
    if (!m_state.bGetAutoTracePoints())
        m_state.SetNumTracePoints(
            std::clamp(m_state.nGetNumTracePoints(), MIN_TRACE_POINTS, MAX_TRACE_POINTS));
    // The receiver may adjust every value but the stop frequency (that too
    // under the single-page form's rules).
    const double stop = m_state.dGetStopFreq();
    KSTATUS status = RCV_S_OK;
    if (!bReceiverCall(
            [this, receiver, &status, &parameter]
            {
                status = receiver->ValidateState(m_state, &parameter);
                return true;
            }))
        return;
    if (!m_bSinglePageRules)
        m_state.SetStopFreq(stop);
    // The uncalibrated mark on both pages follows only this full validation's status.
    m_bMeasUnCal = status == RCV_E_MEASUNCAL;
    CheckMeasUnCal();
}

void CSweepDlg2::OnValidateState()
{
    // Writing and then reading back shows in the controls the values the receiver adjusted.
    SetState(m_state, true);
    // A refused value stays in its control for the user to correct.
    if (!m_bCycleRefused)
        GetState(m_state, true);
}

bool CSweepDlg2::bCheckRange(double dStartHz, double dStopHz)
{
    // The field's input is replaced by the settings page's selection when that page exists and
    // something is selected.
    CString input = m_pSettings->m_strInput;
    if (m_pSettings->bHasWindow() && !m_pSettings->sGetSelectedInput().IsEmpty())
        input = m_pSettings->sGetSelectedInput();
    const CFormReceiverCall call(pLiveReceiver());
    CEMIReceiver* receiver = call.pGet();
    // Leaving the sheet, a receiver that cannot tell its input's range is a
    // receiver that could not be updated, not a range refused: the range is
    // checked without it.
    if (receiver && m_pLeave && !m_pLeave->bAskInputRange(*receiver, input))
        receiver = nullptr;
    return sweep_limits::bCheckRange(dStartHz, dStopHz, receiver, input, this);
}

void CSweepDlg2::CheckMeasUnCal()
{
    m_pRange->ShowMeasUnCal(m_bMeasUnCal);
    m_pSettings->ShowMeasUnCal(m_bMeasUnCal);
}

void CSweepDlg2::LoadReceiverInputs()
{
    __MIDL_IEMIReceiver_0003 capabilities;
    if (!CReceiverSettingsPanel::bReadPathReceiver(m_pSession, m_pRange->sGetSelectedPath(),
                                                   m_pReceiver, capabilities))
        return;
    m_pSettings->m_bTracePointsAdjustable = capabilities.bTracePointsAdjustable;
    // The single-page form always offers the preamplifier and never clears
    // the user's choice for a receiver without one.
    m_bHasPreamp = m_bSinglePageRules || capabilities.bHasPreamp != 0;
    if (!m_bHasPreamp)
        m_pSettings->m_bUsePreamp = 0;
    // Inputs go into the list only when the receiver names some and the settings controls exist.
    if (capabilities.sInputs.IsEmpty() || !m_pSettings->bHasWindow())
        return;
    m_pSettings->LoadInputs(CReceiverSettingsPanel::SplitInputs(capabilities.sInputs));
}

void CSweepDlg2::GetReceiverInputFromFreq(double dStart, double dStop, CString& input)
{
    const CFormReceiverCall call(pLiveReceiver());
    CEMIReceiver* receiver = call.pGet();
    if (!input.IsEmpty() || !receiver)
        return;
    // found starts empty and is copied into input whatever the call returns.
    CString found = "";
    bReceiverCall(
        [&]
        {
            receiver->ReceiverInputFromFreq(dStart, dStop, found);
            return true;
        });
    input = found;
}

// The order matters. Controls are read first, then the overlap is kept in range, the input is
// found and the output trace name is required. Next the range gets the strict check and the
// validation cycle runs. Only then are the path, process and receiver state written.
bool CSweepDlg2::bUpdateObject()
{
    CSweepPageRange& range = *m_pRange;
    CSweepPageSettings& settings = *m_pSettings;
    if (!range.UpdateData(true) || !settings.UpdateData(true))
        return false;
    // The sheet left with the focus still in the overlap field: its value
    // is kept in range as when the field is left.
    range.KeepOverlapInRange();
    GetReceiverInputFromFreq(ToHz(range.m_dStartFreq, m_eFreqUnit),
                             ToHz(range.m_dStopFreq, m_eFreqUnit), settings.m_strInput);
    if (range.m_strOutputTrace.IsEmpty())
    {
        ErrorMessage(sweep_constants::IDS_REQUIRED, this, 0,
                     LexLoadString(sweep_constants::IDS_OUTPUT_TRACE).c_str());
        return false;
    }
    // Start at stop, which the validation cycle lets pass, is refused here.
    if (!bCheckRange(ToHz(range.m_dStartFreq, m_eFreqUnit), ToHz(range.m_dStopFreq, m_eFreqUnit)))
        return false;
    SetState(m_state, true);
    if (m_bCycleRefused)
        return false;

    CBand& band = m_pProcess->GetDefaultBand();
    // Without the range page's controls, the path loaded from the test is used; an empty path
    // leaves the band's path as it was.
    const CString path = range.bHasWindow() ? range.sGetSelectedPath() : range.m_strSignalPath;
    if (!path.IsEmpty())
        band.SetPath(path);
    if (settings.bHasWindow())
    {
        const CString input = settings.sGetSelectedInput();
        if (!input.IsEmpty())
            m_state.SetInput(input);
    }
    band.SetSegmentSize(ToHz(settings.m_dSegmentSize, m_eBandwidthUnit));

    m_pProcess->SetUseCISPRSettings(settings.m_bAutoAll != 0);
    m_pProcess->SetDetector(static_cast<DETECTOR>(range.eGetDetector()));
    m_pProcess->SetOutputTraceName(range.m_strOutputTrace);
    m_pProcess->SetTraceColor(range.GetTraceColor());
    m_pProcess->SetTraceCreateStatus(range.m_nCompletion);
    m_pProcess->SetSegmentOverlapPercent(range.m_dSegmentOverlap);
    if (!m_bSinglePageRules)
        m_pProcess->SetUseReceiverPreamp(settings.m_bUsePreamp != 0);

    // The validated state becomes receiver state 0 of the default band.
    band.SetReceiverState(0, m_state);
    band.SetDirty(true, true);

    // The controls are refreshed with what was stored.
    GetState(m_state, true);
    return true;
}

bool CSweepDlg2::OnUpdateSweep()
{
    if (!bUpdateObject())
        return false;
    const CString name = m_pRange->m_strOutputTrace;
    // Only an existing trace of type A-B with this name is refused; a new name passes.
    if (CCompositeTrace* trace = m_pSession->pGetCompositeTrace(name))
    {
        if (trace->eGetType() == TRACETYPE_AB)
        {
            WarningMessage(IDS_AB_RESULT, this);
            m_pRange->FocusOutputTrace();
            return false;
        }
    }
    m_pSession->SetInteractiveProcess(m_pSession->pGetInteractiveCompositeSweep());
    return true;
}

bool CSweepDlg2::bLeaving(QWidget* pForm, bool bRun, const std::function<bool()>& update)
{
    // The action lives only for this call, and the scope guard clears m_pLeave on every exit. For
    // example, Done with a failed receiver and a successful update returns true, but Run returns
    // false.
    CReceiverAction leave(pForm);
    m_pLeave = &leave;
    const auto ended = qScopeGuard([this] { m_pLeave = nullptr; });
    return update() && !(bRun && leave.bFailed());
}

void CSweepDlg2::Leave(int nResult)
{
    const bool run = nResult == IDOK;
    const bool left = bLeaving(this, run,
                               [this, run]
                               {
                                   if (run)
                                   {
                                       OnValidateState();
                                       // A value the cycle refused keeps the
                                       // sheet open (the user has been told);
                                       // nothing more is written.
                                       if (m_bCycleRefused)
                                           return false;
                                   }
                                   // The placement is written before the update, so it is stored
                                   // even when the update keeps the sheet open.
                                   WritePlacement();
                                   return OnUpdateSweep();
                               });
    if (left)
        EndDialog(nResult);
}

CEMIReceiver* CSweepDlg2::pLiveReceiver() const
{
    // Once the receiver has failed during a leave, it counts as absent for the rest of that
    // action.
    return m_pLeave && m_pLeave->bFailed() ? nullptr : m_pReceiver;
}

CString CSweepDlg2::sGetGraphActiveTraceName() const
{
    auto* graph = dynamic_cast<CCompositeTraceView*>(pGetGraphView());
    // Without a graph view, the name is empty.
    return graph ? graph->sGetActiveTraceName() : CString();
}

void CSweepDlg2::ReadPlacement()
{
    RestorePlacement(this, PLACEMENT_SECTION);
    // Updates stay off until OnInitDialog turns them on again.
    setUpdatesEnabled(false);
}

void CSweepDlg2::WritePlacement()
{
    bWriteDisplayToRegistry(this, PLACEMENT_SECTION);
}

void CSweepDlg2::EndDialog(int nResult)
{
    done(nResult);
}

void CSweepDlg2::accept()
{
    m_pRange->OnOK();
}

void CSweepDlg2::reject()
{
    m_pRange->OnCancel();
}

void CSweepDlg2::OnHelp()
{
    // Help does nothing without an application or a main window.
    if (IApplication* app = pGetApp())
        if (CMessageTarget* main = app->pGetMainWnd())
            main->SendMessage(WM_COMMAND, ID_HELP_CONTENTS, 0);
}
