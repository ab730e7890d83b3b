#pragma once
// The items of a check list (a list whose entries carry a tick), as the
// trace lists of the process views use it: a QListWidget whose items are
// checkable. A sorted list keeps its entries in reading order of their text
// (widgery/ui/ReadingOrder.h), as they are added; entries are matched by
// exact text.
//
// No data of its own; user-interface thread only.

#include "platform/String.h"

#include <vector>

class QListWidget;

namespace check_list
{
// Adds an unticked entry: in case-insensitive order when bSorted, else at
// the end. Returns its row.
int nAdd(QListWidget& list, const CString& text, bool bSorted);
// The row of the entry of exactly that text; -1 when there is none.
int nFind(const QListWidget& list, const CString& text);
bool bIsChecked(const QListWidget& list, int nRow);
void SetChecked(QListWidget& list, int nRow, bool bChecked);
// The texts of the ticked entries, in list order (names is emptied first).
void GetChecked(const QListWidget& list, std::vector<CString>& names);
} // namespace check_list
