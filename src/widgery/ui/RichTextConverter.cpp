/*
 * Converts between the rich-text model and a QTextDocument. Insert walks the model's paragraphs
 * and runs with a cursor, opening a block per paragraph and storing each picture's PNG as a
 * freshly named image resource. Extract walks the blocks that touch a range, writing each block's
 * paragraph format and then its fragments clipped to the range. ToQt/FromQt and
 * ApplyParaFormat/ParaFormatOf map one character or paragraph format each way, converting lengths
 * with toTwips and toPixels. FromQt fills whatever a Qt format leaves unset from the document's
 * default font.
 */
#include "widgery/ui/RichTextConverter.h"

#include "widgery/ui/ColorRef.h"
#include "widgery/ui/QtText.h"

#include <QBuffer>
#include <QImage>
#include <QPixmap>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QUrl>

#include <algorithm>
#include <atomic>
#include <cmath>

namespace
{
int toTwips(double pixels)
{
    // Example: 10 pixels give 150 twips; the result is clamped to plus or minus 1e9 before the int
    // cast.
    const double twips = std::round(pixels * CRichTextConverter::TWIPS_PER_PIXEL);
    return static_cast<int>(std::clamp(twips, -1e9, 1e9));
}

double toPixels(int twips)
{
    // Kept as a real: 100 twips give 6.666... pixels, and toTwips rounds that back to 100.
    return twips / CRichTextConverter::TWIPS_PER_PIXEL;
}

// A name for a picture resource that no other picture of any document has.
QString newPictureName()
{
    // The counter is atomic, so calls on different threads still get different numbers.
    static std::atomic<unsigned long long> counter{0};
    return QStringLiteral("emi-picture:%1").arg(++counter);
}

QTextListFormat bulletListFormat()
{
    QTextListFormat format;
    format.setStyle(QTextListFormat::ListDisc);
    // A disc list with indent 1, used when a bullet paragraph starts a new list.
    format.setIndent(1);
    return format;
}

// The PNG bytes of an image fragment's resource; empty when it has none.
QByteArray pictureBytes(const QTextDocument& document, const QTextImageFormat& format)
{
    const QVariant data = document.resource(QTextDocument::ImageResource, QUrl(format.name()));
    // Raw bytes are returned as stored; an image or pixmap resource is encoded to PNG, and any
    // other or missing resource gives empty bytes.
    if (data.typeId() == QMetaType::QByteArray)
        return data.toByteArray();
    QImage image;
    if (data.typeId() == QMetaType::QImage)
        image = data.value<QImage>();
    else if (data.typeId() == QMetaType::QPixmap)
        image = data.value<QPixmap>().toImage();
    QByteArray png;
    if (!image.isNull())
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
    }
    return png;
}

void appendPicture(CRichText& out, const QTextDocument& document, const QTextImageFormat& format)
{
    const QByteArray png = pictureBytes(document, format);
    // A picture without bytes is left out of the model.
    if (png.isEmpty())
        return;
    int width = format.hasProperty(QTextFormat::ImageWidth) ? toTwips(format.width()) : 0;
    int height = format.hasProperty(QTextFormat::ImageHeight) ? toTwips(format.height()) : 0;
    // A missing or non-positive size is replaced by the decoded PNG's own size: a 64 by 32 image
    // gives 960 by 480 twips.
    if (width <= 0 || height <= 0)
    {
        const QImage image = QImage::fromData(png);
        width = toTwips(image.width());
        height = toTwips(image.height());
    }
    out.AppendPicture(std::vector<unsigned char>(png.begin(), png.end()), width, height);
}

// The character format in force at a position: that of the character before
// it, or the paragraph mark's at the start of a block.
QTextCharFormat formatAt(const QTextDocument& document, int position)
{
    const QTextBlock block = document.findBlock(position);
    // A position past the last block takes the last paragraph mark's format.
    if (!block.isValid())
        return document.lastBlock().charFormat();
    if (position > block.position())
    {
        for (auto it = block.begin(); !it.atEnd(); ++it)
        {
            const QTextFragment f = it.fragment();
            // This is the fragment that holds the character at position - 1.
            if (position - 1 >= f.position() && position - 1 < f.position() + f.length())
                return f.charFormat();
        }
    }
    return block.charFormat();
}

void appendFragment(CRichText& out, const QTextDocument& document, const QTextFragment& fragment,
                    int from, int to)
{
    const int start = std::max(fragment.position(), from);
    const int end = std::min(fragment.position() + fragment.length(), to);
    // Only the part of the fragment inside [from, to) is written; a fragment wholly outside gives
    // nothing.
    if (start >= end)
        return;
    const QTextCharFormat format = fragment.charFormat();
    if (format.isImageFormat())
    {
        // Identical images can share one fragment, one character each, so each character in range
        // gives its own picture.
        for (int k = start; k < end; ++k)
            appendPicture(out, document, format.toImageFormat());
        return;
    }
    QString text = fragment.text().mid(start - fragment.position(), end - start);
    // Line separators (soft line breaks) become newlines in the model; object replacement
    // characters carry no text.
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    text.remove(QChar::ObjectReplacementCharacter);
    out.SetCharFormat(CRichTextConverter::FromQt(format, document.defaultFont()));
    out.AppendText(FromQString(text));
}
} // namespace

void CRichTextConverter::Insert(QTextCursor& cursor, const CRichText& text)
{
    QTextDocument* document = cursor.document();
    // The text's typing format, used for new paragraph marks and for the last one.
    const QTextCharFormat typing = ToQt(text.GetCharFormat());
    // The whole insertion is one undo step.
    cursor.beginEditBlock();
    cursor.removeSelectedText();
    const std::vector<CRichParagraph>& paragraphs = text.GetParagraphs();
    for (size_t p = 0; p < paragraphs.size(); ++p)
    {
        if (p > 0)
        {
            // Each later paragraph opens a block whose mark has the typing format, and the block
            // then takes the paragraph's own format.
            cursor.insertBlock(QTextBlockFormat(), typing);
            ApplyParaFormat(cursor, paragraphs[p].format);
        }
        else if (cursor.block().length() <= 1)
            ApplyParaFormat(cursor, paragraphs[p].format);
        for (const CRichRun& run : paragraphs[p].runs)
        {
            if (run.bIsPicture())
            {
                const QString name = newPictureName();
                const std::vector<unsigned char>& png = run.pPicture->png;
                // The PNG is stored under a fresh name, and the image format refers to it by that
                // name, with its size in pixels.
                document->addResource(QTextDocument::ImageResource, QUrl(name),
                                      QByteArray(reinterpret_cast<const char*>(png.data()),
                                                 static_cast<qsizetype>(png.size())));
                QTextImageFormat image;
                image.setName(name);
                image.setWidth(toPixels(run.pPicture->nWidth));
                image.setHeight(toPixels(run.pPicture->nHeight));
                cursor.insertImage(image);
            }
            else
                cursor.insertText(ToQString(run.sText), ToQt(run.format));
        }
    }
    if (!text.bIsEmpty() && cursor.atBlockEnd())
        cursor.setBlockCharFormat(typing);
    cursor.endEditBlock();
}

CRichText CRichTextConverter::Extract(const QTextDocument& document, int from, int to)
{
    CRichText out;
    bool first = true;
    // Runs from the block that holds 'from' through every block starting at or before 'to'; each
    // block after the first is preceded by a paragraph end.
    for (QTextBlock block = document.findBlock(from); block.isValid() && block.position() <= to;
         block = block.next())
    {
        if (!first)
            out.PutReturn(1);
        first = false;
        out.SetParaFormat(ParaFormatOf(block));
        for (auto it = block.begin(); !it.atEnd(); ++it)
            appendFragment(out, document, it.fragment(), from, to);
    }
    // At the end of the document the last paragraph mark gives the format.
    const QTextCharFormat typing = to >= document.characterCount() - 1
                                       ? document.lastBlock().charFormat()
                                       : formatAt(document, to);
    out.SetCharFormat(FromQt(typing, document.defaultFont()));
    return out;
}

CRichText CRichTextConverter::ExtractAll(const QTextDocument& document)
{
    // characterCount() includes the final paragraph mark, so characterCount() - 1 is the
    // document's end.
    return Extract(document, 0, document.characterCount() - 1);
}

QTextCharFormat CRichTextConverter::ToQt(const CCharFormat& format)
{
    QTextCharFormat q;
    q.setFontFamilies(QStringList{ToQString(format.sFaceName)});
    // Twips to points: 200 twips give 10 points.
    q.setFontPointSize(format.nHeight / 20.0);
    q.setFontWeight(format.bBold ? QFont::Bold : QFont::Normal);
    q.setFontItalic(format.bItalic);
    q.setFontUnderline(format.bUnderline);
    // An automatic colour sets no foreground, which FromQt reads back as no explicit colour.
    if (!format.bAutoColor)
    {
        q.setForeground(ToQColor(format.crColor));
    }
    return q;
}

CCharFormat CRichTextConverter::FromQt(const QTextCharFormat& format, const QFont& defaultFont)
{
    CCharFormat f;
    // Each attribute comes from the format when it is set there, and otherwise from the default
    // font; weights from DemiBold up count as bold.
    f.bBold = format.hasProperty(QTextFormat::FontWeight) ? format.fontWeight() >= QFont::DemiBold
                                                          : defaultFont.weight() >= QFont::DemiBold;
    f.bItalic =
        format.hasProperty(QTextFormat::FontItalic) ? format.fontItalic() : defaultFont.italic();
    f.bUnderline = format.hasProperty(QTextFormat::FontUnderline) ||
                           format.hasProperty(QTextFormat::TextUnderlineStyle)
                       ? format.fontUnderline()
                       : defaultFont.underline();
    double points = format.hasProperty(QTextFormat::FontPointSize) ? format.fontPointSize()
                                                                   : defaultFont.pointSizeF();
    // A size that is unknown or not positive, as when a font is sized in pixels, becomes 10
    // points.
    if (points <= 0)
        points = 10;
    // Points to twips, rounded and clamped: 10.5 points give 210.
    f.nHeight = static_cast<int>(std::clamp(std::round(points * 20.0),
                                            static_cast<double>(CCharFormat::MIN_HEIGHT),
                                            static_cast<double>(CCharFormat::MAX_HEIGHT)));
    QString face;
    // The face is the list's first family, else the single FontFamily property, else the default
    // font's family; it is then cut to MAX_FACE_NAME by utf8::Left.
    const QStringList families = format.fontFamilies().toStringList();
    if (!families.isEmpty())
        face = families.front();
    else if (format.hasProperty(QTextFormat::FontFamily))
        face = format.stringProperty(QTextFormat::FontFamily);
    if (face.isEmpty())
        face = defaultFont.family();
    f.sFaceName = utf8::Left(FromQString(face), CCharFormat::MAX_FACE_NAME);
    // Only a brush that is set and paints gives an explicit colour; otherwise f keeps
    // CCharFormat's default colour fields.
    if (format.hasProperty(QTextFormat::ForegroundBrush) &&
        format.foreground().style() != Qt::NoBrush)
    {
        f.bAutoColor = false;
        f.crColor = FromQColor(format.foreground().color());
    }
    return f;
}

void CRichTextConverter::ApplyParaFormat(QTextCursor& cursor, const CParaFormat& format)
{
    const QTextBlockFormat old = cursor.blockFormat();
    // The format is built fresh, so block properties the model does not carry are dropped.
    QTextBlockFormat q;
    switch (format.eAlignment)
    {
    case ALIGN_RIGHT:
        q.setAlignment(Qt::AlignRight);
        break;
    case ALIGN_CENTER:
        q.setAlignment(Qt::AlignHCenter);
        break;
    case ALIGN_JUSTIFY:
        q.setAlignment(Qt::AlignJustify);
        break;
    // ALIGN_LEFT and any other value align left.
    default:
        q.setAlignment(Qt::AlignLeft);
    }
    q.setLeftMargin(toPixels(format.nLeftIndent));
    q.setTextIndent(toPixels(format.nFirstIndent));
    QList<QTextOption::Tab> tabs;
    for (int tab : format.tabStops)
        tabs.append(QTextOption::Tab(toPixels(tab), QTextOption::LeftTab));
    q.setTabPositions(tabs);
    // The object index ties the block to its list; keeping it leaves list membership to the steps
    // below.
    if (old.hasProperty(QTextFormat::ObjectIndex))
        q.setObjectIndex(old.objectIndex());
    cursor.setBlockFormat(q);

    QTextBlock block = cursor.block();
    QTextList* list = block.textList();
    // A new bullet joins the previous block's list when there is one, and otherwise starts a disc
    // list.
    if (format.bBullet && !list)
    {
        const QTextBlock previous = block.previous();
        if (previous.isValid() && previous.textList())
            previous.textList()->add(block);
        else
            cursor.createList(bulletListFormat());
    }
    else if (!format.bBullet && list)
    {
        // Leaving a list moves its indent into the block; the model's indents
        // alone place the paragraph.
        list->remove(block);
        QTextBlockFormat plain = cursor.blockFormat();
        plain.clearProperty(QTextFormat::BlockIndent);
        cursor.setBlockFormat(plain);
    }
}

CParaFormat CRichTextConverter::ParaFormatOf(const QTextBlock& block)
{
    const QTextBlockFormat q = block.blockFormat();
    CParaFormat f;
    // Only the horizontal bits count; right is tested first, then centre, then justify.
    const Qt::Alignment align = q.alignment() & Qt::AlignHorizontal_Mask;
    if (align & Qt::AlignRight)
        f.eAlignment = ALIGN_RIGHT;
    else if (align & Qt::AlignHCenter)
        f.eAlignment = ALIGN_CENTER;
    else if (align & Qt::AlignJustify)
        f.eAlignment = ALIGN_JUSTIFY;
    else
        f.eAlignment = ALIGN_LEFT;
    f.nLeftIndent = toTwips(q.leftMargin());
    f.nFirstIndent = toTwips(q.textIndent());
    for (const QTextOption::Tab& tab : q.tabPositions())
        f.tabStops.push_back(toTwips(tab.position));
    // Any list, whatever its style, reads back as a bullet.
    f.bBullet = block.textList() != nullptr;
    return f;
}
