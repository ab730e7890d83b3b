/*
 * Builds the setup view's splitter, with a blank strip on the left and the read-only rich-text
 * pane on the right, and fills that pane with a test's overall information taken from its
 * interactive report process.
 */
#include "vistal/ui/setup/ShowSetupView.h"

#include "ordovan/Session.h"
#include "processes/quillet/ReportProcess.h"
#include "vistal/ui/common/BlankView.h"
#include "widgery/ui/EMCRichEditView.h"

#include <QSplitter>
#include <QVBoxLayout>

CShowSetupView::CShowSetupView(QWidget* pParent) : QWidget(pParent)
{
    m_pSplitter = new QSplitter(Qt::Horizontal, this);
    auto* blank = new CBlankView(m_pSplitter);
    auto* pane = new QWidget(m_pSplitter);
    m_pRichEdit = new CEMCRichEditView(pane, QRect());
    m_pRichEdit->setReadOnly(true);
    m_pRichEdit->setLineWrapMode(QTextEdit::NoWrap);
    auto* paneLayout = new QVBoxLayout(pane);
    paneLayout->setContentsMargins(INSET, INSET, INSET, INSET);
    paneLayout->addWidget(m_pRichEdit);
    m_pSplitter->addWidget(blank);
    m_pSplitter->addWidget(pane);
    // Only the right pane has a stretch factor, so resizing the view goes to the text, not the
    // blank strip.
    m_pSplitter->setStretchFactor(1, 1);
    m_pSplitter->setSizes({BLANK_PANE_WIDTH, 1});
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pSplitter);
    setFocusProxy(m_pRichEdit);
}

void CShowSetupView::Display(CSession* pSession)
{
    auto* report =
        pSession ? dynamic_cast<CReportProcess*>(pSession->pGetInteractiveReport()) : nullptr;
    if (!report)
        return;
    // The process gets the session before its text is read.
    report->SetSession(pSession);
    m_pRichEdit->SetTextRTF(report->sGetOverallTestInfo());
    // Scrolls back to the top after each fill.
    m_pRichEdit->GoToBeginDoc();
}
