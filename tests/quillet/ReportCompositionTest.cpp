// The composition of the report document and of the documents built from
// the same pieces, on a prepared test.

#include "ReportFixture.h"

#include "platform/AtomicFile.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

using report_test::Lines;
using report_test::Read;
using Strings = std::vector<std::string>;

namespace
{
// Uses the locale's short date form from %x, so the expected lines match the report under any
// locale.
std::string Date(int year, int month, int day)
{
    return COleDateTime(year, month, day, 0, 0, 0).Format("%x").str();
}

// A date and time as the report writes them.
std::string DateTime(int year, int month, int day, int hour, int minute)
{
    return COleDateTime(year, month, day, hour, minute, 0).Format("%x %X").str();
}

// The words of a text (blank-separated, tabs and line ends included).
Strings Words(const std::string& text)
{
    // Splitting on whitespace lets the external conversion be compared without regard to tabs,
    // line ends or blank lines.
    std::istringstream in(text);
    return Strings(std::istream_iterator<std::string>(in), std::istream_iterator<std::string>());
}

// Reads the whole file in binary mode, so its bytes compare exactly with the composed RTF string.
std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
} // namespace

class ReportCompositionTest : public ReportFixture
{
protected:
    // The header lines in the order the report writes them, taken from the fixture's session
    // fields.
    const Strings TEST_HEADER = {"Description: Conducted and radiated emissions",
                                 "Setup Name: Bench setup",
                                 "Customer Name: Acme",
                                 "Project Number: P-17",
                                 "Operator Name: Kim",
                                 "EUT Name: Power supply",
                                 "Date Created: " + Date(2026, 12, 1),
                                 "Date Modified: " + Date(2026, 12, 2)};
    // The table heading is a single paragraph whose columns are separated by tabs.
    const std::string TABLE_HEADING = "Device\tModel\tSerial Number\tLast Cal Date\tCal Due Date";
    const std::string CABLE_ROW =
        "Cable 1\tRG-214\tSN-0042\t" + Date(2026, 3, 1) + "\t" + Date(2027, 3, 1);
    // Calibrated at 9:30, due at midnight.
    const std::string DATES = DateTime(2026, 6, 15, 9, 30) + "\t" + Date(2027, 6, 15);
    // The model and serial number are empty for the antenna and the LISN, which leaves three tabs
    // between the name and the dates.
    const std::string ANTENNA_ROW = "Bilog\t\t\t" + DATES;
    // The LISN is listed in Path 1's table even though its link is disabled.
    const std::string LISN_ROW = "LISN 1\t\t\t" + DATES;
};

TEST_F(ReportCompositionTest, TitleOnlyGivesTheCentredBoldTitleAndTwoEmptyParagraphs)
{
    // With an empty item list the document holds only the title and the paragraphs that follow it.
    CReportProcess* report = AddReport({});
    report->SetReportTitle("T");
    report->CollectAllReport();

    const CRichText document = Read(report->sGetAllReport());
    EXPECT_EQ(Lines(document), (Strings{"T", "", "", ""}));
    const CRichParagraph& title = document.GetParagraphs().front();
    EXPECT_EQ(title.format.eAlignment, ALIGN_CENTER);
    ASSERT_EQ(title.runs.size(), 1u);
    EXPECT_TRUE(title.runs[0].format.bBold);
    // Heights are in twentieths of a point, so 14 * 20 is a 14-point title.
    EXPECT_EQ(title.runs[0].format.nHeight, 14 * 20);
}

// The whole report of the prepared test, written to a file and read back.
TEST_F(ReportCompositionTest, PreparedTestReportIsWrittenAsRichTextFile)
{
    // The titles become the item headings in the given order, and each record chooses which piece
    // is composed under its heading.
    CReportProcess* report = AddReport({{"Test Header", Item(REPORT_TEST_HEADER)},
                                        {"Equipment", Item(REPORT_EQUIPMENT_TABLE)},
                                        {"Limit Lines", Item(REPORT_LIMIT_LINES)},
                                        {"Cable 1 corrections", CorrectionItem(m_pCable)},
                                        {"Scan 1", Item(REPORT_SNAPSHOT)},
                                        {"Sweep", Item(REPORT_SWEEP_SETTINGS)},
                                        {"Measure", Item(REPORT_MEASURE_SETTINGS)},
                                        {"Graph", Item(REPORT_GRAPH)},
                                        {"List", Item(REPORT_SIGNAL_LIST)},
                                        {"Paths", Item(REPORT_PATHS_AND_DEVICES)}});
    report->SetReportTitle("Emission Report");
    // Descriptions are matched to items by title and written under the heading. An item without
    // one gets a blank paragraph there instead.
    report->SetItemDescriptions({"Scan 1", "Graph"}, {"Peak scan, 150 kHz to 30 MHz", "Final"});
    TempFolder folder;
    const std::filesystem::path file = folder.Path() / "report.rtf";
    // With the file target, bStartReport saves exactly the RTF that sGetAllReport returns, which
    // the byte comparison below checks.
    report->SetReportTarget(CReportProcess::REPORT_TO_FILE);
    report->SetFileName(file.string().c_str());

    ASSERT_TRUE(report->bStartReport());
    // A successful write shows no message box.
    EXPECT_TRUE(m_messages.GetShown().empty());
    const std::string bytes = ReadFile(file);
    EXPECT_EQ(bytes, report->sGetAllReport().str());

    const CRichText document = Read(CString(bytes));
    const Strings lines = Lines(document);
    Strings expected = {"Emission Report", "", "", "Test Header", ""};
    expected.insert(expected.end(), TEST_HEADER.begin(), TEST_HEADER.end());
    // Path 2 has no devices, so its table is only the heading followed by blank paragraphs.
    const Strings rest = {"",
                          "", // after the test header
                          "Equipment",
                          "",
                          "Path 1",
                          TABLE_HEADING,
                          "",
                          CABLE_ROW,
                          ANTENNA_ROW,
                          LISN_ROW,
                          "",
                          "",
                          "Path 2",
                          TABLE_HEADING,
                          "",
                          "",
                          "",
                          "",
                          "",
                          "Limit Lines",
                          "",
                          "Class B QP",
                          "Class B AV",
                          "",
                          "",
                          "",
                          "Cable 1 corrections",
                          ""};
    expected.insert(expected.end(), rest.begin(), rest.end());
    // The run must start at the first line, so nothing may come before the title.
    auto at = std::search(lines.begin(), lines.end(), expected.begin(), expected.end());
    ASSERT_EQ(at, lines.begin()) << ::testing::PrintToString(lines);

    // The later items: each heading, its description, its content.
    const Strings later[] = {
        {"Scan 1", "Peak scan, 150 kHz to 30 MHz", "", "Snapshot of the scan", "<picture>"},
        {"Sweep", "", "Trace Name: Scan", "Use CISPR 16 Settings: Yes"},
        {"Number of Sweeps: 3"},
        {"Measure", "", "Measure From List: Measure all displayed signals"},
        {"Graph", "Final", "", "Graph view", "", "List"},
        {"List", "", "List view", "", "Paths"},
        {"Paths", "", "Path 1", "\tCable : Cable 1", "\tAntenna : Bilog", "", "Path 2", "", ""}};
    // Each later part must appear as a consecutive run, though not at a fixed position. The Graph
    // and List content is the one-line document that the fixture's main window sends back.
    for (const Strings& part : later)
        EXPECT_NE(std::search(lines.begin(), lines.end(), part.begin(), part.end()), lines.end())
            << part.front();

    // The formats: the title, an item heading, the equipment table's tab stops.
    const std::vector<CRichParagraph>& paragraphs = document.GetParagraphs();
    EXPECT_EQ(paragraphs[0].format.eAlignment, ALIGN_CENTER);
    // Paragraph 3 is the first item heading, after the title and two blank paragraphs. It is
    // written bold at 12 points.
    EXPECT_EQ(paragraphs[3].runs.at(0).format.nHeight, 12 * 20);
    EXPECT_TRUE(paragraphs[3].runs.at(0).format.bBold);
    // The first match is Path 1's table heading. Its index in lines is also its paragraph index,
    // because Lines makes one string per paragraph.
    const auto table = std::find(lines.begin(), lines.end(), TABLE_HEADING) - lines.begin();
    const std::vector<int>& stops = paragraphs[table].format.tabStops;
    // One tab stop per column, in increasing order.
    ASSERT_EQ(stops.size(), 5u);
    EXPECT_TRUE(std::is_sorted(stops.begin(), stops.end()));
    EXPECT_TRUE(paragraphs[table].runs.at(0).format.bBold);

    // A reader of another make sees the same words, where one is installed.
    if (std::system("command -v soffice >/dev/null 2>&1") != 0)
    {
        // Without soffice, the cross-check ends the test early with a message in the gtest skip
        // style instead of failing.
        std::printf("[ SKIPPED  ] LibreOffice check: soffice is not installed\n");
        return;
    }
    // The conversion runs in the temporary folder, so report.txt is written next to report.rtf.
    const std::string command = "cd '" + folder.Path().string() +
                                "' && soffice --headless --convert-to txt:Text report.rtf "
                                ">/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::string text;
    // Pictures have no text in the conversion, so the placeholder lines become empty before the
    // words are compared.
    for (const std::string& line : lines)
        text += (line == "<picture>" ? "" : line) + "\n";
    std::string converted = ReadFile(folder.Path() / "report.txt");
    // A leading UTF-8 byte-order mark would otherwise be attached to the first word.
    if (converted.rfind("\xEF\xBB\xBF", 0) == 0) // a byte-order mark
        converted.erase(0, 3);
    EXPECT_EQ(Words(converted), Words(text));
}

TEST_F(ReportCompositionTest, EquipmentTableOfAnInteractiveReportShowsTheActivePathOnly)
{
    CReportProcess* report = AddReport({});
    struct Case
    {
        bool interactive;
        Strings lines;
    };
    // An interactive report shows only Path 1's table, with no name line. Otherwise each path gets
    // a name line and then its table, including the empty Path 2.
    const Case cases[] = {
        {true, {TABLE_HEADING, "", CABLE_ROW, ANTENNA_ROW, LISN_ROW, ""}},
        {false,
         {"Path 1", TABLE_HEADING, "", CABLE_ROW, ANTENNA_ROW, LISN_ROW, "", "", "Path 2",
          TABLE_HEADING, "", "", "", ""}},
    };
    for (const Case& c : cases)
    {
        report->SetInteractive(c.interactive);
        report->SetSession(m_pSession.get());
        EXPECT_EQ(Lines(report->sGetEquipmentTableReport()), c.lines) << c.interactive;
    }
    // The path names are bold.
    report->SetInteractive(false);
    // In the non-interactive table, paragraph 0 is the Path 1 name line.
    EXPECT_TRUE(Read(report->sGetEquipmentTableReport()).GetParagraphs()[0].runs[0].format.bBold);
}

TEST_F(ReportCompositionTest, CorrectionTablesOfTheCorrectedDeviceKindsOnly)
{
    CReportProcess* report = AddReport({});
    // The device belongs to no library folder. owner deletes it when the test ends.
    CDevice* unknown = new CDevice; // in no library
    unknown->SetName("Elsewhere");
    unknown->SetType(CDevice::TYPE_CABLE);
    std::unique_ptr<CDevice> owner(unknown);
    struct Case
    {
        const char* what;
        CReportInfo* info;
        bool content;
    };
    // Only cables and LISNs yield a correction table. The antenna has a correction point but still
    // gives an empty piece.
    const Case cases[] = {
        {"cable", CorrectionItem(m_pCable), true},
        {"LISN", CorrectionItem(m_pLisn), true},
        {"antenna", CorrectionItem(m_pAntenna), false},
        {"device not in the library", CorrectionItem(unknown), false},
        {"no element info", Item(REPORT_CORRECTION_TABLE), false},
    };
    for (const Case& c : cases)
    {
        // The test owns each record and deletes it after its case.
        std::unique_ptr<CReportInfo> info(c.info);
        const CString piece = report->sGetCorrectionReport("Corrections", *info);
        EXPECT_EQ(Read(piece).bIsEmpty(), !c.content) << c.what;
    }
    std::unique_ptr<CReportInfo> cable(CorrectionItem(m_pCable));
    // For a cable, the piece is exactly the cable correction table's own report.
    EXPECT_EQ(report->sGetCorrectionReport("Corrections", *cable),
              m_pCable->pGetAmpCorrection()->sGetReport(0));
}

TEST_F(ReportCompositionTest, EmptyTestGivesEmptyPieces)
{
    // Clearing the application's session means the pieces can only come from the empty session set
    // on the report.
    m_app.m_pSession = nullptr;
    CSession empty(false);
    CReportProcess report;
    report.SetInteractive(true);
    report.SetSession(&empty);
    // Each piece is RTF that parses successfully into an empty document.
    for (const CString& piece : {report.sGetLimitLinesReport(), report.sGetSignalPathsAndDevices(),
                                 report.sGetSignalPaths(), report.sGetRichEditNull()})
        EXPECT_TRUE(Read(piece).bIsEmpty());
    // The equipment table of no devices keeps its heading.
    EXPECT_EQ(Lines(report.sGetEquipmentTableReport()),
              (Strings{"Device\tModel\tSerial Number\tLast Cal Date\tCal Due Date", "", ""}));
}

TEST_F(ReportCompositionTest, SetupSummaryReadsTheOwningTestAndKeepsTheInteractiveFlag)
{
    CReportProcess* report = AddReport({});
    CSession other(false);
    other.SetNotes("Another test");
    // The report sits in the fixture's sequence but is pointed at another session. The summary
    // still shows the fixture test's header, while sGetTestHeader reads the session set here.
    report->SetSession(&other);
    report->SetInteractive(true);

    const Strings lines = Lines(report->sGetSetupSummary());
    // Composing the summary leaves the interactive flag as it was.
    EXPECT_TRUE(report->bGetInteractive());
    Strings expected = {"Test Header"};
    expected.insert(expected.end(), TEST_HEADER.begin(), TEST_HEADER.end());
    const Strings rest = {
        "",       "Limit Lines", "Class B QP", "Class B AV", "", "", "Signal Paths",
        "Path 1", "Path 2",      "",           "",           ""};
    expected.insert(expected.end(), rest.begin(), rest.end());
    EXPECT_EQ(lines, expected);
    // The test header of the report's own composition reads the stored test.
    EXPECT_EQ(Lines(report->sGetTestHeader()).front(), "Description: Another test");
}

TEST_F(ReportCompositionTest, OverallTestInformationListsEveryPathUnderItsName)
{
    CReportProcess* report = AddReport({});
    report->SetSession(m_pSession.get());
    report->SetInteractive(true);
    const Strings lines = Lines(report->sGetOverallTestInfo());
    EXPECT_TRUE(report->bGetInteractive());
    for (const char* heading : {"Test Header", "Limit Lines", "Signal Paths", "Equipment Table",
                                "Sweep Settings", "Measure Settings"})
        EXPECT_NE(std::find(lines.begin(), lines.end(), heading), lines.end()) << heading;
    const auto equipment = std::find(lines.begin(), lines.end(), "Equipment Table");
    ASSERT_NE(equipment, lines.end());
    // Even in an interactive report, this listing puts a path name line before the equipment rows.
    EXPECT_EQ(*(equipment + 1), "Path 1");
}

TEST_F(ReportCompositionTest, SequenceListingsStopAtTheReport)
{
    CSequence* sequence = m_pSession->pGetSequence();
    auto* sweep = new CCompositeSweepProcess;
    sweep->SetName("Scan A");
    sweep->SetNumSweeps(3);
    sequence->AddSubNode(sweep);
    // The report is added between the two sweeps, so the settings listing stops at it and leaves
    // out Scan B.
    CReportProcess* report = AddReport({});
    auto* later = new CCompositeSweepProcess;
    later->SetName("Scan B");
    sequence->AddSubNode(later);

    const Strings settings = Lines(report->sGetTestSequenceSettings(0));
    EXPECT_EQ(settings.front(), "Scan A");
    EXPECT_NE(std::find(settings.begin(), settings.end(), "Number of Sweeps: 3"), settings.end());
    EXPECT_EQ(std::find(settings.begin(), settings.end(), "Scan B"), settings.end());
    // The sequence listing names every process, the report included, followed by one blank
    // paragraph.
    EXPECT_EQ(Lines(report->sGetTestSequenceReport()), (Strings{"Scan A", "Report", "Scan B", ""}));
}
