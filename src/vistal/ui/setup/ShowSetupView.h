#pragma once
// CShowSetupView: the view of the setup window that shows a test's overall
// information (test header, limit lines, signal paths with their devices,
// equipment table, sweep and measure settings) as read-only rich text.
//
// The view is covered by a splitter of one row and two columns: a blank
// view 215 pixels wide on the left and, on the right, the rich-text view
// (CEMCRichEditView) inset by 5 pixels, read-only and scrolling both ways;
// the right pane is the active one. Display fills it from the test's
// interactive report process (sGetOverallTestInfo) after giving the process
// the test; nothing happens for a null test or one without an interactive
// report.
//
// Data: the splitter and the rich-text view, both owned through Qt parents.
// User-interface thread only.

#include <QWidget>

class CEMCRichEditView;
class CSession;
class QSplitter;

class CShowSetupView : public QWidget
{
public:
    static constexpr int BLANK_PANE_WIDTH = 215;
    static constexpr int INSET = 5;

    explicit CShowSetupView(QWidget* pParent = nullptr);

    void Display(CSession* pSession);

    CEMCRichEditView& GetRichEditView() const { return *m_pRichEdit; }
    QSplitter& GetSplitter() const { return *m_pSplitter; }

private:
    QSplitter* m_pSplitter;
    CEMCRichEditView* m_pRichEdit;
};
