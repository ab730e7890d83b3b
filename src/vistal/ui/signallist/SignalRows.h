#pragma once
// CSignalRows: the rows a signal list view shows, derived from the list's
// values alone: which signals, in which order, with which cells. It is the
// one place that decides them; the view only applies what it answers to its
// grid.
//
// Data: the selection (CSignalSelection: which signals the settings select,
// followed signal by signal), the order the rows were derived for (the sort
// column's place among the cells, its kind and direction, and the settings
// the cells are computed with), and per shown signal its key: the sort
// column's value as the grid sorts it and the signal's rank in the
// selection.
//
// A derivation works on copies of the signals taken under one hold of the
// list's lock (by the selection), so a row's cells and its key always come
// from one consistent state of its signal; keys are never compared with a
// live value or with a cell's text. The rows are in key order: the sort
// column (ascending or descending), rows of equal values in the selection's
// order, as a stable sort of the selection on the sort column gives them.
//
// Follow is step by step: only the signals named, those that joined or left
// the selection and those whose marks or ranks changed are given again, and
// every other shown signal keeps its key, so that the rows already shown stay
// in key order and a row given again finds its place among them by binary
// search (bBefore). Whatever it cannot follow (no derivation yet, other
// settings, another order, many signals at once) it derives whole, and says
// so. Once every changed signal has been named, the rows are those a fresh
// derivation gives.
//
// Locking: the selection takes the list's lock; nothing here holds it. The
// cells are computed from the copies with the lock released.
//
// User-interface thread only.

#include "ordovan/SignalSelection.h"
#include "vistal/ui/common/GridModel.h"

#include <cstddef>
#include <functional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class CListSettings;
class CSignal;
class CSignalList;

class CSignalRows
{
public:
    // The cells of a signal, computed from a copy of it.
    using CellMaker = std::function<CGridModel::RowData(const CSignal&)>;
    // The order rows are derived for: the sort column's place among the
    // cells (none when the sort column is not shown), whether it sorts as
    // numbers and whether descending; and what else the cells depend on.
    struct Order
    {
        std::optional<std::size_t> nSortCell;
        bool bNumeric = false;
        bool bDescending = false;
        std::vector<int> columns;
        int nFreqUnit = 0;
        int nAmpUnit = 0;
        bool operator==(const Order&) const = default;
    };
    // A row: its signal and cells.
    struct Row
    {
        CSignal* signal = nullptr;
        CGridModel::RowData data;
    };
    // What a Follow answers: the signals whose rows go, and the rows to show
    // (again or anew); bWhole when it derived every row, which are then all
    // in shown, in their order.
    struct Diff
    {
        bool bWhole = false;
        std::vector<const CSignal*> left;
        std::vector<Row> shown;
    };

    // Every row, in order.
    std::vector<Row> Derive(CSignalList& list, const CListSettings& settings, const Order& order,
                            const CellMaker& cells);
    // The rows after notices that named these signals (compared only until
    // the list is known to hold them).
    Diff Follow(CSignalList& list, const CListSettings& settings, const Order& order,
                const std::unordered_set<const CSignal*>& named, const CellMaker& cells);
    // The next Follow derives every row.
    void Invalidate() { m_selection.Invalidate(); }

    // Whether the row of signal a goes before the row of signal b, by the
    // keys they were last given with (a signal without a row goes last).
    bool bBefore(const void* a, const void* b) const;
    // The same for one signal a against many b, a's key looked up once (a
    // binary search places one row among the others). Valid until the rows
    // change.
    std::function<bool(const void*)> BeforeOthers(const void* a) const;
    // Whether the signal has a row.
    bool bShows(const void* signal) const { return m_keys.count(signal) != 0; }

    // The most signals a Follow takes one by one; more are derived whole.
    static constexpr std::size_t MAX_FOLLOWED_ONE_BY_ONE = 32;

private:
    struct Key
    {
        CGridModel::SortKey value;
        CSignalSelection::Rank rank;
    };
    Row MakeRow(const CSignalSelection::Shown& shown, const CellMaker& cells);
    bool bKeyBefore(const Key& a, const Key& b) const;
    // bBefore with a's key (none: a has no row).
    bool bBefore(const Key* a, const void* b) const;

    CSignalSelection m_selection;
    Order m_order;
    std::unordered_map<const void*, Key> m_keys;
};
