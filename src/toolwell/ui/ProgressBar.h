#pragma once
// CProgressBar: a progress bar in a pane of the main window's status bar
// (CPaneStatusBar, id 59393). While it shows, the pane shows the bar's text
// and the bar starts after the text plus four blanks (at the pane's left
// edge without text), takes the given percentage of the rest of the pane and
// leaves a tenth of the pane's height free above and below; it follows the
// pane when the status bar is laid out again.
//
// Data: the text, the share of the pane (percent), the pane, the pane's text
// from before the bar, the bar's last rectangle, the step, and the bar and
// background colours set (CLR_DEFAULT until set). The bar is a child of the
// status bar: it goes with it, and a CProgressBar whose status bar is gone
// has no window. Clear hides the bar and gives the pane its earlier text back
// (pane 0 the idle text, string 57345 "Ready"); the destructor clears.
//
// User-interface thread only.

#include "platform/String.h"
#include "widgery/ui/ColorRef.h"

#include <QObject>
#include <QPointer>
#include <QRect>

class CPaneStatusBar;
class QProgressBar;

class CProgressBar : public QObject
{
public:
    // The idle text of the message pane.
    static constexpr unsigned int IDS_IDLE_TEXT = 57345;

    // Without a window.
    CProgressBar();
    CProgressBar(const char* szText, int nSize = 100, int nMaxRange = 100, bool bSmooth = false,
                 int nPane = 0);
    ~CProgressBar() override;
    CProgressBar(const CProgressBar&) = delete;
    CProgressBar& operator=(const CProgressBar&) = delete;

    // Finds the main window's status bar and makes the bar in the pane:
    // range 0 to nMaxRange, step 1. False when there is no status bar or no
    // such pane.
    bool Create(const char* szText, int nSize = 100, int nMaxRange = 100, bool bSmooth = false,
                int nPane = 0);
    bool bHasWindow() const { return !m_pBar.isNull(); }

    bool SetText(const char* szText);
    bool SetSize(int nSize);
    // Each shows the bar, then acts; false without a window.
    bool SetRange(int nLower, int nUpper, int nStep = 1);
    bool SetPos(int nPos);
    bool OffsetPos(int nPos);
    bool SetStep(int nStep);
    bool StepIt();
    // The colour before; CLR_DEFAULT without a window.
    COLORREF SetBarColour(COLORREF colour);
    COLORREF SetBkColour(COLORREF colour);

    void Clear();

    QProgressBar* GetControl() const { return m_pBar.data(); }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    bool bShow();
    void Resize();

    CString m_sText;
    int m_nSize = 100;
    int m_nPane = 0;
    int m_nStep = 1;
    CString m_sPrevText;
    QRect m_rect;
    COLORREF m_crBar = CLR_DEFAULT;
    COLORREF m_crBk = CLR_DEFAULT;
    QPointer<CPaneStatusBar> m_pStatusBar;
    QPointer<QProgressBar> m_pBar;
};
