/*
 * Builds the add-peaks property form and moves values between it and a CTraceToRosteless.
 * DisplayObject reads the process into the member values and lists and pushes them into the
 * controls with bExchange(false); the event handlers keep the working margin copy and the Add
 * button in step with the controls; bUpdateObject pulls the controls back with bExchange(true) and
 * writes them into the process. The list loaders return early without a process, so the tree-mode
 * constructor, which sets none, leaves the lists empty until DisplayObject.
 */
#include "vistal/ui/report/TraceToListView.h"

#include "lexicon/Lexicon.h"
#include "ordovan/Sequence.h"
#include "ordovan/Session.h"
#include "processes/pekkel/TraceToRosteless.h"
#include "toolwell/ui/NumericEdit.h"
#include "vistal/ViewClasses.h"
#include "vistal/ui/common/ControlExchange.h"
#include "vistal/ui/common/FormTexts.h"
#include "vistal/ui/common/SweepOutputNames.h"
#include "vistal/ui/common/ViewFactory.h"
#include "vistal/ui/report/CheckListItems.h"
#include "widgery/ui/DataExchange.h"
#include "widgery/ui/EMCComboBox.h"
#include "widgery/ui/QtText.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include <limits>

namespace
{
// Registers the tree-mode constructor under this view's class at static initialisation, so code
// holding only the class can make the view.
const view_factory::Binding traceToListViewBinding(VIEW_CLASS(CTraceToListView), [](QWidget* parent)
                                                   { return new CTraceToListView(parent); });

constexpr unsigned int IDS_ADD_SIGNALS_FROM = 481;
constexpr unsigned int IDS_COMPARE_TO = 482;
constexpr unsigned int IDS_LIMIT_LINES = 348;
constexpr unsigned int IDS_USE_MARGIN = 454;
constexpr unsigned int IDS_PEAK_EXCURSION = 483;
constexpr unsigned int IDS_DB = 41;
constexpr unsigned int IDS_NONE = 1489;

// The stored excursion in whole dB, as the edit shows it (negative and
// oversized values held at the ends of the range).
unsigned int WholeExcursion(double excursion)
{
    // Written as a negated comparison so NaN gives 0 as well as zero and negatives: -3.0 gives 0,
    // 12.7 gives 12.
    if (!(excursion > 0.0))
        return 0;
    // Values at or above the unsigned maximum are clamped, since converting an out-of-range double
    // to unsigned is undefined.
    if (excursion >= static_cast<double>(std::numeric_limits<unsigned int>::max()))
        return std::numeric_limits<unsigned int>::max();
    return static_cast<unsigned int>(excursion);
}
} // namespace

CTraceToListView::CTraceToListView(QWidget* pParent) : CProcessView(TEMPLATE, pParent)
{
    MakeControls();
    // Must follow MakeControls, because the initial update fills the list and combo made there.
    OnInitialUpdate();
}

CTraceToListView::CTraceToListView(CSession* pSession, CTraceToRosteless* pProcess,
                                   QWidget* pDialog)
    : CProcessView(TEMPLATE, nullptr), m_pProcess(pProcess)
{
    MakeControls();
    // The test and node are set before the initial update so the loaders, which need both the test
    // and the process, fill the lists in dialog mode.
    m_pSession = pSession;
    m_pNode = pProcess;
    PlaceInDialog(*pDialog, ID_DIALOG_OK);
    OnInitialUpdate();
}

const CRuntimeClass* CTraceToListView::GetRuntimeClass() const
{
    return VIEW_CLASS(CTraceToListView);
}

void CTraceToListView::MakeControls()
{
    auto label = [this](int id) { return WithControlId(new QLabel(this), id); };

    auto* traces = WithControlId(new QGroupBox(this), IDC_TRACES_GROUP);
    auto* tracesLayout = new QVBoxLayout(traces);
    m_pTraces = WithControlId(new QListWidget(traces), IDC_TRACES);
    tracesLayout->addWidget(m_pTraces);

    auto* compare = WithControlId(new QGroupBox(this), IDC_COMPARE_GROUP);
    auto* compareLayout = new QGridLayout(compare);
    compareLayout->addWidget(label(IDC_LIMIT_LABEL), 0, 0, 1, 3);
    m_pLimitLines = WithControlId(new CEMCComboBox(compare), IDC_LIMIT_LINE);
    compareLayout->addWidget(m_pLimitLines, 1, 0, 1, 3);
    compareLayout->addWidget(WithControlId(new QCheckBox(compare), IDC_USE_MARGIN), 2, 0);
    auto* margin = WithControlId(new CNumericEdit(compare), IDC_MARGIN);
    compareLayout->addWidget(margin, 2, 1);
    compareLayout->addWidget(label(IDC_MARGIN_UNIT), 2, 2);
    // The stretch row keeps the compare controls at the top of their group.
    compareLayout->setRowStretch(3, 1);

    auto* excursion = WithControlId(new QGroupBox(this), IDC_EXCURSION_GROUP);
    auto* excursionLayout = new QHBoxLayout(excursion);
    excursionLayout->addWidget(WithControlId(new CNumericEdit(excursion), IDC_EXCURSION));
    excursionLayout->addWidget(label(IDC_EXCURSION_UNIT));

    auto* right = new QVBoxLayout;
    right->addWidget(compare, 1);
    right->addWidget(excursion);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(traces, 1);
    layout->addLayout(right, 1);

    // A row change and a tick change both re-evaluate whether the dialog's Add button is enabled.
    connect(m_pTraces, &QListWidget::currentRowChanged, this, [this] { OnSelchangeSignalList(); });
    connect(m_pTraces, &QListWidget::itemChanged, this, [this] { OnSelchangeSignalList(); });
    connect(m_pTraces, &QListWidget::itemDoubleClicked, this, [this] { OnDblclkSignalList(); });
    // activated fires only on a user's choice, so the programmatic selection in LoadLimitLineNames
    // does not reset the margin.
    connect(m_pLimitLines, &QComboBox::activated, this, [this] { OnSelchangeComboLimitlines(); });
    connect(findChild<QCheckBox*>(QString::number(IDC_USE_MARGIN)), &QCheckBox::clicked, this,
            [this] { OnCheckUseMargin(); });
    // The edit has no focus-lost signal; eventFilter catches FocusOut to hand the typed margin to
    // the chosen line.
    margin->installEventFilter(this);
}

void CTraceToListView::OnInitialUpdate()
{
    LoadCompositeTraceNames(*m_pTraces, false);
    CheckFirstTraceName();
    LoadLimitLineNames(CString());
    SetFormText();
}

void CTraceToListView::SetFormText()
{
    SetFormTexts(*this, {{IDC_TRACES_GROUP, IDS_ADD_SIGNALS_FROM},
                         {IDC_COMPARE_GROUP, IDS_COMPARE_TO},
                         {IDC_LIMIT_LABEL, IDS_LIMIT_LINES},
                         {IDC_USE_MARGIN, IDS_USE_MARGIN},
                         {IDC_MARGIN_UNIT, IDS_DB},
                         {IDC_EXCURSION_GROUP, IDS_PEAK_EXCURSION},
                         {IDC_EXCURSION_UNIT, IDS_DB}});
}

void CTraceToListView::DoDataExchange(CDataExchange* pDX)
{
    CNumericEdit::DDX(pDX, IDC_EXCURSION, m_nPeakExcursion, "Excursion");
    DDX_Check(pDX, IDC_USE_MARGIN, m_bUseMargin);
    DDX_CBString(pDX, IDC_LIMIT_LINE, m_strLimitLine);
    CNumericEdit::DDX(pDX, IDC_MARGIN, m_nMargin, "Margin");
}

bool CTraceToListView::bExchange(bool bSave)
{
    return ::UpdateData(this, bSave, [this](CDataExchange* pDX) { DoDataExchange(pDX); });
}

void CTraceToListView::DisplayObject(CTreeNode* pNode, CSession* pSession)
{
    m_pNode = pNode;
    m_pSession = pSession;
    // A node of another type leaves the controls as they are.
    m_pProcess = dynamic_cast<CTraceToRosteless*>(pNode);
    if (!m_pProcess)
        return;
    m_bUseMargin = m_pProcess->bGetUseMargin() ? 1 : 0;
    // Same rule as OnCheckUseMargin: the margin edit is usable only while the margin is used.
    findChild<QWidget*>(QString::number(IDC_MARGIN))->setEnabled(m_bUseMargin != 0);
    m_nPeakExcursion = WholeExcursion(m_pProcess->dGetPeakExcursion());
    // Remembered so bUpdateObject writes the excursion only when the user changed the whole-dB
    // value.
    m_nShownExcursion = m_nPeakExcursion;
    LoadLimitLineNames(CString());
    LoadCompositeTraceNames(*m_pTraces, false);
    // Without a working-copy entry for the stored line, m_nMargin keeps what LoadLimitLineNames
    // gave it.
    m_strLimitLine = m_pProcess->sGetLimitLine();
    if (!m_strLimitLine.IsEmpty())
        if (const CLimitMargin* margin = pFindMargin(m_strLimitLine))
            m_nMargin = margin->nGetMargin();
    std::vector<CString> stored;
    m_pProcess->GetTraceNames(stored);
    CheckTraceNames(stored, m_pProcess);
    // Cleared after CheckTraceNames consulted it, so the first-trace default applies only once per
    // step.
    m_pProcess->SetIsFirstDisplay(false);
    // Pushes the member values into the controls, after the lists they select from are filled.
    bExchange(false);
}

void CTraceToListView::LoadCompositeTraceNames(QListWidget& list, bool)
{
    if (!m_pSession || !m_pProcess)
        return;
    list.clear();
    std::vector<CString> names;
    m_pSession->GetCompositeTraceNames(names);
    for (const CString& name : names)
        check_list::nAdd(list, name, true);
    if (auto* sequence = dynamic_cast<CSequence*>(m_pProcess->pGetParent()))
    {
        std::vector<CString> outputs;
        // Outputs already present as composite traces are skipped, so each name appears once.
        bCollectSweepOutputs(sequence, m_pProcess, outputs);
        for (const CString& name : outputs)
            if (check_list::nFind(list, name) < 0)
                check_list::nAdd(list, name, true);
    }
}

void CTraceToListView::LoadLimitLineNames(const CString& name)
{
    if (!m_pSession || !m_pProcess)
        return;
    m_pLimitLines->ResetContent();
    m_vecMargins.clear();
    m_pLimitLines->AddString(LexLoadString(IDS_NONE));
    m_pProcess->GetLimitMargin(m_vecMargins);
    for (const CLimitMargin& margin : m_vecMargins)
        m_pLimitLines->AddString(margin.sGetName());
    // The match is exact and case-sensitive; an unknown name leaves "None" (index 0) selected.
    const int exact =
        name.IsEmpty()
            ? -1
            : m_pLimitLines->findText(ToQString(name), Qt::MatchExactly | Qt::MatchCaseSensitive);
    m_pLimitLines->setCurrentIndex(exact >= 0 ? exact : 0);
    // For an unknown non-empty name the margin is left unchanged; otherwise it is read for the
    // text now shown.
    if (name.IsEmpty() || exact >= 0)
        m_nMargin = m_pProcess->nGetMargin(FromQString(m_pLimitLines->currentText()));
}

void CTraceToListView::CheckTraceNames(std::vector<CString> names, CTraceToRosteless* pProcess)
{
    // Ticks the first trace and writes the ticks to the process at once, so its stored list
    // matches the display.
    auto storeFirst = [this, pProcess]
    {
        CheckFirstTraceName();
        std::vector<CString> ticked;
        GetCheckedTraceNames(ticked);
        if (pProcess)
            pProcess->SetTraceNames(ticked);
    };
    // A first display ignores the stored names entirely.
    if (pProcess && pProcess->bGetIsFirstDisplay())
    {
        storeFirst();
        return;
    }
    // With no stored names the first trace is ticked but nothing is written back.
    if (names.empty())
    {
        CheckFirstTraceName();
        return;
    }
    bool bFound = false;
    // Stored names missing from the list are skipped; for stored {A, X} with only A listed, A is
    // ticked and the next update stores {A}.
    for (const CString& name : names)
        if (const int nRow = check_list::nFind(*m_pTraces, name); nRow >= 0)
        {
            check_list::SetChecked(*m_pTraces, nRow, true);
            bFound = true;
        }
    if (!bFound)
        storeFirst();
}

void CTraceToListView::GetCheckedTraceNames(std::vector<CString>& names) const
{
    check_list::GetChecked(*m_pTraces, names);
}

void CTraceToListView::CheckFirstTraceName()
{
    check_list::SetChecked(*m_pTraces, 0, true);
}

CLimitMargin* CTraceToListView::pFindMargin(const CString& name)
{
    for (CLimitMargin& margin : m_vecMargins)
        if (margin.sGetName() == name)
            return &margin;
    return nullptr;
}

bool CTraceToListView::bUpdateObject()
{
    const UpdateScope scope(*this);
    if (!scope.bEntered())
        return false;
    m_pProcess = dynamic_cast<CTraceToRosteless*>(m_pNode);
    // A node of another type has nothing to write, which counts as success.
    if (!m_pProcess)
        return true;
    // bErrorChecking always passes, so only the exchange can refuse.
    if (!bExchange(true) || !bErrorChecking())
        return false;
    // A margin typed and not yet left (Enter or Escape in the dialog) still
    // belongs to the line shown.
    if (CLimitMargin* margin = pFindMargin(m_strLimitLine))
        *margin = CLimitMargin(margin->sGetName(), margin->bGetUsed(), m_nMargin);
    m_pProcess->SetUseMargin(m_bUseMargin != 0);
    m_pProcess->SetLimitLine(m_strLimitLine);
    // The field shows whole decibels: a stored 12.7 shown as 12 stays 12.7
    // until the user types another excursion.
    if (m_nPeakExcursion != m_nShownExcursion)
        m_pProcess->SetPeakExcursion(static_cast<double>(m_nPeakExcursion));
    bool changed = m_pProcess->SetLimitMargin(m_vecMargins);
    std::vector<CString> ticked;
    GetCheckedTraceNames(ticked);
    // The setter comes first in the expression so it always runs; with changed first,
    // short-circuiting would skip it after a margin change.
    changed = m_pProcess->SetTraceNames(ticked) || changed;
    // Both are stored collections of the step, written when marked.
    if (changed)
        m_pProcess->SetDirty(true, true);
    m_pProcess->SetSession(m_pSession);
    return true;
}

void CTraceToListView::OnSelchangeComboLimitlines()
{
    // Saving first keeps what was typed in the other fields, since the exchange back rewrites
    // every control.
    bExchange(true);
    // "None", or a line without a working-copy entry, shows 0.
    m_nMargin = 0;
    if (const CString line = FromQString(m_pLimitLines->currentText()); !line.IsEmpty())
        if (const CLimitMargin* margin = pFindMargin(line))
            m_nMargin = margin->nGetMargin();
    bExchange(false);
}

void CTraceToListView::OnKillfocusEditMargin()
{
    bExchange(true);
    const CString line = FromQString(m_pLimitLines->currentText());
    // "None" matches no entry, so leaving the edit while it is chosen changes nothing.
    if (line.IsEmpty())
        return;
    // Every entry of that name takes the margin; the bUsed flag is kept.
    for (CLimitMargin& margin : m_vecMargins)
        if (margin.sGetName() == line)
            margin = CLimitMargin(margin.sGetName(), margin.bGetUsed(), m_nMargin);
}

void CTraceToListView::OnCheckUseMargin()
{
    const auto* use = findChild<QCheckBox*>(QString::number(IDC_USE_MARGIN));
    // Without the check box the edit is disabled.
    findChild<QWidget*>(QString::number(IDC_MARGIN))->setEnabled(use && use->isChecked());
}

void CTraceToListView::OnSelchangeSignalList()
{
    // In tree mode, with no parent or no Add button, ticking changes nothing else.
    QWidget* parent = parentWidget();
    if (!parent)
        return;
    auto* add =
        parent->findChild<QPushButton*>(QString::number(ID_DIALOG_OK), Qt::FindDirectChildrenOnly);
    if (!add)
        return;
    std::vector<CString> ticked;
    GetCheckedTraceNames(ticked);
    add->setEnabled(!ticked.empty());
}

void CTraceToListView::OnDblclkSignalList()
{
    const int nRow = m_pTraces->currentRow();
    // A double-click toggles the tick of the current row; with no current row nothing happens.
    if (nRow >= 0)
        check_list::SetChecked(*m_pTraces, nRow, !check_list::bIsChecked(*m_pTraces, nRow));
}

bool CTraceToListView::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    // The event is still passed to the base, so the edit loses focus as usual.
    if (pEvent->type() == QEvent::FocusOut &&
        pWatched == findChild<QObject*>(QString::number(IDC_MARGIN)))
        OnKillfocusEditMargin();
    return CProcessView::eventFilter(pWatched, pEvent);
}
