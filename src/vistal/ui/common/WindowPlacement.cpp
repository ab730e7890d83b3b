/*
 * Applies a stored placement to a widget and works out where a rectangle lands on the screens. The
 * widget overload of OnScreenRect gathers each screen's available area and passes them to the
 * rectangle overload, which does the arithmetic.
 */
#include "vistal/ui/common/WindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

void ApplyWindowPlacement(QWidget& window, const WINDOWPLACEMENT& placement)
{
    // An invalid normal rectangle leaves the geometry untouched, and only the show command
    // applies.
    if (placement.rcNormalPosition.isValid())
        window.setGeometry(
            screen_placement::OnScreenRect(placement.rcNormalPosition, true, window));
    switch (placement.showCmd)
    {
    case WINDOWPLACEMENT::SW_HIDE:
        window.hide();
        break;
    case WINDOWPLACEMENT::SW_SHOWMINIMIZED:
        window.showMinimized();
        break;
    case WINDOWPLACEMENT::SW_SHOWMAXIMIZED:
        window.showMaximized();
        break;
    default:
        window.showNormal();
        break;
    }
}

namespace screen_placement
{
QRect OnScreenRect(const QRect& stored, bool bStored, const QRect& screenArea,
                   const std::vector<QRect>& screens)
{
    // With no screen area there is nothing to fit against, so the stored rectangle comes back
    // unchanged.
    if (screenArea.isEmpty())
        return stored;
    if (!bStored)
    {
        // For an area of 1920 by 1040, the first rectangle is 1536 by 832, centred on the area.
        QRect first(0, 0, static_cast<int>(screenArea.width() * FIRST_SHARE),
                    static_cast<int>(screenArea.height() * FIRST_SHARE));
        first.moveCenter(screenArea.center());
        return first;
    }
    for (const QRect& screen : screens)
    {
        const QRect shown = screen.intersected(stored);
        // Overlap of at least 50 by 50 with any screen keeps the stored rectangle exactly,
        // position included.
        if (shown.width() >= MIN_VISIBLE && shown.height() >= MIN_VISIBLE)
            return stored;
    }
    // A 2000 by 1200 rectangle off every screen, with a 1920 by 1040 area, becomes 1880 by 1000.
    // std::max keeps the clamp's upper bound at least 1 on tiny areas.
    QRect moved(0, 0, std::clamp(stored.width(), 1, std::max(1, screenArea.width() - FRAME_ROOM)),
                std::clamp(stored.height(), 1, std::max(1, screenArea.height() - FRAME_ROOM)));
    moved.moveCenter(screenArea.center());
    return moved;
}

QRect OnScreenRect(const QRect& stored, bool bStored, const QWidget& window)
{
    // A widget not yet shown may have no screen, so the primary screen's area is used instead.
    const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return stored;
    std::vector<QRect> screens;
    for (const QScreen* each : QGuiApplication::screens())
        screens.push_back(each->availableGeometry());
    return OnScreenRect(stored, bStored, screen->availableGeometry(), screens);
}
} // namespace screen_placement
