// Several processes on one database file (fork: each child opens the file
// with a connection of its own and leaves with _exit).

#include "DBTestSupport.h"

#include "persist/EMCException.h"
#include "persist/Recordset.h"

#include <csignal>
#include <set>
#include <sys/wait.h>
#include <unistd.h>

using dbtest::DBTest;
using dbtest::Sql;

namespace
{
// Loops until all n bytes are written, since a pipe write may take only part of them; a failed or
// zero-length write ends the child at once with code 9, which ExitCode lets the parent tell apart
// from the codes 2, 3 and 8.
void WriteAll(int fd, const void* data, size_t n)
{
    const char* p = static_cast<const char*>(data);
    while (n > 0)
    {
        const ssize_t w = ::write(fd, p, n);
        if (w <= 0)
            _exit(9);
        p += w;
        n -= static_cast<size_t>(w);
    }
}

// Loops over short reads until n bytes arrive; a read of 0 or less returns false, so a child that
// died early shows as a failed assertion and not as missing data.
bool ReadAll(int fd, void* data, size_t n)
{
    char* p = static_cast<char*>(data);
    while (n > 0)
    {
        const ssize_t r = ::read(fd, p, n);
        if (r <= 0)
            return false;
        p += r;
        n -= static_cast<size_t>(r);
    }
    return true;
}

// Blocks until that child ends; a child killed by a signal gives -1 rather than an exit code.
int ExitCode(pid_t pid)
{
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

constexpr int IDS_PER_PROCESS = 1000;

TEST_F(DBTest, TwoProcessesAllocateUniqueIdentifiers)
{
    const CString path = m_dir.File("shared.tdb");
    {
        CDB db;
        db.Create(path, false);
    }
    // Both children block reading one byte from go, so neither allocates before the parent has
    // forked the second one; the parent later writes two bytes, one for each.
    int go[2];
    ASSERT_EQ(::pipe(go), 0);
    pid_t pids[2];
    int results[2];
    for (int k = 0; k < 2; ++k)
    {
        int out[2];
        ASSERT_EQ(::pipe(out), 0);
        pids[k] = ::fork();
        ASSERT_GE(pids[k], 0);
        if (pids[k] == 0)
        {
            ::close(out[0]);
            ::close(go[1]);
            char c;
            if (::read(go[0], &c, 1) != 1) // start together
                _exit(8);
            int code = 0;
            try
            {
                CDB db;
                db.Open(path);
                for (int i = 0; i < IDS_PER_PROCESS; ++i)
                {
                    // The class ID differs per child (20 or 21), so the parent can check from each
                    // ID which process made it.
                    const COID oid = db.GetNewOID(static_cast<WORD>(20 + k));
                    if (oid.IsEmpty())
                    {
                        code = 2;
                        break;
                    }
                    const std::int64_t raw = oid.GetValue();
                    WriteAll(out[1], &raw, sizeof raw);
                }
            }
            catch (const CException&)
            {
                code = 3;
            }
            // _exit ends the child without running the destructors and exit handlers it inherited
            // from the test process; code 0 means all 1000 IDs were sent.
            _exit(code);
        }
        ::close(out[1]);
        results[k] = out[0];
    }
    ::close(go[0]);
    // Releases both children together, so their allocations overlap on the shared file.
    ASSERT_EQ(::write(go[1], "gg", 2), 2);
    ::close(go[1]);

    std::set<std::int64_t> ids;
    for (int k = 0; k < 2; ++k)
    {
        for (int i = 0; i < IDS_PER_PROCESS; ++i)
        {
            std::int64_t raw = 0;
            ASSERT_TRUE(ReadAll(results[k], &raw, sizeof raw)) << "process " << k << " id " << i;
            EXPECT_EQ(COID::wClassIDOf(raw), 20 + k);
            ids.insert(COID::nCounterOf(raw)); // counters must differ, whatever the class
        }
        ::close(results[k]);
    }
    EXPECT_EQ(ExitCode(pids[0]), 0);
    EXPECT_EQ(ExitCode(pids[1]), 0);
    EXPECT_EQ(ids.size(), 2u * IDS_PER_PROCESS);
    // Together with the next check: 2000 distinct counters that run from sentinel+1 to
    // sentinel+2000 fill that range exactly, so no counter was skipped or given to both processes.
    EXPECT_EQ(*ids.begin(), CDB::LAST_OID_SENTINEL + 1);
    EXPECT_EQ(*ids.rbegin(), CDB::LAST_OID_SENTINEL + 2 * IDS_PER_PROCESS);
    // The stored last value is the highest counter either process handed out.
    EXPECT_EQ(Sql(path, "SELECT LastOIDValue FROM _DBOID"),
              std::to_string(CDB::LAST_OID_SENTINEL + 2 * IDS_PER_PROCESS));
}

TEST_F(DBTest, RecordHeldByAnotherProcessUntilItEnds)
{
    const CString path = m_dir.File("held.tdb");
    COID root;
    {
        CDB db;
        db.Create(path, false);
        root = db.GetNewOID(12);
        db.Execute("CREATE TABLE \"CTest\" (\"OID\" CURRENCY_INT NOT NULL, \"Name\" MEMO_TEXT)");
        db.Execute("INSERT INTO \"CTest\" VALUES (?, 'test')",
                   {COleVariant::Currency(root.GetValue())});
        db.SetRootOID(root);
    }
    const CString sql = "SELECT * FROM \"CTest\" WHERE \"OID\" = ?";
    const DBParams key{COleVariant::Currency(root.GetValue())};

    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t holder = ::fork();
    ASSERT_GE(holder, 0);
    if (holder == 0)
    {
        ::close(ready[0]);
        try
        {
            // Holds the test's row as an open test does: a recordset left
            // in edit mode in the lock registry.
            CDB db;
            db.Open(path);
            auto* rs = new CRecordset(&db);
            rs->Open(CRecordset::dbOpenDynaset, sql, key);
            rs->Edit();
            db.RegisterRecordset(root, rs);
            // Reports readiness only after the row is in edit mode and registered, so the parent's
            // Edit below meets a held lock.
            WriteAll(ready[1], "1", 1);
            // The holder never ends by itself; only the parent's SIGKILL stops it.
            for (;;)
                ::pause();
        }
        catch (const CException&)
        {
            _exit(3);
        }
    }
    ::close(ready[1]);
    char c = 0;
    // A false read means the holder closed its end without writing, as it does when it fails and
    // leaves through _exit(3).
    ASSERT_TRUE(ReadAll(ready[0], &c, 1));
    ::close(ready[0]);

    CDB db;
    db.Open(path);
    CRecordset rs(&db);
    rs.Open(CRecordset::dbOpenDynaset, sql, key);
    try
    {
        rs.Edit();
        ADD_FAILURE() << "the held row was locked";
    }
    catch (const CDaoException& e)
    {
        EXPECT_EQ(e.lGetErrorCode(), JET_RECORD_LOCKED);
        EXPECT_TRUE(CDB::bCheckLockingError(&e));
    }
    // Reading is not blocked, and other identifiers stay free.
    EXPECT_EQ(rs.GetFieldValue(1).strVal(), "test");
    EXPECT_EQ(db.GetRootOID().GetValue(), root.GetValue());
    EXPECT_FALSE(db.GetNewOID(3).IsEmpty());

    // The file is open elsewhere: it is not replaced.
    CDB creator;
    try
    {
        creator.Create(path, true);
        ADD_FAILURE() << "replaced a file another process has open";
    }
    catch (const CEMCException& e)
    {
        // The first 36 characters cover the fixed prefix and the engine code; the engine's own
        // text after it is not compared.
        EXPECT_EQ(e.sGetErrorMessage().Left(36), "Error creating the database: 3045 - ");
    }

    // The holder ends without cleaning up: the kernel drops its lock.
    ::kill(holder, SIGKILL);
    int status = 0;
    ::waitpid(holder, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status));
    // The same recordset that was refused before now edits, so the refusal came from the killed
    // process holding the row, not from anything in this connection.
    EXPECT_NO_THROW(rs.Edit());
    rs.SetFieldValue(1, "mine");
    rs.Update();
    EXPECT_EQ(Sql(path, "SELECT Name FROM CTest"), "mine");
}
} // namespace
