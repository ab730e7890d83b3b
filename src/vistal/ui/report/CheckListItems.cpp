/*
 * Adds, finds and ticks checkable entries of a QListWidget, and matches entries by their exact
 * text. nAdd puts a new entry at the end, or, when sorted, after every entry that does not come
 * after it in reading order. GetChecked then collects the ticked texts row by row.
 */
#include "vistal/ui/report/CheckListItems.h"

#include "widgery/ui/QtText.h"
#include "widgery/ui/ReadingOrder.h"

#include <QListWidget>

namespace check_list
{
int nAdd(QListWidget& list, const CString& text, bool bSorted)
{
    const QString shown = ToQString(text);
    int nRow = list.count();
    if (bSorted)
    {
        nRow = 0;
        // Stops at the first entry that sorts after the new text, so an equal text goes after its
        // equals: with rows "a", "b", "b", "c", adding "b" lands at row 3.
        while (nRow < list.count() && reading_order::nCompare(list.item(nRow)->text(), shown) <= 0)
            ++nRow;
    }
    auto* item = new QListWidgetItem(shown);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
    list.insertItem(nRow, item);
    return nRow;
}

int nFind(const QListWidget& list, const CString& text)
{
    const QString wanted = ToQString(text);
    for (int nRow = 0; nRow < list.count(); ++nRow)
        if (list.item(nRow)->text() == wanted)
            return nRow;
    return -1;
}

bool bIsChecked(const QListWidget& list, int nRow)
{
    const QListWidgetItem* item = list.item(nRow);
    // An out-of-range row gives a null item, so it reads as unticked.
    return item && item->checkState() == Qt::Checked;
}

void SetChecked(QListWidget& list, int nRow, bool bChecked)
{
    if (QListWidgetItem* item = list.item(nRow))
        item->setCheckState(bChecked ? Qt::Checked : Qt::Unchecked);
}

void GetChecked(const QListWidget& list, std::vector<CString>& names)
{
    names.clear();
    for (int nRow = 0; nRow < list.count(); ++nRow)
        if (bIsChecked(list, nRow))
            names.push_back(FromQString(list.item(nRow)->text()));
}
} // namespace check_list
