/*
 * A combo box that widens its drop-down list to the longest item, can insert items in reading
 * order, and shows the selected item's text as a tooltip.
 */
#include "widgery/ui/EMCComboBox.h"

#include "widgery/ui/QtText.h"
#include "widgery/ui/ReadingOrder.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QLineEdit>
#include <QToolTip>

CEMCComboBox::CEMCComboBox(QWidget* pParent) : QComboBox(pParent)
{
    // With NoInsert, text typed into the edit field is not added as an item.
    setInsertPolicy(QComboBox::NoInsert);
}

int CEMCComboBox::AddString(const CString& text)
{
    // The tooltip starts to show only after the first AddString.
    m_bTipActive = true;
    const QString item = ToQString(text);
    int index = count();
    if (m_bSorted)
    {
        index = 0;
        // The insertion point comes after every equal item, so equal items keep the order in which
        // they were added.
        while (index < count() && reading_order::nCompare(itemText(index), item) <= 0)
            ++index;
    }
    insertItem(index, item);
    // A mismatch at the index means the insert did not take, and -1 is returned.
    if (itemText(index) != item)
        return -1;
    // Length is compared in characters, not pixels, so a text with fewer but wider characters does
    // not widen the list.
    if (item.size() > m_nLongest)
    {
        m_nLongest = static_cast<int>(item.size());
        SetDroppedWidth(fontMetrics().horizontalAdvance(item));
    }
    return index;
}

void CEMCComboBox::Clear()
{
    if (lineEdit() && lineEdit()->hasSelectedText())
        lineEdit()->del();
    SetDroppedWidth(0);
    m_nLongest = 0;
}

void CEMCComboBox::ResetContent()
{
    clear();
    SetDroppedWidth(0);
    m_nLongest = 0;
}

void CEMCComboBox::SetDroppedWidth(int nWidth)
{
    m_nDroppedWidth = nWidth;
    // The list's frame and scroll bar come on top of the text.
    const int extra = nWidth > 0 ? 2 * view()->frameWidth() + 8 : 0;
    view()->setMinimumWidth(nWidth + extra);
}

bool CEMCComboBox::event(QEvent* e)
{
    if (e->type() == QEvent::ToolTip)
    {
        const QString text = currentIndex() >= 0 ? itemText(currentIndex()) : QString();
        // The tooltip is hidden when no item is selected or the item's text is empty.
        if (m_bTipActive && !text.isEmpty())
            QToolTip::showText(static_cast<QHelpEvent*>(e)->globalPos(), text, this);
        else
            QToolTip::hideText();
        return true;
    }
    return QComboBox::event(e);
}
