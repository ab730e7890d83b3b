// The signal list view following the notices of a few signals, signal by
// signal: the work of their rows, not of the list's.

#include "vistal/ui/signallist/SignalListView.h"

#include "ordovan/Signal.h"
#include "ordovan/SignalList.h"

#include <QItemSelectionModel>

#include <algorithm>
#include <mutex>
#include <shared_mutex>

void CSignalListView::FollowChanges(const std::unordered_set<const CSignal*>& changed, bool bSort)
{
    const CListSettings* settings = pGetListSettings();
    CSignalSelection::Change change;
    if (!settings || !m_pSignalList || changed.size() > MAX_FOLLOWED_ONE_BY_ONE ||
        !m_selection.bFollow(*m_pSignalList, *settings, changed, change))
    {
        FollowList(bSort);
        return;
    }
    // Rows of signals no longer selected go before any signal is read. A
    // row that goes gives its place to a signal that joins (unless the row
    // is selected), so that the number of rows stays and the grid draws
    // only the rows that changed.
    std::vector<CSignal*> joining(change.entered.rbegin(), change.entered.rend());
    std::vector<const CSignal*> moved;
    for (const CSignal* signal : change.left)
    {
        const unsigned long row = Grid().FindRow(signal);
        if (row == 0)
            continue;
        if (!bSort || joining.empty() || selectionModel()->isRowSelected(static_cast<int>(row) - 1))
        {
            DeleteSignal(row);
            continue;
        }
        CSignal* next = joining.back();
        joining.pop_back();
        std::erase(m_ShownSignals, signal);
        m_ShownSignals.push_back(next);
        Grid().ClearRow(row);
        Grid().SetItemDataPtr(row, next);
        ShowSignal(row, next);
        if (settings->m_bAmpMarkers)
            ShowAmpMarker(next);
        moved.push_back(next);
    }
    // The rows of the signals named and of those marked anew are shown
    // again; the other signals that joined the selection get rows.
    for (const CSignal* signal : changed)
        if (const unsigned long row = Grid().FindRow(signal))
        {
            ShowSignal(row, pSignalAt(row));
            moved.push_back(signal);
        }
    for (CSignal* signal : change.remarked)
        if (const unsigned long row = Grid().FindRow(signal))
        {
            ShowSignal(row, signal);
            moved.push_back(signal);
        }
    for (auto it = joining.rbegin(); it != joining.rend(); ++it)
    {
        CSignal* signal = *it;
        if (bSort)
        {
            m_ShownSignals.push_back(signal);
            AppendRow(signal);
            moved.push_back(signal);
        }
        else
        {
            // Below the one selected row, the user's place, out of the
            // rebuild's order: the next pass puts the rows in order again.
            AddSignal(signal);
            m_selection.Invalidate();
        }
    }
    if (bSort && !moved.empty())
        PlaceRowsOf(*settings, moved);
}

void CSignalListView::PlaceRowsOf(const CListSettings& settings,
                                  const std::vector<const CSignal*>& signals)
{
    std::vector<unsigned long> rows;
    rows.reserve(signals.size());
    for (const CSignal* signal : signals)
        rows.push_back(Grid().FindRow(signal));
    const auto sortColumn = static_cast<COLUMN_NAMES>(settings.m_nSortColumn);
    int index = -1;
    const unsigned long col =
        settings.bGetColumnNameIndex(sortColumn, index) ? static_cast<unsigned long>(index + 1) : 0;
    const bool bDescending = settings.eGetSortOrder(sortColumn) == COLSORT_DESCENDING;
    const auto bRankBefore = [this](const void* a, const void* b)
    {
        return m_selection.bBeforeLocked(*m_pSignalList, static_cast<const CSignal*>(a),
                                         static_cast<const CSignal*>(b));
    };
    // Moved as values, so that the grid draws only the rows between a row's
    // old and new place; a selection range over several rows is moved row by
    // row instead, so that it stays on its signals.
    const QItemSelection selection = selectionModel()->selection();
    const bool bAsValues =
        std::none_of(selection.begin(), selection.end(),
                     [](const QItemSelectionRange& range) { return range.height() > 1; });
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    // The places are found under the list's lock (the ranks read the
    // signals); the rows move once it is released.
    if (bAsValues && rows.size() == 1)
    {
        unsigned long place = 0;
        {
            std::shared_lock hold(*m_pSignalList->pGetLock());
            place = Grid().PlacedRow(rows.front(), col, bDescending, bRankBefore);
        }
        Grid().MoveRowValues(rows.front(), place);
        return;
    }
    std::vector<std::size_t> order;
    {
        std::shared_lock hold(*m_pSignalList->pGetLock());
        order = Grid().PlacedOrder(rows, col, bDescending, bRankBefore);
    }
    if (bAsValues)
        Grid().ReorderRowValues(order);
    else
        Grid().ReorderRows(order);
}
