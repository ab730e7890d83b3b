#pragma once
// CTestSetupView: the lower view of the setup window that edits the test's
// setup: a splitter with the setup tree (CTestSetupTreeView, 215 pixels
// wide) on the left and the property pane, at first a CBlankView of width
// 0, on the right. Its operations are passed to the tree view.
//
// Data: the splitter and the tree view, Qt children. User-interface thread
// only; unit changes (35081, 35082) reach it as a message target and go on
// to the tree view.

#include "platform/MessageTarget.h"
#include "platform/String.h"

#include <QWidget>

class CSession;
class CTestSetupTreeView;
class CTreeNode;
class QSplitter;

class CTestSetupView : public QWidget, public CMessageTarget
{
public:
    static constexpr int TREE_WIDTH = 215;

    explicit CTestSetupView(QWidget* pParent = nullptr);

    void Display(CSession* pSession, CTreeNode* pLibraryRoot, CTreeNode* pPairNode);
    void SelectNode(const CString& sSection, bool bCollapseOthers, bool bExpand,
                    bool bExpandSubNodes, UINT nType, int nNumber);
    void SelectNode(CTreeNode* pNode, bool bCollapseOthers, bool bExpand, bool bExpandSubNodes);
    void ExpandNode(CTreeNode* pNode, bool bExpandSubNodes);
    void ExpandNode(const CString& sPath, UINT nType, int nNumber, bool bExpandSubNodes);
    bool bUpdateObject();

    CTestSetupTreeView* pGetTreeView() const { return m_pTreeView; }
    QSplitter& GetSplitter() const { return *m_pSplitter; }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // The first size that has room gives the tree its width.
    void resizeEvent(QResizeEvent* pEvent) override;

private:
    QSplitter* m_pSplitter;
    bool m_bPlaced = false;
    CTestSetupTreeView* m_pTreeView;
};
