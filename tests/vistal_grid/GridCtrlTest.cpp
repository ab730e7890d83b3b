/*
 * Tests the limit, corrections and limit margin grids hosted on a plain form. For the limit grid
 * it covers the sub-header row and loading and storing segments with order checks. For the
 * corrections grid it covers unit conversion, dropping all-zero rows and pasting copied signals.
 * It also covers key and mouse handling the grids share: Tab, Enter and Help appending rows,
 * Insert and Delete, a click opening a cell, and a held Enter acting once. Keys and clicks are
 * built as events and sent straight to the widget. Cells are read back as text through
 * grid_rows::Read.
 */
#include "vistal/ui/settings/LimitMarginGridCtrl.h"
#include "vistal/ui/setup/CorrectionsGridCtrl.h"
#include "vistal/ui/setup/LimitGridCtrl.h"

#include "lexicon/Lexicon.h"
#include "ordovan/Signal.h"
#include "support/AmpCorrection.h"
#include "support/FreqAmp.h"
#include "support/LimitLine.h"
#include "support/Segment.h"
#include "testsupport/FakeApplication.h"
#include "testsupport/GridRows.h"
#include "toolwell/AppAccess.h"
#include "units/NoValueMarks.h"
#include "units/Units.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
using grid_rows::Read;
using grid_rows::Rows;

// Enter as the X keyboard sends it (its key code, a time), pressed or
// released, marked as a repeat or not.
void KeyboardEnter(QWidget& widget, QEvent::Type type, quint64 time, bool bRepeat)
{
    // The native key code and timestamp let a release and a press share one time, as a held key's
    // repeat pairs do.
    constexpr quint32 ENTER_KEY_CODE = 36;
    QKeyEvent key(type, Qt::Key_Return, Qt::NoModifier, ENTER_KEY_CODE, 0, 0, QString(), bRepeat);
    key.setTimestamp(time);
    QApplication::sendEvent(&widget, &key);
}

// Sends a press and then a release, with no native code or timestamp.
void Key(QWidget& widget, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(&widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers);
    QApplication::sendEvent(&widget, &release);
}

// Writes the rows as value texts from data row nFirst on, adding rows as
// needed.
void Fill(CGridView& grid, unsigned long nFirst, const Rows& rows)
{
    // Rows and columns are 1-based; for example, Fill(grid, 2, three rows) on a two-row limit grid
    // writes row 2 and appends rows 3 and 4.
    for (unsigned long r = 0; r < rows.size(); ++r)
    {
        while (grid.Grid().GetRowCount() < nFirst + r)
            grid.AppendRow();
        for (unsigned long c = 0; c < rows[r].size(); ++c)
            grid.Grid().SetValue(nFirst + r, c + 1, QString::fromStdString(rows[r][c]));
    }
}

// A plain form hosting a grid, as the property views do.
class GridCtrlTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(LexSetLanguage("ENU")); }
    void SetUp() override
    {
        // US English formats numbers with "."; TearDown puts back the C locale.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        m_form.resize(500, 300);
        // The layout is owned by the form; Host adds each grid to it.
        new QVBoxLayout(&m_form);
        m_form.show();
    }
    void TearDown() override
    {
        // Empties the copy buffer that the paste test filled.
        ClearCopyBuffer();
        QLocale::setDefault(QLocale::c());
    }

    template <class T> T& Host()
    {
        // The grid is parented to the form and freed with it.
        auto* grid = new T(&m_form);
        m_form.layout()->addWidget(grid);
        return *grid;
    }

    CFakeApplication m_app;
    QWidget m_form;
};

// Flattens each segment to start frequency, start amplitude, stop frequency, stop amplitude.
std::vector<std::vector<double>> Segments(const CLimitLine& line)
{
    std::vector<CSegment> segments;
    line.GetSegmentData(segments);
    std::vector<std::vector<double>> out;
    for (const CSegment& s : segments)
        out.push_back({s.dGetStartFreq(), s.fGetStartAmp(), s.dGetStopFreq(), s.fGetStopAmp()});
    return out;
}

TEST_F(GridCtrlTest, LimitGridShowsStartAndStopOverFrequencyAndAmplitude)
{
    auto& grid = Host<CLimitGridCtrl>();
    CGridModel& model = grid.Grid();
    // Row 1 is a sub-header naming the column kinds and row 2 an empty data row; model row 0 has a
    // blank vertical header and cannot be edited.
    EXPECT_EQ(model.GetRowCount(), 2u);
    EXPECT_EQ(model.GetHeader(1).toStdString(), "Start");
    EXPECT_EQ(model.GetHeader(3).toStdString(), "Stop");
    EXPECT_EQ(Read(grid, 1)[0],
              (std::vector<std::string>{"Frequency", "Amplitude", "Frequency", "Amplitude"}));
    EXPECT_EQ(model.headerData(0, Qt::Vertical, Qt::DisplayRole).toString().toStdString(), "");
    EXPECT_EQ(model.headerData(1, Qt::Vertical, Qt::DisplayRole).toInt(), 1);
    EXPECT_FALSE(model.flags(model.index(0, 0)) & Qt::ItemIsEditable);
    EXPECT_TRUE(model.flags(model.index(1, 0)) & Qt::ItemIsEditable);
}

TEST_F(GridCtrlTest, LimitGridLoadReplacesTheRows)
{
    auto& grid = Host<CLimitGridCtrl>();
    // Leftover rows, including the one-cell "9" row, are all replaced on loading; an empty line
    // leaves one blank row.
    Fill(grid, 2, {{"1", "2", "3", "4"}, {"5", "6", "7", "8"}, {"9"}});
    CLimitLine line("L", "L", INTERPOLATION_LINEAR, INTERPOLATION_LOG, FREQ_MHZ, AMP_DBUV, 0);
    ASSERT_TRUE(grid.ExchangeSegments(&line, false));
    EXPECT_EQ(Read(grid, 2), (Rows{{"", "", "", ""}}));

    line.Insert(CSegment(230.0, 47.0f, 1000.0, 47.0f));
    // Inserted out of order, the segments load sorted by start frequency with a blank row after
    // them; 230.0 shows "230" while 30.123456789 keeps every digit.
    line.Insert(CSegment(30.123456789, 40.5f, 230.0, 40.0f));
    ASSERT_TRUE(grid.ExchangeSegments(&line, false));
    EXPECT_EQ(Read(grid, 2), (Rows{{"30.123456789", "40.5", "230", "40"},
                                   {"230", "47", "1000", "47"},
                                   {"", "", "", ""}}));
}

TEST_F(GridCtrlTest, LimitGridStoreChecksTheOrderOfTheRows)
{
    const std::vector<std::vector<double>> before{{1, 2, 3, 4}};
    const struct
    {
        const char* name;
        Rows rows;
        // A lexicon string id, 0 for success; row and col give the cell that must be current after
        // a failure.
        int error;
        unsigned long row, col;
        std::vector<std::vector<double>> stored;
    } cases[] = {
        {"start below previous stop",
         {{"30", "40", "230", "40"}, {"200", "47", "1000", "47"}},
         4821,
         3,
         1,
         before},
        {"stop below start", {{"230", "40", "30", "40"}}, 4822, 2, 3, before},
        {"empty stop", {{"30", "40", "", ""}}, 4822, 2, 3, before},
        {"contiguous and zero width",
         {{"30", "40", "230", "40"}, {"230", "47", "1000", "47"}, {"1000", "50", "1000", "50"}},
         0,
         0,
         0,
         {{30, 40, 230, 40}, {230, 47, 1000, 47}, {1000, 50, 1000, 50}}},
        {"after an empty row compared with 0, stored ordered",
         {{"300", "40", "1000", "40"},
          {"", "", "", ""},
          {"0", "0", "0", "0"},
          {"30", "50", "230", "50"}},
         0,
         0,
         0,
         {{30, 50, 230, 50}, {300, 40, 1000, 40}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CLimitGridCtrl grid(&m_form);
        CLimitLine line("L", "L", INTERPOLATION_LINEAR, INTERPOLATION_LOG, FREQ_MHZ, AMP_DBUV, 0);
        line.Insert(CSegment(1, 2, 3, 4));
        Fill(grid, 2, c.rows);
        int error = 0;
        CString text;
        // The store succeeds exactly when no error is expected.
        EXPECT_EQ(grid.ExchangeSegments(&line, true, &error, &text), c.error == 0);
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(Segments(line), c.stored);
        if (c.error)
        {
            EXPECT_EQ(text, LexLoadString(static_cast<unsigned int>(c.error)));
            EXPECT_EQ(grid.GetCurrentRow(), c.row);
            EXPECT_EQ(grid.GetCurrentCol(), c.col);
        }
    }
}

TEST_F(GridCtrlTest, LimitGridMessagesAreTheSystemsTexts)
{
    // With ENU set, ids 4821 and 4822 give these texts.
    EXPECT_EQ(LexLoadString(4821),
              CString("Start Frequency must be greater than or equal to the Stop Frequency of the "
                      "previous segment"));
    EXPECT_EQ(LexLoadString(4822),
              CString("Stop Frequency must be greater than or equal to the Start Frequency"));
}

TEST_F(GridCtrlTest, CorrectionsGridLoadsAndStoresInTheTablesUnit)
{
    auto& grid = Host<CCorrectionsGridCtrl>();
    CAmpCorrection table;
    // The table is in MHz while points are stored in Hz: 150000 Hz shows as "0.15" and 30000000 Hz
    // as "30", sorted ascending.
    table.SetFreqUnits(FREQ_MHZ);
    Fill(grid, 1, {{"1", "2"}, {"3", "4"}});
    ASSERT_TRUE(grid.ExchangeCorrections(&table, false));
    EXPECT_EQ(Read(grid, 1), (Rows{{"", ""}}));

    table.Insert(CFreqAmp(30000000.0, 1.5f));
    table.Insert(CFreqAmp(150000.0, -2.25f));
    ASSERT_TRUE(grid.ExchangeCorrections(&table, false));
    EXPECT_EQ(Read(grid, 1), (Rows{{"0.15", "-2.25"}, {"30", "1.5"}, {"", ""}}));
    // The shown text has six decimals, while the value text is the shortest form.
    EXPECT_EQ(grid.Grid().GetShownText(2, 1).toStdString(), "30.000000");

    // Rows with both numbers 0 go; a 0-Hz row with an amplitude stays.
    Fill(grid, 3, {{"0", "0"}, {"", ""}, {"0", "3"}, {"10", ""}});
    ASSERT_TRUE(grid.ExchangeCorrections(&table, true));
    std::vector<CFreqAmp> points;
    table.GetCorrections(points);
    std::vector<std::pair<double, float>> stored;
    for (const CFreqAmp& p : points)
        stored.emplace_back(p.dGetFreq(), p.fGetAmp());
    EXPECT_EQ(stored,
              (std::vector<std::pair<double, float>>{
                  {0.0, 3.0f}, {150000.0, -2.25f}, {10000000.0, 0.0f}, {30000000.0, 1.5f}}));
}

TEST_F(GridCtrlTest, CorrectionsGridPastesSignalsOverTheSelectedRow)
{
    auto& grid = Host<CCorrectionsGridCtrl>();
    CAmpCorrection table;
    table.SetFreqUnits(FREQ_MHZ);
    for (double mhz : {10.0, 20.0, 30.0})
        table.Insert(CFreqAmp(mhz * 1e6, 1.0f));
    ASSERT_TRUE(grid.ExchangeCorrections(&table, false));

    std::vector<std::unique_ptr<CSignal>> signals;
    // The pasted amplitude is each signal's A−B value; NOVAL leaves the cell empty.
    for (const auto& [hz, ab] :
         std::vector<std::pair<double, float>>{{100e6, 5.0f}, {200e6, NOVAL}, {300e6, 7.5f}})
    {
        signals.push_back(std::make_unique<CSignal>(hz, -50.0f));
        signals.back()->SetABAmp(ab);
        InsertInCopyBuffer(signals.back().get());
    }
    // Model row 1 is the 20 MHz row, which the three signals replace. The current cell ends at the
    // last pasted row, 4, column 1.
    grid.selectRow(1);
    Key(grid, Qt::Key_V, Qt::ControlModifier);

    EXPECT_EQ(
        Read(grid, 1),
        (Rows{{"10", "1"}, {"100", "5"}, {"200", ""}, {"300", "7.5"}, {"30", "1"}, {"", ""}}));
    EXPECT_EQ(grid.GetCurrentRow(), 4u);
    EXPECT_EQ(grid.GetCurrentCol(), 1u);
}

// Both grids, by the row they start their data at.
struct GridCase
{
    const char* name;
    std::function<CGridView*(QWidget*)> make;
    // The grid row where data begins: 1 for corrections, 2 for limit, which has a sub-header row
    // above it.
    unsigned long first;
};

const GridCase gridCases[] = {
    {"corrections", [](QWidget* p) -> CGridView* { return new CCorrectionsGridCtrl(p); }, 1},
    {"limit", [](QWidget* p) -> CGridView* { return new CLimitGridCtrl(p); }, 2},
};

TEST_F(GridCtrlTest, TabAndEnterOnTheLastRowAppendARow)
{
    for (const GridCase& c : gridCases)
    {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CGridView> grid(c.make(&m_form));
        grid->show();
        const unsigned long cols = grid->Grid().GetColCount();
        // Tab on the last cell of the last row appends a row and moves to its first column.
        grid->SetCurrentCell(c.first, cols);
        Key(*grid, Qt::Key_Tab);
        EXPECT_EQ(grid->Grid().GetRowCount(), c.first + 1);
        EXPECT_EQ(grid->GetCurrentRow(), c.first + 1);
        EXPECT_EQ(grid->GetCurrentCol(), 1u);

        Key(*grid, Qt::Key_Return);
        EXPECT_EQ(grid->Grid().GetRowCount(), c.first + 2);
        EXPECT_EQ(grid->GetCurrentRow(), c.first + 2);

        // The Help key acts as Tab.
        grid->SetCurrentCell(c.first + 2, cols);
        Key(*grid, Qt::Key_Help);
        EXPECT_EQ(grid->Grid().GetRowCount(), c.first + 3);

        // Shift+Tab from the first cell goes to the last; Tab walks on.
        grid->SetCurrentCell(c.first, 1);
        // Backtab from the first cell wraps to the last cell of the last row, c.first + 3; a
        // second Backtab moves one column left.
        Key(*grid, Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_EQ(grid->GetCurrentRow(), c.first + 3);
        EXPECT_EQ(grid->GetCurrentCol(), cols);
        Key(*grid, Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_EQ(grid->GetCurrentCol(), cols - 1);
    }
}

TEST_F(GridCtrlTest, InsertAddsARowBeforeTheSelectionAndDeleteKeepsHeaderRows)
{
    for (const GridCase& c : gridCases)
    {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CGridView> grid(c.make(&m_form));
        grid->show();
        Fill(*grid, c.first, {{"1"}, {"2"}});
        grid->SetCurrentCell(c.first + 1, 1);
        // Insert puts a blank row at the current row, pushing "2" down.
        Key(*grid, Qt::Key_Insert);
        EXPECT_EQ(grid->Grid().GetValue(c.first + 1, 1).toStdString(), "");
        EXPECT_EQ(grid->Grid().GetValue(c.first + 2, 1).toStdString(), "2");

        grid->selectAll();
        Key(*grid, Qt::Key_Delete);
        // Delete removes every data row but keeps header rows: 0 left for corrections, 1 for
        // limit.
        EXPECT_EQ(grid->Grid().GetRowCount(), c.first - 1);
    }
}

TEST_F(GridCtrlTest, AClickOpensANumericCellAtOnce)
{
    for (const GridCase& c : gridCases)
    {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CGridView> grid(c.make(&m_form));
        grid->resize(400, 200);
        grid->show();
        // Model row first − 1 is data row first; column 0 holds a numeric cell.
        const QRect cell = grid->visualRect(grid->Grid().index(static_cast<int>(c.first - 1), 0));
        QMouseEvent press(QEvent::MouseButtonPress, cell.center(),
                          grid->viewport()->mapToGlobal(cell.center()), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(grid->viewport(), &press);
        // A single press, with no release, already opens the editor.
        EXPECT_TRUE(grid->bIsEditing());
        EXPECT_EQ(grid->GetEditRow(), c.first);
    }
}
} // namespace

namespace
{
// The grids whose Enter on the last row appends a row.
const GridCase enterGridCases[] = {
    gridCases[0],
    gridCases[1],
    {"limit margins", [](QWidget* p) -> CGridView* { return new CLimitMarginGridCtrl(p); }, 1},
};
} // namespace

// Enter held down on the last row, on the grid and in a cell's editor: its
// press acts, its repeats (a release and a press of one time each, as the
// window system sends them, marked as repeats by the toolkit or not when it
// missed the pair) add no rows, move nothing and leave the editor open; the
// next press acts again.
TEST_F(GridCtrlTest, AHeldEnterIsOneEnter)
{
    for (const GridCase& c : enterGridCases)
    {
        for (const bool bMarked : {true, false})
        {
            SCOPED_TRACE(std::string(c.name) + (bMarked ? ", marked" : ", unmarked"));
            std::unique_ptr<CGridView> grid(c.make(&m_form));
            grid->show();
            Fill(*grid, c.first, {{"1"}});
            const unsigned long cols = grid->Grid().GetColCount();
            grid->SetCurrentCell(c.first, cols);
            // Each repeat pair comes 40 after the previous one and shares one time.
            quint64 time = 1000;
            const auto repeat = [&](QWidget& to)
            {
                for (int i = 0; i < 6; ++i)
                {
                    time += 40;
                    KeyboardEnter(to, QEvent::KeyRelease, time, bMarked);
                    KeyboardEnter(to, QEvent::KeyPress, time, bMarked);
                }
            };

            // The first press appends a row and moves to column 1 of it; the six repeat pairs must
            // leave the row count at first + 1.
            KeyboardEnter(*grid, QEvent::KeyPress, time, false);
            repeat(*grid);
            EXPECT_EQ(grid->Grid().GetRowCount(), c.first + 1);
            EXPECT_EQ(grid->GetCurrentRow(), c.first + 1);
            EXPECT_EQ(grid->GetCurrentCol(), 1u);
            // A release with a new time ends the hold.
            KeyboardEnter(*grid, QEvent::KeyRelease, ++time, false);

            // The repeats come to an editor a click opened while Enter was
            // down.
            grid->SetCurrentCell(c.first, cols);
            grid->edit(grid->currentIndex());
            ASSERT_TRUE(grid->bIsEditing());
            repeat(*grid->pGetEditor());
            // Lets any queued commit or close run before checking that the editor is still open.
            QApplication::processEvents();
            EXPECT_TRUE(grid->bIsEditing());
            EXPECT_EQ(grid->Grid().GetRowCount(), c.first + 1);
            KeyboardEnter(*grid->pGetEditor(), QEvent::KeyRelease, ++time, false);

            // Pressed again, Enter takes the text and goes down.
            KeyboardEnter(*grid->pGetEditor(), QEvent::KeyPress, ++time, false);
            QApplication::processEvents();
            EXPECT_FALSE(grid->bIsEditing());
            EXPECT_EQ(grid->GetCurrentRow(), c.first + 1);
            EXPECT_EQ(grid->Grid().GetRowCount(), c.first + 1);
        }
    }
}
