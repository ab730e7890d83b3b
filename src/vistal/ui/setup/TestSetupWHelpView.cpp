/*
 * Builds the setup window as a vertical splitter, with a help strip above and a swap view below.
 * The swap view holds the test setup, the test header and the setup display, each made once and
 * hidden until its key chooses it. Display and SetMainView choose the lower view, SetHelpView
 * composes the help text as RTF, and FitHelpStrip sizes the strip to that text, again on each
 * resize. Selection and expansion calls and unit changes reach the test setup view only while it
 * is the lower view shown, and a write-back goes to whichever editing view is shown.
 */
#include "vistal/ui/setup/TestSetupWHelpView.h"

#include "lexicon/Lexicon.h"
#include "richtext/RichText.h"
#include "vistal/ui/common/SwapView.h"
#include "vistal/ui/setup/ShowSetupView.h"
#include "vistal/ui/setup/TestHeaderView.h"
#include "vistal/ui/setup/TestSetupView.h"
#include "widgery/ui/EMCRichEditView.h"
#include "widgery/ui/QtText.h"

#include <QResizeEvent>
#include <QSplitter>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <memory>

namespace
{
constexpr UINT IDS_SHOW_SETUP_HELP = 3506;
constexpr UINT IDS_HEADER = 1502;
constexpr UINT IDS_HEADER_HELP = 3504;
constexpr int TITLE_POINTS = 12;
constexpr int TEXT_POINTS = 10;
} // namespace

CTestSetupWHelpView::CTestSetupWHelpView(QWidget* pParent) : QWidget(pParent)
{
    m_pSplitter = new QSplitter(Qt::Vertical, this);
    m_pHelpStrip = new CSwapView(m_pSplitter);
    m_pLowerPane = new CSwapView(m_pSplitter);
    m_pSplitter->addWidget(m_pHelpStrip);
    m_pSplitter->addWidget(m_pLowerPane);
    // Only the lower pane takes extra height; the help strip keeps the height FitHelpStrip gives
    // it.
    m_pSplitter->setStretchFactor(1, 1);
    m_pSplitter->setSizes({HELP_HEIGHT, 1});
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pSplitter);

    m_pHelpView = new CEMCRichEditView(m_pHelpStrip, QRect());
    m_pHelpView->setReadOnly(true);
    m_pHelpStrip->SetActiveView(m_pHelpView);

    m_pSetupView = new CTestSetupView(m_pLowerPane);
    // The view ids are set as decimal object names, so the test setup view is named "106".
    m_pSetupView->setObjectName(QString::number(ID_TEST_SETUP_VIEW));
    m_pHeaderView = new CTestHeaderView(m_pLowerPane);
    m_pHeaderView->setObjectName(QString::number(ID_HEADER_VIEW));
    m_pShowSetupView = new CShowSetupView(m_pLowerPane);
    m_pShowSetupView->setObjectName(QString::number(ID_SHOW_SETUP_VIEW));
    // All three start hidden, so none shows until Display or SetMainView makes one the lower
    // pane's active view.
    for (QWidget* view : {static_cast<QWidget*>(m_pSetupView), static_cast<QWidget*>(m_pHeaderView),
                          static_cast<QWidget*>(m_pShowSetupView)})
        view->hide();
}

QWidget* CTestSetupWHelpView::pViewOfKey(UINT nKey) const
{
    // An unknown key gives null, which makes SetMainView do nothing.
    switch (nKey)
    {
    case KEY_TEST_SETUP:
        return m_pSetupView;
    case KEY_SHOW_SETUP:
        return m_pShowSetupView;
    case KEY_HEADER:
        return m_pHeaderView;
    default:
        return nullptr;
    }
}

QWidget* CTestSetupWHelpView::pGetLowerView() const
{
    return m_pLowerPane->GetActiveView();
}

bool CTestSetupWHelpView::bShowsTestSetup() const
{
    return pGetLowerView() == m_pSetupView;
}

void CTestSetupWHelpView::Display(CSession* pSession, CTreeNode* pLibraryRoot, CTreeNode* pPairNode,
                                  UINT nKey)
{
    switch (nKey)
    {
    case KEY_TEST_SETUP:
        // Without a library root the setup view is cleared: test, root and pair all go as null,
        // even when a test is given.
        if (pLibraryRoot)
            m_pSetupView->Display(pSession, pLibraryRoot, pPairNode);
        else
            m_pSetupView->Display(nullptr, nullptr, nullptr);
        break;
    case KEY_SHOW_SETUP:
        m_pShowSetupView->Display(pSession);
        break;
    case KEY_HEADER:
        m_pHeaderView->Display(pSession);
        break;
    default:
        // An unknown key changes nothing, not even the lower pane.
        return;
    }
    m_pLowerPane->SetActiveView(pViewOfKey(nKey));
}

void CTestSetupWHelpView::SetMainView(UINT nKey)
{
    QWidget* view = pViewOfKey(nKey);
    if (!view)
        return;
    m_pLowerPane->SetActiveView(view);
    // The test setup key leaves the help strip as it was.
    if (nKey == KEY_SHOW_SETUP)
        SetHelpView(KEY_SHOW_SETUP, IDS_SHOW_SETUP_HELP);
    else if (nKey == KEY_HEADER)
        SetHelpView(IDS_HEADER, IDS_HEADER_HELP);
}

void CTestSetupWHelpView::SetHelpView(UINT nTitle, UINT nText)
{
    // Nothing is written while the strip has no active view.
    if (!m_pHelpStrip->GetActiveView())
        return;
    // The text is composed in the rich-text model and handed over as RTF.
    CRichText help;
    help.SetSelBold(true);
    help.SetSelFontSize(TITLE_POINTS);
    help.AppendText(LexLoadString(nTitle));
    // The colon and two spaces still take the title's bold 12 points; the text after them switches
    // to plain 10 points.
    help.AppendText(":  ");
    help.SetSelBold(false);
    help.SetSelFontSize(TEXT_POINTS);
    help.AppendText(LexLoadString(nText));
    // The control draws a text only once its paragraph is closed.
    help.PutReturn();
    m_pHelpView->SetTextRTF(help.GetTextRTF());
    // The new text is shown from its start, not from where the cursor was left in the previous
    // text.
    m_pHelpView->moveCursor(QTextCursor::Start);
    m_pHelpStrip->SetActiveView(m_pHelpView);
    // The new text may need more or fewer lines, so the strip is sized again.
    FitHelpStrip();
}

void CTestSetupWHelpView::FitHelpStrip()
{
    // The height the two panes share, without the splitter handle.
    const int nTotal = m_pSplitter->height() - m_pSplitter->handleWidth();
    // Before the window has a size nothing is fitted; the next resizeEvent calls again.
    if (nTotal <= 0 || m_pSplitter->width() <= 0)
        return;
    // The text wrapped as the strip shows it: the strip is as wide as the
    // window, less the view's frame on both sides.
    const int nFrame = 2 * m_pHelpView->frameWidth();
    // A clone is wrapped, so the shown document's own layout width is left untouched.
    std::unique_ptr<QTextDocument> text(m_pHelpView->document()->clone());
    text->setTextWidth(std::max(1, m_pSplitter->width() - nFrame));
    const int nNeeded = static_cast<int>(std::ceil(text->size().height())) + nFrame;
    // The strip gets at least 45 pixels and at most a third of the room, but never less than 45.
    // With nTotal 600 and a text needing 260, the strip gets 200; with nTotal 90 the cap of 30 is
    // raised to 45.
    const int nHelp = std::clamp(nNeeded, HELP_HEIGHT, std::max(HELP_HEIGHT, nTotal / 3));
    // The lower pane gets the rest, or zero when the strip takes all of it.
    m_pSplitter->setSizes({nHelp, std::max(0, nTotal - nHelp)});
}

void CTestSetupWHelpView::resizeEvent(QResizeEvent* pEvent)
{
    QWidget::resizeEvent(pEvent);
    // A narrower window wraps the help text onto more lines.
    FitHelpStrip();
}

bool CTestSetupWHelpView::bUpdateObject()
{
    // The answer comes from whichever editing view is shown; the setup display edits nothing and
    // lets the user go.
    if (bShowsTestSetup())
        return m_pSetupView->bUpdateObject();
    if (pGetLowerView() == m_pHeaderView)
        return m_pHeaderView->bUpdateObject();
    return true;
}

void CTestSetupWHelpView::SelectNode(const CString& sSection, bool bCollapseOthers, bool bExpand,
                                     bool bExpandSubNodes, UINT nType, int nNumber)
{
    // The call is ignored while another lower view is shown; otherwise the setup view is made the
    // lower pane's view again after the call.
    if (!bShowsTestSetup())
        return;
    m_pSetupView->SelectNode(sSection, bCollapseOthers, bExpand, bExpandSubNodes, nType, nNumber);
    m_pLowerPane->SetActiveView(m_pSetupView);
}

void CTestSetupWHelpView::SelectNode(CTreeNode* pNode, bool bCollapseOthers, bool bExpand,
                                     bool bExpandSubNodes)
{
    if (!bShowsTestSetup())
        return;
    m_pSetupView->SelectNode(pNode, bCollapseOthers, bExpand, bExpandSubNodes);
    m_pLowerPane->SetActiveView(m_pSetupView);
}

void CTestSetupWHelpView::ExpandNode(CTreeNode* pNode, bool bExpandSubNodes)
{
    if (!bShowsTestSetup())
        return;
    m_pSetupView->ExpandNode(pNode, bExpandSubNodes);
    m_pLowerPane->SetActiveView(m_pSetupView);
}

void CTestSetupWHelpView::ExpandNode(const CString& sPath, UINT nType, int nNumber,
                                     bool bExpandSubNodes)
{
    if (!bShowsTestSetup())
        return;
    m_pSetupView->ExpandNode(sPath, nType, nNumber, bExpandSubNodes);
    m_pLowerPane->SetActiveView(m_pSetupView);
}

LRESULT CTestSetupWHelpView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // With another view shown, unit changes are dropped and answered with 0.
    if (message == WM_UPDATE_FREQ_UNITS || message == WM_UPDATE_AMP_UNITS)
        return bShowsTestSetup() ? m_pSetupView->SendMessage(message, 0, 0) : 0;
    return CMessageTarget::WindowProc(message, wParam, lParam);
}
