/*
 * Draws a combo box flat, and polls the cursor with a timer so the border can look raised while
 * hovered and sunken while the left button is held. A mouse move starts the 10-millisecond timer.
 * Each tick compares the global cursor position with the box's rectangle: on entry it sets the
 * shared raised flag, and on exit it stops the timer and clears the flag. Press and release toggle
 * this box's button flag, and paintEvent reads both flags to choose which edges are light and
 * which are dark.
 */
#include "widgery/ui/FlatComboBox.h"

#include <QCursor>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionComboBox>
#include <QStylePainter>

namespace
{
// One flag for every flat combo box in the process: any box's timer can set or clear it, so
// paintEvent also checks underMouse before drawing this box raised.
bool g_bRaised = false;
} // namespace

CFlatComboBox::CFlatComboBox(QWidget* pParent) : CEMCComboBox(pParent)
{
    // Mouse tracking delivers move events without a held button, and only those start the timer;
    // the timer then sees the cursor leave even when no further move event reaches this box.
    setMouseTracking(true);
    m_timer.setInterval(10);
    QObject::connect(&m_timer, &QTimer::timeout, this, [this] { OnTimer(); });
}

bool CFlatComboBox::bIsRaised()
{
    return g_bRaised;
}

void CFlatComboBox::OnTimer()
{
    // While the left button is held inside, a tick neither raises nor stops, so the pressed look
    // stays and polling goes on until the cursor is outside.
    const bool inside = rect().contains(mapFromGlobal(QCursor::pos()));
    if (inside && !m_bLBtnDown)
    {
        // Repaints only on the change from flat to raised, not on every tick.
        if (!g_bRaised)
        {
            g_bRaised = true;
            update();
        }
    }
    else if (!inside)
    {
        m_timer.stop();
        g_bRaised = false;
        update();
    }
}

void CFlatComboBox::mouseMoveEvent(QMouseEvent* e)
{
    // Started once per hover; OnTimer stops it when the cursor leaves.
    if (!m_timer.isActive())
        m_timer.start();
    CEMCComboBox::mouseMoveEvent(e);
}

void CFlatComboBox::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton)
    {
        m_bLBtnDown = true;
        update();
    }
    CEMCComboBox::mousePressEvent(e);
}

void CFlatComboBox::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton)
    {
        m_bLBtnDown = false;
        update();
    }
    CEMCComboBox::mouseReleaseEvent(e);
}

void CFlatComboBox::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    option.frame = false;
    const QPalette& pal = palette();
    const QRect box = rect();
    painter.fillRect(box, isEditable() ? pal.base() : pal.button());

    // The current text.
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);

    // The flat drop button at the right.
    const int thumb = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    // One scroll-bar extent wide against the right edge, inset a pixel at top and bottom: extent
    // 16 on a 100 by 22 box gives x 84, y 1, 15 wide, 20 high.
    const QRect button(box.right() - thumb + 1, box.top() + 1, thumb - 1, box.height() - 2);
    painter.fillRect(button, pal.button());
    QStyleOption arrow;
    arrow.initFrom(this);
    // The arrow fills the middle half: with extent 16 and height 22 it is inset 4 at the sides and
    // 5 at top and bottom, giving 7 by 10 at (88, 6).
    arrow.rect = button.adjusted(thumb / 4, box.height() / 4, -thumb / 4, -box.height() / 4);
    painter.drawPrimitive(QStyle::PE_IndicatorArrowDown, arrow);

    // The border: flat, raised under the cursor, sunken while pressed.
    const QColor face = isEnabled() ? pal.color(QPalette::Button) : QColor(Qt::gray);
    painter.setPen(face);
    painter.drawRect(box.adjusted(0, 0, -1, -1));
    // The shared flag may have been set by another box's timer; underMouse keeps this box from
    // drawing raised because of it.
    const bool hot = g_bRaised && underMouse();
    if (hot || m_bLBtnDown)
    {
        const QColor light = pal.color(QPalette::Light);
        const QColor dark = pal.color(QPalette::Dark);
        // Pressed swaps the edges, dark top and left with light bottom and right for a sunken
        // look, and the reverse for raised; the last line marks off the drop button.
        painter.setPen(m_bLBtnDown ? dark : light);
        painter.drawLine(box.topLeft(), box.topRight());
        painter.drawLine(box.topLeft(), box.bottomLeft());
        painter.setPen(m_bLBtnDown ? light : dark);
        painter.drawLine(box.bottomLeft(), box.bottomRight());
        painter.drawLine(box.topRight(), box.bottomRight());
        painter.drawLine(button.topLeft() - QPoint(1, 0), button.bottomLeft() - QPoint(1, 0));
    }
}
