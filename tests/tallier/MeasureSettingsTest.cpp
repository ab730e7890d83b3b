// The signal measurement process's stored settings: its columns, a save and
// a read back, and the copies that keep them.

#include "lexicon/Lexicon.h"
#include "processes/tallier/MeasureProcess.h"
#include "testsupport/TempDatabase.h"

#include <gtest/gtest.h>

#include <memory>

// Each case gets a temporary database through TempDatabase, whose SaveNew, Columns and Load the
// case below uses.
class MeasureSettingsDB : public ::testing::Test, public TempDatabase
{
protected:
    // The lexicon language is set once per suite, before its first case, rather than in each case.
    static void SetUpTestSuite() { ASSERT_TRUE(LexSetLanguage("ENU")); }
};

TEST_F(MeasureSettingsDB, SettingsAreStoredAndCopied)
{
    CMeasureProcess process;
    // The default band: three detector states, only the peak one enabled.
    const CBand& band = process.GetDefaultBand();
    EXPECT_EQ(band.GetReceiverState(1).eGetDetector(), DETECTOR_QUASI_PEAK);
    EXPECT_EQ(band.GetReceiverState(2).fGetDwellTime(), 2.0f);
    EXPECT_EQ(std::vector<bool>({band.bGetReceiverStateEnabled(0), band.bGetReceiverStateEnabled(1),
                                 band.bGetReceiverStateEnabled(2)}),
              std::vector<bool>({true, false, false}));

    process.SetName("Measure");
    process.SetTuneListen(true);
    process.SetPromptBeforeMeasure(true);
    process.SetPromptMessage("Turn the table");
    process.SetUpdate(CMeasureProcess::UPDATE_ONLY_IF_LARGER);
    process.SetSignalSelection(CMeasureProcess::SELECT_FROM_RANGE);
    process.SetFreqRange(CFreqRange(150000.0, 30000000.0));
    SaveNew(process, true, false);

    // The columns stored for CMeasureProcess end with the process's own six, in this order; the
    // ASSERT_GE stops the case before columns.end() - 6 could point before the start, as it would
    // with, say, four columns.
    const std::vector<std::string> columns = Columns("CMeasureProcess");
    const std::vector<std::string> own = {"Tune and Listen",  "Prompt Before Measure",
                                          "Prompt Message",   "Update Signals",
                                          "Signal Selection", "Selection Range OID"};
    ASSERT_GE(columns.size(), own.size());
    EXPECT_EQ(std::vector<std::string>(columns.end() - 6, columns.end()), own);

    // Three copies are checked alike: the one read back from the database, one made by pClone and
    // one made by assignment; each must carry every setting saved above.
    CMeasureProcess back;
    EXPECT_EQ(Load(back), "");
    std::unique_ptr<CTreeNode> clone(back.pClone());
    CMeasureProcess assigned;
    assigned = back;
    for (const CMeasureProcess* copy : std::initializer_list<const CMeasureProcess*>{
             &back, dynamic_cast<const CMeasureProcess*>(clone.get()), &assigned})
    {
        EXPECT_TRUE(copy->bGetTuneListen());
        EXPECT_TRUE(copy->bGetPromptBeforeMeasure());
        EXPECT_EQ(copy->sGetPromptMessage(), "Turn the table");
        EXPECT_EQ(copy->eGetUpdate(), CMeasureProcess::UPDATE_ONLY_IF_LARGER);
        EXPECT_EQ(copy->eGetSignalSelection(), CMeasureProcess::SELECT_FROM_RANGE);
        EXPECT_EQ(copy->GetFreqRange(), CFreqRange(150000.0, 30000000.0));
    }
    // The name is checked on the loaded copy only, not on the clone or the assigned one.
    EXPECT_EQ(back.sGetName(), "Measure");
}
