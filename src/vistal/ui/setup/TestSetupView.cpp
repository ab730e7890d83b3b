/*
 * Builds the setup's lower view as a horizontal splitter, with the tree view on the left and a
 * blank property pane on the right, and passes every display, selection, expansion and write-back
 * call straight to the tree view. The tree view finds its pane as the splitter's second widget, so
 * the order of the two addWidget calls matters. The first resize wider than the tree's width fixes
 * the split once; later resizes keep whatever split the user set.
 */
#include "vistal/ui/setup/TestSetupView.h"

#include "vistal/ui/common/BlankView.h"
#include "vistal/ui/setup/TestSetupTreeView.h"

#include <QSplitter>
#include <QVBoxLayout>

CTestSetupView::CTestSetupView(QWidget* pParent) : QWidget(pParent)
{
    m_pSplitter = new QSplitter(Qt::Horizontal, this);
    m_pTreeView = new CTestSetupTreeView(m_pSplitter);
    m_pSplitter->addWidget(m_pTreeView);
    // The tree view later replaces this second widget with the view the selected node needs; until
    // then a blank view holds its place.
    m_pSplitter->addWidget(new CBlankView(m_pSplitter));
    // Only the pane grows when the window widens; the tree keeps its width.
    m_pSplitter->setStretchFactor(0, 0);
    m_pSplitter->setStretchFactor(1, 1);
    // Before the widget has a real size the pane gets a share of 1; resizeEvent sets the actual
    // split.
    m_pSplitter->setSizes({TREE_WIDTH, 1});
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pSplitter);
}

void CTestSetupView::Display(CSession* pSession, CTreeNode* pLibraryRoot, CTreeNode* pPairNode)
{
    m_pTreeView->Display(pSession, pLibraryRoot, pPairNode);
}

void CTestSetupView::SelectNode(const CString& sSection, bool bCollapseOthers, bool bExpand,
                                bool bExpandSubNodes, UINT nType, int nNumber)
{
    m_pTreeView->SelectNode(sSection, bCollapseOthers, bExpand, bExpandSubNodes, nType, nNumber);
}

void CTestSetupView::SelectNode(CTreeNode* pNode, bool bCollapseOthers, bool bExpand,
                                bool bExpandSubNodes)
{
    m_pTreeView->SelectNode(pNode, bCollapseOthers, bExpand, bExpandSubNodes);
}

void CTestSetupView::ExpandNode(CTreeNode* pNode, bool bExpandSubNodes)
{
    m_pTreeView->ExpandNode(pNode, bExpandSubNodes);
}

void CTestSetupView::ExpandNode(const CString& sPath, UINT nType, int nNumber, bool bExpandSubNodes)
{
    m_pTreeView->ExpandNode(sPath, nType, nNumber, bExpandSubNodes);
}

void CTestSetupView::resizeEvent(QResizeEvent* pEvent)
{
    QWidget::resizeEvent(pEvent);
    // The split is set once: at a width of 800 it becomes 215 and 585, while a window 215 wide or
    // narrower waits for a larger size.
    if (m_bPlaced || width() <= TREE_WIDTH)
        return;
    m_bPlaced = true;
    m_pSplitter->setSizes({TREE_WIDTH, width() - TREE_WIDTH});
}

bool CTestSetupView::bUpdateObject()
{
    return m_pTreeView->bUpdateObject();
}

LRESULT CTestSetupView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Unit changes go on to the tree view with both parameters zero, and its answer is returned.
    if (message == WM_UPDATE_FREQ_UNITS || message == WM_UPDATE_AMP_UNITS)
        return m_pTreeView->SendMessage(message, 0, 0);
    return CMessageTarget::WindowProc(message, wParam, lParam);
}
