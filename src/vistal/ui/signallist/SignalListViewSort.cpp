// The signal list's column sort on a header double click.

#include "vistal/ui/signallist/SignalListView.h"

void CSignalListView::SortOnHeader(unsigned long nCol)
{
    CListSettings* settings = pGetListSettings();
    if (!settings || Grid().GetRowCount() == 0 || nCol == 0)
        return;
    const std::vector<COLUMN_NAMES>& order = settings->GetColumnNames();
    if (nCol > order.size())
        return;
    const COLUMN_NAMES column = order[nCol - 1];
    // The one-argument step gives none for a column without an entry; the
    // two-argument form then adds it as ascending.
    const bool bDescending = settings->SetSortOrder(column) == COLSORT_DESCENDING;
    settings->SetSortOrder(column, bDescending ? COLSORT_DESCENDING : COLSORT_ASCENDING);
    // The rows are derived again in the new order, rows of equal values in
    // the list's.
    TakeWholeNotice();
    FollowNotices();
}
