/*
 * Exercises the database layer CDB against real files in a temporary folder: creating and opening
 * files, handing out object identifiers, the class table, cascading deletes, the recordset lock
 * registry and the count of other connections' commits. Each test acts through CDB and then checks
 * the file through Sql, a separate SQLite connection, so what is checked is what any other reader
 * of the file sees. Failures are compared by the message Thrown returns, built from the numbered
 * texts DBTest installs, followed where the engine failed by its code and text. CascadeTest adds a
 * small schema and a class-information provider, and DBTest's TearDown puts the library's provider
 * back after every test.
 */
#include "DBTestSupport.h"

#include "persist/DBMethodGuard.h"
#include "persist/EMCException.h"
#include "persist/Recordset.h"
#include "persist/TableDef.h"

#include <csignal>
#include <fstream>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

using dbtest::DBTest;
using dbtest::Sql;
using dbtest::Thrown;

namespace
{

TEST_F(DBTest, NewFileHasTheBookkeepingTablesAndFirstIdentifier)
{
    const CString path = m_dir.File("new.tdb");
    CDB db;
    db.Create(path, false);
    ASSERT_TRUE(db.IsOpen());
    EXPECT_EQ(db.sGetDBName(), path);

    // Columns in order, with their declared types, as the sqlite3 shell shows them.
    EXPECT_EQ(Sql(path, "SELECT name || ' ' || type FROM pragma_table_info('_DBOID')"),
              "LastOIDValue CURRENCY_INT|DbVersion DOUBLE|RootOID CURRENCY_INT");
    // The class table has a named unique index on ClsId besides its three columns.
    EXPECT_EQ(Sql(path, "SELECT name || ' ' || type FROM pragma_table_info('_CLASSIDs')"),
              "ClsId SHORT_INT|ClsName TEXT(50)|ClsVer SHORT_INT");
    EXPECT_EQ(Sql(path, "SELECT name FROM pragma_index_list('_CLASSIDs')"),
              "_CLASSIDs:Main CLSID Index");
    // A fresh file holds one bookkeeping row: the seed counter, file version 1.0 and a root of 0,
    // which GetRootOID reports as empty.
    EXPECT_EQ(Sql(path, "SELECT * FROM _DBOID"), "-922337203684|1.0|0");
    // A CDB built without a journal argument leaves the file in WAL mode.
    EXPECT_EQ(Sql(path, "PRAGMA journal_mode"), "wal");

    const COID oid = db.GetNewOID(12);
    // The value is the OID string's digits times 10000: the counter one past the seed,
    // -922337203683, followed by the class id as three digits, 012, gives -922337203683012.
    EXPECT_EQ(oid.GetValue(), -9223372036830120000);
    EXPECT_EQ(oid.sGetOIDString(), "-922337203683012");
    EXPECT_EQ(oid.wGetClassID(), 12);
    // The counter alone is stored, and it is already visible to another connection, so each new
    // OID is committed when it is handed out.
    EXPECT_EQ(Sql(path, "SELECT LastOIDValue FROM _DBOID"), "-922337203683");
    // The next call takes the next counter, -922337203682, and class 007, giving
    // -9223372036820070000.
    EXPECT_EQ(db.GetNewOID(7).GetValue(), -9223372036820070000);

    EXPECT_TRUE(db.GetRootOID().IsEmpty());
    db.SetRootOID(oid);
    EXPECT_EQ(db.GetRootOID().GetValue(), oid.GetValue());
    // Neither the nesting depth of calls nor the error count was left raised by any of the calls
    // above.
    EXPECT_EQ(db.nGetFunctionCallDepth(), 0u);
    EXPECT_EQ(db.GetErrorCount(), 0);
}

TEST_F(DBTest, CreateOnExistingFile)
{
    const CString path = m_dir.File("exists.tdb");
    {
        CDB db;
        db.Create(path, false);
        db.SetRootOID(db.GetNewOID(3));
    }
    CDB db;
    // Only the prefix with code 3204 is fixed; the engine's text after it is not compared.
    const std::string message = Thrown([&] { db.Create(path, false); });
    EXPECT_EQ(message.rfind("Error creating the database: 3204 - ", 0), 0u) << message;
    EXPECT_FALSE(db.IsOpen());

    // With overwrite set, the same name is replaced by a fresh file, so the root stored above is
    // gone.
    db.Create(path, true);
    ASSERT_TRUE(db.IsOpen());
    EXPECT_TRUE(db.GetRootOID().IsEmpty()); // replaced
}

TEST_F(DBTest, OverwriteOfAFileOpenElsewhereIsRefused)
{
    const CString path = m_dir.File("held.tdb");
    CDB holder;
    holder.Create(path, false);
    const COID root = holder.GetNewOID(3);
    holder.SetRootOID(root);

    CDB other; // another user of this process: a description of its own
    // Even with overwrite set, a file that another CDB of this process holds open is refused with
    // code 3045.
    const std::string message = Thrown([&] { other.Create(path, true); });
    EXPECT_EQ(message.rfind("Error creating the database: 3045 - ", 0), 0u) << message;
    EXPECT_FALSE(other.IsOpen());
    EXPECT_EQ(holder.GetRootOID().GetValue(), root.GetValue()); // file untouched

    // Once the holder has closed, the same overwrite goes through.
    holder.Close();
    other.Create(path, true);
    EXPECT_TRUE(other.IsOpen());
}

TEST_F(DBTest, FilesThatAreNotValidDatabasesAreRefused)
{
    struct Case
    {
        const char* name;
        const char* damage; // SQL run on a valid file, or null for a text file
        const char* expected;
    };
    // Where the version value is read but is not 1.0, or is NULL or text, the message carries no
    // engine code; a missing table or row carries the engine's code and text after the installed
    // message.
    const Case cases[] = {
        {"v2", "UPDATE _DBOID SET DbVersion = 2.0", "Error - Invalid  database file version\n"},
        {"v15", "UPDATE _DBOID SET DbVersion = 1.5", "Error - Invalid  database file version\n"},
        {"null", "UPDATE _DBOID SET DbVersion = NULL", "Error - Invalid  database file version\n"},
        {"text-version", "UPDATE _DBOID SET DbVersion = 'one'",
         "Error - Invalid  database file version\n"},
        {"no-dboid", "DROP TABLE _DBOID",
         "Error - Invalid  database file version: 3078 - no such table: _DBOID\n"},
        {"no-row", "DELETE FROM _DBOID",
         "Error - Invalid  database file version: 3021 - No current record.\n"},
        {"text", nullptr, "Error - Could not open the database: 3343 - file is not a database\n"},
    };
    for (const Case& c : cases)
    {
        const CString path = m_dir.File(c.name);
        if (c.damage)
        {
            CDB db;
            db.Create(path, false);
            db.Close();
            Sql(path, c.damage);
        }
        else
        {
            // A plain text file, not an SQLite file, which the engine refuses with code 3343.
            std::ofstream(path.c_str()) << "Frequency,Amplitude\n30000000,12.5\n"
                                        << std::string(5000, 'x') << "\n";
        }
        CDB db;
        EXPECT_EQ(Thrown([&] { db.Open(path); }), c.expected) << c.name;
        EXPECT_FALSE(db.IsOpen()) << c.name;
        // A failed Open keeps no file name and leaves the call depth at zero even though it threw.
        EXPECT_EQ(db.sGetDBName(), "") << c.name;
        EXPECT_EQ(db.nGetFunctionCallDepth(), 0u);
        // A closed database hands out nothing and throws nothing.
        EXPECT_TRUE(db.GetNewOID(12).IsEmpty());
    }

    CDB db;
    // A file that does not exist is refused with code 3024 rather than created.
    EXPECT_EQ(Thrown([&] { db.Open(m_dir.File("missing.tdb")); })
                  .rfind("Error - Could not open the database: 3024 - ", 0),
              0u);
}

// A program killed in the middle of writing an earlier file of that name
// left its rollback journal, or its log and index, beside the name; the
// earlier file is gone. A file made at the name takes none of it for its
// own (no page of the earlier file comes into it), and once closed nothing
// of the earlier file stays beside it.
TEST_F(DBTest, ANewFileAtANameTakesNothingAnEarlierFileLeftBesideIt)
{
    // journal is the CDB's journal kind, earlierMode the raw SQLite journal mode of the earlier
    // file, and left the side files its killed writer leaves.
    struct Case
    {
        const char* name;
        CDB::JOURNAL journal;
        const char* earlierMode;
        std::vector<const char*> left;
    };
    const Case cases[] = {
        {"journal.tdb", CDB::JOURNAL::ROLLBACK, "DELETE", {"-journal"}},
        {"log.rdb", CDB::JOURNAL::LOG, "WAL", {"-wal", "-shm"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const CString earlier = m_dir.File("earlier.db");
        // Sql opens read-write without creating, so the empty file must exist before the first
        // statement.
        std::ofstream(earlier.c_str()).close();
        Sql(earlier, std::string("PRAGMA journal_mode=") + c.earlierMode);
        Sql(earlier, "CREATE TABLE Earlier (x)");
        Sql(earlier, "INSERT INTO Earlier VALUES (randomblob(60000))");
        // The child writes to the earlier file and kills itself without closing, so SQLite's side
        // files stay on disk beside it.
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0)
        {
            sqlite3* db = nullptr;
            sqlite3_open(earlier.c_str(), &db);
            // A cache of two pages makes SQLite spill changed pages to the file during the open
            // transaction, so the rollback journal already holds the earlier file's pages when the
            // child dies.
            sqlite3_exec(db,
                         "PRAGMA cache_size=2; BEGIN; DELETE FROM Earlier; INSERT INTO Earlier "
                         "VALUES (randomblob(90000))",
                         nullptr, nullptr, nullptr);
            // In WAL mode the commit puts the new pages into the log, which the kill keeps from
            // being checkpointed or removed.
            if (std::string(c.earlierMode) == "WAL")
                sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
            ::kill(::getpid(), SIGKILL);
        }
        int status = 0;
        // Reaping the child ensures the kill has happened before the side files are moved.
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        const CString path = m_dir.File(c.name);
        for (const char* suffix : c.left)
        {
            // Asserting each side file exists makes sure the case really sets up leftovers before
            // they are renamed beside the new name.
            ASSERT_TRUE(std::filesystem::exists((earlier + suffix).str())) << suffix;
            std::filesystem::rename((earlier + suffix).str(), (path + suffix).str());
        }
        // With the earlier main file removed, the side files now belong to no file.
        std::filesystem::remove(earlier.str());

        CDB db(c.journal);
        db.Create(path, false);
        ASSERT_TRUE(db.IsOpen());
        db.SetRootOID(db.GetNewOID(3));
        db.Close();
        // An intact file without the Earlier table and with one bookkeeping row shows that nothing
        // of the earlier file was rolled back or replayed into the new one.
        EXPECT_EQ(Sql(path, "PRAGMA integrity_check"), "ok");
        EXPECT_EQ(Sql(path, "SELECT name FROM sqlite_master WHERE name='Earlier'"), "");
        EXPECT_EQ(Sql(path, "SELECT count(*) FROM _DBOID"), "1");
        // All three side-file suffixes are checked in both cases, whichever journal kind made the
        // file.
        for (const char* suffix : {"-journal", "-wal", "-shm"})
            EXPECT_FALSE(std::filesystem::exists((path + suffix).str())) << suffix;
    }
}

TEST_F(DBTest, SetLastOIDContinuesTheCounterInTheNextFile)
{
    CDB db;
    db.Create(m_dir.File("a.tdb"), false);
    db.GetNewOID(1);
    const COID last = db.GetNewOID(1); // counter c
    // Remembers the counter of the last OID handed out by the open file, so the file created next
    // continues after it.
    db.SetLastOID();
    db.Create(m_dir.File("b.tdb"), true);
    EXPECT_EQ(COID::nCounterOf(db.GetNewOID(4).GetValue()), COID::nCounterOf(last.GetValue()) + 1);

    // ResetLastOID forgets the remembered counter, so c.tdb starts from the seed again: counter
    // -922337203683 with class 004 gives -9223372036830040000.
    db.ResetLastOID();
    db.Create(m_dir.File("c.tdb"), true);
    EXPECT_EQ(db.GetNewOID(4).GetValue(), -9223372036830040000);

    db.Close();
    // With no file open, SetLastOID stores the sentinel rather than a counter.
    db.SetLastOID(); // closed: the seed
    EXPECT_EQ(db.nGetRememberedLastOID(), CDB::LAST_OID_SENTINEL);
}

TEST_F(DBTest, ClassLookupSeesRowsAddedByAnotherConnection)
{
    const CString path = m_dir.File("classes.tdb");
    CDB db;
    db.Create(path, false);
    // The row is added through another connection after db opened the file, so the lookup must
    // read the table afresh.
    Sql(path, "INSERT INTO _CLASSIDs VALUES (12, 'CTrace', 1)");
    EXPECT_EQ(db.sGetClassName(12), "CTrace");
    EXPECT_EQ(db.wGetClassVer(12), 1);

    CDB other;
    other.Open(path);
    {
        // A second CDB adds a row through a table recordset, fields by position: ClsId, ClsName,
        // ClsVer.
        CRecordset rs(&other);
        rs.Open(CRecordset::dbOpenTable, "_CLASSIDs");
        rs.AddNew();
        rs.SetFieldValue(0, COleVariant(static_cast<short>(40)));
        rs.SetFieldValue(1, "SETCSEGMENT");
        rs.SetFieldValue(2, COleVariant(static_cast<short>(1)));
        rs.Update();
    }
    EXPECT_EQ(db.sGetClassName(40), "SETCSEGMENT"); // found after the requery
    // An unknown id answers an empty name and version 0 without counting an error.
    EXPECT_EQ(db.sGetClassName(41), "");            // not listed: no error
    EXPECT_EQ(db.wGetClassVer(41), 0);
    EXPECT_EQ(db.GetErrorCount(), 0);
}

// A file with an object class "CNode" (class id 12: "Child OID" owned,
// "Peer OID" not owned) and an owning collection "LISTCNODE" (class id 44).
class CascadeTest : public DBTest
{
protected:
    // Builds CNode with columns OID, Name, Child OID, Peer OID and Items OID at positions 0 to 4,
    // and LISTCNODE whose OID repeats once per collected entry.
    void SetUp() override
    {
        DBTest::SetUp();
        m_path = m_dir.File("cascade.tdb");
        m_db.Create(m_path, false);
        CTableDef nodes(&m_db);
        nodes.Create("CNode");
        nodes.CreateField("OID", dbCurrency, 8);
        nodes.CreateField("Name", dbMemo, 0);
        nodes.CreateField("Child OID", dbCurrency, 8);
        nodes.CreateField("Peer OID", dbCurrency, 8);
        nodes.CreateField("Items OID", dbCurrency, 8);
        CDaoIndexInfo index;
        index.m_strName = "Main OID Index";
        index.m_fields.push_back({"OID", false});
        index.m_bPrimary = index.m_bUnique = true;
        nodes.CreateIndex(index);
        nodes.Append();
        CTableDef list(&m_db);
        list.Create("LISTCNODE");
        list.CreateField("OID", dbCurrency, 8);
        list.CreateField("Collected OID", dbCurrency, 8);
        list.CreateField("Sort Order Collected DWORD", dbLong, 4);
        // The same index is reused for the list, made neither primary nor unique because a list's
        // OID appears on every one of its rows.
        index.m_bPrimary = index.m_bUnique = false;
        list.CreateIndex(index);
        list.Append();
        m_db.Execute("INSERT INTO _CLASSIDs VALUES (12, 'CNode', 1), (44, 'LISTCNODE', 1)");

        // The provider describes only the two ids with their exact names; ownedColumns 2 and 4 are
        // Child OID and Items OID, so Peer OID at 3 is followed by no delete.
        CDB::SetClassInfoProvider(
            [](WORD id, const CString& name)
            {
                CDBClassInfo info;
                if (id == 12 && name == "CNode")
                {
                    info.nKind = CDBClassInfo::CLASS_OBJECT;
                    info.ownedColumns = {2, 4};
                }
                else if (id == 44 && name == "LISTCNODE")
                    info.nKind = CDBClassInfo::CLASS_OBJECT_COLLECTION;
                // Any other id or name gets a default CDBClassInfo, which the cascade tests show
                // leads to no delete.
                return info;
            });
    }

    // Inserts one CNode row under a new class-12 OID, with default, empty OIDs for the links not
    // given.
    COID Node(const char* name, const COID& child = COID(), const COID& peer = COID(),
              const COID& items = COID())
    {
        const COID oid = m_db.GetNewOID(12);
        m_db.Execute("INSERT INTO CNode VALUES (?, ?, ?, ?, ?)",
                     {COleVariant::Currency(oid.GetValue()), COleVariant(name),
                      COleVariant::Currency(child.GetValue()),
                      COleVariant::Currency(peer.GetValue()),
                      COleVariant::Currency(items.GetValue())});
        return oid;
    }

    std::string Names() { return Sql(m_path, "SELECT group_concat(Name, ',') FROM CNode"); }

    CString m_path;
    CDB m_db;
};

TEST_F(CascadeTest, DeletesOwnedObjectsAndCollectionsOnly)
{
    const COID peer = Node("peer");
    const COID grandchild = Node("grandchild");
    const COID child = Node("child", grandchild);
    const COID inList1 = Node("inList1");
    const COID inList2 = Node("inList2");
    COID list;
    // The collection's OID takes a fresh counter with class id 44, so its rows are found through
    // the LISTCNODE class.
    list.SetOID(COID::nCounterOf(m_db.GetNewOID(44).GetValue()), 44);
    // Two entries in the list, with sort orders 1 and 2.
    m_db.Execute("INSERT INTO LISTCNODE VALUES (?, ?, 1), (?, ?, 2)",
                 {COleVariant::Currency(list.GetValue()), COleVariant::Currency(inList1.GetValue()),
                  COleVariant::Currency(list.GetValue()),
                  COleVariant::Currency(inList2.GetValue())});
    const COID root = Node("root", child, peer, list);
    const COID other = Node("other");

    // Deleting root follows Child to child and on to grandchild, and follows Items to the list,
    // whose two rows go along with inList1 and inList2; peer is linked only through the unowned
    // Peer column and stays, as does other.
    m_db.Delete(root);
    EXPECT_EQ(Names(), "peer,other");
    EXPECT_EQ(Sql(m_path, "SELECT count(*) FROM LISTCNODE"), "0");
    // An empty OID and an OID whose row is already gone both end without an exception or a change.
    m_db.Delete(COID()); // empty: nothing
    m_db.Delete(root);   // gone already: nothing
    EXPECT_EQ(Names(), "peer,other");
    (void)other;
}

TEST_F(CascadeTest, CycleInTheFileEnds)
{
    // a owns b, b owns a: each is deleted once.
    const COID a = m_db.GetNewOID(12);
    const COID b = m_db.GetNewOID(12);
    // a's Child column names b and b's names a, with Peer and Items 0, so following owned links
    // would come back to a.
    m_db.Execute("INSERT INTO CNode VALUES (?, 'a', ?, 0, 0), (?, 'b', ?, 0, 0)",
                 {COleVariant::Currency(a.GetValue()), COleVariant::Currency(b.GetValue()),
                  COleVariant::Currency(b.GetValue()), COleVariant::Currency(a.GetValue())});
    Node("keep");
    // Each row is deleted once and the walk ends; only the unrelated row is left.
    m_db.Delete(a);
    EXPECT_EQ(Names(), "keep");
}

TEST_F(CascadeTest, ClassNamesTheProgramDoesNotKnowAreNeverUsed)
{
    // A crafted class table: the name would change the statement if it were
    // put into SQL.
    m_db.Execute("INSERT INTO _CLASSIDs VALUES (13, ?, 1)",
                 {COleVariant("CNode\" WHERE 1; DROP TABLE \"_DBOID")});
    COID crafted;
    // An OID with counter -5 and class 13: the name under 13 is listed in the class table but
    // unknown to the provider, so no statement is built from it and nothing is deleted.
    crafted.SetOID(-5, 13);
    Node("keep");
    m_db.Delete(crafted);
    EXPECT_EQ(Names(), "keep");
    // The bookkeeping table still exists with its one row.
    EXPECT_EQ(Sql(m_path, "SELECT count(*) FROM _DBOID"), "1");

    // Without a provider nothing is deleted either.
    const COID n = Node("n");
    // With no provider at all, even a known class is not deleted.
    CDB::SetClassInfoProvider(nullptr);
    m_db.Delete(n);
    EXPECT_EQ(Names(), "keep,n");
}

TEST_F(CascadeTest, ObjectHeldByAnotherUserIsNotDeleted)
{
    const COID n = Node("held");
    CDB other;
    other.Open(m_path);
    CRecordset rs(&other);
    // Another CDB selects the row and starts editing it, which holds a lock on it.
    rs.Open(CRecordset::dbOpenDynaset, "SELECT * FROM \"CNode\" WHERE \"OID\" = ?",
            {COleVariant::Currency(n.GetValue())});
    rs.Edit();
    const std::string message = Thrown([&] { m_db.Delete(n); });
    // The delete fails with code 3260 and leaves the row in place.
    EXPECT_EQ(message.rfind("Collection CNode Deletion: 3260 - ", 0), 0u) << message;
    EXPECT_EQ(Names(), "held");
    // Cancelling the other edit releases the lock, and the same delete then succeeds.
    rs.CancelUpdate();
    m_db.Delete(n);
    EXPECT_EQ(Sql(m_path, "SELECT count(*) FROM CNode"), "0");
}

TEST_F(DBTest, LockRegistryKeepsTheFirstRecordset)
{
    const CString path = m_dir.File("registry.tdb");
    CDB db;
    db.Create(path, false);
    const COID oid = db.GetNewOID(3);
    // The recordsets are made with new because a registry that refuses a recordset frees it, as
    // the comment below shows.
    auto* first = new CRecordset(&db);
    first->Open(CRecordset::dbOpenTable, "_DBOID");
    auto* second = new CRecordset(&db);
    second->Open(CRecordset::dbOpenTable, "_DBOID");
    EXPECT_TRUE(db.RegisterRecordset(oid, first));
    EXPECT_FALSE(db.RegisterRecordset(oid, second)); // freed
    // A second registration of the recordset already held is also refused, and it stays
    // registered.
    EXPECT_FALSE(db.RegisterRecordset(oid, first));  // the registered one stays
    EXPECT_EQ(db.FindRecordset(oid), first);

    // A held recordset keeps its row locked between its edits.
    first->Edit();
    // Column 2 of _DBOID is RootOID.
    first->SetFieldValue(2, COleVariant::Currency(oid.GetValue()));
    first->Update();
    CDB other;
    other.Open(path);
    CRecordset theirs(&other);
    theirs.Open(CRecordset::dbOpenTable, "_DBOID");
    // While first is registered, the other connection cannot edit the row even after first's
    // update has ended.
    EXPECT_THROW(theirs.Edit(), CDaoException);
    first->Edit();
    // An edit started and cancelled does not release the lock either.
    first->CancelUpdate();
    EXPECT_THROW(theirs.Edit(), CDaoException);

    // Removing the registration releases the row, so the other connection's edit now succeeds.
    EXPECT_TRUE(db.DeleteRecordset(oid));
    EXPECT_NO_THROW(theirs.Edit());
    theirs.CancelUpdate();
    EXPECT_EQ(db.FindRecordset(oid), nullptr);
    // Removing an OID that is not registered answers false.
    EXPECT_FALSE(db.DeleteRecordset(oid));
}

// A table is looked up without a statement: a missing one is no failure,
// an existing one has the columns its statements show.
TEST_F(DBTest, FindTableLayoutAnswersNullForAMissingTable)
{
    CDB db;
    db.Create(m_dir.File("tables.tdb"), false);
    EXPECT_EQ(db.FindTableLayout("Made"), nullptr);
    // The lookup left nothing behind: reading the table still fails as ever.
    try
    {
        // GetTableLayout still throws JET_NO_SUCH_TABLE for the missing table, so the failed
        // lookup cached nothing.
        db.GetTableLayout("Made");
        ADD_FAILURE() << "a missing table was read";
    }
    catch (const CDaoException& e)
    {
        EXPECT_EQ(e.lGetErrorCode(), JET_NO_SUCH_TABLE);
    }
    db.Execute("CREATE TABLE \"Made\" (\"OID\" CURRENCY_INT, \"Name\" TEXT)");
    const auto found = db.FindTableLayout("Made");
    ASSERT_NE(found, nullptr);
    std::vector<std::string> columns;
    for (const CRecordsetLayout::Column& column : found->columns)
        columns.push_back(column.name.str());
    EXPECT_EQ(columns, (std::vector<std::string>{"OID", "Name"}));
    // Once the table exists, both lookups give the same layout object.
    EXPECT_EQ(found, db.GetTableLayout("Made"));
    // The bookkeeping tables made by Create are found too.
    EXPECT_NE(db.FindTableLayout("_CLASSIDs"), nullptr);
    EXPECT_EQ(db.GetErrorCount(), 0);
}

TEST_F(DBTest, QuotedNames)
{
    EXPECT_EQ(CDB::sQuoteName("CTrace"), "\"CTrace\"");
    // An embedded quote is doubled, as SQL quoting of names needs.
    EXPECT_EQ(CDB::sQuoteName("a\"b"), "\"a\"\"b\"");
    EXPECT_EQ(CDB::sQuoteName("Main OID Index"), "\"Main OID Index\"");
}
} // namespace

// The count of other programs' commits moves with another connection's
// commit only, never with the connection's own; a closed database has none.
TEST_F(DBTest, OthersCommitsCountOnlyAnotherConnectionsCommits)
{
    // Both CDBs open the same file, so the count can tell the two connections' commits apart.
    const CString path = m_dir.File("shared.rdb");
    CDB own;
    own.Create(path, false);
    CDB other;
    other.Open(path);
    const std::int64_t start = own.nOthersCommits();
    ASSERT_GE(start, 0);

    own.SetRootOID(own.GetNewOID(3));
    // The own connection's commit of a new OID and root leaves the count where it was.
    EXPECT_EQ(own.nOthersCommits(), start);
    other.SetRootOID(other.GetNewOID(3));
    const std::int64_t afterOther = own.nOthersCommits();
    EXPECT_NE(afterOther, start);
    // Reading the count again without a new commit from elsewhere gives the same value.
    EXPECT_EQ(own.nOthersCommits(), afterOther); // read again, nothing new

    other.Close();
    own.Close();
    // A closed database answers -1.
    EXPECT_EQ(own.nOthersCommits(), -1);
}
