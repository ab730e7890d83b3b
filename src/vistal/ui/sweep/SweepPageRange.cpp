/*
 * Builds and runs the "Frequency Range" page. Create makes the widgets once; InitDialog then fills
 * the texts, the colour picker, and the path, output trace and detector lists, and runs the
 * sheet's first validation cycle. Values move between the public members and the controls through
 * UpdateData, which finds each control by the id kept in its objectName. Finished edits arrive
 * either as list selection signals or as a field being left (eventFilter); both wrap their handler
 * in RunReceiverHandler, and most handlers end in the sheet's OnValidateState, reached through
 * ISweepData. The Filling guard stops the page's own list changes from running handlers.
 */
#include "vistal/ui/sweep/SweepPageRange.h"

#include "lexicon/Lexicon.h"
#include "lexicon/ui/LexiconUi.h"
#include "ordovan/CompositeTrace.h"
#include "ordovan/Session.h"
#include "support/ReceiverStateLimits.h"
#include "toolwell/AppAccess.h"
#include "toolwell/UserMessages.h"
#include "toolwell/ui/ColorPickerCtrl.h"
#include "toolwell/ui/NumericEdit.h"
#include "units/Units.h"
#include "vistal/ui/common/ControlExchange.h"
#include "vistal/ui/common/FieldLeave.h"
#include "vistal/ui/common/FormTexts.h"
#include "vistal/ui/common/ReceiverHandler.h"
#include "vistal/ui/sweep/ISweepData.h"
#include "vistal/ui/sweep/SweepConstants.h"
#include "vistal/ui/sweep/SweepPageSettings.h"
#include "vistal/ui/sweep/UncalWarning.h"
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
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

#include <vector>

namespace
{
constexpr unsigned int IDS_DETECTOR = 1203;
constexpr unsigned int IDS_OVERLAP = 857;
constexpr unsigned int IDS_UNTITLED_TRACE = 380;

// Stores the control id as the widget's objectName, so that findChild, the data exchange and
// eventFilter can find the widget by number. The widget is returned so the call can be used
// inline.
template <class W> W* control(W* widget, int id)
{
    widget->setObjectName(QString::number(id));
    return widget;
}
} // namespace

// Holds the lists' signals off while the page fills them.
class CSweepPageRange::Filling
{
public:
    // A counter rather than a flag, so that guards which overlap keep the list signals off until
    // the last one ends.
    explicit Filling(CSweepPageRange& page) : m_page(page) { ++m_page.m_nFilling; }
    ~Filling() { --m_page.m_nFilling; }
    Filling(const Filling&) = delete;
    Filling& operator=(const Filling&) = delete;

private:
    CSweepPageRange& m_page;
};

CSweepPageRange::CSweepPageRange(ISweepData& sheet) : m_sheet(sheet)
{
    // The page's own objectName is its template number.
    setObjectName(QString::number(TEMPLATE));
}

CSweepPageRange::~CSweepPageRange()
{
    // The controls outlive this part of the page: their last focus events
    // must not reach the handlers.
    for (QObject* watched : findChildren<QLineEdit*>())
        watched->removeEventFilter(this);
}

void CSweepPageRange::MakeControls()
{
    // Only the numeric edits and the output box's line edit install this filter, so only they
    // report that the user left the field. The radio buttons and the check box are read only
    // through UpdateData.
    auto label = [this](int id) { return control(new QLabel(this), id); };
    auto edit = [this](int id)
    {
        auto* box = control(new CNumericEdit(this), id);
        box->installEventFilter(this);
        return box;
    };

    auto* grid = new QGridLayout;
    grid->addWidget(label(IDC_START_LABEL), 0, 0);
    grid->addWidget(edit(IDC_START), 0, 1);
    grid->addWidget(label(IDC_START_UNIT), 0, 2);
    grid->addWidget(label(IDC_STOP_LABEL), 1, 0);
    grid->addWidget(edit(IDC_STOP), 1, 1);
    grid->addWidget(label(IDC_STOP_UNIT), 1, 2);

    m_pOutput = control(new QComboBox(this), IDC_OUTPUT_TRACE);
    // The box never adds typed text as an item and offers no completion, so a new name lives only
    // as the box's text until UpdateData reads it into m_strOutputTrace.
    m_pOutput->setEditable(true);
    m_pOutput->setInsertPolicy(QComboBox::NoInsert);
    m_pOutput->setCompleter(nullptr);
    m_pOutput->lineEdit()->installEventFilter(this);
    auto* colourRow = new QHBoxLayout;
    colourRow->addWidget(m_pOutput, 1);
    // Keeps room for the colour picker, which InitDialog creates later under this same id.
    auto* placeholder = label(IDC_COLOUR);
    placeholder->setMinimumSize(60, 22);
    colourRow->addWidget(placeholder);
    grid->addWidget(label(IDC_OUTPUT_LABEL), 2, 0);
    grid->addLayout(colourRow, 2, 1, 1, 2);

    m_pDetector = control(new QComboBox(this), IDC_DETECTOR);
    grid->addWidget(label(IDC_DETECTOR_LABEL), 3, 0);
    grid->addWidget(m_pDetector, 3, 1, 1, 2);
    grid->addWidget(label(IDC_OVERLAP_LABEL), 4, 0);
    grid->addWidget(edit(IDC_OVERLAP), 4, 1);
    m_pPath = control(new QComboBox(this), IDC_PATH);
    grid->addWidget(label(IDC_PATH_LABEL), 5, 0);
    grid->addWidget(m_pPath, 5, 1, 1, 2);
    grid->setColumnStretch(1, 1);

    auto* complete = control(new QGroupBox(this), IDC_COMPLETE_GROUP);
    auto* completeLayout = new QVBoxLayout(complete);
    completeLayout->addWidget(control(new QRadioButton(complete), IDC_REPLACE));
    completeLayout->addWidget(control(new QRadioButton(complete), IDC_MAX_HOLD));

    auto* dwell = control(new QGroupBox(this), IDC_DWELL_GROUP);
    auto* dwellLayout = new QGridLayout(dwell);
    dwellLayout->addWidget(control(new QRadioButton(dwell), IDC_BY_SWEEPS), 0, 0);
    dwellLayout->addWidget(edit(IDC_SWEEPS), 0, 1);
    dwellLayout->addWidget(label(IDC_SWEEPS_LABEL), 0, 2);
    dwellLayout->addWidget(control(new QRadioButton(dwell), IDC_BY_DWELL), 1, 0);
    dwellLayout->addWidget(edit(IDC_DWELL), 1, 1);
    dwellLayout->addWidget(label(IDC_DWELL_UNIT), 1, 2);
    dwellLayout->addWidget(control(new QCheckBox(dwell), IDC_VIDEO_AVERAGE), 2, 0, 1, 3);
    dwellLayout->setColumnStretch(1, 1);

    m_pUncal = pCreateUncalWarning(this);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(complete);
    layout->addWidget(dwell);
    layout->addWidget(m_pUncal);
    layout->addStretch(1);

    // clear, addItem and setCurrentIndex also raise this signal. The m_nFilling test drops those,
    // so that only a user's choice runs a handler.
    connect(m_pOutput, &QComboBox::currentIndexChanged, this,
            [this]
            {
                if (!m_nFilling)
                    RunReceiverHandler([this] { OnSelChangeOutputTrace(); });
            });
    connect(m_pPath, &QComboBox::currentIndexChanged, this,
            [this]
            {
                if (!m_nFilling)
                    RunReceiverHandler([this] { OnSelChangePath(); });
            });
    connect(m_pDetector, &QComboBox::currentIndexChanged, this,
            [this]
            {
                if (!m_nFilling)
                    RunReceiverHandler([this] { OnSelChangeDetector(); });
            });
}

void CSweepPageRange::SetFormText()
{
    // The unit labels use the sheet's frequency unit value itself as the string id to load.
    const std::pair<int, unsigned int> texts[] = {
        {IDC_START_LABEL, sweep_constants::IDS_START},
        {IDC_STOP_LABEL, sweep_constants::IDS_STOP},
        {IDC_START_UNIT, static_cast<unsigned int>(m_sheet.eGetFreqUnit())},
        {IDC_STOP_UNIT, static_cast<unsigned int>(m_sheet.eGetFreqUnit())},
        {IDC_OUTPUT_LABEL, sweep_constants::IDS_OUTPUT_TRACE},
        {IDC_DETECTOR_LABEL, IDS_DETECTOR},
        {IDC_OVERLAP_LABEL, IDS_OVERLAP},
        {IDC_PATH_LABEL, sweep_constants::IDS_PATH},
        {IDC_SWEEPS_LABEL, sweep_constants::IDS_SWEEPS},
        {IDC_DWELL_UNIT, sweep_constants::IDS_TIME_UNIT},
        {IDC_UNCAL, sweep_constants::IDS_UNCAL},
    };
    for (const auto& [id, string] : texts)
        findChild<QLabel*>(QString::number(id))->setText(LexLoadQString(string));
    findChild<QGroupBox*>(QString::number(IDC_COMPLETE_GROUP))
        ->setTitle(LexLoadQString(sweep_constants::IDS_WHEN_COMPLETE));
    findChild<QGroupBox*>(QString::number(IDC_DWELL_GROUP))
        ->setTitle(LexLoadQString(sweep_constants::IDS_DWELL_FOR));
    findChild<QRadioButton*>(QString::number(IDC_REPLACE))
        ->setText(LexLoadQString(sweep_constants::IDS_REPLACE));
    findChild<QRadioButton*>(QString::number(IDC_MAX_HOLD))
        ->setText(LexLoadQString(sweep_constants::IDS_MAX_HOLD));
    findChild<QCheckBox*>(QString::number(IDC_VIDEO_AVERAGE))
        ->setText(LexLoadQString(sweep_constants::IDS_VIDEO_AVERAGE));
}

void CSweepPageRange::Create()
{
    // A second call does nothing. m_bCreated is set before InitDialog because UpdateData and
    // eventFilter do nothing without it. If InitDialog fails part way, the controls still exist
    // and the page still counts as made.
    if (m_bCreated)
        return;
    // The sheet takes its stored placement now and moves there when it is
    // initialised; it draws nothing until then.
    m_sheet.ReadPlacement();
    MakeControls();
    m_bCreated = true;
    RunReceiverHandler([this] { InitDialog(); });
}

void CSweepPageRange::InitDialog()
{
    SetFormText();
    m_pPicker = new CColorPickerCtrl;
    m_pPicker->Create(IDC_COLOUR, this, sweep_constants::PICKER_BLUE);
    // The picker starts with the sheet's colour; the selected output trace's colour replaces it
    // further down.
    m_pPicker->SetColor(static_cast<COLORREF>(m_crStart));
    LoadSignalPaths();
    LoadCompositeTraceNames();
    {
        // Without this guard, setCurrentIndex(0) would start OnSelChangeDetector and a validation
        // cycle before the page holds its values.
        const Filling filling(*this);
        m_pDetector->clear();
        LexFillComboBox(m_pDetector, sweep_constants::DETECTOR_LIST);
        m_pDetector->setCurrentIndex(0);
    }
    // This first pass selects the path held in m_strSignalPath, so the sheet loads that path's
    // receiver. The second pass shows the members again after the load.
    UpdateData(false);
    m_sheet.LoadReceiverInputs();
    UpdateData(false);
    if (m_pOutput->currentIndex() >= 0)
        m_pPicker->SetColor(m_pOutput->currentData().value<COLORREF>());
    // The first cycle brings the receiver's accepted values into the controls before the user
    // edits anything.
    m_sheet.OnValidateState();
    FocusOutputTrace();
}

bool CSweepPageRange::UpdateData(bool bSave)
{
    // Without a window there is nothing to exchange, so this counts as success and the members are
    // left as the sheet set them.
    if (!m_bCreated)
        return true;
    // Writing the combo boxes changes their selection. The guard keeps that from running the
    // selection handlers inside the exchange.
    const Filling filling(*this);
    const bool ok = ::UpdateData(
        this, bSave,
        [this](CDataExchange* pDX)
        {
            DDX_CBString(pDX, IDC_PATH, m_strSignalPath);
            DDX_CBString(pDX, IDC_OUTPUT_TRACE, m_strOutputTrace);
            DDX_CBString(pDX, IDC_DETECTOR, m_strDetector);
            DDX_Radio(pDX, {IDC_REPLACE, IDC_MAX_HOLD}, m_nCompletion);
            DDX_Radio(pDX, {IDC_BY_SWEEPS, IDC_BY_DWELL}, m_nDwellChoice);
            DDX_Check(pDX, IDC_VIDEO_AVERAGE, m_bVideoAverage);
            namespace limits = receiver_state_limits;
            // The limit is held in Hz and converted to the sheet's unit, so the bound compares
            // against the number the field shows.
            const double maxFreq = UnitsConvertFreq(limits::MAX_FREQ_HZ, FREQ_HZ,
                                                    static_cast<FREQUNITS>(m_sheet.eGetFreqUnit()));
            // Start and stop are held to three decimals of their unit.
            const CNumericEdit::Form freq{sweep_constants::FREQ_DECIMALS,
                                          sLabelText(*this, IDC_STOP_UNIT)};
            CNumericEdit::DDX(pDX, IDC_START, m_dStartFreq,
                              LexLoadString(sweep_constants::IDS_START).c_str(), 0.0, maxFreq,
                              freq);
            CNumericEdit::DDX(pDX, IDC_STOP, m_dStopFreq,
                              LexLoadString(sweep_constants::IDS_STOP).c_str(), 0.0, maxFreq, freq);
            CNumericEdit::DDX(pDX, IDC_OVERLAP, m_dSegmentOverlap,
                              LexLoadString(IDS_OVERLAP).c_str());
            // Sweeping by number needs at least one; the process keeps 16 bits.
            CNumericEdit::DDX(pDX, IDC_SWEEPS, m_nNumSweeps,
                              LexLoadString(sweep_constants::IDS_SWEEPS).c_str(),
                              m_nDwellChoice == 0 ? 1u : 0u, limits::MAX_NUM_SWEEPS);
            CNumericEdit::DDX(pDX, IDC_DWELL, m_dDwellTime,
                              LexLoadString(sweep_constants::IDS_DWELL_TIME).c_str(), 0.0,
                              limits::MAX_TIME_S,
                              {CNumericEdit::FIVE_DIGITS, sLabelText(*this, IDC_DWELL_UNIT)});
        });
    // After each exchange the detector value comes from the selected item's data. With nothing
    // selected, it keeps what the sheet gave.
    if (m_pDetector->currentIndex() >= 0)
        m_eDetector = m_pDetector->currentData().toInt();
    return ok;
}

void CSweepPageRange::LoadSignalPaths()
{
    const Filling filling(*this);
    m_pPath->clear();
    std::vector<CString> names;
    if (CSession* session = m_sheet.pGetSession())
        session->GetPathNames(names);
    for (const CString& name : names)
        m_pPath->addItem(ToQString(name));
    // No paths leaves the list with no selection, and sGetSelectedPath then returns empty.
    m_pPath->setCurrentIndex(m_pPath->count() > 0 ? 0 : -1);
}

void CSweepPageRange::LoadCompositeTraceNames()
{
    const Filling filling(*this);
    m_pOutput->clear();
    CSession* session = m_sheet.pGetSession();
    if (!session)
        return;
    std::vector<CString> names;
    session->GetCompositeTraceNames(names);
    for (const CString& name : names)
    {
        const CCompositeTrace* trace = session->pGetCompositeTrace(name);
        // A-B traces, and names the test returns no trace for, are left out of the list.
        if (!trace || trace->eGetType() == TRACETYPE_AB)
            continue;
        // Each item carries its trace's colour, which OnSelChangeOutputTrace and
        // OnKillFocusOutputTrace give to the picker.
        m_pOutput->addItem(ToQString(name), QVariant::fromValue<COLORREF>(trace->GetColor()));
    }
    reading_order::Sort(*m_pOutput);
    // Nothing is selected after sorting. The box shows m_strOutputTrace as text once UpdateData
    // runs, not the first trace.
    m_pOutput->setCurrentIndex(-1);
    // The fallback runs in order: graph's active trace, dropped if it is an A-B trace, then the
    // untitled name.
    if (m_strOutputTrace.IsEmpty())
    {
        m_strOutputTrace = m_sheet.sGetGraphActiveTraceName();
        const CCompositeTrace* active =
            m_strOutputTrace.IsEmpty() ? nullptr : session->pGetCompositeTrace(m_strOutputTrace);
        if (active && active->eGetType() == TRACETYPE_AB)
            m_strOutputTrace = "";
        if (m_strOutputTrace.IsEmpty())
            m_strOutputTrace = LexLoadString(IDS_UNTITLED_TRACE);
    }
    // The box asks for room for the name it will show, and at least for the
    // default name, so that the sheet first opens wide enough to show either
    // whole rather than scrolled to its end.
    const qsizetype nChars = std::max(ToQString(m_strOutputTrace).size(),
                                      ToQString(LexLoadString(IDS_UNTITLED_TRACE)).size());
    m_pOutput->setMinimumContentsLength(static_cast<int>(nChars));
}

void CSweepPageRange::ShowMeasUnCal(bool bShow)
{
    if (m_pUncal)
        m_pUncal->setVisible(bShow);
}

CString CSweepPageRange::sGetSelectedPath() const
{
    // This reads the control, not m_strSignalPath, so it gives the current selection even before
    // UpdateData(true) runs.
    if (!m_pPath || m_pPath->currentIndex() < 0)
        return "";
    return FromQString(m_pPath->currentText());
}

int CSweepPageRange::eGetDetector() const
{
    if (m_pDetector && m_pDetector->currentIndex() >= 0)
        return m_pDetector->currentData().toInt();
    return m_eDetector;
}

unsigned long CSweepPageRange::GetTraceColor() const
{
    // Without a window the picker does not exist yet, so the starting colour stands in.
    return m_pPicker ? m_pPicker->GetColor() : m_crStart;
}

void CSweepPageRange::FocusOutputTrace()
{
    if (!m_pOutput)
        return;
    m_pOutput->setFocus(Qt::OtherFocusReason);
    m_pOutput->lineEdit()->selectAll();
}

void CSweepPageRange::OnSelChangeOutputTrace()
{
    // Only a chosen item has a colour. Typed text that matches no item leaves the picker as it is.
    if (m_pPicker && m_pOutput->currentIndex() >= 0)
        m_pPicker->SetColor(m_pOutput->currentData().value<COLORREF>());
}

void CSweepPageRange::OnKillFocusOutputTrace()
{
    // A refused value returns at once; the user has already been told.
    if (!UpdateData(true))
        return;
    // Only an exact, case-sensitive match takes that trace's colour. A new name keeps the colour
    // the picker holds.
    const int found =
        m_pOutput->findText(ToQString(m_strOutputTrace), Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (found >= 0 && m_pPicker)
        m_pPicker->SetColor(m_pOutput->itemData(found).value<COLORREF>());
}

void CSweepPageRange::OnSelChangePath()
{
    // Reads the page first, so the start and stop converted below are the values the user typed.
    UpdateData(true);
    CSession* session = m_sheet.pGetSession();
    const CString path = sGetSelectedPath();
    if (!path.IsEmpty() && session)
        session->SetActivePath(path, true);
    m_sheet.LoadReceiverInputs();
    CSweepPageSettings& settings = m_sheet.GetSettingsPage();
    // Emptying the input lets GetReceiverInputFromFreq ask the new path's receiver, since it asks
    // only when the input is empty.
    settings.m_strInput = "";
    // The sheet's receiver calls take Hz. For example, 30 in MHz becomes 30000000.
    const double start =
        UnitsConvertFreq(m_dStartFreq, static_cast<FREQUNITS>(m_sheet.eGetFreqUnit()), FREQ_HZ);
    const double stop =
        UnitsConvertFreq(m_dStopFreq, static_cast<FREQUNITS>(m_sheet.eGetFreqUnit()), FREQ_HZ);
    m_sheet.GetReceiverInputFromFreq(start, stop, settings.m_strInput);
    if (settings.bHasWindow())
        UpdateData(false);
    // The cycle runs after the input has changed, so the receiver checks the state against the new
    // path's input.
    m_sheet.OnValidateState();
}

void CSweepPageRange::OnSelChangeDetector()
{
    m_sheet.OnValidateState();
}

void CSweepPageRange::OnKillFocusStart()
{
    if (!UpdateData(true))
        return;
    // A start above the stop pulls the stop up to it. For example, start 50 with stop 30 leaves
    // both at 50, and the controls show this before the cycle reads them.
    if (m_dStartFreq > m_dStopFreq)
        m_dStopFreq = m_dStartFreq;
    UpdateData(false);
    m_sheet.OnValidateState();
}

void CSweepPageRange::OnKillFocusStop()
{
    // Nothing is read here: the cycle reads the controls itself. If the stop is below the start,
    // the sheet's range check reports it.
    m_sheet.OnValidateState();
}

void CSweepPageRange::OnKillFocusOverlap()
{
    if (UpdateData(true))
        KeepOverlapInRange();
}

void CSweepPageRange::KeepOverlapInRange()
{
    // For example, 150 becomes DEFAULT_OVERLAP (20) and the field shows 20; -0.5 does the same; 0
    // and 100 stay.
    if (m_dSegmentOverlap < 0.0 || m_dSegmentOverlap > 100.0)
    {
        m_dSegmentOverlap = DEFAULT_OVERLAP;
        UpdateData(false);
    }
}

void CSweepPageRange::OnOK()
{
    // Leaving runs inside the handler boundary, so a receiver failure during Run or Done ends only
    // this call.
    RunReceiverHandler([this] { m_sheet.Leave(IDOK); });
}

void CSweepPageRange::OnCancel()
{
    RunReceiverHandler([this] { m_sheet.Leave(IDCANCEL); });
}

bool CSweepPageRange::eventFilter(QObject* watched, QEvent* event)
{
    // Before Create no handler runs. The output box's line edit has no id name, so it is matched
    // by pointer; the edits are matched by their id.
    if (m_bCreated && bUserLeftField(*event))
    {
        const QString id = watched->objectName();
        if (watched == m_pOutput->lineEdit())
            RunReceiverHandler([this] { OnKillFocusOutputTrace(); });
        else if (id == QString::number(IDC_START))
            RunReceiverHandler([this] { OnKillFocusStart(); });
        else if (id == QString::number(IDC_STOP))
            RunReceiverHandler([this] { OnKillFocusStop(); });
        else if (id == QString::number(IDC_OVERLAP))
            RunReceiverHandler([this] { OnKillFocusOverlap(); });
    }
    // The event always goes on, so the field still handles its own focus change.
    return QWidget::eventFilter(watched, event);
}
