#pragma once
// The value texts of a grid's data rows, for tests that compare what a grid
// holds with a table of expected rows.

#include "vistal/ui/common/GridView.h"

#include <string>
#include <vector>

namespace grid_rows
{
using Rows = std::vector<std::vector<std::string>>;

// The value texts of data rows nFirst to the last.
inline Rows Read(const CGridView& grid, unsigned long nFirst)
{
    Rows rows;
    for (unsigned long r = nFirst; r <= grid.Grid().GetRowCount(); ++r)
    {
        rows.emplace_back();
        for (unsigned long c = 1; c <= grid.Grid().GetColCount(); ++c)
            rows.back().push_back(grid.Grid().GetValue(r, c).toStdString());
    }
    return rows;
}
} // namespace grid_rows
