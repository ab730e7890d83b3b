// The grid's headers keep what they measured of their labels; the size they
// ask for is still the one the toolkit measures, whatever changed.

#include "vistal/ui/common/GridModel.h"
#include "vistal/ui/common/GridView.h"

#include <QFont>
#include <QHeaderView>
#include <gtest/gtest.h>

#include <functional>

namespace
{
// The size the toolkit's own header asks for, over the same model, font and
// sort indicator.
QSize ToolkitHint(const QHeaderView& header)
{
    QHeaderView plain(header.orientation());
    plain.setModel(header.model());
    plain.setFont(header.font());
    plain.setSortIndicatorShown(header.isSortIndicatorShown());
    return plain.sizeHint();
}

TEST(GridHeaderTest, HeadersAskForTheSizeTheToolkitMeasures)
{
    const struct
    {
        const char* what;
        std::function<void(CGridView&)> change;
    } steps[] = {
        {"nine rows", [](CGridView& g) { g.Grid().InsertRows(1, 9); }},
        {"ten rows", [](CGridView& g) { g.Grid().InsertRows(1, 1); }},
        {"a thousand rows", [](CGridView& g) { g.Grid().InsertRows(1, 990); }},
        {"back to nine", [](CGridView& g) { g.Grid().RemoveRows(10, 1000); }},
        {"a header row", [](CGridView& g) { g.Grid().SetHeaderRows(1); }},
        {"a longer column header",
         [](CGridView& g) { g.Grid().SetHeader(2, "Frequency\nMHz and more"); }},
        {"a shorter one again", [](CGridView& g) { g.Grid().SetHeader(2, "F"); }},
        {"a larger font",
         [](CGridView& g)
         {
             QFont font = g.font();
             font.setPointSizeF(font.pointSizeF() * 2);
             g.setFont(font);
         }},
        // The toolkit measures again once the columns change.
        {"a sort indicator and a column more",
         [](CGridView& g)
         {
             g.horizontalHeader()->setSortIndicatorShown(true);
             g.Grid().InsertCols(4, 1);
         }},
    };
    // Shown: a hidden header does not hear of a change of font.
    CGridView grid;
    grid.show();
    grid.Grid().InsertCols(1, 3);
    grid.Grid().SetHeader(1, "A");
    for (const auto& step : steps)
    {
        SCOPED_TRACE(step.what);
        // Each header has measured (and kept) its labels before the change.
        static_cast<void>(grid.verticalHeader()->sizeHint());
        static_cast<void>(grid.horizontalHeader()->sizeHint());
        step.change(grid);
        EXPECT_EQ(grid.verticalHeader()->sizeHint(), ToolkitHint(*grid.verticalHeader()));
        EXPECT_EQ(grid.horizontalHeader()->sizeHint(), ToolkitHint(*grid.horizontalHeader()));
    }
}
} // namespace
