#pragma once
// Reading order: the one comparison of every sorted list of names in the
// user interface (trace, path, setting, limit-line and collection lists,
// sorted combo boxes). Names sort as a person reads them: by the user's
// locale (QLocale(), through QCollator) with case ignored, so "Limit Lines"
// comes before "LISN 1 Corrections"; names equal but for case keep a fixed
// order (by code point). QCollator is taken because it follows the locale's
// own collation rules (accents, umlauts) that a plain case-insensitive
// compare does not know.
//
// CReadingOrderItem is a list-widget item that a list with sorting enabled
// keeps in reading order (QListWidget sorts by the items' operator<); it
// keeps that order when it moves to another list. Sort puts the items of a
// combo box in reading order, each with all its data.
//
// Threads: the user-interface thread only (the collator is kept per thread
// and made again when the default locale changes).

#include <QListWidgetItem>
#include <QString>

class QComboBox;

namespace reading_order
{
// Negative, zero or positive as a reads before, as, or after b.
int nCompare(const QString& a, const QString& b);
inline bool bLess(const QString& a, const QString& b)
{
    return nCompare(a, b) < 0;
}
// Puts the combo box's items in reading order (stable).
void Sort(QComboBox& combo);
} // namespace reading_order

class CReadingOrderItem : public QListWidgetItem
{
public:
    explicit CReadingOrderItem(const QString& text) : QListWidgetItem(text) {}
    bool operator<(const QListWidgetItem& other) const override
    {
        return reading_order::bLess(text(), other.text());
    }
};
