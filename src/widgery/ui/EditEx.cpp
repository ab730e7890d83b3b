#include "widgery/ui/EditEx.h"

#include "widgery/ui/QtText.h"

#include <QScrollBar>
#include <QTextCursor>

CEditEx::CEditEx(QWidget* pParent) : QPlainTextEdit(pParent) {}

void CEditEx::Append(const CString& text)
{
    QTextCursor end(document());
    end.movePosition(QTextCursor::End);
    // Line ends of either form become line breaks of the box.
    QString added = ToQString(text);
    added.replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
        .replace(QLatin1Char('\r'), QLatin1Char('\n'));
    end.insertText(added);
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}
