/*
 * Checks CRichText as a document built by appending. Text and pictures go into runs of the open
 * paragraph, formats set before typing apply to what comes after, and each new paragraph inherits
 * the previous one's format. Further tests cover clamping of formats, cleaning of text, appending
 * one document to another (also through RTF), and widths from the installed text measure.
 * paragraphText flattens a paragraph's runs and shows each picture as "[pic]".
 */
#include "richtext/RichText.h"
#include "richtext/TextMeasure.h"

#include <gtest/gtest.h>

namespace
{
// Bytes that AppendPicture accepts as picture data, unlike the nine plain bytes tried later; the
// stored copy is compared with them.
const std::vector<unsigned char> PNG = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 1, 2, 3};

CString paragraphText(const CRichParagraph& p)
{
    CString s;
    for (const CRichRun& run : p.runs)
        s += run.bIsPicture() ? CString("[pic]") : run.sText;
    return s;
}
} // namespace

TEST(RichText, CharacterFormatAppliesToWhatIsTypedNext)
{
    CRichText doc;
    doc.AppendText("plain ");
    doc.SetSelBold(true);
    doc.SetSelFontSize(14);
    doc.AppendText("bold");
    doc.SetSelBold(false);
    doc.SetSelItalic(true);
    doc.SetSelUnderline(true);
    doc.SetSelColor(0x0000FF);
    doc.AppendText(" rest");
    doc.AppendText(" more");

    const auto& runs = doc.GetParagraphs().back().runs;
    // Runs of equal format join, so " rest" and " more" make one run.
    ASSERT_EQ(runs.size(), 3u); // the last two texts share a format and join
    EXPECT_FALSE(runs[0].format.bBold);
    EXPECT_TRUE(runs[1].format.bBold);
    // 14 points is stored as 280 twentieths of a point.
    EXPECT_EQ(runs[1].format.nHeight, 280);
    EXPECT_EQ(runs[2].sText, " rest more");
    EXPECT_TRUE(runs[2].format.bItalic && runs[2].format.bUnderline);
    EXPECT_FALSE(runs[2].format.bAutoColor);
    EXPECT_EQ(runs[2].format.crColor, 0x0000FFu);
    EXPECT_EQ(doc.GetSelFontSize(), 14);
    EXPECT_TRUE(doc.SelIsItalic() && doc.SelIsUnderlined() && !doc.SelIsBold());
}

TEST(RichText, FaceNamesHoldAtMost31Characters)
{
    CRichText doc;
    doc.SetSelFontSize(9);
    // Forty characters are cut to 31, and the size set earlier stays.
    doc.SetSelFontName(CString('x', 40));
    EXPECT_EQ(doc.GetSelFontName(), CString('x', 31));
    EXPECT_EQ(doc.GetSelFontSize(), 9); // the face only changed
    doc.SetSelFontName("\xC3\xA9t\xC3\xA9" + CString('y', 30));
    // The multi-byte prefix shows that the limit counts characters, not bytes.
    EXPECT_EQ(utf8::Length(doc.GetSelFontName()), 31); // characters, not bytes
}

TEST(RichText, NewParagraphTakesThePreviousParagraphsFormat)
{
    CRichText doc;
    doc.AlignCenter();
    doc.PutIndentation(0.5f);
    doc.SetTabStops({1000, 2500});
    doc.SetParaBulleted();
    // Each of \r\n, \n and \r ends one paragraph, which gives four; PutReturn(2) adds two more and
    // PutReturn(0) adds none, so six.
    doc.AppendText("one\r\ntwo\nthree\rfour");
    doc.PutReturn(2);
    doc.PutReturn(0);

    const auto& paras = doc.GetParagraphs();
    ASSERT_EQ(paras.size(), 6u);
    EXPECT_EQ(paragraphText(paras[2]), "three");
    for (const CRichParagraph& p : paras)
    {
        EXPECT_EQ(p.format.eAlignment, ALIGN_CENTER);
        EXPECT_TRUE(p.format.bBullet);
        // 0.5 inch is 720 twips. The bullet's hanging indent adds 4 to the left indent and -4 to
        // the first line, so the first line stays at 720.
        EXPECT_EQ(p.format.nLeftIndent, 724);
        EXPECT_EQ(p.format.nFirstIndent, -4);
        EXPECT_EQ(p.format.tabStops, (std::vector<int>{1000, 2500}));
    }
    // Paragraph ends come out as \r\n whatever the input used, and the sixth, still open paragraph
    // adds nothing.
    EXPECT_EQ(doc.sGetPlainText(), "one\r\ntwo\r\nthree\r\nfour\r\n\r\n");
}

TEST(RichText, IndentationAndBullets)
{
    CRichText doc;
    doc.PutIndentation(-2.0f);
    // A negative indentation is held at 0, and 1.25 inches is 1800 twips at 1440 per inch.
    EXPECT_EQ(doc.GetParaFormat().nLeftIndent, 0);
    doc.PutIndentation(1.25f);
    EXPECT_EQ(doc.GetParaFormat().nLeftIndent, 1800);
    EXPECT_EQ(doc.GetParaFormat().nFirstIndent, 0);

    // A bullet gives a hanging indent of 4 twips; the first line stays put.
    doc.SetParaBulleted();
    EXPECT_TRUE(doc.ParaIsBulleted());
    EXPECT_EQ(doc.GetParaFormat().nLeftIndent + doc.GetParaFormat().nFirstIndent, 1800);
    EXPECT_EQ(doc.GetParaFormat().nFirstIndent, -4);
    // Twice returns to no bullet with both indents 0.
    doc.SetParaBulleted();
    EXPECT_FALSE(doc.ParaIsBulleted());
    EXPECT_EQ(doc.GetParaFormat().nLeftIndent, 0);
    EXPECT_EQ(doc.GetParaFormat().nFirstIndent, 0);

    // An existing hanging indent is kept.
    CParaFormat f;
    f.nLeftIndent = 720;
    f.nFirstIndent = -360;
    doc.SetParaFormat(f);
    doc.SetParaBulleted();
    EXPECT_EQ(doc.GetParaFormat().nLeftIndent, 720);
    EXPECT_EQ(doc.GetParaFormat().nFirstIndent, -360);

    doc.AlignRight();
    EXPECT_TRUE(doc.ParaIsRight());
    doc.AlignLeft();
    EXPECT_TRUE(doc.ParaIsLeft() && !doc.ParaIsCentered());
}

TEST(RichText, FormatsAreKeptInRange)
{
    CRichText doc;
    std::vector<int> tabs;
    for (int k = 0; k < 40; ++k)
        tabs.push_back(k == 3 ? -5 : 100 * k + 100000);
    doc.SetTabStops(tabs);
    const CParaFormat& f = doc.GetParaFormat();
    // The first stop, 100000, ends up at MAX_POSITION.
    EXPECT_EQ(f.tabStops.size(), 32u); // the first 32, the negative one dropped
    EXPECT_EQ(f.tabStops.front(), CParaFormat::MAX_POSITION);

    // Sizes are clamped at both ends: 0 goes to MIN_HEIGHT and 100000 to MAX_HEIGHT.
    doc.SetSelFontSize(0);
    EXPECT_EQ(doc.GetCharFormat().nHeight, CCharFormat::MIN_HEIGHT);
    doc.SetSelFontSize(100000);
    EXPECT_EQ(doc.GetCharFormat().nHeight, CCharFormat::MAX_HEIGHT);
}

TEST(RichText, TextIsCleanedTabsAndPicturesKept)
{
    CRichText doc;
    doc.AppendText(CString("a\x01\x7F"
                           "b\t\xFF"
                           "c",
                           7));
    doc.PutTab(2);
    doc.PutTab(-1);
    // The controls 0x01 and 0x7F are dropped, the tab stays, and the byte 0xFF becomes the
    // three-byte sequence shown; PutTab(2) adds two tabs and PutTab(-1) adds none.
    EXPECT_EQ(doc.sGetPlainText(), "ab\t\xEF\xBF\xBD"
                                   "c\t\t");

    EXPECT_FALSE(doc.AppendPicture({1, 2, 3, 4, 5, 6, 7, 8, 9}, 100, 100)); // not a PNG file
    // A zero width is refused; a height of 1000000 is held at MAX_EXTENT, while the width 15000
    // stays.
    EXPECT_FALSE(doc.AppendPicture(PNG, 0, 100));
    EXPECT_TRUE(doc.AppendPicture(PNG, 15000, 1000000));
    const CRichRun& pic = doc.GetParagraphs().back().runs.back();
    ASSERT_TRUE(pic.bIsPicture());
    EXPECT_EQ(pic.pPicture->nWidth, 15000);
    EXPECT_EQ(pic.pPicture->nHeight, CRichPicture::MAX_EXTENT);
    EXPECT_EQ(pic.pPicture->png, PNG);
}

TEST(RichText, ClearKeepsTheOpenFormats)
{
    CRichText doc;
    doc.AppendText("x\ny");
    doc.AlignCenter();
    doc.SetSelBold(true);
    // Clear drops the content but keeps the paragraph and typing formats in force.
    doc.Clear();
    EXPECT_TRUE(doc.bIsEmpty());
    EXPECT_TRUE(doc.ParaIsCentered());
    EXPECT_TRUE(doc.SelIsBold());
    doc.PutReturn(1);
    EXPECT_FALSE(doc.bIsEmpty());
}

// Appending: the piece's first paragraph joins the open paragraph.
TEST(RichTextAppend, FirstParagraphJoinsTheOpenParagraph)
{
    CRichText piece;
    piece.AlignCenter();
    piece.SetSelBold(true);
    piece.AppendText("def");
    piece.PutReturn(1);
    piece.AlignRight();
    piece.AppendText("ghi");

    struct Case
    {
        const char* name;
        const char* before; // text already in the document
        PARA_ALIGNMENT firstAlignment;
        const char* first;
    };
    // The open paragraph is the last one before appending. After "abc" it holds text and keeps
    // left alignment; when it is empty, or was just opened by "\n", it takes the piece's centred
    // format.
    const Case cases[] = {
        // An open paragraph with content keeps its format.
        {"open paragraph with text", "abc", ALIGN_LEFT, "abcdef"},
        // An empty open paragraph takes the piece's paragraph format.
        {"empty open paragraph", "", ALIGN_CENTER, "def"},
        {"after a paragraph end", "abc\n", ALIGN_CENTER, "def"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CRichText doc;
        doc.AppendText(c.before);
        const size_t before = doc.GetParagraphs().size();
        doc.Append(piece);
        const auto& paras = doc.GetParagraphs();
        // The piece's two paragraphs add only one, because its first joins the open paragraph.
        ASSERT_EQ(paras.size(), before + 1);
        EXPECT_EQ(paragraphText(paras[before - 1]), c.first);
        EXPECT_EQ(paras[before - 1].format.eAlignment, c.firstAlignment);
        EXPECT_EQ(paragraphText(paras.back()), "ghi");
        EXPECT_TRUE(doc.ParaIsRight());
        EXPECT_TRUE(doc.SelIsBold()); // the typing format is the piece's
    }
}

TEST(RichTextAppend, EmptyPiecesChangeNothingAndBlankLinesAddParagraphs)
{
    CRichText doc;
    doc.SetTabStops({500});
    doc.SetSelItalic(true);
    // An empty piece changes neither content nor formats, and empty RTF is accepted as adding
    // nothing.
    doc.Append(CRichText());
    EXPECT_TRUE(doc.bIsEmpty());
    EXPECT_EQ(doc.GetParaFormat().tabStops, std::vector<int>{500});
    EXPECT_TRUE(doc.SelIsItalic());
    EXPECT_TRUE(doc.AppendTextRTF(""));
    EXPECT_TRUE(doc.bIsEmpty());

    CRichText blank;
    blank.PutReturn(2);
    doc.AppendText("x");
    // blank holds two ended paragraphs and an empty open one. Its first joins "x", which gives two
    // paragraph ends.
    doc.Append(blank);
    EXPECT_EQ(doc.sGetPlainText(), "x\r\n\r\n");
    EXPECT_TRUE(doc.SelIsItalic()); // a piece without content leaves the typing format

    // Appending the document to itself doubles its text.
    doc.Append(doc); // appending a document to itself
    EXPECT_EQ(doc.sGetPlainText(), "x\r\n\r\nx\r\n\r\n");
}

TEST(RichTextAppend, CapturesJoinAsGraphEmptyParagraphList)
{
    // A graph capture is its picture and a paragraph end; a list capture a table.
    CRichText graph;
    ASSERT_TRUE(graph.AppendPicture(PNG, 15000, 7500));
    graph.PutReturn(1);
    CRichText list;
    list.SetTabStops({1200, 2400});
    list.SetSelBold(true);
    list.AppendText("Frequency \tPeak\t");
    list.PutReturn(1);

    CRichText joined;
    // The graph capture goes through RTF and back, giving a picture paragraph followed by an empty
    // open one.
    ASSERT_TRUE(joined.SetTextRTF(graph.GetTextRTF()));
    joined.PutReturn(2);
    // Two returns leave an empty open paragraph, so the list's first paragraph joins it and brings
    // its tab stops and bold. That gives five paragraphs: picture, two empty, list row, and the
    // open one.
    ASSERT_TRUE(joined.AppendTextRTF(list.GetTextRTF()));
    EXPECT_EQ(joined.sGetPlainText(), "\xEF\xBF\xBC\r\n\r\n\r\nFrequency \tPeak\t\r\n");
    const auto& paras = joined.GetParagraphs();
    ASSERT_EQ(paras.size(), 5u);
    EXPECT_EQ(paras[3].format.tabStops, (std::vector<int>{1200, 2400}));
    EXPECT_TRUE(paras[3].runs.front().format.bBold);
}

TEST(TextMeasure, WidthsComeFromTheInstalledMeasureInTheTypingFormat)
{
    CRichText doc;
    doc.SetSelFontSize(10);
    // At size 10 the default measure gives 100 per character and 120 in bold. The three-character
    // text gives 360, so characters are counted, not bytes.
    EXPECT_EQ(doc.GetTextWidth("abcd"), 400);
    doc.SetSelBold(true);
    EXPECT_EQ(doc.GetTextWidth("abcd"), 480);
    EXPECT_EQ(doc.GetTextWidth("\xC3\xA9t\xC3\xA9"), 360); // characters, not bytes

    class Wide : public ITextMeasure
    {
    public:
        int nGetTextWidth(const CString& text, const CCharFormat&) const override
        {
            return 1000 * text.GetLength();
        }
    };
    // Wide replaces the measure for every document, at 1000 per unit of GetLength.
    text_measure::Install(std::make_shared<Wide>());
    EXPECT_EQ(doc.GetTextWidth("ab"), 2000);
    // Installing null brings back the default, here 2 × 120 for bold at size 10.
    text_measure::Install(nullptr);
    EXPECT_EQ(doc.GetTextWidth("ab"), 240);
}
