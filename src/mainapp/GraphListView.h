#pragma once
// CGraphListView: the view of the main window that shows the test's results:
// a splitter of two rows, the graph view (CCompositeTraceView) above and the
// signal-list pane below. Every resize gives the graph two thirds of the
// height (integer division), also after the user has dragged the bar. The
// application hands out the two panes as the graph view and the list view.
//
// The list pane is made by the installed list-pane maker; without one it is
// an empty pane that is no message target.
//
// User-interface thread only.

#include <QWidget>

#include <functional>

class CCompositeTraceView;
class CMessageTarget;
class QSplitter;

class CGraphListView : public QWidget
{
public:
    // Makes the list pane as a child of the parent given.
    using ListPaneMaker = std::function<QWidget*(QWidget* pParent)>;
    // Installs the maker of later views' list panes (empty: the empty pane).
    static void SetListPaneMaker(ListPaneMaker maker);

    explicit CGraphListView(QWidget* pParent = nullptr);

    QSplitter* pGetSplitter() const { return m_pSplitter; }
    CCompositeTraceView* pGetGraphView() const { return m_pGraphView; }
    QWidget* pGetListPane() const { return m_pListPane; }
    // The list pane as a message target; null for the empty pane.
    CMessageTarget* pGetListTarget() const;

protected:
    void resizeEvent(QResizeEvent* pEvent) override;

private:
    QSplitter* m_pSplitter = nullptr;
    CCompositeTraceView* m_pGraphView = nullptr;
    QWidget* m_pListPane = nullptr;
};
