#pragma once
// Exchange functions of check boxes, radio groups and combo boxes for a
// dialog's data exchange (widgery/ui/DataExchange.h): towards the controls
// they show a member, from the controls they read it back. Controls are found
// by their control id; none of these reads can fail.
//
// User-interface thread only.

#include "platform/String.h"

#include <initializer_list>

class CDataExchange;

// A check box (any checkable button): 0 clear, 1 checked.
void DDX_Check(CDataExchange* pDX, int nIDC, int& value);
// A group of radio buttons in order: the index of the checked one, -1 when
// none is (showing -1 clears them all).
void DDX_Radio(CDataExchange* pDX, std::initializer_list<int> ids, int& value);
// A combo box's text. Shown: an editable box selects the item of exactly that
// text, else takes the text with no item selected; a drop-down list selects
// the first item that begins with the text (case ignored) and otherwise keeps
// its selection. Read: the box's current text.
void DDX_CBString(CDataExchange* pDX, int nIDC, CString& value);
