#include "DBTestSupport.h"

#include "persist/DBMethodGuard.h"
#include "persist/EMCException.h"
#include "persist/Recordset.h"

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

using dbtest::DBTest;
using dbtest::Sql;

namespace
{
TEST_F(DBTest, NestedFailuresAreThrownOnceByTheOutermostOperation)
{
    const CString path = m_dir.File("errors.tdb");
    CDB db;
    db.Create(path, false);
    Sql(path, "DROP TABLE _CLASSIDs");

    // Nested: each records and returns; nothing is thrown yet.
    std::string message;
    try
    {
        CDBMethodGuard guard(&db, "Outer");
        EXPECT_EQ(db.sGetClassName(12), "");
        EXPECT_EQ(db.wGetClassVer(12), 0);
        db.MethodExit("Outer-Save", CDaoException(3021, "No current record."));
        EXPECT_EQ(db.GetErrorCount(), 3);
        EXPECT_EQ(db.nGetFunctionCallDepth(), 1u);
        db.MethodExit(); // the outermost leaves: all texts at once
        ADD_FAILURE() << "not thrown";
    }
    catch (const CEMCException& e)
    {
        message = e.sGetErrorMessage().str();
        char buffer[5];
        unsigned help = 7;
        EXPECT_TRUE(e.GetErrorMessage(buffer, sizeof buffer, &help));
        EXPECT_STREQ(buffer, "Erro");
        EXPECT_EQ(help, 0u);
    }
    // The engine's failure that two calls met is told once.
    EXPECT_EQ(message, "Error - Could not open CLSID table: 3078 - no such table: _CLASSIDs\n"
                       "Outer-Save: 3021 - No current record.\n");
    EXPECT_EQ(db.GetErrorCount(), 0);
    EXPECT_EQ(db.nGetFunctionCallDepth(), 0u);

    // An outermost operation of its own throws its own failure.
    try
    {
        db.sGetClassName(12);
        ADD_FAILURE() << "not thrown";
    }
    catch (const CException& e)
    {
        EXPECT_STREQ(e.what(),
                     "Error - Could not open CLSID table: 3078 - no such table: _CLASSIDs\n");
    }
}

TEST_F(DBTest, ErrorTextsByKindOfException)
{
    CDB db;
    CDBMethodGuard guard(&db, "Test");
    db.AddError("a", CMemoryException());
    db.AddError("b", CFileException());
    db.AddError("c", CArchiveException());
    db.AddError("d", CNotSupportedException());
    db.AddError("e", CResourceException());
    db.AddError("f", CEMCException("inner"));
    db.AddError("", nullptr);
    EXPECT_EQ(db.sGetErrorMessage(),
              "a: Out-of-memory\nb: File exception\nc: Archive/Serialization exception\n"
              "d: Response to request for unsupported service\n"
              "e: Windows resource allocation exception\nf\n\n");
    std::vector<std::string> shown;
    db.ShowErrors([&](const CString& text) { shown.push_back(text.str()); });
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].rfind("a: Out-of-memory\n", 0), 0u);
    EXPECT_EQ(db.GetErrorCount(), 7); // the list stays
    db.ClearErrors();
    db.ShowErrors([&](const CString& text) { shown.push_back(text.str()); });
    EXPECT_EQ(shown.size(), 1u); // nothing to show
    db.MethodExit();             // empty list at depth 1: nothing
    EXPECT_EQ(db.GetErrorCount(), 0);

    // An engine failure without a text stands alone, without a separator;
    // the failures alone leave out the texts of the entries with one.
    db.AddError("Untitled Test-Save", CDaoException(3051, "denied"));
    db.AddError("", CDaoException(3218, "database is locked"));
    db.AddError("Plain text");
    EXPECT_EQ(db.sGetErrorMessage(),
              "Untitled Test-Save: 3051 - denied\n3218 - database is locked\nPlain text\n");
    EXPECT_EQ(db.sGetFailures(), "3051 - denied\n3218 - database is locked\nPlain text\n");
    db.ClearErrors();

    CEMCException e;
    char buffer[8] = "x";
    EXPECT_FALSE(e.GetErrorMessage(buffer, sizeof buffer));
    e.AddError("one");
    e.AddError("two");
    EXPECT_EQ(e.sGetErrorMessage(), "one\ntwo");
}

TEST_F(DBTest, AnEscapingExceptionLeavesNoErrorsForTheNextOperation)
{
    CDB db;
    db.Create(m_dir.File("escape.tdb"), false);
    try
    {
        CDBMethodGuard outer(&db, "Outer");
        {
            CDBMethodGuard inner(&db, "Inner");
            db.MethodExit("recorded before the escape");
        }
        throw std::runtime_error("escapes");
    }
    catch (const std::runtime_error&)
    {
    }
    EXPECT_EQ(db.nGetFunctionCallDepth(), 0u);
    EXPECT_EQ(db.GetErrorCount(), 0);
    EXPECT_NO_THROW(db.GetNewOID(1)); // not blamed for the earlier failure
}

TEST_F(DBTest, FailedOperationIsUndoneButKeepsItsIdentifiersUsed)
{
    const CString path = m_dir.File("atomic.tdb");
    CDB db;
    db.Create(path, false);
    db.Execute("CREATE TABLE \"CThing\" (\"OID\" CURRENCY_INT, \"Name\" MEMO_TEXT)");
    COID handedOut;
    try
    {
        CDBMethodGuard guard(&db, "Save");
        handedOut = db.GetNewOID(5);
        CRecordset rs(&db);
        rs.Open(CRecordset::dbOpenTable, "CThing");
        rs.AddNew();
        rs.SetFieldValue(0, COleVariant::Currency(handedOut.GetValue()));
        rs.SetFieldValue(1, "half written");
        rs.Update();
        db.MethodExit("CThing-Save", CDaoException(3260, "locked"));
    }
    catch (const CEMCException&)
    {
    }
    EXPECT_EQ(Sql(path, "SELECT count(*) FROM CThing"), "0");
    EXPECT_EQ(Sql(path, "SELECT LastOIDValue FROM _DBOID"),
              std::to_string(COID::nCounterOf(handedOut.GetValue())));
    EXPECT_GT(COID::nCounterOf(db.GetNewOID(5).GetValue()), COID::nCounterOf(handedOut.GetValue()));

    // A successful operation is committed.
    {
        CDBMethodGuard guard(&db, "Save");
        db.Execute("INSERT INTO CThing VALUES (1, 'kept')");
        db.MethodExit();
    }
    EXPECT_EQ(Sql(path, "SELECT Name FROM CThing"), "kept");
}

TEST_F(DBTest, TransactionsNestInsideAnOperation)
{
    const CString path = m_dir.File("trans.tdb");
    CDB db;
    db.Create(path, false);
    db.Execute("CREATE TABLE \"T\" (\"V\" LONG_INT)");
    COID inRolledBack;
    {
        CDBMethodGuard guard(&db, "Swap");
        db.Execute("INSERT INTO T VALUES (1)");
        db.BeginTrans();
        db.Execute("INSERT INTO T VALUES (2)");
        db.BeginTrans();
        db.Execute("INSERT INTO T VALUES (3)");
        db.CommitTrans();
        inRolledBack = db.GetNewOID(9);
        db.Rollback(); // 2 and 3 go
        db.BeginTrans();
        db.Execute("INSERT INTO T VALUES (4)");
        db.CommitTrans();
        db.MethodExit();
    }
    EXPECT_EQ(Sql(path, "SELECT group_concat(V) FROM T"), "1,4");
    EXPECT_GT(db.GetNewOID(9).GetValue(), inRolledBack.GetValue());

    // Outside any operation a transaction of its own.
    db.BeginTrans();
    db.Execute("INSERT INTO T VALUES (5)");
    EXPECT_TRUE(db.bInTransaction());
    db.Rollback();
    EXPECT_FALSE(db.bInTransaction());
    EXPECT_EQ(Sql(path, "SELECT group_concat(V) FROM T"), "1,4");
    try
    {
        db.CommitTrans();
        ADD_FAILURE() << "no transaction to commit";
    }
    catch (const CDaoException& e)
    {
        EXPECT_EQ(e.lGetErrorCode(), JET_INVALID_OPERATION);
    }
}

// A database whose writes are guarded (the shared resource library, written
// through its owner's one write) takes writes only inside a transaction
// begun by BeginTrans: an operation's own write fails at its first
// statement, before and after a commit and a rollback, and leaves the file
// as it was; another thread's operation waits for the transaction's end
// rather than running inside it.
TEST_F(DBTest, AGuardedDatabaseTakesWritesOnlyInsideItsTransactions)
{
    const CString path = m_dir.File("guarded.rdb");
    CDB db;
    db.Create(path, false);
    db.Execute("CREATE TABLE \"T\" (\"V\" LONG_INT)");
    db.GuardWrites();
    const auto bWrote = [&db](int value)
    {
        try
        {
            CDBMethodGuard guard(&db, "Save");
            db.Execute("INSERT INTO T VALUES (?)", DBParams{COleVariant(value)});
            db.MethodExit();
            return true;
        }
        catch (const CException&)
        {
            return false;
        }
    };
    EXPECT_FALSE(bWrote(1));
    db.BeginTrans();
    EXPECT_TRUE(bWrote(2));
    db.CommitTrans();
    EXPECT_FALSE(bWrote(3));
    db.BeginTrans();
    EXPECT_TRUE(bWrote(4));
    db.Rollback();
    EXPECT_FALSE(bWrote(5));
    EXPECT_EQ(Sql(path, "SELECT group_concat(V) FROM T"), "2");

    db.BeginTrans();
    std::atomic<bool> bRead{false};
    std::thread reader(
        [&]
        {
            CDBMethodGuard guard(&db, "Restore", CDBMethodGuard::READ);
            db.Execute("SELECT count(*) FROM T");
            db.MethodExit();
            bRead = true;
        });
    // Given time to run, the reader still waits: the transaction is open.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(bRead);
    db.CommitTrans();
    reader.join();
    EXPECT_TRUE(bRead);
}

TEST_F(DBTest, ClosedDatabaseOperationsDoNothing)
{
    CDB db;
    EXPECT_TRUE(db.GetRootOID().IsEmpty());
    EXPECT_NO_THROW(db.SetRootOID(COID(5)));
    EXPECT_TRUE(db.GetNewOID(3).IsEmpty());
    EXPECT_NO_THROW(db.Delete(COID()));
    db.Repair();
    db.Compact();
    EXPECT_FALSE(db.IsOpen());
    EXPECT_FALSE(CDB::bCheckLockingError(nullptr));
    for (long code : {3006L, 3218L, 3260L, 3624L})
        EXPECT_TRUE(CDB::bCheckLockingError(CDaoException(code, "")));
    for (long code : {3021L, 3022L, 3078L, 3204L, 3045L})
        EXPECT_FALSE(CDB::bCheckLockingError(CDaoException(code, "")));
}
} // namespace
