// The signal list view following the notices of a few signals, signal by
// signal: the work of their rows, not of the list's.

#include "vistal/ui/signallist/SignalListView.h"

#include "ordovan/Signal.h"
#include "ordovan/SignalList.h"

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
    // Rows of signals no longer selected go before any signal is read.
    for (const CSignal* signal : change.left)
        if (const unsigned long row = Grid().FindRow(signal))
            DeleteSignal(row);
    // The rows of the signals named and of those marked anew are shown
    // again; the signals that joined the selection get rows.
    std::vector<const CSignal*> moved;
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
    for (CSignal* signal : change.entered)
    {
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
    // The places are found under the list's lock (the ranks read the
    // signals); the rows move once it is released.
    std::vector<std::size_t> order;
    {
        std::shared_lock hold(*m_pSignalList->pGetLock());
        order = Grid().PlacedOrder(rows, col, bDescending,
                                   [this](const void* a, const void* b)
                                   {
                                       return m_selection.bBeforeLocked(
                                           *m_pSignalList, static_cast<const CSignal*>(a),
                                           static_cast<const CSignal*>(b));
                                   });
    }
    Grid().ReorderRows(order);
}
