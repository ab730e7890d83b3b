// The grid draws its cells of plain text itself; every cell looks exactly
// as the toolkit's own item drawing shows it.

#include "vistal/ui/common/GridModel.h"
#include "vistal/ui/common/GridView.h"

#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QLocale>
#include <QPalette>
#include <QScreen>
#include <QStyledItemDelegate>
#include <gtest/gtest.h>

#include <functional>

namespace
{
// The grid's viewport as drawn with its own delegate and with the toolkit's.
std::pair<QImage, QImage> BothDrawings(CGridView& grid)
{
    // The grid's own delegate is kept so it can be put back after the local toolkit delegate has
    // drawn, before that delegate goes out of scope.
    QAbstractItemDelegate* own = grid.itemDelegate();
    // grab() paints the viewport into a pixmap, so both images show the same widget state,
    // differing only in the delegate that drew the cells.
    const QImage ours = grid.viewport()->grab().toImage();
    QStyledItemDelegate toolkit;
    grid.setItemDelegate(&toolkit);
    const QImage theirs = grid.viewport()->grab().toImage();
    // This must happen before `toolkit` is destroyed at the end of the function, or the grid would
    // be left holding a delegate that no longer exists.
    grid.setItemDelegate(own);
    return {ours, theirs};
}

// Each case builds a new grid of four columns and four rows, shows it, applies its change, then
// compares the two drawings pixel for pixel.
TEST(GridPaintTest, CellsLookAsTheToolkitDrawsThem)
{
    const struct
    {
        const char* what;
        std::function<void(CGridView&)> change;
    } cases[] = {
        {"plain texts", [](CGridView&) {}},
        {"a header row", [](CGridView& g) { g.Grid().SetHeaderRows(1); }},
        {"coloured rows and cells",
         [](CGridView& g)
         {
             g.Grid().SetRowColor(2, Qt::red);
             g.Grid().SetCellColor(3, 2, Qt::darkGreen);
         }},
        {"a selected row, the current cell", [](CGridView& g) { g.selectRow(1); }},
        {"texts too long for their cells, several lines",
         [](CGridView& g)
         {
             g.Grid().SetValue(1, 1, "a text far longer than its column is wide");
             g.Grid().SetValue(2, 1, "two\nlines");
         }},
        {"numbers in another locale",
         [](CGridView& g)
         {
             // The default locale changes how numbers are written, and update() makes the viewport
             // draw again with it; the loop puts the old default back after each case.
             QLocale::setDefault(QLocale(QLocale::German));
             g.viewport()->update();
         }},
        {"a low row", [](CGridView& g) { g.verticalHeader()->setDefaultSectionSize(8); }},
        {"disabled", [](CGridView& g) { g.setEnabled(false); }},
        {"a larger font",
         [](CGridView& g)
         {
             QFont font = g.font();
             font.setPointSizeF(font.pointSizeF() * 1.5);
             g.setFont(font);
         }},
        // The same texts drawn again after a change: a text drawn before is
        // never shown as it was laid out for its earlier cell.
        {"drawn, then in narrower and wider columns",
         [](CGridView& g)
         {
             // Drawing once before the change means any text layout kept from that drawing would
             // show up wrongly in the next one.
             g.viewport()->grab();
             g.setColumnWidth(0, 40);
             g.setColumnWidth(2, 160);
         }},
        {"drawn, then in a larger font",
         [](CGridView& g)
         {
             g.viewport()->grab();
             QFont font = g.font();
             font.setPointSizeF(font.pointSizeF() * 1.5);
             g.setFont(font);
         }},
        {"drawn, then centred",
         [](CGridView& g)
         {
             g.viewport()->grab();
             CGridStyle centred;
             centred.alignment = Qt::AlignCenter;
             g.Grid().SetColStyle(1, centred);
             g.viewport()->update();
         }},
    };
    // The default locale as the test starts, restored after each case so that the German case does
    // not carry over into later ones.
    const QLocale locale;
    for (const auto& each : cases)
    {
        SCOPED_TRACE(each.what);
        CGridView grid;
        grid.resize(420, 200);
        grid.Grid().InsertCols(1, 4);
        grid.Grid().SetColStyle(3, CGridStyle::Numeric(0, 3));
        CGridStyle centred;
        centred.alignment = Qt::AlignCenter;
        grid.Grid().SetColStyle(4, centred);
        grid.Grid().InsertRows(1, 4);
        for (unsigned long row = 1; row <= 4; ++row)
        {
            grid.Grid().SetValue(row, 1, QString("Signal %1").arg(row));
            grid.Grid().SetValue(row, 2, QString::number(30.5 * row));
            grid.Grid().SetNumber(row, 3, -47.25 * row, CGridModel::AMP_DIGITS);
            grid.Grid().SetValue(row, 4, row % 2 ? "Pass" : "Fail");
        }
        // The grid is shown before the change, so font, size and enabled changes reach a visible
        // widget.
        grid.show();
        each.change(grid);
        const auto [ours, theirs] = BothDrawings(grid);
        // QImage's == compares size, format and every pixel, and EXPECT_TRUE keeps the images out
        // of the failure message.
        EXPECT_TRUE(ours == theirs);
        // EXPECT does not stop the loop, so the locale is put back even when the drawings differ.
        QLocale::setDefault(locale);
    }
}
} // namespace

// The window as the screen shows it.
QImage OnScreen(QWidget& window)
{
    // Pending paint events run first, so the screen shows what the grid drew after the scroll.
    QApplication::processEvents();
    // Reads what the screen shows rather than painting the widget again, so any part left undrawn
    // by a partial update shows up.
    return QGuiApplication::primaryScreen()->grabWindow(window.winId()).toImage();
}

// A grid scrolled a row at a time and by pages, drawing only what moved,
// shows what the whole window drawn anew shows.
TEST(GridPaintTest, AScrolledGridLooksAsTheWindowDrawnWhole)
{
    QWidget window;
    QPalette palette = window.palette();
    // The magenta border around the grid lets the test check that the grab shows this window,
    // since the grid starts at 10,10 and pixel 2,2 lies outside it.
    palette.setColor(QPalette::Window, Qt::magenta);
    window.setPalette(palette);
    window.setAutoFillBackground(true);
    window.resize(460, 260);
    auto* grid = new CGridView(&window);
    grid->setGeometry(10, 10, 440, 240);
    grid->Grid().InsertCols(1, 3);
    grid->Grid().InsertRows(1, 200);
    for (unsigned long row = 1; row <= 200; ++row)
        grid->Grid().SetValue(row, 1 + row % 3, QString("Signal %1").arg(row));
    window.show();
    QApplication::processEvents();
    // The indexes are zero-based: the steps scroll one row at a time, then jump by pages, step
    // back one row, and return to the top.
    for (const int nRow : {1, 2, 3, 40, 41, 120, 119, 0})
    {
        SCOPED_TRACE(nRow);
        grid->scrollTo(grid->model()->index(nRow, 0));
        const QImage partial = OnScreen(window);
        ASSERT_EQ(partial.pixelColor(2, 2), QColor(Qt::magenta));
        // repaint() draws the whole window at once, giving the reference the partial drawing must
        // match.
        window.repaint();
        EXPECT_TRUE(partial == OnScreen(window));
    }
}
