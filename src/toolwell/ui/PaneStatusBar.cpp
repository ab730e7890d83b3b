/*
 * Builds a status bar whose panes are plain-text labels held in m_panes in index order. Index 0 is
 * the message label, which stretches. Each given width then adds one fixed-width sunken label on
 * the right as a permanent widget. Every accessor checks the index against m_panes and gives an
 * empty or null result when it is out of range.
 */
#include "toolwell/ui/PaneStatusBar.h"

#include "widgery/ui/QtText.h"

#include <QLabel>

CPaneStatusBar::CPaneStatusBar(const std::vector<int>& paneWidths, QWidget* pParent)
    : QStatusBar(pParent)
{
    // The object name is this number as text, which is how the progress bar's lookup finds this
    // bar among the main window's children.
    setObjectName(QString::number(ID_STATUS_BAR));
    setSizeGripEnabled(false);
    auto* message = new QLabel(this);
    message->setTextFormat(Qt::PlainText);
    addWidget(message, 1);
    m_panes.push_back(message);
    for (int width : paneWidths)
    {
        auto* pane = new QLabel(this);
        pane->setTextFormat(Qt::PlainText);
        pane->setFixedWidth(width);
        pane->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        addPermanentWidget(pane);
        m_panes.push_back(pane);
    }
}

CString CPaneStatusBar::GetPaneText(int nPane) const
{
    if (nPane < 0 || nPane >= GetPaneCount())
        return CString();
    return FromQString(m_panes[static_cast<size_t>(nPane)]->text());
}

bool CPaneStatusBar::SetPaneText(int nPane, const CString& text)
{
    if (nPane < 0 || nPane >= GetPaneCount())
        return false;
    m_panes[static_cast<size_t>(nPane)]->setText(ToQString(text));
    return true;
}

QRect CPaneStatusBar::GetItemRect(int nPane) const
{
    if (nPane < 0 || nPane >= GetPaneCount())
        return QRect();
    // The label is a child of the status bar, so this rectangle is in the status bar's
    // coordinates, the same ones a progress bar parented to the status bar uses.
    return m_panes[static_cast<size_t>(nPane)]->geometry();
}

QWidget* CPaneStatusBar::GetPaneWidget(int nPane) const
{
    if (nPane < 0 || nPane >= GetPaneCount())
        return nullptr;
    return m_panes[static_cast<size_t>(nPane)];
}
