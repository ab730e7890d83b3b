// The setup summary window and the setup display on the default test, and
// the capture helper's rich text, file, print and clipboard behaviour.

#include "vistal/ui/common/HiddenDlg.h"
#include "vistal/ui/common/RichTextBox.h"
#include "vistal/ui/setup/SetupPreviewWnd.h"
#include "vistal/ui/setup/SetupSummary.h"
#include "vistal/ui/setup/ShowSetupView.h"

#include "lexicon/Lexicon.h"
#include "ordovan/Session.h"
#include "richtext/RichText.h"
#include "testsupport/FakeApplication.h"
#include "testsupport/QtTestSupport.h"
#include "testsupport/TempFolder.h"
#include "vistal/DefaultTrees.h"
#include "widgery/ui/EMCRichEditView.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QGroupBox>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QPrinter>
#include <QPushButton>
#include <QSplitter>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using ui_test::pFindControl;

namespace
{
// The paragraphs of a control's text.
std::vector<std::string> Lines(const CEMCRichEditCtrl& control)
{
    // Reads the control's RTF back through CRichText and joins the texts of each paragraph's runs,
    // so a paragraph split into runs "Description: " and "Radiated run" still yields the one line
    // "Description: Radiated run".
    std::vector<std::string> lines;
    for (const CRichParagraph& paragraph :
         [](const CString& rtf)
         {
             CRichText text;
             text.SetTextRTF(rtf);
             return text.GetParagraphs();
         }(control.GetTextRTF()))
    {
        std::string line;
        for (const CRichRun& run : paragraph.runs)
            line += run.sText.str();
        lines.push_back(line);
    }
    return lines;
}

// Whole-line match only: a line that merely contains the searched text does not count.
bool Has(const std::vector<std::string>& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// The default test as the application's current test.
class SetupDisplayTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(LexSetLanguage("ENU")); }

    void SetUp() override
    {
        // A fresh default test per test; the unique_ptr owns it and the application only points at
        // it.
        m_pSession.reset(pCreateDefaultTestSetup());
        m_app.m_pSession = m_pSession.get();
    }
    // The application's pointer is cleared here; the session itself is deleted afterwards with the
    // fixture's members.
    void TearDown() override { m_app.m_pSession = nullptr; }

    CFakeApplication m_app;
    std::unique_ptr<CSession> m_pSession;
};

// A summary made as the main window makes it.
std::unique_ptr<CSetupSummary> MakeSummary()
{
    // The modeless flag is set before Create, as the main window does.
    auto summary = std::make_unique<CSetupSummary>();
    summary->SetModelessFlag(true);
    summary->Create(CSetupSummary::TEMPLATE);
    return summary;
}
} // namespace

TEST_F(SetupDisplayTest, SummaryIsBuiltWhenShownAndNotWhileHidden)
{
    auto summary = MakeSummary();
    EXPECT_EQ(summary->windowTitle(), "Show Summary");
    EXPECT_EQ(pFindControl<QGroupBox>(summary.get(), CSetupSummary::IDC_GROUP)->title(),
              "Setup Summary");
    EXPECT_EQ(pFindControl<QPushButton>(summary.get(), CSetupSummary::IDC_CLOSE)->text(), "Close");
    auto* check = pFindControl<QCheckBox>(summary.get(), CSetupSummary::IDC_SHOW_ALWAYS);
    EXPECT_EQ(check->text(), "Show Always");
    CEMCRichEditCtrl& text = summary->GetTextCtrl();

    // While hidden, Update only marks the summary out of date; the text stays empty.
    summary->Update();
    EXPECT_TRUE(summary->bIsOutOfDate());
    EXPECT_TRUE(text.document()->isEmpty());

    // DisplayWindow builds the text because it is out of date, and clears that mark.
    summary->DisplayWindow();
    EXPECT_TRUE(summary->bIsShowing());
    EXPECT_FALSE(summary->bIsOutOfDate());
    EXPECT_TRUE(Has(Lines(text), "Test Header"));
    EXPECT_TRUE(Has(Lines(text), "Signal Paths"));

    // Shown: a change of the test is there at once.
    m_pSession->SetNotes("Radiated run");
    // While showing, Update rebuilds the text at once.
    summary->Update();
    EXPECT_TRUE(Has(Lines(text), "Description: Radiated run"));

    // Close, the close box, Escape and Enter hide it and keep the tick; the
    // window is never deleted.
    check->setChecked(true);
    // Update must not clear the tick.
    summary->Update();
    EXPECT_TRUE(check->isChecked());
    // Each close path is tried in turn; the unary plus turns every captureless lambda into a plain
    // function pointer, so the braced list has one element type.
    for (auto close :
         {+[](CSetupSummary& s) { s.OnButtonClose(); }, +[](CSetupSummary& s) { s.close(); },
          +[](CSetupSummary& s) { s.reject(); }, +[](CSetupSummary& s) { s.accept(); }})
    {
        summary->DisplayWindow();
        // QPointer turns null if the summary is deleted; flushing the posted DeferredDelete events
        // makes any deleteLater take effect before the check.
        const QPointer<CSetupSummary> alive(summary.get());
        close(*summary);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_FALSE(alive.isNull());
        EXPECT_FALSE(summary->isVisible());
        EXPECT_FALSE(summary->bIsShowing());
        EXPECT_TRUE(summary->bGetCheckShowAlways());
    }
    // Hidden again: the new notes only mark it out of date, so the old text stays until the next
    // DisplayWindow.
    m_pSession->SetNotes("Conducted run");
    summary->Update();
    EXPECT_TRUE(Has(Lines(text), "Description: Radiated run"));
    summary->DisplayWindow();
    EXPECT_TRUE(Has(Lines(text), "Description: Conducted run"));
}

TEST_F(SetupDisplayTest, FirstDisplayAppliesTheStoredPlacement)
{
    struct Case
    {
        unsigned int showCmd;
        bool visible;
    };
    for (const Case& c :
         {Case{WINDOWPLACEMENT::SW_SHOWNORMAL, true}, Case{WINDOWPLACEMENT::SW_HIDE, false}})
    {
        SCOPED_TRACE(c.showCmd);
        auto summary = MakeSummary();
        auto placement = std::make_unique<WINDOWPLACEMENT>();
        placement->showCmd = c.showCmd;
        // After the first display the geometry equals this stored rectangle, even with SW_HIDE,
        // where the summary stays hidden.
        placement->rcNormalPosition = QRect(120, 80, 330, 420);
        summary->SetPosInfo(std::move(placement));
        // With the first-shown flag set, DisplayWindow applies the stored placement and clears the
        // flag.
        summary->SetFirstShown(true);
        summary->DisplayWindow();
        EXPECT_FALSE(summary->bGetFirstShown());
        EXPECT_EQ(summary->isVisible(), c.visible);
        EXPECT_EQ(summary->geometry(), QRect(120, 80, 330, 420));
        // Later displays show it where it is.
        summary->move(200, 100);
        // The second display shows the summary at its moved position, even after a first display
        // with SW_HIDE.
        summary->DisplayWindow();
        EXPECT_TRUE(summary->isVisible());
        EXPECT_EQ(summary->pos(), QPoint(200, 100));
    }
}

TEST_F(SetupDisplayTest, SummaryWithoutTestOrReportKeepsItsText)
{
    auto summary = MakeSummary();
    summary->GetTextCtrl().SetText("before");
    // With no session, DisplayWindow keeps the old text and still clears the out-of-date mark.
    m_app.m_pSession = nullptr;
    summary->DisplayWindow();
    EXPECT_EQ(Lines(summary->GetTextCtrl()), (std::vector<std::string>{"before"}));
    EXPECT_FALSE(summary->bIsOutOfDate());
}

TEST_F(SetupDisplayTest, ShowSetupViewShowsAllSixSectionsOfAnEmptyReport)
{
    CShowSetupView view;
    view.resize(900, 500);
    view.show();
    // Display(nullptr) leaves the document empty; the session shown next fills it.
    view.Display(nullptr);
    EXPECT_TRUE(view.GetRichEditView().document()->isEmpty());
    view.Display(m_pSession.get());
    const std::vector<std::string> lines = Lines(view.GetRichEditView());
    for (const char* heading : {"Test Header", "Limit Lines", "Signal Paths", "Equipment Table",
                                "Sweep Settings", "Measure Settings"})
        EXPECT_TRUE(Has(lines, heading)) << heading;
    EXPECT_TRUE(view.GetRichEditView().isReadOnly());
    // The splitter's first pane has exactly BLANK_PANE_WIDTH.
    EXPECT_EQ(view.GetSplitter().sizes().front(), CShowSetupView::BLANK_PANE_WIDTH);
}

TEST_F(SetupDisplayTest, PreviewIsABlueDiscOnTheDialogBackground)
{
    // The preview is made with the dialog as parent; its centre pixel is blue and its corner shows
    // the dialog's background colour.
    CBaseDialog dialog;
    dialog.SetBackgroundColor(RGB(200, 210, 220));
    auto* preview = new CSetupPreviewWnd(&dialog);
    preview->resize(40, 40);
    const QImage image = preview->grab().toImage();
    EXPECT_EQ(image.pixelColor(20, 20), QColor(0, 0, 255));
    EXPECT_EQ(image.pixelColor(1, 1), QColor(200, 210, 220));
}

TEST(CaptureTest, PictureAndBreaksJoinAsRtfWithoutTheClipboard)
{
    // The clipboard is preset, so the last check proves the capture never wrote to it.
    QApplication::clipboard()->setText("the user's copy");
    auto hidden = std::make_unique<CHiddenDlg>();
    EXPECT_FALSE(hidden->isVisible());
    CRichTextBox& box = hidden->GetRichTextBox();
    EXPECT_EQ(pFindControl<CRichTextBox>(hidden.get(), CHiddenDlg::IDC_RICH_TEXT_BOX), &box);

    QImage graph(120, 60, QImage::Format_RGB32);
    graph.fill(Qt::white);
    QPainter(&graph).fillRect(10, 10, 50, 20, Qt::red);
    box.SetTextRTF("{\\rtf1 List line}");
    // Selection at 0, so the picture and the breaks go in before "List line".
    box.SetSelStart(0);
    // 7200 by 3600 are stored as the picture's nWidth and nHeight, checked after reading back.
    ASSERT_TRUE(box.InsertPicture(graph, 7200, 3600));
    // Two breaks after the picture give three paragraphs: the picture, an empty one and the list
    // line.
    box.PutReturn(2);
    // An empty image and a zero width are both refused.
    EXPECT_FALSE(box.InsertPicture(QImage(), 100, 100));
    EXPECT_FALSE(box.InsertPicture(graph, 0, 100));

    const CString rtf = box.GetTextRTF();
    // An rfind from position 0 that returns 0 is a starts-with test.
    EXPECT_EQ(rtf.str().rfind("{\\rtf1", 0), 0u);
    CRichText read;
    ASSERT_TRUE(read.SetTextRTF(rtf));
    std::vector<const CRichPicture*> pictures;
    for (const CRichParagraph& paragraph : read.GetParagraphs())
        for (const CRichRun& run : paragraph.runs)
            if (run.bIsPicture())
                pictures.push_back(run.pPicture.get());
    ASSERT_EQ(pictures.size(), 1u);
    EXPECT_EQ(pictures[0]->nWidth, 7200);
    EXPECT_EQ(pictures[0]->nHeight, 3600);
    // The picture's PNG is decoded back; (20,20) lies inside the red rectangle from 10 to 59
    // across and 10 to 29 down.
    const QImage back =
        QImage::fromData(pictures[0]->png.data(), static_cast<int>(pictures[0]->png.size()), "PNG");
    EXPECT_EQ(back.size(), graph.size());
    EXPECT_EQ(back.pixelColor(20, 20), QColor(Qt::red));
    EXPECT_EQ(read.GetParagraphs().size(), 3u);
    EXPECT_EQ(read.sGetPlainText().str(), "\xEF\xBF\xBC\r\n\r\nList line");
    EXPECT_EQ(QApplication::clipboard()->text(), "the user's copy");
}

TEST(CaptureTest, SavesAndPrintsTheContent)
{
    TempFolder folder;
    CHiddenDlg hidden;
    CRichTextBox& box = hidden.GetRichTextBox();
    box.SetTextRTF("{\\rtf1 Graph and list}");

    const auto file = folder.Path() / "graph.rtf";
    // The saved file holds exactly what GetTextRTF returns.
    ASSERT_TRUE(box.SaveFile(file.string()));
    EXPECT_EQ(folder.ReadFile("graph.rtf"), box.GetTextRTF().str());
    // SaveFile fails for a missing subfolder rather than creating it.
    EXPECT_FALSE(box.SaveFile((folder.Path() / "missing" / "graph.rtf").string()));

    // Printing goes to a PDF file, checked only by its leading "%PDF".
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const auto pdf = folder.Path() / "graph.pdf";
    printer.setOutputFileName(QString::fromStdString(pdf.string()));
    ASSERT_TRUE(box.bPrintOn(printer));
    EXPECT_EQ(folder.ReadFile("graph.pdf").rfind("%PDF", 0), 0u);
}
