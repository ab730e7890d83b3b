#pragma once
// Tab stops for the tables the program writes as tab-separated columns
// (signal list captures, the report's equipment table, correction tables):
// each column as wide as its widest text plus a gap, so that the columns
// size to their contents and a text never runs into the next column. The
// widths are measured in twips with the document's text measure.

#include <vector>

namespace table_stops
{
// Twips between the widest text of a column and the next column (a twelfth
// of an inch), enough to keep columns apart also where the screen's hinted
// glyphs come out a little wider than measured.
constexpr int COLUMN_GAP = 120;

// The tab stops that end columns of these widest text widths (twips), one
// per column.
std::vector<int> Stops(const std::vector<int>& textWidths);
} // namespace table_stops
