// Identifiers handed out inside one operation: counted from the counter row
// the operation's transaction holds, stored once when it ends, and kept
// used when it fails.

#include "DBTestSupport.h"

#include "persist/DBMethodGuard.h"
#include "persist/EMCException.h"

#include <sqlite3.h>

#include <vector>

using dbtest::DBTest;
using dbtest::Sql;

namespace
{
TEST_F(DBTest, AnOperationsIdentifiersAreStoredAtItsEndAndKeptWhenItFails)
{
    const CString path = m_dir.File("ids.tdb");
    CDB db;
    db.Create(path, false);
    const std::int64_t first = CDB::LAST_OID_SENTINEL + 1;
    auto counters = [&](int n, const CString& failure)
    {
        const std::string before = Sql(path, "SELECT LastOIDValue FROM _DBOID");
        std::vector<std::int64_t> taken;
        CDBMethodGuard guard(&db, "Save");
        for (int i = 0; i < n; ++i)
            taken.push_back(COID::nCounterOf(db.GetNewOID(static_cast<WORD>(5 + i)).GetValue()));
        // Nobody else sees the counter move before the operation ends.
        EXPECT_EQ(Sql(path, "SELECT LastOIDValue FROM _DBOID"), before);
        if (failure.IsEmpty())
            db.MethodExit();
        else
            EXPECT_THROW(db.MethodExit(failure, CDaoException(3260, "locked")), CEMCException);
        return taken;
    };

    EXPECT_EQ(counters(3, ""), (std::vector<std::int64_t>{first, first + 1, first + 2}));
    EXPECT_EQ(Sql(path, "SELECT LastOIDValue FROM _DBOID"), std::to_string(first + 2));
    {
        // Another connection continues after them.
        CDB other;
        other.Open(path);
        EXPECT_EQ(COID::nCounterOf(other.GetNewOID(9).GetValue()), first + 3);
    }

    // A failed operation is rolled back, but what it handed out stays used.
    db.Close();
    db.Open(path);
    const auto failed = counters(2, "failed");
    EXPECT_EQ(failed, (std::vector<std::int64_t>{first + 4, first + 5}));
    EXPECT_EQ(Sql(path, "SELECT LastOIDValue FROM _DBOID"), std::to_string(first + 5));
    EXPECT_EQ(COID::nCounterOf(db.GetNewOID(5).GetValue()), first + 6);
}

// An operation whose commit waited for another connection's read and gave
// up is undone while that reader still holds the file, so its identifiers
// cannot be stored then: they stay used through a close and an open of the
// file too, and the next identifier comes after them.
TEST_F(DBTest, IdentifiersOfACommitAReaderKeptOutStayUsedAfterTheFileIsOpenedAgain)
{
    const CString path = m_dir.File("held.tdb");
    CDB db(CDB::JOURNAL::ROLLBACK);
    db.Create(path, false);
    db.Execute("CREATE TABLE \"Rows\" (\"Value\" LONG_INT)");
    sqlite3* reader = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &reader), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(reader, "BEGIN; SELECT count(*) FROM sqlite_master", nullptr, nullptr,
                           nullptr),
              SQLITE_OK);

    std::vector<std::int64_t> taken;
    db.SetBusyWait([](int) { return false; });
    {
        CDBMethodGuard guard(&db, "Save");
        for (WORD classId : {5, 6, 7})
            taken.push_back(COID::nCounterOf(db.GetNewOID(classId).GetValue()));
        db.Execute("INSERT INTO \"Rows\" VALUES (1)");
        EXPECT_THROW(db.MethodExit(), CEMCException);
    }
    EXPECT_TRUE(db.bWaitedOut());
    db.SetBusyWait(nullptr);
    db.Close();
    db.Open(path);
    sqlite3_exec(reader, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(reader);

    EXPECT_EQ(COID::nCounterOf(db.GetNewOID(5).GetValue()), taken.back() + 1);
    EXPECT_EQ(Sql(path, "SELECT count(*) FROM \"Rows\""), "0");
}
} // namespace
