/*
 * Tests the limit margin grid as a widget of its own, loaded from and stored to a graph settings
 * process over the fixture's session. It checks the grid's three columns and which cells can be
 * edited. It checks how ExchangeMargins loads shown lines and margins into rows and writes edits
 * back. It also checks that loading when the test has no limit lines leaves the rows as they were.
 * Each table case sets up a process, loads, edits, adds a nameless row with Tab, stores and
 * compares the settings.
 */
#include "vistal_graphsettings/GraphSettingsFixture.h"

#include "support/LimitMargin.h"
#include "vistal/ui/settings/LimitMarginGridCtrl.h"

#include <QApplication>
#include <QKeyEvent>

#include <map>
#include <string>
#include <vector>

namespace
{
using Grid = CLimitMarginGridCtrl;

// A cell edit of a row: the check box and the margin text as the grid keeps them.
struct Edit
{
    // Data rows are 1-based, as GetValue and SetValue take them.
    unsigned long row;
    const char* show;
    const char* margin;
};

struct Case
{
    const char* what;
    // Passed to SetInteractive; in the third case this makes loaded margins "0" and keeps a record
    // for every line.
    bool interactive;
    std::vector<CString> shown;               // the settings' Limit Lines
    std::map<std::string, int> recorded;      // the settings' margins
    // One text per grid row, in row order.
    std::vector<std::string> loadedMargins;   // column 3 after loading
    std::vector<Edit> edits;                  // then made in the grid
    std::vector<CString> storedShown;         // Limit Lines after storing
    std::map<std::string, int> storedMargins; // margin records after storing
};

// Maps each margin record's name to its margin and expects every record to be marked used; a
// repeated name keeps the last value.
std::map<std::string, int> Margins(CGraphSettings& settings)
{
    std::vector<CLimitMargin> margins;
    settings.GetLimitMargin(margins);
    std::map<std::string, int> byName;
    for (const CLimitMargin& margin : margins)
    {
        EXPECT_TRUE(margin.bGetUsed()) << margin.sGetName();
        byName[margin.sGetName().c_str()] = margin.nGetMargin();
    }
    return byName;
}
} // namespace

class LimitMarginGridTest : public GraphSettingsFixture
{
protected:
    void SetUp() override
    {
        GraphSettingsFixture::SetUp();
        // The grid is shown and events are processed so that its column widths follow the 300-wide
        // viewport.
        m_pGrid = std::make_unique<Grid>();
        m_pGrid->resize(300, 200);
        m_pGrid->show();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        // The grid goes before the fixture clears the session that it loaded from.
        m_pGrid.reset();
        GraphSettingsFixture::TearDown();
    }

    std::unique_ptr<Grid> m_pGrid;
};

TEST_F(LimitMarginGridTest, LayoutAndWhatCanBeEdited)
{
    const CGridModel& grid = m_pGrid->Grid();
    EXPECT_EQ(grid.GetColCount(), 3u);
    EXPECT_EQ(grid.GetRowCount(), 0u);
    EXPECT_EQ(grid.GetHeader(Grid::COL_SHOW), "Show");
    EXPECT_EQ(grid.GetHeader(Grid::COL_NAME), "Limit Line");
    EXPECT_EQ(grid.GetHeader(Grid::COL_MARGIN), "Margin");
    EXPECT_EQ(m_pGrid->columnWidth(0), 50);
    EXPECT_EQ(m_pGrid->columnWidth(2), 60);
    // The name column takes what the fixed columns leave: viewport width − 50 − 60.
    EXPECT_EQ(m_pGrid->columnWidth(1), m_pGrid->viewport()->width() - 110);

    m_pGrid->ExchangeMargins(&m_process, false);
    ASSERT_EQ(grid.GetRowCount(), 2u);
    EXPECT_EQ(grid.GetValue(1, Grid::COL_NAME), "Class B");
    EXPECT_EQ(grid.GetValue(2, Grid::COL_NAME), "Class A");
    const std::pair<unsigned long, Qt::ItemFlag> flags[] = {
        {Grid::COL_SHOW, Qt::ItemIsUserCheckable}, {Grid::COL_MARGIN, Qt::ItemIsEditable}};
    // Column ids are 1-based while model indexes are 0-based, hence col − 1; model row 0 is data
    // row 1.
    for (const auto& [col, flag] : flags)
        EXPECT_TRUE(grid.flags(grid.index(0, static_cast<int>(col - 1))) & flag) << col;
    EXPECT_FALSE(grid.flags(grid.index(0, 1)) & Qt::ItemIsEditable);
    // A click's toggle reaches the cell as 1 or 0.
    m_pGrid->Grid().setData(grid.index(0, 0), Qt::Checked, Qt::CheckStateRole);
    EXPECT_EQ(grid.GetValue(1, Grid::COL_SHOW), "1");
    m_pGrid->Grid().setData(grid.index(0, 0), Qt::Unchecked, Qt::CheckStateRole);
    EXPECT_EQ(grid.GetValue(1, Grid::COL_SHOW), "0");
    // The margin cell takes signed integers only.
    const CGridControl* control = m_pGrid->pGetControl(Grid::NUMERIC_CONTROL);
    ASSERT_NE(control, nullptr);
    EXPECT_TRUE(control->ValidateString("-12"));
    EXPECT_FALSE(control->ValidateString("1.5"));
    // On leaving, the whole number must fit the margin's int.
    EXPECT_TRUE(control->OnValidate("-12"));
    // The text passes as digits, but 99999999999 exceeds the int maximum of 2147483647, so leaving
    // the cell refuses it.
    EXPECT_FALSE(control->OnValidate("99999999999"));
}

TEST_F(LimitMarginGridTest, LoadsAndStoresMarginsAndShownLines)
{
    // Case 1: Class B has no record, so it loads its own −6, and Class A loads its recorded −10;
    // unchecking row 1 drops Class B from both the shown lines and the margins. Case 2: only Class
    // B is shown, yet both lines load; its checked empty margin stores 0.
    const Case cases[] = {
        {"a line without a recorded margin shows its own and loses it when unchecked",
         false,
         {"Class B", "Class A"},
         {{"Class A", -10}},
         {"-6", "-10"},
         {{1, "0", "-6"}},
         {"Class A"},
         {{"Class A", -10}}},
        {"a checked empty margin stores 0",
         false,
         {"Class B"},
         {},
         {"-6", "-3"},
         {{1, "1", ""}},
         {"Class B"},
         {{"Class B", 0}}},
        {"interactive settings keep a margin for every line",
         true,
         {"Class B", "Class A"},
         {},
         {"0", "0"},
         {{2, "0", "4"}},
         {"Class B"},
         {{"Class B", 0}, {"Class A", 4}}},
    };
    for (const Case& c : cases)
    {
        CGraphSettingsProcess process;
        process.SetInteractive(c.interactive);
        CGraphSettings& settings = process.GetGraphSettings();
        settings.m_LimitLines.assign(c.shown.begin(), c.shown.end());
        // Cleared first, so only the case's own records exist before loading.
        settings.RemoveAllMargins();
        for (const auto& [name, margin] : c.recorded)
            settings.SetMargin(name.c_str(), margin);

        ASSERT_TRUE(m_pGrid->ExchangeMargins(&process, false)) << c.what;
        CGridModel& grid = m_pGrid->Grid();
        ASSERT_EQ(grid.GetRowCount(), c.loadedMargins.size()) << c.what;
        for (unsigned long row = 1; row <= grid.GetRowCount(); ++row)
            EXPECT_EQ(grid.GetValue(row, Grid::COL_MARGIN).toStdString(), c.loadedMargins[row - 1])
                << c.what << row;
        for (const Edit& edit : c.edits)
        {
            grid.SetValue(edit.row, Grid::COL_SHOW, edit.show);
            grid.SetValue(edit.row, Grid::COL_MARGIN, edit.margin);
        }
        // A row that Tab adds at the last cell carries no limit line.
        m_pGrid->SetCurrentCell(grid.GetRowCount(), Grid::COL_MARGIN);
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        QApplication::sendEvent(m_pGrid.get(), &tab);
        ASSERT_EQ(grid.GetRowCount(), c.loadedMargins.size() + 1) << c.what;
        grid.SetValue(grid.GetRowCount(), Grid::COL_SHOW, "1");
        grid.SetValue(grid.GetRowCount(), Grid::COL_MARGIN, "7");

        ASSERT_TRUE(m_pGrid->ExchangeMargins(&process, true)) << c.what;
        EXPECT_EQ(std::vector<CString>(settings.m_LimitLines.begin(), settings.m_LimitLines.end()),
                  c.storedShown)
            << c.what;
        EXPECT_EQ(Margins(settings), c.storedMargins) << c.what;
    }
}

TEST_F(LimitMarginGridTest, ATestWithoutLimitLinesLeavesTheGridAsItWas)
{
    // The first load gives one row per limit line of the session.
    m_pGrid->ExchangeMargins(&m_process, false);
    ASSERT_EQ(m_pGrid->Grid().GetRowCount(), 2u);
    ASSERT_TRUE(m_pSession->bDeleteLimitLine("Class B"));
    ASSERT_TRUE(m_pSession->bDeleteLimitLine("Class A"));
    // The grid is left with one row and the session with no limit lines; the second load must not
    // touch it.
    m_pGrid->Grid().RemoveRows(2, 2);
    m_pGrid->ExchangeMargins(&m_process, false);
    ASSERT_EQ(m_pGrid->Grid().GetRowCount(), 1u);
    EXPECT_EQ(m_pGrid->Grid().GetValue(1, Grid::COL_NAME), "Class B");
}
