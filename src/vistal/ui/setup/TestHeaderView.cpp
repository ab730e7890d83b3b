/*
 * Shows the test header editor next to a blank strip and keeps it editable only while the test
 * allows editing. Display, UpdateEditable and the edit gate all decide this with bEditable.
 * bUpdateObject writes only the user's changes and refreshes the summary in every case.
 */
#include "vistal/ui/setup/TestHeaderView.h"

#include "ordovan/Session.h"
#include "vistal/ui/common/BlankView.h"
#include "vistal/ui/setup/SessionHeaderView.h"

#include <QPointer>
#include <QSplitter>
#include <QVBoxLayout>

CTestHeaderView::CTestHeaderView(QWidget* pParent) : QWidget(pParent)
{
    m_pSplitter = new QSplitter(Qt::Horizontal, this);
    m_pSplitter->addWidget(new CBlankView(m_pSplitter));
    m_pHeaderView = new CSessionHeaderView(m_pSplitter);
    m_pSplitter->addWidget(m_pHeaderView);
    m_pSplitter->setStretchFactor(1, 1);
    m_pSplitter->setSizes({BLANK_WIDTH, 1});
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pSplitter);
}

void CTestHeaderView::Display(CSession* pSession)
{
    m_pHeaderView->DisplayObject(pSession);
    // The gate holds a guarded pointer: once this view is gone, the gate answers true.
    m_pHeaderView->SetEditGate([view = QPointer<CTestHeaderView>(this)]
                               { return !view || view->bEditable(); });
    m_pHeaderView->setEnabled(bEditable());
    m_pHeaderView->MarkShown();
}

bool CTestHeaderView::bEditable() const
{
    const auto* session = dynamic_cast<const CSession*>(m_pHeaderView->pGetNode());
    // No node, or a node that is not a test, counts as editable.
    return !session || session->bMayEdit();
}

bool CTestHeaderView::bUpdateObject()
{
    // Only what the user changed is written; the summary is refreshed all
    // the same.
    if (!m_pHeaderView->bChangedByUser())
    {
        CSessionHeaderView::SendSummaryUpdate();
        return true;
    }
    auto* session = dynamic_cast<CSession*>(m_pHeaderView->pGetNode());
    // When the edit is refused, Display shows the test again, which drops the user's edits.
    if (session && session->bRefuseEdit(CSession::EDIT_TEST, this))
    {
        Display(session);
        CSessionHeaderView::SendSummaryUpdate();
        return true;
    }
    if (!m_pHeaderView->bUpdateObject())
        return false;
    m_pHeaderView->MarkShown();
    return true;
}

void CTestHeaderView::UpdateEditable()
{
    const bool bNow = bEditable();
    // Acts only when the state flips, so repeated calls change nothing.
    if (bNow == m_pHeaderView->isEnabled())
        return;
    m_pHeaderView->setEnabled(bNow);
    // Showing the test again only when it becomes editable and the user changed nothing keeps
    // unsaved edits.
    if (bNow && !m_pHeaderView->bChangedByUser())
        Display(dynamic_cast<CSession*>(m_pHeaderView->pGetNode()));
}
