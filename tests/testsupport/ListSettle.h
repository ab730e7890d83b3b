#pragma once
// Lets the event loop turn until a signal list view has followed the list's
// notices taken so far (it does so on a later turn, in one pass); false when
// it has not done so within 20 s. Header-only.

#include "vistal/ui/signallist/SignalListView.h"

#include <QCoreApplication>

#include <chrono>

inline bool bListSettled(const CSignalListView& view)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (view.bNoticesPending() && std::chrono::steady_clock::now() < end)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return !view.bNoticesPending();
}
