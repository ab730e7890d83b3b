/*
 * Places the caret, inserts pictures as PNG through the rich-text model, and saves the content as
 * RTF by replacing the file.
 */
#include "vistal/ui/common/RichTextBox.h"

#include "platform/AtomicFile.h"
#include "richtext/RichText.h"
#include "widgery/ui/RichTextConverter.h"

#include <QBuffer>
#include <QImage>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

CRichTextBox::CRichTextBox(QWidget* pParent) : CEMCRichEditCtrl(pParent) {}

void CRichTextBox::SetSelStart(long nPosition)
{
    QTextCursor cursor = textCursor();
    QTextCursor end(document());
    end.movePosition(QTextCursor::End);
    // Clamped between 0 and the end position; for example, 500 in a 120-character document puts
    // the caret at 120, and -3 puts it at 0.
    cursor.setPosition(static_cast<int>(std::clamp<long>(nPosition, 0, end.position())));
    setTextCursor(cursor);
}

bool CRichTextBox::InsertPicture(const QImage& image, int nWidthTwips, int nHeightTwips)
{
    if (image.isNull())
        return false;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG"))
        return false;
    // The picture's rich text carries the current character format and the document's default
    // font.
    CRichText picture(CRichTextConverter::FromQt(currentCharFormat(), document()->defaultFont()));
    if (!picture.AppendPicture(std::vector<unsigned char>(bytes.begin(), bytes.end()), nWidthTwips,
                               nHeightTwips))
        return false;
    QTextCursor cursor = textCursor();
    CRichTextConverter::Insert(cursor, picture);
    // The cursor that Insert used is set back as the control's caret.
    setTextCursor(cursor);
    return true;
}

bool CRichTextBox::SaveFile(const CString& path) const
{
    int error = 0;
    // Only whether the replacement succeeded is returned to the caller.
    return atomic_file::bReplace(path.str(), GetTextRTF().str(),
                                 atomic_file::nReplacementMode(path.str(), 0666), error);
}
