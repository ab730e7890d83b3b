/*
 * Checks the rich-text view: how it is created as a child control, saving to an RTF file, and
 * printing through its print dialog to a PDF that is read back with the PDF helpers. It also
 * covers the format commands with their checked states and the character-format exchange with a
 * format bar. CPdfView overrides the dialog so printing runs without a user, writing to the file
 * named in m_sPdf and accepting or cancelling as m_bAccept says.
 */
#include "widgery/ui/EMCRichEditView.h"

#include "PdfFile.h"
#include "richtext/RichText.h"
#include "testsupport/PrintMachine.h"
#include "testsupport/QtTestSupport.h"
#include "widgery/ui/WindowStyles.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QPrintDialog>
#include <QPrinter>
#include <QTemporaryDir>

namespace
{
// Prints to a PDF file instead of showing the print dialog, and notes the
// page range the dialog offered.
class CPdfView : public CEMCRichEditView
{
public:
    using CEMCRichEditView::CEMCRichEditView;
    QString m_sPdf;
    int m_nMaxPage = 0;
    bool m_bAccept = true;
    bool m_bOffersFile = true;

protected:
    // Notes the page range and the file option the view set on the dialog, then sends the
    // printer's output to the PDF file before the view prints. The return value of m_bAccept acts
    // as the user's OK or Cancel.
    bool bRunPrintDialog(QPrintDialog& dialog) override
    {
        m_nMaxPage = dialog.maxPage();
        m_bOffersFile = dialog.testOption(QAbstractPrintDialog::PrintToFile);
        dialog.printer()->setOutputFormat(QPrinter::PdfFormat);
        dialog.printer()->setOutputFileName(m_sPdf);
        return m_bAccept;
    }
};

// Gives an empty array when the file cannot be opened, so a missing file fails the checks that
// follow.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

TEST(RichEditView, CreatedAsAVisibleChildWithItsControlId)
{
    QWidget dialog;
    // A view made with a parent and a rectangle is visible and keeps the rectangle as its
    // geometry. It is found in the dialog under control id 4000, and Tab types into it rather than
    // moving the focus.
    auto* view = new CEMCRichEditView(&dialog, QRect(10, 20, 300, 200));
    EXPECT_EQ(ui_test::pFindControl<CEMCRichEditView>(&dialog, 4000), view);
    EXPECT_EQ(view->geometry(), QRect(10, 20, 300, 200));
    EXPECT_FALSE(view->isHidden());
    EXPECT_FALSE(view->tabChangesFocus());

    // Given only WS_CHILD, the view is created hidden and without a frame.
    auto* hidden = new CEMCRichEditView(WS_CHILD, &dialog, QRect(0, 0, 50, 50));
    EXPECT_TRUE(hidden->isHidden());
    EXPECT_EQ(hidden->frameStyle(), int(QFrame::NoFrame));
}

TEST(RichEditView, SaveWritesRtfAndFailsInAMissingFolder)
{
    QTemporaryDir dir;
    CEMCRichEditView view;
    view.SetText("saved text");
    const QString path = dir.filePath("report.rtf");
    ASSERT_TRUE(view.Save(CString(path.toStdString())));
    const QByteArray bytes = readAll(path);
    EXPECT_TRUE(bytes.startsWith("{\\rtf1"));
    CRichText back;
    ASSERT_TRUE(back.SetTextRTF(CString(bytes.toStdString())));
    EXPECT_EQ(back.sGetPlainText(), "saved text");

    // Save creates no folders, so a path into a missing folder fails.
    EXPECT_FALSE(view.Save(CString(dir.filePath("missing/report.rtf").toStdString())));
}

TEST(RichEditView, PrintOffersPagesUpTo4095OnItsPaperInTwips)
{
    const PrintMachine machine(true);
    QTemporaryDir dir;
    CPdfView view;
    view.SetText("printed");
    view.m_sPdf = dir.filePath("view.pdf");
    // The view's paper size is in twips, twenty to the point, which the PDF's media box must show.
    view.m_sizePaper = QSize(10000, 14000); // 500 by 700 points
    ASSERT_TRUE(view.Print());
    // The dialog's last page is 4095 even though this one short line prints only one page.
    EXPECT_EQ(view.m_nMaxPage, 4095);
    // No print to a file the toolkit would write unchecked.
    EXPECT_FALSE(view.m_bOffersFile);
    const QByteArray pdf = readAll(view.m_sPdf);
    EXPECT_TRUE(pdf.startsWith("%PDF-"));
    EXPECT_TRUE(pdf.contains("/MediaBox [0 0 500.000000 700.000000]"));
    // Margins of 1800 and 1440 twips are 1500 and 1200 dots of 1/1200 inch.
    const std::vector<std::string> pages = pdfPageContents(pdf.toStdString());
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_NE(pages[0].find("1 0 0 1 1500 1200 cm"), std::string::npos);

    // A cancelled dialog makes Print fail, and no file is written.
    view.m_bAccept = false;
    view.m_sPdf = dir.filePath("cancelled.pdf");
    EXPECT_FALSE(view.Print());
    EXPECT_FALSE(QFile::exists(view.m_sPdf));
}

TEST(RichEditView, FormatCommandsAndTheirStates)
{
    CEMCRichEditView view;
    view.SetText("abc");
    view.SelectAll();
    struct Case
    {
        UINT command;
        std::function<bool()> state;
    };
    const Case cases[] = {
        {32908, [&] { return view.SelIsBold(); }},
        {32909, [&] { return view.SelIsItalic(); }},
        {32910, [&] { return view.SelIsUnderlined(); }},
        {32915, [&] { return view.ParaIsBulleted(); }},
    };
    for (const Case& c : cases)
    {
        // Each command is sent twice: the first turns its state on and the second turns it off.
        // The idle update must report the same state as the view's own query.
        for (bool expected : {true, false})
        {
            // WM_COMMAND answers 1 for a command the view handles.
            EXPECT_EQ(view.SendMessage(WM_COMMAND, c.command), 1);
            EXPECT_EQ(c.state(), expected) << c.command;
            CCmdUI ui{c.command};
            EXPECT_EQ(view.SendMessage(WM_IDLEUPDATECMDUI, 0, reinterpret_cast<LPARAM>(&ui)), 1);
            EXPECT_EQ(ui.bChecked, expected) << c.command;
        }
    }
    const std::pair<UINT, std::function<bool()>> alignments[] = {
        {32913, [&] { return view.ParaIsCentered(); }},
        {32914, [&] { return view.ParaIsRight(); }},
        {32912, [&] { return view.ParaIsLeft(); }},
    };
    // Centre, right and left come in turn, so each command changes the alignment that the one
    // before it left.
    for (const auto& [command, state] : alignments)
    {
        view.SendMessage(WM_COMMAND, command);
        EXPECT_TRUE(state()) << command;
    }
    // An id the view does not know answers 0 to the idle update.
    CCmdUI unknown{40000};
    EXPECT_EQ(view.SendMessage(WM_IDLEUPDATECMDUI, 0, reinterpret_cast<LPARAM>(&unknown)), 0);
}

TEST(RichEditView, ExchangesTheCharacterFormatWithItsFormatBar)
{
    CEMCRichEditView view;
    view.SetText("text");
    view.SelectAll();
    CHARHDR set;
    set.hdr.idFrom = 188;
    set.hdr.code = static_cast<int>(WM_SET_CHARFORMAT);
    set.cf.dwMask = CFM_SIZE;
    set.cf.yHeight = 240;
    // Only the size is marked; 240 twentieths of a point set the selection to 12 points.
    view.SendMessage(WM_SET_CHARFORMAT, 188, reinterpret_cast<LPARAM>(&set));
    EXPECT_EQ(view.GetSelFontSize(), 12);

    CHARHDR get;
    // The view fills the header with the selection's size and face and marks the size member.
    view.SendMessage(WM_GET_CHARFORMAT, 188, reinterpret_cast<LPARAM>(&get));
    EXPECT_TRUE(get.cf.dwMask & CFM_SIZE);
    EXPECT_EQ(get.cf.yHeight, 240);
    EXPECT_EQ(get.cf.szFaceName, view.GetSelFontName());
}
