#pragma once
// Lets the event loop turn until a signal list view has followed the list's
// notices taken so far (it does so on a later turn, in one pass); false when
// it has not done so within 20 s. Between turns the loop sleeps until its
// next event (the view's pass waits for a timer), so a test waiting here
// takes no processor from the tests beside it. Header-only.

#include "vistal/ui/signallist/SignalListView.h"

#include <QCoreApplication>
#include <QTimer>

#include <chrono>

inline bool bListSettled(const CSignalListView& view)
{
    // The deadline is an event too: the wait ends by then at the latest.
    QTimer deadline;
    deadline.setSingleShot(true);
    deadline.start(std::chrono::seconds(20));
    while (view.bNoticesPending() && deadline.isActive())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return !view.bNoticesPending();
}
