// The sweep process's part of the test report: its settings and those of
// its default band.

#include "lexicon/Lexicon.h"
#include "processes/rangor/CompositeSweepProcess.h"
#include "richtext/RichText.h"
#include "testsupport/FakeApplication.h"
#include "units/NoValueMarks.h"
#include "units/Units.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace
{
using Strings = std::vector<std::string>;

// Holds one report in two forms: lines[i] is the plain text of paragraphs[i], so an index found by
// searching lines also selects that paragraph's formatting.
struct Report
{
    Strings lines;
    std::vector<CRichParagraph> paragraphs;
};

// Parses the RTF that sGetReport returns and flattens each paragraph into one string by joining
// its runs in order. Formatting is dropped from lines but kept in paragraphs. A failed parse is
// flagged by EXPECT_TRUE, but the test goes on with whatever paragraphs the document holds.
Report Read(const CString& rtf)
{
    CRichText document;
    EXPECT_TRUE(document.SetTextRTF(rtf));
    Report report;
    report.paragraphs = document.GetParagraphs();
    // Every paragraph yields a line, empty ones included, so the "" separators the cases expect
    // line up.
    for (const CRichParagraph& paragraph : report.paragraphs)
    {
        std::string line;
        for (const CRichRun& run : paragraph.runs)
            line += run.sText.str();
        report.lines.push_back(line);
    }
    return report;
}
} // namespace

class SweepReportTest : public ::testing::Test
{
protected:
    // Selecting English before any test makes lexicon texts such as "Detector: Peak" comparable;
    // the ASSERT stops the suite if the language cannot be set.
    static void SetUpTestSuite() { ASSERT_TRUE(LexSetLanguage("ENU")); }
    // These settings shape what every case expects. The frequency unit turns 150000.0 Hz into
    // "0.150000 MHz", the amplitude unit gives "dBm", and the name and count appear as "Trace
    // Name: Scan" and "Number of Sweeps: 3".
    SweepReportTest()
    {
        m_app.m_options.m_eFreqUnit = FREQ_MHZ;
        m_app.m_options.m_eAmpUnit = AMP_DBM;
        m_sweep.SetOutputTraceName("Scan");
        m_sweep.SetNumSweeps(3);
    }

    CFakeApplication m_app;
    CCompositeSweepProcess m_sweep;
};

TEST_F(SweepReportTest, LinesOfTheProcessAndItsDefaultBand)
{
    // Each case changes a copy of the fixture's process, then names a run of consecutive lines
    // that must appear somewhere in the report.
    struct Case
    {
        const char* what;
        std::function<void(CCompositeSweepProcess&)> prepare;
        Strings expected; // a run of lines the report holds
    };
    const Case cases[] = {
        {"defaults",
         [](CCompositeSweepProcess&) {},
         {"Trace Name: Scan", "Use CISPR 16 Settings: Yes", "Interpolation: Linear",
          "Detector: Peak", "Segment Overlap %: 20.000000", "Number of Sweeps: 3",
          "Receiver PreAmp: Yes", "Video Average: No", "",
          "Signal Path: ", "Start Frequency: unspecified", "Stop Frequency: unspecified",
          "RBW: Auto", "VBW: Auto", "Ref Level: Auto", "Attenuation: Auto", "Sweep Time: Auto",
          "Segment Size: Auto", "Input: "}},
        {"dwell time",
         [](CCompositeSweepProcess& p)
         {
             // With dwell on, the expected run puts "Dwell for: 0.200000 sec" where the defaults
             // show "Number of Sweeps: 3".
             CReceiverState& state = p.GetDefaultBand().GetReceiverState(0);
             state.SetUseDwellTime(true);
             state.SetDwellTime(0.2f);
         },
         {"Segment Overlap %: 20.000000", "Dwell for: 0.200000 sec", "Receiver PreAmp: Yes"}},
        {"settings of the process",
         [](CCompositeSweepProcess& p)
         {
             p.SetUseCISPRSettings(false);
             p.SetSweepStyle(INTERPOLATION_LOG);
             p.SetDetector(DETECTOR_QUASI_PEAK);
             p.SetUseReceiverPreamp(false);
         },
         {"Use CISPR 16 Settings: No", "Interpolation: Log", "Detector: Quasi-peak",
          "Segment Overlap %: 20.000000", "Number of Sweeps: 3", "Receiver PreAmp: No"}},
        {"video averages",
         [](CCompositeSweepProcess& p)
         { p.GetDefaultBand().GetReceiverState(0).SetNumVideoAvgs(4); },
         {"Video Average: Yes"}},
        {"a named band with fixed settings",
         [](CCompositeSweepProcess& p)
         {
             // The name adds a blank line and a "Band A" line ahead of the band's settings. The
             // RBW of 9000 Hz reads "9.000000 KHz" and the segment size of 2e6 Hz reads
             // "2000.000000 KHz", while start and stop follow the MHz unit. VBW, left on auto,
             // stays "Auto".
             CBand& band = p.GetDefaultBand();
             band.SetName("Band A");
             band.SetPath("Path 1");
             band.SetStartFreq(150000.0);
             band.SetStopFreq(30000000.0);
             band.SetAutoSegmentSize(false);
             band.SetSegmentSize(2000000.0);
             CReceiverState& state = band.GetReceiverState(0);
             state.SetAutoRBW(false);
             state.SetRBW(9000.0f);
             state.SetAutoRefLevel(false);
             state.SetRefLevel(-20.0f);
             state.SetAutoAttenuation(false);
             state.SetAttenuation(10.0f);
             state.SetAutoSweepTime(false);
             state.SetSweepTime(0.5f);
             state.SetInput("RF 1");
         },
         {"", "Band A", "Signal Path: Path 1", "Start Frequency: 0.150000 MHz",
          "Stop Frequency: 30.000000 MHz", "RBW: 9.000000 KHz", "VBW: Auto",
          "Ref Level: -20.000000 dBm", "Attenuation: 10.000000 dB", "Sweep Time: 0.500000 sec",
          "Segment Size: 2000.000000 KHz", "Input: RF 1"}},
    };
    for (const Case& c : cases)
    {
        // The copy keeps each case's changes from leaking into later cases.
        CCompositeSweepProcess sweep(m_sweep);
        c.prepare(sweep);
        const Strings lines = Read(sweep.sGetReport(0)).lines;
        // std::search looks for expected as a consecutive subsequence and returns lines.end() on a
        // miss. The failure message then prints the case and the whole report.
        EXPECT_NE(std::search(lines.begin(), lines.end(), c.expected.begin(), c.expected.end()),
                  lines.end())
            << c.what << ": " << ::testing::PrintToString(lines);
    }
}

// The level sets the indent: the process's lines from the third on and an
// unnamed band's lines at level / 2 inches; a named band one level deeper,
// under its bold name.
TEST_F(SweepReportTest, IndentFollowsTheLevel)
{
    // The empty name covers the unnamed band and "Band A" the named one; *bandName is nonzero only
    // for the second.
    for (const char* bandName : {"", "Band A"})
    {
        CCompositeSweepProcess sweep(m_sweep);
        sweep.GetDefaultBand().SetName(bandName);
        const Report report = Read(sweep.sGetReport(2));
        auto indentOf = [&](const std::string& line)
        {
            const auto at = std::find(report.lines.begin(), report.lines.end(), line);
            EXPECT_NE(at, report.lines.end()) << line;
            // The indent is in twips, 1440 per inch. At level 2 that gives 2 / 2 = 1 inch = 1440,
            // and a named band one level deeper gives 1.5 inches = 2160.
            return report.paragraphs[at - report.lines.begin()].format.nLeftIndent;
        };
        // The second line of the process is not yet indented; the indent starts from the third
        // line.
        EXPECT_EQ(indentOf("Use CISPR 16 Settings: Yes"), 0) << bandName;
        EXPECT_EQ(indentOf("Detector: Peak"), 1440) << bandName;
        EXPECT_EQ(indentOf("RBW: Auto"), *bandName ? 2160 : 1440) << bandName;
        if (*bandName)
        {
            const auto at = std::find(report.lines.begin(), report.lines.end(), bandName);
            ASSERT_NE(at, report.lines.end());
            // runs.at(0) throws rather than reading past the end if the name paragraph has no
            // runs.
            EXPECT_TRUE(report.paragraphs[at - report.lines.begin()].runs.at(0).format.bBold);
        }
    }
}
