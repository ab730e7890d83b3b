/*
 * MakeRow computes a row's cells from the signal's copy and records the signal's key. Derive
 * rebuilds the whole selection, making a row and a key for each signal and sorting the rows.
 * Follow updates only the keys of the signals the selection reports as left or shown again.
 * bBefore and BeforeOthers compare the recorded keys, so the order is always that of the keys as
 * last given.
 */
#include "vistal/ui/signallist/SignalRows.h"

#include "ordovan/Signal.h"
#include "ordovan/SignalList.h"

#include <algorithm>

CSignalRows::Row CSignalRows::MakeRow(const CSignalSelection::Shown& shown, const CellMaker& cells)
{
    Row row{shown.signal, cells(shown.copy)};
    // Without a sort cell, or with an empty one, every row gets the same empty-string key and the
    // rank alone decides.
    Key key{CGridModel::SortKeyOf(QString(), false), shown.rank};
    if (m_order.nSortCell && *m_order.nSortCell < row.data.cells.size())
        if (const auto& cell = row.data.cells[*m_order.nSortCell])
            key.value = CGridModel::SortKeyOf(cell->value, m_order.bNumeric);
    // Replaces the key of a signal that is given again.
    m_keys.insert_or_assign(shown.signal, std::move(key));
    return row;
}

std::vector<CSignalRows::Row> CSignalRows::Derive(CSignalList& list, const CListSettings& settings,
                                                  const Order& order, const CellMaker& cells)
{
    m_order = order;
    // Keys are cleared so that a signal no longer selected has none and counts as having no row.
    m_keys.clear();
    const std::vector<CSignalSelection::Shown> selected = m_selection.Rebuild(list, settings);
    std::vector<Row> rows;
    rows.reserve(selected.size());
    for (const CSignalSelection::Shown& shown : selected)
        rows.push_back(MakeRow(shown, cells));
    std::stable_sort(rows.begin(), rows.end(),
                     [this](const Row& a, const Row& b) { return bBefore(a.signal, b.signal); });
    return rows;
}

CSignalRows::Diff CSignalRows::Follow(CSignalList& list, const CListSettings& settings,
                                      const Order& order,
                                      const std::unordered_set<const CSignal*>& named,
                                      const CellMaker& cells)
{
    Diff diff;
    CSignalSelection::Change change;
    // bFollow is asked only when the order is unchanged and at most 32 signals are named.
    if (order != m_order || named.size() > MAX_FOLLOWED_ONE_BY_ONE ||
        !m_selection.bFollow(list, settings, named, change))
    {
        diff.bWhole = true;
        diff.shown = Derive(list, settings, order, cells);
        return diff;
    }
    // A signal that left loses its key, so bShows is false for it.
    for (const CSignal* signal : change.left)
        m_keys.erase(signal);
    diff.left = std::move(change.left);
    diff.shown.reserve(change.shown.size());
    for (const CSignalSelection::Shown& shown : change.shown)
        diff.shown.push_back(MakeRow(shown, cells));
    return diff;
}

bool CSignalRows::bKeyBefore(const Key& a, const Key& b) const
{
    // Descending reverses only the value comparison; equal values keep rank order either way.
    if (m_order.nSortCell)
    {
        if (CGridModel::bKeyLess(a.value, b.value))
            return !m_order.bDescending;
        if (CGridModel::bKeyLess(b.value, a.value))
            return m_order.bDescending;
    }
    return m_selection.bRankBefore(a.rank, b.rank);
}

bool CSignalRows::bBefore(const Key* a, const void* b) const
{
    const auto keyB = m_keys.find(b);
    // A present key goes before a missing one. A missing key goes before nothing, not even another
    // missing one.
    if (!a || keyB == m_keys.end())
        return a && keyB == m_keys.end();
    return bKeyBefore(*a, keyB->second);
}

bool CSignalRows::bBefore(const void* a, const void* b) const
{
    const auto keyA = m_keys.find(a);
    return bBefore(keyA == m_keys.end() ? nullptr : &keyA->second, b);
}

std::function<bool(const void*)> CSignalRows::BeforeOthers(const void* a) const
{
    // The map's entries stay where they are until one is erased.
    const auto keyA = m_keys.find(a);
    const Key* key = keyA == m_keys.end() ? nullptr : &keyA->second;
    return [this, key](const void* b) { return bBefore(key, b); };
}
