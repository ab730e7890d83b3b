/*
 * Checks that limit lines and limit margins survive a round trip through a temporary database
 * file. Each test builds an object, writes it with SaveNew, restores a fresh object with Load and
 * compares the two. Column runs SQL against the same file to check table layouts and row counts.
 * SaveAgain, after a change to the restored object, checks that the change reaches the file.
 */
#include "persist/DB.h"
#include "persist/EMCException.h"
#include "support/LimitLine.h"
#include "support/LimitMargin.h"
#include "testsupport/TempDatabase.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// A limit-line file of its own a test; reading it back passes on what the
// restore throws.
class LimitLineFile : public ::testing::Test, public TempDatabase
{
protected:
    LimitLineFile() : TempDatabase("limits.rdb") {}

    void SaveNew(CPersists& obj) { TempDatabase::SaveNew(obj, false, false); }
    // Load only forwards to Restore, so anything the restore throws reaches the test and fails it.
    void Load(CPersists& obj) { Restore(obj); }
};
} // namespace

TEST_F(LimitLineFile, LineWithSegmentsComesBackEqual)
{
    CLimitLine line("CE B QP", "QP", INTERPOLATION_LOG, INTERPOLATION_LOG, FREQ_MHZ, AMP_DBUV, 0);
    line.SetMargin(-4);
    line.SetNotes("quasi-peak");
    line.SetColor(0x0000FF00);
    line.SetNameX(0.2);
    line.Insert(CSegment(0.15, 66.0f, 0.5, 56.0f));
    line.Insert(CSegment(0.5, 56.0f, 5.0, 56.0f));
    line.Insert(CSegment(5.0, 60.0f, 30.0, 60.0f));
    SaveNew(line);

    // The restored object starts with default values, so each expectation below can only pass if
    // the file supplied the value.
    CLimitLine back(false);
    Load(back);
    // Segments and settings compared by operator== must all have come back from the file.
    EXPECT_TRUE(back == line);
    EXPECT_EQ(back.nGetMargin(), -4);
    EXPECT_EQ(back.dGetNameX(), 0.2);
    // 63.61 is the falling log-frequency slope at 0.2 MHz: 66 - 10 * 0.1249 / 0.5229, so the
    // segments came back in usable order.
    EXPECT_NEAR(back.fGetLimitAtFreq(0.2, FREQ_MHZ, AMP_DBUV), 63.61, 0.005);

    // The query leaves out the first seven columns, so only the limit-line columns from "Short
    // Name" onward are checked, in order.
    EXPECT_EQ(Column("SELECT name FROM pragma_table_info('CLimitLine') WHERE cid > 6 ORDER BY cid"),
              (std::vector<std::string>{"Short Name", "Freq Interpolation", "Amp Interpolation",
                                        "Freq Unit", "Amp Unit", "Margin", "Location X",
                                        "Location Y", "Color", "Segments OID", "Notes"}));
    EXPECT_EQ(
        Column("SELECT name FROM pragma_table_info('CSegment') ORDER BY cid"),
        (std::vector<std::string>{"OID", "Start Freq", "Stop Freq", "Start Amp", "Stop Amp"}));
    // One row per inserted segment is expected in the set table.
    EXPECT_EQ(Column("SELECT COUNT(*) FROM SETCSEGMENT"), std::vector<std::string>{"3"});

    // A segment removed is gone from the file at the next save.
    back.Delete(0.5, 5.0);
    // The deletion only reaches the file through this second save; before it the file still holds
    // three segment rows.
    SaveAgain(back);
    EXPECT_EQ(Column("SELECT COUNT(*) FROM CSegment"), std::vector<std::string>{"2"});
}

TEST_F(LimitLineFile, LimitMarginColumns)
{
    CLimitMargin margin("CE B QP", false, -3);
    SaveNew(margin);
    CLimitMargin back(false);
    Load(back);
    EXPECT_EQ(back.sGetName(), "CE B QP");
    EXPECT_FALSE(back.bGetUsed());
    EXPECT_EQ(back.nGetMargin(), -3);
    EXPECT_EQ(Column("SELECT name FROM pragma_table_info('CLimitMargin') ORDER BY cid"),
              (std::vector<std::string>{"OID", "Limit Name", "Used", "Margin"}));
}
