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

    // The header view shows the test, read-only while a run holds it.
    void Display(CSession* pSession);
    // Writes what the user changed in the header view into the test; while
    // a run holds the test nothing is written, the edits are dropped and the
    // user is told why. False when the header view refuses.
    bool bUpdateObject();
    // The header view greyed while a run holds the test, and back when the
    // run has ended (showing the test's values unless the user changed some).
    void UpdateEditable();

    CSessionHeaderView* pGetHeaderView() const { return m_pHeaderView; }

private:
    bool bEditable() const;

    QSplitter* m_pSplitter;
    CSessionHeaderView* m_pHeaderView;
};
