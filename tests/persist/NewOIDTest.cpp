// Identifiers handed out inside one operation: counted from the counter row
// the operation's transaction holds, stored once when it ends, and kept
// used when it fails.

#include "DBTestSupport.h"

#include "persist/DBMethodGuard.h"
#include "persist/EMCException.h"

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
} // namespace
