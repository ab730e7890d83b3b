// CSignalListView: the grid printed as it is shown, without a dialog. The
// grid is scaled so that all its columns, the row headers included, fill the
// printable width; the pages are then cut from it: ranges of rows that fit
// the page height under the column headers, and ranges of columns that fit
// the width beside the row headers, every pair of ranges one page. A band
// at the foot of each page carries its page description, "Page 1 / 3".

#include "vistal/ui/signallist/SignalListView.h"

#include "lexicon/Lexicon.h"
#include "toolwell/MessageFunctions.h"
#include "toolwell/UserMessages.h"
#include "vistal/ui/signallist/SignalListTexts.h"
#include "widgery/ui/PrintDestination.h"
#include "widgery/ui/QtText.h"

#include <QFontInfo>
#include <QHeaderView>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>

#include <algorithm>
#include <numeric>
#include <stdexcept>

namespace
{
// "Nothing was printed: there is no printer, and the file %1 could not be written."
// The word before a printed page's number, "Page"; the page count follows
// the number after " / ".
constexpr unsigned int IDS_PRINT_PAGE = 11080;

// The grid's measures in its own logical pixels.
struct GridMetrics
{
    int nRowHeaderWidth = 0;
    int nHeaderHeight = 0;
    std::vector<int> colWidths; // data column c at c - 1
    std::vector<int> rowHeights;
};

// Ranges of consecutive items whose sizes fit the room; an item larger than
// the room has a range of its own.
std::vector<std::pair<unsigned long, unsigned long>> Ranges(const std::vector<int>& sizes,
                                                            double room)
{
    std::vector<std::pair<unsigned long, unsigned long>> ranges;
    double used = 0;
    for (unsigned long i = 1; i <= sizes.size(); ++i)
    {
        const int size = sizes[i - 1];
        if (ranges.empty() || used + size > room)
        {
            ranges.emplace_back(i, i);
            used = size;
            continue;
        }
        ranges.back().second = i;
        used += size;
    }
    return ranges;
}

// The printer's printable rectangle in its device pixels.
QRectF Printable(QPrinter& printer)
{
    return printer.pageLayout().paintRectPixels(printer.resolution());
}

GridMetrics Measure(const CSignalListView& view)
{
    GridMetrics m;
    const QHeaderView* rowHeader = view.verticalHeader();
    m.nRowHeaderWidth =
        rowHeader->isHidden() ? 0 : std::max(rowHeader->width(), rowHeader->sizeHint().width());
    const QHeaderView* colHeader = view.horizontalHeader();
    m.nHeaderHeight = std::max(colHeader->height(), colHeader->sizeHint().height());
    for (unsigned long c = 1; c <= view.Grid().GetColCount(); ++c)
        m.colWidths.push_back(view.columnWidth(static_cast<int>(c - 1)));
    for (unsigned long r = 1; r <= view.Grid().GetRowCount(); ++r)
        m.rowHeights.push_back(view.rowHeight(static_cast<int>(r - 1)));
    return m;
}

// The height of the page-description band at the foot of a page, in grid
// pixels: one and a half lines of the grid's font.
int FooterHeight(const CSignalListView& view)
{
    return view.fontMetrics().height() * 3 / 2;
}

// Printer pixels per grid pixel at the print scale.
double PrinterPerGridPixel(const CSignalListView& view, QPrinter& printer, int nScale)
{
    return static_cast<double>(printer.resolution()) / view.logicalDpiX() * nScale / 100.0;
}
} // namespace

bool CSignalListView::bChoosePrinter(CPrintDestination& destination)
{
    const CPrintDestination::CHOICE choice = destination.Choose();
    return choice == CPrintDestination::CHOICE::PRINTER ||
           choice == CPrintDestination::CHOICE::PDF_FILE;
}

CSignalListView::PRINT_PAGES CSignalListView::GetPrintPages(QPrinter& printer)
{
    const GridMetrics m = Measure(*this);
    const QRectF page = Printable(printer);
    const int total = std::accumulate(m.colWidths.begin(), m.colWidths.end(), m.nRowHeaderWidth);
    // The printable width in grid pixels at 100 %, over the grid's width.
    const double width = page.width() * logicalDpiX() / printer.resolution();
    m_nPrintScale = total > 0 ? std::max(1, static_cast<int>(width * 100 / total)) : 100;
    const double factor = PrinterPerGridPixel(*this, printer, m_nPrintScale);

    PRINT_PAGES pages;
    pages.rows =
        Ranges(m.rowHeights, page.height() / factor - m.nHeaderHeight - FooterHeight(*this));
    pages.cols = Ranges(m.colWidths, page.width() / factor - m.nRowHeaderWidth);
    // A grid without rows still prints its headers.
    if (pages.rows.empty())
        pages.rows.emplace_back(1, 0);
    return pages;
}

int CSignalListView::nPrintOn(QPrinter& printer)
{
    FollowNotices();
    const PRINT_PAGES pages = GetPrintPages(printer);
    if (pages.cols.empty())
        return 0;
    QPainter painter;
    if (!painter.begin(&printer))
        return 0;
    const double factor = PrinterPerGridPixel(*this, printer, m_nPrintScale);
    int printed = 0;
    for (size_t page = 0; page < pages.nGetCount(); ++page)
    {
        if (page > 0 && !printer.newPage())
            break;
        painter.save();
        painter.scale(factor, factor);
        PrintPage(painter, pages, page);
        const double pageHeight = Printable(printer).height() / factor;
        const int footer = FooterHeight(*this);
        PrintPageDescription(
            painter, QRectF(0, pageHeight - footer, Printable(printer).width() / factor, footer),
            sGetPageDescription(page, pages.nGetCount()));
        painter.restore();
        ++printed;
    }
    painter.end();
    return printed;
}

bool CSignalListView::DoPrint()
{
    QPrinter printer(QPrinter::HighResolution);
    CPrintDestination destination(printer, QStringLiteral("Signal List"));
    bool bPrinted = false;
    if (bChoosePrinter(destination))
    {
        CWaitCursor wait;
        bPrinted = destination.bFinish(nPrintOn(printer));
    }
    if (destination.bFileFailed())
    {
        const std::runtime_error reason(destination.sGetFailureReason().toStdString());
        ExceptionMessage(signallist_texts::IDS_PRINT_FILE_FAILED, &reason, this,
                         destination.sGetPlace().toStdString().c_str());
    }
    return bPrinted;
}

QString CSignalListView::sGetPageDescription(size_t nPage, size_t nCount)
{
    return ToQString(LexLoadString(IDS_PRINT_PAGE)) +
           QStringLiteral(" %1 / %2").arg(nPage + 1).arg(nCount);
}

void CSignalListView::PrintPageDescription(QPainter& painter, const QRectF& band,
                                           const QString& text)
{
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(band, Qt::AlignHCenter | Qt::AlignBottom, text);
}

void CSignalListView::PrintPage(QPainter& painter, const PRINT_PAGES& pages, size_t nPage) const
{
    const GridMetrics m = Measure(*this);
    const auto [firstRow, lastRow] = pages.rows[nPage / pages.cols.size()];
    const auto [firstCol, lastCol] = pages.cols[nPage % pages.cols.size()];
    // The painter is scaled from grid pixels to printer pixels: the font goes
    // in grid pixels too, else its point size would be scaled a second time.
    QFont printFont = font();
    printFont.setPixelSize(QFontInfo(font()).pixelSize());
    painter.setFont(printFont);
    const QPen grid(Qt::gray);

    auto cell = [&](const QRect& rect, const QString& text, Qt::Alignment alignment,
                    const QColor& colour, bool bHeader)
    {
        if (bHeader)
            painter.fillRect(rect, palette().color(QPalette::Button));
        painter.setPen(grid);
        painter.drawRect(rect);
        painter.setPen(colour);
        painter.drawText(rect.adjusted(2, 0, -2, 0), static_cast<int>(alignment), text);
    };

    // Column headers, then the rows, each led by its row header.
    int x = m.nRowHeaderWidth;
    for (unsigned long c = firstCol; c <= lastCol; ++c)
    {
        const QRect rect(x, 0, m.colWidths[c - 1], m.nHeaderHeight);
        QString header = Grid().GetHeader(c);
        header.replace(u'\r', u'\n');
        cell(rect, header, Qt::AlignCenter, palette().color(QPalette::ButtonText), true);
        x += rect.width();
    }
    int y = m.nHeaderHeight;
    for (unsigned long r = firstRow; r <= lastRow; ++r)
    {
        const int height = m.rowHeights[r - 1];
        if (m.nRowHeaderWidth > 0)
            cell(QRect(0, y, m.nRowHeaderWidth, height), QString::number(r), Qt::AlignCenter,
                 palette().color(QPalette::ButtonText), true);
        x = m.nRowHeaderWidth;
        for (unsigned long c = firstCol; c <= lastCol; ++c)
        {
            const QRect rect(x, y, m.colWidths[c - 1], height);
            cell(rect, Grid().GetShownText(r, c), Grid().GetColStyle(c).alignment,
                 Grid().GetTextColor(r, c), false);
            x += rect.width();
        }
        y += height;
    }
}
