/*
 * Places a QProgressBar over one pane of the main window's CPaneStatusBar and keeps it fitted
 * there. Create saves the pane's text and installs this object as an event filter on the pane and
 * on the status bar, so layout events reach Resize. Resize writes the bar's text into the pane and
 * derives the bar's rectangle from the pane's. The range, position and step calls first show the
 * bar through bShow. Clear hides it and restores the pane's text.
 */
#include "toolwell/ui/ProgressBar.h"

#include "platform/MessageTarget.h"
#include "platform/ResourceStrings.h"
#include "toolwell/AppAccess.h"
#include "toolwell/Application.h"
#include "toolwell/ui/PaneStatusBar.h"
#include "widgery/ui/QtText.h"

#include <QEvent>
#include <QFontMetrics>
#include <QProgressBar>

#include <algorithm>

namespace
{
// The main window's status bar, or null.
CPaneStatusBar* findStatusBar()
{
    // Null when there is no application, no main window, or the named child is not a
    // CPaneStatusBar.
    IApplication* app = pGetApp();
    auto* main = app ? dynamic_cast<QWidget*>(app->pGetMainWnd()) : nullptr;
    if (!main)
        return nullptr;
    return dynamic_cast<CPaneStatusBar*>(
        main->findChild<QStatusBar*>(QString::number(CPaneStatusBar::ID_STATUS_BAR)));
}
} // namespace

CProgressBar::CProgressBar() = default;

CProgressBar::CProgressBar(const char* szText, int nSize, int nMaxRange, bool bSmooth, int nPane)
{
    Create(szText, nSize, nMaxRange, bSmooth, nPane);
}

CProgressBar::~CProgressBar()
{
    Clear();
    // The status bar owns the bar as its child; if the status bar has already freed it, the
    // QPointer reads null and this delete does nothing.
    delete m_pBar.data();
}

bool CProgressBar::Create(const char* szText, int nSize, int nMaxRange, bool bSmooth, int nPane)
{
    CPaneStatusBar* statusBar = findStatusBar();
    if (!statusBar || !statusBar->GetPaneWidget(nPane))
        return false;
    // A second Create replaces the earlier bar instead of leaving two.
    delete m_pBar.data();
    m_pStatusBar = statusBar;
    m_sText = CString(szText);
    m_nSize = nSize;
    m_nPane = nPane;
    // Saved before Resize overwrites the pane, so Clear can put it back.
    m_sPrevText = statusBar->GetPaneText(nPane);
    auto* bar = new QProgressBar(statusBar);
    bar->setObjectName(QStringLiteral("1"));
    bar->setTextVisible(false);
    // A smooth bar fills continuously; otherwise it is drawn in blocks.
    bar->setProperty("smooth", bSmooth);
    bar->setRange(0, nMaxRange);
    bar->setValue(0);
    m_nStep = 1;
    m_pBar = bar;
    m_rect = QRect();
    // Both filters feed eventFilter, which re-fits the bar whenever the pane or the status bar
    // moves, resizes, shows or is laid out again.
    statusBar->GetPaneWidget(nPane)->installEventFilter(this);
    statusBar->installEventFilter(this);
    bar->show();
    bar->raise();
    Resize();
    return true;
}

bool CProgressBar::bShow()
{
    if (!m_pBar)
        return false;
    if (!m_pBar->isVisible())
    {
        m_pBar->show();
        m_pBar->raise();
    }
    Resize();
    return true;
}

void CProgressBar::Resize()
{
    if (!m_pBar || !m_pStatusBar || m_pBar->isHidden())
        return;
    m_pStatusBar->SetPaneText(m_nPane, m_sText);
    const QRect pane = m_pStatusBar->GetItemRect(m_nPane);
    int left = pane.left();
    if (!m_sText.IsEmpty())
    {
        const QFontMetrics metrics(m_pStatusBar->font());
        left += metrics.horizontalAdvance(ToQString(m_sText)) +
                4 * metrics.horizontalAdvance(QLatin1Char(' '));
    }
    // Example: pane left 100, width 200, text plus blanks 60 pixels wide, m_nSize 50: left is 160
    // and width is (300 - 160) * 50 / 100 = 70. A pane 20 high gives a margin of 2, so the bar is
    // 16 high.
    const int width = std::max(0, (pane.left() + pane.width() - left) * m_nSize / 100);
    const int margin = pane.height() / 10;
    const QRect r(left, pane.top() + margin, width, pane.height() - 2 * margin);
    // Only a changed rectangle is applied; Clear empties m_rect so the next showing sets the
    // geometry again.
    if (r != m_rect)
    {
        m_rect = r;
        m_pBar->setGeometry(r);
    }
}

bool CProgressBar::eventFilter(QObject* watched, QEvent* e)
{
    switch (e->type())
    {
    case QEvent::Resize:
    case QEvent::Move:
    case QEvent::LayoutRequest:
    case QEvent::Show:
        Resize();
        break;
    default:
        break;
    }
    // Events are only observed, never consumed, so the pane and status bar still handle them.
    return QObject::eventFilter(watched, e);
}

bool CProgressBar::SetText(const char* szText)
{
    m_sText = CString(szText);
    Resize();
    // A hidden bar keeps the new text until it is shown again; the result only tells whether the
    // bar exists.
    return bHasWindow();
}

bool CProgressBar::SetSize(int nSize)
{
    m_nSize = nSize;
    Resize();
    // Like SetText, a hidden bar takes the new share on its next showing.
    return bHasWindow();
}

bool CProgressBar::SetRange(int nLower, int nUpper, int nStep)
{
    if (!bShow())
        return false;
    m_pBar->setRange(nLower, nUpper);
    m_nStep = nStep;
    return true;
}

bool CProgressBar::SetPos(int nPos)
{
    if (!bShow())
        return false;
    // Example: with range 0 to 100, SetPos(150) sets 100 and SetPos(-5) sets 0.
    m_pBar->setValue(std::clamp(nPos, m_pBar->minimum(), m_pBar->maximum()));
    return true;
}

bool CProgressBar::OffsetPos(int nPos)
{
    if (!bShow())
        return false;
    return SetPos(m_pBar->value() + nPos);
}

bool CProgressBar::SetStep(int nStep)
{
    if (!bShow())
        return false;
    m_nStep = nStep;
    return true;
}

bool CProgressBar::StepIt()
{
    if (!bShow())
        return false;
    // Past the end the bar starts over from the beginning.
    const int next = m_pBar->value() + m_nStep;
    // Example: range 0 to 100, step 10: 95 becomes 0 rather than 105. With step -5, 3 becomes 0
    // rather than -2.
    m_pBar->setValue(next > m_pBar->maximum() ? m_pBar->minimum()
                                              : std::max(next, m_pBar->minimum()));
    return true;
}

COLORREF CProgressBar::SetBarColour(COLORREF colour)
{
    if (!m_pBar)
        return CLR_DEFAULT;
    // Returns the colour stored by the previous call, not the one the palette currently shows.
    const COLORREF previous = m_crBar;
    m_crBar = colour;
    QPalette pal = m_pBar->palette();
    pal.setColor(QPalette::Highlight, ToQColor(colour, QPalette().color(QPalette::Highlight)));
    m_pBar->setPalette(pal);
    return previous;
}

COLORREF CProgressBar::SetBkColour(COLORREF colour)
{
    if (!m_pBar)
        return CLR_DEFAULT;
    const COLORREF previous = m_crBk;
    m_crBk = colour;
    QPalette pal = m_pBar->palette();
    pal.setColor(QPalette::Base, ToQColor(colour, QPalette().color(QPalette::Base)));
    m_pBar->setPalette(pal);
    return previous;
}

void CProgressBar::Clear()
{
    if (!m_pBar || !m_pStatusBar)
        return;
    m_pBar->hide();
    m_rect = QRect();
    // Pane 0 gets the idle text, or an empty text when that string cannot be loaded; other panes
    // get the text saved by Create.
    if (m_nPane == 0)
        m_pStatusBar->SetPaneText(0, resource_strings::Load(IDS_IDLE_TEXT).value_or(CString()));
    else
        m_pStatusBar->SetPaneText(m_nPane, m_sPrevText);
}
