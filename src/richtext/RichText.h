#pragma once
// CRichText: a rich-text document that is written like a rich-edit control
// whose caret stays at the end. The character format set last applies to what
// is typed next; a new paragraph takes the format of the paragraph before it.
// The last paragraph is the open one: it has no paragraph end yet, and text,
// tabs and pictures go into it.
//
// The document is independent of any user-interface toolkit, so rich text
// can be composed on any thread; a document itself is not shared between
// threads.

#include "richtext/CharFormat.h"
#include "richtext/ParaFormat.h"

#include <cstdint>
#include <memory>
#include <vector>

// A PNG picture shown at the given size.
struct CRichPicture
{
    // Pictures are kept at most 44 inches wide and high.
    static constexpr int MAX_EXTENT = 63360;

    std::vector<unsigned char> png;
    int nWidth = 0;  // twips
    int nHeight = 0; // twips
};

// A run of text in one character format, or one picture.
struct CRichRun
{
    CCharFormat format;
    // UTF-8 text; tabs are tab characters. Empty for a picture.
    CString sText;
    std::shared_ptr<const CRichPicture> pPicture;

    bool bIsPicture() const { return pPicture != nullptr; }
};

struct CRichParagraph
{
    CParaFormat format;
    std::vector<CRichRun> runs;
};

class CRichText
{
public:
    CRichText();
    // A document whose text starts in the given format.
    explicit CRichText(const CCharFormat& format);

    // Content, added at the end
    // Plain text in the current character format; a carriage return, a line
    // feed or the pair of them ends the paragraph; other control characters
    // are dropped and malformed UTF-8 becomes U+FFFD.
    void AppendText(const CString& text);
    // n paragraph ends (none for n <= 0).
    void PutReturn(int n = 1);
    // n tab characters (none for n <= 0).
    void PutTab(int n = 1);
    // A PNG picture of the given size in twips; false (nothing added) when the
    // bytes are not a PNG file or the size is not positive. Sizes beyond
    // CRichPicture::MAX_EXTENT are cut to it.
    bool AppendPicture(std::vector<unsigned char> png, int nWidth, int nHeight);
    // Appends another document: its first paragraph joins the open paragraph
    // (taking that paragraph's format when the open one is still empty), the
    // others follow. The typing format becomes the piece's when the piece has
    // content. An empty piece changes nothing.
    void Append(const CRichText& piece);
    // Removes all content; the open paragraph's format and the typing format stay.
    void Clear();
    // True when the document holds no text, picture or paragraph end.
    bool bIsEmpty() const;

    // Rich text (RTF)
    // The whole document as an RTF document.
    CString GetTextRTF() const;
    // Replaces the document by the RTF text; false (document unchanged) when
    // the text cannot be read. An empty text gives an empty document.
    bool SetTextRTF(const CString& rtf);
    // Reads the RTF text and appends it as Append does; false (document
    // unchanged) when it cannot be read. An empty text appends nothing.
    bool AppendTextRTF(const CString& rtf);

    // The text with paragraphs separated by CR LF and a picture as U+FFFC.
    CString sGetPlainText() const;

    // Character format of what is typed next
    const CCharFormat& GetCharFormat() const { return m_typing; }
    // Sets the whole format (the height is kept in range, the face name cut to
    // CCharFormat::MAX_FACE_NAME characters).
    void SetCharFormat(const CCharFormat& format);
    void SetSelBold(bool bOn) { m_typing.bBold = bOn; }
    void SetSelItalic(bool bOn) { m_typing.bItalic = bOn; }
    void SetSelUnderline(bool bOn) { m_typing.bUnderline = bOn; }
    bool SelIsBold() const { return m_typing.bBold; }
    bool SelIsItalic() const { return m_typing.bItalic; }
    bool SelIsUnderlined() const { return m_typing.bUnderline; }
    // Font size in points (the height in twips divided by 20).
    int GetSelFontSize() const { return m_typing.nHeight / 20; }
    void SetSelFontSize(int nPoints);
    CString GetSelFontName() const { return m_typing.sFaceName; }
    // Changes the face only; longer names are cut to their first 31 characters.
    void SetSelFontName(const CString& sFace);
    // The text colour (0x00BBGGRR); switches the automatic colour off.
    void SetSelColor(std::uint32_t crColor);
    void SetSelAutoColor() { m_typing.bAutoColor = true; }

    // Format of the open paragraph
    const CParaFormat& GetParaFormat() const { return m_paragraphs.back().format; }
    // Sets the whole format (at most CParaFormat::MAX_TAB_STOPS tab stops, the
    // first ones; negative tab positions dropped; positions kept in range).
    void SetParaFormat(const CParaFormat& format);
    void AlignLeft() { m_paragraphs.back().format.eAlignment = ALIGN_LEFT; }
    void AlignRight() { m_paragraphs.back().format.eAlignment = ALIGN_RIGHT; }
    void AlignCenter() { m_paragraphs.back().format.eAlignment = ALIGN_CENTER; }
    bool ParaIsLeft() const { return GetParaFormat().eAlignment == ALIGN_LEFT; }
    bool ParaIsRight() const { return GetParaFormat().eAlignment == ALIGN_RIGHT; }
    bool ParaIsCentered() const { return GetParaFormat().eAlignment == ALIGN_CENTER; }
    bool ParaIsBulleted() const { return GetParaFormat().bBullet; }
    // Toggles the bullet: a bulleted paragraph loses it and both indents
    // become 0; otherwise it gets a bullet and, when it has no hanging indent,
    // a hanging indent of 4 twips (the first line keeps its position).
    void SetParaBulleted();
    // Left indent of inches x 1440 twips (a negative value counts as 0), no
    // hanging indent.
    void PutIndentation(float fInches);
    // Tab stops in twips from the left margin, as SetParaFormat keeps them.
    void SetTabStops(const std::vector<int>& positions);

    // Width in twips of the text in the current character format, from the
    // installed text measure (text_measure::Get).
    int GetTextWidth(const CString& text) const;

    // The paragraphs; the last is the open one (there is always one).
    const std::vector<CRichParagraph>& GetParagraphs() const { return m_paragraphs; }

private:
    void AddRun(CRichParagraph& paragraph, const CRichRun& run);
    void AddCleanText(const std::string& text);

    std::vector<CRichParagraph> m_paragraphs;
    CCharFormat m_typing;
};
