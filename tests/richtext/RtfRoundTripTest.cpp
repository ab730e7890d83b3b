/*
 * Writes a document that uses every formatting and content feature to RTF, reads it back and
 * compares it paragraph by paragraph and run by run, then writes it again and expects identical
 * text. Further tests pin fragments of the writer's output, how SetTextRTF and AppendTextRTF
 * handle empty and invalid input, and how RTF written by other programs maps onto paragraphs, runs
 * and pictures.
 */
#include "richtext/RichText.h"
#include "richtext/RtfReader.h"

#include <gtest/gtest.h>

namespace
{
std::vector<unsigned char> pngBytes()
{
    // A PNG signature and header chunk (2 x 1 pixels) and some data bytes,
    // including the values of braces and backslash.
    std::vector<unsigned char> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13,
                                      'I',  'H', 'D', 'R', 0,    0,    0,    2,    0, 0, 0, 1};
    // Values k*7 wrap modulo 256; because 7 is odd, the first 256 values hit every byte once, e.g.
    // k = 37 gives 259, stored as 3.
    for (int k = 0; k < 300; ++k)
        png.push_back(static_cast<unsigned char>(k * 7));
    return png;
}

// A document with every feature of the model.
CRichText everyFeature()
{
    CRichText doc;
    doc.AlignCenter();
    doc.SetSelBold(true);
    doc.SetSelFontSize(14);
    doc.SetSelFontName("Times New Roman");
    doc.AppendText("Report {1} \\ caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80");
    doc.PutReturn(1);
    doc.AlignLeft();
    doc.SetSelBold(false);
    doc.SetSelFontSize(10);
    doc.SetSelFontName("Arial");
    doc.SetTabStops({1440, 2880, 4321});
    doc.AppendText("Device\tModel\tSerial");
    doc.PutReturn(1);
    doc.SetSelItalic(true);
    doc.AppendText("LISN-1");
    doc.PutTab(1);
    doc.SetSelItalic(false);
    doc.SetSelUnderline(true);
    // Colors hold red in the low byte: 0x00FF8000 is red 0, green 0x80 = 128, blue 0xFF = 255, as
    // the color table check expects.
    doc.SetSelColor(0x00FF8000);
    doc.AppendText("M 2");
    doc.SetSelUnderline(false);
    doc.SetSelColor(0x000000FF);
    doc.AppendText("\t\xCE\xA9");
    doc.SetSelAutoColor();
    doc.PutReturn(2);
    doc.PutIndentation(0.5f);
    doc.SetParaBulleted();
    doc.AppendText("bulleted");
    doc.PutReturn(1);
    doc.SetParaBulleted();
    // Alignment and both indents are set together by reading the current paragraph format,
    // changing it and writing it back.
    CParaFormat f = doc.GetParaFormat();
    f.eAlignment = ALIGN_JUSTIFY;
    f.nLeftIndent = 720;
    f.nFirstIndent = -360;
    doc.SetParaFormat(f);
    doc.AppendText("before ");
    // The goal size 15000 x 7500 is written as \picwgoal and \pichgoal, while \picw2\pich1 come
    // from the 2 x 1 pixel header in the bytes.
    doc.AppendPicture(pngBytes(), 15000, 7500);
    doc.AppendText(" after");
    doc.PutReturn(1);
    // Formatting set after the last return, with no text after it, is compared through
    // GetCharFormat at the end of expectSameContent.
    doc.AlignRight();
    doc.SetSelFontSize(8);
    doc.SetSelBold(true);
    return doc;
}

void expectSameContent(const CRichText& a, const CRichText& b)
{
    const auto& pa = a.GetParagraphs();
    const auto& pb = b.GetParagraphs();
    ASSERT_EQ(pa.size(), pb.size());
    for (size_t p = 0; p < pa.size(); ++p)
    {
        SCOPED_TRACE(p);
        EXPECT_EQ(pa[p].format, pb[p].format);
        ASSERT_EQ(pa[p].runs.size(), pb[p].runs.size());
        for (size_t r = 0; r < pa[p].runs.size(); ++r)
        {
            const CRichRun& x = pa[p].runs[r];
            const CRichRun& y = pb[p].runs[r];
            ASSERT_EQ(x.bIsPicture(), y.bIsPicture());
            if (x.bIsPicture())
            {
                EXPECT_EQ(x.pPicture->png, y.pPicture->png);
                EXPECT_EQ(x.pPicture->nWidth, y.pPicture->nWidth);
                EXPECT_EQ(x.pPicture->nHeight, y.pPicture->nHeight);
            }
            else
            {
                EXPECT_EQ(x.sText, y.sText);
                EXPECT_EQ(x.format, y.format);
            }
        }
    }
    EXPECT_EQ(a.GetCharFormat(), b.GetCharFormat());
}
} // namespace

TEST(Rtf, WriterReaderWriterGivesTheSameText)
{
    const CRichText doc = everyFeature();
    const CString first = doc.GetTextRTF();
    CRichText read;
    ASSERT_EQ(CRtfReader().eRead(first.str(), read), CRtfReader::RTF_OK);
    expectSameContent(doc, read);
    // The second write must equal the first, so reading loses nothing that the writer emits.
    EXPECT_EQ(read.GetTextRTF(), first);
}

TEST(Rtf, WriterEscapesAndTables)
{
    const CString rtf = everyFeature().GetTextRTF();
    // Find gives 0 when the text starts with the match; the later checks accept any position of 0
    // or more.
    EXPECT_EQ(rtf.Find("{\\rtf1\\ansi"), 0);
    EXPECT_GE(rtf.Find("Report \\{1\\} \\\\ caf\\u233?"), 0);
    EXPECT_GE(rtf.Find("\\u8364?"), 0);            // euro sign
    EXPECT_GE(rtf.Find("\\u-10179?\\u-8704?"), 0); // a surrogate pair, signed
    EXPECT_GE(rtf.Find("{\\f1\\fnil\\fcharset0 Arial;}"), 0);
    EXPECT_GE(rtf.Find("\\red0\\green128\\blue255;"), 0);
    EXPECT_GE(rtf.Find("\\tx1440\\tx2880\\tx4321"), 0);
    EXPECT_GE(rtf.Find("\\pngblip\\picw2\\pich1\\picwgoal15000\\pichgoal7500"), 0);
    for (int k = 0; k < rtf.GetLength(); ++k)
        ASSERT_TRUE(static_cast<unsigned char>(rtf[k]) < 0x80) << "non-ASCII at " << k;
}

TEST(Rtf, EmptyDocumentIsAValidEmptyRtfDocument)
{
    const CString rtf = CRichText().GetTextRTF();
    EXPECT_EQ(rtf.Find("{\\rtf1"), 0);
    CRichText read;
    read.AppendText("old");
    // Reading replaces the existing "old" text rather than appending to it.
    ASSERT_TRUE(read.SetTextRTF(rtf));
    EXPECT_TRUE(read.bIsEmpty());
}

TEST(Rtf, FailedReadsLeaveTheDocumentUnchanged)
{
    CRichText doc;
    doc.AppendText("keep");
    // A truncated group, a bad hex escape and text without an RTF header each fail and leave
    // "keep" in place.
    EXPECT_FALSE(doc.SetTextRTF("{\\rtf1 {\\b lost"));
    EXPECT_FALSE(doc.AppendTextRTF("{\\rtf1 x\\'zz}"));
    EXPECT_FALSE(doc.AppendTextRTF("plain text"));
    EXPECT_EQ(doc.sGetPlainText(), "keep");
    // An empty string, unlike plain text, is accepted and empties the document.
    EXPECT_TRUE(doc.SetTextRTF(""));
    EXPECT_TRUE(doc.bIsEmpty());
}

// RTF as other programs write it: document information, style sheet, fonts
// with extra data, code-page escapes, fields, objects, shapes, tables.
TEST(Rtf, ReadsOrdinaryRtfFromOtherPrograms)
{
    const std::string rtf =
        "{\\rtf1\\ansi\\ansicpg1252\\deff0\\nouicompat\\deflang1033"
        "{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}"
        "{\\f1\\froman\\fprq2{\\*\\panose 02020603050405020304}Times New Roman;}"
        "{\\f2\\fnil\\fcharset2 Symbol;}}\r\n"
        "{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}\r\n"
        "{\\stylesheet{ Normal;}{\\s1 heading 1;}}"
        "{\\info{\\author Someone}{\\title Secret}}"
        "{\\*\\generator Some Editor 1.0;}\\viewkind4\\uc1\r\n"
        "\\pard\\sa200\\sl276\\slmult1\\qc\\f1\\fs28\\b Caf\\'e9 \\'80\\b0\\par\r\n"
        "\\pard\\li720\\fi-360\\tx1440\\tqr\\tx2880\\f0\\fs20 A\\tab B\\cf1 red\\cf0\\par\r\n"
        "{\\pntext\\f2\\'B7\\tab}{\\*\\pn\\pnlvlblt\\pnf2\\pnindent0{\\pntxtb\\'B7}}"
        "\\pard{\\*\\pn\\pnlvlblt\\pnf2\\pnindent0{\\pntxtb\\'B7}}\\fi-360\\li720 item\\par\r\n"
        "\\pard see {\\field{\\*\\fldinst{HYPERLINK \"http://example.invalid/\"}}"
        "{\\fldrslt{\\ul\\cf2 the site}}}\\par\r\n"
        "{\\object\\objemb{\\*\\objclass Thing}{\\*\\objdata 0102}{\\result shown}}"
        "\\u8364\\'80\\uc2\\u937 xxy\\~z\\line next\\par\r\n"
        "\\trowd\\cellx1000\\cellx2000 c1\\cell c2\\cell\\row\r\n"
        "{\\*\\shppict{\\pict{\\*\\picprop}\\pngblip\\picw4\\pich2\\picwgoal60\\pichgoal30"
        " 89504e470d0a1a0a0102}}{\\nonshppict{\\pict\\wmetafile8 0102}}"
        "{\\*\\unknowndest hidden}{\\*\\bkmkstart b}\\unknownword7 end}\r\n\0";

    CRichText doc;
    ASSERT_EQ(CRtfReader().eRead(rtf, doc), CRtfReader::RTF_OK);
    // The field result stays but its instruction does not, the object and its \result are dropped,
    // \~ becomes U+00A0, each table cell ends with a tab, and the picture shows as U+FFFC.
    EXPECT_EQ(doc.sGetPlainText(), "Caf\xC3\xA9 \xE2\x82\xAC\r\n"
                                   "A\tBred\r\n"
                                   "item\r\n"
                                   "see the site\r\n"
                                   "\xE2\x82\xAC\xCE\xA9y\xC2\xA0z\r\nnext\r\n"
                                   "c1\tc2\t\r\n"
                                   "\xEF\xBF\xBC"
                                   "end");

    const auto& paras = doc.GetParagraphs();
    // Eight paragraphs with the picture in the last means \line and \row each end a paragraph
    // here.
    ASSERT_EQ(paras.size(), 8u);
    EXPECT_EQ(paras[0].format.eAlignment, ALIGN_CENTER);
    EXPECT_TRUE(paras[0].runs[0].format.bBold);
    EXPECT_EQ(paras[0].runs[0].format.sFaceName, "Times New Roman");
    EXPECT_EQ(paras[0].runs[0].format.nHeight, 280);
    EXPECT_EQ(paras[1].format.nLeftIndent, 720);
    EXPECT_EQ(paras[1].format.nFirstIndent, -360);
    EXPECT_EQ(paras[1].format.tabStops, (std::vector<int>{1440, 2880}));
    // cf1 is the table's red 255, held as 0x0000FF with red in the low byte; cf2, blue 255, is
    // 0xFF0000.
    EXPECT_EQ(paras[1].runs[1].format.crColor, 0x0000FFu);
    EXPECT_FALSE(paras[1].runs[1].format.bAutoColor);
    EXPECT_TRUE(paras[2].format.bBullet);
    EXPECT_FALSE(paras[1].format.bBullet);
    EXPECT_TRUE(paras[3].runs[1].format.bUnderline);
    EXPECT_EQ(paras[3].runs[1].format.crColor, 0xFF0000u);
    const CRichRun& pic = paras[7].runs[0];
    ASSERT_TRUE(pic.bIsPicture());
    EXPECT_EQ(pic.pPicture->nWidth, 60);
    // The 20 hex digits of the \shppict picture give 10 bytes; the \wmetafile8 alternative in
    // \nonshppict is not read as a picture.
    EXPECT_EQ(pic.pPicture->png.size(), 10u);
}
