/*
 * Builds the signal-filter page of the list settings sheet and moves values between its controls,
 * its member fields and the sheet's CListSettings. The constructor creates every control, tags
 * each with its id so later lookups by id find it, and wires user changes to SetModified and
 * EnableControls. OnInitDialog fills the detector lists, and FillLists fills the limit-line, trace
 * and sort lists. ShowSettings then copies the settings into the members and, through
 * UpdateData(false), into the controls. bStoreSettings runs the reverse path, starting with
 * UpdateData(true). The sheet's working margin list is shared by OnLimitLineChanged, OnMarginLeft
 * and bStoreSettings.
 */
#include "vistal/ui/settings/ListPageSignals.h"

#include "lexicon/Lexicon.h"
#include "ordovan/Sequence.h"
#include "ordovan/Session.h"
#include "processes/rostel/ListSettingsProcess.h"
#include "support/ListSettings.h"
#include "toolwell/ui/NumericEdit.h"
#include "vistal/ui/common/ControlExchange.h"
#include "vistal/ui/common/FormTexts.h"
#include "vistal/ui/common/SweepOutputNames.h"
#include "vistal/ui/settings/IListSettingsData.h"
#include "widgery/ui/DataExchange.h"
#include "widgery/ui/QtText.h"
#include "widgery/ui/ReadingOrder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>

#include <algorithm>
#include <cmath>

namespace
{
// Ids of the group boxes and labels that only this page uses; the ids that others can see are
// public constants of the class.
constexpr int IDC_FILTER_GROUP = 1435;
constexpr int IDC_DISPLAY_GROUP = 1059;
constexpr int IDC_OVER_LABEL = 1434;
constexpr int IDC_OF_LABEL = 1066;
constexpr int IDC_MATCH_GROUP = 1075;
constexpr int IDC_PERCENT_LABEL = 1077;
// Text ids for LexLoadString. The top and percent texts are also passed to CNumericEdit::DDX, and
// the last two name the two sort-order entries.
constexpr unsigned int IDS_TOP = 455;
constexpr unsigned int IDS_PERCENT = 460;
constexpr unsigned int IDS_ASCENDING = 1235;
constexpr unsigned int IDS_DESCENDING = 1236;
// Number of the predefined list that LexGetPredefinedList returns as the detector choices.
constexpr int LIST_DETECTORS = 3;

// Index of the checked radio button among IDC_ALL, IDC_OVER and IDC_TOP, as DDX_Radio exchanges it
// in m_nChoice.
enum Choice
{
    CHOICE_ALL = 0,
    CHOICE_OVER = 1,
    CHOICE_TOP = 2
};

// Values of CListSettings::m_nSignalFilterStyle. Both over styles show as CHOICE_OVER, and
// bStoreSettings chooses between them again by m_nUseMargin.
enum Style
{
    STYLE_ALL = 0,
    STYLE_OVER = 1,
    STYLE_OVER_MARGIN = 2,
    STYLE_TOP = 3
};

// The controls a choice enables; every other control of the choices is
// disabled.
constexpr int OVER_CONTROLS[] = {CListPageSignals::IDC_LIMIT_LINE,
                                 CListPageSignals::IDC_USE_MARGIN};
// These need both the over choice and a ticked Use Margin.
constexpr int MARGIN_CONTROLS[] = {IDC_OVER_LABEL, CListPageSignals::IDC_MARGIN,
                                   CListPageSignals::IDC_LIMIT_DETECTOR};
// These are enabled only with the top choice.
constexpr int TOP_CONTROLS[] = {CListPageSignals::IDC_TOP_N, IDC_OF_LABEL,
                                CListPageSignals::IDC_TOP_DETECTOR};
// Enabled whenever "No Filter" is clear.
constexpr int FILTER_CONTROLS[] = {IDC_DISPLAY_GROUP,
                                   CListPageSignals::IDC_ALL,
                                   CListPageSignals::IDC_OVER,
                                   CListPageSignals::IDC_TOP,
                                   CListPageSignals::IDC_AMBIENTS,
                                   CListPageSignals::IDC_DUPLICATES,
                                   IDC_MATCH_GROUP,
                                   CListPageSignals::IDC_PERCENT,
                                   IDC_PERCENT_LABEL,
                                   CListPageSignals::IDC_FROM_TRACE,
                                   CListPageSignals::IDC_SORT};
} // namespace

// The sheet reference is kept for the page's lifetime; every query for test, process, settings and
// margins goes through it.
CListPageSignals::CListPageSignals(IListSettingsData& sheet)
    : CPropertyPage(TEMPLATE_ID), m_sheet(sheet)
{
    // A click on a check box marks the page modified and re-runs EnableControls. A click on No
    // Filter first pulls all controls into the members with UpdateData(true).
    auto check = [this](int nId)
    {
        auto* box = WithControlId(new QCheckBox(this), nId);
        connect(box, &QCheckBox::clicked, this,
                [this, nId]
                {
                    if (nId == IDC_NO_FILTER)
                        UpdateData(true);
                    SetModified();
                    EnableControls();
                });
        return box;
    };
    // A radio click changes which choice's controls are enabled, so each click re-runs
    // EnableControls.
    auto radio = [this](int nId)
    {
        auto* button = WithControlId(new QRadioButton(this), nId);
        connect(button, &QRadioButton::clicked, this,
                [this]
                {
                    SetModified();
                    EnableControls();
                });
        return button;
    };
    // QComboBox::activated fires only for user selection, so index changes made in code, as in
    // FillLists, do not mark the page modified.
    auto combo = [this](int nId)
    {
        auto* box = WithControlId(new QComboBox(this), nId);
        connect(box, &QComboBox::activated, this, [this] { SetModified(); });
        return box;
    };
    auto label = [this](int nId) { return WithControlId(new QLabel(this), nId); };
    // textEdited fires only for typing, not for setText, so OnLimitLineChanged can show a margin
    // without marking the page modified.
    auto edit = [this](int nId)
    {
        auto* box = WithControlId(new CNumericEdit(this), nId);
        connect(box, &QLineEdit::textEdited, this, [this] { SetModified(); });
        return box;
    };

    // The filter group holds the display-signals group (the three choices
    // and their values), the trace, ambient and duplicate choices and the
    // matching group; the sort choice follows below it.
    auto* filterGroup = WithControlId(new QGroupBox(this), IDC_FILTER_GROUP);
    auto* filter = new QVBoxLayout(filterGroup);
    filter->addWidget(check(IDC_NO_FILTER));
    auto* displayGroup = WithControlId(new QGroupBox(this), IDC_DISPLAY_GROUP);
    // Column 0 holds the radio buttons and columns 1 to 4 hold each choice's values. The
    // limit-line combo spans columns 1 to 4 and the top detector spans columns 3 to 4.
    auto* display = new QGridLayout(displayGroup);
    display->addWidget(radio(IDC_ALL), 0, 0);
    display->addWidget(radio(IDC_OVER), 1, 0);
    display->addWidget(combo(IDC_LIMIT_LINE), 1, 1, 1, 4);
    display->addWidget(check(IDC_USE_MARGIN), 2, 1);
    // Kept in a variable so that its editingFinished signal can be connected at the end of the
    // constructor.
    auto* margin = edit(IDC_MARGIN);
    display->addWidget(margin, 2, 2);
    display->addWidget(label(IDC_OVER_LABEL), 2, 3);
    display->addWidget(combo(IDC_LIMIT_DETECTOR), 2, 4);
    display->addWidget(radio(IDC_TOP), 3, 0);
    display->addWidget(edit(IDC_TOP_N), 3, 1);
    display->addWidget(label(IDC_OF_LABEL), 3, 2);
    display->addWidget(combo(IDC_TOP_DETECTOR), 3, 3, 1, 2);
    filter->addWidget(displayGroup);
    auto* trace = new QHBoxLayout;
    trace->addWidget(check(IDC_FROM_TRACE));
    // Stretch factor 1 gives the trace combo the row's spare width.
    trace->addWidget(combo(IDC_TRACE), 1);
    filter->addLayout(trace);
    filter->addWidget(check(IDC_AMBIENTS));
    filter->addWidget(check(IDC_DUPLICATES));
    auto* matchGroup = WithControlId(new QGroupBox(this), IDC_MATCH_GROUP);
    auto* match = new QHBoxLayout(matchGroup);
    match->addWidget(edit(IDC_PERCENT));
    match->addWidget(label(IDC_PERCENT_LABEL), 1);
    filter->addWidget(matchGroup);
    auto* sort = new QHBoxLayout;
    sort->addWidget(check(IDC_SORT));
    sort->addWidget(combo(IDC_SORT_COLUMN), 1);
    sort->addWidget(combo(IDC_SORT_ORDER));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(filterGroup);
    layout->addLayout(sort);
    layout->addStretch(1);

    // currentIndexChanged also fires for index changes made in code, which is why FillLists blocks
    // this box's signals while it reloads the names.
    connect(Combo(IDC_LIMIT_LINE), &QComboBox::currentIndexChanged, this,
            [this] { OnLimitLineChanged(); });
    // Leaving the margin edit writes its value into the working margin of the current limit line.
    connect(margin, &QLineEdit::editingFinished, this, [this] { OnMarginLeft(); });
}

CListPageSignals::~CListPageSignals() = default;

// Returns the child combo whose object name is the id in decimal, or null if there is none.
QComboBox* CListPageSignals::Combo(int nId) const
{
    return findChild<QComboBox*>(QString::number(nId));
}

void CListPageSignals::OnInitDialog()
{
    // Both detector combos get the same predefined list, and each item carries its numeric value
    // as item data for bStoreSettings. The first item is selected, or none when the list is empty.
    for (int nId : {IDC_LIMIT_DETECTOR, IDC_TOP_DETECTOR})
    {
        QComboBox* box = Combo(nId);
        for (const LEXLISTITEM& item : LexGetPredefinedList(LIST_DETECTORS))
            box->addItem(ToQString(item.sText), item.nValue);
        box->setCurrentIndex(box->count() > 0 ? 0 : -1);
    }
    FillLists();
    // Without a process there are no settings to show, so only the enabled states are set from the
    // controls as they stand.
    if (m_sheet.pGetLSP())
        ShowSettings();
    else
        EnableControls();
}

void CListPageSignals::SetFormText()
{
    // Each pair is a control id and a text id. The over label uses the same text as the over
    // button.
    SetFormTexts(*this, {{IDC_NO_FILTER, 1496},
                         {IDC_ALL, 452},
                         {IDC_OVER, 453},
                         {IDC_TOP, IDS_TOP},
                         {IDC_USE_MARGIN, 454},
                         {IDC_OVER_LABEL, 453},
                         {IDC_OF_LABEL, 456},
                         {IDC_FROM_TRACE, 465},
                         {IDC_AMBIENTS, 457},
                         {IDC_DUPLICATES, 458},
                         {IDC_PERCENT_LABEL, IDS_PERCENT},
                         {IDC_SORT, 1234}});
    // Group boxes get their text as a title, so they are set here rather than through
    // SetFormTexts.
    const std::pair<int, unsigned int> groups[] = {
        {IDC_FILTER_GROUP, 1526}, {IDC_DISPLAY_GROUP, 451}, {IDC_MATCH_GROUP, 459}};
    for (const auto& [nId, nText] : groups)
        findChild<QGroupBox*>(QString::number(nId))->setTitle(ToQString(LexLoadString(nText)));
}

void CListPageSignals::FillLists()
{
    QComboBox* limits = Combo(IDC_LIMIT_LINE);
    // Signals are blocked so that the index changes made by the reload do not run
    // OnLimitLineChanged.
    limits->blockSignals(true);
    m_sheet.LoadLimitLineNames(*limits);
    limits->blockSignals(false);

    QComboBox* traces = Combo(IDC_TRACE);
    traces->clear();
    // Without a session the trace list stays empty.
    if (CSession* session = m_sheet.pGetSession())
    {
        std::vector<CString> names;
        session->GetCompositeTraceNames(names);
        // Only outside interactive use, and with a sequence, are the sequence's sweep outputs
        // added. Each output is added only if it is not already among the composite trace names.
        if (!m_sheet.bInteractive() && session->pGetSequence())
        {
            std::vector<CString> outputs;
            bCollectSweepOutputs(session->pGetSequence(), m_sheet.pGetLSP(), outputs);
            for (const CString& name : outputs)
                if (std::find(names.begin(), names.end(), name) == names.end())
                    names.push_back(name);
        }
        QStringList list;
        for (const CString& name : names)
            list.push_back(ToQString(name));
        // stable_sort keeps the original order of names that reading_order::bLess counts as equal.
        std::stable_sort(list.begin(), list.end(), reading_order::bLess);
        traces->addItems(list);
        traces->setCurrentIndex(traces->count() > 0 ? 0 : -1);
    }

    QComboBox* columns = Combo(IDC_SORT_COLUMN);
    QComboBox* order = Combo(IDC_SORT_ORDER);
    columns->clear();
    order->clear();
    // Index 0 is ascending and index 1 is descending. bStoreSettings tells them apart by comparing
    // the shown text with the ascending string.
    order->addItem(ToQString(LexLoadString(IDS_ASCENDING)));
    order->addItem(ToQString(LexLoadString(IDS_DESCENDING)));
    order->setCurrentIndex(0);
    const CListSettings* settings = m_sheet.pGetSettings();
    // Without settings, the column list stays empty and the order stays ascending.
    if (!settings)
        return;
    // Each column's enum value is kept as item data, and bStoreSettings reads it back.
    for (COLUMN_NAMES column : settings->GetColumnNames())
        columns->addItem(ToQString(settings->sGetColumnName(column)), static_cast<int>(column));
    // The stored sort column is selected only if that column is shown, through the first item
    // whose text starts with its name. Otherwise the first column is selected, or none.
    const auto sort = static_cast<COLUMN_NAMES>(settings->m_nSortColumn);
    const int found =
        m_sheet.IsColVisible(sort)
            ? columns->findText(ToQString(settings->sGetColumnName(sort)), Qt::MatchStartsWith)
            : -1;
    columns->setCurrentIndex(found >= 0 ? found : (columns->count() > 0 ? 0 : -1));
    order->setCurrentIndex(settings->eGetSortOrder(sort) == COLSORT_DESCENDING ? 1 : 0);
}

void CListPageSignals::ShowSettings()
{
    const CListSettings* settings = m_sheet.pGetSettings();
    if (!settings)
        return;
    // The lists are refilled only when the page has a window, before UpdateData(false) exchanges
    // the combo strings.
    if (bHasWindow())
        FillLists();
    // Interactive use always starts with No Filter ticked, whatever the settings hold.
    m_nNoChange = m_sheet.bInteractive() || settings->m_bNoChange ? 1 : 0;
    // Negative counts become 0; for example, m_lTopN of -5 gives m_nTopN of 0.
    m_nTopN = static_cast<unsigned int>(std::max(0L, settings->m_lTopN));
    // Any style other than the over, over-margin and top styles shows as All.
    switch (settings->m_nSignalFilterStyle)
    {
    case STYLE_OVER:
    case STYLE_OVER_MARGIN:
        m_nChoice = CHOICE_OVER;
        m_strLimitLine = settings->m_strLimitLine;
        // The margin comes from the settings for that limit line, not from the sheet's working
        // copy.
        m_nMargin = settings->nGetMargin(m_strLimitLine);
        // The stored detector value is loaded as a text id, and the combo exchanges that text as a
        // string.
        m_strLimitDetector = LexLoadString(static_cast<unsigned int>(settings->m_nLimitDetector));
        if (settings->m_nSignalFilterStyle == STYLE_OVER_MARGIN)
            m_nUseMargin = 1;
        break;
    case STYLE_TOP:
        m_nChoice = CHOICE_TOP;
        m_strTopDetector = LexLoadString(static_cast<unsigned int>(settings->m_nDetector));
        break;
    default:
        m_nChoice = CHOICE_ALL;
        break;
    }
    // A non-empty trace name is shown as the trace option ticked.
    m_nFromTrace = settings->m_strTraceName.IsEmpty() ? 0 : 1;
    m_strTrace = settings->m_strTraceName;
    m_nAmbients = settings->m_bAmbients ? 1 : 0;
    m_nDuplicates = settings->m_bDuplicates ? 1 : 0;
    // The percent is the session's value rounded to the nearest integer and clamped at 0; 2.5
    // gives 3 and -1.2 gives 0. Without a session, m_nPercent keeps its previous value.
    if (const CSession* session = m_sheet.pGetSession())
        m_nPercent =
            static_cast<unsigned int>(std::max(0L, std::lround(session->fGetPercentFreqUncert())));
    // Pushes the members into the controls before EnableControls reads their checked states.
    UpdateData(false);
    EnableControls();
}

// One list serves both directions: ShowSettings sends members to controls, and bStoreSettings
// reads controls into members. The direction is carried by pDX.
void CListPageSignals::DoDataExchange(CDataExchange* pDX)
{
    DDX_Check(pDX, IDC_NO_FILTER, m_nNoChange);
    DDX_Radio(pDX, {IDC_ALL, IDC_OVER, IDC_TOP}, m_nChoice);
    DDX_CBString(pDX, IDC_LIMIT_LINE, m_strLimitLine);
    DDX_Check(pDX, IDC_USE_MARGIN, m_nUseMargin);
    CNumericEdit::DDX(pDX, IDC_MARGIN, m_nMargin, LexLoadString(453).c_str());
    DDX_CBString(pDX, IDC_LIMIT_DETECTOR, m_strLimitDetector);
    CNumericEdit::DDX(pDX, IDC_TOP_N, m_nTopN, LexLoadString(IDS_TOP).c_str());
    DDX_CBString(pDX, IDC_TOP_DETECTOR, m_strTopDetector);
    DDX_Check(pDX, IDC_FROM_TRACE, m_nFromTrace);
    DDX_CBString(pDX, IDC_TRACE, m_strTrace);
    DDX_Check(pDX, IDC_AMBIENTS, m_nAmbients);
    DDX_Check(pDX, IDC_DUPLICATES, m_nDuplicates);
    CNumericEdit::DDX(pDX, IDC_PERCENT, m_nPercent, LexLoadString(IDS_PERCENT).c_str());
    DDX_Check(pDX, IDC_SORT, m_nSort);
}

// Reads the checked states of the controls, not the members, so the result follows clicks that
// have not been exchanged yet.
void CListPageSignals::EnableControls()
{
    auto enable = [this](int nId, bool bOn)
    {
        // Ids with no matching control are skipped.
        if (QWidget* control = findChild<QWidget*>(QString::number(nId)))
            control->setEnabled(bOn);
    };
    auto checked = [this](int nId)
    { return findChild<QAbstractButton*>(QString::number(nId))->isChecked(); };
    // Example: with No Filter clear, Over checked and Use Margin clear, the filter and over
    // controls are enabled and the margin and top controls are disabled.
    const bool bFilter = !checked(IDC_NO_FILTER);
    const bool bOver = bFilter && checked(IDC_OVER);
    const bool bTop = bFilter && checked(IDC_TOP);
    for (int nId : FILTER_CONTROLS)
        enable(nId, bFilter);
    for (int nId : OVER_CONTROLS)
        enable(nId, bOver);
    for (int nId : MARGIN_CONTROLS)
        enable(nId, bOver && checked(IDC_USE_MARGIN));
    for (int nId : TOP_CONTROLS)
        enable(nId, bTop);
    // The trace combo and both sort combos also need their own check boxes ticked.
    enable(IDC_TRACE, bFilter && checked(IDC_FROM_TRACE));
    enable(IDC_SORT_COLUMN, bFilter && checked(IDC_SORT));
    enable(IDC_SORT_ORDER, bFilter && checked(IDC_SORT));
}

// Shows the working margin of the newly selected limit line. An empty name, or one missing from
// the working copy, shows 0.
void CListPageSignals::OnLimitLineChanged()
{
    const CString name = FromQString(Combo(IDC_LIMIT_LINE)->currentText());
    const auto& margins = m_sheet.GetWorkingMargins();
    const auto found = std::find_if(margins.begin(), margins.end(),
                                    [&](const CLimitMargin& m) { return m.sGetName() == name; });
    m_nMargin = name.IsEmpty() || found == margins.end() ? 0 : found->nGetMargin();
    findChild<QLineEdit*>(QString::number(IDC_MARGIN))->setText(QString::number(m_nMargin));
}

// Writes the edit's value into each working margin named like the current limit line and keeps its
// used flag. It does nothing for an empty name or non-integer text; " 12 " stores 12, while "12.5"
// stores nothing.
void CListPageSignals::OnMarginLeft()
{
    const CString name = FromQString(Combo(IDC_LIMIT_LINE)->currentText());
    bool bNumber = false;
    const int nMargin =
        findChild<QLineEdit*>(QString::number(IDC_MARGIN))->text().trimmed().toInt(&bNumber);
    if (name.IsEmpty() || !bNumber)
        return;
    for (CLimitMargin& margin : m_sheet.GetWorkingMargins())
        if (margin.sGetName() == name)
            margin = CLimitMargin(name, margin.bGetUsed(), nMargin);
}

// Returns true when there are no settings, since there is nothing to store. Returns false when
// UpdateData(true) rejects a value, and then the settings are left untouched.
bool CListPageSignals::bStoreSettings()
{
    CListSettings* settings = m_sheet.pGetSettings();
    if (!settings || !UpdateData(true))
        return !settings;
    // The margin still in the edit counts as left.
    OnMarginLeft();
    // m_bPageFlag2 is cleared here and set again below only when the filter style changes.
    settings->m_bPageFlag2 = false;
    // The whole working copy of margins is stored, even when No Filter is ticked.
    settings->SetLimitMargin(m_sheet.GetWorkingMargins());
    settings->m_bNoChange = m_nNoChange != 0;
    // With No Filter ticked nothing more is written, so the filter fields and the session's
    // percent keep their values.
    if (settings->m_bNoChange)
        return true;

    int nStyle = STYLE_ALL;
    if (m_nChoice == CHOICE_OVER)
    {
        settings->m_strLimitLine = m_strLimitLine;
        QComboBox* box = Combo(IDC_LIMIT_DETECTOR);
        // With no detector selected, the stored detector is kept.
        if (box->currentIndex() >= 0)
            settings->m_nLimitDetector = box->currentData().toInt();
        nStyle = m_nUseMargin ? STYLE_OVER_MARGIN : STYLE_OVER;
    }
    else if (m_nChoice == CHOICE_TOP)
    {
        settings->m_lTopN = static_cast<long>(m_nTopN);
        QComboBox* box = Combo(IDC_TOP_DETECTOR);
        if (box->currentIndex() >= 0)
            settings->m_nDetector = box->currentData().toInt();
        nStyle = STYLE_TOP;
    }
    // Example: with a stored style of 1 (over), choosing top gives nStyle 3, which differs, so the
    // flag is set.
    if (nStyle != settings->m_nSignalFilterStyle)
        settings->m_bPageFlag2 = true;
    settings->m_nSignalFilterStyle = nStyle;
    // An empty name stands for the trace option being off, which is how ShowSettings reads it
    // back.
    settings->m_strTraceName = m_nFromTrace ? m_strTrace : CString();
    settings->m_bAmbients = m_nAmbients != 0;
    settings->m_bDuplicates = m_nDuplicates != 0;
    if (CSession* session = m_sheet.pGetSession())
        session->SetPercentFreqUncert(static_cast<float>(m_nPercent));
    // The sort is written only when Sort is ticked and a column is selected; otherwise the stored
    // sort is left as it is.
    if (m_nSort)
    {
        QComboBox* columns = Combo(IDC_SORT_COLUMN);
        if (columns->currentIndex() >= 0)
            settings->SetSortOrder(static_cast<COLUMN_NAMES>(columns->currentData().toInt()),
                                   Combo(IDC_SORT_ORDER)->currentText() ==
                                           ToQString(LexLoadString(IDS_ASCENDING))
                                       ? COLSORT_ASCENDING
                                       : COLSORT_DESCENDING);
    }
    return true;
}

// The sheet decides whether this page stores every page and runs the process.
bool CListPageSignals::OnApply()
{
    return m_sheet.bPageApply(this);
}
