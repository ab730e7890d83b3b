#pragma once
// CEditEx: a multi-line text box (over QPlainTextEdit) whose Append adds
// text at the end and scrolls down so that the end shows. Text is shown as
// plain text. No data of its own; user-interface thread only.

#include "platform/String.h"

#include <QPlainTextEdit>

class CEditEx : public QPlainTextEdit
{
public:
    explicit CEditEx(QWidget* pParent = nullptr);

    void Append(const CString& text);
};
