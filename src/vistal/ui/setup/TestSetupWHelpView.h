#pragma once
// CTestSetupWHelpView: the setup window, the main window's right pane when
// the results are not shown. A help strip on top (a read-only rich-text
// view, 45 pixels high or as high as its text needs at the window's width,
// up to a third of the window) shows a bold title and a short help text for
// the section the user chose; below it a swap view shows one of three views, chosen by
// key: 349 the test setup (CTestSetupView), 383 the setup display
// (CShowSetupView) and 904 the test header (CTestHeaderView). The main
// window asks bUpdateObject before it leaves the window or the section and
// stays when it is false.
//
// Data: the vertical splitter with the two swap views, the help view and
// the three lower views, all Qt children made with the window and kept for
// its life. The lower pane shows nothing until the first Display or
// SetMainView. User-interface thread only; unit changes (35081, 35082)
// reach it as a message target.

#include "platform/MessageTarget.h"
#include "platform/String.h"

#include <QWidget>

class CEMCRichEditView;
class CSession;
class CShowSetupView;
class CSwapView;
class CTestHeaderView;
class CTestSetupView;
class CTreeNode;
class QSplitter;

class CTestSetupWHelpView : public QWidget, public CMessageTarget
{
public:
    // The keys of the lower views (string-table numbers of their names).
    static constexpr UINT KEY_TEST_SETUP = 349;
    static constexpr UINT KEY_SHOW_SETUP = 383;
    static constexpr UINT KEY_HEADER = 904;
    static constexpr int HELP_HEIGHT = 45;
    static constexpr UINT ID_TEST_SETUP_VIEW = 106;
    static constexpr UINT ID_HEADER_VIEW = 114;
    static constexpr UINT ID_SHOW_SETUP_VIEW = 1433;

    explicit CTestSetupWHelpView(QWidget* pParent = nullptr);

    // Shows the test in the view of the key and makes that view the lower
    // pane's; for 349 without a library root the test and pair go as null.
    // Other keys do nothing.
    void Display(CSession* pSession, CTreeNode* pLibraryRoot, CTreeNode* pPairNode, UINT nKey);
    // The lower pane shows the view of the key; 383 and 904 show their help.
    void SetMainView(UINT nKey);
    // The help strip shows title and text (string-table numbers): the title
    // bold in 12 points with ":  ", the text in 10 points.
    void SetHelpView(UINT nTitle, UINT nText);
    // The answer of the lower view that edits (test setup or header); true
    // for the setup display and when nothing is shown.
    bool bUpdateObject();
    // Passed to the test setup view only while the lower pane shows it.
    void SelectNode(const CString& sSection, bool bCollapseOthers, bool bExpand,
                    bool bExpandSubNodes, UINT nType, int nNumber);
    void SelectNode(CTreeNode* pNode, bool bCollapseOthers, bool bExpand, bool bExpandSubNodes);
    void ExpandNode(CTreeNode* pNode, bool bExpandSubNodes);
    void ExpandNode(const CString& sPath, UINT nType, int nNumber, bool bExpandSubNodes);

    CTestSetupView& GetTestSetupView() const { return *m_pSetupView; }
    CTestHeaderView& GetHeaderView() const { return *m_pHeaderView; }
    CShowSetupView& GetShowSetupView() const { return *m_pShowSetupView; }
    CEMCRichEditView& GetHelpView() const { return *m_pHelpView; }
    // The lower view shown, or null.
    QWidget* pGetLowerView() const;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void resizeEvent(QResizeEvent* pEvent) override;

private:
    QWidget* pViewOfKey(UINT nKey) const;
    bool bShowsTestSetup() const;
    // Gives the help strip the height its text needs at the window's width.
    void FitHelpStrip();

    QSplitter* m_pSplitter;
    CSwapView* m_pHelpStrip;
    CSwapView* m_pLowerPane;
    CEMCRichEditView* m_pHelpView;
    CTestSetupView* m_pSetupView;
    CTestHeaderView* m_pHeaderView;
    CShowSetupView* m_pShowSetupView;
};
