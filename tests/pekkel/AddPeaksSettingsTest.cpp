// The add-peaks-to-list process's stored settings (columns, a save and a
// read back, copies) and its report text.

#include "lexicon/Lexicon.h"
#include "processes/pekkel/TraceToRosteless.h"
#include "richtext/RichText.h"
#include "testsupport/TempDatabase.h"

#include <gtest/gtest.h>

#include <memory>

// TempDatabase supplies SaveNew, Columns and Load. The language is set once for the suite, and the
// expected texts below are in English.
class AddPeaksSettingsDB : public ::testing::Test, public TempDatabase
{
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(LexSetLanguage("ENU")); }
};

TEST_F(AddPeaksSettingsDB, SettingsAreStoredAndCopied)
{
    CTraceToRosteless process;
    // A new process has "None" as its limit line.
    EXPECT_EQ(process.sGetLimitLine(), "None");
    process.SetName("Add Peaks");
    process.SetPeakExcursion(6.0);
    process.SetLimitLine("Class B");
    process.SetUseMargin(true);
    process.SetIsFirstDisplay(false);
    process.SetTraceNames({"Scan - Peak", "Scan - Avg"});
    process.SetLimitMargin({CLimitMargin("Class B", true, -3), CLimitMargin("Class A", false, 2)});
    SaveNew(process, true, false);

    const std::vector<std::string> columns = Columns("CTraceToRosteless");
    const std::vector<std::string> own = {
        "Peak Excursion",          "Limit Line",      "Use Margin", "Traces OID",
        "First Display Indicator", "Limit Margin OID"};
    ASSERT_GE(columns.size(), own.size());
    // The process's own six columns come last in its table's column list, in this order.
    EXPECT_EQ(std::vector<std::string>(columns.end() - 6, columns.end()), own);

    CTraceToRosteless back;
    // An empty string from Load means the read back succeeded.
    EXPECT_EQ(Load(back), "");
    std::unique_ptr<CTreeNode> clone(back.pClone());
    CTraceToRosteless assigned;
    assigned = back;
    // The read-back object, its clone and an assigned copy must carry the same settings, including
    // both margins with their signs.
    for (const CTraceToRosteless* copy : std::initializer_list<const CTraceToRosteless*>{
             &back, dynamic_cast<const CTraceToRosteless*>(clone.get()), &assigned})
    {
        EXPECT_EQ(copy->dGetPeakExcursion(), 6.0);
        EXPECT_EQ(copy->sGetLimitLine(), "Class B");
        EXPECT_TRUE(copy->bGetUseMargin());
        EXPECT_FALSE(copy->bGetIsFirstDisplay());
        std::vector<CString> traces;
        copy->GetTraceNames(traces);
        EXPECT_EQ(traces, (std::vector<CString>{"Scan - Peak", "Scan - Avg"}));
        EXPECT_EQ(copy->nGetMargin("Class B"), -3);
        EXPECT_EQ(copy->nGetMargin("Class A"), 2);
    }
}

// The report: the settings, the range only when both ends are set, then the
// trace names one level deeper.
TEST_F(AddPeaksSettingsDB, ReportsTheSettingsAndTraces)
{
    CTraceToRosteless process;
    process.SetTraceNames({"Scan", "Ambient"});
    // The first pass has no range and the second sets start and stop; the range lines appear only
    // in the second pass. Peak excursion shows its 10.0 dB default.
    for (bool withRange : {false, true})
    {
        if (withRange)
        {
            process.SetStartFreq(30e6);
            process.SetStopFreq(230e6);
        }
        CRichText report;
        ASSERT_TRUE(report.SetTextRTF(process.sGetReport(2)));
        const CString range = withRange ? "Start Frequency: 30.000 MHz\r\n"
                                          "Stop Frequency: 230.000 MHz\r\n"
                                        : "";
        EXPECT_EQ(report.sGetPlainText(), "Peak Excursion: 10.0 dB\r\n"
                                          "Limit Line: None\r\n"
                                          "Use Margin: No\r\n" +
                                              range +
                                              "Selected Trace Names: \r\n"
                                              "Scan\r\n"
                                              "Ambient\r\n");
        const std::vector<CRichParagraph>& paragraphs = report.GetParagraphs();
        ASSERT_GE(paragraphs.size(), 2u);
        // At level 2 the settings paragraphs start at 1440. A paragraph near the end, among the
        // trace names, sits half as much again deeper, at 2160.
        EXPECT_EQ(paragraphs.front().format.nLeftIndent, 1440);
        EXPECT_EQ(paragraphs[paragraphs.size() - 2].format.nLeftIndent, 3 * 1440 / 2);
    }
}
