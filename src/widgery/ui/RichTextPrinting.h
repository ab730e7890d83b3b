#pragma once
// Printing of rich text: a copy of the document is laid out in pages of the
// printing rectangle on the printer's own resolution (lines never straddle a
// page end) and printed page by page. Choosing a printer without asking
// takes the default printer and, on a machine without one, a PDF file in the
// user's documents folder.
//
// User-interface thread only.

#include <QRectF>
#include <QString>

class QPrinter;
class QTextDocument;

namespace rich_text_printing
{
// Prints the document within rect (printer device pixels), only the pages
// of the printer's page range when it has one; the number of pages printed,
// 0 when the rectangle is empty or the printer cannot start.
int nPrint(const QTextDocument& document, QPrinter& printer, const QRectF& rect);

// Sets the printer to the default printer or, when there is none, to a new
// PDF file in the documents folder named after the document (a number is
// added when the name is taken). False when neither is possible.
bool bUseDefaultPrinter(QPrinter& printer, const QString& documentName);
} // namespace rich_text_printing
