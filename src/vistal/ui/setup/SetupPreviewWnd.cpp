/*
 * On each repaint, fills the whole rectangle with the background first and then draws the blue
 * disc over it.
 */
#include "vistal/ui/setup/SetupPreviewWnd.h"

#include "vistal/ui/common/BaseDialog.h"

#include <QPainter>

CSetupPreviewWnd::CSetupPreviewWnd(QWidget* pParent) : QWidget(pParent) {}

void CSetupPreviewWnd::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const auto* dialog = dynamic_cast<const CBaseDialog*>(parentWidget());
    painter.fillRect(rect(), dialog ? ToQColor(dialog->GetBackgroundColor())
                                    : palette().color(QPalette::Button));
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(0, 0, 255));
    // The rectangle shrinks by one pixel on the right and bottom so the outline stays inside the
    // widget.
    painter.drawEllipse(rect().adjusted(0, 0, -1, -1));
}
