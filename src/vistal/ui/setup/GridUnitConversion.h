#pragma once
// Unit changes of the numbers an editing grid shows: the property views that
// let the user pick the frequency or amplitude unit of their grid convert
// the cells in place (the model changes only when the view is stored).
// Converted cells are written with the grid's frequency (13) or amplitude (7)
// significant digits. Both run under one redraw lock.
// User-interface thread only.

#include "units/Units.h"

#include <initializer_list>

class CGridView;

// Converts every frequency cell of the columns, from data row nFirstRow to
// the last, that reads as a number other than 0 (an empty cell reads 0);
// a result that is the no-frequency mark leaves the cell as it was.
void ConvertFreqCells(CGridView& grid, unsigned long nFirstRow, std::initializer_list<int> cols,
                      FREQUNITS from, FREQUNITS to);

// Converts the amplitude cells of column nCol and, where that cell holds a
// value, of nPairedCol (0 for none), from data row nFirstRow to the last:
// a cell that holds any text (0 included) is converted; a result that is the
// no-value mark leaves the cell as it was.
void ConvertAmpCells(CGridView& grid, unsigned long nFirstRow, int nCol, int nPairedCol,
                     AMPUNITS from, AMPUNITS to);
