// A column filled out wider than its own width keeps the filled width only
// while the columns stay as they are: any insertion, removal or move gives
// it its own width back, and so does filling another column.

#include "vistal/ui/common/GridView.h"

#include <QHeaderView>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{
constexpr int OWN = 80;
constexpr int FILLED = 500;

// The columns' widths, in grid order.
std::vector<int> Widths(const CGridView& grid)
{
    std::vector<int> widths;
    for (unsigned long col = 1; col <= grid.Grid().GetColCount(); ++col)
        widths.push_back(grid.columnWidth(static_cast<int>(col - 1)));
    return widths;
}

TEST(GridFillTest, AFilledColumnGetsItsOwnWidthBackWhenTheColumnsChange)
{
    struct Case
    {
        const char* what;
        std::function<void(CGridView&)> change;
        std::vector<int> widths;
    };
    const int added = CGridView().horizontalHeader()->defaultSectionSize();
    const Case cases[] = {
        {"unchanged", [](CGridView&) {}, {OWN, OWN, FILLED}},
        {"filled again", [](CGridView& g) { g.FillColumn(3, FILLED + 1); }, {OWN, OWN, FILLED + 1}},
        {"another filled", [](CGridView& g) { g.FillColumn(2, FILLED); }, {OWN, FILLED, OWN}},
        {"a column added after it",
         [](CGridView& g) { g.Grid().InsertCols(4, 1); },
         {OWN, OWN, OWN, added}},
        {"a column put in before it",
         [](CGridView& g) { g.Grid().InsertCols(1, 1); },
         {added, OWN, OWN, OWN}},
        {"moved to the front", [](CGridView& g) { g.Grid().MoveCol(3, 1); }, {OWN, OWN, OWN}},
        {"another removed", [](CGridView& g) { g.Grid().RemoveCols(1, 1); }, {OWN, OWN}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        CGridView grid;
        grid.Grid().InsertCols(1, 3);
        for (int col = 0; col < 3; ++col)
            grid.setColumnWidth(col, OWN);
        grid.FillColumn(3, FILLED - 1);
        grid.FillColumn(3, FILLED);
        c.change(grid);
        EXPECT_EQ(Widths(grid), c.widths);
    }
}
} // namespace
