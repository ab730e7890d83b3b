#pragma once
// WINDOWPLACEMENT: a window's placement as the main window reads it from the
// profile and hands it to a window to apply once: flags, the show command
// (SW_HIDE keeps the window hidden, SW_SHOWMINIMIZED and SW_SHOWMAXIMIZED
// show it in that state, any other value shows it normally), the minimised
// and maximised positions (-1 when none; not used by the desktop here) and
// the normal rectangle in screen coordinates (an empty one leaves the
// window's geometry as it is).
//
// A plain record; user-interface thread only for ApplyWindowPlacement and
// the screen placements.

#include <QPoint>
#include <QRect>

#include <vector>

class QWidget;

struct WINDOWPLACEMENT
{
    static constexpr unsigned int SW_HIDE = 0;
    static constexpr unsigned int SW_SHOWNORMAL = 1;
    static constexpr unsigned int SW_SHOWMINIMIZED = 2;
    static constexpr unsigned int SW_SHOWMAXIMIZED = 3;

    unsigned int flags = 0;
    unsigned int showCmd = SW_SHOWNORMAL;
    QPoint ptMinPosition{-1, -1};
    QPoint ptMaxPosition{-1, -1};
    QRect rcNormalPosition;
};

// Puts the window at the placement's normal rectangle (moved onto a screen
// when it lies off every one, OnScreenRect) and shows it (or not) as the
// show command says.
void ApplyWindowPlacement(QWidget& window, const WINDOWPLACEMENT& placement);

// Where a window goes on the screens (available areas, without task bars):
// without a stored rectangle, centred on its screen's area at FIRST_SHARE of
// its width and height, so that the frame and title bar around it show too;
// a stored rectangle that shows at least MIN_VISIBLE pixels each way on one
// of the screens stays as it is; any other comes back at its size (cut to
// the area less the frame's room) centred on the window's screen.
namespace screen_placement
{
constexpr double FIRST_SHARE = 0.8;
constexpr int MIN_VISIBLE = 50;
// Room kept for the frame and title bar around a moved rectangle.
constexpr int FRAME_ROOM = 40;

QRect OnScreenRect(const QRect& stored, bool bStored, const QRect& screenArea,
                   const std::vector<QRect>& screens);
// The same on the system's screens: the window's own screen (the primary
// one before it is shown) and all available areas.
QRect OnScreenRect(const QRect& stored, bool bStored, const QWidget& window);
} // namespace screen_placement
