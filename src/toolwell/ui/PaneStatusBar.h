#pragma once
// CPaneStatusBar: the main window's status bar (id 59393) as a row of panes:
// pane 0 the message text, taking the room left over, then panes of fixed
// widths. Each pane is a label that shows its text as plain text; a progress
// bar sits over a pane (CProgressBar). User-interface thread only.

#include "platform/String.h"

#include <QStatusBar>

#include <vector>

class QLabel;

class CPaneStatusBar : public QStatusBar
{
public:
    static constexpr unsigned int ID_STATUS_BAR = 59393;

    // The message pane and one pane of each width.
    explicit CPaneStatusBar(const std::vector<int>& paneWidths, QWidget* pParent = nullptr);

    int GetPaneCount() const { return static_cast<int>(m_panes.size()); }
    CString GetPaneText(int nPane) const;
    // False for a pane that does not exist.
    bool SetPaneText(int nPane, const CString& text);
    // The pane's rectangle in the status bar; empty for a pane that does not exist.
    QRect GetItemRect(int nPane) const;
    // The pane's label (its geometry follows the bar's layout); null for none.
    QWidget* GetPaneWidget(int nPane) const;

private:
    std::vector<QLabel*> m_panes;
};
