#pragma once
// CRichTextBox: the rich-text control of the capture helper (control 1386
// of CHiddenDlg), in which graph pictures and list texts are joined into one
// rich text that is then read as RTF, saved, printed or copied.
//
// On top of the rich-text control it offers what captures need without the
// clipboard: the caret position (SetSelStart, past the end meaning the
// end), a picture inserted at the caret as PNG, and saving the whole
// content as an RTF file. Breaks are PutReturn, printing bPrintOn, reading
// and setting GetTextRTF and SetTextRTF, copying SelectAll and copy (the
// only step that reaches the clipboard, for the explicit Copy command).
//
// No data beyond the control's document. User-interface thread only.

#include "platform/String.h"
#include "widgery/ui/EMCRichEditCtrl.h"

class QImage;

class CRichTextBox : public CEMCRichEditCtrl
{
public:
    explicit CRichTextBox(QWidget* pParent = nullptr);

    // Puts the caret at that character position (at the end when beyond it).
    void SetSelStart(long nPosition);
    // Replaces the selection by the image as a PNG picture of the size in
    // twips; false (nothing changed) for a null image or a size that is not
    // positive.
    bool InsertPicture(const QImage& image, int nWidthTwips, int nHeightTwips);
    // Writes the whole content as an RTF file; the file is replaced only
    // when all was written. False when it could not be written.
    bool SaveFile(const CString& path) const;
};
