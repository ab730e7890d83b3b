// The signal list view's answers to its list's notifications and questions.

#include "vistal/ui/signallist/SignalListView.h"

#include "ordovan/Signal.h"
#include "ordovan/SignalList.h"
#include "platform/Messages.h"
#include "support/FreqRange.h"
#include "toolwell/UserMessages.h"

#include <algorithm>
#include <mutex>
#include <shared_mutex>

namespace
{
using SignalVector = std::vector<CSignal*>;

SignalVector& vectorOf(LPARAM lParam)
{
    return *reinterpret_cast<SignalVector*>(lParam);
}
} // namespace

LRESULT CSignalListView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The nine handlers are virtual, in this order after the grid's own.
    using Handler = LRESULT (CSignalListView::*)(WPARAM, LPARAM);
    static const struct
    {
        UINT message;
        Handler handler;
    } handlers[] = {
        {WM_INSERT_SIGNAL, &CSignalListView::OnInsertSignal},
        {WM_INSERT_COL_SIGNALS, &CSignalListView::OnInsertColSignals},
        {WM_REMOVE_SIGNALS, &CSignalListView::OnRemoveSignals},
        {WM_GET_VIEWED_SIGNALS, &CSignalListView::OnGetViewedSignals},
        {WM_GET_SELECTED_SIGNALS, &CSignalListView::OnGetSelectedSignals},
        {WM_GET_SIGNALS_FROM_RANGE, &CSignalListView::OnGetSignalsFromRange},
        {WM_UPDATE_SIGNAL, &CSignalListView::OnUpdateSignal},
        {WM_UPDATE_COL_SIGNALS, &CSignalListView::OnUpdateColSignals},
        {WM_REDISPLAY_SIGNALS, &CSignalListView::OnRedisplaySignals},
    };
    for (const auto& entry : handlers)
        if (entry.message == message)
            return lParam || message == WM_REDISPLAY_SIGNALS
                       ? (this->*entry.handler)(wParam, lParam)
                       : 0;
    return CMessageTarget::WindowProc(message, wParam, lParam);
}

LRESULT CSignalListView::OnInsertSignal(WPARAM, LPARAM lParam)
{
    if (m_bIgnoreNotifications)
        return 0;
    // The rows are those the settings select, as after a rebuild. A new
    // row lands below the one whole row selected and stays there (the
    // user's place); otherwise the rows are sorted as the rebuild sorts.
    FollowList(GetSelectedRows().size() != 1);
    DoMarkers();
    return 0;
}

LRESULT CSignalListView::OnInsertColSignals(WPARAM, LPARAM lParam)
{
    if (m_bIgnoreNotifications)
        return 0;
    {
        CWaitCursor wait;
        // An insertion changes the duplicate and ambient marks of the rows
        // already shown, and so which of them the settings select.
        FollowList(true);
    }
    DoMarkers();
    return 0;
}

LRESULT CSignalListView::OnRemoveSignals(WPARAM, LPARAM lParam)
{
    if (m_bIgnoreNotifications)
        return 0;
    RedrawLock lock(*this);
    CWaitCursor wait;
    for (CSignal* signal : vectorOf(lParam))
    {
        const unsigned long row = GetRowForSignal(signal);
        if (row != NO_ROW)
            DeleteSignal(row);
    }
    // The markers stay until they are next drawn.
    return 0;
}

LRESULT CSignalListView::OnRedisplaySignals(WPARAM, LPARAM)
{
    // Removals change the duplicate marks of the signals left: a signal
    // hidden behind a higher duplicate may be selected now. While the view
    // changes the ambient list itself, the rows are only shown again.
    if (m_bIgnoreNotifications)
        UpdateSignals();
    else
        FollowList(true);
    return 0;
}

LRESULT CSignalListView::OnGetViewedSignals(WPARAM, LPARAM lParam)
{
    SignalVector& out = vectorOf(lParam);
    for (unsigned long row = 1; row <= Grid().GetRowCount(); ++row)
        out.push_back(static_cast<CSignal*>(Grid().GetItemDataPtr(row)));
    return 0;
}

LRESULT CSignalListView::OnGetSelectedSignals(WPARAM, LPARAM lParam)
{
    SignalVector& out = vectorOf(lParam);
    for (unsigned long row : GetSelectedRows())
        out.push_back(static_cast<CSignal*>(Grid().GetItemDataPtr(row)));
    return 0;
}

LRESULT CSignalListView::OnGetSignalsFromRange(WPARAM wParam, LPARAM lParam)
{
    const auto* range = reinterpret_cast<const CFreqRange*>(wParam);
    if (!range)
        return 0;
    const double lo = std::min(range->dGetStartFreq(), range->dGetStopFreq());
    const double hi = std::max(range->dGetStartFreq(), range->dGetStopFreq());
    // The shown signals, in the order of adding (not the rows' order); their
    // frequencies are read under the list's lock.
    std::shared_lock<std::shared_mutex> lock;
    if (m_pSignalList)
        lock = std::shared_lock(*m_pSignalList->pGetLock());
    SignalVector& out = vectorOf(lParam);
    for (CSignal* signal : m_ShownSignals)
        if (signal && signal->dGetFreq() >= lo && signal->dGetFreq() <= hi)
            out.push_back(signal);
    return 0;
}

LRESULT CSignalListView::OnUpdateSignal(WPARAM, LPARAM lParam)
{
    if (m_bIgnoreNotifications)
        return 0;
    {
        RedrawLock lock(*this);
        // A changed signal (a measurement moving it onto another's
        // frequency) may change which signals the settings select.
        FollowList(true);
        const unsigned long row = GetRowForSignal(reinterpret_cast<CSignal*>(lParam));
        if (row != NO_ROW)
        {
            // Brought into view without moving the current cell.
            const QModelIndex at = Grid().index(static_cast<int>(row) - 1, 0);
            if (at.isValid())
                scrollTo(at);
        }
    }
    DoMarkers();
    return 0;
}

LRESULT CSignalListView::OnUpdateColSignals(WPARAM, LPARAM lParam)
{
    if (m_bIgnoreNotifications)
        return 0;
    FollowList(true);
    DoMarkers();
    return 0;
}
