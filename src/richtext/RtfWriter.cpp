/*
 * Turns a CRichText into an RTF string in one pass over its paragraphs and runs. Fonts and colours
 * are numbered as they are met: Tables hands out indices while putCharFormat writes the runs. So
 * the body is built in its own string first, and only then is the header with the font and colour
 * tables put in front of it. Paragraph formats, character formats, escaped text and pictures each
 * have a helper that appends to the output string.
 */
#include "richtext/RtfWriter.h"

#include "richtext/RichText.h"
#include "richtext/Unicode.h"

#include <algorithm>
#include <string>
#include <vector>

namespace
{
// The face name as the font table can hold it: no ';' or tab, no outer blanks.
std::string tableFace(const CString& face)
{
    // Drops ';' and tab, then trims spaces: " Arial; " becomes "Arial", and a face of only blanks
    // becomes an empty name.
    std::string s;
    for (char c : face.str())
        if (c != ';' && c != '\t')
            s += c;
    const size_t first = s.find_first_not_of(' ');
    if (first == std::string::npos)
        return std::string();
    return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

void putNumber(std::string& out, const char* word, long long value)
{
    out += word;
    out += std::to_string(value);
}

void putEscaped(std::string& out, const std::string& text)
{
    // utf8::Decode advances i, so the loop steps over whole code points.
    for (size_t i = 0; i < text.size();)
    {
        const char32_t cp = utf8::Decode(text, i);
        // Backslash and braces would start control words and groups in RTF, so each gets a
        // backslash in front.
        if (cp == '\\' || cp == '{' || cp == '}')
        {
            out += '\\';
            out += static_cast<char>(cp);
        }
        else if (cp == '\t')
            out += "\\tab ";
        else if (cp >= 0x20 && cp < 0x7F)
            out += static_cast<char>(cp);
        else if (!richtext_unicode::bIsTextChar(cp))
            continue;
        else
        {
            auto unit = [&out](unsigned u)
            {
                const int n = u >= 0x8000 ? static_cast<int>(u) - 0x10000 : static_cast<int>(u);
                putNumber(out, "\\u", n);
                out += '?';
            };
            if (cp >= 0x10000)
            {
                unit(0xD800 + ((cp - 0x10000) >> 10));
                unit(0xDC00 + ((cp - 0x10000) & 0x3FF));
            }
            else
                unit(cp);
        }
    }
}

class Tables
{
public:
    // Faces are compared after tableFace cleaning, so names that differ only in ';', tabs or outer
    // blanks share one index. Indices run from 0 in order of first use.
    int nFont(const CString& face)
    {
        const std::string name = tableFace(face);
        auto it = std::find(m_faces.begin(), m_faces.end(), name);
        if (it != m_faces.end())
            return static_cast<int>(it - m_faces.begin());
        m_faces.push_back(name);
        return static_cast<int>(m_faces.size()) - 1;
    }
    // Index in the colour table; 0 is the automatic colour.
    int nColor(const CCharFormat& f)
    {
        if (f.bAutoColor)
            return 0;
        // Only the low 24 bits count. Write takes red from the lowest byte, so 0x0000FF is written
        // as \red255\green0\blue0. Colours are numbered from 1 because entry 0 is the automatic
        // colour.
        const std::uint32_t cr = f.crColor & 0xFFFFFF;
        auto it = std::find(m_colors.begin(), m_colors.end(), cr);
        if (it != m_colors.end())
            return static_cast<int>(it - m_colors.begin()) + 1;
        m_colors.push_back(cr);
        return static_cast<int>(m_colors.size());
    }
    void Write(std::string& out) const
    {
        out += "{\\fonttbl";
        for (size_t k = 0; k < m_faces.size(); ++k)
        {
            putNumber(out, "{\\f", static_cast<long long>(k));
            out += "\\fnil\\fcharset0 ";
            putEscaped(out, m_faces[k]);
            out += ";}";
        }
        // The ';' right after \colortbl is the empty entry 0, the automatic colour.
        out += "}\r\n{\\colortbl ;";
        for (std::uint32_t cr : m_colors)
        {
            putNumber(out, "\\red", cr & 0xFF);
            putNumber(out, "\\green", (cr >> 8) & 0xFF);
            putNumber(out, "\\blue", (cr >> 16) & 0xFF);
            out += ';';
        }
        out += "}\r\n";
    }

private:
    std::vector<std::string> m_faces;
    std::vector<std::uint32_t> m_colors;
};

void putCharFormat(std::string& out, const CCharFormat& f, Tables& tables)
{
    // \plain resets every character property first, so each run states its whole format and only
    // properties that are on need writing.
    putNumber(out, "\\plain\\f", tables.nFont(f.sFaceName));
    // Rounds to tenths with halves going up: 240 gives \fs24, 235 gives (235+5)/10 = 24, and 234
    // gives 23.
    putNumber(out, "\\fs", (f.nHeight + 5) / 10);
    if (f.bBold)
        out += "\\b";
    if (f.bItalic)
        out += "\\i";
    if (f.bUnderline)
        out += "\\ul";
    // Colour 0 is not written; the reset done by \plain leaves the automatic colour.
    if (const int color = tables.nColor(f))
        putNumber(out, "\\cf", color);
    // The blank ends the last control word, so the text that follows is not read as part of it.
    out += ' ';
}

void putParaFormat(std::string& out, const CParaFormat& f)
{
    // \pard resets paragraph properties, so left alignment, zero indents and no tab stops need no
    // words.
    out += "\\pard";
    switch (f.eAlignment)
    {
    case ALIGN_RIGHT:
        out += "\\qr";
        break;
    case ALIGN_CENTER:
        out += "\\qc";
        break;
    case ALIGN_JUSTIFY:
        out += "\\qj";
        break;
    default:
        break;
    }
    if (f.nLeftIndent != 0)
        putNumber(out, "\\li", f.nLeftIndent);
    if (f.nFirstIndent != 0)
        putNumber(out, "\\fi", f.nFirstIndent);
    for (int tab : f.tabStops)
        putNumber(out, "\\tx", tab);
    if (f.bBullet)
        out += "{\\pntext\\'95\\tab}{\\*\\pn\\pnlvlblt\\pnindent0{\\pntxtb\\'95}}";
}

// The pixel size a PNG file gives in its header, else the size at 96 dpi.
void pixelSize(const CRichPicture& picture, long long& width, long long& height)
{
    const std::vector<unsigned char>& b = picture.png;
    auto be32 = [&b](size_t at)
    {
        return (static_cast<long long>(b[at]) << 24) | (b[at + 1] << 16) | (b[at + 2] << 8) |
               b[at + 3];
    };
    // Bytes 12 to 15 of a PNG hold the IHDR chunk type, and bytes 16 to 23 its big-endian width
    // and height. A zero size, or one above 0x7FFFFFFF, falls back to the goal size.
    if (b.size() >= 24 && b[12] == 'I' && b[13] == 'H' && b[14] == 'D' && b[15] == 'R' &&
        be32(16) > 0 && be32(16) <= 0x7FFFFFFF && be32(20) > 0 && be32(20) <= 0x7FFFFFFF)
    {
        width = be32(16);
        height = be32(20);
        return;
    }
    // The goal size is in twips, 15 to a pixel at 96 dpi: 1440 twips give 96 pixels. Anything
    // under 15 twips still gives 1.
    width = std::max(1, picture.nWidth / 15);
    height = std::max(1, picture.nHeight / 15);
}

void putPicture(std::string& out, const CRichPicture& picture)
{
    static const char HEX[] = "0123456789abcdef";
    long long width = 0;
    long long height = 0;
    pixelSize(picture, width, height);
    out += "{\\pict\\pngblip";
    putNumber(out, "\\picw", width);
    putNumber(out, "\\pich", height);
    putNumber(out, "\\picwgoal", picture.nWidth);
    putNumber(out, "\\pichgoal", picture.nHeight);
    out += "\r\n";
    // Two lowercase hex digits per byte, with a line break after every 64 bytes (128 digits).
    for (size_t k = 0; k < picture.png.size(); ++k)
    {
        out += HEX[picture.png[k] >> 4];
        out += HEX[picture.png[k] & 0xF];
        if (k % 64 == 63)
            out += "\r\n";
    }
    out += "}";
}
} // namespace

CString CRtfWriter::sWrite(const CRichText& document)
{
    Tables tables;
    std::string body;
    const std::vector<CRichParagraph>& paragraphs = document.GetParagraphs();
    for (size_t p = 0; p < paragraphs.size(); ++p)
    {
        putParaFormat(body, paragraphs[p].format);
        for (const CRichRun& run : paragraphs[p].runs)
        {
            if (run.bIsPicture())
                putPicture(body, *run.pPicture);
            else
            {
                putCharFormat(body, run.format, tables);
                putEscaped(body, run.sText.str());
            }
        }
        // \par goes only between paragraphs, so the last paragraph does not read back as a
        // trailing empty one.
        if (p + 1 < paragraphs.size())
            body += "\\par\r\n";
    }
    // The typing format last, so that reading the text back restores it.
    putCharFormat(body, document.GetCharFormat(), tables);

    std::string out = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1\r\n";
    // The tables are complete only now, after the body and the typing format have registered every
    // font and colour.
    tables.Write(out);
    out += body;
    out += "}\r\n";
    return CString(std::move(out));
}
