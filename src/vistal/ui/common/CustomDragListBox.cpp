/*
 * Reorders a list widget's items by dragging inside the list. The drag events accept only drags
 * that start in the list itself. The drop hands the current row and the drop point to Dropped,
 * which moves the item and then notifies the owner.
 */
#include "vistal/ui/common/CustomDragListBox.h"

#include "platform/Messages.h"
#include "widgery/ui/OwnerTarget.h"

#include <QDropEvent>

CCustomDragListBox::CCustomDragListBox(QWidget* pParent) : QListWidget(pParent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    // The drop moves the item itself (Dropped); the drag removes nothing.
    setDragDropMode(QAbstractItemView::DragDrop);
    // A copy action keeps Qt from deleting the source row after the drop, since Dropped has
    // already moved it.
    setDefaultDropAction(Qt::CopyAction);
}

int CCustomDragListBox::nInsertIndexAt(const QPoint& point) const
{
    const QModelIndex index = indexAt(point);
    if (!index.isValid())
        return point.y() < 0 ? 0 : count();
    const QRect rect = visualRect(index);
    return point.y() < rect.center().y() ? index.row() : index.row() + 1;
}

void CCustomDragListBox::Dropped(int nSrcIndex, const QPoint& point)
{
    int destination = nInsertIndexAt(point);
    if (nSrcIndex >= 0 && nSrcIndex < count() && destination != nSrcIndex &&
        destination != nSrcIndex + 1)
    {
        // Taking the item out shifts later rows up by one, so moving row 1 to index 4 inserts at
        // 3; destinations nSrcIndex and nSrcIndex + 1 leave the order as it is.
        if (destination > nSrcIndex)
            --destination;
        QListWidgetItem* item = takeItem(nSrcIndex);
        insertItem(destination, item);
        setCurrentItem(item);
    }
    // The owner is told even when the item did not move.
    if (CMessageTarget* owner = pFindOwnerTarget(this))
        owner->SendMessage(WM_SELECTED_ITEM_DROPPED, 0, 0);
}

void CCustomDragListBox::dragMoveEvent(QDragMoveEvent* e)
{
    if (e->source() != this)
    {
        e->ignore();
        return;
    }
    QListWidget::dragMoveEvent(e);
    e->setDropAction(Qt::CopyAction);
    e->accept();
}

void CCustomDragListBox::dropEvent(QDropEvent* e)
{
    if (e->source() != this)
    {
        e->ignore();
        return;
    }
    e->setDropAction(Qt::CopyAction);
    e->accept();
    Dropped(currentRow(), e->position().toPoint());
}
