// The editing grids typed into as a user types: the keys go to whichever
// widget has the focus at each key (the grid, or the cell editor a key
// opened), on a real X display. What was typed lands in the rows it was
// typed for: Enter that adds a row makes the new row's first cell current,
// Tab from the last cell of the last row never goes round onto a filled row,
// and Enter held down past the keyboard's repeat delay, typed through the X
// server, which repeats it as it does any key that stays down, is one Enter,
// also when the repeats come to a cell editor a click opened.

#include "lexicon/Lexicon.h"
#include "testsupport/FakeApplication.h"
#include "testsupport/GridRows.h"
#include "testsupport/QtTestSupport.h"
#include "testsupport/XInput.h"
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

#include <X11/keysym.h>

#include <functional>
#include <optional>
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

// The same, typed through the X server: "<EnterHeld>" holds Enter down for
// REPEATS of the server's repeats; "<EnterDown>", "<Repeats>" and
// "<EnterUp>" do that in steps, and "<Click:row:col>" clicks a cell between
// them; digits and "<Tab>" are typed.
constexpr int REPEATS = 6;
const KeysCase heldEnterCases[] = {
    {"corrections: Enter held on the last row",
     Corrections,
     1,
     {{"1", "2"}},
     1,
     2,
     "3 <EnterHeld> 4",
     {{"1", "3"}, {"4", ""}},
     2,
     1},
    {"limit: Enter held on the last row",
     Limit,
     2,
     {{"1", "2", "3", "4"}},
     2,
     4,
     "5 <EnterHeld> 6",
     {{"1", "2", "3", "5"}, {"6", "", "", ""}},
     3,
     1},
    {"limit margins: Enter held on the last row",
     Margins,
     1,
     {{"", "Class A", "0"}, {"", "Class B", "0"}},
     2,
     3,
     "6 <EnterHeld>",
     {{"", "Class A", "0"}, {"", "Class B", "6"}, {"", "", ""}},
     3,
     1},
    {"ambient: Enter held in the last column",
     Ambient,
     1,
     {{"1", "2", "3"}},
     1,
     3,
     "9 <EnterHeld> 4",
     {{"1", "2", "9"}, {"4", "", ""}},
     2,
     1},
    // Enter's press adds the row; its repeats come to the editor the click
    // opened, which keeps its text open until Tab takes it.
    {"corrections: the repeats of Enter in a cell editor opened by a click",
     Corrections,
     1,
     {{"1", "2"}, {"3", "4"}},
     2,
     2,
     "<EnterDown> <Click:1:1> <Repeats> <EnterUp> <Tab>",
     {{"1", "2"}, {"3", "4"}, {"", ""}},
     1,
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
    // window system delivers it, once the grid's window is active, as the
    // user types into the window in front.
    static void Type(CGridView& grid, const char* keys)
    {
        for (const QString& key : QString::fromUtf8(keys).split(u' ', Qt::SkipEmptyParts))
        {
            ASSERT_TRUE(ui_test::bActivateWindowOf(grid, ACTIVE_WAIT_MS));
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

    // Each key typed through the X server, taken in by the program before
    // the next.
    void TypeOnServer(CGridView& grid, const char* keys)
    {
        for (const QString& key : QString::fromUtf8(keys).split(u' ', Qt::SkipEmptyParts))
        {
            ASSERT_TRUE(ui_test::bActivateWindowOf(grid, ACTIVE_WAIT_MS));
            // The keys go to the grid or the cell editor it opened.
            QWidget* focus = QApplication::focusWidget();
            ASSERT_TRUE(focus == &grid || grid.isAncestorOf(focus))
                << "the focus is not in the grid before " << key.toStdString();
            const unsigned int pressesBefore = m_input->nKeyPressesSeen();
            if (key == u"<Tab>")
                m_input->Keys({XK_Tab});
            else if (key == u"<EnterHeld>" || key == u"<EnterDown>")
                m_input->KeyDown(XK_Return);
            else if (key.startsWith(u"<Click:"))
            {
                const QStringList at = key.chopped(1).split(u':');
                const QModelIndex cell = grid.Grid().index(at[1].toInt() - 1, at[2].toInt() - 1);
                ASSERT_TRUE(m_input->bClick(*grid.viewport(), grid.visualRect(cell).center()))
                    << "the grid was not shown at the cell";
            }
            else if (key != u"<Repeats>" && key != u"<EnterUp>")
                for (QChar digit : key)
                    m_input->Keys({XK_0 + static_cast<unsigned long>(digit.digitValue())});
            if (key == u"<EnterHeld>" || key == u"<Repeats>")
            {
                ASSERT_TRUE(m_input->bRepeated(REPEATS)) << "the X server sent no repeats";
            }
            if (key == u"<EnterHeld>" || key == u"<EnterUp>")
                m_input->KeyUp();
            ASSERT_TRUE(m_input->bSettle()) << "the program did not take in the input";
            if (key != u"<Repeats>" && key != u"<EnterUp>" && !key.startsWith(u"<Click:"))
            {
                ASSERT_GT(m_input->nKeyPressesSeen(), pressesBefore)
                    << "the X server gave " << key.toStdString() << " to another window";
            }
        }
    }

    // Puts the case's grid with its rows on a form with another field, types
    // into it with type and checks its rows and current cell once the user
    // has left it.
    void Check(const KeysCase& c, const std::function<void(CGridView&, const char*)>& type)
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
        if (c.startRow)
        {
            ASSERT_EQ(grid->GetCurrentRow(), c.startRow);
            ASSERT_EQ(grid->GetCurrentCol(), c.startCol);
        }

        type(*grid, c.keys);
        if (HasFatalFailure())
            return;
        // The last text typed is taken as the user leaves the grid.
        elsewhere->setFocus(Qt::MouseFocusReason);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !grid->pGetEditor(); }, ACTIVE_WAIT_MS));
        EXPECT_EQ(Read(*grid, c.firstRow), c.after);
        EXPECT_EQ(grid->GetCurrentRow(), c.endRow);
        EXPECT_EQ(grid->GetCurrentCol(), c.endCol);
    }

    CFakeApplication m_app;
    std::optional<XInput> m_input;
};

TEST_F(GridKeysOnDisplayTest, TypedValuesStayInTheRowsTheyWereTypedFor)
{
    for (const KeysCase& c : keysCases)
        Check(c, [](CGridView& grid, const char* keys) { Type(grid, keys); });
}

TEST_F(GridKeysOnDisplayTest, EnterHeldDownIsOneEnter)
{
    m_input.emplace(ui_test::pRealDisplay());
    ASSERT_TRUE(m_input->bReady()) << "the X test extension could not be reached";
    for (const KeysCase& c : heldEnterCases)
    {
        Check(c, [this](CGridView& grid, const char* keys) { TypeOnServer(grid, keys); });
        if (HasFatalFailure())
            return;
    }
}
} // namespace
