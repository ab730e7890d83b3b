#pragma once
// CEMCComboBox: a combo box whose drop-down list widens to its longest item
// and whose tooltip shows the selected item's text.
//
// Data: the length in characters of the longest item added so far and the
// width its text took (the drop-down list's width), whether items are added
// in reading order, and whether the tooltip is active (from the first
// AddString on). User-interface thread only.

#include "platform/String.h"

#include <QComboBox>

class CEMCComboBox : public QComboBox
{
public:
    explicit CEMCComboBox(QWidget* pParent = nullptr);

    // Adds the item (in sorted order when the box sorts) and returns its
    // index, or a negative value when it was not added. An item longer than
    // any before sets the drop-down list's width to its text width.
    virtual int AddString(const CString& text);
    // Deletes the selected text of the edit field and forgets the drop-down width.
    virtual void Clear();
    // Empties the list and forgets the drop-down width.
    virtual void ResetContent();

    // Items added with AddString go in reading order (widgery/ui/ReadingOrder.h).
    void SetSorted(bool bSorted) { m_bSorted = bSorted; }
    // The drop-down list's width set by AddString (0: the box's own).
    int GetDroppedWidth() const { return m_nDroppedWidth; }

protected:
    bool event(QEvent* e) override;

private:
    void SetDroppedWidth(int nWidth);

    int m_nLongest = 0;
    int m_nDroppedWidth = 0;
    bool m_bSorted = false;
    bool m_bTipActive = false;
};
