#pragma once
// CCustomDragListBox: a list box whose items the user reorders by dragging.
// After each drop it sends WM_SELECTED_ITEM_DROPPED (35084, wParam 0,
// lParam 0) to its owner, the nearest ancestor that is a message target
// (the report and list settings pages).
//
// A drop point in the upper half of an item inserts before it, in the lower
// half (or below the last item) after it; the moved item keeps its text and
// data and becomes the current one. Drags from other widgets are refused.
//
// Data: the list widget's items only. User-interface thread only.

#include <QListWidget>

class CCustomDragListBox : public QListWidget
{
public:
    explicit CCustomDragListBox(QWidget* pParent = nullptr);

    // Moves item nSrcIndex to the place the drop point (viewport
    // coordinates) marks, then tells the owner.
    virtual void Dropped(int nSrcIndex, const QPoint& point);

    // The insertion index the point marks: 0 to count().
    int nInsertIndexAt(const QPoint& point) const;

protected:
    void dragMoveEvent(QDragMoveEvent* e) override;
    void dropEvent(QDropEvent* e) override;
};
