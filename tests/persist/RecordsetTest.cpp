/*
 * Tests the recordset layer against a new database file per test. The fixture builds table CThing,
 * with a unique primary index on OID and four rows, through a table definition. Each test drives a
 * CRecordset through open, navigation, find, add, edit, update and delete. Results are checked
 * against a second connection opened with Sql on the same path, or against the engine error codes
 * that Code catches. The locking test adds a second CDB on the same file, which stands for another
 * user.
 */
#include "DBTestSupport.h"

#include "persist/RecordLock.h"
#include "persist/Recordset.h"
#include "persist/TableDef.h"

#include <iterator>
#include <limits>

using dbtest::DBTest;
using dbtest::Sql;

namespace
{
// The database error code that f throws; 0 when it throws none.
template <class F> long Code(F f)
{
    try
    {
        f();
    }
    catch (const CDaoException& e)
    {
        return e.lGetErrorCode();
    }
    // Reached only when f returns normally; any exception other than CDaoException passes through
    // to the test.
    return 0;
}

// Fixture: every test starts on a new file that holds CThing and its four rows.
class RecordsetTest : public DBTest
{
protected:
    void SetUp() override
    {
        DBTest::SetUp();
        // The path is kept so Sql can read the file through its own connection, apart from m_db.
        m_path = m_dir.File("rs.tdb");
        m_db.Create(m_path, false);
        CTableDef t(&m_db);
        t.Create("CThing");
        t.CreateField("OID", dbCurrency, 8);
        t.CreateField("Name", dbMemo, 0);
        t.CreateField("Count", dbLong, 4);
        CDaoIndexInfo index;
        index.m_strName = "Main OID Index";
        index.m_fields.push_back({"OID", false});
        // A unique primary key on OID is what makes adding a second OID -10000 fail with
        // JET_DUPLICATE_KEY, and a NULL OID fail with JET_NULL_IN_KEY.
        index.m_bPrimary = index.m_bUnique = true;
        t.CreateIndex(index);
        t.Append();
        // Row i gets OID -i*10000, Name "n<i>" and Count i*10, so row 2 is OID -20000, "n2", 20;
        // tests pick rows by these values.
        for (int i = 1; i <= 4; ++i)
            m_db.Execute("INSERT INTO CThing VALUES (?, ?, ?)",
                         {COleVariant::Currency(-i * 10000),
                          COleVariant(CString::Formatted("n%d", i)), COleVariant(i * 10)});
    }

    CString m_path;
    CDB m_db;
};

// Each value written is read back equal to what was set, so its variant type survives the column's
// declared type.
TEST_F(RecordsetTest, ValuesKeepTheirTypesThroughTheDeclaredColumnTypes)
{
    CTableDef t(&m_db);
    t.Create("CAll");
    const short types[] = {dbBoolean, dbByte, dbInteger, dbLong, dbCurrency,   dbSingle,
                           dbDouble,  dbDate, dbBinary,  dbText, dbLongBinary, dbMemo};
    for (short type : types)
        t.CreateField(CString::Formatted("f%d", type), type, type == dbText ? 50 : 0);
    t.Append();

    const std::vector<unsigned char> bytes{0, 1, 2, 255};
    // Values line up with types by position, so value i goes to column i; the long-binary column
    // gets an empty block.
    const COleVariant values[] = {
        COleVariant(true),
        COleVariant(static_cast<unsigned char>(200)),
        COleVariant(static_cast<short>(-12345)),
        COleVariant(static_cast<int>(-2000000000)),
        COleVariant::Currency(-9223372036830120000),
        COleVariant(1.5f),
        COleVariant(0.1),
        COleVariant(COleDateTime(45000.25)),
        COleVariant(bytes),
        COleVariant("1.50"),
        COleVariant(std::vector<unsigned char>{}),
        COleVariant("1.50"),
    };
    CRecordset rs(&m_db);
    rs.Open(CRecordset::dbOpenTable, "CAll");
    // A table with no rows opens positioned at both BOF and EOF.
    EXPECT_TRUE(rs.IsBOF() && rs.IsEOF());
    rs.AddNew();
    for (int i = 0; i < 12; ++i)
        rs.SetFieldValue(i, values[i]);
    rs.Update();
    // Requery reads the row back from the file, so the comparisons test stored values rather than
    // the values just set.
    rs.Requery();
    ASSERT_EQ(rs.GetFieldCount(), 12);
    for (int i = 0; i < 12; ++i)
        EXPECT_TRUE(rs.GetFieldValue(i) == values[i]) << "field " << i;
    EXPECT_EQ(Sql(m_path, "SELECT f1 FROM CAll"), "-1"); // true is stored as -1

    // Without a value: NULL.
    rs.AddNew();
    // No field was set, so every column of the added row is NULL; the row is current after Update.
    rs.Update();
    EXPECT_EQ(rs.GetFieldValue(3).GetType(), VT_NULL);
}

// After AddNew or Edit and Update, the current row shows what the file holds,
// also where the column converts the written value, NaN is stored as NULL,
// or a trigger changes the row.
TEST_F(RecordsetTest, AWrittenRowShowsWhatTheFileHolds)
{
    CTableDef t(&m_db);
    t.Create("CAll");
    const short types[] = {dbBoolean, dbByte, dbInteger, dbLong, dbCurrency,  dbSingle,
                           dbDouble,  dbDate, dbText,    dbMemo, dbLongBinary};
    for (short type : types)
        t.CreateField(CString::Formatted("f%d", type), type, type == dbText ? 50 : 0);
    t.Append();
    // n is 11, one column per type; every row below has exactly n values.
    const int n = static_cast<int>(std::size(types));
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<unsigned char> bytes{0, 1, 2, 255};
    // Each row is added, then edited to the next row's values: row 0 becomes row 1's values, and
    // row 2 wraps to row 0's values.
    const std::vector<std::vector<COleVariant>> rows = {
        // the columns' own kinds
        {COleVariant(true), COleVariant(static_cast<unsigned char>(7)),
         COleVariant(static_cast<short>(-3)), COleVariant(123456), COleVariant::Currency(-5012),
         COleVariant(0.25f), COleVariant(-0.0), COleVariant(COleDateTime(45000.5)),
         COleVariant("1.50"), COleVariant(""), COleVariant(bytes)},
        // other kinds, converted by the columns
        {COleVariant(5), COleVariant(true), COleVariant(70000), COleVariant("12"),
         COleVariant(static_cast<short>(4)), COleVariant(2), COleVariant(nan),
         COleVariant(static_cast<short>(3)), COleVariant(7), COleVariant(1.5), COleVariant("text")},
        // empty and null
        {COleVariant(), COleVariant::Null(), COleVariant(2.0), COleVariant(2.5),
         COleVariant(static_cast<unsigned char>(200)), COleVariant(nan), COleVariant(3),
         COleVariant(nan), COleVariant(bytes), COleVariant(std::vector<unsigned char>{}),
         COleVariant(std::vector<unsigned char>{})},
    };
    // Re-reads the current row by its rowid through a separate recordset and compares field by
    // field with what rs shows.
    auto expectAsStored = [&](CRecordset& rs, const char* step)
    {
        CRecordset fresh(&m_db);
        fresh.Open(CRecordset::dbOpenDynaset, "SELECT * FROM \"CAll\" WHERE rowid = ?",
                   {COleVariant::Currency(rs.GetRowID())});
        ASSERT_FALSE(fresh.IsEOF());
        for (int i = 0; i < n; ++i)
            EXPECT_TRUE(rs.GetFieldValue(i) == fresh.GetFieldValue(i)) << step << ", field " << i;
    };

    CRecordset rs(&m_db);
    rs.Open(CRecordset::dbOpenTable, "CAll");
    for (size_t r = 0; r < rows.size(); ++r)
    {
        rs.AddNew();
        for (int i = 0; i < n; ++i)
            rs.SetFieldValue(i, rows[r][static_cast<size_t>(i)]);
        rs.Update();
        expectAsStored(rs, "added");
        rs.Edit();
        for (int i = 0; i < n; ++i)
            rs.SetFieldValue(i, rows[(r + 1) % rows.size()][static_cast<size_t>(i)]);
        rs.Update();
        expectAsStored(rs, "edited");
    }

    // The trigger rewrites the text column after the insert, so rs must show 'tagged' rather than
    // the "1.50" it wrote.
    m_db.Execute("CREATE TRIGGER \"Tagged\" AFTER INSERT ON \"CAll\" BEGIN UPDATE \"CAll\" "
                 "SET \"f10\" = 'tagged' WHERE rowid = new.rowid; END");
    rs.AddNew();
    for (int i = 0; i < n; ++i)
        rs.SetFieldValue(i, rows[0][static_cast<size_t>(i)]);
    rs.Update();
    EXPECT_EQ(rs.GetFieldValue(8).strVal(), "tagged");
    expectAsStored(rs, "triggered");
}

// Statements and the shape of their rows are kept by the database; a column
// added to the table is seen once the engine has prepared the text again.
TEST_F(RecordsetTest, ARecordsetSeesAColumnAddedToItsTable)
{
    const CString sql = "SELECT * FROM \"CThing\" WHERE \"Count\" >= ?";
    CRecordset rs(&m_db);
    // Only rows with Count 30 and 40 match; the table still has three columns here.
    rs.Open(CRecordset::dbOpenDynaset, sql, {COleVariant(30)});
    ASSERT_EQ(rs.GetFieldCount(), 3);
    m_db.Execute("ALTER TABLE \"CThing\" ADD COLUMN \"Extra\" LONG_INT");
    m_db.Execute("UPDATE \"CThing\" SET \"Extra\" = \"Count\" + 1");
    rs.Open(CRecordset::dbOpenDynaset, sql, {COleVariant(30)});
    rs.Open(CRecordset::dbOpenDynaset, sql, {COleVariant(30)});
    ASSERT_EQ(rs.GetFieldCount(), 4);
    EXPECT_EQ(rs.sGetFieldName(3), "Extra");
    // Extra was set to Count + 1, so the first matching row, Count 30, shows 31.
    EXPECT_EQ(rs.GetFieldValue(3).lVal(), 31);
    rs.Edit();
    // The column added after the first open is also writable through Edit and Update.
    rs.SetFieldValue(3, COleVariant(5));
    rs.Update();
    EXPECT_EQ(rs.GetFieldValue(3).lVal(), 5);
}

TEST_F(RecordsetTest, MovingFindingAndDeleting)
{
    CRecordset rs(&m_db);
    // The filter leaves n2, n3 and n4 (Count 20, 30, 40) in rowid order; n1 is outside the set.
    rs.Open(CRecordset::dbOpenDynaset,
            "SELECT * FROM \"CThing\" WHERE \"Count\" >= ? ORDER BY rowid", {COleVariant(20)});
    EXPECT_EQ(rs.GetRecordCount(), 3);
    EXPECT_FALSE(rs.IsBOF());
    EXPECT_EQ(rs.GetFieldValue(1).strVal(), "n2");
    rs.MoveLast();
    EXPECT_EQ(rs.GetFieldValue(1).strVal(), "n4");
    rs.MoveNext();
    EXPECT_TRUE(rs.IsEOF());
    // Moving on past EOF, or reading a field there, throws instead of returning.
    EXPECT_EQ(Code([&] { rs.MoveNext(); }), JET_NO_CURRENT_RECORD);
    EXPECT_EQ(Code([&] { rs.GetFieldValue(0); }), JET_NO_CURRENT_RECORD);
    // From EOF, MovePrev lands on the last row, n4, Count 40.
    rs.MovePrev();
    EXPECT_EQ(rs.GetFieldValue(2).lVal(), 40);

    EXPECT_TRUE(rs.FindFirst("\"Name\" = ?", {COleVariant("n3")}));
    EXPECT_EQ(rs.GetFieldValue(2).lVal(), 30);
    // n1 exists in the table but not in this set, so the find fails and the current row is left as
    // it was.
    EXPECT_FALSE(rs.FindFirst("\"Name\" = ?", {COleVariant("n1")})); // not a member
    EXPECT_EQ(rs.GetFieldValue(2).lVal(), 30);                       // stays
    rs.MoveFirst();
    // FindNext starts after the current row n2, so it finds n3 even though n2 also matches.
    EXPECT_TRUE(rs.FindNext("\"Count\" > 0"));
    EXPECT_EQ(rs.GetFieldValue(1).strVal(), "n3");

    // Delete while walking: every row once.
    rs.MoveFirst();
    // Each pass deletes the current row, which then throws on read, and moves on, so all three
    // members go and only n1 remains.
    while (!rs.IsEOF())
    {
        rs.Delete();
        EXPECT_EQ(Code([&] { rs.GetFieldValue(0); }), JET_RECORD_DELETED);
        rs.MoveNext();
    }
    EXPECT_EQ(Sql(m_path, "SELECT group_concat(Name) FROM CThing"), "n1");
}

TEST_F(RecordsetTest, EditingAddressesTheRowByRowid)
{
    CRecordset rs(&m_db);
    // OID -20000 selects row 2, which has Count 20.
    rs.Open(CRecordset::dbOpenDynaset, "SELECT * FROM \"CThing\" WHERE \"OID\" = ?",
            {COleVariant::Currency(-20000)});
    // Another connection changes the row: Edit starts from what it holds now.
    Sql(m_path, "UPDATE CThing SET Count = 99 WHERE OID = -20000");
    // Until Edit, the recordset still shows the value it read when opened.
    EXPECT_EQ(rs.GetFieldValue(2).lVal(), 20);
    rs.Edit();
    // Edit re-reads the row by rowid, so it starts from the other connection's 99; the update
    // keeps that Count.
    EXPECT_EQ(rs.GetFieldValue(2).lVal(), 99);
    rs.SetFieldValue(1, "renamed");
    rs.Update();
    EXPECT_EQ(Sql(m_path, "SELECT Name || Count FROM CThing WHERE OID = -20000"), "renamed99");

    // After AddNew and Update the new row is current and can be edited.
    rs.AddNew();
    // Only OID is set; Name and Count of the new row stay NULL until the edit below.
    rs.SetFieldValue(0, COleVariant::Currency(-50000));
    rs.Update();
    EXPECT_EQ(rs.GetFieldValue(0).cyVal(), -50000);
    rs.Edit();
    rs.SetFieldValue(2, COleVariant(5));
    rs.Update();
    EXPECT_EQ(Sql(m_path, "SELECT Count FROM CThing WHERE OID = -50000"), "5");

    // A row deleted by someone else.
    Sql(m_path, "DELETE FROM CThing WHERE OID = -50000");
    // The row was deleted through the other connection, so Edit finds no row with its rowid.
    EXPECT_EQ(Code([&] { rs.Edit(); }), JET_RECORD_DELETED);
}

TEST_F(RecordsetTest, EngineErrorsHaveDatabaseCodes)
{
    CRecordset rs(&m_db);
    EXPECT_EQ(Code([&] { rs.Open(CRecordset::dbOpenTable, "CMissing"); }), JET_NO_SUCH_TABLE);
    // Text that is not a SELECT, or that holds a second statement, is rejected as a syntax error.
    EXPECT_EQ(Code([&] { rs.Open(CRecordset::dbOpenDynaset, "DELETE FROM \"CThing\""); }),
              JET_SYNTAX);
    EXPECT_EQ(Code(
                  [&] {
                      rs.Open(CRecordset::dbOpenDynaset,
                              "SELECT * FROM \"CThing\"; DROP TABLE \"CThing\"");
                  }),
              JET_SYNTAX);
    // The failed opens leave the recordset closed.
    EXPECT_FALSE(rs.IsOpen());

    rs.Open(CRecordset::dbOpenTable, "CThing");
    // CThing has three fields, so index 3 is out of range.
    EXPECT_EQ(Code([&] { rs.GetFieldValue(3); }), JET_ITEM_NOT_FOUND);
    // Setting a field or calling Update needs AddNew or Edit first.
    EXPECT_EQ(Code([&] { rs.SetFieldValue(1, "x"); }), JET_NOT_EDITING);
    EXPECT_EQ(Code([&] { rs.Update(); }), JET_NOT_EDITING);
    rs.AddNew();
    rs.SetFieldValue(0, COleVariant::Currency(-10000));
    // -10000 is row 1's OID, which the unique index already holds.
    EXPECT_EQ(Code([&] { rs.Update(); }), JET_DUPLICATE_KEY);
    rs.SetFieldValueNull(0);
    EXPECT_EQ(Code([&] { rs.Update(); }), JET_NULL_IN_KEY);
    // Leaves add mode after the failed updates, so no pending row is kept.
    rs.CancelUpdate();

    CRecordset readOnly(&m_db);
    readOnly.Open(CRecordset::dbOpenDynaset, "SELECT * FROM \"CThing\"", {},
                  CRecordset::dbReadOnly);
    EXPECT_EQ(Code([&] { readOnly.Edit(); }), JET_OPERATION_NOT_SUPPORTED);

    CRecordset empty(&m_db);
    empty.Open(CRecordset::dbOpenDynaset, "SELECT * FROM \"CThing\" WHERE 0");
    // A query with no rows has no last record to move to.
    EXPECT_EQ(Code([&] { empty.MoveLast(); }), JET_NO_CURRENT_RECORD);

    CTableDef again(&m_db);
    again.Create("CThing");
    again.CreateField("OID", dbCurrency, 8);
    // Field names clash regardless of case: "oid" repeats "OID".
    EXPECT_EQ(Code([&] { again.CreateField("oid", dbLong, 4); }), JET_FIELD_DEFINED_TWICE);
    // CThing already exists from SetUp.
    EXPECT_EQ(Code([&] { again.Append(); }), JET_TABLE_EXISTS);

    // The same index name on another table.
    CTableDef other(&m_db);
    other.Create("COther");
    other.CreateField("OID", dbCurrency, 8);
    CDaoIndexInfo index;
    index.m_strName = "Main OID Index";
    index.m_fields.push_back({"OID", false});
    other.CreateIndex(index);
    EXPECT_EQ(Code([&] { other.Append(); }), 0);
    // The index is stored under the table name, a colon and its own name, so one index name can be
    // used on two tables.
    EXPECT_EQ(Sql(m_path, "SELECT name FROM pragma_index_list('COther')"), "COther:Main OID Index");
}

TEST_F(RecordsetTest, EditLocksTheObjectAgainstOtherUsers)
{
    // A second connection to the same file, which stands for another user.
    CDB other;
    other.Open(m_path);
    CRecordset mine(&m_db), theirs(&other), second(&m_db);
    const DBParams key{COleVariant::Currency(-30000)};
    const CString sql = "SELECT * FROM \"CThing\" WHERE \"OID\" = ?";
    mine.Open(CRecordset::dbOpenDynaset, sql, key);
    theirs.Open(CRecordset::dbOpenDynaset, sql, key);
    second.Open(CRecordset::dbOpenDynaset, sql, key);

    mine.Edit();
    EXPECT_EQ(Code([&] { theirs.Edit(); }), JET_RECORD_LOCKED);
    EXPECT_EQ(Code([&] { theirs.Delete(); }), JET_RECORD_LOCKED);
    // The lock belongs to the recordset, so a second recordset on the same connection is refused
    // too.
    EXPECT_EQ(Code([&] { second.Edit(); }), JET_RECORD_LOCKED); // another recordset, same user
    mine.Edit();                                                // again: kept
    mine.SetFieldValue(2, COleVariant(1));
    mine.Update(); // releases
    EXPECT_EQ(Code([&] { theirs.Edit(); }), 0);
    // theirs took the lock once mine's update released it, so now mine is the one refused.
    EXPECT_EQ(Code([&] { mine.Edit(); }), JET_RECORD_LOCKED);
    theirs.Close(); // releases
    EXPECT_EQ(Code([&] { mine.Edit(); }), 0);

    // Other objects stay free; optimistic locking locks in Update only.
    CRecordset free(&other);
    // Row -40000 is another object, so its lock is independent of the held one.
    free.Open(CRecordset::dbOpenDynaset, sql, {COleVariant::Currency(-40000)});
    EXPECT_EQ(Code([&] { free.Edit(); }), 0);
    free.CancelUpdate();
    CRecordset optimistic(&other);
    optimistic.Open(CRecordset::dbOpenDynaset, sql, key);
    // With this mode Edit takes no lock; Update tries to take it and fails while mine holds the
    // row.
    optimistic.SetLockingMode(false);
    optimistic.Edit();
    EXPECT_EQ(Code([&] { optimistic.Update(); }), JET_RECORD_LOCKED);

    // An edit that fails keeps the lock the recordset held before it.
    other.Execute("DELETE FROM \"CThing\" WHERE \"OID\" = ?", key);
    EXPECT_EQ(Code([&] { mine.Edit(); }), JET_RECORD_DELETED);
    int probe = 0;
    // The other connection still cannot take the lock for key -30000, so mine's failed Edit kept
    // it.
    EXPECT_EQ(Code([&] { other.pGetLockFile()->Lock(CRecordLockFile::nOffsetOf(-30000), &probe); }),
              JET_RECORD_LOCKED);
}
} // namespace
