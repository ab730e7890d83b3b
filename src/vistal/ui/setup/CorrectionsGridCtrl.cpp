/*
 * Edits a correction table as a two-column grid of frequency and amplitude points, and moves those
 * points between the grid and the table. ExchangeCorrections loads the table's points in the
 * table's frequency unit. When storing, it first checks every non-blank row, then replaces the
 * table's points with the rows converted back to hertz. It remembers the table so that Paste can
 * show buffered signals in the same unit. Ctrl+V runs Paste, and resizeEvent splits the viewport
 * width between the two columns.
 */
#include "vistal/ui/setup/CorrectionsGridCtrl.h"

#include "lexicon/Lexicon.h"
#include "ordovan/Signal.h"
#include "support/AmpCorrection.h"
#include "support/FreqAmp.h"
#include "support/ReceiverStateLimits.h"
#include "toolwell/AppAccess.h"
#include "units/NoValueMarks.h"
#include "units/Units.h"
#include "vistal/ui/setup/GridNumberCheck.h"
#include "widgery/ui/QtText.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QResizeEvent>

#include <algorithm>
#include <vector>

namespace
{
// A frequency in hertz in the given unit; the no-frequency mark stays.
double toUnit(double hz, FREQUNITS unit)
{
    // NOFREQ is passed through unconverted, so callers can still recognise the mark after the
    // call.
    return hz == NOFREQ ? NOFREQ : UnitsConvertFreq(hz, FREQ_HZ, unit);
}
} // namespace

CCorrectionsGridCtrl::CCorrectionsGridCtrl(QWidget* pParent) : CGridView(pParent)
{
    CGridModel& grid = Grid();
    // Creates two data columns, frequency and amplitude, and one starting row; all later code
    // addresses rows and columns from 1.
    grid.InsertCols(1, 2);
    grid.InsertRows(1, 1);
    grid.SetHeader(1, ToQString(LexLoadString(1528)));
    grid.SetHeader(2, ToQString(LexLoadString(1529)));
    // NUMERIC_CONTROL is also the editor id that the device view gives both column styles.
    UseNumericEdit(NUMERIC_CONTROL);
    EnableRowKeys(EnterMove::SameColumn);
}

bool CCorrectionsGridCtrl::ExchangeCorrections(CAmpCorrection* pTable, bool bStore,
                                               int* pErrorNumber, CString* pErrorText)
{
    // The table is recorded even when a store later fails, so Paste converts into this table's
    // unit afterwards.
    m_pTable = pTable;
    CGridModel& grid = Grid();
    const FREQUNITS unit = pTable->eGetFreqUnits();
    if (!bStore)
    {
        RedrawLock lock(*this);
        ResetDataRows();
        std::vector<CFreqAmp> points;
        pTable->GetCorrections(points);
        // A row is appended only when a point would land on the grid's last row, so one row stays
        // free after the points. For example, with one row, two points fill rows 1 and 2 and row 3
        // is left empty.
        unsigned long row = 1;
        for (const CFreqAmp& point : points)
        {
            if (row == grid.GetRowCount())
                AppendRow();
            grid.SetFreq(row, 1, toUnit(point.dGetFreq(), unit));
            grid.SetAmp(row, 2, point.fGetAmp());
            ++row;
        }
        return true;
    }
    // Every cell must hold a number a correction can be: a frequency from 0
    // to what a receiver reaches (in the table's unit), an amplitude within
    // the correction's range in dB.
    namespace limits = receiver_state_limits;
    // The upper frequency bound is the receiver maximum converted into the table's unit, so it is
    // compared with the numbers as the user typed them.
    const double maxFreq = toUnit(limits::MAX_FREQ_HZ, unit);
    for (unsigned long row = 1; row <= grid.GetRowCount(); ++row)
    {
        // A row whose two cells are blank after trimming is skipped, not rejected.
        if (grid.GetValue(row, 1).trimmed().isEmpty() && grid.GetValue(row, 2).trimmed().isEmpty())
            continue;
        for (unsigned long col = 1; col <= 2; ++col)
        {
            int error = 0;
            CString text;
            // Column 1 accepts 0 to maxFreq, and column 2 accepts a range symmetric around 0 dB.
            // The column's header text is passed as the field name used in the error text.
            const double low = col == 1 ? 0.0 : -limits::MAX_CORRECTION_DB;
            const double high = col == 1 ? maxFreq : limits::MAX_CORRECTION_DB;
            if (grid_number_check::bCheckCell(grid, row, col, FromQString(grid.GetHeader(col)), low,
                                              high, error, text))
                continue;
            // The first failing cell in row order, frequency before amplitude, becomes current.
            // The table is still untouched because DeleteAll runs only after every cell has
            // passed.
            SetCurrentCell(row, col);
            if (pErrorNumber)
                *pErrorNumber = error;
            if (pErrorText)
                *pErrorText = text;
            return false;
        }
    }
    // The points are captured before DeleteAll so the rebuilt list can be compared with them.
    std::vector<CFreqAmp> before;
    pTable->GetCorrections(before);
    pTable->DeleteAll();
    for (unsigned long row = 1; row <= grid.GetRowCount(); ++row)
    {
        // Grid numbers are in the table's unit and are converted back to hertz before insertion.
        const double freq = grid.dGetNumber(row, 1);
        const double amp = grid.dGetNumber(row, 2);
        // A row whose two numbers are both exactly 0 adds no point, including a typed point at 0
        // and 0 dB.
        if (freq != 0.0 || amp != 0.0)
            pTable->Insert(
                CFreqAmp(UnitsConvertFreq(freq, unit, FREQ_HZ), static_cast<float>(amp)));
    }
    // Marked only when the points changed: a table stored as it was, or
    // refused by the run gate, leaves the correction as saved.
    std::vector<CFreqAmp> after;
    pTable->GetCorrections(after);
    if (after != before)
        pTable->SetDirty(true, true);
    return true;
}

void CCorrectionsGridCtrl::Paste()
{
    const std::list<CSignal*>& buffer = GetCopyBuffer();
    if (buffer.empty())
        return;
    CGridModel& grid = Grid();
    RedrawLock lock(*this);
    // The current row keeps its place among the rows that stay; when it is
    // removed itself, the signals go where it stood.
    unsigned long row = GetCurrentRow() ? GetCurrentRow() : grid.GetRowCount();
    const std::vector<unsigned long> selected = GetSelectedRows();
    row -= static_cast<unsigned long>(
        std::count_if(selected.begin(), selected.end(), [&](unsigned long r) { return r <= row; }));
    DeleteSelectedRows();
    // When no table has been exchanged yet, frequencies are shown in hertz.
    const FREQUNITS unit = m_pTable ? m_pTable->eGetFreqUnits() : FREQ_HZ;
    for (const CSignal* signal : buffer)
    {
        if (!signal)
            continue;
        // The pre-increment puts each signal below the previous one, and the current cell follows
        // the last inserted row.
        grid.InsertRows(++row, 1);
        grid.SetFreq(row, 1, toUnit(signal->dGetFreq(), unit));
        grid.SetAmp(row, 2, signal->fGetABAmp());
        SetCurrentCell(row, 1);
    }
}

void CCorrectionsGridCtrl::keyReleaseEvent(QKeyEvent* pEvent)
{
    // Paste runs on key release and only with Ctrl as the sole modifier; the base handler still
    // gets the event afterwards.
    if (pEvent->key() == Qt::Key_V && pEvent->modifiers() == Qt::ControlModifier)
        Paste();
    CGridView::keyReleaseEvent(pEvent);
}

void CCorrectionsGridCtrl::resizeEvent(QResizeEvent* pEvent)
{
    CGridView::resizeEvent(pEvent);
    // The first column gets half the viewport width and the second gets the rest less one pixel,
    // but never less than the header's minimum section size. For example, a width of 301 gives 150
    // and 150.
    const int first = viewport()->width() / 2;
    setColumnWidth(0, first);
    setColumnWidth(
        1, std::max(viewport()->width() - first - 1, horizontalHeader()->minimumSectionSize()));
}
