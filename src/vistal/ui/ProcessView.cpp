/*
 * Base of the process property views: passes the form template to CTreeNodeView, and its
 * one-argument DisplayObject does nothing.
 */
#include "vistal/ui/ProcessView.h"

#include "vistal/ViewClasses.h"

CProcessView::CProcessView(unsigned int nTemplate, QWidget* pParent)
    : CTreeNodeView(nTemplate, pParent)
{
}

const CRuntimeClass* CProcessView::GetRuntimeClass() const
{
    return VIEW_CLASS(CProcessView);
}

void CProcessView::DisplayObject(CTreeNode*) {}
