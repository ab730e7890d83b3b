/*
 * Applies a stored placement to a window: first its normal rectangle, then its show command, where
 * any unknown value shows the window normally.
 */
#include "vistal/ui/WindowPlacement.h"

#include <QWidget>

void ApplyWindowPlacement(QWidget& window, const WINDOWPLACEMENT& placement)
{
    // An empty or invalid rectangle keeps the window's current geometry.
    if (placement.rcNormalPosition.isValid())
        window.setGeometry(placement.rcNormalPosition);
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
