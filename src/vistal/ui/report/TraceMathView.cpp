/*
 * Edits the settings of one trace math process: min and max hold traces built from a list of
 * ticked traces, and an A minus B trace, each with a name and a colour. DisplayObject copies the
 * process into member fields and colour pickers, fills both combos and the hold list, pushes the
 * fields into the controls and then re-applies the enabling rules. The names come from the
 * session's composite traces and, in tree mode only, from the outputs of earlier sequence steps.
 * bUpdateObject pulls the controls back, validates them, and writes every setting to the process
 * only when all checks pass. Colours bypass data exchange and are read directly from the pickers.
 */
#include "vistal/ui/report/TraceMathView.h"

#include "lexicon/Lexicon.h"
#include "ordovan/CompositeTrace.h"
#include "ordovan/Sequence.h"
#include "ordovan/Session.h"
#include "processes/rangor/CompositeSweepProcess.h"
#include "toolwell/AppAccess.h"
#include "toolwell/MessageFunctions.h"
#include "toolwell/ui/ColorPickerCtrl.h"
#include "vistal/ViewClasses.h"
#include "vistal/ui/common/ControlExchange.h"
#include "vistal/ui/common/FormTexts.h"
#include "vistal/ui/common/ViewFactory.h"
#include "vistal/ui/report/CheckListItems.h"
#include "widgery/ui/DataExchange.h"
#include "widgery/ui/EMCComboBox.h"
#include "widgery/ui/QtText.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

namespace
{
// Lets the view factory build the view by class name with only a parent; in that case the process
// is set later, by DisplayObject.
const view_factory::Binding traceMathViewBinding(VIEW_CLASS(CTraceMathView), [](QWidget* parent)
                                                 { return new CTraceMathView(parent); });

constexpr unsigned int IDS_OPERATIONS = 488;
constexpr unsigned int IDS_MAX = 420;
constexpr unsigned int IDS_MIN = 421;
constexpr unsigned int IDS_A_MINUS_B = 422;
constexpr unsigned int IDS_TRACE_NAME = 423;
constexpr unsigned int IDS_TRACE_A = 424;
constexpr unsigned int IDS_TRACE_B = 425;
constexpr unsigned int IDS_HOLD_TRACES = 432;
constexpr unsigned int IDS_REQUIRED = 4817;      // "%1 is a required entry"
constexpr unsigned int IDS_NO_HOLD_TRACE = 3555; // "No trace was selected for Min/Max hold."
constexpr unsigned int IDS_MIXED_DETECTORS = 4910;
// Starting colour of every picker, used until DisplayObject loads the process's colours.
constexpr COLORREF PICKER_BLUE = 0xFF0000;

// Looks up each control by its id written as a decimal object name; an id with no matching control
// is skipped.
void SetEnabled(const QWidget& form, std::initializer_list<int> ids, bool bEnable)
{
    for (int id : ids)
        if (auto* control = form.findChild<QWidget*>(QString::number(id)))
            control->setEnabled(bEnable);
}

// Treats a box that cannot be found as unticked.
bool bTicked(const QWidget& form, int id)
{
    const auto* box = form.findChild<QCheckBox*>(QString::number(id));
    return box && box->isChecked();
}
} // namespace

CTraceMathView::CTraceMathView(QWidget* pParent) : CProcessView(TEMPLATE, pParent)
{
    MakeControls();
    OnInitialUpdate();
}

// In dialog mode the view is created without a parent and then placed in the dialog relative to
// its OK button. m_bInDialog turns off both the listing of earlier step outputs and the restoring
// of stored hold ticks.
CTraceMathView::CTraceMathView(CSession* pSession, CTraceMathProcess* pProcess, QWidget* pDialog)
    : CProcessView(TEMPLATE, nullptr), m_pProcess(pProcess), m_bInDialog(true)
{
    MakeControls();
    m_pSession = pSession;
    m_pNode = pProcess;
    PlaceInDialog(*pDialog, ID_DIALOG_OK);
    OnInitialUpdate();
}

const CRuntimeClass* CTraceMathView::GetRuntimeClass() const
{
    return VIEW_CLASS(CTraceMathView);
}

void CTraceMathView::MakeControls()
{
    auto label = [this](int id) { return WithControlId(new QLabel(this), id); };
    auto edit = [this](int id) { return WithControlId(new QLineEdit(this), id); };
    auto check = [this](int id) { return WithControlId(new QCheckBox(this), id); };
    // Reserves a 60 by 22 cell under the colour id; OnInitialUpdate creates the picker on that id.
    auto placeholder = [this](int id)
    {
        auto* frame = WithControlId(new QLabel(this), id);
        frame->setMinimumSize(60, 22);
        return frame;
    };
    // Combos are sorted, so the index-based preselection in DisplayObject picks names in sorted
    // order, not in the order they were added.
    auto combo = [this](int id)
    {
        auto* box = WithControlId(new CEMCComboBox(this), id);
        box->SetSorted(true);
        return box;
    };

    auto* operations = WithControlId(new QGroupBox(this), IDC_OPERATIONS);
    auto* grid = new QGridLayout(operations);
    grid->addWidget(check(IDC_CREATE_MAX), 0, 0);
    grid->addWidget(label(IDC_MAX_LABEL), 0, 1);
    grid->addWidget(edit(IDC_MAX_NAME), 0, 2);
    grid->addWidget(placeholder(IDC_MAX_COLOUR), 0, 3);
    grid->addWidget(check(IDC_CREATE_MIN), 1, 0);
    grid->addWidget(label(IDC_MIN_LABEL), 1, 1);
    grid->addWidget(edit(IDC_MIN_NAME), 1, 2);
    grid->addWidget(placeholder(IDC_MIN_COLOUR), 1, 3);
    grid->addWidget(label(IDC_HOLD_LABEL), 2, 1, 1, 3);
    m_pHoldTraces = WithControlId(new QListWidget(this), IDC_HOLD_TRACES);
    grid->addWidget(m_pHoldTraces, 3, 1, 1, 3);
    grid->addWidget(check(IDC_CREATE_DIFF), 4, 0);
    grid->addWidget(label(IDC_DIFF_LABEL), 4, 1);
    grid->addWidget(edit(IDC_DIFF_NAME), 4, 2);
    grid->addWidget(placeholder(IDC_DIFF_COLOUR), 4, 3);
    grid->addWidget(label(IDC_TRACE_A_LABEL), 5, 1);
    m_pTraceA = combo(IDC_TRACE_A);
    grid->addWidget(m_pTraceA, 5, 2, 1, 2);
    grid->addWidget(label(IDC_TRACE_B_LABEL), 6, 1);
    m_pTraceB = combo(IDC_TRACE_B);
    grid->addWidget(m_pTraceB, 6, 2, 1, 2);
    grid->setColumnStretch(2, 1);
    // Gives any extra height to row 3, which holds the hold-trace list.
    grid->setRowStretch(3, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(operations);

    // Qt emits clicked only for user clicks, not for setChecked, so a change made by data exchange
    // does not run these handlers; DisplayObject therefore calls them directly.
    connect(findChild<QCheckBox*>(QString::number(IDC_CREATE_MIN)), &QCheckBox::clicked, this,
            [this] { OnCheckMin(); });
    connect(findChild<QCheckBox*>(QString::number(IDC_CREATE_MAX)), &QCheckBox::clicked, this,
            [this] { OnCheckMax(); });
    connect(findChild<QCheckBox*>(QString::number(IDC_CREATE_DIFF)), &QCheckBox::clicked, this,
            [this] { OnCheckAMinusB(); });
}

void CTraceMathView::OnInitialUpdate()
{
    SetFormText();
    // The pickers must exist before any DisplayObject call; both constructors run this right after
    // MakeControls.
    m_pMaxPicker = new CColorPickerCtrl;
    m_pMaxPicker->Create(IDC_MAX_COLOUR, this, PICKER_BLUE);
    m_pMinPicker = new CColorPickerCtrl;
    m_pMinPicker->Create(IDC_MIN_COLOUR, this, PICKER_BLUE);
    m_pDiffPicker = new CColorPickerCtrl;
    m_pDiffPicker->Create(IDC_DIFF_COLOUR, this, PICKER_BLUE);
}

void CTraceMathView::SetFormText()
{
    SetFormTexts(*this, {{IDC_OPERATIONS, IDS_OPERATIONS},
                         {IDC_CREATE_MAX, IDS_MAX},
                         {IDC_MAX_LABEL, IDS_TRACE_NAME},
                         {IDC_CREATE_MIN, IDS_MIN},
                         {IDC_MIN_LABEL, IDS_TRACE_NAME},
                         {IDC_HOLD_LABEL, IDS_HOLD_TRACES},
                         {IDC_CREATE_DIFF, IDS_A_MINUS_B},
                         {IDC_DIFF_LABEL, IDS_TRACE_NAME},
                         {IDC_TRACE_A_LABEL, IDS_TRACE_A},
                         {IDC_TRACE_B_LABEL, IDS_TRACE_B}});
}

void CTraceMathView::DoDataExchange(CDataExchange* pDX)
{
    DDX_Check(pDX, IDC_CREATE_MIN, m_bCreateMin);
    DDX_Check(pDX, IDC_CREATE_MAX, m_bCreateMax);
    DDX_Check(pDX, IDC_CREATE_DIFF, m_bCreateDiff);
    DDX_Text(pDX, IDC_MIN_NAME, m_strMinName);
    DDX_Text(pDX, IDC_MAX_NAME, m_strMaxName);
    DDX_Text(pDX, IDC_DIFF_NAME, m_strDiffName);
    // A step without trace A or B keeps the preselected entries.
    if (pDX->m_bSaveAndValidate || !m_strTraceA.IsEmpty())
        DDX_CBString(pDX, IDC_TRACE_A, m_strTraceA);
    if (pDX->m_bSaveAndValidate || !m_strTraceB.IsEmpty())
        DDX_CBString(pDX, IDC_TRACE_B, m_strTraceB);
}

// Stores the node and session even when the node is not a trace math process; in that case it
// returns and the controls keep their previous contents.
void CTraceMathView::DisplayObject(CTreeNode* pNode, CSession* pSession)
{
    m_pNode = pNode;
    m_pSession = pSession;
    m_pProcess = dynamic_cast<CTraceMathProcess*>(pNode);
    if (!m_pProcess)
        return;
    m_pMinPicker->SetColor(m_pProcess->GetMinTraceColor());
    m_pMaxPicker->SetColor(m_pProcess->GetMaxTraceColor());
    m_pDiffPicker->SetColor(m_pProcess->GetDiffTraceColor());
    m_bCreateMin = m_pProcess->bGetCreateMinTrace() ? 1 : 0;
    m_bCreateMax = m_pProcess->bGetCreateMaxTrace() ? 1 : 0;
    m_bCreateDiff = m_pProcess->bGetCreateDiffTrace() ? 1 : 0;

    LoadCompositeTraceNames(*m_pTraceA);
    // Preselects the first two sorted names. With X, Y and Z, trace A shows X and trace B shows Y;
    // with only X, both show X; with no names, both are empty. Data exchange then replaces each
    // selection with the stored name, but only when that name is non-empty.
    m_pTraceA->setCurrentIndex(m_pTraceA->count() > 0 ? 0 : -1);
    LoadCompositeTraceNames(*m_pTraceB);
    m_pTraceB->setCurrentIndex(m_pTraceB->count() > 1 ? 1 : (m_pTraceB->count() > 0 ? 0 : -1));
    // Leaves A minus B traces out of the hold list and restores the stored ticks.
    LoadCompositeTraceNames(*m_pHoldTraces, true, false);

    m_strMinName = m_pProcess->sGetMinTraceName();
    m_strMaxName = m_pProcess->sGetMaxTraceName();
    m_strDiffName = m_pProcess->sGetDiffTraceName();
    m_strTraceA = m_pProcess->sGetTraceAName();
    m_strTraceB = m_pProcess->sGetTraceBName();
    ::UpdateData(this, false, [this](CDataExchange* pDX) { DoDataExchange(pDX); });
    // Re-applies the enabling rules for the ticks just pushed, since pushing does not emit
    // clicked.
    OnCheckMin();
    OnCheckMax();
    OnCheckAMinusB();
}

// Works in tree mode only. It walks the sequence in order and stops at this process, so only steps
// before it contribute; if the process is not in the sequence, every step is walked. A composite
// sweep contributes its output name. A trace math step contributes each non-empty name, whether or
// not it is set to create that trace.
void CTraceMathView::AddEarlierOutputs(const std::function<void(const CString&)>& add) const
{
    CSequence* sequence = m_pSession ? m_pSession->pGetSequence() : nullptr;
    if (m_bInDialog || !sequence)
        return;
    NODEPOS pos{};
    for (CTreeNode* node = sequence->pGetFirstSubNode(pos); node && node != m_pProcess;
         node = sequence->pGetNextSubNode(pos))
    {
        if (auto* sweep = dynamic_cast<CCompositeSweepProcess*>(node))
            add(sweep->sGetOutputTraceName());
        else if (auto* math = dynamic_cast<CTraceMathProcess*>(node))
            for (const CString& name :
                 {math->sGetMinTraceName(), math->sGetMaxTraceName(), math->sGetDiffTraceName()})
                if (!name.IsEmpty())
                    add(name);
    }
}

// The static_cast relies on the combo being a CEMCComboBox; both callers pass m_pTraceA or
// m_pTraceB. An earlier output is added only when no entry matches it exactly, case included.
void CTraceMathView::LoadCompositeTraceNames(QComboBox& combo)
{
    auto& box = static_cast<CEMCComboBox&>(combo);
    box.ResetContent();
    if (m_pSession)
    {
        std::vector<CString> names;
        m_pSession->GetCompositeTraceNames(names);
        for (const CString& name : names)
            box.AddString(name);
    }
    AddEarlierOutputs(
        [&box](const CString& name)
        {
            if (box.findText(ToQString(name), Qt::MatchExactly | Qt::MatchCaseSensitive) < 0)
                box.AddString(name);
        });
}

// Takes names from m_pSession but looks each one up in the application's current session. A name
// that session does not know is skipped, and so is an A minus B trace unless bIncludeDiff is set.
// Earlier outputs skip this lookup. Without m_pSession the list is not cleared and keeps its
// previous rows.
void CTraceMathView::LoadCompositeTraceNames(QListWidget& list, bool bCheckStored,
                                             bool bIncludeDiff)
{
    if (!m_pSession)
        return;
    list.clear();
    std::vector<CString> names;
    m_pSession->GetCompositeTraceNames(names);
    CSession* current = ::pGetSession();
    for (const CString& name : names)
    {
        const CCompositeTrace* trace = current ? current->pGetCompositeTrace(name) : nullptr;
        if (trace && (bIncludeDiff || trace->eGetType() != TRACETYPE_AB))
            check_list::nAdd(list, name, true);
    }
    AddEarlierOutputs(
        [&list](const CString& name)
        {
            if (check_list::nFind(list, name) < 0)
                check_list::nAdd(list, name, true);
        });
    // Clears every tick, then ticks only the process's stored names; a stored name with no row is
    // ignored.
    if (bCheckStored && !m_bInDialog && m_pProcess)
    {
        for (int nRow = 0; nRow < list.count(); ++nRow)
            check_list::SetChecked(list, nRow, false);
        CTraceMathProcess::CNameVector stored;
        m_pProcess->GetMinMaxTraceNames(stored);
        for (const CString& name : stored)
            if (const int nRow = check_list::nFind(list, name); nRow >= 0)
                check_list::SetChecked(list, nRow, true);
    }
}

void CTraceMathView::NamesToCollection(std::vector<CString>& names) const
{
    check_list::GetChecked(*m_pHoldTraces, names);
}

// Returns true only when two traces found in the current session have different detectors. Unknown
// names are skipped, and a trace with DETECTOR_NONE never sets the reference. Example: P with d1,
// Q unknown and R with d2 gives true; P with d1 and R with d1 gives false. Empty input or no
// current session gives false.
bool CTraceMathView::MixDetectorTraces(std::vector<CString>& names)
{
    CSession* current = ::pGetSession();
    if (names.empty() || !current)
        return false;
    DETECTOR reference = DETECTOR_NONE;
    for (const CString& name : names)
    {
        const CCompositeTrace* trace = current->pGetCompositeTrace(name);
        if (!trace)
            continue;
        if (reference == DETECTOR_NONE)
            reference = trace->eGetDetector();
        else if (trace->eGetDetector() != reference)
            return true;
    }
    return false;
}

// Enables the hold list when either Min or Max is ticked.
void CTraceMathView::EnableHoldList()
{
    SetEnabled(*this, {IDC_HOLD_LABEL, IDC_HOLD_TRACES},
               bTicked(*this, IDC_CREATE_MIN) || bTicked(*this, IDC_CREATE_MAX));
}

void CTraceMathView::OnCheckMin()
{
    const bool bOn = bTicked(*this, IDC_CREATE_MIN);
    SetEnabled(*this, {IDC_MIN_NAME, IDC_MIN_LABEL}, bOn);
    m_pMinPicker->EnableWindow(bOn);
    EnableHoldList();
}

void CTraceMathView::OnCheckMax()
{
    const bool bOn = bTicked(*this, IDC_CREATE_MAX);
    SetEnabled(*this, {IDC_MAX_NAME, IDC_MAX_LABEL}, bOn);
    m_pMaxPicker->EnableWindow(bOn);
    EnableHoldList();
}

void CTraceMathView::OnCheckAMinusB()
{
    const bool bOn = bTicked(*this, IDC_CREATE_DIFF);
    SetEnabled(*this,
               {IDC_DIFF_NAME, IDC_DIFF_LABEL, IDC_TRACE_A_LABEL, IDC_TRACE_B_LABEL, IDC_TRACE_A,
                IDC_TRACE_B},
               bOn);
    m_pDiffPicker->EnableWindow(bOn);
}

// Shows the warning with p1 as its argument and focuses the given control. It always returns
// false, so a failed check can return it directly.
bool CTraceMathView::bRefuse(unsigned int nText, int nFocus, const char* p1)
{
    WarningMessage(nText, this, p1);
    if (auto* control = findChild<QWidget*>(QString::number(nFocus)))
        control->setFocus();
    return false;
}

// A nested call returns false. With no process it returns true and writes nothing. Checks run in
// order: data exchange, then required names, then the hold selection, then mixed detectors. The
// first failure stops and leaves the process unchanged.
bool CTraceMathView::bUpdateObject()
{
    const UpdateScope scope(*this);
    if (!scope.bEntered())
        return false;
    if (!m_pProcess)
        return true;
    if (!::UpdateData(this, true, [this](CDataExchange* pDX) { DoDataExchange(pDX); }))
        return false;
    const CString traceName = LexLoadString(IDS_TRACE_NAME);
    if (m_bCreateMin && m_strMinName.IsEmpty())
        return bRefuse(IDS_REQUIRED, IDC_MIN_NAME, traceName.c_str());
    if (m_bCreateMax && m_strMaxName.IsEmpty())
        return bRefuse(IDS_REQUIRED, IDC_MAX_NAME, traceName.c_str());
    if (m_bCreateDiff && m_strDiffName.IsEmpty())
        return bRefuse(IDS_REQUIRED, IDC_DIFF_NAME, traceName.c_str());

    std::vector<CString> names;
    NamesToCollection(names);
    // A hold selection is required only when Min or Max is ticked. The detector check below runs
    // on the ticked names even when neither is ticked.
    if ((m_bCreateMin || m_bCreateMax) && names.empty())
        return bRefuse(IDS_NO_HOLD_TRACE, IDC_HOLD_TRACES);
    if (MixDetectorTraces(names))
        return bRefuse(IDS_MIXED_DETECTORS, IDC_HOLD_TRACES);

    CTraceMathProcess::CNameVector collected;
    for (const CString& name : names)
        collected.push_back(name);
    // From here on every setting is written, including those of operations that are not ticked.
    m_pProcess->SetMinMaxTraceNames(collected);
    m_pProcess->SetCreateMinTrace(m_bCreateMin != 0);
    m_pProcess->SetCreateMaxTrace(m_bCreateMax != 0);
    m_pProcess->SetCreateDiffTrace(m_bCreateDiff != 0);
    m_pProcess->SetMinTraceName(m_strMinName);
    m_pProcess->SetMaxTraceName(m_strMaxName);
    m_pProcess->SetDiffTraceName(m_strDiffName);
    m_pProcess->SetMinTraceColor(m_pMinPicker->GetColor());
    m_pProcess->SetMaxTraceColor(m_pMaxPicker->GetColor());
    m_pProcess->SetDiffTraceColor(m_pDiffPicker->GetColor());
    m_pProcess->SetTraceAName(m_strTraceA);
    m_pProcess->SetTraceBName(m_strTraceB);
    m_pProcess->SetDirty(true, false);
    return true;
}
