#pragma once
// The question for a trace's new name: the name dialog (CNameDlg) titled
// "Rename Trace" with the label "Trace Name", holding the name given. Kept
// apart from the graph view, whose graph colours and the dialogs' colours
// are of different types.
//
// User-interface thread only; modal.

#include "platform/String.h"

class QWidget;

// True and the name entered when the user pressed OK.
bool bAskTraceName(QWidget* pParent, CString& sName);
