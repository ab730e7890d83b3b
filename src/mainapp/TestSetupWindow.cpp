/*
 * Forwards each setup-view call to the library's setup window through a guarded pointer, so that
 * every call does nothing once the pane has destroyed that window. Dropping edits and run-state
 * changes reach the tree view and header view inside the window.
 */
#include "mainapp/TestSetupWindow.h"

#include "devices/MeasurementResources.h"
#include "ordovan/TreeNodePair.h"
#include "vistal/ui/setup/TestHeaderView.h"
#include "vistal/ui/setup/TestSetupTreeView.h"
#include "vistal/ui/setup/TestSetupView.h"

CTestSetupWindow::CTestSetupWindow() : m_pView(new CTestSetupWHelpView()) {}

CTestSetupWindow::~CTestSetupWindow()
{
    // When the window is already gone, the guarded pointer reads null and nothing is deleted.
    delete m_pView.data();
}

void CTestSetupWindow::Display(CSession* pSession, CMeasurementResources* pResources,
                               CTreeNodePair* pTreeNodePair, unsigned int nHelpKey)
{
    if (m_pView)
        m_pView->Display(pSession, pResources, pTreeNodePair, nHelpKey);
}

void CTestSetupWindow::SetHelpView(unsigned int nTitleId, unsigned int nTextId)
{
    if (m_pView)
        m_pView->SetHelpView(nTitleId, nTextId);
}

void CTestSetupWindow::SetMainView(unsigned int nKey)
{
    if (m_pView)
        m_pView->SetMainView(nKey);
}

bool CTestSetupWindow::bUpdateObject()
{
    // With no window left there is nothing to update, and that counts as success.
    return !m_pView || m_pView->bUpdateObject();
}

void CTestSetupWindow::DropEdits()
{
    if (!m_pView)
        return;
    // The setup view may have no tree view; then there are no edits to drop.
    if (CTestSetupTreeView* tree = m_pView->GetTestSetupView().pGetTreeView())
        tree->DropEdits();
}

void CTestSetupWindow::RunStateChanged()
{
    if (!m_pView)
        return;
    if (CTestSetupTreeView* tree = m_pView->GetTestSetupView().pGetTreeView())
        tree->UpdatePaneEditable();
    // The header's editable state is refreshed even when there is no tree view.
    m_pView->GetHeaderView().UpdateEditable();
}

void CTestSetupWindow::SelectNode(const CString& section, bool bCollapseOthers, bool bExpand,
                                  bool bExpandSubNodes, unsigned int nType, int nNumber)
{
    if (m_pView)
        m_pView->SelectNode(section, bCollapseOthers, bExpand, bExpandSubNodes, nType, nNumber);
}

QWidget* CTestSetupWindow::pGetWindow()
{
    return m_pView;
}
