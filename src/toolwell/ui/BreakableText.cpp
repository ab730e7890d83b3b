/*
 * Splits text at Unicode line-break opportunities and, for each piece whose trimmed width in the
 * given font exceeds a pixel limit, inserts a zero-width space between every two grapheme
 * clusters, so a word-wrapping label can break it anywhere.
 */
#include "toolwell/ui/BreakableText.h"

#include <QFontMetrics>
#include <QString>
#include <QTextBoundaryFinder>

namespace
{
constexpr QChar kZeroWidthSpace(0x200B);

// Appends the piece with a zero-width space between each two of its
// characters (grapheme clusters, so no character is split).
void AppendBreakable(QString& out, const QString& piece)
{
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, piece);
    qsizetype start = 0;
    // toNextBoundary returns -1 past the end, which ends the loop; for "abc" the boundaries 1, 2
    // and 3 give a, ZWSP, b, ZWSP, c.
    for (qsizetype end = graphemes.toNextBoundary(); end > 0; end = graphemes.toNextBoundary())
    {
        if (start > 0)
            out += kZeroWidthSpace;
        out += QStringView(piece).mid(start, end - start);
        start = end;
    }
}
} // namespace

namespace breakable_text
{
int nWidestPiece(const QFontMetrics& fm)
{
    return 40 * fm.averageCharWidth();
}

QString sOf(const QString& text, const QFontMetrics& fm, int nWidest)
{
    QString out;
    bool bChanged = false;
    QTextBoundaryFinder lines(QTextBoundaryFinder::Line, text);
    qsizetype start = 0;
    for (qsizetype end = lines.toNextBoundary(); end > 0; end = lines.toNextBoundary())
    {
        const QString piece = text.mid(start, end - start);
        // Trimmed so that the trailing space a line piece keeps does not count toward its width.
        if (fm.horizontalAdvance(piece.trimmed()) > nWidest)
        {
            AppendBreakable(out, piece);
            bChanged = true;
        }
        else
        {
            out += piece;
        }
        start = end;
    }
    return bChanged ? out : text;
}
} // namespace breakable_text
