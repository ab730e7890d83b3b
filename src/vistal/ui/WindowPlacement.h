#pragma once
// WINDOWPLACEMENT: a window's placement as the main window reads it from the
// profile and hands it to a window to apply once: flags, the show command
// (SW_HIDE keeps the window hidden, SW_SHOWMINIMIZED and SW_SHOWMAXIMIZED
// show it in that state, any other value shows it normally), the minimised
// and maximised positions (-1 when none; not used by the desktop here) and
// the normal rectangle in screen coordinates (an empty one leaves the
// window's geometry as it is).
//
// A plain record; user-interface thread only for ApplyWindowPlacement.

#include <QPoint>
#include <QRect>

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

// Puts the window at the placement's normal rectangle and shows it (or not)
// as the show command says.
void ApplyWindowPlacement(QWidget& window, const WINDOWPLACEMENT& placement);
