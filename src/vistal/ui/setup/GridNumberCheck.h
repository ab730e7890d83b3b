#pragma once
// The check of a grid cell that a table stores as a number when the table
// is left: the cell must hold a number (an empty cell reads 0) that is
// finite and within low..high, else the error number and its text name the
// cell: 4819 "%1 must be a number" or 11101 "%1 must be from %2 to %3" (the
// bounds shown in the user's locale).
//
// Stateless; user-interface thread.

#include "platform/String.h"

class CGridModel;

namespace grid_number_check
{
bool bCheckCell(const CGridModel& grid, unsigned long nRow, unsigned long nCol, const CString& name,
                double low, double high, int& nError, CString& text);
} // namespace grid_number_check
