#pragma once
// CEMCRichEditCtrl: a rich-text edit control (over QTextEdit) with text
// streaming and formatting in one call each.
//
// Every RTF text that goes in or out passes through the rich-text model: in
// through its bounded reader, out through its writer (CRichTextConverter).
// Pasting and dropping take "text/rtf" through the same reader, or plain
// text, never HTML; copying offers RTF and plain text. The clipboard is used
// for nothing but Copy and Paste. The control works the same whether a
// window shows it or not, so rich text can be composed in a hidden one.
//
// Formatting acts on the selection (or on the format typed next when nothing
// is selected) and on the paragraphs the selection touches. Pressing Tab
// first appends a tab at the end of the text, then is handled as usual (in
// the control it moves the focus on).
//
// It holds no data beyond the QTextEdit's document. User-interface thread
// only.

#include "platform/String.h"
#include "widgery/ui/WindowRecords.h"

#include <QTextEdit>

#include <cstdint>
#include <functional>

class QPrintDialog;
class QPrinter;

class CEMCRichEditCtrl : public QTextEdit
{
public:
    explicit CEMCRichEditCtrl(QWidget* pParent = nullptr);

    // Streaming. The RTF setters answer false, and change nothing, when the
    // text cannot be read as RTF. SetTextRTF replaces the whole content and
    // leaves the caret and the view at its start.
    bool SetTextRTF(const CString& rtf);
    void SetText(const CString& text);
    bool AddTextRTF(const CString& rtf);
    bool AppendTextRTF(const CString& rtf);
    void AppendText(const CString& text);
    CString GetTextRTF() const;
    CString GetSelRTF() const;

    // Character format of the selection.
    void SetSelBold(bool bOn);
    void SetSelItalic(bool bOn);
    void SetSelUnderline(bool bOn);
    bool SelIsBold() const;
    bool SelIsItalic() const;
    bool SelIsUnderlined() const;
    // The selection's format; dwMask keeps the asked members that the whole
    // selection shares.
    CHARFORMAT GetCharFormat(std::uint32_t mask = CFM_ALL) const;
    // Applies the members dwMask names (heights kept between 1 and 1638
    // points, face names cut to 31 characters).
    void SetCharFormat(const CHARFORMAT& format);
    int GetSelFontSize() const;
    void SetSelFontSize(int nPoints);
    CString GetSelFontName() const;
    void SetSelFontName(const CString& sFace);
    // The colour dialog; on OK the selection takes the colour chosen.
    void SelectColor();

    // Paragraph format of the paragraphs the selection touches.
    void AlignLeft();
    void AlignRight();
    void AlignCenter();
    bool ParaIsLeft() const;
    bool ParaIsRight() const;
    bool ParaIsCentered() const;
    bool ParaIsBulleted() const;
    PARAFORMAT GetFormat() const;
    // Toggles bullets by the current paragraph: off gives start indent and
    // offset 0; on gives an offset of 4 twips when the offset was 0.
    void SetParaBulleted();
    // Start indent of inches x 1440 twips (a negative value counts as 0), offset 0.
    void PutIndentation(float fInches);

    // Typing and the caret.
    // n paragraph ends at the caret, as typed (the selection replaced;
    // nothing in a read-only control).
    void PutReturn(int n = 1);
    // Appends n tabs at the end of the text and puts the caret there.
    void PutTab(int n = 1);
    void Reset();
    void SelectAll();
    void GoToBeginDoc();
    void GoToEndDoc();
    void Initialize() {}

    // Width of the text in the control's font in twips, truncated.
    int GetTextWidth(const CString& text) const;

    // Prints the content: after the print dialog when asked (false on
    // Cancel), else on the default printer; on a machine without a printer
    // into a new PDF file in the documents folder (CPrintDestination).
    // False when nothing was printed.
    bool Print(bool bAsk);
    // Prints on the printer given: its printable area less one inch on each side.
    bool bPrintOn(QPrinter& printer) const;

protected:
    // The dialogs, replaceable by tests: true on OK.
    virtual bool bChooseColor(QColor& colour);
    virtual bool bRunPrintDialog(QPrintDialog& dialog);

    bool event(QEvent* e) override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;
    QMimeData* createMimeDataFromSelection() const override;

    // Inserts plain text at the caret in the caret's formats.
    void InsertPlainText(const CString& text);
    // Changes the character format of the selection (and of the paragraph
    // marks it takes in), or the format typed next when nothing is selected.
    void ChangeSelectionFormat(const std::function<void(QTextCharFormat&)>& change);

private:
    bool bInsertRTF(const CString& rtf);
};
