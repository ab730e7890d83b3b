#include "vistal/ui/common/TreeNodeView.h"

#include "support/TreeNodeViewClass.h"

CTreeNodeView::CTreeNodeView(unsigned int nTemplate, QWidget* pParent)
    : QWidget(pParent), m_nTemplate(nTemplate)
{
    setObjectName(QString::number(nTemplate));
}

const CRuntimeClass* CTreeNodeView::GetRuntimeClass() const
{
    return VIEW_CLASS(CTreeNodeView);
}

CTreeNodeView::UpdateScope::UpdateScope(CTreeNodeView& view)
    : m_view(view), m_bEntered(!view.m_bUpdateInProgress)
{
    if (m_bEntered)
        m_view.m_bUpdateInProgress = true;
}

CTreeNodeView::UpdateScope::~UpdateScope()
{
    if (m_bEntered)
        m_view.m_bUpdateInProgress = false;
}
