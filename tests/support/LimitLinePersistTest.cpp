#include "persist/DB.h"
#include "persist/EMCException.h"
#include "support/LimitLine.h"
#include "support/LimitMargin.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
class LimitLineFile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "limits-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
        m_path = CString((m_dir / "limits.rdb").string());
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }

    void SaveNew(CPersists& obj)
    {
        CDB db;
        db.Create(m_path, true);
        ASSERT_TRUE(db.IsOpen());
        obj.Save(&db, true, true);
        db.SetRootOID(obj.GetOID());
    }

    void SaveAgain(CPersists& obj)
    {
        CDB db;
        db.Open(m_path);
        ASSERT_TRUE(db.IsOpen());
        obj.Save(&db, true, true);
    }

    void Load(CPersists& obj)
    {
        CDB db;
        db.Open(m_path);
        ASSERT_TRUE(db.IsOpen());
        obj.SetInMemory(false);
        obj.SetOID(db.GetRootOID());
        obj.Restore(&db, false, false);
    }

    std::vector<std::string> Column(const std::string& sql)
    {
        std::vector<std::string> values;
        sqlite3* con = nullptr;
        EXPECT_EQ(sqlite3_open(m_path.c_str(), &con), SQLITE_OK);
        sqlite3_stmt* st = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(con, sql.c_str(), -1, &st, nullptr), SQLITE_OK)
            << sqlite3_errmsg(con);
        while (st && sqlite3_step(st) == SQLITE_ROW)
        {
            const unsigned char* text = sqlite3_column_text(st, 0);
            values.emplace_back(text ? reinterpret_cast<const char*>(text) : "NULL");
        }
        sqlite3_finalize(st);
        sqlite3_close(con);
        return values;
    }

    std::filesystem::path m_dir;
    CString m_path;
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

    CLimitLine back(false);
    Load(back);
    EXPECT_TRUE(back == line);
    EXPECT_EQ(back.nGetMargin(), -4);
    EXPECT_EQ(back.dGetNameX(), 0.2);
    EXPECT_NEAR(back.fGetLimitAtFreq(0.2, FREQ_MHZ, AMP_DBUV), 63.61, 0.005);

    EXPECT_EQ(Column("SELECT name FROM pragma_table_info('CLimitLine') WHERE cid > 6 ORDER BY cid"),
              (std::vector<std::string>{"Short Name", "Freq Interpolation", "Amp Interpolation",
                                        "Freq Unit", "Amp Unit", "Margin", "Location X",
                                        "Location Y", "Color", "Segments OID", "Notes"}));
    EXPECT_EQ(
        Column("SELECT name FROM pragma_table_info('CSegment') ORDER BY cid"),
        (std::vector<std::string>{"OID", "Start Freq", "Stop Freq", "Start Amp", "Stop Amp"}));
    EXPECT_EQ(Column("SELECT COUNT(*) FROM SETCSEGMENT"), std::vector<std::string>{"3"});

    // A segment removed is gone from the file at the next save.
    back.Delete(0.5, 5.0);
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
