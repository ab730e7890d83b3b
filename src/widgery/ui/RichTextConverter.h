#pragma once
// CRichTextConverter: the one conversion between the rich-text model
// (richtext/RichText.h) and a QTextDocument, used by the rich-text controls
// for their whole content and for the selection. Every RTF text going into or
// out of a control passes through the model, its bounded reader and its
// writer; Qt's own HTML and RTF handling is never used.
//
// Mapping: a model paragraph is a text block (alignment, left indent,
// first-line indent and tab stops as the block format, the bullet as
// membership of a disc list); a run is a fragment of one character format
// (bold, italic, underline, point size = twips / 20, face, colour; the
// automatic colour is "no foreground"); a picture is an image fragment whose
// resource holds the PNG bytes unchanged. Lengths are document pixels of
// 1/96 inch (15 twips), kept as reals so that twips come back exactly. The
// typing format of a whole document is the character format of the last
// block's paragraph mark.
//
// Stateless; call it on the thread that owns the document.

#include "richtext/RichText.h"

#include <QFont>
#include <QTextCharFormat>

class QTextBlock;
class QTextCursor;
class QTextDocument;

class CRichTextConverter
{
public:
    // Twips in one document pixel.
    static constexpr double TWIPS_PER_PIXEL = 15.0;

    // Replaces the cursor's selection by the text: its first paragraph joins
    // the cursor's block (taking the paragraph's format when the block is
    // empty), the others follow as blocks of their own. When the text has
    // content, the paragraph mark of the last block written takes the text's
    // typing format. The cursor ends after what was inserted.
    static void Insert(QTextCursor& cursor, const CRichText& text);

    // The document between two positions (from <= to) as a model document; a
    // range that takes in a block's start continues after a paragraph end.
    // The typing format is the format at 'to'; at the document's end, the
    // last paragraph mark's.
    static CRichText Extract(const QTextDocument& document, int from, int to);
    // The whole document.
    static CRichText ExtractAll(const QTextDocument& document);

    // Character formats. A Qt format without a face or size takes those of
    // the default font (10 points when it has no point size).
    static QTextCharFormat ToQt(const CCharFormat& format);
    static CCharFormat FromQt(const QTextCharFormat& format, const QFont& defaultFont);

    // Paragraph formats of one block: applies the format (list membership
    // included) to the cursor's block, and reads it back.
    static void ApplyParaFormat(QTextCursor& cursor, const CParaFormat& format);
    static CParaFormat ParaFormatOf(const QTextBlock& block);
};
