/*
 * Wraps QTextEdit behind a rich-edit style interface. RTF goes in and out through CRichText and
 * CRichTextConverter; character format is read and written as CHARFORMAT records whose dwMask says
 * which members count; paragraph format goes through CParaFormat from the caret's or the selected
 * blocks. Formatting changes walk the selected fragments and paragraph marks inside one edit
 * block. Printing goes through CPrintDestination with a one-inch margin, and the clipboard prefers
 * RTF over plain text.
 */
#include "widgery/ui/EMCRichEditCtrl.h"

#include "richtext/RichText.h"
#include "widgery/ui/ColorRef.h"
#include "widgery/ui/PrintDestination.h"
#include "widgery/ui/QtText.h"
#include "widgery/ui/RichTextConverter.h"
#include "widgery/ui/RichTextPrinting.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QPrintDialog>
#include <QPrinter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocumentFragment>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace
{
// When pasting, these types are tried in this order; copying writes only text/rtf.
const char* const RTF_MIME_TYPES[] = {"text/rtf", "application/rtf"};

CHARFORMAT toRecord(const CCharFormat& f)
{
    CHARFORMAT cf;
    // Every member is marked valid here; callers narrow dwMask afterwards.
    cf.dwMask = CFM_ALL;
    cf.dwEffects = (f.bBold ? CFE_BOLD : 0) | (f.bItalic ? CFE_ITALIC : 0) |
                   (f.bUnderline ? CFE_UNDERLINE : 0) | (f.bAutoColor ? CFE_AUTOCOLOR : 0);
    cf.yHeight = f.nHeight;
    // An automatic colour is recorded as colour 0 with CFE_AUTOCOLOR set.
    cf.crTextColor = f.bAutoColor ? 0 : f.crColor;
    cf.szFaceName = f.sFaceName;
    return cf;
}

// The members in which two formats differ, as CFM_ bits.
std::uint32_t differences(const CCharFormat& a, const CCharFormat& b)
{
    std::uint32_t bits = 0;
    if (a.bBold != b.bBold)
        bits |= CFM_BOLD;
    if (a.bItalic != b.bItalic)
        bits |= CFM_ITALIC;
    if (a.bUnderline != b.bUnderline)
        bits |= CFM_UNDERLINE;
    if (a.nHeight != b.nHeight)
        bits |= CFM_SIZE;
    // A face difference also flags the charset bit.
    if (!(a.sFaceName == b.sFaceName))
        bits |= CFM_FACE | CFM_CHARSET;
    // Two automatic colours compare equal whatever crColor holds.
    if (a.bAutoColor != b.bAutoColor || (!a.bAutoColor && a.crColor != b.crColor))
        bits |= CFM_COLOR;
    return bits;
}

// The range of the blocks the cursor's selection touches.
template <class Op> void forEachSelectedBlock(QTextCursor cursor, Op op)
{
    QTextDocument* document = cursor.document();
    const QTextBlock last = document->findBlock(cursor.selectionEnd());
    // One edit block makes the whole change a single undo step. With no selection, only the
    // caret's block is visited.
    cursor.beginEditBlock();
    for (QTextBlock block = document->findBlock(cursor.selectionStart()); block.isValid();
         block = block.next())
    {
        // op gets a cursor at the start of each block, to change that block's format.
        QTextCursor at(block);
        op(at, block);
        if (block == last)
            break;
    }
    cursor.endEditBlock();
}
} // namespace

CEMCRichEditCtrl::CEMCRichEditCtrl(QWidget* pParent) : QTextEdit(pParent)
{
    // The document's default font follows the widget font, which is the application font.
    setFont(QApplication::font());
    document()->setDefaultFont(font());
    setTabChangesFocus(true);
}

// Streaming

bool CEMCRichEditCtrl::bInsertRTF(const CString& rtf)
{
    // The RTF is read starting from the caret's typing format and the document font.
    CRichText text(CRichTextConverter::FromQt(currentCharFormat(), document()->defaultFont()));
    // A parse failure returns before anything is inserted, so the document is untouched.
    if (!text.SetTextRTF(rtf))
        return false;
    QTextCursor cursor = textCursor();
    CRichTextConverter::Insert(cursor, text);
    setTextCursor(cursor);
    return true;
}

bool CEMCRichEditCtrl::SetTextRTF(const CString& rtf)
{
    CRichText text;
    // The RTF is parsed before clear(), so invalid RTF leaves the old content in place.
    if (!text.SetTextRTF(rtf))
        return false;
    clear();
    QTextCursor cursor(document());
    CRichTextConverter::Insert(cursor, text);
    // The typing format stays with the last paragraph mark, also for a text
    // without content.
    const QTextCharFormat typing = CRichTextConverter::ToQt(text.GetCharFormat());
    QTextCursor end(document());
    end.movePosition(QTextCursor::End);
    end.setBlockCharFormat(typing);
    // A new content is read from its start: caret and view go there.
    QTextCursor start(document());
    setTextCursor(start);
    // An empty document has no character to take a format from, so the caret's typing format is
    // set directly.
    if (document()->isEmpty())
        setCurrentCharFormat(typing);
    ensureCursorVisible();
    return true;
}

void CEMCRichEditCtrl::SetText(const CString& text)
{
    clear();
    InsertPlainText(text);
}

bool CEMCRichEditCtrl::AddTextRTF(const CString& rtf)
{
    return bInsertRTF(rtf);
}

bool CEMCRichEditCtrl::AppendTextRTF(const CString& rtf)
{
    GoToEndDoc();
    return bInsertRTF(rtf);
}

void CEMCRichEditCtrl::AppendText(const CString& text)
{
    GoToEndDoc();
    InsertPlainText(text);
}

CString CEMCRichEditCtrl::GetTextRTF() const
{
    return CRichTextConverter::ExtractAll(*document()).GetTextRTF();
}

CString CEMCRichEditCtrl::GetSelRTF() const
{
    const QTextCursor cursor = textCursor();
    return CRichTextConverter::Extract(*document(), cursor.selectionStart(), cursor.selectionEnd())
        .GetTextRTF();
}

void CEMCRichEditCtrl::InsertPlainText(const CString& text)
{
    QTextCursor cursor = textCursor();
    // Plain text takes the caret's character format and its block's paragraph format.
    CRichText plain(CRichTextConverter::FromQt(cursor.charFormat(), document()->defaultFont()));
    plain.SetParaFormat(CRichTextConverter::ParaFormatOf(cursor.block()));
    plain.AppendText(text);
    CRichTextConverter::Insert(cursor, plain);
    setTextCursor(cursor);
}

// Character format

void CEMCRichEditCtrl::ChangeSelectionFormat(const std::function<void(QTextCharFormat&)>& change)
{
    QTextCursor cursor = textCursor();
    if (!cursor.hasSelection())
    {
        // With no selection, only the typing format for the next characters changes.
        QTextCharFormat format = currentCharFormat();
        change(format);
        setCurrentCharFormat(format);
        return;
    }
    // The ranges are collected first: changing a format merges and splits
    // the fragments being walked.
    struct Change
    {
        int start;
        int end;
        QTextCharFormat format;
    };
    std::vector<Change> changes;
    std::vector<std::pair<QTextBlock, QTextCharFormat>> marks;
    const int start = cursor.selectionStart();
    const int end = cursor.selectionEnd();
    // characterCount() − 1 is the position of the document's last paragraph mark.
    const int documentEnd = document()->characterCount() - 1;
    const QTextBlock last = document()->findBlock(end);
    for (QTextBlock block = document()->findBlock(start); block.isValid(); block = block.next())
    {
        for (auto it = block.begin(); !it.atEnd(); ++it)
        {
            const QTextFragment f = it.fragment();
            const int a = std::max(f.position(), start);
            const int b = std::min(f.position() + f.length(), end);
            // Image fragments are skipped, so a text format is never written onto them.
            if (a >= b || f.charFormat().isImageFormat())
                continue;
            QTextCharFormat format = f.charFormat();
            change(format);
            changes.push_back({a, b, format});
        }
        // The paragraph mark, when the selection takes it in.
        const int mark = block.position() + block.length() - 1;
        // A mark is taken when it lies before the selection end, or when it is the document's last
        // mark and the selection reaches it. For example, in "ab¶cd¶" (marks at 2 and 5),
        // selecting 1..4 takes mark 2 only, while selecting 0..5 takes both.
        if (mark < end || (mark == documentEnd && end == documentEnd))
        {
            QTextCharFormat format = block.charFormat();
            change(format);
            marks.emplace_back(block, format);
        }
        if (block == last)
            break;
    }
    QTextCursor edit(document());
    edit.beginEditBlock();
    // Fragment ranges are written first and paragraph marks after them, all in one undo step.
    for (const Change& c : changes)
    {
        edit.setPosition(c.start);
        edit.setPosition(c.end, QTextCursor::KeepAnchor);
        edit.setCharFormat(c.format);
    }
    for (const auto& [block, format] : marks)
    {
        QTextCursor at(block);
        at.setBlockCharFormat(format);
    }
    edit.endEditBlock();
}

CHARFORMAT CEMCRichEditCtrl::GetCharFormat(std::uint32_t mask) const
{
    const QTextCursor cursor = textCursor();
    const QFont defaultFont = document()->defaultFont();
    if (!cursor.hasSelection())
    {
        CHARFORMAT cf = toRecord(CRichTextConverter::FromQt(currentCharFormat(), defaultFont));
        cf.dwMask &= mask;
        return cf;
    }
    const int start = cursor.selectionStart();
    const int end = cursor.selectionEnd();
    bool any = false;
    CCharFormat first;
    std::uint32_t mixed = 0;
    // The loop stops at the first block that starts at or after the selection end.
    for (QTextBlock block = document()->findBlock(start); block.isValid() && block.position() < end;
         block = block.next())
    {
        for (auto it = block.begin(); !it.atEnd(); ++it)
        {
            const QTextFragment f = it.fragment();
            if (f.position() + f.length() <= start || f.position() >= end ||
                f.charFormat().isImageFormat())
                continue;
            const CCharFormat format = CRichTextConverter::FromQt(f.charFormat(), defaultFont);
            if (!any)
                first = format;
            else
                mixed |= differences(first, format);
            any = true;
        }
    }
    if (!any)
        first = CRichTextConverter::FromQt(cursor.charFormat(), defaultFont);
    CHARFORMAT cf = toRecord(first);
    // Mixed members are dropped from the mask. For example, half-bold text loses CFM_BOLD, while
    // dwEffects still carries the first fragment's bold state.
    cf.dwMask &= mask & ~mixed;
    return cf;
}

void CEMCRichEditCtrl::SetCharFormat(const CHARFORMAT& cf)
{
    const std::uint32_t mask = cf.dwMask;
    // Height is in twips, clamped to CCharFormat's limits before use.
    const long height =
        std::clamp<long>(cf.yHeight, CCharFormat::MIN_HEIGHT, CCharFormat::MAX_HEIGHT);
    const CString face = utf8::Left(cf.szFaceName, CCharFormat::MAX_FACE_NAME);
    ChangeSelectionFormat(
        [&](QTextCharFormat& f)
        {
            if (mask & CFM_BOLD)
                f.setFontWeight((cf.dwEffects & CFE_BOLD) ? QFont::Bold : QFont::Normal);
            if (mask & CFM_ITALIC)
                f.setFontItalic((cf.dwEffects & CFE_ITALIC) != 0);
            if (mask & CFM_UNDERLINE)
                f.setFontUnderline((cf.dwEffects & CFE_UNDERLINE) != 0);
            // Twips are divided by 20 to give points; 240 becomes 12 pt.
            if (mask & CFM_SIZE)
                f.setFontPointSize(height / 20.0);
            // An empty face name is ignored even when CFM_FACE is set.
            if ((mask & CFM_FACE) && !face.IsEmpty())
                f.setFontFamilies(QStringList{ToQString(face)});
            if (mask & CFM_COLOR)
            {
                if (cf.dwEffects & CFE_AUTOCOLOR)
                    f.clearForeground();
                else
                    f.setForeground(ToQColor(cf.crTextColor));
            }
        });
}

void CEMCRichEditCtrl::SetSelBold(bool bOn)
{
    CHARFORMAT cf;
    // Only the bold bit is in the mask, so the other members are left alone.
    cf.dwMask = CFM_BOLD;
    cf.dwEffects = bOn ? CFE_BOLD : 0;
    SetCharFormat(cf);
}

void CEMCRichEditCtrl::SetSelItalic(bool bOn)
{
    CHARFORMAT cf;
    cf.dwMask = CFM_ITALIC;
    cf.dwEffects = bOn ? CFE_ITALIC : 0;
    SetCharFormat(cf);
}

void CEMCRichEditCtrl::SetSelUnderline(bool bOn)
{
    CHARFORMAT cf;
    cf.dwMask = CFM_UNDERLINE;
    cf.dwEffects = bOn ? CFE_UNDERLINE : 0;
    SetCharFormat(cf);
}

bool CEMCRichEditCtrl::SelIsBold() const
{
    // For a mixed selection this reports the first fragment's state.
    return (GetCharFormat().dwEffects & CFE_BOLD) != 0;
}

bool CEMCRichEditCtrl::SelIsItalic() const
{
    return (GetCharFormat().dwEffects & CFE_ITALIC) != 0;
}

bool CEMCRichEditCtrl::SelIsUnderlined() const
{
    return (GetCharFormat().dwEffects & CFE_UNDERLINE) != 0;
}

int CEMCRichEditCtrl::GetSelFontSize() const
{
    // Integer division truncates; 230 twips gives 11 points.
    return static_cast<int>(GetCharFormat(CFM_SIZE).yHeight / 20);
}

void CEMCRichEditCtrl::SetSelFontSize(int nPoints)
{
    CHARFORMAT cf;
    cf.dwMask = CFM_SIZE;
    // The value is clamped here and again to CCharFormat's limits in SetCharFormat.
    cf.yHeight = std::clamp(static_cast<long>(nPoints) * 20, 0L, 1000000L);
    SetCharFormat(cf);
}

CString CEMCRichEditCtrl::GetSelFontName() const
{
    return GetCharFormat(CFM_FACE).szFaceName;
}

void CEMCRichEditCtrl::SetSelFontName(const CString& sFace)
{
    CHARFORMAT cf;
    cf.dwMask = CFM_FACE;
    cf.szFaceName = sFace;
    SetCharFormat(cf);
}

void CEMCRichEditCtrl::SelectColor()
{
    // The dialog starts from the typing format's colour; if it is cancelled nothing changes.
    QColor colour = currentCharFormat().foreground().color();
    if (!bChooseColor(colour))
        return;
    CHARFORMAT cf;
    // dwEffects has no CFE_AUTOCOLOR, so the chosen colour is applied as a fixed colour.
    cf.dwMask = CFM_COLOR;
    cf.crTextColor = FromQColor(colour);
    SetCharFormat(cf);
}

bool CEMCRichEditCtrl::bChooseColor(QColor& colour)
{
    return bRunColorDialog(this, colour);
}

// Paragraph format

void CEMCRichEditCtrl::AlignLeft()
{
    setAlignment(Qt::AlignLeft);
}

void CEMCRichEditCtrl::AlignRight()
{
    setAlignment(Qt::AlignRight);
}

void CEMCRichEditCtrl::AlignCenter()
{
    setAlignment(Qt::AlignHCenter);
}

bool CEMCRichEditCtrl::ParaIsLeft() const
{
    // Only the caret's block is checked, not the whole selection.
    return CRichTextConverter::ParaFormatOf(textCursor().block()).eAlignment == ALIGN_LEFT;
}

bool CEMCRichEditCtrl::ParaIsRight() const
{
    return CRichTextConverter::ParaFormatOf(textCursor().block()).eAlignment == ALIGN_RIGHT;
}

bool CEMCRichEditCtrl::ParaIsCentered() const
{
    return CRichTextConverter::ParaFormatOf(textCursor().block()).eAlignment == ALIGN_CENTER;
}

bool CEMCRichEditCtrl::ParaIsBulleted() const
{
    return CRichTextConverter::ParaFormatOf(textCursor().block()).bBullet;
}

PARAFORMAT CEMCRichEditCtrl::GetFormat() const
{
    const CParaFormat f = CRichTextConverter::ParaFormatOf(textCursor().block());
    PARAFORMAT pf;
    pf.dwMask = PFM_NUMBERING | PFM_ALIGNMENT | PFM_STARTINDENT | PFM_OFFSET;
    pf.wNumbering = f.bBullet ? PFN_BULLET : 0;
    // Justified paragraphs are reported as left-aligned.
    pf.wAlignment =
        static_cast<unsigned short>(f.eAlignment == ALIGN_JUSTIFY ? ALIGN_LEFT : f.eAlignment);
    // For example, a left indent of 720 with a first indent of −360 gives a start indent of 360
    // and an offset of 360.
    pf.dxStartIndent = f.nLeftIndent + f.nFirstIndent;
    pf.dxOffset = -f.nFirstIndent;
    return pf;
}

void CEMCRichEditCtrl::SetParaBulleted()
{
    // The caret's block decides the new state, and every selected block is set to it, so a mixed
    // selection becomes uniform.
    const bool bOn = !ParaIsBulleted();
    forEachSelectedBlock(textCursor(),
                         [bOn](QTextCursor& at, const QTextBlock& block)
                         {
                             CRichText paragraph;
                             paragraph.SetParaFormat(CRichTextConverter::ParaFormatOf(block));
                             // SetParaBulleted toggles, so it is called only when the block
                             // differs from the target state.
                             if (paragraph.ParaIsBulleted() != bOn)
                                 paragraph.SetParaBulleted();
                             CRichTextConverter::ApplyParaFormat(at, paragraph.GetParaFormat());
                         });
}

void CEMCRichEditCtrl::PutIndentation(float fInches)
{
    forEachSelectedBlock(textCursor(),
                         [fInches](QTextCursor& at, const QTextBlock& block)
                         {
                             CRichText paragraph;
                             paragraph.SetParaFormat(CRichTextConverter::ParaFormatOf(block));
                             paragraph.PutIndentation(fInches);
                             CRichTextConverter::ApplyParaFormat(at, paragraph.GetParaFormat());
                         });
}

// Typing and the caret

void CEMCRichEditCtrl::PutReturn(int n)
{
    // As typed: nothing in a read-only control, the selection replaced.
    if (n <= 0 || isReadOnly())
        return;
    QTextCursor cursor = textCursor();
    // All the returns go in one edit block, so one undo removes them.
    cursor.beginEditBlock();
    cursor.removeSelectedText();
    for (int k = 0; k < n; ++k)
        cursor.insertBlock();
    cursor.endEditBlock();
    setTextCursor(cursor);
}

void CEMCRichEditCtrl::PutTab(int n)
{
    if (n <= 0)
        return;
    // The caret moves to the end of the document, and the n tabs are inserted there.
    GoToEndDoc();
    textCursor().insertText(QString(n, QLatin1Char('\t')));
}

void CEMCRichEditCtrl::Reset()
{
    textCursor().removeSelectedText();
    CHARFORMAT cf;
    // Only bold, italic and underline are in the mask; size, face and colour are left alone.
    cf.dwMask = CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE;
    SetCharFormat(cf);
    AlignLeft();
}

void CEMCRichEditCtrl::SelectAll()
{
    selectAll();
}

void CEMCRichEditCtrl::GoToBeginDoc()
{
    moveCursor(QTextCursor::Start);
}

void CEMCRichEditCtrl::GoToEndDoc()
{
    moveCursor(QTextCursor::End);
}

int CEMCRichEditCtrl::GetTextWidth(const CString& text) const
{
    const int dpi = logicalDpiX();
    if (dpi <= 0)
        return 0;
    const long long pixels = fontMetrics().horizontalAdvance(ToQString(text));
    // Pixels become twips at 1440 per inch. For example, 120 pixels at 96 dpi gives 1800. The
    // result is capped at the int maximum.
    return static_cast<int>(std::min(pixels * 1440 / dpi, 2147483647LL));
}

// Printing

bool CEMCRichEditCtrl::Print(bool bAsk)
{
    QPrinter printer(QPrinter::HighResolution);
    CPrintDestination destination(printer, documentTitle());
    std::function<bool(QPrinter&)> dialog;
    if (bAsk)
        dialog = [this](QPrinter& chosen)
        {
            QPrintDialog box(&chosen, this);
            // No print to a file the toolkit would write unchecked.
            box.setOption(QAbstractPrintDialog::PrintToFile, false);
            return bRunPrintDialog(box);
        };
    const CPrintDestination::CHOICE choice = destination.Choose(dialog);
    // Any choice other than the printer or a PDF file ends without printing.
    if (choice != CPrintDestination::CHOICE::PRINTER &&
        choice != CPrintDestination::CHOICE::PDF_FILE)
        return false;
    return destination.bFinish(bPrintOn(printer) ? 1 : 0);
}

bool CEMCRichEditCtrl::bPrintOn(QPrinter& printer) const
{
    const double inch = printer.resolution();
    // printer.resolution() is one inch in device pixels, so the page keeps a one-inch margin on
    // every side.
    const QRectF rect(inch, inch, printer.width() - 2 * inch, printer.height() - 2 * inch);
    return rich_text_printing::nPrint(*document(), printer, rect) > 0;
}

bool CEMCRichEditCtrl::bRunPrintDialog(QPrintDialog& dialog)
{
    return dialog.exec() == QDialog::Accepted;
}

// Keys and the clipboard

bool CEMCRichEditCtrl::event(QEvent* e)
{
    if (e->type() == QEvent::KeyPress)
    {
        const auto* key = static_cast<QKeyEvent*>(e);
        // Shift+Tab also passes this test; only Ctrl and Alt exempt the key.
        if (key->key() == Qt::Key_Tab &&
            !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        {
            // The tab goes at the end of the document, whatever the caret position.
            QTextCursor end(document());
            end.movePosition(QTextCursor::End);
            end.insertText(QStringLiteral("\t"));
            // Then the key goes on as usual: a control moves the focus on,
            // a view types it at the caret.
            if (tabChangesFocus())
            {
                focusNextPrevChild(true);
                return true;
            }
        }
    }
    return QTextEdit::event(e);
}

bool CEMCRichEditCtrl::canInsertFromMimeData(const QMimeData* source) const
{
    for (const char* type : RTF_MIME_TYPES)
        if (source->hasFormat(QString::fromLatin1(type)))
            return true;
    // Either an RTF type or plain text makes the data pasteable.
    return source->hasText();
}

void CEMCRichEditCtrl::insertFromMimeData(const QMimeData* source)
{
    // Nothing is pasted into a read-only control.
    if (isReadOnly())
        return;
    for (const char* type : RTF_MIME_TYPES)
    {
        if (!source->hasFormat(QString::fromLatin1(type)))
            continue;
        const QByteArray rtf = source->data(QString::fromLatin1(type));
        // If this type's RTF fails to parse, the next type is tried, then plain text.
        if (bInsertRTF(CString(rtf.toStdString())))
        {
            ensureCursorVisible();
            return;
        }
    }
    if (source->hasText())
    {
        InsertPlainText(FromQString(source->text()));
        ensureCursorVisible();
    }
}

QMimeData* CEMCRichEditCtrl::createMimeDataFromSelection() const
{
    // Qt takes ownership of the returned object.
    auto* data = new QMimeData;
    const CString rtf = GetSelRTF();
    data->setData(QStringLiteral("text/rtf"), QByteArray(rtf.c_str(), rtf.GetLength()));
    QString text = textCursor().selection().toPlainText();
    // Object replacement characters, which stand for images, are removed from the plain-text copy.
    text.remove(QChar::ObjectReplacementCharacter);
    data->setText(text);
    return data;
}
