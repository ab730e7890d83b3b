#pragma once
// Printing of rich text: a copy of the document is laid out in pages of the
// printing rectangle on the printer's own resolution (lines never straddle a
// page end) and printed page by page. Where a print goes is
// CPrintDestination's choice.
//
// User-interface thread only.

#include <QRectF>

class QPrinter;
class QTextDocument;

namespace rich_text_printing
{
// Prints the document within rect (printer device pixels), only the pages
// of the printer's page range when it has one; the number of pages printed,
// 0 when the rectangle is empty or the printer cannot start.
int nPrint(const QTextDocument& document, QPrinter& printer, const QRectF& rect);
} // namespace rich_text_printing
