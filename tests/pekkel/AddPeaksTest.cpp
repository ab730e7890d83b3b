// The add-peaks-to-list process after a sweep of the simulated receiver: the
// peaks that go into the signal list, against a limit line and its margin,
// and the margin entries that follow the test's limit lines.

#include "devices/TestResourceFolder.h"
#include "ordovan/Signal.h"
#include "ordovan/SignalList.h"
#include "processes/pekkel/TraceToRosteless.h"
#include "rangor/SweepFixture.h"
#include "support/LimitLine.h"
#include "testsupport/Frequencies.h"

#include <cmath>

class AddPeaksRun : public SweepFixture
{
protected:
    void SetUp() override
    {
        SweepFixture::SetUp();
        // One RBW over the band, so that the noise floor has no step.
        AddBand(1 * MHz, 200 * MHz)->GetReceiverState(0).SetAutoRBW(false);
        m_pAddPeaks = new CTraceToRosteless;
        m_pAddPeaks->SetName("Add Peaks");
        m_pAddPeaks->SetTraceNames({"Scan", "Gone"});
        m_pSequence->AddSubNode(m_pAddPeaks);
        m_pSession->pGetSignalList()->AddView(m_pMainWnd.get());
        auto* lines = new CTestResourceFolder;
        lines->SetName("Limit Lines");
        m_pSession->SetLimitLines(lines);
    }

    // A flat limit line of that level (dBm) from 1 to 1000 MHz.
    void AddLimitLine(const char* name, float level)
    {
        auto* line = new CLimitLine(name, name, INTERPOLATION_LINEAR, INTERPOLATION_LOG, FREQ_MHZ,
                                    AMP_DBM, 6);
        line->Insert(CSegment(1.0, level, 1000.0, level));
        m_pSession->Insert(line);
    }

    // The frequencies of the test's signals, in MHz rounded to 0.1.
    std::vector<double> SignalFreqs() const
    {
        std::vector<CSignal*> signals;
        m_pSession->pGetSignalList()->GetSignalListCopy(signals);
        std::vector<double> freqs;
        for (CSignal* signal : signals)
        {
            freqs.push_back(std::round(signal->dGetFreq() / MHz * 10.0) / 10.0);
            delete signal;
        }
        return freqs;
    }

    CTraceToRosteless* m_pAddPeaks = nullptr;
};

// The simulator emits at 1.2 MHz (-58 dBm), 48 MHz (-62 dBm) and 144 MHz
// (-70 dBm). Every peak of "Scan" goes into the list in one insertion (the
// trace "Gone" does not exist and adds nothing); with the limit line "Line"
// (-66 dBm) only those above it, or with "Use Margin" above the line moved by
// its margin entry (-6 dB when it has none).
TEST_F(AddPeaksRun, AddsTheEmittersAboveTheLimitInOneInsertion)
{
    struct Case
    {
        const char* limitLine;
        bool useMargin;
        int margin; // of the line's entry; 0: the line has no entry
        std::vector<double> freqs;
    };
    for (const Case& c :
         {Case{"None", false, 0, {1.2, 48.0, 144.0}}, Case{"Line", false, 0, {1.2, 48.0}},
          Case{"Line", true, 0, {1.2, 48.0, 144.0}}, Case{"Line", true, -2, {1.2, 48.0}},
          Case{"Line", true, 6, {1.2}}})
    {
        SetUp();
        AddLimitLine("Line", -66.0f);
        m_pAddPeaks->SetLimitMargin({});
        if (c.margin != 0)
            m_pAddPeaks->AddLimitMargin(CLimitMargin("Line", true, c.margin));
        m_pAddPeaks->SetLimitLine(c.limitLine);
        m_pAddPeaks->SetUseMargin(c.useMargin);
        bool failed = true;
        ASSERT_TRUE(bRun(&failed));
        EXPECT_FALSE(failed) << ::testing::PrintToString(ShownIds());
        EXPECT_EQ(SignalFreqs(), c.freqs) << c.limitLine << " " << c.margin;
        EXPECT_EQ(m_pMainWnd->nCount(WM_INSERT_COL_SIGNALS), 1u);
        TearDown();
    }
}

// A limit line added to the test's resources gets an entry (used, -6 dB), a
// renamed one keeps its entry under the new name, a deleted one loses it; a
// line without a parent and other nodes change nothing.
TEST_F(AddPeaksRun, MarginEntriesFollowTheTestsLimitLines)
{
    CTestResourceFolder folder;
    auto* line = new CLimitLine(false);
    line->SetName("Class B");
    folder.AddSubNode(line);
    CLimitLine loose(false);
    loose.SetName("Loose");
    CTestResourceFolder other;
    other.SetName("Other");

    CTraceToRosteless& process = *m_pAddPeaks;
    process.SetLimitMargin({});
    process.ResourceAdded(&folder, &loose);
    process.ResourceAdded(&folder, &other);
    process.ResourceAdded(&folder, nullptr);
    process.ResourceAdded(&folder, line);
    EXPECT_EQ(process.nGetMargin("Class B"), CTraceToRosteless::DEFAULT_MARGIN);
    EXPECT_EQ(process.nGetMargin("Loose"), 0);

    process.RemoveLimitMargin(CLimitMargin("Class B", true, 0));
    process.AddLimitMargin(CLimitMargin("Class B", false, -3));
    line->SetName("Class A");
    process.ResourceRenamed(line, "Class B");
    EXPECT_EQ(process.nGetMargin("Class B"), 0);
    EXPECT_EQ(process.nGetMargin("Class A"), -3);

    // Only the entries of the lines the test holds are handed out.
    AddLimitLine("Class A", -60.0f);
    std::vector<CLimitMargin> held;
    process.GetLimitMargin(held);
    ASSERT_EQ(held.size(), 1u);
    EXPECT_EQ(held[0].sGetName(), "Class A");
    EXPECT_FALSE(held[0].bGetUsed());

    process.ResourceDeleted(line);
    EXPECT_EQ(process.nGetMargin("Class A"), 0);
}
