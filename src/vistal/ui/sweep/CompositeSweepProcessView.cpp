/*
 * Builds, fills and stores the property form of one sweep process. The constructor lays out the
 * widgets and then gives them their texts and the colour picker. DisplayObject copies the process
 * into the members and pushes them into the controls through DoDataExchange; bUpdateObject reads
 * the controls back through the same exchange and writes the process. LoadCompositeTraceNames
 * fills the trace box with names that each carry a colour, which OnSelChangeTraceName hands to the
 * picker. The process is reached by casting the base's node, so a node of another type makes
 * display and update do nothing.
 */
#include "vistal/ui/sweep/CompositeSweepProcessView.h"

#include "lexicon/Lexicon.h"
#include "lexicon/ui/LexiconUi.h"
#include "ordovan/CompositeTrace.h"
#include "ordovan/Sequence.h"
#include "ordovan/Session.h"
#include "processes/rangor/CompositeSweepProcess.h"
#include "toolwell/MessageFunctions.h"
#include "toolwell/ui/ColorPickerCtrl.h"
#include "vistal/ViewClasses.h"
#include "vistal/ui/common/ControlExchange.h"
#include "vistal/ui/common/FormTexts.h"
#include "vistal/ui/common/ViewFactory.h"
#include "vistal/ui/sweep/SweepConstants.h"
#include "widgery/EMCString.h"
#include "widgery/ui/DataExchange.h"
#include "widgery/ui/QtText.h"
#include "widgery/ui/ReadingOrder.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include <vector>

namespace
{
// The view factory creates this view from its runtime class through this binding, which is made
// during static initialisation.
const view_factory::Binding
    compositeSweepProcessViewBinding(VIEW_CLASS(CCompositeSweepProcessView), [](QWidget* parent)
                                     { return new CCompositeSweepProcessView(parent); });

constexpr unsigned int IDS_TRACE_NAME = 992;
constexpr unsigned int IDS_DETECTORS = 462;
constexpr unsigned int IDS_NOTES = 407;

// The name with its runs of blanks collapsed, as the required-entry check sees it.
bool bBlank(const CString& name)
{
    CEMCString collapsed(name);
    return collapsed.Trim(CEMCString::TRIM_INNER).IsEmpty();
}
} // namespace

CCompositeSweepProcessView::CCompositeSweepProcessView(QWidget* pParent)
    : CProcessView(TEMPLATE, pParent)
{
    // OnInitialUpdate finds the controls by id to give them texts and places the picker over the
    // IDC_COLOUR placeholder, so the controls must exist first.
    MakeControls();
    OnInitialUpdate();
}

const CRuntimeClass* CCompositeSweepProcessView::GetRuntimeClass() const
{
    return VIEW_CLASS(CCompositeSweepProcessView);
}

void CCompositeSweepProcessView::MakeControls()
{
    // Each label carries its control id as objectName, which the form texts and the data exchange
    // use to find it.
    auto label = [this](int id) { return WithControlId(new QLabel(this), id); };
    auto* name = label(IDC_NAME);
    name->setTextFormat(Qt::PlainText);
    QFont bold = name->font();
    bold.setBold(true);
    name->setFont(bold);

    m_pTrace = WithControlId(new QComboBox(this), IDC_TRACE);
    // The box is editable so that a new trace name can be typed; NoInsert keeps typed names out of
    // the list, and without a completer a typed prefix is not completed to an existing name.
    m_pTrace->setEditable(true);
    m_pTrace->setInsertPolicy(QComboBox::NoInsert);
    m_pTrace->setCompleter(nullptr);
    // The 60x22 placeholder reserves the space the colour picker is created over in
    // OnInitialUpdate.
    auto* placeholder = label(IDC_COLOUR);
    placeholder->setMinimumSize(60, 22);
    auto* traceRow = new QHBoxLayout;
    traceRow->addWidget(m_pTrace, 1);
    traceRow->addWidget(placeholder);

    auto* complete = WithControlId(new QGroupBox(this), IDC_COMPLETE_GROUP);
    auto* completeLayout = new QVBoxLayout(complete);
    // The radio buttons' order is the order DDX_Radio maps to m_nCompletion: IDC_REPLACE is 0 and
    // IDC_MAX_HOLD is 1.
    completeLayout->addWidget(WithControlId(new QRadioButton(complete), IDC_REPLACE));
    completeLayout->addWidget(WithControlId(new QRadioButton(complete), IDC_MAX_HOLD));

    m_pDetector = WithControlId(new QComboBox(this), IDC_DETECTOR);
    auto* notes = WithControlId(new QPlainTextEdit(this), IDC_NOTES);

    auto* grid = new QGridLayout;
    grid->addWidget(label(IDC_TRACE_LABEL), 0, 0);
    grid->addLayout(traceRow, 0, 1);
    grid->addWidget(complete, 1, 0, 1, 2);
    grid->addWidget(label(IDC_DETECTOR_LABEL), 2, 0);
    grid->addWidget(m_pDetector, 2, 1);
    grid->addWidget(label(IDC_NOTES_LABEL), 3, 0, Qt::AlignTop);
    grid->addWidget(notes, 3, 1);
    grid->setColumnStretch(1, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(name);
    layout->addLayout(grid, 1);

    // activated is emitted only when the user chooses an item, so the setCurrentIndex in
    // LoadCompositeTraceNames never recolours the picker.
    connect(m_pTrace, &QComboBox::activated, this, [this] { OnSelChangeTraceName(); });
}

void CCompositeSweepProcessView::OnInitialUpdate()
{
    SetFormTexts(*this, {{IDC_TRACE_LABEL, IDS_TRACE_NAME},
                         {IDC_COMPLETE_GROUP, sweep_constants::IDS_WHEN_COMPLETE},
                         {IDC_REPLACE, sweep_constants::IDS_REPLACE},
                         {IDC_MAX_HOLD, sweep_constants::IDS_MAX_HOLD},
                         {IDC_DETECTOR_LABEL, IDS_DETECTORS},
                         {IDC_NOTES_LABEL, IDS_NOTES}});
    // The picker starts blue; DisplayObject replaces this with the process's colour.
    m_pPicker = new CColorPickerCtrl;
    m_pPicker->Create(IDC_COLOUR, this, sweep_constants::PICKER_BLUE);
}

CCompositeSweepProcess* CCompositeSweepProcessView::pGetSweep() const
{
    // Null when the node is not a composite sweep process; every caller returns early on null.
    return dynamic_cast<CCompositeSweepProcess*>(m_pNode);
}

void CCompositeSweepProcessView::DoDataExchange(CDataExchange* pDX)
{
    DDX_Text(pDX, IDC_NAME, m_strSweepName);
    DDX_CBString(pDX, IDC_TRACE, m_strOutputTrace);
    DDX_Radio(pDX, {IDC_REPLACE, IDC_MAX_HOLD}, m_nCompletion);
    DDX_CBString(pDX, IDC_DETECTOR, m_strDetector);
    DDX_Text(pDX, IDC_NOTES, m_strNotes);
}

void CCompositeSweepProcessView::DisplayObject(CTreeNode* pNode, CSession* pSession)
{
    // The node and session are kept even when the node is no sweep, so a later update still sees
    // that node; the controls then keep what they showed.
    m_pNode = pNode;
    m_pSession = pSession;
    CCompositeSweepProcess* sweep = pGetSweep();
    if (!sweep)
        return;
    m_pDetector->clear();
    LexFillComboBox(m_pDetector, sweep_constants::DETECTOR_LIST);

    // An output trace name that is blank once its runs of blanks are collapsed is replaced at once
    // in the process by the sweep's own name, before any bUpdateObject.
    if (bBlank(sweep->sGetOutputTraceName()))
    {
        m_strOutputTrace = sweep->sGetName();
        sweep->SetOutputTraceName(m_strOutputTrace);
    }
    else
        m_strOutputTrace = sweep->sGetOutputTraceName();
    // The list is loaded with no item selected, so the exchange below puts m_strOutputTrace into
    // the edit text.
    LoadCompositeTraceNames();

    m_strSweepName = sweep->sGetName();
    m_pPicker->SetColor(static_cast<COLORREF>(sweep->GetTraceColor()));
    m_nCompletion = sweep->nGetTraceCreateStatus();
    m_strNotes = sweep->sGetDescription();
    // The detector's enum value is used as the lexicon string id, which gives the text the combo
    // box shows.
    m_strDetector = LexLoadString(static_cast<unsigned int>(sweep->eGetDetector()));
    ::UpdateData(this, false, [this](CDataExchange* pDX) { DoDataExchange(pDX); });
}

void CCompositeSweepProcessView::LoadCompositeTraceNames()
{
    // With no session the box stays empty.
    m_pTrace->clear();
    if (!m_pSession)
        return;
    std::vector<CString> names;
    m_pSession->GetCompositeTraceNames(names);
    for (const CString& name : names)
        if (const CCompositeTrace* trace = m_pSession->pGetCompositeTrace(name))
            m_pTrace->addItem(ToQString(name), QVariant::fromValue<COLORREF>(trace->GetColor()));

    if (CSequence* sequence = m_pSession->pGetSequence())
    {
        // The sequence's sub-nodes are walked in order; a sweep whose output name is already
        // listed overwrites that item's colour, so the last such sweep decides it.
        NODEPOS pos{};
        for (CTreeNode* node = sequence->pGetFirstSubNode(pos); node;
             node = sequence->pGetNextSubNode(pos))
        {
            if (auto* sweep = dynamic_cast<CCompositeSweepProcess*>(node))
            {
                const QString output = ToQString(sweep->sGetOutputTraceName());
                int item = m_pTrace->findText(output, Qt::MatchExactly | Qt::MatchCaseSensitive);
                if (item < 0)
                {
                    m_pTrace->addItem(output);
                    item = m_pTrace->count() - 1;
                }
                m_pTrace->setItemData(item, QVariant::fromValue<COLORREF>(
                                                static_cast<COLORREF>(sweep->GetTraceColor())));
            }
            // The check comes after the node is handled, so the shown sweep's own output is listed
            // and the sweeps after it are not.
            if (node == m_pNode)
                break;
        }
    }
    reading_order::Sort(*m_pTrace);
    m_pTrace->setCurrentIndex(-1);
}

bool CCompositeSweepProcessView::bUpdateObject()
{
    // A second update while one is running returns false without touching the process.
    const UpdateScope scope(*this);
    if (!scope.bEntered())
        return false;
    CCompositeSweepProcess* sweep = pGetSweep();
    // A node that is not a sweep has nothing to store, so the user may leave.
    if (!sweep)
        return true;
    // False when a control holds text the exchange refuses.
    if (!::UpdateData(this, true, [this](CDataExchange* pDX) { DoDataExchange(pDX); }))
        return false;
    if (bBlank(m_strOutputTrace))
    {
        const CString text =
            sGetMessageText(sweep_constants::IDS_REQUIRED, LexLoadString(IDS_TRACE_NAME).c_str());
        // true from the question means the user chose to keep the view, so the pane stays and
        // nothing is stored.
        if (bAskErrorResponse(this, static_cast<int>(sweep_constants::IDS_REQUIRED), text))
            return false;
        // "Cancel (Undo Edit)": every edit is dropped and the user may leave.
        DisplayObject(m_pNode, m_pSession);
        MarkShown();
        return true;
    }
    sweep->SetOutputTraceName(m_strOutputTrace);
    // The picker's colour is stored whether it came from a chosen item or was kept for a typed
    // name.
    sweep->SetTraceColor(m_pPicker->GetColor());
    sweep->SetTraceCreateStatus(m_nCompletion);
    sweep->SetDescription(m_strNotes);
    // The item data is taken as the DETECTOR value; with no item selected the process keeps its
    // detector.
    if (m_pDetector->currentIndex() >= 0)
        sweep->SetDetector(static_cast<DETECTOR>(m_pDetector->currentData().toInt()));
    sweep->SetDirty(true, false);
    return true;
}

void CCompositeSweepProcessView::OnSelChangeTraceName()
{
    // A typed name leaves the index at -1 and the picker's colour unchanged.
    if (m_pTrace->currentIndex() >= 0)
        m_pPicker->SetColor(m_pTrace->currentData().value<COLORREF>());
}
