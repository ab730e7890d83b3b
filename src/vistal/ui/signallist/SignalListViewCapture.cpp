// CSignalListView: the whole grid as rich text for reports and snapshots.
// The columns are laid out with tab stops at their measured widths and cut
// into blocks no wider than a page; every block repeats the first column and
// carries the bold two-line header of the list's copy.

#include "vistal/ui/signallist/SignalListView.h"

#include "richtext/RichText.h"
#include "richtext/TableStops.h"
#include "toolwell/UnitNames.h"
#include "units/Units.h"
#include "widgery/EMCString.h"
#include "widgery/ui/QtText.h"

#include <algorithm>
#include <set>
#include <stdexcept>

namespace
{
// Text 41 (dB): the unit whose precision the dB columns show.

// The columns after the first, cut into blocks: a block ends before the
// column that takes the sum of its widths past the block width, and when it
// holds as many columns as its paragraphs have tab stops for (the first
// column, repeated in every block, takes one).
std::vector<std::vector<size_t>> SplitIntoBlocks(const std::vector<int>& widths)
{
    constexpr size_t MAX_BLOCK_COLUMNS = CSignalListView::CAPTURE_MAX_TAB_STOPS - 1;
    std::vector<std::vector<size_t>> blocks(1);
    int sum = 0;
    for (size_t j = 1; j < widths.size(); ++j)
    {
        std::vector<size_t>& block = blocks.back();
        if (!block.empty() && (sum + widths[j] > CSignalListView::CAPTURE_BLOCK_WIDTH ||
                               block.size() == MAX_BLOCK_COLUMNS))
        {
            blocks.emplace_back();
            sum = 0;
        }
        blocks.back().push_back(j);
        sum += widths[j];
    }
    return blocks;
}
} // namespace

void CSignalListView::SetCaptureMeasure(std::shared_ptr<const ITextMeasure> pMeasure)
{
    m_pCaptureMeasure = std::move(pMeasure);
}

CString CSignalListView::sGetFormattedValue(unsigned int nIndex, const CEMCString& value) const
{
    const std::vector<COLUMN_NAMES>& order = ListSettings().GetColumnNames();
    if (nIndex >= order.size() || value.IsEmpty())
        return value;
    const int k = order[nIndex];
    if (k == COL_FREQUENCY)
        return CEMCString(value.Double(), 3);
    if (k == COL_FREQ_UNCERT)
        return CEMCString(value.Float(), 3);
    if (k >= COL_PEAK && k <= COL_AVG_UNCORRECTED)
        return CEMCString(value.Float(), nGetAmpPrecision(ListSettings().m_nAmpUnit));
    if ((k >= COL_A_MINUS_B && k <= COL_TRANSDUCER_CORRECTION) ||
        (k >= COL_USER_FIRST && k <= COL_USER_LAST))
        return CEMCString(value.Float(), nGetAmpPrecision(AMP_DB));
    return value;
}

void CSignalListView::Capture(CString& out)
{
    // A failed capture hands back nothing rather than an earlier text. The
    // rows are those of every notice taken so far.
    out.Empty();
    FollowNotices();
    RedrawLock lock(*this);
    try
    {
        out = sBuildCapture();
    }
    catch (const std::exception&)
    {
        // Nothing is captured; the selection is cleared below as after a
        // capture that worked.
        out.Empty();
    }
    clearSelection();
}

CString CSignalListView::sBuildCapture()
{
    const std::vector<COLUMN_NAMES>& order = ListSettings().GetColumnNames();
    const size_t nColumns = std::min<size_t>(order.size(), Grid().GetColCount());
    if (nColumns == 0)
        return CString();

    // The copy header over every column; a limit column's "Delta " goes.
    CEMCString names;
    CEMCString units;
    {
        std::set<unsigned long> columns;
        for (unsigned long col = 1; col <= nColumns; ++col)
            columns.insert(col);
        CopyHeader(columns, names, units);
    }
    names.CString::Replace("Delta ", "");
    const CEMCString::SeparatorScope tab('\t');

    CRichText document;
    CCharFormat plain = document.GetCharFormat();
    CCharFormat bold = plain;
    bold.bBold = true;
    const std::shared_ptr<const ITextMeasure> measure =
        m_pCaptureMeasure ? m_pCaptureMeasure : text_measure::Get();

    // Every cell read and measured once; the rows keep their capture texts.
    const unsigned long nRows = Grid().GetRowCount();
    std::vector<std::vector<CString>> rows(nRows, std::vector<CString>(nColumns));
    std::vector<int> widths(nColumns);
    for (size_t c = 0; c < nColumns; ++c)
    {
        int w = std::max(measure->nGetTextWidth(names.Element(static_cast<int>(c)), bold),
                         measure->nGetTextWidth(units.Element(static_cast<int>(c)), bold));
        for (unsigned long r = 1; r <= nRows; ++r)
        {
            const CString value = FromQString(Grid().GetValue(r, c + 1));
            CString& text = rows[r - 1][c];
            text = value.IsEmpty() ? CString()
                                   : sGetFormattedValue(static_cast<unsigned int>(c), value);
            w = std::max(w, measure->nGetTextWidth(text, plain));
        }
        widths[c] = w + table_stops::COLUMN_GAP;
    }

    for (const std::vector<size_t>& block : SplitIntoBlocks(widths))
    {
        std::vector<size_t> shown{0};
        shown.insert(shown.end(), block.begin(), block.end());
        std::vector<int> stops;
        int stop = 0;
        for (size_t c : shown)
            stops.push_back(stop += widths[c]);
        CParaFormat format;
        format.tabStops = stops;
        document.SetParaFormat(format);

        auto line = [&](auto&& textOf)
        {
            for (size_t c : shown)
            {
                document.AppendText(textOf(c));
                document.PutTab();
            }
        };
        document.SetSelBold(true);
        line([&](size_t c) { return names.Element(static_cast<int>(c)); });
        document.PutReturn();
        document.SetSelUnderline(false);
        line([&](size_t c) { return units.Element(static_cast<int>(c)); });
        document.PutReturn(2);
        document.SetSelBold(false);
        for (const std::vector<CString>& row : rows)
        {
            line([&](size_t c) { return row[c]; });
            document.PutReturn();
        }
        document.PutReturn(2);
    }
    return document.GetTextRTF();
}
