// The signal measurement process's part of the test report.

#include "ReportFixture.h"

#include "processes/tallier/MeasureProcess.h"

#include <functional>

using report_test::Lines;
using Strings = std::vector<std::string>;

namespace
{
// True when run appears as consecutive lines within lines. An empty run matches any non-empty
// list.
bool bHolds(const Strings& lines, const Strings& run)
{
    return std::search(lines.begin(), lines.end(), run.begin(), run.end()) != lines.end();
}

bool bHoldsLine(const Strings& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}
} // namespace

class MeasureReportTest : public ReportFixture
{
protected:
    // Frequencies are written in MHz, so a band starting at 150000 Hz shows as "Start Frequency:
    // 0.150000 MHz".
    MeasureReportTest() { m_app.m_options.m_eFreqUnit = FREQ_MHZ; }
    // A band sub-node (a copy of the default band) from start to stop (Hz).
    static void AddBand(CMeasureProcess& process, const char* name, double start, double stop)
    {
        auto* band = new CBand;
        band->SetName(name);
        process.AddSubNode(band);
        band->SetStartFreq(start);
        band->SetStopFreq(stop);
    }
};

TEST_F(MeasureReportTest, SettingsBandsAndDetectors)
{
    struct Case
    {
        const char* what;
        std::function<void(CMeasureProcess&)> prepare;
        Strings holds; // a run of lines the report holds
        Strings lacks; // lines it does not hold
        // Bands are counted by the "Receiver PreAmp: Yes" lines, one per reported band section.
        long bands;    // band sections reported
    };
    // Empty strings in a holds run stand for blank paragraphs, so their place between the text
    // lines is checked as well.
    const Case cases[] = {
        {"interactive: the default band only",
         [](CMeasureProcess& p)
         {
             AddBand(p, "Band A", 150000, 30000000);
             p.SetInteractive(true);
         },
         {"Update Signals: Always update signal", "Signal Path: Path 1", "", "Receiver PreAmp: Yes",
          "Autorange Sweep Time: 0.200000 sec", "Peak Detector Settings",
          "Dwell Time: 2.000000 sec", "RBW: Auto", "VBW: Auto", "Attenuation: Auto", "", ""},
         {"Band A", "Input: ", "Message: "},
         1},
        {"in a sequence: each band and not the default band",
         [](CMeasureProcess& p)
         {
             AddBand(p, "Band A", 150000, 30000000);
             AddBand(p, "Band B", 30000000, 1000000000);
         },
         {"Signal Path: Path 1", "", "Band A", "Receiver PreAmp: Yes",
          "Autorange Sweep Time: 0.200000 sec", "Start Frequency: 0.150000 MHz",
          "Stop Frequency: 30.000000 MHz", "Signal Path: ", "Peak Detector Settings"},
         {},
         2},
        {"range selection",
         [](CMeasureProcess& p)
         {
             p.SetSignalSelection(CMeasureProcess::SELECT_FROM_RANGE);
             // The range is written as From<start>To<stop> in Hz with three decimals, not in the
             // MHz display unit.
             p.SetFreqRange(CFreqRange(150000.0, 30000000.0, false));
         },
         {"Measure From List: From150000.000To30000000.000"},
         {},
         1},
        {"no detector, then quasi-peak",
         [](CMeasureProcess& p)
         {
             CBand& band = p.GetDefaultBand();
             band.GetReceiverState(0).SetDetector(DETECTOR_NONE);
             band.GetReceiverState(1).SetDetector(DETECTOR_QUASI_PEAK);
             band.SetReceiverStateEnabled(1, true);
         },
         {"Autorange Sweep Time: 0.200000 sec", "Quasi-peak Detector Settings"},
         {"Peak Detector Settings", "<none> Detector Settings"},
         1},
        {"prompt and input",
         [](CMeasureProcess& p)
         {
             p.SetPromptBeforeMeasure(true);
             p.SetPromptMessage("Check the cable");
             // The leading blanks of the input are trimmed in the report, which shows "Input: RF
             // 2".
             p.GetDefaultBand().GetReceiverState(0).SetInput("  RF 2");
         },
         {"Tune and listen: No", "Input: RF 2", "Prompt before measure: Yes",
          "Message: Check the cable"},
         {},
         1},
    };
    for (const Case& c : cases)
    {
        // A fresh process for each case keeps one case's preparation out of the next.
        CMeasureProcess measure;
        c.prepare(measure);
        // sGetReport returns RTF, which Lines parses back into one string per paragraph.
        const Strings lines = Lines(measure.sGetReport(0));
        EXPECT_TRUE(bHolds(lines, c.holds)) << c.what << ": " << ::testing::PrintToString(lines);
        for (const std::string& line : c.lacks)
            EXPECT_FALSE(bHoldsLine(lines, line)) << c.what << ": " << line;
        // Counting the preamp lines checks how many band sections were written, which a holds run
        // alone cannot show.
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "Receiver PreAmp: Yes"), c.bands)
            << c.what;
    }
}
