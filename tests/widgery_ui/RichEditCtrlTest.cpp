/*
 * Checks the rich-text control against the rich-text model. RTF written by the model must come
 * back unchanged through the control, and unreadable RTF must leave the control as it was. The
 * selection's text and formats are read and written through RTF and the format structures. Other
 * tests cover bullets and indents, Tab, the typing helpers, the clipboard forms that paste and
 * copy use, and text measured in twips. Printing goes to a PDF file whose page streams are read
 * back with the PDF helpers.
 */
#include "widgery/ui/EMCRichEditCtrl.h"

#include "PdfFile.h"
#include "richtext/RichText.h"
#include "richtext/RtfReader.h"
#include "testsupport/PrintMachine.h"
#include "testsupport/QtTestSupport.h"
#include "widgery/ui/EMCRichEditView.h"
#include "widgery/ui/QtTextMeasure.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QImage>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QTemporaryDir>

namespace
{
// Makes a small PNG in memory, a red box on white; its bytes are what AppendPicture embeds in the
// document.
std::vector<unsigned char> samplePng()
{
    QImage image(24, 12, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.fillRect(2, 2, 10, 8, QColor(200, 30, 30));
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return std::vector<unsigned char>(bytes.begin(), bytes.end());
}

// A document with every format the model holds: effects, sizes, faces,
// colours, the four alignments, indents, tab stops, bullets, a picture,
// escapes and text outside ASCII, empty paragraphs, and a typing format that
// differs from the last run.
CRichText everyFormat()
{
    CRichText t;
    t.SetSelFontName("Times New Roman");
    t.SetSelFontSize(14);
    t.SetSelBold(true);
    t.AlignCenter();
    t.AppendText("Title {with} \\braces\\");
    t.PutReturn();
    t.SetSelBold(false);
    t.SetSelFontName("Arial");
    t.SetSelFontSize(10);
    t.AlignLeft();
    t.SetTabStops({1440, 2880, 4321});
    t.AppendText("a\tb\tc");
    t.SetSelItalic(true);
    t.SetSelColor(0x0000FF);
    t.AppendText(" red italic \xC2\xB5V f\xC3\xBCr");
    t.PutReturn();
    t.SetSelItalic(false);
    t.SetSelAutoColor();
    t.SetSelUnderline(true);
    t.SetTabStops({});
    t.AlignRight();
    t.AppendText("right underlined");
    t.PutReturn();
    t.SetSelUnderline(false);
    t.AlignLeft();
    t.SetParaBulleted();
    t.AppendText("bullet one");
    t.PutReturn();
    t.AppendText("bullet two");
    t.PutReturn();
    t.SetParaBulleted();
    t.PutIndentation(0.5f);
    t.AppendText("indented ");
    t.AppendPicture(samplePng(), 360, 180);
    t.AppendText(" after picture");
    t.PutReturn();
    // A hanging indent: the first line starts 300 left of the other lines' 1000, and the paragraph
    // is justified.
    CParaFormat hanging = t.GetParaFormat();
    hanging.nLeftIndent = 1000;
    hanging.nFirstIndent = -300;
    hanging.eAlignment = ALIGN_JUSTIFY;
    t.SetParaFormat(hanging);
    t.SetSelColor(0x00FF8000);
    t.AppendText("justified hanging");
    // Two returns leave an empty paragraph at the end; the bold size-11 format set after them
    // exists only as the typing format.
    t.PutReturn(2);
    t.SetSelBold(true);
    t.SetSelFontSize(11);
    return t;
}

void PressKeyOn(QWidget& widget, int key)
{
    // The press carries a tab character as its text only for Tab; other keys carry no text.
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier,
                    key == Qt::Key_Tab ? QStringLiteral("\t") : QString());
    QApplication::sendEvent(&widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(&widget, &release);
}

} // namespace

TEST(RichEditCtrl, ModelRtfComesBackUnchangedThroughTheControl)
{
    const CString rtf = everyFormat().GetTextRTF();
    // The picture must be in the RTF, or the round trip would not cover it.
    ASSERT_NE(rtf.Find("\\pngblip"), -1);
    // The same RTF must come back whether the control is hidden or shown, whether the whole text
    // or a selection of all of it is read, and whether the text was set or appended to an empty
    // control.
    for (bool shown : {false, true})
    {
        CEMCRichEditCtrl ctrl;
        if (shown)
            ctrl.show();
        ASSERT_TRUE(ctrl.SetTextRTF(rtf));
        EXPECT_EQ(ctrl.GetTextRTF(), rtf) << "shown " << shown;
        ctrl.SelectAll();
        EXPECT_EQ(ctrl.GetSelRTF(), rtf) << "shown " << shown;

        CEMCRichEditCtrl appended;
        ASSERT_TRUE(appended.AppendTextRTF(rtf));
        EXPECT_EQ(appended.GetTextRTF(), rtf) << "shown " << shown;
    }
}

TEST(RichEditCtrl, EmptyControlGivesAValidEmptyDocument)
{
    CEMCRichEditCtrl ctrl;
    const CString rtf = ctrl.GetTextRTF();
    // Even when empty, the control writes an RTF header that the model's reader parses into an
    // empty document.
    EXPECT_EQ(rtf.Left(6), "{\\rtf1");
    CRichText back;
    ASSERT_EQ(CRtfReader().eRead(rtf.str(), back), CRtfReader::RTF_OK);
    EXPECT_TRUE(back.bIsEmpty());
}

TEST(RichEditCtrl, UnreadableRtfChangesNothing)
{
    CEMCRichEditCtrl ctrl;
    ctrl.SetText("kept");
    // Unclosed groups and text without an RTF header are both refused, and neither changes the
    // text.
    EXPECT_FALSE(ctrl.SetTextRTF("{\\rtf1 {{{ unclosed"));
    EXPECT_FALSE(ctrl.AppendTextRTF("not rtf"));
    EXPECT_EQ(ctrl.toPlainText(), "kept");
}

TEST(RichEditCtrl, SelectionStreamsOutAndIn)
{
    CEMCRichEditCtrl ctrl;
    ctrl.SetText("one two three");
    QTextCursor cursor = ctrl.textCursor();
    cursor.setPosition(4);
    cursor.setPosition(7, QTextCursor::KeepAnchor);
    ctrl.setTextCursor(cursor);
    ctrl.SetSelBold(true);
    CRichText sel;
    // The selection "two" (positions 4 to 7) streams out alone, with its bold run.
    ASSERT_TRUE(sel.SetTextRTF(ctrl.GetSelRTF()));
    EXPECT_EQ(sel.sGetPlainText(), "two");
    EXPECT_TRUE(sel.GetParagraphs()[0].runs[0].format.bBold);

    CRichText piece;
    piece.SetSelItalic(true);
    piece.AppendText("2");
    // AddTextRTF replaces the selection, still "two", with the italic "2"; the text around it
    // stays.
    ASSERT_TRUE(ctrl.AddTextRTF(piece.GetTextRTF()));
    EXPECT_EQ(ctrl.toPlainText(), "one 2 three");
}

TEST(RichEditCtrl, AppendTextGoesToTheEndWhereverTheCaretIs)
{
    CEMCRichEditCtrl ctrl;
    // The CR LF pair becomes one paragraph break, so the plain text shows a single newline.
    ctrl.SetText("abc\r\ndef");
    ctrl.GoToBeginDoc();
    // The caret is at the start, yet both appends land at the end.
    ctrl.AppendText("ghi");
    EXPECT_EQ(ctrl.toPlainText(), "abc\ndefghi");
    ctrl.GoToBeginDoc();
    CRichText piece;
    piece.AppendText("jk");
    ASSERT_TRUE(ctrl.AppendTextRTF(piece.GetTextRTF()));
    EXPECT_EQ(ctrl.toPlainText(), "abc\ndefghijk");
}

TEST(RichEditCtrl, FontNameKeepsAtMost31Characters)
{
    CEMCRichEditCtrl ctrl;
    ctrl.SetText("text");
    ctrl.SelectAll();
    const CString forty(std::string(40, 'F'));
    ctrl.SetSelFontName(forty);
    // A 40-character name is cut to 31.
    EXPECT_EQ(ctrl.GetSelFontName(), CString(std::string(31, 'F')));
    // A character is never split.
    ctrl.SetSelFontName(CString(std::string(30, 'F') + "\xC3\xBC\xC3\xBC"));
    // 30 F and two two-byte ü make 32 characters; cutting to 31 keeps one whole ü, 32 bytes in
    // all, so the limit counts characters, not bytes.
    EXPECT_EQ(ctrl.GetSelFontName(), CString(std::string(30, 'F') + "\xC3\xBC"));
}

TEST(RichEditCtrl, CharacterFormatOfTheSelection)
{
    CEMCRichEditCtrl ctrl;
    ctrl.SetText("plain bold");
    QTextCursor cursor = ctrl.textCursor();
    cursor.setPosition(6);
    cursor.setPosition(10, QTextCursor::KeepAnchor);
    ctrl.setTextCursor(cursor);
    ctrl.SetSelBold(true);
    ctrl.SetSelFontSize(12);
    EXPECT_TRUE(ctrl.SelIsBold());
    EXPECT_EQ(ctrl.GetSelFontSize(), 12);

    ctrl.SelectAll();
    // dwMask keeps only the asked-for members that are the same over the whole selection. "plain "
    // is neither bold nor size 12, so only the face remains.
    const CHARFORMAT mixed = ctrl.GetCharFormat(CFM_BOLD | CFM_SIZE | CFM_FACE);
    EXPECT_EQ(mixed.dwMask, CFM_FACE) << "bold and size differ over the selection";

    CHARFORMAT colour;
    colour.dwMask = CFM_COLOR;
    colour.crTextColor = 0x00336699;
    ctrl.SetCharFormat(colour);
    EXPECT_EQ(ctrl.GetCharFormat(CFM_COLOR).crTextColor, 0x00336699u);
    colour.dwEffects = CFE_AUTOCOLOR;
    // The mask is still CFM_COLOR; the auto-colour effect must take over from the explicit colour.
    ctrl.SetCharFormat(colour);
    EXPECT_TRUE(ctrl.GetCharFormat(CFM_COLOR).dwEffects & CFE_AUTOCOLOR);

    // Reset empties the text and brings back the default format: not bold and left aligned.
    ctrl.Reset();
    EXPECT_EQ(ctrl.toPlainText(), "");
    EXPECT_FALSE(ctrl.SelIsBold());
    EXPECT_TRUE(ctrl.ParaIsLeft());
}

TEST(RichEditCtrl, BulletsAndIndentation)
{
    CEMCRichEditCtrl ctrl;
    ctrl.SetText("para");
    ctrl.SetParaBulleted();
    PARAFORMAT pf = ctrl.GetFormat();
    EXPECT_EQ(pf.wNumbering, PFN_BULLET);
    EXPECT_EQ(pf.dxOffset, 4);
    EXPECT_EQ(pf.dxStartIndent, 0);
    // A second call removes the bullet and clears the offset and start indent it set.
    ctrl.SetParaBulleted();
    pf = ctrl.GetFormat();
    EXPECT_EQ(pf.wNumbering, 0);
    EXPECT_EQ(pf.dxStartIndent, 0);
    EXPECT_EQ(pf.dxOffset, 0);
    EXPECT_FALSE(ctrl.ParaIsBulleted());

    struct Case
    {
        float inches;
        long twips;
    };
    // Indents are given in inches and kept in twips, 1440 to the inch: 0.5 gives 720, 1.25 gives
    // 1800, and a negative indent becomes 0.
    for (const Case& c : {Case{0.5f, 720}, Case{-1.0f, 0}, Case{1.25f, 1800}})
    {
        ctrl.PutIndentation(c.inches);
        pf = ctrl.GetFormat();
        EXPECT_EQ(pf.dxStartIndent, c.twips) << c.inches;
        EXPECT_EQ(pf.dxOffset, 0) << c.inches;
    }

    ctrl.AlignCenter();
    EXPECT_TRUE(ctrl.ParaIsCentered());
    EXPECT_EQ(ctrl.GetFormat().wAlignment, 3);
    ctrl.AlignRight();
    EXPECT_TRUE(ctrl.ParaIsRight());
}

TEST(RichEditCtrl, TabKeyAppendsATabAtTheEnd)
{
    CEMCRichEditCtrl ctrl;
    ctrl.SetText("abc");
    ctrl.GoToBeginDoc();
    // Tab is pressed with the caret at the start, yet the control's text gets the tab at its end.
    PressKeyOn(ctrl, Qt::Key_Tab);
    EXPECT_EQ(ctrl.toPlainText(), "abc\t") << "the control passes Tab on to the focus chain";

    CEMCRichEditView view;
    view.SetText("abc");
    view.GoToBeginDoc();
    PressKeyOn(view, Qt::Key_Tab);
    // The view's text gets a tab at both its start and its end.
    EXPECT_EQ(view.toPlainText(), "\tabc\t") << "the view then types the tab at the caret";
}

TEST(RichEditCtrl, TypingHelpers)
{
    CEMCRichEditCtrl ctrl;
    ctrl.AppendText("a");
    // PutTab and PutReturn take a count; each return shows as one newline in the plain text.
    ctrl.PutTab(2);
    ctrl.AppendText("b");
    ctrl.PutReturn(2);
    ctrl.AppendText("c");
    EXPECT_EQ(ctrl.toPlainText(), "a\t\tb\n\nc");
    EXPECT_GT(ctrl.GetTextWidth("WWWW"), ctrl.GetTextWidth("W"));
}

TEST(RichEditCtrl, PasteTakesRtfOrPlainTextButNeverHtml)
{
    CEMCRichEditCtrl ctrl;
    ctrl.SetText("x");
    ctrl.GoToEndDoc();

    CRichText bold;
    bold.SetSelBold(true);
    bold.AppendText("B");
    auto* rtf = new QMimeData; // the clipboard owns it
    rtf->setData("text/rtf", QByteArray::fromStdString(bold.GetTextRTF().str()));
    rtf->setHtml("<b>html</b>");
    QApplication::clipboard()->setMimeData(rtf);
    // The RTF form is read instead of the HTML form, so the bold B is inserted, not "html".
    ctrl.paste();
    EXPECT_EQ(ctrl.toPlainText(), "xB");

    auto* html = new QMimeData;
    html->setHtml("<img src='file:///etc/passwd'><b>html</b>");
    html->setText("plain");
    QApplication::clipboard()->setMimeData(html);
    // When HTML and plain text are both offered, only the plain text is read; nothing of the HTML,
    // image reference included, enters the document.
    ctrl.paste();
    EXPECT_EQ(ctrl.toPlainText(), "xBplain");

    auto* only = new QMimeData;
    only->setHtml("<b>only html</b>");
    QApplication::clipboard()->setMimeData(only);
    // With HTML alone there is nothing the control reads, so canPaste is false and paste changes
    // nothing.
    EXPECT_FALSE(ctrl.canPaste());
    ctrl.paste();
    EXPECT_EQ(ctrl.toPlainText(), "xBplain");
}

TEST(RichEditCtrl, CopyOffersRtfAndText)
{
    CEMCRichEditCtrl ctrl;
    ctrl.SetText("copied");
    ctrl.SelectAll();
    // Copy must put RTF and plain text on the clipboard, and no HTML.
    ctrl.copy();
    const QMimeData* data = QApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(data->data("text/rtf").startsWith("{\\rtf1"));
    EXPECT_EQ(data->text(), "copied");
    EXPECT_FALSE(data->hasHtml());
}

TEST(RichEditCtrl, QtTextMeasureGivesTwips)
{
    CQtTextMeasure measure;
    CCharFormat format;
    format.sFaceName = "DejaVu Sans";
    format.nHeight = 200;
    // Widths come back in twips, so one M lies between 100 and 250. Four Ms measure four times one
    // within rounding, doubling the height doubles the width, and empty text measures 0.
    const int one = measure.nGetTextWidth("M", format);
    EXPECT_GT(one, 100);
    EXPECT_LT(one, 250);
    EXPECT_NEAR(measure.nGetTextWidth("MMMM", format), 4 * one, 4);
    format.nHeight = 400;
    EXPECT_NEAR(measure.nGetTextWidth("M", format), 2 * one, 2);
    EXPECT_EQ(measure.nGetTextWidth("", format), 0);
}

TEST(RichEditCtrl, PrintToPdfWithOneInchMargins)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    CEMCRichEditCtrl ctrl;
    // 120 lines are more than one Letter page holds inside one-inch margins, so the output has at
    // least two pages.
    for (int k = 0; k < 120; ++k)
        ctrl.AppendText(CString::Formatted("Line %d\r\n", k));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("out.pdf"));
    printer.setPageSize(QPageSize(QPageSize::Letter));
    // Full-page mode puts the printer's origin at the paper's corner, so the margins in the stream
    // are measured from the paper's edge.
    printer.setFullPage(true);
    // The checks below are in dots of 1/1200 inch, so the printer must print at that resolution.
    ASSERT_EQ(printer.resolution(), 1200);
    ASSERT_TRUE(ctrl.bPrintOn(printer));

    const std::string pdf = readFile(dir.filePath("out.pdf").toStdString());
    EXPECT_EQ(pdf.substr(0, 5), "%PDF-");
    const std::vector<std::string> pages = pdfPageContents(pdf);
    ASSERT_GE(pages.size(), 2u) << "120 lines take more than one page";
    for (const std::string& page : pages)
    {
        // Letter is 10200 by 13200 dots of 1/1200 inch: every page's text is
        // clipped to one inch in from each edge.
        EXPECT_NE(page.find("1200 1200 m\n9000 1200 l\n9000 12000 l\n1200 12000 l"),
                  std::string::npos);
    }
    // The first line starts one inch in from the left and the top.
    EXPECT_NE(pages[0].find("1 0 0 1 1200 1200 cm"), std::string::npos);
}

// The control's print dialog offers no print to a file, which the toolkit
// would write unchecked.
TEST(RichEditCtrl, PrintDialogOffersNoFile)
{
    class CAskingCtrl : public CEMCRichEditCtrl
    {
    public:
        bool m_bAsked = false;
        bool m_bOffersFile = true;

    protected:
        // Records whether the dialog allows printing to a file and returns false, as a cancelled
        // dialog does, so Print returns false and nothing is printed.
        bool bRunPrintDialog(QPrintDialog& dialog) override
        {
            m_bAsked = true;
            m_bOffersFile = dialog.testOption(QAbstractPrintDialog::PrintToFile);
            return false;
        }
    };
    const PrintMachine machine(true);
    CAskingCtrl ctrl;
    ctrl.setPlainText("printed");
    EXPECT_FALSE(ctrl.Print(true));
    EXPECT_TRUE(ctrl.m_bAsked);
    EXPECT_FALSE(ctrl.m_bOffersFile);
}
