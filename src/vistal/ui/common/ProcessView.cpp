/*
 * Gives the process view its runtime record and leaves its one-argument DisplayObject empty. It
 * also embeds the view in a run dialog, both by geometry and, when the dialog uses a box layout,
 * as that layout's first stretching item.
 */
#include "vistal/ui/common/ProcessView.h"

#include "vistal/ViewClasses.h"

#include <QBoxLayout>

#include <algorithm>

CProcessView::CProcessView(unsigned int nTemplate, QWidget* pParent)
    : CTreeNodeView(nTemplate, pParent)
{
}

const CRuntimeClass* CProcessView::GetRuntimeClass() const
{
    return VIEW_CLASS(CProcessView);
}

void CProcessView::DisplayObject(CTreeNode*) {}

void CProcessView::PlaceInDialog(QWidget& dialog, int nReferenceButton)
{
    constexpr int GAP_ABOVE_BUTTON = 5;
    setParent(&dialog);
    int nBottom = dialog.height();
    if (const auto* button = dialog.findChild<QWidget*>(QString::number(nReferenceButton)))
        nBottom = button->geometry().top() - GAP_ABOVE_BUTTON;
    // The height is clamped at 0, so a reference button whose top is 3 gives nBottom -2 and a view
    // of height 0, not a negative height.
    setGeometry(0, 0, dialog.width(), std::max(0, nBottom));
    if (auto* box = qobject_cast<QBoxLayout*>(dialog.layout()))
        box->insertWidget(0, this, 1);
    setVisible(true);
}
