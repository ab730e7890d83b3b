/*
 * Implements the reading-order comparison and the combo-box sort. nCompare asks a per-thread,
 * case-insensitive collator for the default locale, and Sort rebuilds the combo's standard item
 * model in that order while the combo's signals are blocked.
 */
#include "widgery/ui/ReadingOrder.h"

#include <QCollator>
#include <QComboBox>
#include <QSignalBlocker>
#include <QStandardItemModel>

#include <algorithm>
#include <vector>

namespace reading_order
{
int nCompare(const QString& a, const QString& b)
{
    thread_local QCollator collator;
    thread_local bool bMade = false;
    if (!bMade || collator.locale() != QLocale())
    {
        collator = QCollator(QLocale());
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        bMade = true;
    }
    if (const int order = collator.compare(a, b); order != 0)
        return order;
    return QString::compare(a, b, Qt::CaseSensitive);
}

void Sort(QComboBox& combo)
{
    auto* model = qobject_cast<QStandardItemModel*>(combo.model());
    // Other models, and lists of fewer than two rows, are left untouched.
    if (!model || model->rowCount() < 2)
        return;
    // The same item stays current: nothing is told of the move.
    const QSignalBlocker quiet(&combo);
    const QString current = combo.currentText();
    const bool bHadCurrent = combo.currentIndex() >= 0;
    std::vector<QList<QStandardItem*>> rows;
    // Rows are taken out whole, sorted by their first item's text and appended back in that order.
    while (model->rowCount() > 0)
        rows.push_back(model->takeRow(0));
    std::stable_sort(rows.begin(), rows.end(),
                     [](const QList<QStandardItem*>& a, const QList<QStandardItem*>& b)
                     { return bLess(a.front()->text(), b.front()->text()); });
    for (QList<QStandardItem*>& row : rows)
        model->appendRow(row);
    // The current item is found again by its text; a combo with no current item keeps none.
    combo.setCurrentIndex(bHadCurrent ? combo.findText(current) : -1);
}
} // namespace reading_order
