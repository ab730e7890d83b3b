#include "vistal/ui/setup/TestHeaderView.h"

#include "ordovan/Session.h"
#include "vistal/ui/common/BlankView.h"
#include "vistal/ui/setup/SessionHeaderView.h"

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
}

bool CTestHeaderView::bUpdateObject()
{
    return m_pHeaderView->bUpdateObject();
}
