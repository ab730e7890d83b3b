/*
 * Tests the signal list view's capture to RTF and its printing. Each test fills a SnapshotScene
 * with columns and signals and shows it. It then puts a TableMeasure into the view so every text
 * width is a fixed number, captures to RTF, and reads the paragraphs back (text, bold flag, tab
 * stops) to compare them. The print test sends the output to a PDF file through PdfListView, which
 * also records each page's footer text. The fixture sets the ENU lexicon once per suite and a US
 * English default locale per test, and puts the C locale back after each test.
 */
#include "testsupport/SnapshotScene.h"

#include "lexicon/Lexicon.h"
#include "richtext/TableStops.h"
#include "testsupport/QtTestSupport.h"
#include "testsupport/TempFolder.h"
#include "widgery/EMCString.h"
#include "widgery/ui/PrintDestination.h"

#include <gtest/gtest.h>

#include <QLocale>
#include <QPainter>
#include <QPrinter>

#include <map>
#include <regex>

namespace
{
// Widths from a table of texts, every other text a fixed width per character.
class TableMeasure : public ITextMeasure
{
public:
    TableMeasure(std::map<std::string, int> widths, int nPerCharacter)
        : m_widths(std::move(widths)), m_nPerCharacter(nPerCharacter)
    {
    }
    // The exact text is looked up first; any other text is nPerCharacter times its length, so with
    // 10 per character "Peak " is 5 x 10 = 50. The character format is ignored.
    int nGetTextWidth(const CString& text, const CCharFormat&) const override
    {
        const auto it = m_widths.find(text.str());
        return it != m_widths.end() ? it->second : m_nPerCharacter * text.GetLength();
    }

private:
    std::map<std::string, int> m_widths;
    int m_nPerCharacter;
};

// The list view printing into a PDF file.
class PdfListView : public CSignalListView
{
public:
    // Where the print goes; the test sets it before sending the print command.
    std::string m_path;
    // The page descriptions printed, in page order.
    QStringList m_pageTexts;

protected:
    // Stands in for the printer dialog: the destination becomes the file at m_path, and true lets
    // printing go on.
    bool bChoosePrinter(CPrintDestination& destination) override
    {
        destination.UseFile(QString::fromStdString(m_path));
        return true;
    }
    // Each footer text is recorded before the base class draws it, so the PDF itself is unchanged.
    void PrintPageDescription(QPainter& painter, const QRectF& band, const QString& text) override
    {
        m_pageTexts << text;
        CSignalListView::PrintPageDescription(painter, band, text);
    }
};

class SignalListCaptureTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(LexSetLanguage("ENU")); }
    // Captured numbers such as "100.000" follow the default locale, so each test pins it to US
    // English and TearDown restores C for whatever runs next.
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }

    // A new measure is installed before every capture so widths from an earlier call don't carry
    // over; ReadBack parses the RTF into paragraphs.
    std::vector<ReadParagraph> Capture(int nPerCharacter, std::map<std::string, int> widths = {})
    {
        m_scene.View().SetCaptureMeasure(
            std::make_shared<TableMeasure>(std::move(widths), nPerCharacter));
        CString rtf;
        m_scene.View().Capture(rtf);
        return ReadBack(rtf);
    }
    // The paragraphs that head a block (the ones naming the first column).
    static std::vector<ReadParagraph> Headers(const std::vector<ReadParagraph>& paragraphs)
    {
        // A header is a bold paragraph whose text starts with "Frequency " (rfind at 0 is a prefix
        // test); each block of columns has one.
        std::vector<ReadParagraph> headers;
        for (const ReadParagraph& p : paragraphs)
            if (p.bBold && p.text.rfind("Frequency ", 0) == 0)
                headers.push_back(p);
        return headers;
    }

    SnapshotScene m_scene;
};

TEST_F(SignalListCaptureTest, BlockHasBoldNamesAndUnitsThenRowsWithCumulativeTabStops)
{
    m_scene.SetColumns({COL_FREQUENCY, COL_PEAK, COL_COMMENT});
    m_scene.Add(100e6, -40.0f, "first");
    m_scene.Add(200e6, -50.0f, "second");
    m_scene.Show();
    // The capture sets its own separator and gives the caller's back.
    const CEMCString::SeparatorScope semicolon(';');
    const std::vector<ReadParagraph> p = Capture(10);
    // The separator set by the scope is still in place after Capture returns.
    EXPECT_EQ(CEMCString::GetSeparator(), ';');

    // The seven paragraphs checked below must be there; any further ones are checked to be empty
    // after the loop.
    ASSERT_GE(p.size(), 7u);
    const struct
    {
        const char* text;
        bool bBold;
    } expected[] = {{"Frequency \tPeak \tComment\t", true},
                    {"MHz\tdBuV\t\t", true},
                    {"", false},
                    {"100.000\t67.0\tfirst\t", false},
                    {"200.000\t57.0\tsecond\t", false},
                    {"", false},
                    {"", false}};
    for (size_t i = 0; i < std::size(expected); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(p[i].text, expected[i].text);
        // Empty paragraphs are not checked for bold.
        if (!p[i].text.empty())
        {
            EXPECT_EQ(p[i].bBold, expected[i].bBold);
        }
        // Widest text plus the gap: "Frequency " 100, "Peak " 50, "Comment" 70.
        constexpr int gap = table_stops::COLUMN_GAP;
        // Each stop adds the previous column's width plus one gap: 100 + gap, then 100 + 50 + 2
        // gaps = 150 + 2 gap, then 150 + 70 + 3 gaps = 220 + 3 gap. Every paragraph of the block,
        // empty ones too, carries the same three stops.
        EXPECT_EQ(p[i].stops, (std::vector<int>{100 + gap, 150 + 2 * gap, 220 + 3 * gap}));
    }
    for (size_t i = std::size(expected); i < p.size(); ++i)
        EXPECT_EQ(p[i].text, "");
}

TEST_F(SignalListCaptureTest, BlocksEndAtTheBlockWidthAndAtThirtyTwoTabStops)
{
    m_scene.Add(100e6, -40.0f, "first");
    struct Case
    {
        int nWidthAfterFirst; // sum of the columns after the first, in twips
        size_t nBlocks;
    };
    // With every other text 0 wide, Peak is one gap wide and Comment is (w - 2 gap) + gap, so the
    // columns after Frequency add up to exactly w. 7000 fits one block; 7001 moves Comment into a
    // second block, whose header starts with Frequency again.
    for (const Case& c : {Case{7000, 1}, Case{7001, 2}})
    {
        SCOPED_TRACE(c.nWidthAfterFirst);
        m_scene.SetColumns({COL_FREQUENCY, COL_PEAK, COL_COMMENT});
        m_scene.Show();
        // Every text 0 wide: columns of the gap alone, the comment's header
        // makes up the rest.
        const std::vector<ReadParagraph> headers =
            Headers(Capture(0, {{"Comment", c.nWidthAfterFirst - 2 * table_stops::COLUMN_GAP}}));
        ASSERT_EQ(headers.size(), c.nBlocks);
        EXPECT_EQ(headers.back().text,
                  c.nBlocks == 1 ? "Frequency \tPeak \tComment\t" : "Frequency \tComment\t");
    }

    // 38 narrow columns: the first block holds 32 tab stops, the rest follow.
    std::vector<int> columns;
    // Columns 0 to 37, all in one view.
    for (int k = 0; k < 38; ++k)
        columns.push_back(k);
    // User columns need a limit definition to get a header, here "U" plus the column number.
    for (int k = COL_USER_FIRST; k < 38; ++k)
        m_scene.DefineLimitColumn(k, ("U" + std::to_string(k)).c_str(), DETECTOR_PEAK);
    m_scene.SetColumns(columns);
    m_scene.Show();
    const std::vector<ReadParagraph> headers = Headers(Capture(0));
    ASSERT_EQ(headers.size(), 2u);
    // The first block holds Frequency and 31 others (32 stops). The second repeats Frequency and
    // holds the remaining 37 - 31 = 6 (7 stops).
    EXPECT_EQ(headers[0].stops.size(), 32u);
    EXPECT_EQ(headers[1].stops.size(), 38u - 31u);
    std::string names;
    for (const ReadParagraph& h : headers)
        names += h.text.substr(std::string("Frequency \t").size());
    EXPECT_EQ(std::count(names.begin(), names.end(), '\t'), 37);
    // Names from both blocks, built-in and user-defined, are spot-checked.
    for (const char* name : {"Freq Uncert ", "Polarity", "U23", "U37"})
        EXPECT_NE(names.find(std::string(name) + "\t"), std::string::npos) << name;
}

TEST_F(SignalListCaptureTest, CellsAreReformattedByColumnAndDeltaLeavesTheCaptureHeader)
{
    // One user column with a quasi-peak limit; its grid header is "Delta QP".
    m_scene.DefineLimitColumn(COL_USER_FIRST, "Delta QP", DETECTOR_QUASI_PEAK);
    CSignal* signal = m_scene.Add(100e6, -40.0f);
    signal->SetQPAmp(-45.0f);
    signal->SetRBW(120000.0f);
    struct Case
    {
        int nAmpUnit;
        const char* row; // frequency, peak, RBW, QP margin
    };
    // Only the peak cell depends on the amplitude unit; the frequency, the RBW of 120000 shown as
    // 120, and the QP margin read the same in both cases.
    for (const Case& c :
         {Case{AMP_DBUV, "100.000\t67.0\t120\t22.0\t"}, Case{48, "100.000\t2.236\t120\t22.0\t"}})
    {
        SCOPED_TRACE(c.nAmpUnit);
        m_scene.SetColumns({COL_FREQUENCY, COL_PEAK, COL_RBW, COL_USER_FIRST});
        m_scene.Settings().m_nAmpUnit = c.nAmpUnit;
        m_scene.Show();
        const std::vector<ReadParagraph> p = Capture(10);
        ASSERT_GE(p.size(), 4u);
        // The capture heads the user column "QP" alone, while the grid's own header keeps its
        // "Delta QP" prefix.
        EXPECT_EQ(p[0].text, "Frequency \tPeak \tRBW \tQP\t");
        EXPECT_EQ(p[3].text, c.row);
        EXPECT_EQ(m_scene.View().Grid().GetHeader(4).toStdString().rfind("Delta QP", 0), 0u);
    }
}

TEST_F(SignalListCaptureTest, CaptureClearsTheSelectionAndAFailureLeavesNothing)
{
    m_scene.Add(100e6, -40.0f);
    m_scene.Add(200e6, -40.0f);
    m_scene.Show();
    m_scene.View().selectRow(0);
    ASSERT_FALSE(m_scene.View().GetSelectedRows().empty());
    // Seeding the out parameter shows whether Capture overwrites it rather than appending.
    CString rtf = "stale";
    m_scene.View().Capture(rtf);
    EXPECT_EQ(rtf.str().rfind("{\\rtf1", 0), 0u);
    // After a capture the row selected before is no longer selected.
    EXPECT_TRUE(m_scene.View().GetSelectedRows().empty());

    // Without the test's list settings the capture fails: no stale text.
    m_scene.App().m_pSession = nullptr;
    rtf = "stale";
    m_scene.View().Capture(rtf);
    // A failed capture empties the string instead of leaving the old text.
    EXPECT_EQ(rtf, "");
}

TEST_F(SignalListCaptureTest, PrintHasRowRangesTimesColumnRangesPages)
{
    TempFolder folder;
    PdfListView view;
    view.resize(900, 300);
    // The application's list view points at the PDF view for this test; the end of the test points
    // it back.
    m_scene.App().m_pListView = &view;
    // 120 signals from 30 MHz to 149 MHz in 1 MHz steps, with peaks cycling through -40 to -46,
    // which is more rows than one page holds.
    for (int i = 0; i < 120; ++i)
        m_scene.Add(30e6 + i * 1e6, -40.0f - static_cast<float>(i % 7));
    view.AttachTest(&m_scene.Test());
    view.m_path = (folder.Path() / "list.pdf").string();

    // The view's print command prints without a dialog.
    ASSERT_TRUE(view.bOnCommand(CSignalListView::ID_PRINT_LIST));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    // Row ranges are 1-based and inclusive: the first starts at 1 and the last ends at 120. A
    // single column range means all columns fit the printable width.
    const CSignalListView::PRINT_PAGES pages = view.GetPrintPages(printer);
    EXPECT_GT(pages.rows.size(), 1u);
    EXPECT_EQ(pages.rows.front().first, 1u);
    EXPECT_EQ(pages.rows.back().second, 120u);
    EXPECT_EQ(pages.cols.size(), 1u); // scaled to the printable width
    const std::string pdf = folder.ReadFile("list.pdf");
    // Matches page objects; the character after "Page" may not be "s", so the /Pages tree nodes
    // are not counted.
    const std::regex page(R"(/Type\s*/Page[^s])");
    const auto count =
        std::distance(std::sregex_iterator(pdf.begin(), pdf.end(), page), std::sregex_iterator());
    // The PDF has as many pages as row ranges times column ranges.
    EXPECT_EQ(static_cast<size_t>(count), pages.nGetCount());
    // Every page carries its number and the page count at its foot.
    QStringList expected;
    for (size_t i = 1; i <= pages.nGetCount(); ++i)
        expected << QStringLiteral("Page %1 / %2").arg(i).arg(pages.nGetCount());
    EXPECT_EQ(view.m_pageTexts, expected);
    // The scene's own view goes back in before the local PdfListView is destroyed, so the
    // application is not left pointing at a destroyed view.
    m_scene.App().m_pListView = &m_scene.View();
}
} // namespace
