/*
 * Keeps a grid's cells as a flat table model for Qt views, addressed by 1-based row and column
 * numbers that the methods turn into Qt's 0-based indexes. Rows are held through pointers, so
 * sorting and moving shift pointers, not cells. m_items mirrors each row's item pointer in row
 * order and is kept in step on every insert, removal, move and reorder, because FindRow and the
 * placing searches read it. A cell keeps its value text and the number parsed from it at each
 * change; shown text, sort keys and check states come from those. Reorders reach views as one row
 * move, as a layout change, or as values changed in place with persistent indexes remapped.
 */
#include "vistal/ui/common/GridModel.h"

#include "units/NoValueMarks.h"

#include <QLocale>

#include <algorithm>
#include <array>
#include <charconv>
#include <limits>
#include <numeric>

namespace
{
// A number of a value text ("." decimals); nothing for any other text. The
// plain forms the grid's own values take (digits, point, signs, exponent)
// are read by the standard library's locale-free reader (a row's cells are
// read at every change of them); any other text (blanks, a leading "+",
// infinities, a number out of range) by the toolkit's, as before.
std::optional<double> number(const QString& value)
{
    // Only texts of 1 to 32 characters try the fast reader. The array holds at most that many
    // chars and needs no terminator, since from_chars takes an end pointer.
    constexpr qsizetype MAX_PLAIN = 32;
    if (value.size() > 0 && value.size() <= MAX_PLAIN)
    {
        std::array<char, MAX_PLAIN> text{};
        bool bPlain = true;
        for (qsizetype i = 0; i < value.size() && bPlain; ++i)
        {
            const char16_t c = value[i].unicode();
            bPlain = (c >= u'0' && c <= u'9') || c == u'.' || c == u'-' || c == u'+' || c == u'e' ||
                     c == u'E';
            // The narrowed char is stored even when the test fails; bPlain then stops the loop,
            // and the text never reaches from_chars.
            text[static_cast<std::size_t>(i)] = static_cast<char>(c);
        }
        double d = 0.0;
        const char* end = text.data() + value.size();
        if (bPlain)
        {
            const auto [at, error] = std::from_chars(text.data(), end, d);
            if (error == std::errc() && at == end)
                return d;
        }
    }
    bool ok = false;
    const double d = value.toDouble(&ok);
    return ok ? std::optional<double>(d) : std::nullopt;
}
} // namespace

CGridModel::CGridModel(QObject* pParent) : QAbstractTableModel(pParent) {}

void CGridModel::InsertRows(unsigned long nBefore, unsigned long nCount)
{
    if (nCount == 0)
        return;
    // The 1-based place is clamped into 1..count+1. With 3 rows, 0 inserts at the top and 10
    // appends at 0-based place 3.
    const unsigned long at = std::clamp(nBefore, 1ul, GetRowCount() + 1) - 1;
    beginInsertRows(QModelIndex(), static_cast<int>(at), static_cast<int>(at + nCount - 1));
    std::vector<std::unique_ptr<Row>> added(nCount);
    for (std::unique_ptr<Row>& row : added)
    {
        row = std::make_unique<Row>();
        // Every row keeps one cell per column, which pCell and the column loops rely on.
        row->cells.resize(m_columns.size());
    }
    m_rows.insert(m_rows.begin() + static_cast<long>(at), std::make_move_iterator(added.begin()),
                  std::make_move_iterator(added.end()));
    // New rows have no item yet. m_items takes a null for each, so its length stays equal to
    // m_rows'.
    m_items.insert(m_items.begin() + static_cast<long>(at), nCount, nullptr);
    endInsertRows();
}

void CGridModel::InsertCols(unsigned long nBefore, unsigned long nCount)
{
    if (nCount == 0)
        return;
    const unsigned long at = std::clamp(nBefore, 1ul, GetColCount() + 1) - 1;
    beginInsertColumns(QModelIndex(), static_cast<int>(at), static_cast<int>(at + nCount - 1));
    m_columns.insert(m_columns.begin() + static_cast<long>(at), nCount, Column());
    for (const std::unique_ptr<Row>& row : m_rows)
        row->cells.insert(row->cells.begin() + static_cast<long>(at), nCount, Cell());
    endInsertColumns();
}

void CGridModel::RemoveRows(unsigned long nFirst, unsigned long nLast)
{
    // The range is inclusive. A last past the end is cut to the end; a first of 0, or one after
    // the last, removes nothing.
    nLast = std::min(nLast, GetRowCount());
    if (nFirst < 1 || nFirst > nLast)
        return;
    beginRemoveRows(QModelIndex(), static_cast<int>(nFirst - 1), static_cast<int>(nLast - 1));
    m_rows.erase(m_rows.begin() + static_cast<long>(nFirst - 1),
                 m_rows.begin() + static_cast<long>(nLast));
    m_items.erase(m_items.begin() + static_cast<long>(nFirst - 1),
                  m_items.begin() + static_cast<long>(nLast));
    endRemoveRows();
}

void CGridModel::RemoveCols(unsigned long nFirst, unsigned long nLast)
{
    nLast = std::min(nLast, GetColCount());
    if (nFirst < 1 || nFirst > nLast)
        return;
    beginRemoveColumns(QModelIndex(), static_cast<int>(nFirst - 1), static_cast<int>(nLast - 1));
    const auto first = static_cast<long>(nFirst - 1);
    const auto last = static_cast<long>(nLast);
    m_columns.erase(m_columns.begin() + first, m_columns.begin() + last);
    for (const std::unique_ptr<Row>& row : m_rows)
        row->cells.erase(row->cells.begin() + first, row->cells.begin() + last);
    endRemoveColumns();
}

void CGridModel::MoveCol(unsigned long nCol, unsigned long nBefore)
{
    if (nCol < 1 || nCol > GetColCount())
        return;
    // Example: with 5 columns, moving column 2 before 5 gives from 1 and before 4 in Qt's
    // numbering, which counts before the move.
    nBefore = std::clamp(nBefore, 1ul, GetColCount() + 1);
    // Before itself or before its right neighbour: it stays where it is.
    if (nBefore == nCol || nBefore == nCol + 1)
        return;
    const int from = static_cast<int>(nCol - 1);
    const int before = static_cast<int>(nBefore - 1);
    beginMoveColumns(QModelIndex(), from, from, QModelIndex(), before);
    auto move = [&](auto& items)
    {
        const auto first = items.begin();
        // Moving right rotates [from, before) left by one, so the column lands at before-1 (index
        // 3 above). Moving left rotates [before, from+1) right by one.
        if (before > from)
            std::rotate(first + from, first + from + 1, first + before);
        else
            std::rotate(first + before, first + from, first + from + 1);
    };
    move(m_columns);
    for (const std::unique_ptr<Row>& row : m_rows)
        move(row->cells);
    endMoveColumns();
}

void CGridModel::SetHeader(unsigned long nCol, const QString& text)
{
    if (nCol < 1 || nCol > GetColCount())
        return;
    m_columns[nCol - 1].header = text;
    Q_EMIT headerDataChanged(Qt::Horizontal, static_cast<int>(nCol - 1),
                             static_cast<int>(nCol - 1));
}

QString CGridModel::GetHeader(unsigned long nCol) const
{
    return nCol >= 1 && nCol <= GetColCount() ? m_columns[nCol - 1].header : QString();
}

void CGridModel::SetColStyle(unsigned long nCol, const CGridStyle& style)
{
    if (nCol < 1 || nCol > GetColCount())
        return;
    m_columns[nCol - 1].style = style;
    // A style decides shown text, alignment, check box and flags, so the whole column is reported
    // changed.
    if (!m_rows.empty())
        Q_EMIT dataChanged(index(0, static_cast<int>(nCol - 1)),
                           index(static_cast<int>(m_rows.size() - 1), static_cast<int>(nCol - 1)));
}

void CGridModel::SetHeaderRows(unsigned long nCount)
{
    m_nHeaderRows = nCount;
    // The count of header rows shifts the numbers the vertical header shows for every row, so all
    // are reported.
    if (!m_rows.empty())
        Q_EMIT headerDataChanged(Qt::Vertical, 0, static_cast<int>(m_rows.size() - 1));
}

const CGridStyle& CGridModel::GetColStyle(unsigned long nCol) const
{
    // An out-of-range column gets a default style, so callers never get a dangling reference.
    static const CGridStyle none;
    return nCol >= 1 && nCol <= GetColCount() ? m_columns[nCol - 1].style : none;
}

const CGridModel::Cell* CGridModel::pCell(unsigned long nRow, unsigned long nCol) const
{
    if (nRow < 1 || nRow > GetRowCount() || nCol < 1 || nCol > GetColCount())
        return nullptr;
    return &m_rows[nRow - 1]->cells[nCol - 1];
}

CGridModel::Cell* CGridModel::pCell(unsigned long nRow, unsigned long nCol)
{
    // Uses the const lookup, so both forms share one range check and give null out of range.
    return const_cast<Cell*>(static_cast<const CGridModel*>(this)->pCell(nRow, nCol));
}

void CGridModel::CellChanged(unsigned long nRow, unsigned long nCol)
{
    // No range check here: callers call it only after pCell found the cell.
    const QModelIndex at = index(static_cast<int>(nRow - 1), static_cast<int>(nCol - 1));
    Q_EMIT dataChanged(at, at);
}

void CGridModel::SetValue(unsigned long nRow, unsigned long nCol, const QString& value)
{
    if (Cell* cell = pCell(nRow, nCol))
    {
        cell->value = value;
        // The number is parsed once per change, so shown text, sorts and dGetNumber do not parse
        // again.
        cell->number = number(value);
        CellChanged(nRow, nCol);
    }
}

QString CGridModel::GetValue(unsigned long nRow, unsigned long nCol) const
{
    const Cell* cell = pCell(nRow, nCol);
    return cell ? cell->value : QString();
}

double CGridModel::dGetNumber(unsigned long nRow, unsigned long nCol) const
{
    const Cell* cell = pCell(nRow, nCol);
    // A missing cell and a text that is not a number both read as 0.0, the same as a cell holding
    // 0.
    return cell ? cell->number.value_or(0.0) : 0.0;
}

void CGridModel::SetNumber(unsigned long nRow, unsigned long nCol, double value, int nDigits)
{
    // %.*g gives nDigits significant digits: 123.456 with 4 gives "123.5".
    SetValue(nRow, nCol, QString::asprintf("%.*g", nDigits, value));
}

void CGridModel::SetFreq(unsigned long nRow, unsigned long nCol, double freq)
{
    // The no-frequency mark becomes an empty cell, which sorts first and reads as 0.0. SetAmp does
    // the same with NOVAL.
    if (freq == NOFREQ)
        SetValue(nRow, nCol, QString());
    else
        SetNumber(nRow, nCol, freq, FREQ_DIGITS);
}

void CGridModel::SetAmp(unsigned long nRow, unsigned long nCol, float amp)
{
    if (amp == NOVAL)
        SetValue(nRow, nCol, QString());
    else
        SetNumber(nRow, nCol, amp, AMP_DIGITS);
}

QString CGridModel::GetShownText(unsigned long nRow, unsigned long nCol) const
{
    const Cell* cell = pCell(nRow, nCol);
    if (!cell)
        return QString();
    const CGridStyle& style = m_columns[nCol - 1].style;
    // Only numeric columns whose text parsed are reformatted. Otherwise, the raw value text is
    // shown, so a non-number in a numeric column is shown as typed.
    const std::optional<double> value = style.bNumeric ? cell->number : std::nullopt;
    if (!value)
        return cell->value;
    // Fixed notation in the user's locale, with the cell's own decimals before the column's. For
    // example, "1.5" with 2 decimals in an English locale shows "1.50".
    return QLocale().toString(*value, 'f', cell->decimals.value_or(style.nDecimals));
}

void CGridModel::SetCellDecimals(unsigned long nRow, unsigned long nCol, int nDecimals)
{
    if (Cell* cell = pCell(nRow, nCol))
    {
        cell->decimals = nDecimals;
        CellChanged(nRow, nCol);
    }
}

void CGridModel::SetCellColor(unsigned long nRow, unsigned long nCol, const QColor& colour)
{
    if (Cell* cell = pCell(nRow, nCol))
    {
        cell->colour = colour;
        CellChanged(nRow, nCol);
    }
}

void CGridModel::SetRowColor(unsigned long nRow, const QColor& colour)
{
    if (nRow < 1 || nRow > GetRowCount())
        return;
    m_rows[nRow - 1]->colour = colour;
    if (!m_columns.empty())
        Q_EMIT dataChanged(index(static_cast<int>(nRow - 1), 0),
                           index(static_cast<int>(nRow - 1), static_cast<int>(GetColCount() - 1)));
}

QColor CGridModel::GetTextColor(unsigned long nRow, unsigned long nCol) const
{
    const Cell* cell = pCell(nRow, nCol);
    if (!cell)
        return QColor();
    // A cell's own valid colour wins over the row's. An invalid result lets data() leave the
    // colour to the view.
    return cell->colour.isValid() ? cell->colour : m_rows[nRow - 1]->colour;
}

void CGridModel::SetItemDataPtr(unsigned long nRow, void* pData)
{
    if (nRow >= 1 && nRow <= GetRowCount())
    {
        m_rows[nRow - 1]->pData = pData;
        // m_items must match the row's pointer for FindRow and the searches to find it.
        m_items[nRow - 1] = pData;
    }
}

void* CGridModel::GetItemDataPtr(unsigned long nRow) const
{
    return nRow >= 1 && nRow <= GetRowCount() ? m_rows[nRow - 1]->pData : nullptr;
}

CGridModel::SortKey CGridModel::SortKeyOf(const Row& row, unsigned long nCol) const
{
    const std::size_t c = nCol - 1;
    const Cell& cell = row.cells[c];
    constexpr double lowest = -std::numeric_limits<double>::infinity();
    // Empty cells key as minus infinity with no text, so they sort first when ascending. A numeric
    // cell whose text does not parse keys the same way and ties with them. Text cells all share
    // number 0 and order by text.
    if (cell.value.isEmpty())
        return {lowest, QString()};
    if (m_columns[c].style.bNumeric)
        return {cell.number.value_or(lowest), QString()};
    return {0.0, cell.value};
}

CGridModel::SortKey CGridModel::SortKeyOf(const QString& value, bool bNumeric)
{
    constexpr double lowest = -std::numeric_limits<double>::infinity();
    if (value.isEmpty())
        return {lowest, QString()};
    // The same rules for a text not in the grid, so a value can be keyed against a column's rows.
    if (bNumeric)
        return {number(value).value_or(lowest), QString()};
    return {0.0, value};
}

std::vector<CGridModel::SortKey> CGridModel::SortKeys(unsigned long nCol) const
{
    std::vector<SortKey> keys;
    keys.reserve(m_rows.size());
    // One key per row in row order, taken once, so a sort's comparisons only index the vector.
    for (const std::unique_ptr<Row>& row : m_rows)
        keys.push_back(SortKeyOf(*row, nCol));
    return keys;
}

unsigned long CGridModel::FindRow(const void* pItem) const
{
    // The row found last, or moved last, is asked for again first: a caller
    // that shows a row and moves it asks for it several times.
    if (m_nFindHint < m_items.size() && m_items[m_nFindHint] == pItem)
        return static_cast<unsigned long>(m_nFindHint) + 1;
    const auto found = [this](decltype(m_items)::const_iterator it)
    {
        // The hint is mutable, so a const search can remember where it last found an item.
        m_nFindHint = static_cast<std::size_t>(it - m_items.begin());
        return static_cast<unsigned long>(m_nFindHint) + 1;
    };
    // Then its neighbours: a caller going down (or up) the rows asks for
    // the next one. Rows without an item are only looked for from the top.
    if (pItem && m_nFindHint < m_items.size())
    {
        // The window runs from FIND_NEAR rows before the hint to FIND_NEAR after it, cut to the
        // rows there. Taking min first keeps the subtraction from wrapping near the top.
        const std::size_t low = m_nFindHint - std::min(m_nFindHint, FIND_NEAR);
        const std::size_t high = std::min(m_items.size(), m_nFindHint + FIND_NEAR + 1);
        const auto first = m_items.begin() + static_cast<long>(low);
        const auto last = m_items.begin() + static_cast<long>(high);
        if (const auto it = std::find(first, last, pItem); it != last)
            return found(it);
    }
    const auto it = std::find(m_items.begin(), m_items.end(), pItem);
    // Returns 0 for an item in no row. Otherwise, it returns the 1-based row and moves the hint
    // there.
    return it == m_items.end() ? 0 : found(it);
}

std::vector<std::size_t>
CGridModel::PlacedOrder(const std::vector<unsigned long>& rows, unsigned long nCol,
                        bool bDescending,
                        const std::function<bool(const void*, const void*)>& bRankBefore) const
{
    // Row numbers out of range and repeats are dropped, so each row is placed once.
    std::vector<char> bPlaced(m_rows.size(), 0);
    std::vector<std::size_t> placed;
    for (unsigned long row : rows)
        if (row >= 1 && row <= GetRowCount() && !bPlaced[row - 1])
        {
            bPlaced[row - 1] = 1;
            placed.push_back(row - 1);
        }
    std::vector<std::size_t> order;
    order.reserve(m_rows.size());
    // The rows not being placed keep their present relative order and must already be in order by
    // bPlacedBefore, as upper_bound requires.
    for (std::size_t i = 0; i < m_rows.size(); ++i)
        if (!bPlaced[i])
            order.push_back(i);
    const auto bBefore = [&](std::size_t a, std::size_t b)
    { return bPlacedBefore(a, b, nCol, bDescending, bRankBefore); };
    for (std::size_t place : placed)
        order.insert(std::upper_bound(order.begin(), order.end(), place, bBefore), place);
    return order;
}

bool CGridModel::bPlacedBefore(
    std::size_t a, std::size_t b, unsigned long nCol, bool bDescending,
    const std::function<bool(const void*, const void*)>& bRankBefore) const
{
    // With no valid column, only bRankBefore decides.
    if (nCol >= 1 && nCol <= GetColCount())
    {
        const SortKey keyA = SortKeyOf(*m_rows[a], nCol);
        const SortKey keyB = SortKeyOf(*m_rows[b], nCol);
        if (bKeyLess(keyA, keyB))
            return !bDescending;
        if (bKeyLess(keyB, keyA))
            return bDescending;
    }
    // The items from their own array: a search reads no row it does not
    // compare cells of.
    return bRankBefore(m_items[a], m_items[b]);
}

unsigned long
CGridModel::PlacedRow(unsigned long nRow, unsigned long nCol, bool bDescending,
                      const std::function<bool(const void*, const void*)>& bRankBefore) const
{
    if (nRow < 1 || nRow > GetRowCount())
        return nRow;
    const std::size_t row = nRow - 1;
    // The others, by their place once the row is taken out.
    const auto other = [row](std::size_t i) { return i < row ? i : i + 1; };
    std::size_t low = 0;
    // The others number size-1, so low ends in 0..size-1. A single row gives place 1, and a row
    // that ranks after all others gives the last place.
    std::size_t high = m_rows.size() - 1;
    while (low < high)
    {
        const std::size_t middle = low + (high - low) / 2;
        // other() skips the row itself. With 5 rows and row 2 (index 1), places 0..3 map to
        // indices 0, 2, 3, 4.
        if (bPlacedBefore(row, other(middle), nCol, bDescending, bRankBefore))
            high = middle;
        else
            low = middle + 1;
    }
    return static_cast<unsigned long>(low) + 1;
}

void CGridModel::MoveRowValues(unsigned long nFrom, unsigned long nTo)
{
    // A bad row number, or a move onto itself, changes nothing.
    if (nFrom < 1 || nFrom > GetRowCount() || nTo < 1 || nTo > GetRowCount() || nFrom == nTo)
        return;
    const std::size_t from = nFrom - 1;
    const std::size_t to = nTo - 1;
    const std::size_t first = std::min(from, to);
    const std::size_t last = std::max(from, to);
    // One move for each row between (a rotation by swaps would take three),
    // of the rows' pointers and of their items alike.
    const auto shift = [from, to](auto& items)
    {
        const auto at = [&items](std::size_t i) { return items.begin() + static_cast<long>(i); };
        // The moved entry is taken out first, so its slot is free for the shift to overwrite.
        auto moved = std::move(items[from]);
        if (from < to)
            std::move(at(from + 1), at(to + 1), at(from));
        else
            std::move_backward(at(to), at(from), at(from + 1));
        items[to] = std::move(moved);
    };
    shift(m_rows);
    shift(m_items);
    // The moved row is the likeliest next lookup, so FindRow checks it first.
    m_nFindHint = to;
    // Each row's place after the move: the moved row at to, the rows
    // between one place nearer to from.
    TellRowValuesMoved(first, last,
                       [&](std::size_t row) {
                           // Example: from 1 to 4, rows 2..4 go to 1..3 and row 1 goes to 4. Views
                           // see changed values, not a row move.
                           return row == from ? to : from < to ? row - 1 : row + 1;
                       });
}

void CGridModel::TellRowValuesMoved(std::size_t first, std::size_t last,
                                    const std::function<std::size_t(std::size_t)>& newPlace)
{
    QModelIndexList before;
    QModelIndexList after;
    for (const QModelIndex& at : persistentIndexList())
    {
        const auto row = static_cast<std::size_t>(at.row());
        // Only persistent indexes inside the span move; rows outside kept their places.
        if (row < first || row > last)
            continue;
        before.append(at);
        after.append(index(static_cast<int>(newPlace(row)), at.column()));
    }
    changePersistentIndexList(before, after);
    if (!m_columns.empty())
        Q_EMIT dataChanged(index(static_cast<int>(first), 0),
                           index(static_cast<int>(last), static_cast<int>(GetColCount() - 1)));
}

bool CGridModel::bKeyLess(const SortKey& a, const SortKey& b)
{
    // Numbers decide first. Equal numbers, including two minus infinities, fall to a
    // case-insensitive text compare.
    if (a.number != b.number)
        return a.number < b.number;
    return QString::compare(a.text, b.text, Qt::CaseInsensitive) < 0;
}

void CGridModel::SortRows(unsigned long nCol, bool bDescending)
{
    if (nCol < 1 || nCol > GetColCount())
        return;
    const std::vector<SortKey> keys = SortKeys(nCol);
    // Descending swaps the arguments instead of negating, so equal rows keep their present order
    // in both directions.
    if (bDescending)
        StableSortRows([&keys](std::size_t a, std::size_t b)
                       { return bKeyLess(keys[b], keys[a]); });
    else
        StableSortRows([&keys](std::size_t a, std::size_t b)
                       { return bKeyLess(keys[a], keys[b]); });
}

void CGridModel::SortRowsByColumnThenRank(unsigned long nCol, bool bDescending,
                                          const std::function<std::size_t(const void*)>& rank)
{
    std::vector<std::size_t> ranks;
    ranks.reserve(m_rows.size());
    // Ranks are taken once per row from its item, before any row moves.
    for (const std::unique_ptr<Row>& row : m_rows)
        ranks.push_back(rank(row->pData));
    // An invalid column sorts by rank alone.
    const bool bColumn = nCol >= 1 && nCol <= GetColCount();
    const std::vector<SortKey> keys = bColumn ? SortKeys(nCol) : std::vector<SortKey>();
    StableSortRows(
        [&](std::size_t a, std::size_t b)
        {
            if (bColumn && bKeyLess(keys[a], keys[b]))
                return !bDescending;
            if (bColumn && bKeyLess(keys[b], keys[a]))
                return bDescending;
            // Rows equal in column and rank keep their present order, since the sort is stable.
            return ranks[a] < ranks[b];
        });
}

void CGridModel::StableSortRows(const std::function<bool(std::size_t, std::size_t)>& less)
{
    // A permutation is sorted instead of rows: order[i] is the old row that goes to place i.
    std::vector<std::size_t> order(m_rows.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), less);
    ReorderRows(order);
}

void CGridModel::ReorderRows(const std::vector<std::size_t>& order)
{
    std::size_t place = 0;
    while (place < order.size() && order[place] == place)
        ++place;
    // Nothing is told for an unchanged order, and a single row moved is told as a row move.
    if (place == order.size() || bMoveOneRow(order))
        return;
    Q_EMIT layoutAboutToBeChanged();
    std::vector<std::unique_ptr<Row>> sorted;
    sorted.reserve(m_rows.size());
    // newRow inverts order, giving each old row its new place, to move persistent indexes with
    // their rows.
    std::vector<int> newRow(m_rows.size());
    for (std::size_t i = 0; i < order.size(); ++i)
    {
        sorted.push_back(std::move(m_rows[order[i]]));
        newRow[order[i]] = static_cast<int>(i);
    }
    m_rows = std::move(sorted);
    SyncItems(0, m_rows.size());
    // Every persistent index is remapped between the two layout signals, so selections and current
    // cells follow their rows.
    const QModelIndexList from = persistentIndexList();
    QModelIndexList to;
    to.reserve(from.size());
    for (const QModelIndex& at : from)
        to.append(index(newRow[static_cast<std::size_t>(at.row())], at.column()));
    changePersistentIndexList(from, to);
    Q_EMIT layoutChanged();
}

void CGridModel::ReorderRowValues(const std::vector<std::size_t>& order)
{
    std::size_t first = 0;
    while (first < order.size() && order[first] == first)
        ++first;
    if (first == order.size())
        return;
    std::size_t last = order.size() - 1;
    // A row out of place exists, so this stops at or after first.
    while (order[last] == last)
        --last;
    std::vector<std::unique_ptr<Row>> span;
    span.reserve(last - first + 1);
    std::vector<std::size_t> newRow(m_rows.size());
    for (std::size_t i = first; i <= last; ++i)
    {
        span.push_back(std::move(m_rows[order[i]]));
        // Example: order 0, 2, 1, 3 gives span 1..2 with newRow[2] = 1 and newRow[1] = 2. Only
        // rows in the span get an entry in newRow, and only those are read.
        newRow[order[i]] = i;
    }
    std::move(span.begin(), span.end(), m_rows.begin() + static_cast<long>(first));
    SyncItems(first, last + 1);
    // Told as values changed, with no layout signals, so views keep their rows and only the span
    // is repainted.
    TellRowValuesMoved(first, last, [&newRow](std::size_t row) { return newRow[row]; });
}

void CGridModel::ClearRow(unsigned long nRow)
{
    if (nRow < 1 || nRow > GetRowCount())
        return;
    Row& row = *m_rows[nRow - 1];
    // The row's item pointer stays, so FindRow still finds the cleared row.
    for (Cell& cell : row.cells)
        cell = Cell();
    row.colour = QColor();
    if (!m_columns.empty())
        Q_EMIT dataChanged(index(static_cast<int>(nRow - 1), 0),
                           index(static_cast<int>(nRow - 1), static_cast<int>(GetColCount() - 1)));
}

void CGridModel::SetRowData(unsigned long nRow, const RowData& data)
{
    if (nRow < 1 || nRow > GetRowCount())
        return;
    Row& row = *m_rows[nRow - 1];
    std::size_t first = row.cells.size();
    std::size_t last = 0;
    const auto changed = [&first, &last](std::size_t c)
    {
        first = std::min(first, c);
        last = std::max(last, c);
    };
    // Data cells past the grid's columns are ignored, and a missing data cell leaves its cell as
    // it is.
    for (std::size_t c = 0; c < row.cells.size() && c < data.cells.size(); ++c)
    {
        if (!data.cells[c])
            continue;
        const CellData& in = *data.cells[c];
        Cell& cell = row.cells[c];
        if (cell.value == in.value && cell.decimals == in.decimals && cell.colour == in.colour)
            continue;
        // The number is reparsed only when the text itself changed.
        if (cell.value != in.value)
            cell.number = number(in.value);
        cell.value = in.value;
        cell.decimals = in.decimals;
        cell.colour = in.colour;
        changed(c);
    }
    if (data.colour && row.colour != *data.colour)
    {
        row.colour = *data.colour;
        changed(0);
        // The whole row is reported when its colour changes. With no columns, size-1 wraps, but
        // the emptiness test below keeps that from reaching a signal.
        changed(row.cells.size() - 1);
    }
    // One signal covers from the first to the last changed column, including unchanged ones
    // between them.
    if (first <= last && !row.cells.empty())
        Q_EMIT dataChanged(index(static_cast<int>(nRow - 1), static_cast<int>(first)),
                           index(static_cast<int>(nRow - 1), static_cast<int>(last)));
}

void CGridModel::SyncItems(std::size_t first, std::size_t end)
{
    // The range is half-open: end is one past the last row synced.
    for (std::size_t i = first; i < end; ++i)
        m_items[i] = m_rows[i]->pData;
}

bool CGridModel::bMoveOneRow(const std::vector<std::size_t>& order)
{
    std::size_t first = 0;
    while (first < order.size() && order[first] == first)
        ++first;
    if (first == order.size())
        return false;
    std::size_t last = order.size() - 1;
    while (order[last] == last)
        --last;
    // Down: the row at first went to last, the rows after it up by one.
    bool bDown = order[last] == first;
    // Example: order 0, 2, 3, 1, 4 gives first 1 and last 3 with order[3] equal to 1. Rows 2 and 3
    // each moved up one, so row 1 went down to 3.
    for (std::size_t i = first; bDown && i < last; ++i)
        bDown = order[i] == i + 1;
    // Up: the row at last went to first, the rows before it down by one.
    bool bUp = !bDown && order[first] == last;
    for (std::size_t i = first + 1; bUp && i <= last; ++i)
        bUp = order[i] == i - 1;
    if (!bDown && !bUp)
        return false;
    const int from = static_cast<int>(bDown ? first : last);
    const int before = static_cast<int>(bDown ? last + 1 : first);
    // If Qt refuses the move, nothing has changed yet. ReorderRows then falls back to a layout
    // change.
    if (!beginMoveRows(QModelIndex(), from, from, QModelIndex(), before))
        return false;
    const auto begin = m_rows.begin();
    const auto at = [begin](std::size_t i) { return begin + static_cast<long>(i); };
    if (bDown)
        std::rotate(at(first), at(first + 1), at(last + 1));
    else
        std::rotate(at(first), at(last), at(last + 1));
    SyncItems(first, last + 1);
    endMoveRows();
    return true;
}

int CGridModel::rowCount(const QModelIndex& parent) const
{
    // A flat table: any valid parent has no children.
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int CGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_columns.size());
}

QVariant CGridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return QVariant();
    const auto nRow = static_cast<unsigned long>(index.row() + 1);
    const auto nCol = static_cast<unsigned long>(index.column() + 1);
    // Check boxes appear only below the header rows. Header rows of a check-box column show their
    // text.
    const bool bCheckBox =
        m_columns[nCol - 1].style.nControl == CGridStyle::CONTROL_CHECKBOX && nRow > m_nHeaderRows;
    switch (role)
    {
    case Qt::DisplayRole:
        return bCheckBox ? QVariant() : QVariant(GetShownText(nRow, nCol));
    case Qt::CheckStateRole:
        if (!bCheckBox)
            return QVariant();
        // The value text decides: " 1 " is checked, while "0", empty and "abc" (toInt gives 0) are
        // unchecked.
        return GetValue(nRow, nCol).trimmed().toInt() != 0 ? Qt::Checked : Qt::Unchecked;
    case Qt::EditRole:
        // Editing starts from the raw value text, not the locale-formatted text shown.
        return GetValue(nRow, nCol);
    case Qt::TextAlignmentRole:
        // Header rows are always centred, whatever the column's alignment.
        if (nRow <= m_nHeaderRows)
            return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
        return QVariant::fromValue(m_columns[nCol - 1].style.alignment);
    case Qt::ForegroundRole:
    {
        const QColor colour = GetTextColor(nRow, nCol);
        // An invalid colour gives an empty variant, so the view uses its palette.
        return colour.isValid() ? QVariant(colour) : QVariant();
    }
    default:
        return QVariant();
    }
}

bool CGridModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid())
        return false;
    const auto nRow = static_cast<unsigned long>(index.row() + 1);
    const auto nCol = static_cast<unsigned long>(index.column() + 1);
    if (role == Qt::CheckStateRole)
    {
        // A check stores "1" or "0", the texts the check-state read accepts.
        SetValue(nRow, nCol,
                 value.toInt() == Qt::Checked ? QStringLiteral("1") : QStringLiteral("0"));
        return true;
    }
    if (role != Qt::EditRole)
        return false;
    // The text is stored as the value and parsed for its number. An index outside the grid is
    // ignored by SetValue, yet true is returned.
    SetValue(nRow, nCol, value.toString());
    return true;
}

QVariant CGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (orientation == Qt::Vertical)
    {
        const auto nRow = static_cast<unsigned long>(section + 1);
        // Header rows get no number, and data rows count from 1 after them. With 2 header rows,
        // section 2 shows 1.
        return nRow <= m_nHeaderRows ? QVariant(QString())
                                     : QVariant(static_cast<int>(nRow - m_nHeaderRows));
    }
    QString text = GetHeader(static_cast<unsigned long>(section + 1));
    // A carriage return in a header is shown as a line break.
    text.replace(u'\r', u'\n');
    return text;
}

Qt::ItemFlags CGridModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Header rows can be neither selected, edited nor checked.
    if (static_cast<unsigned long>(index.row()) < m_nHeaderRows)
        return Qt::ItemIsEnabled;
    const CGridStyle& style = m_columns[static_cast<unsigned long>(index.column())].style;
    // A check-box column is toggled, not edited, so it gets no editable flag.
    if (style.nControl == CGridStyle::CONTROL_CHECKBOX)
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable;
    if (style.bReadOnly)
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}
