// The grid model's row sorts: the order they give and how the reorder is
// told to the views.

#include "vistal/ui/common/GridModel.h"

#include <gtest/gtest.h>

#include <QPersistentModelIndex>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace
{
// A grid of one numeric and one text column; row i carries item i + 1 (as a
// pointer value) and the given cell texts.
struct Fixture
{
    explicit Fixture(const std::vector<std::pair<std::string, std::string>>& rows)
    {
        model.InsertCols(1, 2);
        CGridStyle numeric;
        numeric.bNumeric = true;
        model.SetColStyle(1, numeric);
        model.InsertRows(1, static_cast<unsigned long>(rows.size()));
        for (unsigned long r = 0; r < rows.size(); ++r)
        {
            model.SetValue(r + 1, 1, QString::fromStdString(rows[r].first));
            model.SetValue(r + 1, 2, QString::fromStdString(rows[r].second));
            model.SetItemDataPtr(r + 1, reinterpret_cast<void*>(r + 1));
        }
        QObject::connect(&model, &QAbstractItemModel::layoutChanged, [this] { ++nLayouts; });
        QObject::connect(&model, &QAbstractItemModel::rowsMoved, [this] { ++nMoves; });
    }

    // The items of the rows, top down.
    std::vector<std::uintptr_t> Items() const
    {
        std::vector<std::uintptr_t> items;
        for (unsigned long r = 1; r <= model.GetRowCount(); ++r)
            items.push_back(reinterpret_cast<std::uintptr_t>(model.GetItemDataPtr(r)));
        return items;
    }

    CGridModel model;
    int nLayouts = 0;
    int nMoves = 0;
};

// The rank of an item: its place in the given order.
auto RankIn(const std::vector<std::uintptr_t>& order)
{
    return [order](const void* item)
    {
        const auto it =
            std::find(order.begin(), order.end(), reinterpret_cast<std::uintptr_t>(item));
        return static_cast<std::size_t>(it - order.begin());
    };
}

TEST(GridModelSortTest, RowsSortByTheColumnThenByTheRankOfTheirItems)
{
    // Items 1 to 6: numbers, an empty cell and a text that is no number.
    const std::vector<std::pair<std::string, std::string>> rows = {
        {"5", "b"}, {"-1.5", "A"}, {"", "c"}, {"5", "a"}, {"x", "B"}, {"12", "a"}};
    const struct
    {
        const char* what;
        unsigned long nCol;
        bool bDescending;
        std::vector<std::uintptr_t> ranks; // the items in rank order
        std::vector<std::uintptr_t> expected;
    } cases[] = {
        {"numbers ascending, the empty and the text first, ties by rank",
         1,
         false,
         {6, 5, 4, 3, 2, 1},
         {5, 3, 2, 4, 1, 6}},
        {"numbers descending, ties by rank", 1, true, {1, 2, 3, 4, 5, 6}, {6, 1, 4, 2, 3, 5}},
        {"texts without case, ties by rank", 2, false, {6, 5, 4, 3, 2, 1}, {6, 4, 2, 5, 1, 3}},
        {"no column: the ranks alone", 0, false, {3, 1, 2, 6, 5, 4}, {3, 1, 2, 6, 5, 4}},
    };
    for (const auto& c : cases)
    {
        Fixture grid(rows);
        grid.model.SortRowsByColumnThenRank(c.nCol, c.bDescending, RankIn(c.ranks));
        EXPECT_EQ(grid.Items(), c.expected) << c.what;
    }
}

// Rows in order already are left alone; a reorder that moves one row is
// told as that row's move; any other as one new layout. A kept index stays
// on its row either way.
TEST(GridModelSortTest, AReorderIsToldAsTheLeastThatHappened)
{
    const struct
    {
        const char* what;
        std::vector<std::string> values; // items 1, 2, ... in present order
        std::vector<std::uintptr_t> expected;
        int nMoves, nLayouts;
    } cases[] = {
        {"in order", {"1", "2", "3", "4"}, {1, 2, 3, 4}, 0, 0},
        {"one row up", {"1", "2", "3", "0"}, {4, 1, 2, 3}, 1, 0},
        {"one row down", {"1", "9", "3", "4"}, {1, 3, 4, 2}, 1, 0},
        {"two neighbours swapped", {"1", "3", "2", "4"}, {1, 3, 2, 4}, 1, 0},
        {"two rows apart swapped", {"4", "2", "3", "1"}, {4, 2, 3, 1}, 0, 1},
    };
    for (const auto& c : cases)
    {
        std::vector<std::pair<std::string, std::string>> rows;
        for (const std::string& value : c.values)
            rows.emplace_back(value, "");
        Fixture grid(rows);
        const QPersistentModelIndex second = grid.model.index(1, 0);
        grid.model.SortRowsByColumnThenRank(1, false, [](const void*) { return std::size_t{0}; });
        EXPECT_EQ(grid.Items(), c.expected) << c.what;
        EXPECT_EQ(grid.nMoves, c.nMoves) << c.what;
        EXPECT_EQ(grid.nLayouts, c.nLayouts) << c.what;
        ASSERT_TRUE(second.isValid()) << c.what;
        EXPECT_EQ(grid.model.GetItemDataPtr(static_cast<unsigned long>(second.row()) + 1),
                  reinterpret_cast<void*>(2))
            << c.what;
    }
}

// Each row is found wherever the row found or moved before it stands: next
// to it, far from it, at either end, and after rows' values moved.
TEST(GridModelSortTest, EachRowIsFoundWhereverTheOneBeforeStood)
{
    constexpr unsigned long N = 300;
    std::vector<std::pair<std::string, std::string>> rows(N, {"1", ""});
    Fixture grid(rows);
    std::mt19937 random(5);
    std::uniform_int_distribution<unsigned long> anyRow(1, N);
    for (int step = 0; step < 400; ++step)
    {
        // Mostly a neighbour of the row found last, as a measurement goes
        // down the rows; now and then anywhere.
        const std::vector<std::uintptr_t> items = grid.Items();
        const unsigned long row = anyRow(random);
        const auto item = reinterpret_cast<const void*>(items[row - 1]);
        ASSERT_EQ(grid.model.FindRow(item), row) << "step " << step;
        if (row < N)
        {
            ASSERT_EQ(grid.model.FindRow(reinterpret_cast<const void*>(items[row])), row + 1);
        }
        if (step % 3 == 0)
            grid.model.MoveRowValues(anyRow(random), anyRow(random));
    }
    EXPECT_EQ(grid.model.FindRow(reinterpret_cast<const void*>(N + 1)), 0ul);
    EXPECT_EQ(grid.model.FindRow(nullptr), 0ul);
}
} // namespace

// A numeric cell's number, read fast for plain texts, is what the toolkit
// reads of every text; a text that is no number sorts first.
TEST(GridModelSortTest, CellNumbersAreReadAsTheToolkitReadsThem)
{
    const std::vector<std::string> texts = {"1.5",   "-20.25",
                                            "1e3",   "30.000001",
                                            "0",     "-0",
                                            "+3",    " 4",
                                            "4 ",    "1,5",
                                            "abc",   "1.5MHz",
                                            "1e400", "inf",
                                            "-nan",  ".5",
                                            "5.",    "",
                                            "1e-30", "2.5E+2",
                                            "0x10",  "12345678901234567890123456789012345678901"};
    Fixture grid({});
    grid.model.InsertRows(1, 1);
    for (const std::string& text : texts)
    {
        SCOPED_TRACE(text);
        const QString value = QString::fromStdString(text);
        grid.model.SetValue(1, 1, value);
        bool ok = false;
        const double expected = value.toDouble(&ok);
        const CGridModel::SortKey key = CGridModel::SortKeyOf(value, true);
        if (!ok)
        {
            EXPECT_EQ(grid.model.dGetNumber(1, 1), 0.0);
            EXPECT_EQ(key.number, -std::numeric_limits<double>::infinity());
        }
        else if (std::isnan(expected))
            EXPECT_TRUE(std::isnan(grid.model.dGetNumber(1, 1)));
        else
        {
            EXPECT_EQ(grid.model.dGetNumber(1, 1), expected);
            EXPECT_EQ(key.number, expected);
        }
    }
}
