#pragma once
// CSwapView: a container view that shows exactly one of its child views at
// a time. The owner creates the children as hidden children of the swap
// view; SetActiveView hides the one shown, shows the new one over the whole
// client area and gives it the focus. Resizing sizes the active view to the
// new client area. The swap view draws nothing itself.
//
// Data: the active view (a child, owned by Qt as the swap view's child;
// null after construction). User-interface thread only.

#include <QPointer>
#include <QWidget>

class CSwapView : public QWidget
{
public:
    explicit CSwapView(QWidget* pParent = nullptr);

    // Hides the view shown (when it still exists) and shows pView in its
    // place; null shows nothing.
    void SetActiveView(QWidget* pView);
    QWidget* GetActiveView() const { return m_pActiveView; }

protected:
    void resizeEvent(QResizeEvent* pEvent) override;

private:
    QPointer<QWidget> m_pActiveView;
};
