/*
 * Builds the interactive measurement form in code and moves values between the test's interactive
 * measure process, its default band and the controls through member variables. DisplayObject
 * records the test, makes sure a process exists, copies the band's and the process's settings into
 * the members, creates the detector sheet once and runs the form modally. When the dialog opens,
 * OnInitDialog sets the texts, shows the sheet and fills the path list. DoDataExchange pairs each
 * member with its control. bUpdateObject checks everything before writing anything, and OnOK
 * stores the form, makes the chosen path active, gives the freshly collected signals to the
 * process and starts a run.
 */
#include "vistal/ui/measure/InteractiveMeasureDlg.h"

#include "lexicon/Lexicon.h"
#include "ordovan/Band.h"
#include "ordovan/RunStart.h"
#include "ordovan/Session.h"
#include "processes/tallier/MeasureProcess.h"
#include "support/ReceiverStateLimits.h"
#include "toolwell/MessageFunctions.h"
#include "toolwell/UserMessages.h"
#include "toolwell/ui/NumericEdit.h"
#include "units/NoValueMarks.h"
#include "vistal/ui/common/ControlExchange.h"
#include "vistal/ui/common/FormTexts.h"
#include "vistal/ui/measure/MeasureDetectorPropsSheet.h"
#include "vistal/ui/measure/MeasureDlg.h"
#include "vistal/ui/measure/MeasureTexts.h"
#include "widgery/ui/DataExchange.h"
#include "widgery/ui/QtText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <vector>

namespace
{
// Lexicon string ids: the window caption, and the message the process is given to prompt with
// before measuring.
constexpr unsigned int IDS_CAPTION = 848;
constexpr unsigned int IDS_PROMPT_TEXT = 4900;
} // namespace

// Every control is tagged with its template id through WithControlId, so that DoDataExchange,
// SetFormTexts and findChild can reach it by id. The detector sheet is not made here;
// DisplayObject makes it and adds it to m_pSheetSlot.
CInteractiveMeasureDlg::CInteractiveMeasureDlg(QWidget* pParent) : CBaseDialog(TEMPLATE, pParent)
{
    auto check = [this](QWidget* parent, int id)
    { return WithControlId(new QCheckBox(parent), id); };

    auto* pathRow = new QHBoxLayout;
    pathRow->addWidget(WithControlId(new QLabel(this), IDC_PATH_LABEL));
    m_pPath = WithControlId(new QComboBox(this), IDC_PATH);
    pathRow->addWidget(m_pPath, 1);

    auto* detectors = WithControlId(new QGroupBox(this), IDC_DETECTORS_GROUP);
    auto* detectorLayout = new QVBoxLayout(detectors);
    // The order peak, quasi-peak, average matches receiver states 0, 1 and 2 as DisplayObject and
    // bUpdateObject read and write them.
    for (int id : {IDC_PEAK, IDC_QUASI_PEAK, IDC_AVERAGE})
        detectorLayout->addWidget(check(detectors, id));

    auto* update = WithControlId(new QGroupBox(this), IDC_UPDATE_GROUP);
    auto* updateLayout = new QVBoxLayout(update);
    // The order of the radio buttons gives DDX_Radio its index: 0 is "Always", 1 is "Only if
    // larger".
    for (int id : {IDC_ALWAYS, IDC_IF_LARGER})
        updateLayout->addWidget(WithControlId(new QRadioButton(update), id));

    auto* sweepTime = WithControlId(new QGroupBox(this), IDC_SWEEP_TIME_GROUP);
    auto* sweepLayout = new QHBoxLayout(sweepTime);
    sweepLayout->addWidget(WithControlId(new CNumericEdit(sweepTime), IDC_SWEEP_TIME));
    sweepLayout->addWidget(WithControlId(new QLabel(sweepTime), IDC_SWEEP_TIME_UNIT));

    auto* options = new QVBoxLayout;
    options->addWidget(check(this, IDC_TUNE_LISTEN));
    options->addWidget(check(this, IDC_PROMPT));
    options->addWidget(update);
    auto* right = new QVBoxLayout;
    right->addWidget(check(this, IDC_PREAMP));
    right->addWidget(sweepTime);
    auto* row = new QHBoxLayout;
    row->addWidget(detectors);
    row->addLayout(options);
    row->addLayout(right);

    // Marks where the detector sheet goes; never shown. The sheet takes its
    // place in the layout.
    WithControlId(new QGroupBox(this), IDC_PLACEHOLDER)->hide();
    // Empty until DisplayObject adds the sheet. It takes stretch 1 in the main layout, so the
    // sheet gets the spare height.
    m_pSheetSlot = new QVBoxLayout;

    QPushButton* run = pMakeButton(IDOK);
    run->setDefault(true);
    QPushButton* cancel = pMakeButton(IDCANCEL);
    QPushButton* help = pMakeButton(IDC_HELP);
    // Run goes through OnOK, which closes the dialog only when the form is stored and the run
    // starts.
    connect(run, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(cancel, &QPushButton::clicked, this, [this] { OnCancel(); });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(run);
    buttons->addWidget(cancel);
    buttons->addWidget(help);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(pathRow);
    layout->addLayout(row);
    layout->addLayout(m_pSheetSlot, 1);
    layout->addLayout(buttons);
    ResizeToTemplate(310, 237);
}

CInteractiveMeasureDlg::~CInteractiveMeasureDlg() = default;

// Null both without a test and when the test's interactive measure is not a CMeasureProcess.
CMeasureProcess* CInteractiveMeasureDlg::pGetProcess() const
{
    return m_pSession ? dynamic_cast<CMeasureProcess*>(m_pSession->pGetInteractiveMeasure())
                      : nullptr;
}

void CInteractiveMeasureDlg::SetFormText()
{
    setWindowTitle(ToQString(LexLoadString(IDS_CAPTION)));
    SetFormTexts(*this, {{IDC_DETECTORS_GROUP, 462},
                         {IDC_PEAK, 838},
                         {IDC_QUASI_PEAK, 839},
                         {IDC_AVERAGE, 840},
                         {IDC_TUNE_LISTEN, 832},
                         {IDC_PROMPT, 833},
                         {IDC_UPDATE_GROUP, 834},
                         {IDC_ALWAYS, 835},
                         {IDC_IF_LARGER, 836},
                         {IDC_PREAMP, 837},
                         {IDC_SWEEP_TIME_GROUP, 855},
                         {IDC_SWEEP_TIME_UNIT, 73},
                         {IDOK, 1497},
                         {IDCANCEL, 1441},
                         {IDC_HELP, 1442}});
    // The path label is set apart from SetFormTexts so that a colon can be appended to its lexicon
    // text.
    findChild<QLabel*>(QString::number(IDC_PATH_LABEL))
        ->setText(ToQString(LexLoadString(measure_texts::IDS_PATH)) + QStringLiteral(":"));
}

int CInteractiveMeasureDlg::DisplayObject(CSession* pSession)
{
    m_pSession = pSession;
    // Without a process, nothing is shown and the caller gets IDCANCEL.
    CMeasureProcess* process = CMeasureDlg::pEnsureProcess(pSession);
    if (!process)
        return IDCANCEL;
    CBand& band = process->GetDefaultBand();
    // The members are ints, 0 or 1, because DDX_Check exchanges ints.
    m_bPreamp = band.bGetUsePreamp() ? 1 : 0;
    m_bPeak = band.bGetReceiverStateEnabled(0) ? 1 : 0;
    m_bQuasiPeak = band.bGetReceiverStateEnabled(1) ? 1 : 0;
    m_bAverage = band.bGetReceiverStateEnabled(2) ? 1 : 0;
    // An unset sweep time (NOTIME) leaves the member as it was: 0 after construction, or the value
    // of an earlier display.
    if (band.fGetAutoRangeSweepTime() != static_cast<float>(NOTIME))
        m_dAutoRangeSweepTime = band.fGetAutoRangeSweepTime();
    m_bPromptBeforeMeasure = process->bGetPromptBeforeMeasure() ? 1 : 0;
    m_bTuneListen = process->bGetTuneListen() ? 1 : 0;
    // Any update mode other than UPDATE_ALWAYS is shown as index 1.
    m_nUpdate = process->eGetUpdate() == CMeasureProcess::UPDATE_ALWAYS ? 0 : 1;
    // The sheet is made only on the first call; later calls on the same dialog reuse it and only
    // show the band again.
    if (!m_pSheet)
    {
        m_pSheet = new CMeasureDetectorPropsSheet(this);
        m_pSheetSlot->addWidget(m_pSheet);
    }
    m_pSheet->Display(band);
    return DoModal();
}

bool CInteractiveMeasureDlg::OnInitDialog()
{
    CBaseDialog::OnInitDialog();
    SetFormText();
    // The sheet exists only if DisplayObject ran before the dialog opened.
    if (m_pSheet)
    {
        // The sheet takes the focus only by Tab, not by a click.
        m_pSheet->setFocusPolicy(Qt::TabFocus);
        m_pSheet->show();
    }
    LoadSignalPaths();
    return true;
}

void CInteractiveMeasureDlg::LoadSignalPaths()
{
    // Cleared first, so that loading again does not repeat the names.
    m_pPath->clear();
    CMeasureProcess* process = pGetProcess();
    if (!process)
        return;
    std::vector<CString> names;
    m_pSession->GetPathNames(names);
    for (const CString& name : names)
        m_pPath->addItem(ToQString(name));
    // The active path's selection below always replaces this one. For example, with names {A, B,
    // C}, band path B and active path C, C is selected. With an active path not in the list, index
    // 0 (A) is selected. With no names at all, the combo stays at -1, and bUpdateObject and OnOK
    // then leave the path alone.
    m_pPath->setCurrentIndex(
        m_pPath->findText(ToQString(process->GetDefaultBand().sGetPath()), Qt::MatchExactly));
    const int active = m_pPath->findText(ToQString(m_pSession->sGetActivePath()), Qt::MatchExactly);
    m_pPath->setCurrentIndex(active >= 0 ? active : 0);
}

void CInteractiveMeasureDlg::DoDataExchange(CDataExchange* pDX)
{
    DDX_Check(pDX, IDC_PEAK, m_bPeak);
    DDX_Check(pDX, IDC_QUASI_PEAK, m_bQuasiPeak);
    DDX_Check(pDX, IDC_AVERAGE, m_bAverage);
    DDX_Check(pDX, IDC_TUNE_LISTEN, m_bTuneListen);
    DDX_Check(pDX, IDC_PROMPT, m_bPromptBeforeMeasure);
    DDX_Radio(pDX, {IDC_ALWAYS, IDC_IF_LARGER}, m_nUpdate);
    DDX_Check(pDX, IDC_PREAMP, m_bPreamp);
    // The sweep time is accepted from 0 to MAX_TIME_S. The lexicon text names the field in the
    // refusal message, and the unit label's text is passed as the edit's unit. A refused value
    // makes UpdateData(true) fail.
    CNumericEdit::DDX(pDX, IDC_SWEEP_TIME, m_dAutoRangeSweepTime,
                      LexLoadString(measure_texts::IDS_SWEEP_TIME).c_str(), 0.0,
                      receiver_state_limits::MAX_TIME_S,
                      {CNumericEdit::FIVE_DIGITS, sLabelText(*this, IDC_SWEEP_TIME_UNIT)});
}

bool CInteractiveMeasureDlg::bUpdateObject()
{
    CMeasureProcess* process = pGetProcess();
    // A refused value, here or on a detector's page, writes nothing.
    if (!process || !UpdateData(true) || (m_pSheet && !m_pSheet->bRead()))
        return false;
    CBand& band = process->GetDefaultBand();
    const CString path = FromQString(m_pPath->currentText());
    // The band keeps its path when nothing is selected or the text is empty.
    if (m_pPath->currentIndex() >= 0 && !path.IsEmpty())
        band.SetPath(path);
    band.SetUsePreamp(m_bPreamp != 0);
    band.SetReceiverStateEnabled(0, m_bPeak != 0);
    band.SetReceiverStateEnabled(1, m_bQuasiPeak != 0);
    band.SetReceiverStateEnabled(2, m_bAverage != 0);
    // The auto-range dwell time is cleared to the unset mark on every store, whatever it held
    // before.
    band.SetAutoRangeDwellTime(static_cast<float>(NOTIME));
    band.SetAutoRangeSweepTime(static_cast<float>(m_dAutoRangeSweepTime));
    process->SetPromptBeforeMeasure(m_bPromptBeforeMeasure != 0);
    process->SetTuneListen(m_bTuneListen != 0);
    // The prompt message is loaded again from the lexicon on every store.
    process->SetPromptMessage(LexLoadString(IDS_PROMPT_TEXT));
    // Index 0 maps to UPDATE_ALWAYS. Any other index maps to UPDATE_ONLY_IF_LARGER, including -1
    // when no button is checked.
    process->SetUpdate(m_nUpdate == 0 ? CMeasureProcess::UPDATE_ALWAYS
                                      : CMeasureProcess::UPDATE_ONLY_IF_LARGER);
    // The sheet writes its per-detector settings after the band's own fields are set.
    if (m_pSheet)
        m_pSheet->Write(band);
    return true;
}

void CInteractiveMeasureDlg::OnOK()
{
    // A refused value leaves the dialog open with nothing written.
    if (!bUpdateObject())
        return;
    if (m_pPath->currentIndex() >= 0)
        m_pSession->SetActivePath(FromQString(m_pPath->currentText()), true);
    // Not null here, because bUpdateObject returns true only when a process exists.
    CMeasureProcess* process = pGetProcess();
    // The signals are collected afresh: the list may have lost some since
    // the process was last given them.
    const std::vector<CSignal*> signals = process->CollectSignals(*m_pSession);
    // The form is already stored when this ends with IDCANCEL.
    if (signals.empty())
    {
        WarningMessage(CMeasureDlg::IDS_NO_SIGNALS, this);
        EndDialog(IDCANCEL);
        return;
    }
    // The signals are given to the process before it becomes the test's interactive process and
    // before the run starts.
    process->SetSignals(signals);
    m_pSession->SetInteractiveProcess(process);
    // If the run does not start, the dialog stays open. The form, the active path and the signals
    // stay as stored.
    if (run_start::bStartNewRun(*m_pSession, this))
        EndDialog(IDOK);
}
