/*
 * Reads RTF text into a CRichText. eRead checks the size and the opening "{\rtf", then Parser::Run
 * scans the bytes and hands each group, control word, control symbol or text byte to its own
 * method. A stack of State copies gives each group its own destination, character format and
 * paragraph format, and these are restored when the group closes. Text collects in a buffer and
 * goes into the document with the format in force whenever a format changes, a group opens or
 * closes, or a paragraph ends. Font and colour tables and picture data are gathered into Parser
 * members, which resolve and finishPicture use later. Each error throws a Failure that eRead
 * returns as an RTF_ERROR code, with limits taken from CRtfReader::Limits.
 */
#include "richtext/RtfReader.h"

#include "richtext/Unicode.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace
{
// Font and colour table entries beyond these counts are ignored.
constexpr size_t MAX_FONTS = 4096;
constexpr size_t MAX_COLORS = 4096;
// Longest font name kept while reading a font table entry (bytes).
constexpr size_t MAX_FONT_NAME_BYTES = 256;
// The longest control word RTF allows, and the digits of a 32-bit parameter.
constexpr size_t MAX_WORD_LETTERS = 32;
constexpr size_t MAX_PARAM_DIGITS = 10;
// Sizes from a picture's header are kept within this many twips.
constexpr long long MAX_PICTURE_TWIPS = CRichPicture::MAX_EXTENT;

// Windows code page 1252 for 0x80 to 0x9F; the rest of the upper half is Latin-1.
const char16_t CP1252_HIGH[32] = {0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                  0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD,
                                  0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                  0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};

// Maps one byte of 8-bit text to a code point: bytes 0x80 to 0x9F go through the table, and every
// other byte is returned as its own value, so 0x41 stays 0x41.
char32_t fromCp1252(unsigned char c)
{
    if (c >= 0x80 && c < 0xA0)
        return CP1252_HIGH[c - 0x80];
    return c;
}

// Value of one hexadecimal digit of either case, or -1 for any other character; callers treat -1
// as malformed hex.
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Plain ASCII tests that do not depend on the locale, so bytes of multibyte text are never taken
// for letters or digits.
bool isLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Where a group's content goes; each group's State holds one, nested groups inherit it, and it is
// restored when they close.
enum DEST
{
    D_TEXT,     // the document's text
    D_SKIP,     // passed over unread
    D_FONTTBL,  // the font table
    D_COLORTBL, // the colour table
    D_PICT,     // picture data
    D_PN        // the paragraph numbering (bullet) description
};

// Meaning of a control word after lookup in wordTable; a name not in the table is W_UNKNOWN and is
// ignored in the document's text.
enum WORD
{
    W_UNKNOWN,
    // destinations
    W_FONTTBL,
    W_COLORTBL,
    W_PICT,
    W_PN,
    W_TRANSPARENT, // a destination whose content is read as if it were not there
    W_SKIPDEST,    // a destination that is skipped
    // character format
    W_PLAIN,
    W_B,
    W_I,
    W_UL,
    W_ULNONE,
    W_FS,
    W_F,
    W_CF,
    W_DEFF,
    // paragraph format
    W_PARD,
    W_QL,
    W_QR,
    W_QC,
    W_QJ,
    W_LI,
    W_FI,
    W_TX,
    W_PNLVLBLT,
    // text
    W_PAR,
    W_TAB,
    W_U,
    W_UC,
    W_CHAR, // a named character (emdash, bullet, ...)
    // tables and pictures
    W_RED,
    W_GREEN,
    W_BLUE,
    W_PNGBLIP,
    W_OTHERBLIP,
    W_PICW,
    W_PICH,
    W_PICWGOAL,
    W_PICHGOAL,
    W_PICSCALEX,
    W_PICSCALEY,
    W_BIN
};

struct WordInfo
{
    WORD word;
    char32_t ch = 0; // for W_CHAR
};

// Built once on first use and shared afterwards; the keys view string literals, so they stay valid
// for the program's life. Several names share one meaning: every underline style turns underline
// on, line, sect, page, row and nestrow end a paragraph, and cell and nestcell act as tabs.
const std::unordered_map<std::string_view, WordInfo>& wordTable()
{
    static const std::unordered_map<std::string_view, WordInfo> table = []
    {
        std::unordered_map<std::string_view, WordInfo> t = {
            {"fonttbl", {W_FONTTBL}},
            {"colortbl", {W_COLORTBL}},
            {"pict", {W_PICT}},
            {"pn", {W_PN}},
            {"shppict", {W_TRANSPARENT}},
            {"field", {W_TRANSPARENT}},
            {"fldrslt", {W_TRANSPARENT}},
            {"plain", {W_PLAIN}},
            {"b", {W_B}},
            {"i", {W_I}},
            {"ul", {W_UL}},
            {"uld", {W_UL}},
            {"uldb", {W_UL}},
            {"uldash", {W_UL}},
            {"ulw", {W_UL}},
            {"ulth", {W_UL}},
            {"ulwave", {W_UL}},
            {"ulnone", {W_ULNONE}},
            {"fs", {W_FS}},
            {"f", {W_F}},
            {"cf", {W_CF}},
            {"deff", {W_DEFF}},
            {"pard", {W_PARD}},
            {"ql", {W_QL}},
            {"qr", {W_QR}},
            {"qc", {W_QC}},
            {"qj", {W_QJ}},
            {"li", {W_LI}},
            {"fi", {W_FI}},
            {"tx", {W_TX}},
            {"pnlvlblt", {W_PNLVLBLT}},
            {"par", {W_PAR}},
            {"line", {W_PAR}},
            {"sect", {W_PAR}},
            {"page", {W_PAR}},
            {"row", {W_PAR}},
            {"nestrow", {W_PAR}},
            {"tab", {W_TAB}},
            {"cell", {W_TAB}},
            {"nestcell", {W_TAB}},
            {"u", {W_U}},
            {"uc", {W_UC}},
            {"emdash", {W_CHAR, 0x2014}},
            {"endash", {W_CHAR, 0x2013}},
            {"bullet", {W_CHAR, 0x2022}},
            {"lquote", {W_CHAR, 0x2018}},
            {"rquote", {W_CHAR, 0x2019}},
            {"ldblquote", {W_CHAR, 0x201C}},
            {"rdblquote", {W_CHAR, 0x201D}},
            {"emspace", {W_CHAR, 0x2003}},
            {"enspace", {W_CHAR, 0x2002}},
            {"qmspace", {W_CHAR, 0x2005}},
            {"red", {W_RED}},
            {"green", {W_GREEN}},
            {"blue", {W_BLUE}},
            {"pngblip", {W_PNGBLIP}},
            {"jpegblip", {W_OTHERBLIP}},
            {"emfblip", {W_OTHERBLIP}},
            {"wmetafile", {W_OTHERBLIP}},
            {"macpict", {W_OTHERBLIP}},
            {"pmmetafile", {W_OTHERBLIP}},
            {"dibitmap", {W_OTHERBLIP}},
            {"wbitmap", {W_OTHERBLIP}},
            {"picw", {W_PICW}},
            {"pich", {W_PICH}},
            {"picwgoal", {W_PICWGOAL}},
            {"pichgoal", {W_PICHGOAL}},
            {"picscalex", {W_PICSCALEX}},
            {"picscaley", {W_PICSCALEY}},
            {"bin", {W_BIN}},
        };
        // Destinations passed over: document information, style and list
        // tables, headers and footers, notes, embedded objects and shapes,
        // field instructions, bookmarks, the plain-text rendering of bullets
        // and list numbers, and other data no document here shows.
        for (std::string_view name : {"stylesheet",
                                      "info",
                                      "header",
                                      "headerl",
                                      "headerr",
                                      "headerf",
                                      "footer",
                                      "footerl",
                                      "footerr",
                                      "footerf",
                                      "footnote",
                                      "annotation",
                                      "atnid",
                                      "atnauthor",
                                      "xe",
                                      "tc",
                                      "txe",
                                      "rxe",
                                      "bkmkstart",
                                      "bkmkend",
                                      "listtable",
                                      "listoverridetable",
                                      "listtext",
                                      "pntext",
                                      "pntxta",
                                      "pntxtb",
                                      "pnseclvl",
                                      "revtbl",
                                      "rsidtbl",
                                      "generator",
                                      "themedata",
                                      "colorschememapping",
                                      "latentstyles",
                                      "datastore",
                                      "xmlnstbl",
                                      "mmathPr",
                                      "object",
                                      "objdata",
                                      "objclass",
                                      "objname",
                                      "result",
                                      "fldinst",
                                      "nonshppict",
                                      "shp",
                                      "shpinst",
                                      "shptxt",
                                      "sp",
                                      "sn",
                                      "sv",
                                      "do",
                                      "private",
                                      "userprops",
                                      "docvar",
                                      "template",
                                      "pgdsctbl",
                                      "filetbl",
                                      "ftnsep",
                                      "ftnsepc",
                                      "ftncn",
                                      "aftnsep",
                                      "aftnsepc",
                                      "aftncn",
                                      "blipuid",
                                      "picprop",
                                      "panose",
                                      "falt",
                                      "fontemb",
                                      "fontfile",
                                      "upr",
                                      "comment",
                                      "author",
                                      "title",
                                      "subject",
                                      "operator",
                                      "keywords",
                                      "doccomm",
                                      "company",
                                      "category",
                                      "manager",
                                      "creatim",
                                      "revtim",
                                      "printim",
                                      "buptim",
                                      "hlinkbase",
                                      "expandedcolortbl"})
            t.emplace(name, WordInfo{W_SKIPDEST});
        return t;
    }();
    return table;
}

// Character format as RTF states it, before resolve turns the font and colour indexes into a face
// name and a colour.
struct CharState
{
    bool bBold = false;
    bool bItalic = false;
    bool bUnderline = false;
    int nHalfPoints = 24; // RTF's default size, 12 points
    int nFont = -1;       // -1: the default font
    // Index into the colour table; 0, an index past the table and an empty entry all mean the
    // automatic colour.
    int nColor = 0;
};

// State of one group; openGroup pushes a copy of the enclosing group's State, so a format change
// made inside braces ends with them.
struct State
{
    DEST dest = D_TEXT;
    CharState chr;
    CParaFormat para;
    int nSkipCount = 1; // \uc: fallback characters after \uN
};

// Collected while a \pict group is read; sizes hold raw parameters and scales hold percentages,
// and finishPicture turns both into twips.
struct Picture
{
    bool bPng = false;
    long long picw = 0;
    long long pich = 0;
    long long goalw = 0;
    long long goalh = 0;
    long long scalex = 100;
    long long scaley = 100;
    std::vector<unsigned char> data;
    int nibble = -1;  // the high half of a byte being read
    // finishPicture runs once closeGroup leaves the stack shorter than this.
    size_t depth = 0; // the stack size of the picture's group
};

// Thrown by fail and caught only in eRead, which returns its error; every error ends the whole
// read.
struct Failure
{
    CRtfReader::RTF_ERROR error;
};

// One pass over one input, writing straight into the document it was given.
class Parser
{
public:
    Parser(std::string_view in, const CRtfReader::Limits& limits, CRichText& doc)
        : m_in(in), m_limits(limits), m_doc(doc)
    {
    }

    void Run();

private:
    // The innermost group's state. The stack is not empty while Run works, because it starts with
    // one State and the outermost closing brace ends the run.
    State& state() { return m_stack.back(); }
    [[noreturn]] static void fail(CRtfReader::RTF_ERROR error) { throw Failure{error}; }
    // Counts runs, paragraph ends and pictures together against nMaxElements; the first one over
    // the limit fails the read.
    void countElement()
    {
        if (++m_elements > m_limits.nMaxElements)
            fail(CRtfReader::RTF_TOO_MANY_ELEMENTS);
    }

    void openGroup();
    // True when the outermost group closed.
    bool closeGroup();
    void controlWord();
    void controlSymbol();
    void hexEscape();
    void textByte(unsigned char c);
    void emit(char32_t cp);
    void emitPlain(char32_t cp);
    void flush();
    void endParagraph();
    void endFontEntry();
    void endColorEntry();
    void finishPicture(const State& parent);
    void binaryData(long long n);
    void word(std::string_view name, bool hasParam, long long param);
    CCharFormat resolve(const CharState& chr) const;

    std::string_view m_in;
    size_t m_pos = 0;
    const CRtfReader::Limits& m_limits;
    CRichText& m_doc;
    std::vector<State> m_stack;
    size_t m_elements = 0;
    bool m_star = false;       // "\*" seen: the next control word names an optional destination
    bool m_groupStart = false; // no control word yet in the current group
    long long m_skipChars = 0; // fallback characters still to skip after \uN
    char32_t m_highSurrogate = 0;
    std::string m_text; // text read but not yet added to the document

    // Font index from \deff, used when a group names no font or names an unknown one; it applies
    // to the whole document, not to one group.
    int m_deff = 0;
    // Font table from index to face name; a repeated index keeps the later name.
    std::map<int, CString> m_fonts;
    // Index of the font table entry being read, set by \fN inside the table.
    int m_fontIndex = 0;
    std::string m_fontName;
    // Colour table in order of its entries; an entry with no component is empty and leaves the
    // colour automatic.
    std::vector<std::optional<std::uint32_t>> m_colors;
    int m_red = 0, m_green = 0, m_blue = 0;
    bool m_colorSet = false;
    // The picture being read; only one is read at a time, so a \pict nested inside another is
    // skipped.
    std::optional<Picture> m_picture;
};

// Turns a group's CharState into a CCharFormat. Half points times 10 give twips (\fs22 gives 220,
// 11 points), kept within CCharFormat's range. The face comes from the group's font index, or else
// from \deff. An index not in the table falls back to \deff, and when that is missing too the face
// stays as CCharFormat sets it.
CCharFormat Parser::resolve(const CharState& chr) const
{
    CCharFormat f;
    f.bBold = chr.bBold;
    f.bItalic = chr.bItalic;
    f.bUnderline = chr.bUnderline;
    f.nHeight = std::clamp(chr.nHalfPoints * 10, CCharFormat::MIN_HEIGHT, CCharFormat::MAX_HEIGHT);
    auto font = m_fonts.find(chr.nFont >= 0 ? chr.nFont : m_deff);
    if (font == m_fonts.end())
        font = m_fonts.find(m_deff);
    if (font != m_fonts.end())
        f.sFaceName = font->second;
    if (chr.nColor > 0 && static_cast<size_t>(chr.nColor) < m_colors.size() &&
        m_colors[static_cast<size_t>(chr.nColor)])
    {
        f.bAutoColor = false;
        f.crColor = *m_colors[static_cast<size_t>(chr.nColor)];
    }
    return f;
}

// Moves the buffered text into the document with the group's current formats. It is called first
// at every format change, group boundary and paragraph end, so text keeps the format it was read
// in. A high surrogate still waiting here has no partner and becomes U+FFFD.
void Parser::flush()
{
    if (m_highSurrogate)
    {
        m_highSurrogate = 0;
        emitPlain(0xFFFD);
    }
    if (m_text.empty())
        return;
    countElement();
    // The open paragraph takes the current paragraph format with each run, so the format in force
    // when the paragraph ends is the one it keeps.
    m_doc.SetParaFormat(state().para);
    m_doc.SetCharFormat(resolve(state().chr));
    m_doc.AppendText(CString(m_text));
    m_text.clear();
}

// Stores one code point where the group's destination wants it: document text goes to the buffer
// and font table text to the entry's name. It is dropped in every other destination, and any
// character that bIsTextChar rejects is dropped everywhere.
void Parser::emitPlain(char32_t cp)
{
    if (!richtext_unicode::bIsTextChar(cp))
        return;
    switch (state().dest)
    {
    case D_TEXT:
        utf8::Append(m_text, cp);
        break;
    case D_FONTTBL:
        // Appending stops once the name has reached MAX_FONT_NAME_BYTES; endFontEntry cuts it
        // further.
        if (m_fontName.size() < MAX_FONT_NAME_BYTES)
            utf8::Append(m_fontName, cp);
        break;
    default:
        break;
    }
}

// Adds a character, pairing UTF-16 surrogates from \u escapes.
void Parser::emit(char32_t cp)
{
    // A waiting high half followed by a low half makes one code point: 0xD83D then 0xDE00 give
    // 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
    if (m_highSurrogate)
    {
        const char32_t high = m_highSurrogate;
        m_highSurrogate = 0;
        if (cp >= 0xDC00 && cp <= 0xDFFF)
        {
            emitPlain(0x10000 + ((high - 0xD800) << 10) + (cp - 0xDC00));
            return;
        }
        // Any other character after a high half: the high half becomes U+FFFD and the character is
        // then handled on its own.
        emitPlain(0xFFFD);
    }
    // A high half waits for the next character, and a low half on its own becomes U+FFFD.
    if (cp >= 0xD800 && cp <= 0xDBFF)
        m_highSurrogate = cp;
    else if (cp >= 0xDC00 && cp <= 0xDFFF)
        emitPlain(0xFFFD);
    else
        emitPlain(cp);
}

// Ends the open paragraph. Pending text goes first, then the group's paragraph format is set, so
// the ending paragraph keeps the format in force at \par and the new paragraph starts from it.
// Paragraph ends outside the document's text add nothing.
void Parser::endParagraph()
{
    flush();
    if (state().dest != D_TEXT)
        return;
    countElement();
    m_doc.SetParaFormat(state().para);
    m_doc.PutReturn(1);
}

// Finishes the entry held in m_fontName and clears it.
void Parser::endFontEntry()
{
    // The first characters of the name, without blanks around them.
    std::string name =
        utf8::Left(CString(richtext_unicode::CleanText(m_fontName)), CCharFormat::MAX_FACE_NAME)
            .str();
    m_fontName.clear();
    const size_t first = name.find_first_not_of(" \t");
    name = first == std::string::npos
               ? std::string()
               : name.substr(first, name.find_last_not_of(" \t") - first + 1);
    // A new index is taken only while the table has fewer than MAX_FONTS entries; an index already
    // present is replaced.
    if (m_fonts.size() < MAX_FONTS || m_fonts.count(m_fontIndex))
        m_fonts[m_fontIndex] = CString(name);
}

// Finishes one colour entry at its ';', packed as 0x00BBGGRR like SetSelColor:
// \red255\green128\blue0 gives 0x0080FF. Entries past MAX_COLORS are dropped, but the components
// are reset either way, so the next entry starts from 0.
void Parser::endColorEntry()
{
    if (m_colors.size() < MAX_COLORS)
    {
        if (m_colorSet)
            m_colors.emplace_back(static_cast<std::uint32_t>(m_red) |
                                  (static_cast<std::uint32_t>(m_green) << 8) |
                                  (static_cast<std::uint32_t>(m_blue) << 16));
        else
            m_colors.emplace_back(std::nullopt);
    }
    m_red = m_green = m_blue = 0;
    m_colorSet = false;
}

void Parser::openGroup()
{
    flush();
    m_skipChars = 0;
    if (static_cast<long long>(m_stack.size()) > m_limits.nMaxGroupDepth)
        fail(CRtfReader::RTF_TOO_DEEP);
    m_stack.push_back(m_stack.back());
    m_groupStart = true;
    m_star = false;
}

// Ends a group. Pending text is flushed while the group's format is still in force, then its State
// is popped. A font entry whose name had no ';' is still added, and a picture whose group has
// closed is finished with the enclosing State.
bool Parser::closeGroup()
{
    flush();
    m_skipChars = 0;
    m_star = false;
    m_groupStart = false;
    // A copy, not a reference, because pop_back destroys the element and closing is used below.
    const State closing = m_stack.back();
    m_stack.pop_back();
    if (closing.dest == D_FONTTBL && !m_fontName.empty())
        endFontEntry();
    if (m_picture && m_stack.size() < m_picture->depth)
        finishPicture(m_stack.back());
    // A stack size of 1 means this brace closed the outermost group, the one eRead found at
    // "{\rtf".
    if (m_stack.size() > 1)
        return false;
    // The outermost group closed: an open paragraph without content takes
    // the paragraph format in force at the end, and the typing format is the
    // character format in force there.
    if (m_doc.GetParagraphs().back().runs.empty())
        m_doc.SetParaFormat(closing.para);
    m_doc.SetCharFormat(resolve(closing.chr));
    return true;
}

// Adds a finished picture. A half byte left over fails the read. A picture that is not PNG, holds
// no data or stands outside the document's text is dropped without an error.
void Parser::finishPicture(const State& parent)
{
    Picture picture = std::move(*m_picture);
    m_picture.reset();
    if (picture.nibble >= 0)
        fail(CRtfReader::RTF_BAD_HEX);
    if (!picture.bPng || picture.data.empty() || parent.dest != D_TEXT)
        return;
    // Width or height in twips: the goal size when it is positive, else the pixels at 15 twips
    // each, else 1440. The result is then capped, scaled by the percent kept within 1..1000, and
    // kept within 1..MAX_PICTURE_TWIPS. Example: \picw200 with no goal and \picscalex50 gives
    // 200*15 = 3000, then 3000*50/100 = 1500.
    auto extent = [](long long goal, long long pixels, long long scale)
    {
        long long twips = goal > 0     ? goal
                          : pixels > 0 ? std::min(pixels, MAX_PICTURE_TWIPS) * 15
                                       : 1440;
        twips = std::min(twips, MAX_PICTURE_TWIPS) * std::clamp(scale, 1LL, 1000LL) / 100;
        return static_cast<int>(std::clamp(twips, 1LL, MAX_PICTURE_TWIPS));
    };
    countElement();
    // The enclosing group's formats are set so the picture joins the open paragraph the way typed
    // content does.
    m_doc.SetParaFormat(parent.para);
    m_doc.SetCharFormat(resolve(parent.chr));
    // A picture that is not a PNG file after all is dropped.
    m_doc.AppendPicture(std::move(picture.data),
                        extent(picture.goalw, picture.picw, picture.scalex),
                        extent(picture.goalh, picture.pich, picture.scaley));
}

// Handles \binN, where the N bytes after the control word are raw data. They are stored when a
// picture group is reading them and passed over otherwise, so bytes that look like braces or
// backslashes never reach the parser. A negative N fails, and an N beyond the remaining input
// means the text ends early.
void Parser::binaryData(long long n)
{
    if (n < 0)
        fail(CRtfReader::RTF_BAD_PARAMETER);
    if (static_cast<unsigned long long>(n) > m_in.size() - m_pos)
        fail(CRtfReader::RTF_TRUNCATED);
    const size_t count = static_cast<size_t>(n);
    if (m_picture && state().dest == D_PICT)
    {
        // Raw bytes cannot follow half a hex byte.
        if (m_picture->nibble >= 0)
            fail(CRtfReader::RTF_BAD_HEX);
        if (count > m_limits.nMaxPictureBytes - m_picture->data.size())
            fail(CRtfReader::RTF_PICTURE_TOO_LARGE);
        m_picture->data.insert(m_picture->data.end(), m_in.begin() + static_cast<long>(m_pos),
                               m_in.begin() + static_cast<long>(m_pos + count));
    }
    m_pos += count;
}

void Parser::word(std::string_view name, bool hasParam, long long param)
{
    const auto& table = wordTable();
    const auto it = table.find(name);
    const WordInfo info = it == table.end() ? WordInfo{W_UNKNOWN} : it->second;
    // Both flags belong to this word only, so they are read and cleared before any return.
    const bool star = m_star;
    const bool groupStart = m_groupStart;
    m_star = false;
    m_groupStart = false;

    if (info.word == W_BIN)
    {
        // The data is read (or passed over) even inside a skipped group or a
        // fallback text, as its bytes may hold anything.
        if (m_skipChars > 0)
            --m_skipChars;
        binaryData(hasParam ? param : 0);
        return;
    }
    if (m_skipChars > 0)
    {
        --m_skipChars;
        return;
    }
    State& s = state();
    const bool isDestination = info.word == W_FONTTBL || info.word == W_COLORTBL ||
                               info.word == W_PICT || info.word == W_PN ||
                               info.word == W_TRANSPARENT || info.word == W_SKIPDEST;
    if (star && !isDestination)
    {
        // An optional destination this reader does not know.
        flush();
        s.dest = D_SKIP;
        return;
    }
    // Inside a skipped group every other word is ignored, and nested groups inherit D_SKIP.
    if (s.dest == D_SKIP)
        return;
    if (isDestination)
    {
        flush();
        if (!groupStart && info.word != W_TRANSPARENT)
        {
            // Only the first word of a group names a destination; a stray
            // one elsewhere is passed over.
            return;
        }
        switch (info.word)
        {
        case W_FONTTBL:
            // Tables and numbering are read only where the group would otherwise hold document
            // text; anywhere else the group is skipped.
            s.dest = s.dest == D_TEXT ? D_FONTTBL : D_SKIP;
            break;
        case W_COLORTBL:
            s.dest = s.dest == D_TEXT ? D_COLORTBL : D_SKIP;
            break;
        case W_PN:
            s.dest = s.dest == D_TEXT ? D_PN : D_SKIP;
            break;
        case W_PICT:
            // Recording the stack size lets closeGroup tell when this group, and not a nested one,
            // has closed.
            if (s.dest == D_TEXT && !m_picture)
            {
                s.dest = D_PICT;
                m_picture.emplace();
                m_picture->depth = m_stack.size();
            }
            else
                s.dest = D_SKIP;
            break;
        case W_SKIPDEST:
            s.dest = D_SKIP;
            break;
        default: // transparent: the content is read where the group stands
            break;
        }
        return;
    }

    // controlWord keeps the parameter within int range; without a parameter it is 0.
    const int p = static_cast<int>(param);
    switch (info.word)
    {
    case W_U:
        if (!hasParam)
            break;
        emit(static_cast<char32_t>(p < 0 ? p + 0x10000 : p) & 0xFFFF);
        m_skipChars = s.nSkipCount;
        return;
    case W_UC:
        // A missing, zero or negative count means no fallback characters.
        s.nSkipCount = hasParam && p > 0 ? p : 0;
        return;
    case W_CHAR:
        emit(info.ch);
        return;
    case W_TAB:
        emit('\t');
        return;
    default:
        break;
    }

    // Every remaining word may change a format or a table, so the text read so far is stored
    // first.
    flush();
    switch (s.dest)
    {
    case D_FONTTBL:
        // \fN inside the table starts an entry and finishes the previous one when its name had no
        // ';'.
        if (info.word == W_F && hasParam)
        {
            if (!m_fontName.empty())
                endFontEntry();
            m_fontIndex = p;
        }
        return;
    case D_COLORTBL:
        if (info.word == W_RED || info.word == W_GREEN || info.word == W_BLUE)
        {
            // \red300 is kept as 255 and \red alone as 0; an entry with any component counts as
            // set, even when every component is 0.
            const int v = std::clamp(hasParam ? p : 0, 0, 255);
            (info.word == W_RED ? m_red : info.word == W_GREEN ? m_green : m_blue) = v;
            m_colorSet = true;
        }
        return;
    case D_PICT:
        // Sizes without a parameter become 0, which finishPicture does not use; scales without one
        // go back to 100.
        switch (info.word)
        {
        case W_PNGBLIP:
            m_picture->bPng = true;
            break;
        case W_OTHERBLIP:
            m_picture->bPng = false;
            break;
        case W_PICW:
            m_picture->picw = param;
            break;
        case W_PICH:
            m_picture->pich = param;
            break;
        case W_PICWGOAL:
            m_picture->goalw = param;
            break;
        case W_PICHGOAL:
            m_picture->goalh = param;
            break;
        case W_PICSCALEX:
            m_picture->scalex = hasParam ? param : 100;
            break;
        case W_PICSCALEY:
            m_picture->scaley = hasParam ? param : 100;
            break;
        default:
            break;
        }
        return;
    case D_PN:
        if (info.word == W_PNLVLBLT)
        {
            // The bullet belongs to the paragraph the numbering group stands in.
            for (auto st = m_stack.rbegin(); st != m_stack.rend(); ++st)
                if (st->dest != D_PN)
                {
                    st->para.bBullet = true;
                    break;
                }
        }
        return;
    case D_SKIP:
        return;
    case D_TEXT:
        break;
    }

    // \b and \b1 turn the format on, and \b0 turns it off.
    const bool on = !hasParam || p != 0;
    switch (info.word)
    {
    case W_PLAIN:
        // Back to CharState's defaults: not bold, italic or underlined, 12 points, the default
        // font and the automatic colour.
        s.chr = CharState();
        break;
    case W_B:
        s.chr.bBold = on;
        break;
    case W_I:
        s.chr.bItalic = on;
        break;
    case W_UL:
        s.chr.bUnderline = on;
        break;
    case W_ULNONE:
        s.chr.bUnderline = false;
        break;
    case W_FS:
        // Missing or non-positive sizes mean 24 half points, and the cap keeps nHalfPoints * 10 in
        // resolve within int.
        s.chr.nHalfPoints = hasParam && p > 0 ? std::min(p, CCharFormat::MAX_HEIGHT / 10) : 24;
        break;
    case W_F:
        s.chr.nFont = hasParam && p >= 0 ? p : -1;
        break;
    case W_CF:
        s.chr.nColor = hasParam ? p : 0;
        break;
    case W_DEFF:
        // Not scoped to the group: a later \deff changes the default for all text flushed after
        // it.
        m_deff = hasParam ? p : 0;
        break;
    case W_PARD:
        s.para = CParaFormat();
        break;
    case W_QL:
        s.para.eAlignment = ALIGN_LEFT;
        break;
    case W_QR:
        s.para.eAlignment = ALIGN_RIGHT;
        break;
    case W_QC:
        s.para.eAlignment = ALIGN_CENTER;
        break;
    case W_QJ:
        s.para.eAlignment = ALIGN_JUSTIFY;
        break;
    case W_LI:
        s.para.nLeftIndent = std::clamp(p, -CParaFormat::MAX_POSITION, CParaFormat::MAX_POSITION);
        break;
    case W_FI:
        s.para.nFirstIndent = std::clamp(p, -CParaFormat::MAX_POSITION, CParaFormat::MAX_POSITION);
        break;
    case W_TX:
        // Tab stops keep their order of appearance; negative stops and those past MAX_TAB_STOPS
        // are dropped, and positions are capped.
        if (hasParam && p >= 0 &&
            s.para.tabStops.size() < static_cast<size_t>(CParaFormat::MAX_TAB_STOPS))
            s.para.tabStops.push_back(std::min(p, CParaFormat::MAX_POSITION));
        break;
    case W_PAR:
        endParagraph();
        break;
    default:
        break;
    }
}

void Parser::controlSymbol()
{
    const char c = m_in[m_pos++];
    if (c == '\'')
    {
        hexEscape();
        return;
    }
    if (c == '*')
    {
        m_star = true;
        return;
    }
    const bool groupStart = m_groupStart;
    m_groupStart = false;
    if (m_skipChars > 0)
    {
        --m_skipChars;
        return;
    }
    switch (c)
    {
    // An escaped brace or backslash is literal text.
    case '\\':
    case '{':
    case '}':
        emit(static_cast<unsigned char>(c));
        break;
    case '~':
        emit(0x00A0);
        break;
    case '_':
        emit(0x2011);
        break;
    // A backslash before a line break acts as \par.
    case '\r':
    case '\n':
        word("par", false, 0);
        break;
    default: // "\-" optional hyphen, "\:" index entry, "\|" formula: nothing to show
        m_groupStart = groupStart;
        break;
    }
}

// Reads \'hh, one byte of 8-bit text. Fewer than two remaining bytes mean the text ends early, and
// non-hex digits fail. The escape counts as one fallback character.
void Parser::hexEscape()
{
    if (m_in.size() - m_pos < 2)
        fail(CRtfReader::RTF_TRUNCATED);
    const int hi = hexValue(m_in[m_pos]);
    const int lo = hexValue(m_in[m_pos + 1]);
    if (hi < 0 || lo < 0)
        fail(CRtfReader::RTF_BAD_HEX);
    m_pos += 2;
    m_groupStart = false;
    if (m_skipChars > 0)
    {
        --m_skipChars;
        return;
    }
    const unsigned char byte = static_cast<unsigned char>(hi * 16 + lo);
    // An escaped ';' inside the font table is part of the name and does not end the entry, unlike
    // a bare ';' in textByte.
    if (state().dest == D_FONTTBL && byte == ';')
    {
        emit(';');
        return;
    }
    emit(fromCp1252(byte));
}

// Handles one plain byte. Raw line breaks are not content and are dropped without counting as
// fallback. A space keeps the group start, so "{ \fonttbl" still names a destination.
void Parser::textByte(unsigned char c)
{
    if (c == '\r' || c == '\n')
        return;
    if (c != ' ')
        m_groupStart = false;
    if (m_skipChars > 0)
    {
        --m_skipChars;
        return;
    }
    switch (state().dest)
    {
    case D_FONTTBL:
        // ';' ends a font entry; flush first turns a waiting high surrogate into U+FFFD in the
        // name.
        if (c == ';')
        {
            flush();
            endFontEntry();
        }
        else
            emit(fromCp1252(c));
        break;
    case D_COLORTBL:
        // Other bytes in the colour table, such as blanks between entries, are ignored.
        if (c == ';')
            endColorEntry();
        break;
    case D_PICT:
    {
        // Picture data is hex digits, two per byte with the high half first; blanks between them
        // are allowed, and anything else fails.
        if (c == ' ' || c == '\t')
            break;
        const int v = hexValue(static_cast<char>(c));
        if (v < 0)
            fail(CRtfReader::RTF_BAD_HEX);
        if (m_picture->nibble < 0)
            m_picture->nibble = v;
        else
        {
            if (m_picture->data.size() >= m_limits.nMaxPictureBytes)
                fail(CRtfReader::RTF_PICTURE_TOO_LARGE);
            m_picture->data.push_back(static_cast<unsigned char>(m_picture->nibble * 16 + v));
            m_picture->nibble = -1;
        }
        break;
    }
    case D_TEXT:
        emit(fromCp1252(c));
        break;
    default:
        break;
    }
}

// Reads the letters of a control word, an optional signed decimal parameter and one delimiting
// space. At most 32 letters and 10 digits are allowed, and the value must fit an int, so
// \fs99999999999 fails at its eleventh digit. A '-' is a sign only before a digit, so "\b-" is \b
// followed by the text "-".
void Parser::controlWord()
{
    const size_t start = m_pos;
    while (m_pos < m_in.size() && isLetter(m_in[m_pos]))
        if (m_pos++ - start >= MAX_WORD_LETTERS)
            fail(CRtfReader::RTF_BAD_CONTROL_WORD);
    const std::string_view name = m_in.substr(start, m_pos - start);
    bool hasParam = false;
    long long param = 0;
    bool negative = false;
    if (m_pos + 1 < m_in.size() && m_in[m_pos] == '-' && isDigit(m_in[m_pos + 1]))
    {
        negative = true;
        ++m_pos;
    }
    const size_t digits = m_pos;
    while (m_pos < m_in.size() && isDigit(m_in[m_pos]))
    {
        if (m_pos - digits >= MAX_PARAM_DIGITS)
            fail(CRtfReader::RTF_BAD_PARAMETER);
        param = param * 10 + (m_in[m_pos++] - '0');
        hasParam = true;
    }
    if (negative)
        param = -param;
    if (param > INT_MAX || param < INT_MIN)
        fail(CRtfReader::RTF_BAD_PARAMETER);
    // Input that ends after a word fails, because the outermost closing brace is still missing.
    if (m_pos >= m_in.size())
        fail(CRtfReader::RTF_TRUNCATED);
    // Only one space is the delimiter; any further spaces are text.
    if (m_in[m_pos] == ' ')
        ++m_pos;
    word(name, hasParam, param);
}

// Scans the input byte by byte from the opening brace. The single State pushed first holds the
// defaults that the outermost group copies. The run ends when that group closes and ignores any
// bytes after it; reaching the end of the input first fails as truncated.
void Parser::Run()
{
    m_stack.emplace_back();
    while (m_pos < m_in.size())
    {
        const char c = m_in[m_pos];
        if (c == '{')
        {
            ++m_pos;
            openGroup();
        }
        else if (c == '}')
        {
            ++m_pos;
            if (closeGroup())
                return;
        }
        else if (c == '\\')
        {
            if (++m_pos >= m_in.size())
                fail(CRtfReader::RTF_TRUNCATED);
            if (isLetter(m_in[m_pos]))
                controlWord();
            else
                controlSymbol();
        }
        else
        {
            ++m_pos;
            textByte(static_cast<unsigned char>(c));
        }
    }
    fail(CRtfReader::RTF_TRUNCATED);
}
} // namespace

// Checks the input before parsing. Input over the size limit is refused; a leading three-byte
// marker and any blanks, line breaks and NULs are then skipped. Input with nothing else returns
// RTF_OK without touching the document, and input that does not start with "{\rtf" is not RTF. The
// parser writes into the document as it reads, so after an error the document may already hold
// part of the text.
CRtfReader::RTF_ERROR CRtfReader::eRead(std::string_view rtf, CRichText& document) const
{
    if (rtf.size() > m_limits.nMaxInputBytes)
        return RTF_TOO_LARGE;
    size_t start = 0;
    if (rtf.substr(0, 3) == "\xEF\xBB\xBF")
        start = 3;
    while (start < rtf.size() && (rtf[start] == ' ' || rtf[start] == '\t' || rtf[start] == '\r' ||
                                  rtf[start] == '\n' || rtf[start] == '\0'))
        ++start;
    if (start == rtf.size())
        return RTF_OK;
    if (rtf.substr(start, 5) != "{\\rtf")
        return RTF_NOT_RTF;
    try
    {
        Parser(rtf.substr(start), m_limits, document).Run();
    }
    catch (const Failure& failure)
    {
        return failure.error;
    }
    return RTF_OK;
}

// Fixed English text for each error code; a value outside the enumeration gives "unknown error".
const char* CRtfReader::szErrorText(RTF_ERROR error)
{
    switch (error)
    {
    case RTF_OK:
        return "no error";
    case RTF_NOT_RTF:
        return "the text is not RTF";
    case RTF_TOO_LARGE:
        return "the RTF text is too large";
    case RTF_TOO_DEEP:
        return "groups are nested too deeply";
    case RTF_TRUNCATED:
        return "the RTF text ends early";
    case RTF_BAD_CONTROL_WORD:
        return "a control word is too long";
    case RTF_BAD_PARAMETER:
        return "a control word parameter is out of range";
    case RTF_BAD_HEX:
        return "hexadecimal data is malformed";
    case RTF_PICTURE_TOO_LARGE:
        return "a picture is too large";
    case RTF_TOO_MANY_ELEMENTS:
        return "the document has too many paragraphs or runs";
    }
    return "unknown error";
}
