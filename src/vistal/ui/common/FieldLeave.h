#pragma once
// Leaving a form's field: bUserLeftField tells whether a focus-out event of
// a field is the user leaving it for another control of the form (mouse,
// Tab, Backtab or a shortcut), and not for a button marked with
// MarkChecksFields, which reads and checks every field itself when it is
// clicked. The form losing the activation (a message box or another window
// taking it), a popup, and a focus moved by the program (a refused field
// taking it back) are not the user leaving the field: a form checks a field
// once per user action, so a refused value gets one message.
//
// User-interface thread only.

class QAbstractButton;
class QEvent;

void MarkChecksFields(QAbstractButton& button);
bool bUserLeftField(const QEvent& event);
