/*
 * Builds a vertical splitter with the graph view above and a list pane below. The list pane comes
 * from one shared maker, and each resize refits the splitter and splits its height anew.
 */
#include "mainapp/GraphListView.h"

#include "platform/MessageTarget.h"
#include "vistal/ui/graph/CompositeTraceView.h"

#include <QResizeEvent>
#include <QSplitter>

#include <algorithm>

namespace
{
CGraphListView::ListPaneMaker& Maker()
{
    // A function-local static, so the maker installed by SetListPaneMaker applies to every view
    // built afterwards.
    static CGraphListView::ListPaneMaker maker;
    return maker;
}
} // namespace

void CGraphListView::SetListPaneMaker(ListPaneMaker maker)
{
    Maker() = std::move(maker);
}

CGraphListView::CGraphListView(QWidget* pParent) : QWidget(pParent)
{
    m_pSplitter = new QSplitter(Qt::Vertical, this);
    m_pSplitter->setChildrenCollapsible(true);
    m_pGraphView = new CCompositeTraceView(m_pSplitter);
    m_pListPane = Maker() ? Maker()(m_pSplitter) : new QWidget(m_pSplitter);
    m_pSplitter->addWidget(m_pGraphView);
    m_pSplitter->addWidget(m_pListPane);
    m_pGraphView->setMinimumHeight(0);
    m_pListPane->setMinimumHeight(0);
}

CMessageTarget* CGraphListView::pGetListTarget() const
{
    // Null when the pane is not a CMessageTarget, as for the plain QWidget fallback.
    return dynamic_cast<CMessageTarget*>(m_pListPane);
}

void CGraphListView::resizeEvent(QResizeEvent* pEvent)
{
    QWidget::resizeEvent(pEvent);
    const int width = pEvent->size().width();
    const int height = pEvent->size().height();
    m_pSplitter->setGeometry(0, 0, width, height);
    // Example: height 300 with a 4-wide handle gives graph 200 and list 96; std::max keeps list at
    // 0 when the handle exceeds what remains.
    const int graph = height * 2 / 3;
    const int list = std::max(0, height - graph - m_pSplitter->handleWidth());
    m_pSplitter->setSizes({graph, list});
}
