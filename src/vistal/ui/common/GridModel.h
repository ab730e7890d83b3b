#pragma once
// CGridModel: the table behind every grid of the system. It keeps the grid's
// own numbering: row 0 is the header row and data rows are 1 to the row
// count; column 0 is the row-header column and data columns are 1 to the
// column count. Qt sees data row r as model row r-1 and data column c as
// model column c-1.
//
// Data: per column a header text (a "\r" in it is kept and shown as a line
// break) and a CGridStyle; per row a vector of cells, an attached item
// pointer (not owned) and an optional text colour; per cell the value text
// as written (numbers with "." decimals, whatever the user's locale), and
// optional overrides of the decimals and the text colour. A cell's own
// colour wins over its row's. Shown texts are computed from the value text
// on demand, so changing the user's locale or the decimals never touches a
// value. Each row is held on its own, so that rows moved over others move
// only pointers; the rows' items are also kept side by side in row order,
// so that finding an item's row reads one small array, first next to the
// row found last.
//
// The first data rows may be header rows (SetHeaderRows): read-only, with
// an empty row header; the rows after them are numbered from 1.
//
// Sorting is stable over one column: numbers by value for a numeric column,
// else the texts; empty cells sort before every value. A cell's number is
// read from its value text once, when the value is written, so a sort
// compares numbers and never reads texts. A sort moves the persistent
// indexes with their rows, so a view's selection, current cell and open
// editor stay on the rows they were on; rows already in order are left
// alone, and a reorder that moves one row is told as that row's move.
//
// User-interface thread only.

#include "vistal/ui/common/GridStyle.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class CGridModel : public QAbstractTableModel
{
public:
    explicit CGridModel(QObject* pParent = nullptr);

    unsigned long GetRowCount() const { return static_cast<unsigned long>(m_rows.size()); }
    unsigned long GetColCount() const { return static_cast<unsigned long>(m_columns.size()); }

    // nCount rows / columns inserted before data row / column nBefore (1 for
    // the first; past the end appends). Columns get the default style.
    void InsertRows(unsigned long nBefore, unsigned long nCount);
    void InsertCols(unsigned long nBefore, unsigned long nCount);
    // Data rows / columns nFirst to nLast; nothing outside the grid.
    void RemoveRows(unsigned long nFirst, unsigned long nLast);
    void RemoveCols(unsigned long nFirst, unsigned long nLast);
    // Moves data column nCol, with its header, style and cells, before data
    // column nBefore as numbered before the move (past the end: last).
    void MoveCol(unsigned long nCol, unsigned long nBefore);

    // The header text of data column nCol; row 0 of the grid.
    void SetHeader(unsigned long nCol, const QString& text);
    QString GetHeader(unsigned long nCol) const;
    void SetColStyle(unsigned long nCol, const CGridStyle& style);
    const CGridStyle& GetColStyle(unsigned long nCol) const;

    // Data rows 1 to nCount become read-only header rows; the row header of
    // a later row r shows r - nCount.
    void SetHeaderRows(unsigned long nCount);
    unsigned long GetHeaderRows() const { return m_nHeaderRows; }

    // Cells of data rows and columns; writes outside the grid are ignored,
    // reads outside give an empty text.
    void SetValue(unsigned long nRow, unsigned long nCol, const QString& value);
    QString GetValue(unsigned long nRow, unsigned long nCol) const;
    // Significant digits of the frequency and amplitude value texts.
    static constexpr int FREQ_DIGITS = 13;
    static constexpr int AMP_DIGITS = 7;
    // A cell's value as a number: an empty text, or one that is no number,
    // reads 0. SetNumber writes the number with nDigits significant digits.
    double dGetNumber(unsigned long nRow, unsigned long nCol) const;
    void SetNumber(unsigned long nRow, unsigned long nCol, double value, int nDigits);
    // A frequency or an amplitude with their digits; the no-frequency and
    // no-value marks leave the cell empty.
    void SetFreq(unsigned long nRow, unsigned long nCol, double freq);
    void SetAmp(unsigned long nRow, unsigned long nCol, float amp);
    // The text shown: the value in the user's locale with the cell's (else
    // the column's) decimals for a numeric column, else the value itself.
    QString GetShownText(unsigned long nRow, unsigned long nCol) const;
    void SetCellDecimals(unsigned long nRow, unsigned long nCol, int nDecimals);
    void SetCellColor(unsigned long nRow, unsigned long nCol, const QColor& colour);
    void SetRowColor(unsigned long nRow, const QColor& colour);
    // The colour the cell's text is drawn in; invalid for the default.
    QColor GetTextColor(unsigned long nRow, unsigned long nCol) const;

    // The item attached to a data row (not owned); null outside the grid.
    void SetItemDataPtr(unsigned long nRow, void* pData);
    void* GetItemDataPtr(unsigned long nRow) const;

    // Stable sort of every data row by data column nCol.
    void SortRows(unsigned long nCol, bool bDescending);
    // Every data row by data column nCol (ascending, else descending), rows
    // of equal values (every row when nCol is no column) by the rank of
    // their items, lower first, then in their present order: the order a
    // stable sort by nCol gives rows that were put in rank order first. The
    // rank is asked once per row.
    void SortRowsByColumnThenRank(unsigned long nCol, bool bDescending,
                                  const std::function<std::size_t(const void*)>& rank);

    // The row whose item is pItem (each row has its own item); 0 when none.
    unsigned long FindRow(const void* pItem) const;
    // The order of the rows (present places, for ReorderRows) once the
    // given data rows are put in their places among the others, which are in
    // order by data column nCol (ascending, else descending; every row ties
    // when nCol is no column), rows of equal values by bRankBefore of their
    // items: each found by binary search, the others keeping their order.
    std::vector<std::size_t>
    PlacedOrder(const std::vector<unsigned long>& rows, unsigned long nCol, bool bDescending,
                const std::function<bool(const void*, const void*)>& bRankBefore) const;
    // Puts row order[i] (a present place) at place i and moves the
    // persistent indexes along; nothing when nothing moves, and a reorder
    // that moves one row is told as that row's move.
    void ReorderRows(const std::vector<std::size_t>& order);
    // The same, told as a change of the values of the rows between the
    // first and the last that move (so that a view draws only those rows
    // again), not as a move: the persistent indexes of each row go with it,
    // so a current cell or a selection of single rows stays on its rows; a
    // selection range over several rows keeps its corners only.
    void ReorderRowValues(const std::vector<std::size_t>& order);
    // The place (data row) that data row nRow takes among the others, which
    // are in the order PlacedOrder reads, found by binary search; and the
    // move of one row's values there, told as ReorderRowValues tells it.
    unsigned long PlacedRow(unsigned long nRow, unsigned long nCol, bool bDescending,
                            const std::function<bool(const void*, const void*)>& bRankBefore) const;
    void MoveRowValues(unsigned long nFrom, unsigned long nTo);
    // Empties every cell of data row nRow and its colours; the item stays.
    void ClearRow(unsigned long nRow);

    // A cell as a writer gives it: the value text, the cell's own decimals
    // and text colour (none: the column's, the row's).
    struct CellData
    {
        QString value;
        std::optional<int> decimals;
        QColor colour;
    };
    // A whole row: per data column a cell, or nothing to leave that cell as
    // it is; the row's text colour (nothing: left as it is).
    struct RowData
    {
        std::vector<std::optional<CellData>> cells;
        std::optional<QColor> colour;
    };
    // Writes data row nRow; only the cells that change are drawn again.
    void SetRowData(unsigned long nRow, const RowData& data);

    // What a cell sorts by: empty cells and, in a numeric column, cells that
    // hold no number first, as the lowest number; the text (case-
    // insensitive) of a text column. SortKeyOf gives the key of a value text
    // as a column of that kind sorts it.
    struct SortKey
    {
        double number;
        QString text;
    };
    static SortKey SortKeyOf(const QString& value, bool bNumeric);
    static bool bKeyLess(const SortKey& a, const SortKey& b);

    // QAbstractTableModel.
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    struct Cell
    {
        QString value;
        // The value text read as a number, when it is one.
        std::optional<double> number;
        std::optional<int> decimals;
        QColor colour;
    };
    struct Row
    {
        std::vector<Cell> cells;
        void* pData = nullptr;
        QColor colour;
    };
    struct Column
    {
        QString header;
        CGridStyle style;
    };

    const Cell* pCell(unsigned long nRow, unsigned long nCol) const;
    Cell* pCell(unsigned long nRow, unsigned long nCol);
    void CellChanged(unsigned long nRow, unsigned long nCol);
    // The key of one row in column nCol (a data column), and of every row.
    SortKey SortKeyOf(const Row& row, unsigned long nCol) const;
    std::vector<SortKey> SortKeys(unsigned long nCol) const;
    // Whether the row at place a goes before the row at place b in the
    // order PlacedOrder reads.
    bool bPlacedBefore(std::size_t a, std::size_t b, unsigned long nCol, bool bDescending,
                       const std::function<bool(const void*, const void*)>& bRankBefore) const;
    // Reorders the rows by a stable sort of their present places.
    void StableSortRows(const std::function<bool(std::size_t, std::size_t)>& less);
    // The same when the reorder takes one row from one place to another:
    // told as that row's move. False when it is no such reorder.
    bool bMoveOneRow(const std::vector<std::size_t>& order);

    // Copies the items of the rows at places first to end (not included)
    // into the item index.
    void SyncItems(std::size_t first, std::size_t end);
    // Tells that the rows at places first to last (included) moved among
    // themselves as values, each from its place row to newPlace(row): the
    // selection and current cell go with their rows, and only that span is
    // drawn again.
    void TellRowValuesMoved(std::size_t first, std::size_t last,
                            const std::function<std::size_t(std::size_t)>& newPlace);

    // Each row on its own, so that moving rows moves only their pointers.
    std::vector<std::unique_ptr<Row>> m_rows;
    // Each row's item, in row order: what FindRow searches, contiguous;
    // the place FindRow looks at first.
    std::vector<const void*> m_items;
    mutable std::size_t m_nFindHint = 0;
    // How far on either side of that place FindRow looks before it searches
    // every row.
    static constexpr std::size_t FIND_NEAR = 64;
    std::vector<Column> m_columns;
    unsigned long m_nHeaderRows = 0;
};
