/*
 * Converts grid cells in place from one unit to another, row by row from the first data row given
 * to the last. A single redraw lock is held for the whole pass.
 */
#include "vistal/ui/setup/GridUnitConversion.h"

#include "units/NoValueMarks.h"
#include "vistal/ui/common/GridView.h"

void ConvertFreqCells(CGridView& grid, unsigned long nFirstRow, std::initializer_list<int> cols,
                      FREQUNITS from, FREQUNITS to)
{
    CGridView::RedrawLock lock(grid);
    CGridModel& model = grid.Grid();
    for (unsigned long row = nFirstRow; row <= model.GetRowCount(); ++row)
        for (const int col : cols)
        {
            const auto c = static_cast<unsigned long>(col);
            const double value = model.dGetNumber(row, c);
            // Zero is skipped, and an empty cell also reads as zero, so empty cells stay empty.
            if (value == 0.0)
                continue;
            const double converted = UnitsConvertFreq(value, from, to);
            if (converted != NOFREQ)
                model.SetNumber(row, c, converted, CGridModel::FREQ_DIGITS);
        }
}

void ConvertAmpCells(CGridView& grid, unsigned long nFirstRow, int nCol, int nPairedCol,
                     AMPUNITS from, AMPUNITS to)
{
    CGridView::RedrawLock lock(grid);
    CGridModel& model = grid.Grid();
    auto convert = [&](unsigned long row, unsigned long col)
    {
        // The amplitude goes through float, so a converted cell keeps only float precision.
        const float converted =
            UnitsConvertAmp(static_cast<float>(model.dGetNumber(row, col)), from, to);
        if (converted != NOVAL)
            model.SetNumber(row, col, converted, CGridModel::AMP_DIGITS);
    };
    for (unsigned long row = nFirstRow; row <= model.GetRowCount(); ++row)
    {
        // When the cell in nCol is empty, the whole row is skipped, including a paired cell that
        // holds text.
        if (model.GetValue(row, static_cast<unsigned long>(nCol)).isEmpty())
            continue;
        convert(row, static_cast<unsigned long>(nCol));
        if (nPairedCol > 0 &&
            !model.GetValue(row, static_cast<unsigned long>(nPairedCol)).isEmpty())
            convert(row, static_cast<unsigned long>(nPairedCol));
    }
}
