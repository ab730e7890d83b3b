// The signal list view applying the derived rows after the notices of a few
// signals, signal by signal: the work of their rows, not of the list's.

#include "vistal/ui/signallist/SignalListView.h"

#include "ordovan/Signal.h"
#include "ordovan/SignalList.h"

#include <QItemSelectionModel>

#include <algorithm>

std::optional<std::vector<const CSignal*>>
CSignalListView::FollowChanges(const std::unordered_set<const CSignal*>& changed,
                               const std::vector<const CSignal*>& userPlace)
{
    const CListSettings* settings = pGetListSettings();
    if (!settings || !m_pSignalList)
    {
        UpdateSignals();
        return std::nullopt;
    }
    FillRowOrder(*settings, m_passOrder);
    const CSignalRows::Diff diff =
        m_rows.Follow(*m_pSignalList, *settings, m_passOrder, changed, CellMaker());
    std::optional<std::vector<const CSignal*>> touched;
    if (diff.bWhole)
        ApplyWhole(diff.shown);
    else
    {
        // Most notices of a run change no row (a signal measured below the
        // top N, say): the grid is then left alone.
        if (!diff.left.empty() || !diff.shown.empty() || !m_displaced.empty())
            ApplyDiff(diff);
        touched.emplace(diff.left);
        for (const CSignalRows::Row& row : diff.shown)
            touched->push_back(row.signal);
    }
    PlaceBelowSelection(userPlace);
    return touched;
}

void CSignalListView::ApplyDiff(const CSignalRows::Diff& diff)
{
    // The rows at the user's place go back in order with the others.
    std::vector<const CSignal*> moved = std::exchange(m_displaced, {});
    std::erase_if(moved, [this](const CSignal* signal) { return !m_rows.bShows(signal); });
    // The signals that get a row, and the rows of those that have one.
    std::vector<const CSignalRows::Row*> joining;
    for (const CSignalRows::Row& row : diff.shown)
    {
        const unsigned long at = Grid().FindRow(row.signal);
        if (at == 0)
        {
            joining.push_back(&row);
            continue;
        }
        Grid().SetRowData(at, row.data);
        moved.push_back(row.signal);
    }
    std::reverse(joining.begin(), joining.end());
    // A row that goes gives its place to a signal that joins (unless the row
    // is selected), so that the number of rows stays and the grid draws only
    // the rows that changed.
    const auto take = [&](unsigned long at, const CSignalRows::Row& row)
    {
        m_ShownSignals.push_back(row.signal);
        Grid().SetItemDataPtr(at, row.signal);
        Grid().SetRowData(at, row.data);
        moved.push_back(row.signal);
    };
    for (const CSignal* signal : diff.left)
    {
        const unsigned long at = Grid().FindRow(signal);
        if (at == 0)
            continue;
        if (joining.empty() || selectionModel()->isRowSelected(static_cast<int>(at) - 1))
        {
            DeleteSignal(at);
            continue;
        }
        std::erase(m_ShownSignals, signal);
        Grid().ClearRow(at);
        take(at, *joining.back());
        joining.pop_back();
    }
    for (auto it = joining.rbegin(); it != joining.rend(); ++it)
    {
        const unsigned long at = Grid().GetRowCount() + 1;
        Grid().InsertRows(at, 1);
        take(at, **it);
    }
    if (!moved.empty())
        PlaceRowsOf(moved);
}

void CSignalListView::PlaceRowsOf(const std::vector<const CSignal*>& signals)
{
    std::vector<unsigned long> rows;
    rows.reserve(signals.size());
    for (const CSignal* signal : signals)
        if (const unsigned long row = Grid().FindRow(signal))
            rows.push_back(row);
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    if (rows.empty())
        return;
    // By the keys the rows were derived with: the other rows are in that
    // order, so each finds its place by binary search among them.
    const auto bBefore = [this](const void* a, const void* b) { return m_rows.bBefore(a, b); };
    // Moved as values, so that the grid draws only the rows between a row's
    // old and new place; a selection range over several rows is moved row by
    // row instead, so that it stays on its signals.
    const QItemSelection selection = selectionModel()->selection();
    const bool bAsValues =
        std::none_of(selection.begin(), selection.end(),
                     [](const QItemSelectionRange& range) { return range.height() > 1; });
    if (bAsValues && rows.size() == 1)
    {
        // The row placed is compared with each other row it meets.
        const void* placed = Grid().GetItemDataPtr(rows.front());
        const std::function<bool(const void*)> bPlacedBefore = m_rows.BeforeOthers(placed);
        const auto bBeforeOthers = [&](const void* a, const void* b)
        { return a == placed ? bPlacedBefore(b) : m_rows.bBefore(a, b); };
        Grid().MoveRowValues(rows.front(), Grid().PlacedRow(rows.front(), 0, false, bBeforeOthers));
        return;
    }
    const std::vector<std::size_t> order = Grid().PlacedOrder(rows, 0, false, bBefore);
    if (bAsValues)
        Grid().ReorderRowValues(order);
    else
        Grid().ReorderRows(order);
}

void CSignalListView::PlaceBelowSelection(const std::vector<const CSignal*>& signals)
{
    // The selection is read only for signals to place: most passes have none.
    if (signals.empty())
        return;
    const std::vector<unsigned long> selected = GetSelectedRows();
    if (selected.size() != 1)
        return;
    const CSignal* chosen = pSignalAt(selected.front());
    for (const CSignal* signal : signals)
    {
        const unsigned long from = Grid().FindRow(signal);
        const unsigned long below = Grid().FindRow(chosen);
        if (from == 0 || below == 0 || signal == chosen)
            continue;
        Grid().MoveRowValues(from, from > below ? below + 1 : below);
        m_displaced.push_back(signal);
    }
}
