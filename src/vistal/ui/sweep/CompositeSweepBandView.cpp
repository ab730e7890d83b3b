/*
 * Edits one band of a composite sweep: its name, frequency range, path, dwell choice and the
 * receiver settings held by a CReceiverSettingsPanel. DisplayObject copies the band into m_state
 * and the member fields. GetState converts those values to display units, pushes them into the
 * controls, and RememberShown records each numeric field as shown. Leaving start or stop, picking
 * a path, or a panel callback runs OnValidateState, which reads the controls back through SetState
 * and redisplays. bUpdateObject does the same on a copy and checks the range against the receiver
 * when the range, segments, path or input changed; only then does it write the band. m_refusal
 * keeps a refused value from being reported twice.
 */
#include "vistal/ui/sweep/CompositeSweepBandView.h"

#include "devices/EMIReceiver.h"
#include "korbelhost/ReceiverRecords.h"
#include "lexicon/Lexicon.h"
#include "ordovan/Band.h"
#include "ordovan/Session.h"
#include "processes/rangor/CompositeSweepProcess.h"
#include "processes/rangor/SweepLimits.h"
#include "support/ReceiverStateLimits.h"
#include "toolwell/AppAccess.h"
#include "toolwell/ui/NumericEdit.h"
#include "units/NoValueMarks.h"
#include "units/Units.h"
#include "vistal/ViewClasses.h"
#include "vistal/ui/common/ControlExchange.h"
#include "vistal/ui/common/FieldLeave.h"
#include "vistal/ui/common/FormReceiverCall.h"
#include "vistal/ui/common/FormTexts.h"
#include "vistal/ui/common/ReceiverAction.h"
#include "vistal/ui/common/ReceiverHandler.h"
#include "vistal/ui/common/ViewFactory.h"
#include "vistal/ui/sweep/ReceiverSettingsPanel.h"
#include "vistal/ui/sweep/SweepConstants.h"
#include "vistal/ui/sweep/UncalWarning.h"
#include "widgery/ui/DataExchange.h"
#include "widgery/ui/QtText.h"
#include "widgery/ui/ReadingOrder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include <vector>

namespace
{
// Registers a creator under this view's class, so the view factory can build the pane by class.
const view_factory::Binding
    compositeSweepBandViewBinding(VIEW_CLASS(CCompositeSweepBandView), [](QWidget* parent)
                                  { return new CCompositeSweepBandView(parent); });

// Start and stop are kept to three decimals of their unit.
// The fields that write numbers into the state.
constexpr int NUMBER_FIELDS[] = {
    CCompositeSweepBandView::IDC_START, CCompositeSweepBandView::IDC_STOP,
    CCompositeSweepBandView::IDC_DWELL, CReceiverSettingsPanel::IDC_RBW,
    CReceiverSettingsPanel::IDC_REF,    CReceiverSettingsPanel::IDC_SWEEP_TIME,
    CReceiverSettingsPanel::IDC_VBW,    CReceiverSettingsPanel::IDC_ATTEN,
    CReceiverSettingsPanel::IDC_SEGMENT};
} // namespace

// The controls and the panel must exist first, because SetFormText, called from OnInitialUpdate,
// writes into both.
CCompositeSweepBandView::CCompositeSweepBandView(QWidget* pParent) : CProcessView(TEMPLATE, pParent)
{
    MakeControls();
    OnInitialUpdate();
}

CCompositeSweepBandView::~CCompositeSweepBandView()
{
    // The panel stops handling first, then the filters MakeControls put on the start and stop
    // edits are removed.
    m_pPanel->StopHandling();
    for (QObject* watched : {findChild<QObject*>(QString::number(IDC_START)),
                             findChild<QObject*>(QString::number(IDC_STOP))})
        watched->removeEventFilter(this);
}

const CRuntimeClass* CCompositeSweepBandView::GetRuntimeClass() const
{
    return VIEW_CLASS(CCompositeSweepBandView);
}

void CCompositeSweepBandView::MakeControls()
{
    auto label = [this](int id) { return WithControlId(new QLabel(this), id); };
    auto edit = [](QWidget* parent, int id) { return WithControlId(new CNumericEdit(parent), id); };

    auto* name = label(IDC_NAME);
    name->setTextFormat(Qt::PlainText);
    QFont bold = name->font();
    bold.setBold(true);
    name->setFont(bold);

    auto* grid = new QGridLayout;
    grid->addWidget(label(IDC_START_LABEL), 0, 0);
    grid->addWidget(edit(this, IDC_START), 0, 1);
    grid->addWidget(label(IDC_START_UNIT), 0, 2);
    grid->addWidget(label(IDC_STOP_LABEL), 1, 0);
    grid->addWidget(edit(this, IDC_STOP), 1, 1);
    grid->addWidget(label(IDC_STOP_UNIT), 1, 2);
    m_pPath = WithControlId(new QComboBox(this), IDC_PATH);
    grid->addWidget(label(IDC_PATH_LABEL), 2, 0);
    grid->addWidget(m_pPath, 2, 1, 1, 2);
    grid->setColumnStretch(1, 1);
    // Only start and stop are watched. Leaving either runs OnKillFocusEdit through eventFilter;
    // the panel's fields report through the callback given below.
    for (int id : {IDC_START, IDC_STOP})
        findChild<QWidget*>(QString::number(id))->installEventFilter(this);

    auto* dwell = WithControlId(new QGroupBox(this), IDC_DWELL_GROUP);
    auto* dwellLayout = new QGridLayout(dwell);
    dwellLayout->addWidget(WithControlId(new QRadioButton(dwell), IDC_BY_SWEEPS), 0, 0);
    dwellLayout->addWidget(edit(dwell, IDC_SWEEPS), 0, 1);
    dwellLayout->addWidget(WithControlId(new QLabel(dwell), IDC_SWEEPS_LABEL), 0, 2);
    dwellLayout->addWidget(WithControlId(new QRadioButton(dwell), IDC_BY_DWELL), 1, 0);
    dwellLayout->addWidget(edit(dwell, IDC_DWELL), 1, 1);
    dwellLayout->addWidget(WithControlId(new QLabel(dwell), IDC_DWELL_UNIT), 1, 2);
    dwellLayout->addWidget(WithControlId(new QCheckBox(dwell), IDC_VIDEO_AVERAGE), 2, 0, 1, 3);
    dwellLayout->setColumnStretch(1, 1);

    // The panel calls OnValidateState back for its own fields, so its changes go through the same
    // read-and-redisplay path as start and stop.
    m_pPanel = new CReceiverSettingsPanel(this, *this, {false, IDC_SWEEP_TIME_UNIT},
                                          [this] { OnValidateState(); });
    // This view never shows the uncalibrated warning.
    QLabel* uncal = pCreateUncalWarning(this);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(name);
    layout->addLayout(grid);
    layout->addWidget(dwell);
    layout->addWidget(m_pPanel);
    layout->addWidget(uncal);
    layout->addStretch(1);

    connect(m_pPath, &QComboBox::activated, this,
            [this] { RunReceiverHandler([this] { OnSelChangePath(); }); });
}

void CCompositeSweepBandView::OnInitialUpdate()
{
    // The units are read once. The bandwidth unit follows from the frequency unit.
    m_eFreqUnit = eGetAppFreqUnit();
    m_eAmpUnit = eGetAppAmpUnit();
    m_eBandwidthUnit = CReceiverSettingsPanel::eBandwidthUnitOf(m_eFreqUnit);
    SetFormText();
}

void CCompositeSweepBandView::SetFormText()
{
    // The frequency unit's value is passed directly as the text id of both unit labels.
    const auto freqUnit = static_cast<unsigned int>(m_eFreqUnit);
    SetFormTexts(*this, {{IDC_START_LABEL, sweep_constants::IDS_START},
                         {IDC_STOP_LABEL, sweep_constants::IDS_STOP},
                         {IDC_START_UNIT, freqUnit},
                         {IDC_STOP_UNIT, freqUnit},
                         {IDC_PATH_LABEL, sweep_constants::IDS_PATH},
                         {IDC_DWELL_GROUP, sweep_constants::IDS_DWELL_FOR},
                         {IDC_SWEEPS_LABEL, sweep_constants::IDS_SWEEPS},
                         {IDC_DWELL_UNIT, sweep_constants::IDS_TIME_UNIT},
                         {IDC_VIDEO_AVERAGE, sweep_constants::IDS_VIDEO_AVERAGE},
                         {IDC_UNCAL, sweep_constants::IDS_UNCAL}});
    m_pPanel->SetFormText(m_eBandwidthUnit, m_eAmpUnit);
}

double CCompositeSweepBandView::ToHz(double value, int eUnit) const
{
    return UnitsConvertFreq(value, static_cast<FREQUNITS>(eUnit), FREQ_HZ);
}

double CCompositeSweepBandView::FromHz(double value, int eUnit) const
{
    return UnitsConvertFreq(value, FREQ_HZ, static_cast<FREQUNITS>(eUnit));
}

CBand* CCompositeSweepBandView::pGetBand() const
{
    return dynamic_cast<CBand*>(m_pNode);
}

// With no entry selected the path is empty, and bUpdateObject then leaves the band's path alone.
CString CCompositeSweepBandView::sGetSelectedPath() const
{
    if (m_pPath->currentIndex() < 0)
        return "";
    return FromQString(m_pPath->currentText());
}

bool CCompositeSweepBandView::UpdateData(bool bSave)
{
    const bool ok = ::UpdateData(
        this, bSave,
        [this](CDataExchange* pDX)
        {
            DDX_Text(pDX, IDC_NAME, m_strBandName);
            // The radio is exchanged before the sweeps field because the sweeps minimum depends on
            // it: 1 when dwelling by sweeps (choice 0), else 0.
            DDX_Radio(pDX, {IDC_BY_SWEEPS, IDC_BY_DWELL}, m_nDwellChoice);
            DDX_Check(pDX, IDC_VIDEO_AVERAGE, m_bVideoAverage);
            namespace limits = receiver_state_limits;
            // The limit is converted into the shown unit, so the edit checks the number the user
            // typed.
            const double maxFreq = FromHz(limits::MAX_FREQ_HZ, m_eFreqUnit);
            const CNumericEdit::Form freq{sweep_constants::FREQ_DECIMALS,
                                          sLabelText(*this, IDC_STOP_UNIT)};
            CNumericEdit::DDX(pDX, IDC_START, m_dStartFreq,
                              LexLoadString(sweep_constants::IDS_START).c_str(), 0.0, maxFreq,
                              freq);
            CNumericEdit::DDX(pDX, IDC_STOP, m_dStopFreq,
                              LexLoadString(sweep_constants::IDS_STOP).c_str(), 0.0, maxFreq, freq);
            CNumericEdit::DDX(pDX, IDC_SWEEPS, m_nNumSweeps,
                              LexLoadString(sweep_constants::IDS_SWEEPS).c_str(),
                              m_nDwellChoice == 0 ? 1u : 0u, limits::MAX_NUM_SWEEPS);
            CNumericEdit::DDX(pDX, IDC_DWELL, m_dDwellTime,
                              LexLoadString(sweep_constants::IDS_DWELL_TIME).c_str(), 0.0,
                              limits::MAX_TIME_S,
                              {CNumericEdit::FIVE_DIGITS, sLabelText(*this, IDC_DWELL_UNIT)});
        });
    // One exchange: a refused field ends it, the fields before it read.
    return ok && m_pPanel->UpdateData(bSave);
}

void CCompositeSweepBandView::DisplayObject(CTreeNode* pNode, CSession* pSession)
{
    m_pNode = pNode;
    m_pSession = pSession;
    m_refusal.Forget();
    CBand* band = pGetBand();
    // The sweep and receiver are cleared before the band check, so a node that is not a band keeps
    // none from the previous band.
    m_pSweep = nullptr;
    m_pReceiver = nullptr;
    if (!band)
        return;
    m_strBandName = band->sGetName();
    m_pSweep = dynamic_cast<CCompositeSweepProcess*>(band->pGetParent());

    m_pPath->clear();
    std::vector<CString> paths;
    if (pSession)
        pSession->GetPathNames(paths);
    for (const CString& path : paths)
        m_pPath->addItem(ToQString(path));
    // After sorting, the band's path is found by exact, case-sensitive text. A path not in the
    // list gives index -1, which means no selection.
    reading_order::Sort(*m_pPath);
    m_pPath->setCurrentIndex(
        m_pPath->findText(ToQString(band->sGetPath()), Qt::MatchExactly | Qt::MatchCaseSensitive));
    // The inputs are the shown band's receiver's only; a receiver failure
    // loses only them, the band is shown all the same.
    m_pPanel->LoadInputs({}, false);
    RunReceiverHandler([this] { LoadReceiverInputs(); });

    // These defaults are set before GetState, which overwrites each one only when the state holds
    // a value for it.
    m_dRBW = FromHz(sweep_constants::DEFAULT_RBW_HZ, m_eBandwidthUnit);
    m_dVBW = FromHz(sweep_constants::DEFAULT_VBW_HZ, m_eBandwidthUnit);
    m_dRefLevel = UnitsConvertAmp(sweep_constants::DEFAULT_REF_LEVEL_DBUV, AMP_DBUV,
                                  static_cast<AMPUNITS>(m_eAmpUnit));
    // A band without a range (new bands have one) shows that of a new band,
    // which the pane stores with the user's first change.
    const double start = band->dGetStartFreq() != NOFREQ
                             ? band->dGetStartFreq()
                             : CCompositeSweepProcess::NEW_BAND_START_HZ;
    const double stop = band->dGetStopFreq() != NOFREQ ? band->dGetStopFreq()
                                                       : CCompositeSweepProcess::NEW_BAND_STOP_HZ;

    // The band's own range and segment settings override those held in receiver state 0.
    m_state = band->GetReceiverState(0);
    m_state.SetStartFreq(start);
    m_state.SetStopFreq(stop);
    m_state.SetAutoSegmentSize(band->bGetAutoSegmentSize());
    m_state.SetSegmentSize(band->dGetSegmentSize());

    m_bAutoAll = band->bGetUseCISPRSettings() ? 1 : 0;
    m_nNumSweeps = m_state.nGetNumSweeps();
    m_bUsePreamp = m_state.bGetUsePreamp() ? 1 : 0;
    m_pPanel->SetCheckStates(m_bAutoAll);

    // Showing the band asks nothing: its range is checked where the user
    // stores a change of it.
    GetState(m_state, true);
}

void CCompositeSweepBandView::LoadReceiverInputs()
{
    // The inputs are replaced only when the path's receiver is read and reports a non-empty input
    // list. Otherwise the empty list DisplayObject loaded stays.
    __MIDL_IEMIReceiver_0003 capabilities;
    if (CReceiverSettingsPanel::bReadPathReceiver(m_pSession, sGetSelectedPath(), m_pReceiver,
                                                  capabilities) &&
        !capabilities.sInputs.IsEmpty())
        m_pPanel->LoadInputs(CReceiverSettingsPanel::SplitInputs(capabilities.sInputs), false);
}

void CCompositeSweepBandView::GetState(const CReceiverState& state, bool bRefresh)
{
    // Start and stop are shown in the app unit and limited to three decimals of it.
    m_dStartFreq =
        CReceiverSettingsPanel::dThreeDecimals(FromHz(state.dGetStartFreq(), m_eFreqUnit));
    m_dStopFreq = CReceiverSettingsPanel::dThreeDecimals(FromHz(state.dGetStopFreq(), m_eFreqUnit));
    m_nDwellChoice = state.bGetUseDwellTime() != 0.0f ? 1 : 0;
    // A setting marked as absent (NOTIME or NOVAL) leaves the member's earlier or default value in
    // place.
    if (state.fGetDwellTime() != float(NOTIME))
        m_dDwellTime = state.fGetDwellTime();
    m_bVideoAverage = state.nGetNumVideoAvgs() != 0 ? 1 : 0;

    m_bAutoRBW = state.bGetAutoRBW();
    m_bAutoRefLevel = state.bGetAutoRefLevel();
    m_bAutoSweepTime = state.bGetAutoSweepTime();
    m_bAutoVBW = state.bGetAutoVBW();
    m_bAutoAttenuation = state.bGetAutoAttenuation();

    if (state.fGetRBW() != NOVAL)
        m_dRBW = FromHz(state.fGetRBW(), m_eBandwidthUnit);
    if (state.fGetVBW() != NOVAL)
        m_dVBW = FromHz(state.fGetVBW(), m_eBandwidthUnit);
    // The state holds the reference level in dBm, and it is shown in the application's amplitude
    // unit.
    if (state.fGetRefLevel() != NOVAL)
        m_dRefLevel =
            UnitsConvertAmp(state.fGetRefLevel(), AMP_DBM, static_cast<AMPUNITS>(m_eAmpUnit));
    if (state.fGetSweepTime() != float(NOTIME))
        m_dSweepTime = state.fGetSweepTime();
    if (state.fGetAttenuation() != NOVAL)
        m_dAttenuation = state.fGetAttenuation();
    m_bAutoSegmentSize = state.bGetAutoSegmentSize();
    m_dSegmentSize = FromHz(state.dGetSegmentSize(), m_eBandwidthUnit);
    m_strInput = state.sGetInput();

    // Without a refresh only the members are filled and the controls are left as they are.
    if (!bRefresh)
        return;
    UpdateData(false);
    m_pPanel->FormatRefLevel();
    m_pPanel->FormatSweepTime();
    m_pPanel->FormatSegmentSize();
    // The shown values are remembered after formatting, so bChanged compares against exactly the
    // text the user sees.
    RememberShown();
}

void CCompositeSweepBandView::RememberShown()
{
    for (int id : NUMBER_FIELDS)
        m_shown[id] = CNumericEdit::ReadDouble(*findChild<QLineEdit*>(QString::number(id)));
}

bool CCompositeSweepBandView::bChanged(int nIDC) const
{
    const auto shown = m_shown.find(nIDC);
    // A field with no remembered value counts as changed.
    return shown == m_shown.end() ||
           CNumericEdit::ReadDouble(*findChild<QLineEdit*>(QString::number(nIDC))) != shown->second;
}

bool CCompositeSweepBandView::bRangeChanged(const CBand& band, const CReceiverState& state,
                                            const CString& path)
{
    return state.dGetStartFreq() != band.dGetStartFreq() ||
           state.dGetStopFreq() != band.dGetStopFreq() ||
           state.bGetAutoSegmentSize() != band.bGetAutoSegmentSize() ||
           state.dGetSegmentSize() != band.dGetSegmentSize() ||
           (!path.IsEmpty() && path != band.sGetPath()) ||
           state.sGetInput() != band.GetReceiverState(0).sGetInput();
}

bool CCompositeSweepBandView::bCheckBand(const CReceiverState& state)
{
    const double start = state.dGetStartFreq();
    const double stop = state.dGetStopFreq();
    const CFormReceiverCall call(m_pReceiver);
    CEMIReceiver* receiver = call.pGet();
    // A receiver that cannot tell its input's range (its server gone, the
    // receiver refusing) is told once and does not keep the pane: the range
    // is checked without it, as for a path without a receiver; a run checks
    // it against the receiver again.
    if (receiver)
    {
        CReceiverAction action(this);
        if (!action.bAskInputRange(*receiver, state.sGetInput()))
            receiver = nullptr;
    }
    return sweep_limits::bCheckRange(start, stop, receiver, state.sGetInput(), this) &&
           (state.bGetAutoSegmentSize() ||
            sweep_limits::bCheckSegments(start, stop, state.dGetSegmentSize(),
                                         state.nGetNumTracePoints(), this));
}

// With bFromControls set, the controls are read first and a refused read returns false, leaving
// the state unchanged.
bool CCompositeSweepBandView::SetState(CReceiverState& state, bool bFromControls)
{
    // A refused value reaches neither the state nor the band. The user is
    // told once: leaving the field and then the pane checks it twice.
    if (bFromControls && !bReadControls())
        return false;
    if (m_pSweep)
        state.SetDetector(m_pSweep->eGetDetector());

    // A field left as shown keeps the value the state holds, which its
    // display may round; a setting the state holds none of takes what is
    // shown.
    const auto take = [this](int nIDC, bool bStateHasNone)
    { return bStateHasNone || bChanged(nIDC); };
    using P = CReceiverSettingsPanel;
    state.SetAutoSegmentSize(m_bAutoSegmentSize != 0);
    // Segment, start and stop always exist in the state, so they are taken only when their field
    // changed.
    if (take(P::IDC_SEGMENT, false))
        state.SetSegmentSize(ToHz(m_dSegmentSize, m_eBandwidthUnit));
    if (take(IDC_START, false))
        state.SetStartFreq(ToHz(m_dStartFreq, m_eFreqUnit));
    if (take(IDC_STOP, false))
        state.SetStopFreq(ToHz(m_dStopFreq, m_eFreqUnit));
    state.SetNumSweeps(m_nNumSweeps);

    state.SetUseDwellTime(m_nDwellChoice == 1);
    if (take(IDC_DWELL, state.fGetDwellTime() == float(NOTIME)))
        state.SetDwellTime(static_cast<float>(m_dDwellTime));
    state.SetAutoRBW(m_bAutoRBW != 0);
    if (take(P::IDC_RBW, state.fGetRBW() == NOVAL))
        state.SetRBW(static_cast<float>(ToHz(m_dRBW, m_eBandwidthUnit)));
    state.SetAutoRefLevel(m_bAutoRefLevel != 0);
    if (take(P::IDC_REF, state.fGetRefLevel() == NOVAL))
        state.SetRefLevel(UnitsConvertAmp(static_cast<float>(m_dRefLevel),
                                          static_cast<AMPUNITS>(m_eAmpUnit), AMP_DBM));
    state.SetAutoSweepTime(m_bAutoSweepTime != 0);
    if (take(P::IDC_SWEEP_TIME, state.fGetSweepTime() == float(NOTIME)))
        state.SetSweepTime(static_cast<float>(m_dSweepTime));
    state.SetAutoVBW(m_bAutoVBW != 0);
    if (take(P::IDC_VBW, state.fGetVBW() == NOVAL))
        state.SetVBW(static_cast<float>(ToHz(m_dVBW, m_eBandwidthUnit)));
    state.SetAutoAttenuation(m_bAutoAttenuation != 0);
    if (take(P::IDC_ATTEN, state.fGetAttenuation() == NOVAL))
        state.SetAttenuation(static_cast<float>(m_dAttenuation));
    state.SetUsePreamp(m_bUsePreamp != 0);

    // The number of video averages is derived from the dwell choice, the dwell time, the sweep
    // time and the sweep count.
    state.SetNumVideoAvgs(CReceiverSettingsPanel::nVideoAverages(
        m_bVideoAverage != 0, m_nDwellChoice, m_dDwellTime, m_dSweepTime, m_nNumSweeps));
    return true;
}

bool CCompositeSweepBandView::bReadControls()
{
    // A value already refused and reported stops the read again without a second message.
    if (m_refusal.bRefuseAgain(*this))
        return false;
    if (!UpdateData(true))
    {
        m_refusal.Remember(*this);
        return false;
    }
    m_refusal.Forget();
    return true;
}

void CCompositeSweepBandView::OnValidateState()
{
    // Nothing is read while no band is shown.
    if (!pGetBand())
        return;
    // A refused value stays in its control for the user to correct.
    if (SetState(m_state, true))
        GetState(m_state, true);
}

bool CCompositeSweepBandView::bUpdateObject()
{
    const UpdateScope scope(*this);
    CBand* band = pGetBand();
    // When the scope is not entered, nothing is stored and false is returned.
    if (!scope.bEntered())
        return false;
    if (!band)
        return true;
    // The work is done on a copy, so a refused range leaves m_state and the band as they were.
    CReceiverState state = m_state;
    // A store is an action the refused value stops: told again, unless the
    // same action told it already.
    m_refusal.ForgetToldEarlier();
    if (!SetState(state, true))
        return false;
    const CString path = sGetSelectedPath();
    const CString input = m_pPanel->sGetSelectedInput();
    // An empty input selection keeps the input the state already holds.
    if (!input.IsEmpty())
        state.SetInput(input);
    // The range is checked where it is stored: when it, its segments or
    // where it is swept changed. A refused band keeps what it had, and the
    // user is taken back to the range, as after a refused field.
    if (bRangeChanged(*band, state, path) && !bCheckBand(state))
    {
        // Focus goes to start only when start changed and stop did not. Any other case, such as
        // only the path or segments changing, goes to stop.
        const int field = bChanged(IDC_START) && !bChanged(IDC_STOP) ? IDC_START : IDC_STOP;
        auto* edit = findChild<QLineEdit*>(QString::number(field));
        edit->setFocus(Qt::OtherFocusReason);
        edit->selectAll();
        return false;
    }
    m_state = state;

    if (!path.IsEmpty())
        band->SetPath(path);
    band->SetStartFreq(m_state.dGetStartFreq());
    band->SetStopFreq(m_state.dGetStopFreq());
    band->SetAutoSegmentSize(m_state.bGetAutoSegmentSize());
    band->SetSegmentSize(m_state.dGetSegmentSize());
    band->SetUseCISPRSettings(m_bAutoAll != 0);

    // The stored state comes after the band's own range fields, and the band is marked dirty only
    // after both are written.
    band->SetReceiverState(0, m_state);
    band->SetDirty(true, true);

    // The stored state is shown again, and the remembered field values are reset to it.
    GetState(m_state, true);
    return true;
}

void CCompositeSweepBandView::OnSelChangePath()
{
    // The inputs are reloaded for the new path, the first is selected, and only then is the state
    // read, so it picks up that input.
    LoadReceiverInputs();
    m_pPanel->SelectFirstInput();
    OnValidateState();
}

void CCompositeSweepBandView::OnKillFocusEdit()
{
    OnValidateState();
}

bool CCompositeSweepBandView::eventFilter(QObject* watched, QEvent* event)
{
    if (bUserLeftField(*event))
        RunReceiverHandler([this] { OnKillFocusEdit(); });
    // The event always continues to the base filter. Leaving a field only adds the validation.
    return CProcessView::eventFilter(watched, event);
}
