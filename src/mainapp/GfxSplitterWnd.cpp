/*
 * Sets up a flat splitter: the constructor fixes the bar width, the top margin, no frame,
 * drag-then-drop resizing and panes that cannot collapse. AddPane gives all stretch to the newest
 * pane, and paintEvent draws the top band.
 */
#include "mainapp/GfxSplitterWnd.h"

#include <QPainter>
#include <QPalette>

CGfxSplitterWnd::CGfxSplitterWnd(Qt::Orientation orientation, QWidget* pParent)
    : QSplitter(orientation, pParent)
{
    setHandleWidth(BAR_SIZE);
    setContentsMargins(0, TOP_MARGIN, 0, 0);
    setFrameShape(QFrame::NoFrame);
    setOpaqueResize(false);
    setChildrenCollapsible(false);
    setAutoFillBackground(false);
}

void CGfxSplitterWnd::AddPane(QWidget* pPane)
{
    // Every earlier pane is reset to zero stretch, so only the newest pane grows when the window
    // is resized.
    for (int i = 0; i < count(); ++i)
        setStretchFactor(i, 0);
    addWidget(pPane);
    setStretchFactor(count() - 1, 1);
}

void CGfxSplitterWnd::paintEvent(QPaintEvent* pEvent)
{
    // The band and line are drawn after the splitter's own painting, so they lie on top of it.
    QSplitter::paintEvent(pEvent);
    QPainter painter(this);
    const QPalette& colours = palette();
    painter.fillRect(QRect(0, 0, width(), TOP_MARGIN), colours.color(QPalette::Button));
    if (m_bDrawTopLine)
    {
        painter.setPen(colours.color(QPalette::Dark));
        painter.drawLine(0, 0, width() - 1, 0);
        painter.setPen(colours.color(QPalette::Light));
        painter.drawLine(0, 1, width() - 1, 1);
    }
}
