// The editing grids typed into as a user types: the keys go to whichever
// widget has the focus at each key (the grid, or the cell editor a key
// opened), on a real X display. What was typed lands in the rows it was
// typed for: Enter that adds a row makes the new row's first cell current,
// and Tab from the last cell of the last row never goes round onto a
// filled row.

#include "lexicon/Lexicon.h"
#include "testsupport/FakeApplication.h"
#include "testsupport/GridRows.h"
#include "testsupport/QtTestSupport.h"
#include "vistal/ui/settings/LimitMarginGridCtrl.h"
#include "vistal/ui/setup/AmbientListGridCtrl.h"
#include "vistal/ui/setup/CorrectionsGridCtrl.h"
#include "vistal/ui/setup/LimitGridCtrl.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QLocale>
#include <QStringList>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

// Qt's X platform opens the session bus, and libdbus keeps the read buffer of
// its connection thread until the process exits; the leak check would report
// it for every run of this binary.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libdbus-1.so\n";
}

namespace
{
constexpr int ACTIVE_WAIT_MS = 60000;

using grid_rows::Read;
using grid_rows::Rows;

// A grid, the rows it holds before the keys (from its first data row), the
// cell current when typing starts (row 0: none, the grid has no rows), the
// keys ("<Tab>", "<Enter>", "<EnterDown>" and "<EnterUp>" for its press and
// release apart, "<Ins>" or text, blank between), the rows
// afterwards and the cell current then.
struct KeysCase
{
    const char* name;
    std::function<CGridView*(QWidget*)> make;
    unsigned long firstRow;
    Rows before;
    unsigned long startRow;
    unsigned long startCol;
    const char* keys;
    Rows after;
    unsigned long endRow;
    unsigned long endCol;
};

CGridView* Ambient(QWidget* parent)
{
    return new CAmbientListGridCtrl(parent);
}
CGridView* Limit(QWidget* parent)
{
    return new CLimitGridCtrl(parent);
}
CGridView* Corrections(QWidget* parent)
{
    return new CCorrectionsGridCtrl(parent);
}
CGridView* Margins(QWidget* parent)
{
    return new CLimitMarginGridCtrl(parent);
}

const KeysCase keysCases[] = {
    {"a new ambient list typed at speed",
     Ambient,
     1,
     {},
     0,
     0,
     "<Ins> 48 <Tab> 0.1 <Tab> 80 <Enter> 100 <Tab> 0.05 <Tab> 30 <Tab>",
     {{"48", "0.1", "80"}, {"100", "0.05", "30"}},
     2,
     3},
    // A quick typist's next key goes down before Enter comes up.
    {"ambient typed with Enter still held",
     Ambient,
     1,
     {},
     0,
     0,
     "<Ins> 48 <Tab> 0.1 <Tab> 80 <EnterDown> 100 <EnterUp> <Tab> 0.05 <Tab> 30 <EnterDown> "
     "<EnterUp>",
     {{"48", "0.1", "80"}, {"100", "0.05", "30"}, {"", "", ""}},
     3,
     1},
    {"ambient: Tab on the last cell stays, Enter there starts a row",
     Ambient,
     1,
     {{"1", "2", "3"}, {"4", "5", "6"}},
     2,
     3,
     "<Tab> <Tab> <Enter> 7",
     {{"1", "2", "3"}, {"4", "5", "6"}, {"7", "", ""}},
     3,
     1},
    {"ambient: Enter before the last column adds no row",
     Ambient,
     1,
     {{"1", "2", "3"}},
     1,
     1,
     "9 <Enter>",
     {{"9", "2", "3"}},
     1,
     1},
    {"limit lines typed row after row",
     Limit,
     2,
     {},
     2,
     1,
     "12 <Tab> 40 <Tab> 30 <Tab> 50 <Enter> 30 <Tab> 50 <Tab> 100 <Tab> 60 <Enter> 1",
     {{"12", "40", "30", "50"}, {"30", "50", "100", "60"}, {"1", "", "", ""}},
     4,
     1},
    {"limit typed with Enter still held",
     Limit,
     2,
     {},
     2,
     1,
     "12 <Tab> 40 <Tab> 30 <Tab> 50 <EnterDown> 7 <EnterUp>",
     {{"12", "40", "30", "50"}, {"7", "", "", ""}},
     3,
     1},
    {"limit: Tab from the last cell appends a row",
     Limit,
     2,
     {{"1", "2", "3", "4"}},
     2,
     4,
     "5 <Tab> 6",
     {{"1", "2", "3", "5"}, {"6", "", "", ""}},
     3,
     1},
    // Enter goes down the margin column, also held; on the last row it adds
    // a row and starts at its first cell.
    {"limit margins typed down their column",
     Margins,
     1,
     {{"", "Class A", "0"}, {"", "Class B", "0"}},
     1,
     3,
     "6 <EnterDown> 4 <EnterUp> <Enter>",
     {{"", "Class A", "6"}, {"", "Class B", "4"}, {"", "", ""}},
     3,
     1},
    {"corrections typed row after row",
     Corrections,
     1,
     {},
     1,
     1,
     "1 <Tab> 2 <Tab> 3 <Tab> 4 <Enter> 5",
     {{"1", "2"}, {"3", "4"}, {"5", ""}},
     3,
     1},
    {"corrections: Enter above the last row keeps the column",
     Corrections,
     1,
     {{"1", "2"}, {"3", "4"}},
     1,
     2,
     "7 <Enter> 8",
     {{"1", "7"}, {"3", "8"}},
     2,
     2},
};

class GridKeysOnDisplayTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(LexSetLanguage("ENU")); }

    void SetUp() override
    {
        if (!ui_test::pRealDisplay())
            GTEST_SKIP() << "no X display for real input (scripts/test starts one)";
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }

    // Each key goes where the window's focus is at that moment, as the
    // window system delivers it.
    static void Type(const char* keys)
    {
        for (const QString& key : QString::fromUtf8(keys).split(u' ', Qt::SkipEmptyParts))
        {
            if (key == u"<Tab>")
                QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Tab);
            else if (key == u"<Enter>")
                QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Return);
            else if (key == u"<EnterDown>")
                QTest::keyPress(static_cast<QWidget*>(nullptr), Qt::Key_Return);
            else if (key == u"<EnterUp>")
                QTest::keyRelease(static_cast<QWidget*>(nullptr), Qt::Key_Return);
            else if (key == u"<Ins>")
                QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Insert);
            else
                QTest::keyClicks(static_cast<QWidget*>(nullptr), key);
            QApplication::processEvents();
        }
    }

    CFakeApplication m_app;
};

TEST_F(GridKeysOnDisplayTest, TypedValuesStayInTheRowsTheyWereTypedFor)
{
    for (const KeysCase& c : keysCases)
    {
        SCOPED_TRACE(c.name);
        QWidget form;
        form.resize(600, 300);
        auto* layout = new QVBoxLayout(&form);
        CGridView* grid = c.make(&form);
        layout->addWidget(grid);
        auto* elsewhere = new QLineEdit(&form);
        layout->addWidget(elsewhere);
        for (unsigned long r = 0; r < c.before.size(); ++r)
        {
            while (grid->Grid().GetRowCount() < c.firstRow + r)
                grid->AppendRow();
            for (unsigned long col = 0; col < c.before[r].size(); ++col)
                grid->Grid().SetValue(c.firstRow + r, col + 1,
                                      QString::fromStdString(c.before[r][col]));
        }
        if (c.startRow)
            grid->SetCurrentCell(c.startRow, c.startCol);
        form.show();
        form.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form, ACTIVE_WAIT_MS));
        grid->setFocus(Qt::OtherFocusReason);
        ASSERT_TRUE(QTest::qWaitFor([&] { return grid->hasFocus(); }, ACTIVE_WAIT_MS));

        Type(c.keys);
        // The last text typed is taken as the user leaves the grid.
        elsewhere->setFocus(Qt::MouseFocusReason);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !grid->pGetEditor(); }, ACTIVE_WAIT_MS));
        EXPECT_EQ(Read(*grid, c.firstRow), c.after);
        EXPECT_EQ(grid->GetCurrentRow(), c.endRow);
        EXPECT_EQ(grid->GetCurrentCol(), c.endCol);
    }
}
} // namespace
