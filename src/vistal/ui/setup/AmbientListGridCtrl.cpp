/*
 * Implements the ambient signal grid: its rows mirror the ambient signals of the attached list,
 * and edits stay in the grid until Store writes them. Load rebuilds the rows from the list. Store
 * checks every row first, then sends the list one Delete for m_pending, one Modify for the changed
 * rows and one Insert for the new rows. The Delete key moves signals into m_pending and into an
 * undo record in m_undo, and Undo turns still-pending signals back into rows. Messages from the
 * list, handled in WindowProc, add, refresh or remove rows; a signal the list deletes is also
 * dropped from m_pending and m_undo.
 */
#include "vistal/ui/setup/AmbientListGridCtrl.h"

#include "lexicon/Lexicon.h"
#include "ordovan/Signal.h"
#include "ordovan/SignalList.h"
#include "platform/Messages.h"
#include "toolwell/AppAccess.h"
#include "toolwell/MessageFunctions.h"
#include "toolwell/UnitNames.h"
#include "units/NoValueMarks.h"
#include "units/Units.h"
#include "units/UnitsChecked.h"
#include "vistal/ui/common/NumericEditGX.h"
#include "widgery/EMCString.h"
#include "widgery/ui/QtText.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QResizeEvent>

#include <algorithm>
#include <memory>
#include <mutex>
#include <shared_mutex>

namespace
{
constexpr unsigned int IDS_FREQ_HEADER = 688;
constexpr unsigned int IDS_UNCERT_HEADER = 692;
constexpr unsigned int IDS_PEAK_HEADER = 689;
// "%1 - Failed to make the changes made to Signal List."
constexpr unsigned int IDS_STORE_FAILED = 4917;
// "%1 must be a number".
constexpr unsigned int IDS_NOT_A_NUMBER = 4819;

// The application's unit settings come back as integers; these casts give the unit enums that the
// conversion calls take.
FREQUNITS AppFreqUnit()
{
    return static_cast<FREQUNITS>(eGetAppFreqUnit());
}

AMPUNITS AppAmpUnit()
{
    return static_cast<AMPUNITS>(eGetAppAmpUnit());
}

// The unit's enum value is used directly as the lexicon string id of the unit's name.
CString UnitName(int unit)
{
    return LexLoadString(static_cast<unsigned int>(unit));
}

// The values a row shows, copied out of a signal.
struct RowValues
{
    double freq;
    float uncert;
    float peak;
};

RowValues Values(const CSignal& signal)
{
    return {signal.dGetFreq(), signal.fGetFreqUncertainty(), signal.fGetPeakAmp()};
}

// Exact comparison: Store skips a row only when all three converted values equal the stored ones,
// so any difference, however small, counts as a change.
bool operator==(const RowValues& a, const RowValues& b)
{
    return a.freq == b.freq && a.uncert == b.uncert && a.peak == b.peak;
}

// Removes every occurrence of the pointer and keeps the order of the rest.
void Erase(std::vector<CSignal*>& signals, const CSignal* signal)
{
    signals.erase(std::remove(signals.begin(), signals.end(), signal), signals.end());
}
} // namespace

CAmbientListGridCtrl::CAmbientListGridCtrl(QWidget* pParent) : CGridView(pParent)
{
    // Adds the three data columns, numbered from 1 like FREQ_COL, UNCERT_COL and PEAK_COL.
    Grid().InsertCols(1, 3);
    RegisterControl(std::make_unique<CNumericEditGX>(NUMERIC_CONTROL, true, true));
    // Twice a row's height, so that the two-line headers (name, then unit) fit.
    horizontalHeader()->setMinimumHeight(2 * verticalHeader()->defaultSectionSize());
    // Qt counts header sections from 0 and the grid counts columns from 1, so section 0 sorts
    // FREQ_COL.
    QObject::connect(horizontalHeader(), &QHeaderView::sectionDoubleClicked, this,
                     [this](int section)
                     { SortByColumn(static_cast<unsigned long>(section) + 1); });
    SetHeaders();
}

CAmbientListGridCtrl::~CAmbientListGridCtrl()
{
    // Unregisters the grid so that the list sends no more messages to a destroyed view.
    if (m_pList)
        m_pList->RemoveView(this);
}

// Each header text takes the current unit name as its %1; the uncertainty column uses the
// frequency unit. A unit change calls this again so that the headers follow the settings.
void CAmbientListGridCtrl::SetHeaders()
{
    CGridModel& grid = Grid();
    const QString freqUnit = ToQString(UnitName(AppFreqUnit()));
    const QString ampUnit = ToQString(UnitName(AppAmpUnit()));
    grid.SetHeader(FREQ_COL, ToQString(LexLoadString(IDS_FREQ_HEADER)).arg(freqUnit));
    grid.SetHeader(UNCERT_COL, ToQString(LexLoadString(IDS_UNCERT_HEADER)).arg(freqUnit));
    grid.SetHeader(PEAK_COL, ToQString(LexLoadString(IDS_PEAK_HEADER)).arg(ampUnit));
    // Frequency and uncertainty are edited with 3 decimals and peak with 1; ShowSignalInRow then
    // sets each peak cell's decimals from the amplitude unit.
    grid.SetColStyle(FREQ_COL, CGridStyle::Numeric(NUMERIC_CONTROL, 3));
    grid.SetColStyle(UNCERT_COL, CGridStyle::Numeric(NUMERIC_CONTROL, 3));
    grid.SetColStyle(PEAK_COL, CGridStyle::Numeric(NUMERIC_CONTROL, 1));
}

void CAmbientListGridCtrl::OnFreqUnitsChanged()
{
    SetHeaders();
    // The reload converts every row into the new units; unstored rows and pending removals are
    // lost, because Load clears them.
    if (m_pList)
        Load();
}

void CAmbientListGridCtrl::OnAmpUnitsChanged()
{
    // Headers and rows depend on both units, so one refresh serves both changes.
    OnFreqUnitsChanged();
}

void CAmbientListGridCtrl::Attach(CSignalList* pList)
{
    // Attaching the same list again would register the grid with it twice.
    if (pList == m_pList)
        return;
    if (m_pList)
        m_pList->RemoveView(this);
    m_pList = pList;
    if (m_pList)
        m_pList->AddView(this);
}

bool CAmbientListGridCtrl::ExchangeSignals(CSignalList* pList, bool bStore, int* pErrorNumber,
                                           CString* pErrorText)
{
    Attach(pList);
    // Without a list there is nothing to load or store, and the call reports success.
    if (!m_pList)
        return true;
    if (!bStore)
    {
        Load();
        return true;
    }
    try
    {
        // A refused cell returns false here without filling the error outputs; only an exception
        // reaches the handler below.
        return Store();
    }
    catch (const std::exception& e)
    {
        // The message id, formatted as text, fills the %1 of the message.
        const CString number = CString::Formatted("%u", IDS_STORE_FAILED);
        if (pErrorNumber)
            *pErrorNumber = static_cast<int>(IDS_STORE_FAILED);
        if (pErrorText)
            *pErrorText = sGetMessageText(IDS_STORE_FAILED, number.c_str());
        ExceptionMessage(IDS_STORE_FAILED, &e, this, number.c_str());
        return false;
    }
}

void CAmbientListGridCtrl::Load()
{
    RedrawLock lock(*this);
    CGridModel& grid = Grid();
    // The rows are rebuilt from scratch, which drops pending removals and unstored rows. The
    // list's lock is held only while each ambient flag is read, and is released before
    // AppendSignalRow.
    grid.RemoveRows(1, grid.GetRowCount());
    m_pending.clear();
    std::vector<CSignal*> signals;
    m_pList->GetSignalList(nullptr, signals);
    for (CSignal* signal : signals)
    {
        bool bAmbient = false;
        {
            std::shared_lock read(*m_pList->pGetLock());
            bAmbient = signal->bGetAmbient();
        }
        if (bAmbient)
            AppendSignalRow(signal);
    }
}

void CAmbientListGridCtrl::RefuseCell(unsigned long nRow, unsigned long nCol)
{
    // The column's name: its header up to the unit line.
    const CString name = FromQString(Grid().GetHeader(nCol).section(u'\r', 0, 0).trimmed());
    // The bad cell becomes current, so the user lands on it after the warning.
    SetCurrentCell(nRow, nCol);
    WarningMessage(IDS_NOT_A_NUMBER, this, name.c_str());
}

bool CAmbientListGridCtrl::Store()
{
    const CGridModel& grid = Grid();
    const FREQUNITS freqUnit = AppFreqUnit();
    const AMPUNITS ampUnit = AppAmpUnit();
    std::vector<std::unique_ptr<CSignal>> newValues;
    std::vector<CSignal*> changed;
    std::vector<std::unique_ptr<CSignal>> additions;
    std::vector<unsigned long> additionRows;
    // Rows are numbered from 1. This first pass converts and checks every row without touching the
    // list, and sorts the rows into unchanged, changed and new. Example: rows 1 and 2 are valid
    // and row 3 has text in its peak cell; row 3 is refused and the list sees no change at all.
    for (unsigned long row = 1; row <= grid.GetRowCount(); ++row)
    {
        // Only values that stay finite numbers in the units they are kept
        // in (and a level shown in every unit) are stored; the first other
        // cell is refused, and nothing changes.
        const auto freq =
            UnitsConvertFreqChecked(grid.dGetNumber(row, FREQ_COL), freqUnit, FREQ_HZ);
        const auto uncert =
            UnitsConvertFreqToFloat(grid.dGetNumber(row, UNCERT_COL), freqUnit, FREQ_HZ);
        const auto peak = UnitsConvertAmpChecked(grid.dGetNumber(row, PEAK_COL), ampUnit, AMP_DBM);
        if (!freq || !uncert || !peak)
        {
            // The first bad cell of the row, in column order.
            const unsigned long col = !freq ? FREQ_COL : !uncert ? UNCERT_COL : PEAK_COL;
            RefuseCell(row, col);
            return false;
        }
        // A new signal is built for every valid row; for a stored row it only carries the new
        // values, to compare them and to pass them to Modify.
        auto signal = std::make_unique<CSignal>(*freq, *peak);
        signal->SetFreqUncertainty(*uncert);
        signal->SetAmbient(true);
        auto* stored = static_cast<CSignal*>(grid.GetItemDataPtr(row));
        // No item data means a row that Insert, Enter or Paste added and that was never stored.
        if (!stored)
        {
            additions.push_back(std::move(signal));
            additionRows.push_back(row);
            continue;
        }
        RowValues old{};
        {
            // The stored values are read under the shared lock, and the lock is released before
            // any call into the list.
            std::shared_lock read(*m_pList->pGetLock());
            old = Values(*stored);
        }
        if (old == Values(*signal))
            continue;
        changed.push_back(stored);
        newValues.push_back(std::move(signal));
    }

    // Everything that can fail before the list changes has been done. A
    // change the list refuses (a run holds the test) leaves the grid showing
    // the list as it is.
    m_undo.clear();
    bool bDone = false;
    bool bRefused = false;
    // Each list call sets bDone when the list takes it and bRefused when it refuses; both flags
    // end up set when one call is taken and another is refused.
    const auto tally = [&](bool bTaken) { (bTaken ? bDone : bRefused) = true; };
    if (!m_pending.empty())
    {
        const std::vector<CSignal*> removals = std::move(m_pending);
        m_pending.clear();
        tally(m_pList->Delete(removals, this));
    }
    if (!changed.empty())
    {
        std::vector<CSignal*> values;
        for (const auto& value : newValues)
            values.push_back(value.get());
        tally(m_pList->Modify(changed, values, this));
    }
    if (!additions.empty())
    {
        std::vector<CSignal*> inserted;
        // Ownership of each new signal passes to the list through raw pointers. Each row gets its
        // signal as item data before Insert, so the next store treats the row as stored.
        for (std::size_t i = 0; i < additions.size(); ++i)
        {
            inserted.push_back(additions[i].release());
            Grid().SetItemDataPtr(additionRows[i], inserted.back());
        }
        tally(m_pList->Insert(inserted, this));
    }
    // Marks the list changed when any call was taken, and also when none was refused, which
    // includes a store with no changes at all.
    if (bDone || !bRefused)
        m_pList->SetDirty(true, false);
    // After any refusal the grid is reloaded, so that it shows what the list now holds.
    if (bRefused)
        Load();
    return true;
}

void CAmbientListGridCtrl::ShowSignalInRow(unsigned long nRow, const CSignal* pSignal)
{
    if (!pSignal)
        return;
    RowValues values{};
    {
        // Without a list there is no lock to take, and the signal is read without one.
        std::shared_lock<std::shared_mutex> read;
        if (m_pList)
            read = std::shared_lock(*m_pList->pGetLock());
        values = Values(*pSignal);
    }
    CGridModel& grid = Grid();
    const FREQUNITS freqUnit = AppFreqUnit();
    const AMPUNITS ampUnit = AppAmpUnit();
    // Missing values (NOFREQ, NOVAL) leave their cells as they were. Stored values are in Hz and
    // dBm and are converted to the display units.
    if (values.freq != NOFREQ)
        grid.SetNumber(nRow, FREQ_COL, UnitsConvertFreq(values.freq, FREQ_HZ, freqUnit),
                       CGridModel::FREQ_DIGITS);
    if (values.uncert != NOVAL)
        grid.SetNumber(nRow, UNCERT_COL, UnitsConvertFreq(values.uncert, FREQ_HZ, freqUnit),
                       CGridModel::AMP_DIGITS);
    if (values.peak != NOVAL)
    {
        grid.SetNumber(nRow, PEAK_COL, UnitsConvertAmp(values.peak, AMP_DBM, ampUnit),
                       CGridModel::AMP_DIGITS);
        // The peak decimals follow the amplitude unit instead of the column's default.
        grid.SetCellDecimals(nRow, PEAK_COL, nGetAmpPrecision(ampUnit));
    }
}

void CAmbientListGridCtrl::AppendSignalRow(CSignal* pSignal)
{
    CGridModel& grid = Grid();
    // The new row goes after the last row, becomes current and carries the signal as its item
    // data.
    grid.InsertRows(grid.GetRowCount() + 1, 1);
    const unsigned long row = grid.GetRowCount();
    SetCurrentCell(row, FREQ_COL);
    grid.SetItemDataPtr(row, pSignal);
    ShowSignalInRow(row, pSignal);
}

unsigned long CAmbientListGridCtrl::GetRowForSignal(const CSignal* pSignal) const
{
    const CGridModel& grid = Grid();
    // A linear search by item data; 0 means no row, because rows start at 1.
    for (unsigned long row = 1; row <= grid.GetRowCount(); ++row)
        if (grid.GetItemDataPtr(row) == pSignal)
            return row;
    return 0;
}

void CAmbientListGridCtrl::RemoveSignals(const std::vector<CSignal*>& signals)
{
    for (CSignal* signal : signals)
    {
        // The list deletes these: no later store or undo may name them.
        Erase(m_pending, signal);
        for (auto& record : m_undo)
            Erase(record, signal);
        if (const unsigned long row = GetRowForSignal(signal))
            Grid().RemoveRows(row, row);
    }
    // Records that this pruning emptied are removed, so Undo never pops an empty record.
    std::erase_if(m_undo, [](const std::vector<CSignal*>& record) { return record.empty(); });
}

LRESULT CAmbientListGridCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Any other message goes to the base handler.
    if (message != WM_INSERT_COL_SIGNALS && message != WM_UPDATE_COL_SIGNALS &&
        message != WM_REMOVE_SIGNALS)
        return CMessageTarget::WindowProc(message, wParam, lParam);
    // lParam carries a pointer to the sender's signal vector; a null pointer does nothing.
    const auto* signals = reinterpret_cast<const std::vector<CSignal*>*>(lParam);
    if (!signals)
        return 0;
    RedrawLock lock(*this);
    if (message == WM_REMOVE_SIGNALS)
    {
        RemoveSignals(*signals);
        return 0;
    }
    for (CSignal* signal : *signals)
    {
        // An update refreshes the signal's row. A signal without a row gets one only when it is
        // now ambient. An insert message appends every signal it carries.
        if (message == WM_UPDATE_COL_SIGNALS)
        {
            if (const unsigned long row = GetRowForSignal(signal))
            {
                ShowSignalInRow(row, signal);
                continue;
            }
            bool bAmbient = false;
            {
                std::shared_lock read(*m_pList->pGetLock());
                bAmbient = signal->bGetAmbient();
            }
            if (!bAmbient)
                continue;
        }
        AppendSignalRow(signal);
    }
    return 0;
}

void CAmbientListGridCtrl::InsertBlankRow()
{
    RedrawLock lock(*this);
    CGridModel& grid = Grid();
    // Without rows there is no current row: the blank row goes first. The
    // user fills it from its first cell.
    const unsigned long row = GetCurrentRow() + 1;
    grid.InsertRows(row, 1);
    SetCurrentCell(row, FREQ_COL);
}

void CAmbientListGridCtrl::DeleteSelectedSignals()
{
    RedrawLock lock(*this);
    std::vector<unsigned long> rows = GetSelectedRows();
    std::vector<CSignal*> record;
    // Selected rows are removed from the last one up, so the earlier row numbers stay valid: for
    // rows 2 and 5, row 5 goes first and then row 2.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
    {
        // Only stored rows have a signal to delete and to restore; an unstored row just
        // disappears.
        if (auto* signal = static_cast<CSignal*>(Grid().GetItemDataPtr(*it)))
        {
            m_pending.push_back(signal);
            record.push_back(signal);
        }
        Grid().RemoveRows(*it, *it);
    }
    if (record.empty())
        return;
    // The oldest record is dropped; its signals stay pending and the list's.
    if (m_undo.size() == UNDO_CAPACITY)
        m_undo.pop_front();
    m_undo.push_back(std::move(record));
}

void CAmbientListGridCtrl::Undo()
{
    RedrawLock lock(*this);
    if (!m_undo.empty())
    {
        const std::vector<CSignal*> record = std::move(m_undo.back());
        m_undo.pop_back();
        for (CSignal* signal : record)
        {
            // A signal that is no longer pending is skipped.
            auto it = std::find(m_pending.begin(), m_pending.end(), signal);
            if (it == m_pending.end())
                continue;
            m_pending.erase(it);
            AppendSignalRow(signal);
        }
    }
    // Restored rows were appended at the end, so all rows are sorted by frequency, in the
    // direction the sort state gives.
    if (Grid().GetRowCount())
        Grid().SortRows(FREQ_COL, m_nSortState == 2);
}

void CAmbientListGridCtrl::SortByColumn(unsigned long nCol)
{
    // Ignored when there are no rows or when the column is outside 1 to 3.
    if (!Grid().GetRowCount() || nCol < FREQ_COL || nCol > PEAK_COL)
        return;
    RedrawLock lock(*this);
    Grid().SortRows(nCol, m_nSortState == 1);
    // The state toggles between 1 and 2, so each double click reverses the previous sort
    // direction.
    m_nSortState = m_nSortState == 1 ? 2 : 1;
}

void CAmbientListGridCtrl::Copy()
{
    // The clipboard text holds the header names (the first line of each header), a line of units,
    // then the selected cells, separated by tabs with CRLF line ends.
    const CString body = FromQString(SelectedCellsText());
    CString names;
    for (unsigned int id : {IDS_FREQ_HEADER, IDS_UNCERT_HEADER, IDS_PEAK_HEADER})
    {
        std::string text = LexLoadString(id).str();
        text = text.substr(0, text.find('\r'));
        names += CString(text) + "\t";
    }
    const CString freqUnit = UnitName(AppFreqUnit());
    const CString units = freqUnit + "\t" + freqUnit + "\t" + UnitName(AppAmpUnit()) + "\t";
    CEMCString(names + "\r\n" + units + "\r\n" + body).SetClipboardData();
}

void CAmbientListGridCtrl::Paste()
{
    RedrawLock lock(*this);
    CGridModel& grid = Grid();
    // Pasted rows carry no item data, so the next store inserts them as new signals.
    for (CSignal* object : GetCopyBuffer())
    {
        CSignal* signal = object;
        if (!signal)
            continue;
        grid.InsertRows(grid.GetRowCount() + 1, 1);
        const unsigned long row = grid.GetRowCount();
        SetCurrentCell(row, FREQ_COL);
        ShowSignalInRow(row, signal);
    }
}

void CAmbientListGridCtrl::keyReleaseEvent(QKeyEvent* pEvent)
{
    // Only Ctrl on its own counts: Ctrl+Shift+C copies nothing.
    const bool bCtrl = pEvent->modifiers() == Qt::ControlModifier;
    switch (pEvent->key())
    {
    case Qt::Key_Insert:
        InsertBlankRow();
        break;
    case Qt::Key_Delete:
        DeleteSelectedSignals();
        break;
    case Qt::Key_C:
        if (bCtrl)
            Copy();
        break;
    case Qt::Key_V:
        if (bCtrl)
            Paste();
        break;
    case Qt::Key_Z:
        if (bCtrl)
            Undo();
        break;
    default:
        break;
    }
    // The base handler still runs for every key.
    CGridView::keyReleaseEvent(pEvent);
}

bool CAmbientListGridCtrl::OnEnterKey()
{
    // Enter in the last column starts the next signal; elsewhere the key is
    // the toolkit's.
    if (GetCurrentCol() != PEAK_COL)
        return false;
    // Returning true tells the base that the key was handled.
    InsertBlankRow();
    return true;
}

void CAmbientListGridCtrl::mousePressEvent(QMouseEvent* pEvent)
{
    CGridView::mousePressEvent(pEvent);
    const QModelIndex at = currentIndex();
    // A left click in a numeric column opens its editor at once. at.column() counts from 0, while
    // the column styles count from 1.
    if (pEvent->button() == Qt::LeftButton && at.isValid() && state() != EditingState &&
        Grid().GetColStyle(static_cast<unsigned long>(at.column()) + 1).nControl == NUMERIC_CONTROL)
        edit(at);
}

void CAmbientListGridCtrl::resizeEvent(QResizeEvent* pEvent)
{
    CGridView::resizeEvent(pEvent);
    const int width = viewport()->width();
    // The viewport is split into thirds. The last column takes the rest minus one pixel, but no
    // less than the header's minimum; for example, a width of 301 gives 100, 100 and 100.
    const int third = width / 3;
    setColumnWidth(0, third);
    setColumnWidth(1, third);
    setColumnWidth(2, std::max(width - 2 * third - 1, horizontalHeader()->minimumSectionSize()));
}
