#pragma once
// The paints of the benchmarks that show widgets offscreen. Header only.
//
// PaintCounter: an event filter that counts the paints of the widget it is
// installed on and the area they cover, in pixels.
// RebuildSeconds(empty, rebuild, viewport, nTries): the processor time of
// the calling thread for rebuild() and the paint it asks of viewport, after
// empty() and its paint, untimed (the toolkit paints at the next frame, so
// the event loop is let turn, sleeping, until the paint has come): the
// least of nTries.
// DrawPending(): the paints the widgets have asked for, drawn now, as the
// window draws them when its event loop next turns.

#include "benchsupport/SpreadSignals.h"

#include <QApplication>
#include <QEvent>
#include <QObject>
#include <QPaintEvent>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>

namespace bench_signals
{
class PaintCounter : public QObject
{
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
        {
            ++nPaints;
            for (const QRect& rect : static_cast<QPaintEvent*>(event)->region())
                area += static_cast<double>(rect.width()) * rect.height();
        }
        return QObject::eventFilter(watched, event);
    }
    unsigned long nPaints = 0;
    double area = 0.0;
};

// Lets the event loop turn, sleeping, until paints has counted more than
// before (at most 10 s).
inline void WaitForPaint(const PaintCounter& paints, unsigned long before)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    QApplication::processEvents();
    while (paints.nPaints == before && std::chrono::steady_clock::now() < end)
        QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    if (paints.nPaints == before)
        std::abort();
}

inline void DrawPending()
{
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
}

inline double RebuildSeconds(const std::function<void()>& empty,
                             const std::function<void()>& rebuild, QWidget& viewport,
                             int nTries = 5)
{
    PaintCounter paints;
    viewport.installEventFilter(&paints);
    double least = 1e9;
    for (int i = 0; i < nTries; ++i)
    {
        empty();
        WaitForPaint(paints, paints.nPaints);
        const unsigned long before = paints.nPaints;
        const double start = ThreadSeconds();
        rebuild();
        WaitForPaint(paints, before);
        least = std::min(least, ThreadSeconds() - start);
    }
    viewport.removeEventFilter(&paints);
    return least;
}
} // namespace bench_signals
