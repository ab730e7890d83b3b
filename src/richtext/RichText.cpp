/*
 * Builds rich text as a list of paragraphs, the last of which is the open one that all appends go
 * to. Each paragraph holds runs of text or pictures in one character format. m_typing is the
 * format that new runs take. The setters clamp their values into the ranges of CCharFormat and
 * CParaFormat. RTF is read into a fresh object and written by CRtfWriter.
 */
#include "richtext/RichText.h"

#include "richtext/RtfReader.h"
#include "richtext/RtfWriter.h"
#include "richtext/TextMeasure.h"
#include "richtext/Unicode.h"

#include <algorithm>
#include <cstring>

namespace
{
const unsigned char PNG_SIGNATURE[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// Clamps in long long before narrowing, so SetSelFontSize(100000) gives 2000000 clamped to 32760,
// not an overflowed int.
int clampInt(long long v, int lo, int hi)
{
    return static_cast<int>(std::clamp<long long>(v, lo, hi));
}

CString cutFaceName(const CString& face)
{
    return utf8::Left(CString(richtext_unicode::CleanText(face.str())), CCharFormat::MAX_FACE_NAME);
}
} // namespace

// There is always at least one paragraph, so back() is always valid.
CRichText::CRichText() : m_paragraphs(1) {}

CRichText::CRichText(const CCharFormat& format) : m_paragraphs(1)
{
    SetCharFormat(format);
}

// Empty text runs are dropped, and a text run joins the last run when both are text with equal
// formats. For example, bold "ab" and then bold "cd" become one run "abcd". Pictures never merge.
void CRichText::AddRun(CRichParagraph& paragraph, const CRichRun& run)
{
    if (!run.bIsPicture() && run.sText.IsEmpty())
        return;
    if (!run.bIsPicture() && !paragraph.runs.empty())
    {
        CRichRun& last = paragraph.runs.back();
        if (!last.bIsPicture() && last.format == run.format)
        {
            last.sText += run.sText;
            return;
        }
    }
    paragraph.runs.push_back(run);
}

void CRichText::AddCleanText(const std::string& text)
{
    if (text.empty())
        return;
    CRichRun run;
    run.format = m_typing;
    run.sText = CString(text);
    AddRun(m_paragraphs.back(), run);
}

// Each \r, \n or \r\n ends a paragraph. "a\r\nb\nc" gives paragraphs "a", "b" and "c", while
// "\n\r" gives two breaks.
void CRichText::AppendText(const CString& text)
{
    const std::string& s = text.str();
    size_t start = 0;
    for (size_t i = 0; i < s.size(); ++i)
    {
        if (s[i] != '\r' && s[i] != '\n')
            continue;
        AddCleanText(richtext_unicode::CleanText(std::string_view(s).substr(start, i - start)));
        if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n')
            ++i;
        PutReturn(1);
        start = i + 1;
    }
    AddCleanText(richtext_unicode::CleanText(std::string_view(s).substr(start)));
}

void CRichText::PutReturn(int n)
{
    for (int k = 0; k < n; ++k)
    {
        CRichParagraph next;
        // A new paragraph inherits the format of the paragraph before it; n of 0 or less adds
        // none.
        next.format = m_paragraphs.back().format;
        m_paragraphs.push_back(std::move(next));
    }
}

void CRichText::PutTab(int n)
{
    if (n > 0)
        AddCleanText(std::string(static_cast<size_t>(n), '\t'));
}

bool CRichText::AppendPicture(std::vector<unsigned char> png, int nWidth, int nHeight)
{
    if (png.size() < sizeof PNG_SIGNATURE ||
        std::memcmp(png.data(), PNG_SIGNATURE, sizeof PNG_SIGNATURE) != 0 || nWidth <= 0 ||
        nHeight <= 0)
        return false;
    auto picture = std::make_shared<CRichPicture>();
    picture->png = std::move(png);
    picture->nWidth = std::min(nWidth, CRichPicture::MAX_EXTENT);
    picture->nHeight = std::min(nHeight, CRichPicture::MAX_EXTENT);
    CRichRun run;
    run.format = m_typing;
    run.pPicture = std::move(picture);
    AddRun(m_paragraphs.back(), run);
    return true;
}

void CRichText::Append(const CRichText& piece)
{
    // A piece that is this object is copied first, since its own paragraphs would otherwise be
    // read while they grow.
    if (&piece == this)
    {
        const CRichText copy(piece);
        Append(copy);
        return;
    }
    if (piece.bIsEmpty())
        return;
    const std::vector<CRichParagraph>& src = piece.m_paragraphs;
    CRichParagraph& open = m_paragraphs.back();
    // An open paragraph without runs takes the format of the piece's first paragraph. One with
    // runs keeps its own format, and the piece's first runs join it, possibly merging.
    if (open.runs.empty())
        open.format = src.front().format;
    for (const CRichRun& run : src.front().runs)
        AddRun(open, run);
    m_paragraphs.insert(m_paragraphs.end(), src.begin() + 1, src.end());
    const bool hasContent = std::any_of(src.begin(), src.end(),
                                        [](const CRichParagraph& p) { return !p.runs.empty(); });
    // A piece made only of empty paragraphs still adds them, but leaves the typing format alone.
    if (hasContent)
        m_typing = piece.m_typing;
}

void CRichText::Clear()
{
    CRichParagraph open;
    // Clear keeps the open paragraph's format and the typing format.
    open.format = m_paragraphs.back().format;
    m_paragraphs.assign(1, std::move(open));
}

bool CRichText::bIsEmpty() const
{
    return m_paragraphs.size() == 1 && m_paragraphs.front().runs.empty();
}

CString CRichText::GetTextRTF() const
{
    return CRtfWriter::sWrite(*this);
}

bool CRichText::SetTextRTF(const CString& rtf)
{
    // The text is read into a fresh object seeded with the typing format, so a failed read leaves
    // this one unchanged.
    CRichText read(m_typing);
    if (CRtfReader().eRead(rtf.str(), read) != CRtfReader::RTF_OK)
        return false;
    *this = std::move(read);
    return true;
}

bool CRichText::AppendTextRTF(const CString& rtf)
{
    CRichText read(m_typing);
    if (CRtfReader().eRead(rtf.str(), read) != CRtfReader::RTF_OK)
        return false;
    Append(read);
    return true;
}

CString CRichText::sGetPlainText() const
{
    std::string out;
    for (size_t p = 0; p < m_paragraphs.size(); ++p)
    {
        if (p > 0)
            out += "\r\n";
        for (const CRichRun& run : m_paragraphs[p].runs)
        {
            // Paragraphs are joined by \r\n, and each picture appears as U+FFFC.
            if (run.bIsPicture())
                utf8::Append(out, 0xFFFC);
            else
                out += run.sText.str();
        }
    }
    return CString(std::move(out));
}

void CRichText::SetCharFormat(const CCharFormat& format)
{
    m_typing = format;
    m_typing.nHeight = std::clamp(format.nHeight, CCharFormat::MIN_HEIGHT, CCharFormat::MAX_HEIGHT);
    m_typing.sFaceName = cutFaceName(format.sFaceName);
    // The high byte is cleared: 0xFF123456 becomes 0x123456.
    m_typing.crColor &= 0xFFFFFF;
}

void CRichText::SetSelFontSize(int nPoints)
{
    // Twelve points gives 240 twips; 0 points gives 20, the minimum.
    m_typing.nHeight = clampInt(nPoints * 20LL, CCharFormat::MIN_HEIGHT, CCharFormat::MAX_HEIGHT);
}

void CRichText::SetSelFontName(const CString& sFace)
{
    m_typing.sFaceName = cutFaceName(sFace);
}

void CRichText::SetSelColor(std::uint32_t crColor)
{
    // An explicit colour turns automatic colour off.
    m_typing.bAutoColor = false;
    m_typing.crColor = crColor & 0xFFFFFF;
}

void CRichText::SetParaFormat(const CParaFormat& format)
{
    CParaFormat& f = m_paragraphs.back().format;
    const int lim = CParaFormat::MAX_POSITION;
    switch (format.eAlignment)
    {
    case ALIGN_LEFT:
    case ALIGN_RIGHT:
    case ALIGN_CENTER:
    case ALIGN_JUSTIFY:
        f.eAlignment = format.eAlignment;
        break;
    // An alignment outside the four known ones falls back to left.
    default:
        f.eAlignment = ALIGN_LEFT;
    }
    f.nLeftIndent = std::clamp(format.nLeftIndent, -lim, lim);
    f.nFirstIndent = std::clamp(format.nFirstIndent, -lim, lim);
    f.bBullet = format.bBullet;
    if (&f.tabStops != &format.tabStops)
        SetTabStops(format.tabStops);
}

void CRichText::SetParaBulleted()
{
    CParaFormat& f = m_paragraphs.back().format;
    // Switching the bullet off also clears both indents.
    if (f.bBullet)
    {
        f.bBullet = false;
        f.nLeftIndent = 0;
        f.nFirstIndent = 0;
        return;
    }
    f.bBullet = true;
    // Only a paragraph without a first-line indent gets the hanging indent. For example, a left
    // indent of 720 becomes 724 with a first indent of -4, so the first line stays at 720.
    if (f.nFirstIndent == 0)
    {
        // The hanging indent is counted from the first line, which stays put.
        f.nLeftIndent = std::min(f.nLeftIndent + 4, CParaFormat::MAX_POSITION);
        f.nFirstIndent = -4;
    }
}

void CRichText::PutIndentation(float fInches)
{
    CParaFormat& f = m_paragraphs.back().format;
    // Inches times 1440 gives twips, so 0.5 gives 720. Zero, negative and NaN give 0, and 22
    // inches or more is capped at 31680.
    const double twips = fInches > 0.0f ? static_cast<double>(fInches) * 1440.0 : 0.0;
    f.nLeftIndent =
        twips >= CParaFormat::MAX_POSITION ? CParaFormat::MAX_POSITION : static_cast<int>(twips);
    f.nFirstIndent = 0;
}

void CRichText::SetTabStops(const std::vector<int>& positions)
{
    std::vector<int> kept;
    // Negative positions are skipped, and the others are capped at MAX_POSITION. At most 32 are
    // kept, counted after skipping, in the given order and without sorting.
    for (int pos : positions)
    {
        if (static_cast<int>(kept.size()) == CParaFormat::MAX_TAB_STOPS)
            break;
        if (pos >= 0)
            kept.push_back(std::min(pos, CParaFormat::MAX_POSITION));
    }
    m_paragraphs.back().format.tabStops = std::move(kept);
}

int CRichText::GetTextWidth(const CString& text) const
{
    // Measured in the typing format, the one the next appended text would get.
    return text_measure::Get()->nGetTextWidth(text, m_typing);
}
