// The signal list view's answers to its list's notifications and questions.

#include "vistal/ui/signallist/SignalListView.h"

#include "ordovan/Signal.h"
#include "ordovan/SignalList.h"
#include "platform/Messages.h"
#include "support/FreqRange.h"
#include "toolwell/UserMessages.h"

#include <QEvent>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <unordered_set>
#include <utility>
#include <vector>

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
    // row lands below the one whole row selected (the user's place).
    const auto* signal = reinterpret_cast<const CSignal*>(lParam);
    m_pending.changed.insert(signal);
    if (GetSelectedRows().size() == 1)
        m_pending.userPlace.push_back(signal);
    TakeNotice(true);
    return 0;
}

LRESULT CSignalListView::OnInsertColSignals(WPARAM, LPARAM)
{
    if (m_bIgnoreNotifications)
        return 0;
    // An insertion changes the duplicate and ambient marks of the rows
    // already shown, and so which of them the settings select.
    TakeWholeNotice();
    return 0;
}

LRESULT CSignalListView::OnRemoveSignals(WPARAM, LPARAM lParam)
{
    // The marks around the signals that go change: the next pass derives
    // every row.
    m_rows.Invalidate();
    if (m_bIgnoreNotifications)
        return 0;
    // The signals are freed once the notice returns: their rows go now.
    const SignalVector& removed = vectorOf(lParam);
    const std::unordered_set<const CSignal*> gone(removed.begin(), removed.end());
    if (gone.count(m_pending.pBringIntoView))
        m_pending.pBringIntoView = nullptr;
    for (const CSignal* signal : gone)
    {
        m_pending.changed.erase(signal);
        m_markers.Retire(signal);
    }
    const auto bGone = [&gone](const CSignal* signal) { return gone.count(signal) != 0; };
    std::erase_if(m_pending.userPlace, bGone);
    std::erase_if(m_displaced, bGone);
    RedrawLock lock(*this);
    CWaitCursor wait;
    RemoveRowsOf(bGone);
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
        TakeWholeNotice();
    return 0;
}

LRESULT CSignalListView::OnGetViewedSignals(WPARAM, LPARAM lParam)
{
    FollowNotices();
    SignalVector& out = vectorOf(lParam);
    for (unsigned long row = 1; row <= Grid().GetRowCount(); ++row)
        out.push_back(static_cast<CSignal*>(Grid().GetItemDataPtr(row)));
    return 0;
}

LRESULT CSignalListView::OnGetSelectedSignals(WPARAM, LPARAM lParam)
{
    FollowNotices();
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
    FollowNotices();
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
    // A changed signal (a measurement moving it onto another's frequency)
    // may change which signals the settings select; its row is brought
    // into view.
    const auto* signal = reinterpret_cast<const CSignal*>(lParam);
    m_pending.changed.insert(signal);
    m_pending.pBringIntoView = signal;
    TakeNotice();
    return 0;
}

LRESULT CSignalListView::OnUpdateColSignals(WPARAM, LPARAM lParam)
{
    if (m_bIgnoreNotifications)
        return 0;
    const SignalVector& changed = vectorOf(lParam);
    m_pending.changed.insert(changed.begin(), changed.end());
    TakeNotice();
    return 0;
}

void CSignalListView::TakeNotice(bool bInsert)
{
    m_pending.bInsertsOnly = m_pending.bInsertsOnly && bInsert;
    const auto now = std::chrono::steady_clock::now();
    if (!m_pending.bFollow)
        m_pending.first = now;
    m_pending.last = now;
    ++m_pending.nNotices;
    m_pending.bFollow = true;
    ScheduleFollow(now);
}

void CSignalListView::TakeWholeNotice()
{
    m_rows.Invalidate();
    m_pending.bWhole = true;
    TakeNotice();
}

void CSignalListView::ScheduleFollow(std::chrono::steady_clock::time_point now)
{
    if (m_pFollowTimer->isActive())
        return;
    using namespace std::chrono;
    // The window's share: after a pass that took t, the next waits until t
    // has gone by since it ended (at most a second).
    const auto since = now - m_lastPassEnd;
    const auto wait = std::clamp(duration_cast<milliseconds>(m_lastPassCost - since),
                                 milliseconds(0), milliseconds(1000));
    m_pFollowTimer->start(static_cast<int>(wait.count()));
}

void CSignalListView::FollowDueNotices()
{
    if (m_pFollowTimer->isActive() && m_pFollowTimer->interval() == 0)
        OnFollowTimer();
}

void CSignalListView::OnFollowTimer()
{
    // The rows stay where they are under an open editor: the pass comes
    // when it closes, or is tried again a little later.
    if (bIsEditing())
    {
        m_pFollowTimer->start(EDIT_RETRY_MS);
        return;
    }
    // A burst still arriving (more notices than a pass follows one by one,
    // the last of them just now) is followed once it has ended, in one
    // derivation rather than one for each part of it.
    using namespace std::chrono;
    const auto now = steady_clock::now();
    const bool bBurst =
        m_pending.nNotices > 1 &&
        (m_pending.bWhole || m_pending.changed.size() > CSignalRows::MAX_FOLLOWED_ONE_BY_ONE);
    if (bBurst && m_pending.bFollow && now - m_pending.last < milliseconds(BURST_GAP_MS) &&
        now - m_pending.first < milliseconds(BURST_MAX_MS))
    {
        m_pFollowTimer->start(BURST_GAP_MS);
        return;
    }
    const auto sincePaint = duration_cast<milliseconds>(now - m_lastPaint);
    if (!m_pending.bWaitedForFrame && sincePaint < milliseconds(FRAME_MS))
    {
        m_pending.bWaitedForFrame = true;
        const auto left = milliseconds(FRAME_MS) - sincePaint;
        m_pFollowTimer->start(static_cast<int>(std::max<long long>(1, left.count())));
        return;
    }
    FollowNotices();
}

bool CSignalListView::viewportEvent(QEvent* pEvent)
{
    if (pEvent->type() == QEvent::Paint)
        m_lastPaint = std::chrono::steady_clock::now();
    return CGridView::viewportEvent(pEvent);
}

void CSignalListView::FollowNotices()
{
    if (!m_pending.bFollow)
        return;
    m_pFollowTimer->stop();
    PendingNotices pending = std::exchange(m_pending, PendingNotices());
    if (!pending.bInsertsOnly)
        pending.userPlace.clear();
    ++m_nPasses;
    const auto start = std::chrono::steady_clock::now();
    // A whole derivation holds the drawing until it ends; a pass signal by
    // signal lets the grid draw again only the rows it changed.
    // The markers of the signals whose rows changed, or of every row.
    std::optional<std::vector<const CSignal*>> touched;
    if (pending.bWhole)
    {
        FollowList();
        PlaceBelowSelection(pending.userPlace);
    }
    else
        touched = FollowChanges(pending.changed, pending.userPlace);
    // After a pass signal by signal only a signal the rows show has a row:
    // the grid is searched for no other (most of a run's signals under the
    // top N have none).
    const bool bMayHaveRow =
        pending.pBringIntoView && (!touched || m_rows.bShows(pending.pBringIntoView));
    const unsigned long row = bMayHaveRow ? GetRowForSignal(pending.pBringIntoView) : NO_ROW;
    if (row != NO_ROW)
    {
        // Brought into view, at its first column, without moving the
        // current cell; a row in view already stays where it is. A row below
        // the window comes in at its top, a row above it at its bottom, so
        // that a measurement going down (or up) the rows turns a page once
        // for a window of rows, not at each row.
        const QModelIndex at = Grid().index(static_cast<int>(row) - 1, 0);
        const QRect rect = at.isValid() ? visualRect(at) : QRect();
        if (at.isValid() && !viewport()->rect().contains(rect))
            scrollTo(at, rect.bottom() >= viewport()->height() ? PositionAtTop
                         : rect.top() < 0                      ? PositionAtBottom
                                                               : EnsureVisible);
    }
    if (touched)
        FollowMarkersOf(*touched);
    else
        DoMarkers();
    // The next notices go into the set of a pass of a few signals, emptied:
    // it keeps its few buckets, and a notice then allocates none.
    if (m_pending.changed.empty() && pending.changed.size() <= CSignalRows::MAX_FOLLOWED_ONE_BY_ONE)
    {
        pending.changed.clear();
        m_pending.changed.swap(pending.changed);
    }
    m_lastPassEnd = std::chrono::steady_clock::now();
    m_lastPassCost = m_lastPassEnd - start;
}
