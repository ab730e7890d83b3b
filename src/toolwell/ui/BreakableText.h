#pragma once
// The text a message shows, made so that no piece of it is wider than the
// message: a word too wide to fit (a long file or folder name in a reason)
// gets a zero-width break opportunity between each of its characters, so it
// wraps where the line ends instead of running past the label's edge and
// being cut. Pieces that fit keep their own break opportunities only (at
// spaces, after a '/'), and the text reads the same: only U+200B is added.

class QFontMetrics;
class QString;

namespace breakable_text
{
// The text with every piece between two line-break opportunities wider than
// nWidest pixels in fm's font made breakable anywhere; the text itself when
// no piece is that wide.
QString sOf(const QString& text, const QFontMetrics& fm, int nWidest);

// The widest piece a message label keeps whole: forty average characters.
int nWidestPiece(const QFontMetrics& fm);
} // namespace breakable_text
