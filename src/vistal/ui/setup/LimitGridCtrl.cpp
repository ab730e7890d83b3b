/*
 * Builds the segment grid of a limit line and moves segments between the grid and the line. The
 * constructor sets up the two header rows and the first data row. ExchangeSegments either loads a
 * line's segments or checks the rows and stores them. While storing, bCheckCell names a refused
 * cell from its headers and checks its range through grid_number_check. The column widths follow
 * the viewport on every resize.
 */
#include "vistal/ui/setup/LimitGridCtrl.h"

#include "lexicon/Lexicon.h"
#include "support/LimitLine.h"
#include "support/Segment.h"
#include "vistal/ui/setup/GridNumberCheck.h"
#include "widgery/ui/QtText.h"

#include <QResizeEvent>

#include <array>
#include <vector>

namespace
{
constexpr unsigned long FIRST_ROW = 2;
} // namespace

CLimitGridCtrl::CLimitGridCtrl(QWidget* pParent) : CGridView(pParent)
{
    CGridModel& grid = Grid();
    grid.InsertCols(1, 4);
    grid.InsertRows(1, 2);
    grid.SetHeaderRows(1);
    grid.SetHeader(1, ToQString(LexLoadString(1478)));
    grid.SetHeader(3, ToQString(LexLoadString(1479)));
    SetCovered(0, 1, 1, 2);
    SetCovered(0, 3, 1, 2);
    const QString frequency = ToQString(LexLoadString(1528));
    const QString amplitude = ToQString(LexLoadString(1529));
    for (unsigned long col = 1; col <= 4; ++col)
        grid.SetValue(1, col, col % 2 ? frequency : amplitude);
    UseNumericEdit(NUMERIC_CONTROL);
    EnableRowKeys(EnterMove::FirstColumn);
}

bool CLimitGridCtrl::ExchangeSegments(CLimitLine* pLine, bool bStore, int* pErrorNumber,
                                      CString* pErrorText, const CellRanges& ranges)
{
    CGridModel& grid = Grid();
    if (!bStore)
    {
        RedrawLock lock(*this);
        ResetDataRows();
        std::vector<CSegment> segments;
        pLine->GetSegmentData(segments);
        unsigned long row = FIRST_ROW;
        for (const CSegment& segment : segments)
        {
            // A row is appended whenever the row about to be written is the last one, so at least
            // one empty row follows the last segment.
            if (row == grid.GetRowCount())
                AppendRow();
            grid.SetFreq(row, 1, segment.dGetStartFreq());
            grid.SetAmp(row, 2, segment.fGetStartAmp());
            grid.SetFreq(row, 3, segment.dGetStopFreq());
            grid.SetAmp(row, 4, segment.fGetStopAmp());
            ++row;
        }
        return true;
    }

    std::vector<std::array<double, 4>> rows;
    for (unsigned long row = FIRST_ROW; row <= grid.GetRowCount(); ++row)
    {
        std::array<double, 4> v{};
        for (unsigned long col = 1; col <= 4; ++col)
            v[col - 1] = grid.dGetNumber(row, col);
        // bEmpty tests the numbers and bBlank the texts. A row of typed zeros is therefore checked
        // cell by cell but is not stored later.
        const bool bEmpty = v == std::array<double, 4>{};
        int error = 0;
        unsigned long errorCol = 0;
        CString errorText;
        // A row of empty cells is skipped; the cells of any other row must
        // hold numbers within their ranges.
        const bool bBlank = [&]
        {
            for (unsigned long col = 1; col <= 4; ++col)
                if (!grid.GetValue(row, col).trimmed().isEmpty())
                    return false;
            return true;
        }();
        for (unsigned long col = 1; col <= 4 && !error && !bBlank; ++col)
        {
            // The loop stops at the first refused cell, which errorCol records.
            if (!bCheckCell(row, col, ranges, error, errorText))
                errorCol = col;
        }
        // The order checks run only on rows whose cells all passed. rows holds every earlier row,
        // all-zero ones included, so rows.back() is the row just above. Example: a previous stop
        // of 150 and a start of 100 fail with 4821.
        if (!error && row != FIRST_ROW && !bEmpty && v[0] < rows.back()[2])
            error = 4821, errorCol = 1;
        else if (!error && v[2] < v[0])
            error = 4822, errorCol = 3;
        if (error)
        {
            SetCurrentCell(row, errorCol);
            if (pErrorNumber)
                *pErrorNumber = error;
            // A cell error brings its own text; the two order errors load their text by number.
            if (pErrorText)
                *pErrorText = errorText.IsEmpty() ? LexLoadString(static_cast<unsigned int>(error))
                                                  : errorText;
            return false;
        }
        rows.push_back(v);
    }
    std::vector<CSegment> before;
    pLine->GetSegmentData(before);
    pLine->DeleteAll();
    // All-zero rows are dropped only here, after the order checks have compared against them.
    for (const auto& v : rows)
        if (v != std::array<double, 4>{})
            pLine->Insert(CSegment(v[0], static_cast<float>(v[1]), v[2], static_cast<float>(v[3])));
    // Marked only when the segments changed: a table stored as it was, or
    // refused by the run gate, leaves the line as saved.
    std::vector<CSegment> after;
    pLine->GetSegmentData(after);
    if (after != before)
        pLine->SetDirty(true, true);
    return true;
}

bool CLimitGridCtrl::bCheckCell(unsigned long nRow, unsigned long nCol, const CellRanges& ranges,
                                int& nError, CString& text) const
{
    // Example name: column 4 takes column 3's header and column 4's row-1 text, which gives
    // something like "Stop Amplitude".
    const CGridModel& grid = Grid();
    // The cell's name: "Start" or "Stop" over it, then "Frequency" or
    // "Amplitude".
    const CString name =
        FromQString(grid.GetHeader(nCol % 2 ? nCol : nCol - 1) + u' ' + grid.GetValue(1, nCol));
    const bool bFreq = nCol % 2 == 1;
    // Frequencies start at 0 and amplitudes at minAmp. Default CellRanges leave each upper bound
    // at the largest double.
    return grid_number_check::bCheckCell(grid, nRow, nCol, name, bFreq ? 0.0 : ranges.minAmp,
                                         bFreq ? ranges.maxFreq : ranges.maxAmp, nError, text);
}

void CLimitGridCtrl::resizeEvent(QResizeEvent* pEvent)
{
    CGridView::resizeEvent(pEvent);
    // Integer division: a 403-pixel viewport gives four columns of 100, and the spare pixels are
    // dropped.
    const int width = viewport()->width() / 4;
    for (int col = 0; col < 4; ++col)
        setColumnWidth(col, width);
}
