/*
 * Shows a test's signal list as a grid, one row per signal and one column per name in the list
 * settings, and keeps it in step with those settings and with the list. A table of built-in column
 * definitions drives the headers and column styles, and CellValues turns a signal into cell texts.
 * The settings live in the current session's list-settings process and are looked up again on each
 * use. Rows are rebuilt either from the signals already shown or by deriving the whole row set
 * from the list and merging it into the grid (ApplyWhole). Unit and limit changes rewrite headers
 * and cells in place. Each signal is read through a snapshot taken under the list's shared lock.
 */
#include "vistal/ui/signallist/SignalListView.h"

#include "lexicon/Lexicon.h"
#include "ordovan/Session.h"
#include "ordovan/Signal.h"
#include "ordovan/SignalList.h"
#include "platform/DateForm.h"
#include "processes/rostel/ListSettingsProcess.h"
#include "support/LimitLine.h"
#include "toolwell/AppAccess.h"
#include "toolwell/MessageFunctions.h"
#include "toolwell/UnitNames.h"
#include "units/NoValueMarks.h"
#include "units/Units.h"
#include "vistal/ui/common/NumericEditGX.h"
#include "widgery/ui/ColorRef.h"
#include "widgery/ui/QtText.h"

#include <QAbstractEventDispatcher>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLocale>
#include <QResizeEvent>
#include <QTimer>

#include <algorithm>
#include <array>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <stdexcept>
#include <unordered_map>
#include <unordered_set>

IMPLEMENT_DYNCREATE(CSignalListView, CObject)

namespace
{
// The unit named in a header's second line.
enum class HeaderUnit
{
    // No unit: a header's "%1" is replaced by an empty text.
    None,
    Freq,  // the list's frequency unit
    Amp,   // the list's amplitude unit
    DB,    // unit 41
    KHz,   // frequency unit 65
    Metres // text 705 "cm"
};

// The decimals a column shows.
enum class Decimals
{
    Text,  // no number format
    Three, // 3 decimals
    Amp,   // the amplitude precision of the list's amplitude unit
    DB,    // the amplitude precision of dB
    Whole  // a whole number
};

// The editor a column's cells get: Numeric uses the registered IDC_NUMERIC control and the others
// a plain edit; Choice also gets a list of choice texts.
enum class Kind
{
    Numeric,
    Edit,
    Choice
};

// One built-in column: the text id of its header, whose "%1" is replaced by the unit, then the
// unit, editor, alignment and decimals.
struct ColumnDef
{
    unsigned int nHeader;
    HeaderUnit unit;
    Kind kind;
    Qt::Alignment alignment;
    Decimals decimals;
};

// Each alignment pairs a horizontal side with vertical centring.
constexpr Qt::Alignment RIGHT = Qt::AlignRight | Qt::AlignVCenter;
constexpr Qt::Alignment LEFT = Qt::AlignLeft | Qt::AlignVCenter;
constexpr Qt::Alignment CENTRE = Qt::AlignHCenter | Qt::AlignVCenter;
constexpr unsigned int IDS_CM = 705;

// The built-in columns 0 to 22, by COLUMN_NAMES value.
constexpr std::array<ColumnDef, COL_USER_FIRST> COLUMNS = {{
    {688, HeaderUnit::Freq, Kind::Numeric, RIGHT, Decimals::Three},   // frequency
    {692, HeaderUnit::Freq, Kind::Numeric, RIGHT, Decimals::Three},   // uncertainty
    {689, HeaderUnit::Amp, Kind::Numeric, RIGHT, Decimals::Amp},      // peak
    {922, HeaderUnit::Amp, Kind::Edit, RIGHT, Decimals::Amp},         // peak uncorrected
    {690, HeaderUnit::Amp, Kind::Numeric, RIGHT, Decimals::Amp},      // QP
    {923, HeaderUnit::Amp, Kind::Edit, RIGHT, Decimals::Amp},         // QP uncorrected
    {691, HeaderUnit::Amp, Kind::Numeric, RIGHT, Decimals::Amp},      // average
    {924, HeaderUnit::Amp, Kind::Edit, RIGHT, Decimals::Amp},         // average uncorrected
    {704, HeaderUnit::DB, Kind::Edit, RIGHT, Decimals::DB},           // A - B
    {693, HeaderUnit::DB, Kind::Edit, RIGHT, Decimals::DB},           // correction
    {926, HeaderUnit::DB, Kind::Edit, RIGHT, Decimals::DB},           // cable
    {925, HeaderUnit::DB, Kind::Edit, RIGHT, Decimals::DB},           // transducer
    {697, HeaderUnit::KHz, Kind::Numeric, RIGHT, Decimals::Three},    // RBW
    {698, HeaderUnit::KHz, Kind::Numeric, RIGHT, Decimals::Three},    // VBW
    {695, HeaderUnit::None, Kind::Edit, LEFT, Decimals::Text},        // trace name
    {694, HeaderUnit::None, Kind::Edit, LEFT, Decimals::Text},        // date/time
    {699, HeaderUnit::None, Kind::Choice, LEFT, Decimals::Text},      // duplicate
    {700, HeaderUnit::None, Kind::Edit, CENTRE, Decimals::Text},      // ambient
    {1247, HeaderUnit::None, Kind::Choice, LEFT, Decimals::Text},     // potential ambient
    {696, HeaderUnit::None, Kind::Edit, LEFT, Decimals::Text},        // comment
    {701, HeaderUnit::Metres, Kind::Numeric, RIGHT, Decimals::Whole}, // tower
    {702, HeaderUnit::None, Kind::Numeric, RIGHT, Decimals::Whole},   // table
    {703, HeaderUnit::None, Kind::Choice, LEFT, Decimals::Text},      // polarity
}};

// The choices of every Choice column other than polarity; each entry is a text id that text()
// loads.
constexpr std::array<unsigned int, 3> STATUS_CHOICES = {1090, SIGSTATUS_USER_SET_YES,
                                                        SIGSTATUS_USER_SET_NO};
constexpr std::array<unsigned int, 3> POLARITY_CHOICES = {POLARITY_HORZ, POLARITY_VERT,
                                                          POLARITY_NONE};

// User columns fill the inclusive range COL_USER_FIRST to COL_USER_LAST, after the built-in ones
// that COLUMNS indexes; their cells come from limit lines, not from signal fields.
bool bUserColumn(int column)
{
    return column >= COL_USER_FIRST && column <= COL_USER_LAST;
}

// Also used for unit values and signal states such as the duplicate state, which are passed
// straight in as text ids.
QString text(unsigned int id)
{
    return ToQString(LexLoadString(id));
}

// %.*g keeps at most that many significant digits and drops trailing zeros, switching to exponent
// form for very large or very small values; e.g. significant(1234.5678, 7) gives "1234.568" and
// significant(0.5, 7) gives "0.5".
QString significant(double value, int digits)
{
    return QString::asprintf("%.*g", digits, value);
}

// A value written to a cell, with the cell's own decimals when it sets them.
struct CellValue
{
    explicit CellValue(QString t, std::optional<int> d = std::nullopt)
        : text(std::move(t)), decimals(d)
    {
    }
    QString text;
    std::optional<int> decimals;
};

// The values of the built-in columns for a signal; nothing for an absent
// value, which leaves the cell as it was.
class CellValues
{
public:
    // Keeps references, so the signal and settings must outlive this object; callers build it for
    // one pass over a row.
    CellValues(const CSignal& signal, const CListSettings& settings)
        : m_signal(signal), m_settings(settings)
    {
    }

    // User columns and any other value outside the built-in columns fall to default and give
    // nothing.
    std::optional<CellValue> operator()(COLUMN_NAMES column) const
    {
        const CSignal& s = m_signal;
        switch (column)
        {
        case COL_FREQUENCY:
            // NOFREQ marks a signal without a frequency.
            if (s.dGetFreq() == NOFREQ)
                return std::nullopt;
            // The frequency is a double in hertz and gets 13 significant digits against 7 for
            // float values; e.g. 150000 Hz in a kHz list shows "150".
            return CellValue{significant(UnitsConvertFreq(s.dGetFreq(), FREQ_HZ, freqUnit()), 13)};
        case COL_FREQ_UNCERT:
            // The uncertainty is a float in hertz, shown in the list's frequency unit.
            return freq(s.fGetFreqUncertainty(), freqUnit());
        case COL_PEAK:
            return amp(s.fGetPeakAmp());
        case COL_PEAK_UNCORRECTED:
            return amp(s.fGetUncorrectedPeakAmp());
        case COL_QP:
            return amp(s.fGetQPAmp());
        case COL_QP_UNCORRECTED:
            return amp(s.fGetUncorrectedQPAmp());
        case COL_AVG:
            return amp(s.fGetAvgAmp());
        case COL_AVG_UNCORRECTED:
            return amp(s.fGetUncorrectedAvgAmp());
        case COL_A_MINUS_B:
            return dB(s.fGetABAmp());
        case COL_CORRECTION:
            return dB(s.fGetTotalCorrection());
        case COL_CABLE_CORRECTION:
            return dB(s.fGetCableCorrection());
        case COL_TRANSDUCER_CORRECTION:
            return dB(s.fGetTransducerCorrection());
        case COL_RBW:
            // RBW and VBW are always shown in kHz, matching their headers' fixed unit.
            return freq(s.fGetRBW(), FREQ_KHZ);
        case COL_VBW:
            return freq(s.fGetVBW(), FREQ_KHZ);
        case COL_TRACE_NAME:
            // An empty trace name gives nothing, so the cell keeps what it had.
            if (s.sGetTraceName().IsEmpty())
                return std::nullopt;
            return CellValue{ToQString(s.sGetTraceName())};
        case COL_DATE_TIME:
            return CellValue{dateText(s.GetDateTime())};
        case COL_DUPLICATE:
            // The duplicate state is itself a text id.
            return CellValue{text(s.eGetDuplicate())};
        case COL_AMBIENT:
            // A yes or no text, taken from the same ids as the status choices.
            return CellValue{text(s.bGetAmbient() ? SIGSTATUS_YES : SIGSTATUS_NO)};
        case COL_POTENTIAL_AMBIENT:
            return CellValue{text(s.eGetPotentialAmbient())};
        case COL_COMMENT:
            return CellValue{ToQString(s.sGetComment())};
        case COL_TOWER:
            return CellValue{QString::number(s.nGetTower())};
        case COL_TABLE:
            return CellValue{QString::number(s.nGetTable())};
        case COL_POLARITY:
            return CellValue{text(s.eGetPolarity())};
        default:
            return std::nullopt;
        }
    }

private:
    // The settings store the unit as an int.
    FREQUNITS freqUnit() const { return static_cast<FREQUNITS>(m_settings.m_nFreqUnit); }

    static std::optional<CellValue> freq(float hz, FREQUNITS unit)
    {
        // NOVAL marks a missing float value; the cell then gets nothing.
        if (hz == NOVAL)
            return std::nullopt;
        return CellValue{significant(UnitsConvertFreq(hz, FREQ_HZ, unit), 7)};
    }

    // Amplitudes are stored in dBm and converted to the list's amplitude unit; the cell also
    // carries that unit's precision.
    std::optional<CellValue> amp(float dBm) const
    {
        if (dBm == NOVAL)
            return std::nullopt;
        const int unit = m_settings.m_nAmpUnit;
        return CellValue{significant(UnitsConvertAmp(dBm, AMP_DBM, static_cast<AMPUNITS>(unit)), 7),
                         nGetAmpPrecision(unit)};
    }

    // Corrections and A - B are already in dB and are shown without conversion.
    static std::optional<CellValue> dB(float value)
    {
        if (value == NOVAL)
            return std::nullopt;
        return CellValue{significant(value, 7)};
    }

    // In the program's date form, as every view and report shows a date.
    static QString dateText(const COleDateTime& when)
    {
        return ToQString(date_form::sDateTime(when));
    }

    const CSignal& m_signal;
    const CListSettings& m_settings;
};
} // namespace

CSignalListView::CSignalListView(QWidget* pParent) : CGridView(pParent)
{
    // The grid's initial set-up: the numeric control, whole rows, a header
    // row tall enough for two lines, and the first headers.
    RegisterControl(std::make_unique<CNumericEditGX>(IDC_NUMERIC, true, true));
    // Each cell is stored as it is left: a refused text is told and dropped.
    SetRefusedText(RefusedText::Revert);
    // A fixed font until settings are applied, when ApplySettings sets the list's own font.
    QFont standard(QStringLiteral("MS Sans Serif"));
    standard.setPointSizeF(8.0);
    setFont(standard);
    // Room for three font lines, so that a two-line header fits with some margin.
    horizontalHeader()->setMinimumHeight(3 * fontMetrics().height());
    // Header sections count from 0 and grid columns from 1, hence the +1 when sorting on the
    // double-clicked column.
    QObject::connect(horizontalHeader(), &QHeaderView::sectionDoubleClicked, this,
                     [this](int section)
                     { SortOnHeader(static_cast<unsigned long>(section) + 1); });
    ConnectEditing();
    ConnectMarkersAndTuning();
    // Single shot: each start gives one OnFollowTimer call.
    m_pFollowTimer = new QTimer(this);
    m_pFollowTimer->setSingleShot(true);
    QObject::connect(m_pFollowTimer, &QTimer::timeout, this, [this] { OnFollowTimer(); });
    // A pass due at once runs as soon as the event loop has handled the
    // events of its turn (the dispatcher wakes for the next one), not a turn
    // later when the timer comes; the timer stays for a dispatcher that does
    // not say so.
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance(thread()))
        QObject::connect(dispatcher, &QAbstractEventDispatcher::awake, this,
                         [this] { FollowDueNotices(); });
    // A row at the user's place goes back in order once the selection
    // changes.
    QObject::connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
                     [this]
                     {
                         // Only when some rows are out of order; otherwise a selection change
                         // costs nothing.
                         if (!m_displaced.empty())
                             TakeNotice();
                     });
    // Does nothing when no session or list settings exist yet.
    SetHeaders();
}

CSignalListView::~CSignalListView()
{
    // Unregisters so the list no longer notifies a destroyed view.
    if (m_pSignalList)
        m_pSignalList->RemoveView(this);
}

// The settings belong to the session's interactive process when that process is a
// CListSettingsProcess; without a session or with another kind of process the result is null.
CListSettings* CSignalListView::pGetListSettings() const
{
    CSession* session = ::pGetSession();
    auto* process = session
                        ? dynamic_cast<CListSettingsProcess*>(session->pGetInteractiveRosteless())
                        : nullptr;
    return process ? &process->GetListSettings() : nullptr;
}

// Throws when the current test has no list settings; code run through ApplyGuarded turns this into
// the apply-failed message instead of letting it escape.
CListSettings& CSignalListView::ListSettings() const
{
    CListSettings* settings = pGetListSettings();
    if (!settings)
        throw std::logic_error("the current test has no list settings");
    return *settings;
}

void CSignalListView::AttachTest(CSession* pSession)
{
    // A null session empties the grid and detaches from any list.
    if (!pSession)
    {
        RemoveAllSignals();
        Display(nullptr);
        return;
    }
    Display(pSession->pGetSignalList());
    CListSettings* settings = pGetListSettings();
    if (!settings)
    {
        // With no settings this takes the null path of SetSettings, which reports the failure and
        // still redraws markers.
        SetSettings(settings);
        return;
    }
    // Cleared so ApplySettings derives the rows from the list rather than re-appending the shown
    // signals, then set again once they are applied.
    settings->m_bNoChange = false;
    SetSettings(settings);
    settings->m_bNoChange = true;
}

void CSignalListView::Display(CSignalList* pList)
{
    // Attaching the list already shown leaves the rows and the cached derivation alone.
    if (pList == m_pSignalList)
        return;
    if (m_pSignalList)
        m_pSignalList->RemoveView(this);
    m_pSignalList = pList;
    // The cached derivation belongs to the previous list, so the next pass must derive every row.
    m_rows.Invalidate();
    if (m_pSignalList)
        m_pSignalList->AddView(this);
}

// Runs apply and reports any std::exception in a message box; markers are redrawn either way.
template <class F> void CSignalListView::ApplyGuarded(F&& apply)
{
    try
    {
        apply();
    }
    catch (const std::exception&)
    {
        // The redraw locks have ended with the unwinding; the grid keeps
        // what was rebuilt.
        viewport()->update();
        // The message id also goes in as the formatted argument.
        ErrorMessage(IDS_APPLY_FAILED, this, 0, CString::Formatted("%u", IDS_APPLY_FAILED));
    }
    DoMarkers();
}

void CSignalListView::SetSettings(const CListSettings* pSettings)
{
    // The current settings object is applied in place; another object is first copied into the
    // current one; null reports a failure through the guarded path.
    if (pSettings && pSettings == pGetListSettings())
        ApplyGuarded([this] { ApplySettings(); });
    else if (pSettings)
        SetSettings(*pSettings);
    else
        ApplyGuarded([] { throw std::invalid_argument("no list settings to apply"); });
}

void CSignalListView::SetSettings(const CListSettings& settings)
{
    ApplyGuarded(
        [&]
        {
            CListSettings& own = ListSettings();
            // The address check skips copying the settings onto themselves.
            if (&settings != &own)
                own = settings;
            ApplySettings();
        });
}

void CSignalListView::GetSettings(CListSettings& settings)
{
    if (const CListSettings* own = pGetListSettings())
        settings = *own;
}

const CListSettings* CSignalListView::pGetSettings()
{
    return pGetListSettings();
}

// Rebuilds the grid from scratch: every row and column is removed, then the font, headers and rows
// are set up again.
void CSignalListView::ApplySettings()
{
    CListSettings& settings = ListSettings();
    RedrawLock lock(*this);
    // Both ranges are 1-based and inclusive; SetHeaders then inserts fresh columns, so the old
    // ones must be gone first.
    Grid().RemoveRows(1, Grid().GetRowCount());
    Grid().RemoveCols(1, Grid().GetColCount());
    QFont font(ToQString(settings.m_strFontFace));
    // A size that is zero or negative falls back to 8 points.
    font.setPointSizeF(settings.m_dFontSize > 0 ? settings.m_dFontSize : 8.0);
    setFont(font);
    SetHeaders();

    m_displaced.clear();
    // With m_bNoChange set, the signals already shown are re-appended in adding order and then
    // sorted on the settings' sort column.
    if (settings.m_bNoChange)
    {
        // In the order of adding: the next pass derives the rows again.
        ++m_nRebuilds;
        m_rows.Invalidate();
        for (CSignal* signal : m_ShownSignals)
            AppendRow(signal);
        SortOnSettings(settings);
    }
    else
    {
        // Cleared because every row is gone, so ApplyWhole treats every derived row as new and
        // appends its signal here again.
        m_ShownSignals.clear();
        if (m_pSignalList)
            ApplyWhole(m_rows.Derive(*m_pSignalList, settings, RowOrder(settings), CellMaker()));
    }
    // The column widths changed, so the last column is stretched again to the viewport.
    FitLastColumn();
}

// Removes the grid rows and the shown-signal entries of every signal for which bGoes is true.
void CSignalListView::RemoveRowsOf(const std::function<bool(const CSignal*)>& bGoes)
{
    std::erase_if(m_ShownSignals, bGoes);
    // Rows that go in many runs are first gathered below the others (one
    // reorder) and removed as one run: each run's removal would move every
    // row after it.
    const unsigned long nRows = Grid().GetRowCount();
    std::vector<std::size_t> kept;
    std::vector<std::size_t> going;
    std::size_t nRuns = 0;
    // Grid rows count from 1, while kept and going hold 0-based indices.
    for (unsigned long at = 1; at <= nRows; ++at)
    {
        if (!bGoes(pSignalAt(at)))
        {
            kept.push_back(at - 1);
            continue;
        }
        // A new run starts when the previous going row is not directly above; e.g. rows 2, 3 and 5
        // going give indices 1, 2, 4 and two runs.
        if (going.empty() || going.back() != at - 2)
            ++nRuns;
        going.push_back(at - 1);
    }
    // E.g. five rows with rows 2 and 4 going: the order [0, 2, 4, 1, 3] puts kept rows first, then
    // rows 4 to 5 are removed.
    if (nRuns > MAX_REMOVED_RUNS)
    {
        const auto nKept = static_cast<unsigned long>(kept.size());
        kept.insert(kept.end(), going.begin(), going.end());
        Grid().ReorderRows(kept);
        Grid().RemoveRows(nKept + 1, nRows);
        return;
    }
    // From the bottom, a run of neighbouring rows at a time.
    unsigned long row = nRows;
    // Working from the bottom means a removal never shifts rows not yet checked; row is unsigned,
    // and after row 1 is handled it becomes 0 and the loop ends.
    while (row >= 1)
    {
        if (!bGoes(pSignalAt(row)))
        {
            --row;
            continue;
        }
        const unsigned long last = row;
        // Extends the run upwards while the row above also goes.
        while (row > 1 && bGoes(pSignalAt(row - 1)))
            --row;
        Grid().RemoveRows(row, last);
        --row;
    }
}

// Sorts only when the sort column is among the shown columns; its 0-based index becomes a 1-based
// grid column.
void CSignalListView::SortOnSettings(const CListSettings& settings)
{
    const auto sortColumn = static_cast<COLUMN_NAMES>(settings.m_nSortColumn);
    int index = 0;
    if (settings.bGetColumnNameIndex(sortColumn, index))
        Grid().SortRows(static_cast<unsigned long>(index + 1),
                        settings.eGetSortOrder(sortColumn) == COLSORT_DESCENDING);
}

CSignalRows::Order CSignalListView::RowOrder(const CListSettings& settings) const
{
    CSignalRows::Order order;
    FillRowOrder(settings, order);
    return order;
}

void CSignalListView::FillRowOrder(const CListSettings& settings, CSignalRows::Order& order) const
{
    // Reset first, so a sort column that is not shown leaves the rows unsorted.
    order.nSortCell.reset();
    order.bNumeric = false;
    order.bDescending = false;
    const auto sortColumn = static_cast<COLUMN_NAMES>(settings.m_nSortColumn);
    int index = -1;
    if (settings.bGetColumnNameIndex(sortColumn, index) && index >= 0)
    {
        order.nSortCell = static_cast<std::size_t>(index);
        // Reads the grid's column style, so SetHeaders must have styled the columns before rows
        // are derived, as ApplySettings does.
        order.bNumeric = Grid().GetColStyle(static_cast<unsigned long>(index + 1)).bNumeric;
        order.bDescending = settings.eGetSortOrder(sortColumn) == COLSORT_DESCENDING;
    }
    order.columns.assign(settings.GetColumnNames().begin(), settings.GetColumnNames().end());
    order.nFreqUnit = settings.m_nFreqUnit;
    order.nAmpUnit = settings.m_nAmpUnit;
}

CSignalRows::CellMaker CSignalListView::CellMaker() const
{
    // Captures this, so the maker must not be used after the view is gone.
    return [this](const CSignal& signal) { return CellsOf(signal); };
}

void CSignalListView::FollowList()
{
    const CListSettings* settings = pGetListSettings();
    // Without settings or a list nothing can be derived, so the rows already there are only
    // refreshed in place.
    if (!settings || !m_pSignalList)
    {
        UpdateSignals();
        return;
    }
    ApplyWhole(m_rows.Derive(*m_pSignalList, *settings, RowOrder(*settings), CellMaker()));
}

// Merges a derived row set into the grid: rows no longer wanted go, kept rows stay, new ones are
// appended, and the rows are then put in derived order.
void CSignalListView::ApplyWhole(const std::vector<CSignalRows::Row>& rows)
{
    RedrawLock lock(*this);
    ++m_nRebuilds;
    m_displaced.clear();
    // Maps each wanted signal to its position in the derived order.
    std::unordered_map<const CSignal*, std::size_t> target;
    target.reserve(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i)
        target.emplace(rows[i].signal, i);
    RemoveRowsOf([&target](const CSignal* signal) { return !target.count(signal); });
    // The rows kept are shown again; newly selected signals get rows.
    std::vector<std::size_t> place(rows.size(), 0);
    std::vector<char> bHasRow(rows.size(), 0);
    // After the removal each remaining row's signal is in target; place records the current
    // 0-based row of each wanted signal.
    for (unsigned long row = 1; row <= Grid().GetRowCount(); ++row)
    {
        const std::size_t i = target.at(pSignalAt(row));
        bHasRow[i] = 1;
        place[i] = row - 1;
    }
    // Newly selected signals get rows at the end, inserted at once; their
    // markers are drawn with the others' once the rows stand.
    const unsigned long nOld = Grid().GetRowCount();
    const auto nNew = static_cast<unsigned long>(
        std::count(bHasRow.begin(), bHasRow.end(), static_cast<char>(0)));
    if (nNew > 0)
        Grid().InsertRows(nOld + 1, nNew);
    unsigned long next = nOld + 1;
    for (std::size_t i = 0; i < rows.size(); ++i)
    {
        if (!bHasRow[i])
        {
            m_ShownSignals.push_back(rows[i].signal);
            const unsigned long row = next++;
            Grid().SetItemDataPtr(row, rows[i].signal);
            place[i] = row - 1;
        }
        // Kept and new rows both get the freshly derived cells.
        Grid().SetRowData(place[i] + 1, rows[i].data);
    }
    // Position i takes old row place[i]; e.g. derived [B, A, C] with A in row 1 and B in row 2
    // gives place [1, 0, 2], C being new in row 3.
    Grid().ReorderRows(place);
}

CString CSignalListView::sGetFreqUnit() const
{
    // The unit value is itself a text id; this throws when there are no settings.
    return LexLoadString(static_cast<unsigned int>(ListSettings().m_nFreqUnit));
}

CString CSignalListView::sGetAmpUnit() const
{
    return LexLoadString(static_cast<unsigned int>(ListSettings().m_nAmpUnit));
}

void CSignalListView::SetHeaders()
{
    const CListSettings* settings = pGetListSettings();
    if (!settings)
        return;
    RedrawLock lock(*this);
    horizontalHeader()->setMinimumHeight(3 * fontMetrics().height());
    const std::vector<COLUMN_NAMES>& order = settings->GetColumnNames();
    // Inserts one column per settings column at i + 1, so the grid must have no columns
    // beforehand.
    for (unsigned int i = 0; i < order.size(); ++i)
    {
        const unsigned long col = i + 1;
        Grid().InsertCols(col, 1);
        const COLUMN_NAMES k = order[i];
        if (bUserColumn(k))
        {
            LoadUserHeader(k, i);
            continue;
        }
        // A value outside the built-in range keeps its inserted column but gets no header or
        // style.
        if (static_cast<int>(k) < 0 || static_cast<int>(k) >= COL_USER_FIRST)
            continue;
        const ColumnDef& def = COLUMNS[static_cast<std::size_t>(k)];
        QString unit;
        switch (def.unit)
        {
        case HeaderUnit::Freq:
            unit = ToQString(sGetFreqUnit());
            break;
        case HeaderUnit::Amp:
            unit = ToQString(sGetAmpUnit());
            break;
        case HeaderUnit::DB:
            unit = text(AMP_DB);
            break;
        case HeaderUnit::KHz:
            unit = text(FREQ_KHZ);
            break;
        case HeaderUnit::Metres:
            unit = text(IDS_CM);
            break;
        case HeaderUnit::None:
            break;
        }
        Grid().SetHeader(col, text(def.nHeader).replace(QStringLiteral("%1"), unit));

        CGridStyle style;
        style.alignment = def.alignment;
        style.nControl = def.kind == Kind::Numeric ? IDC_NUMERIC : CGridStyle::CONTROL_EDIT;
        style.bNumeric = def.decimals != Decimals::Text;
        // Three gives 3, Amp the precision of the list's amplitude unit, DB that of dB, and Whole
        // and Text 0.
        style.nDecimals = def.decimals == Decimals::Three ? 3
                          : def.decimals == Decimals::Amp ? nGetAmpPrecision(settings->m_nAmpUnit)
                          : def.decimals == Decimals::DB  ? nGetAmpPrecision(AMP_DB)
                                                          : 0;
        if (def.kind == Kind::Choice)
        {
            const auto& choices = k == COL_POLARITY ? POLARITY_CHOICES : STATUS_CHOICES;
            for (unsigned int id : choices)
                style.choices << text(id);
        }
        Grid().SetColStyle(col, style);
    }
    FitLastColumn();
}

// A user column shows the limit itself in the list's amplitude unit when its detector is
// DETECTOR_NONE, otherwise a margin in dB; its header and decimals follow the same split.
void CSignalListView::LoadUserHeader(COLUMN_NAMES column, unsigned int nIndex)
{
    const CListSettings& settings = ListSettings();
    const CListUserData* data = settings.pGetUserData(column);
    if (!data)
        return;
    const bool bLimitValue = data->eGetDetector() == DETECTOR_NONE;
    const QString unit = bLimitValue ? ToQString(sGetAmpUnit()) : text(AMP_DB);
    // The header name and the unit are separated by a carriage return.
    Grid().SetHeader(nIndex + 1, ToQString(data->sGetHeaderName()) + u'\r' + unit);
    CGridStyle style;
    style.alignment = RIGHT;
    style.bNumeric = true;
    style.nDecimals = nGetAmpPrecision(settings.m_nAmpUnit);
    Grid().SetColStyle(nIndex + 1, style);
}

// The signal is read while the list's lock is held in shared mode; with no list it is read without
// a lock.
CSignal CSignalListView::Snapshot(const CSignal& signal) const
{
    if (!m_pSignalList)
        return CSignal(signal, true);
    std::shared_lock lock(*m_pSignalList->pGetLock());
    return CSignal(signal, true);
}

// Builds one cell per settings column, in settings order; without settings the row data stays
// empty.
CGridModel::RowData CSignalListView::CellsOf(const CSignal& signal) const
{
    CGridModel::RowData data;
    const CListSettings* settings = pGetListSettings();
    if (!settings)
        return data;
    const CellValues values(signal, *settings);
    const std::vector<COLUMN_NAMES>& order = settings->GetColumnNames();
    data.cells.resize(order.size());
    CSession* session = ::pGetSession();
    for (unsigned int i = 0; i < order.size(); ++i)
    {
        const COLUMN_NAMES k = order[i];
        if (bUserColumn(k))
        {
            data.cells[i] = LimitCell(signal, k);
            continue;
        }
        // An absent value leaves the cell empty, as in a new row.
        CGridModel::CellData cell;
        if (const std::optional<CellValue> value = values(k))
        {
            cell.value = value->text;
            cell.decimals = value->decimals;
        }
        // The trace's own colour; the cell's colour wins over the row's.
        unsigned long colour = 0;
        // The session may give the trace's colour for its name; when it does not, the cell has no
        // colour of its own.
        if (k == COL_TRACE_NAME && session && !signal.sGetTraceName().IsEmpty() &&
            session->GetColorForTraceName(signal.sGetTraceName(), colour))
            cell.colour = ToQColor(static_cast<COLORREF>(colour));
        data.cells[i] = std::move(cell);
    }
    // Ambient signals use the settings' ambient colour, other rows the palette's text colour.
    data.colour = signal.bGetAmbient() ? ToQColor(static_cast<COLORREF>(settings->m_crAmbientColor))
                                       : palette().color(QPalette::WindowText);
    return data;
}

void CSignalListView::ShowSignal(unsigned long nRow, CSignal* pSignal)
{
    if (!pSignal || !pGetListSettings())
        return;
    // Cells are built from a snapshot, not from the live signal.
    Grid().SetRowData(nRow, CellsOf(Snapshot(*pSignal)));
}

// Gives nothing while the session saves the test, and an empty cell when the signal has no
// frequency, the column has no user data, or the line gives no value there.
std::optional<CGridModel::CellData> CSignalListView::LimitCell(const CSignal& signal,
                                                               COLUMN_NAMES column) const
{
    CSession* session = ::pGetSession();
    const CListSettings& settings = ListSettings();
    if (session && session->bSavingTest())
        return std::nullopt;
    const CListUserData* data = settings.pGetUserData(column);
    CGridModel::CellData cell;
    if (signal.dGetFreq() == NOFREQ || !data)
        return cell;
    const int decimals = nGetAmpPrecision(settings.m_nAmpUnit);
    const CLimitLine* line = session ? session->pGetLimitLine(data->sGetLimitLine()) : nullptr;
    // A missing limit line shows "0".
    if (!line)
        return CGridModel::CellData{QStringLiteral("0"), decimals, QColor()};
    const float limit = line->fGetLimitAtFreq(signal.dGetFreq(), FREQ_HZ, AMP_DBM);
    if (limit == NOVAL)
        return cell;
    // The margin is the amplitude minus the limit, both in dBm; e.g. a peak of -30 dBm over a -40
    // dBm limit gives 10 dB, while a missing amplitude stays NOVAL.
    auto margin = [limit](float amp) { return amp == NOVAL ? NOVAL : amp - limit; };
    float value = NOVAL;
    switch (data->eGetDetector())
    {
    case DETECTOR_PEAK:
        value = margin(signal.fGetPeakAmp());
        break;
    case DETECTOR_QUASI_PEAK:
        value = margin(signal.fGetQPAmp());
        break;
    case DETECTOR_AVERAGE:
        value = margin(signal.fGetAvgAmp());
        break;
    case DETECTOR_NONE:
        // With no detector, the limit itself is shown in the list's amplitude unit.
        value = UnitsConvertAmp(limit, AMP_DBM, static_cast<AMPUNITS>(settings.m_nAmpUnit));
        break;
    // An unknown detector leaves the cell empty.
    default:
        break;
    }
    if (value == NOVAL)
        return cell;
    return CGridModel::CellData{significant(value, 7), decimals, QColor()};
}

// The signal pointer is stored as the row's item data, which later row lookups use.
void CSignalListView::AppendRow(CSignal* pSignal)
{
    const unsigned long row = Grid().GetRowCount() + 1;
    Grid().InsertRows(row, 1);
    Grid().SetItemDataPtr(row, pSignal);
    ShowSignal(row, pSignal);
}

void CSignalListView::AddSignal(CSignal* pSignal)
{
    // m_ShownSignals keeps adding order wherever the row lands in the grid.
    m_ShownSignals.push_back(pSignal);
    const std::vector<unsigned long> selected = GetSelectedRows();
    const unsigned long row =
        selected.size() == 1 ? selected.front() + 1 : Grid().GetRowCount() + 1;
    Grid().InsertRows(row, 1);
    Grid().SetItemDataPtr(row, pSignal);
    ShowSignal(row, pSignal);
    const CListSettings* settings = pGetListSettings();
    // The amplitude marker is drawn only when the settings ask for markers.
    if (settings && settings->m_bAmpMarkers)
        ShowAmpMarker(pSignal);
}

unsigned long CSignalListView::GetRowForSignal(const CSignal* pSignal) const
{
    // FindRow gives 0 for a signal without a row, which becomes NO_ROW.
    const unsigned long row = Grid().FindRow(pSignal);
    return row == 0 ? NO_ROW : row;
}

void CSignalListView::DeleteSignal(unsigned long nRow)
{
    auto* signal = static_cast<CSignal*>(Grid().GetItemDataPtr(nRow));
    // A row without a signal pointer is left in place.
    if (!signal)
        return;
    const auto it = std::find(m_ShownSignals.begin(), m_ShownSignals.end(), signal);
    if (it != m_ShownSignals.end())
        m_ShownSignals.erase(it);
    Grid().RemoveRows(nRow, nRow);
}

void CSignalListView::RemoveSignal(const CSignal* pSignal)
{
    if (!pSignal)
        return;
    const unsigned long row = GetRowForSignal(pSignal);
    // The row is removed only when the signal has a row and is also among the shown signals.
    if (row == NO_ROW)
        return;
    const auto it = std::find(m_ShownSignals.begin(), m_ShownSignals.end(), pSignal);
    if (it == m_ShownSignals.end())
        return;
    m_ShownSignals.erase(it);
    Grid().RemoveRows(row, row);
}

// Refreshes every row's cells in place; the rows are neither reordered nor removed.
void CSignalListView::UpdateSignals()
{
    for (unsigned long row = 1; row <= Grid().GetRowCount(); ++row)
        if (auto* signal = static_cast<CSignal*>(Grid().GetItemDataPtr(row)))
            ShowSignal(row, signal);
}

void CSignalListView::SetFreqUnit(int nUnit)
{
    CListSettings* settings = pGetListSettings();
    // An unchanged unit returns at once, with no rewrite.
    if (!settings || settings->m_nFreqUnit == nUnit)
        return;
    settings->m_nFreqUnit = nUnit;
    // The cells' values change, and with them the rows' order on them: the
    // next pass derives every row.
    m_rows.Invalidate();
    const QString name = ToQString(sGetFreqUnit());
    RedrawLock lock(*this);
    const std::vector<COLUMN_NAMES>& order = settings->GetColumnNames();
    for (unsigned int i = 0; i < order.size(); ++i)
    {
        const COLUMN_NAMES k = order[i];
        // Only the frequency and uncertainty columns depend on the frequency unit.
        if (k != COL_FREQUENCY && k != COL_FREQ_UNCERT)
            continue;
        const unsigned long col = i + 1;
        // Both names are below COL_USER_FIRST, so indexing COLUMNS is in range.
        Grid().SetHeader(col, text(COLUMNS[k].nHeader).replace(QStringLiteral("%1"), name));
        for (unsigned long row = 1; row <= Grid().GetRowCount(); ++row)
        {
            const auto* signal = static_cast<const CSignal*>(Grid().GetItemDataPtr(row));
            if (!signal)
                continue;
            // Each cell is rebuilt from a snapshot taken under the list's lock.
            const CSignal copy = Snapshot(*signal);
            if (const std::optional<CellValue> value = CellValues(copy, *settings)(k))
                Grid().SetValue(row, col, value->text);
        }
    }
}

void CSignalListView::SetAmpUnit(int nUnit)
{
    CListSettings* settings = pGetListSettings();
    if (!settings || settings->m_nAmpUnit == nUnit)
        return;
    settings->m_nAmpUnit = nUnit;
    m_rows.Invalidate();
    const QString name = ToQString(sGetAmpUnit());
    RedrawLock lock(*this);
    const std::vector<COLUMN_NAMES>& order = settings->GetColumnNames();
    for (unsigned int i = 0; i < order.size(); ++i)
    {
        const COLUMN_NAMES k = order[i];
        // This relies on the six amplitude columns lying between COL_PEAK and COL_AVG_UNCORRECTED
        // in the enum.
        if (k >= COL_PEAK && k <= COL_AVG_UNCORRECTED)
            Grid().SetHeader(i + 1, text(COLUMNS[k].nHeader).replace(QStringLiteral("%1"), name));
        else if (bUserColumn(k))
        {
            const CListUserData* data = settings->pGetUserData(k);
            // Margin columns stay in dB; only limit-value columns show the amplitude unit.
            if (data && data->eGetDetector() == DETECTOR_NONE)
                LoadUserHeader(k, i);
        }
    }
    // Every cell is rebuilt, so amplitudes and limit values take the new unit and decimals.
    UpdateSignals();
}

void CSignalListView::UpdateLimits(const CString& sLimitLine)
{
    CListSettings* settings = pGetListSettings();
    if (!settings)
        return;
    const bool bFilter =
        (settings->m_nSignalFilterStyle == 1 || settings->m_nSignalFilterStyle == 2) &&
        settings->m_strLimitLine == sLimitLine;
    const bool bColumns = settings->bLimitUsed(sLimitLine);
    if (!bFilter && !bColumns)
        return;
    // The line may select other signals over it, and its columns' values
    // may order the rows otherwise: every row is derived again.
    TakeWholeNotice();
    // When no column uses the line, the whole notice alone covers the change.
    if (!bColumns)
        return;
    RedrawLock lock(*this);
    const std::vector<COLUMN_NAMES>& order = settings->GetColumnNames();
    for (unsigned long row = 1; row <= Grid().GetRowCount(); ++row)
    {
        const auto* signal = static_cast<const CSignal*>(Grid().GetItemDataPtr(row));
        if (!signal)
            continue;
        const CSignal copy = Snapshot(*signal);
        // Only the cells of columns on this line are set; the others are left unset.
        CGridModel::RowData data;
        data.cells.resize(order.size());
        for (unsigned int i = 0; i < order.size(); ++i)
        {
            const CListUserData* user =
                bUserColumn(order[i]) ? settings->pGetUserData(order[i]) : nullptr;
            if (user && user->sGetLimitLine() == sLimitLine)
                data.cells[i] = LimitCell(copy, order[i]);
        }
        Grid().SetRowData(row, data);
    }
}

void CSignalListView::RemoveAllSignals()
{
    {
        // Scoped so the redraw lock ends before DoMarkers draws the markers.
        RedrawLock lock(*this);
        Grid().RemoveRows(1, Grid().GetRowCount());
        m_ShownSignals.clear();
        m_displaced.clear();
        m_rows.Invalidate();
    }
    DoMarkers();
}

// Column numbers outside 1 to the column count give 0.
int CSignalListView::GetColWidth(unsigned long nCol) const
{
    if (nCol < 1 || nCol > Grid().GetColCount())
        return 0;
    const int column = static_cast<int>(nCol - 1);
    const int own = nCol == Grid().GetColCount() ? horizontalHeader()->defaultSectionSize()
                                                 : columnWidth(column);
    if (nCol != Grid().GetColCount() || isColumnHidden(column))
        return own;
    int before = 0;
    for (int c = 0; c < column; ++c)
        if (!isColumnHidden(c))
            before += columnWidth(c);
    // The last visible column gets at least the space left in the viewport; e.g. a 800-pixel
    // viewport with 600 pixels of columns before it gives max(default, 199).
    return std::max(own, viewport()->width() - before - 1);
}

void CSignalListView::FitLastColumn()
{
    const unsigned long last = Grid().GetColCount();
    if (last > 0)
        FillColumn(last, GetColWidth(last));
}

void CSignalListView::resizeEvent(QResizeEvent* pEvent)
{
    CGridView::resizeEvent(pEvent);
    // Refitted after the base class has handled the resize, so the new viewport width is used.
    FitLastColumn();
}
