/*
 * Keeps one child widget filling the container. SetActiveView hides the previous one, fits the new
 * one to rect() and focuses it, and resizeEvent keeps it fitted.
 */
#include "vistal/ui/common/SwapView.h"

#include <QResizeEvent>

CSwapView::CSwapView(QWidget* pParent) : QWidget(pParent) {}

void CSwapView::SetActiveView(QWidget* pView)
{
    if (m_pActiveView && m_pActiveView != pView)
        m_pActiveView->hide();
    m_pActiveView = pView;
    if (!pView)
        return;
    pView->setGeometry(rect());
    pView->show();
    pView->update();
    pView->setFocus(Qt::OtherFocusReason);
}

void CSwapView::resizeEvent(QResizeEvent* pEvent)
{
    QWidget::resizeEvent(pEvent);
    if (m_pActiveView)
        m_pActiveView->setGeometry(rect());
}
