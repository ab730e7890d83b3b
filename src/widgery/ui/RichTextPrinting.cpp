/*
 * Prints a QTextDocument page by page. A clone is laid out on the printer with pages the size of
 * the rectangle, and each page is drawn as a strip of that one layout, shifted into the rectangle,
 * clipped to it, with the palette's text colour set to black.
 */
#include "widgery/ui/RichTextPrinting.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QPrinter>
#include <QTextDocument>

#include <algorithm>
#include <memory>

namespace rich_text_printing
{
int nPrint(const QTextDocument& source, QPrinter& printer, const QRectF& rect)
{
    if (rect.width() <= 0 || rect.height() <= 0)
        return 0;
    // The clone leaves the control's own layout and margins untouched.
    std::unique_ptr<QTextDocument> document(source.clone());
    document->documentLayout()->setPaintDevice(&printer);
    document->setDocumentMargin(0);
    document->setPageSize(rect.size());
    // A page range chosen in the print dialog limits the pages printed.
    int first = 0;
    int last = document->pageCount() - 1;
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0)
    {
        // fromPage and toPage count from 1; a range of 2 to 9 on a five-page document prints
        // indices 1 to 4.
        first = printer.fromPage() - 1;
        last = std::min(last, printer.toPage() - 1);
    }
    if (first > last)
        return 0;

    QPainter painter;
    if (!painter.begin(&printer))
        return 0;
    for (int page = first; page <= last; ++page)
    {
        if (page > first && !printer.newPage())
        {
            painter.end();
            return 0;
        }
        const QRectF view(0, page * rect.height(), rect.width(), rect.height());
        painter.save();
        painter.translate(rect.left(), rect.top() - view.top());
        painter.setClipRect(view);
        QAbstractTextDocumentLayout::PaintContext context;
        context.clip = view;
        context.palette.setColor(QPalette::Text, Qt::black);
        document->documentLayout()->draw(&painter, context);
        painter.restore();
    }
    // A failed end reports no pages.
    return painter.end() ? last - first + 1 : 0;
}

} // namespace rich_text_printing
