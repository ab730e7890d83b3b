#pragma once
// CTestHeaderView: the lower view of the setup window that edits the test
// header: a splitter with a blank strip as wide as the setup tree on the
// left and the header view (CSessionHeaderView) on the right.
//
// Data: the splitter and the header view, Qt children. User-interface
// thread only.

#include <QWidget>

class CSession;
class CSessionHeaderView;
class QSplitter;

class CTestHeaderView : public QWidget
{
public:
    static constexpr int BLANK_WIDTH = 215;

    explicit CTestHeaderView(QWidget* pParent = nullptr);

    // The header view shows the test.
    void Display(CSession* pSession);
    // The header view's answer.
    bool bUpdateObject();

    CSessionHeaderView* pGetHeaderView() const { return m_pHeaderView; }

private:
    QSplitter* m_pSplitter;
    CSessionHeaderView* m_pHeaderView;
};
