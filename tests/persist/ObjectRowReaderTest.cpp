// Rows read by identifier, with read-ahead: whatever the order of the
// look-ups, the reader gives the row a query by identifier gives, and never
// a row that changed after it was read ahead.

#include "DBTestSupport.h"

#include "persist/DBMethodGuard.h"
#include "persist/ObjectRowReader.h"
#include "persist/Recordset.h"

#include <algorithm>
#include <numeric>
#include <vector>

using dbtest::DBTest;
using dbtest::Sql;

namespace
{
constexpr int ROWS = 100;

std::int64_t OidOf(int i)
{
    return 1000 + 10 * i;
}

class ObjectRowReaderTest : public DBTest
{
protected:
    void SetUp() override
    {
        DBTest::SetUp();
        m_path = m_dir.File("rows.tdb");
        m_db.Create(m_path, false);
    }

    // ROWS rows in rowid order; with unique false the identifiers have an
    // index that is not unique, and the row after the last repeats row 5's
    // identifier.
    void MakeTable(bool unique)
    {
        m_db.Execute("CREATE TABLE \"CThing\" (\"OID\" CURRENCY_INT NOT NULL, \"Name\" "
                     "MEMO_TEXT, \"Count\" LONG_INT, \"Block\" LONGBINARY_BLOB)");
        m_db.Execute(CString("CREATE ") + (unique ? "UNIQUE " : "") +
                     "INDEX \"CThing:Main OID Index\" ON \"CThing\" (\"OID\")");
        for (int i = 0; i < ROWS; ++i)
            m_db.Execute("INSERT INTO \"CThing\" VALUES (?, ?, ?, ?)",
                         {COleVariant::Currency(OidOf(i)),
                          COleVariant(CString::Formatted("thing %d", i)), COleVariant(i),
                          COleVariant(std::vector<unsigned char>(static_cast<size_t>(i), 7))});
        if (!unique)
            m_db.Execute("INSERT INTO \"CThing\" VALUES (?, 'second of 5', 500, NULL)",
                         {COleVariant::Currency(OidOf(5))});
    }

    // What a recordset shows first for the identifier; empty when none.
    std::vector<COleVariant> Queried(std::int64_t oid)
    {
        CRecordset rs(&m_db);
        rs.Open(CRecordset::dbOpenDynaset, "SELECT * FROM \"CThing\" WHERE \"OID\" = ?",
                {COleVariant::Currency(oid)});
        return rs.IsEOF() ? std::vector<COleVariant>() : rs.GetFieldValues();
    }

    // Reads the identifiers in that order within one operation and compares
    // every row with the query's.
    void ExpectRowsAsQueried(const std::vector<std::int64_t>& oids)
    {
        CDBMethodGuard operation(&m_db, "Restore", CDBMethodGuard::READ);
        for (const std::int64_t oid : oids)
        {
            CObjectRowReader::Row row;
            const bool found = m_db.GetRowReader().bRead("CThing", oid, row);
            const std::vector<COleVariant> queried = Queried(oid);
            ASSERT_EQ(found, !queried.empty()) << oid;
            if (found)
            {
                EXPECT_TRUE(row.values == queried) << oid;
            }
        }
        m_db.MethodExit();
    }

    CString m_path;
    CDB m_db;
};

TEST_F(ObjectRowReaderTest, GivesTheRowsAQueryGivesInAnyOrder)
{
    std::vector<std::int64_t> inOrder(ROWS);
    for (int i = 0; i < ROWS; ++i)
        inOrder[static_cast<size_t>(i)] = OidOf(i);
    std::vector<std::int64_t> reversed(inOrder.rbegin(), inOrder.rend());
    // Row 5 asked for again after the rows past its second row were read.
    std::vector<std::int64_t> fiveAgain = inOrder;
    fiveAgain.push_back(OidOf(5));
    // Forward in steps, skipping rows, with identifiers no row has.
    std::vector<std::int64_t> gaps;
    for (int i = 0; i < ROWS; i += 3)
        gaps.insert(gaps.end(), {OidOf(i), OidOf(i) + 1});

    const struct
    {
        const char* name;
        bool unique;
        std::vector<std::int64_t> oids;
    } cases[] = {
        {"in table order", true, inOrder},
        {"reversed", true, reversed},
        {"with gaps and missing rows", true, gaps},
        {"not unique: the first of two rows", false, fiveAgain},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_db.Execute("DROP TABLE IF EXISTS \"CThing\"");
        MakeTable(c.unique);
        ExpectRowsAsQueried(c.oids);
    }
}

TEST_F(ObjectRowReaderTest, ReadsAheadOnlyWhileTheOrderFollowsTheTable)
{
    MakeTable(true);
    CDBMethodGuard operation(&m_db, "Restore", CDBMethodGuard::READ);
    CObjectRowReader& reader = m_db.GetRowReader();
    CObjectRowReader::Row row;
    ASSERT_TRUE(reader.bRead("CThing", OidOf(50), row));
    ASSERT_TRUE(reader.bRead("CThing", OidOf(10), row));
    EXPECT_FALSE(reader.bHoldsRows()) << "no order yet";
    ASSERT_TRUE(reader.bRead("CThing", OidOf(11), row));
    EXPECT_TRUE(reader.bHoldsRows()) << "the next rows are read ahead";
    m_db.MethodExit();
    EXPECT_FALSE(reader.bHoldsRows()) << "dropped when the operation ends";
}

TEST_F(ObjectRowReaderTest, RowsChangedAfterTheyWereReadAheadAreReadAgain)
{
    MakeTable(true);
    CObjectRowReader& reader = m_db.GetRowReader();
    CObjectRowReader::Row row;
    {
        // Rows 2 and on are read ahead, then row 3 is changed by this
        // operation.
        CDBMethodGuard operation(&m_db, "Save");
        ASSERT_TRUE(reader.bRead("CThing", OidOf(0), row));
        ASSERT_TRUE(reader.bRead("CThing", OidOf(1), row));
        ASSERT_TRUE(reader.bHoldsRows());
        m_db.Execute("UPDATE \"CThing\" SET \"Count\" = 33 WHERE \"OID\" = ?",
                     {COleVariant::Currency(OidOf(3))});
        ASSERT_TRUE(reader.bRead("CThing", OidOf(3), row));
        EXPECT_EQ(row.values[2].lVal(), 33);
        m_db.MethodExit();
    }

    // Another user changes a row between two operations.
    {
        CDBMethodGuard operation(&m_db, "Restore", CDBMethodGuard::READ);
        ASSERT_TRUE(reader.bRead("CThing", OidOf(20), row));
        ASSERT_TRUE(reader.bRead("CThing", OidOf(21), row));
        m_db.MethodExit();
    }
    Sql(m_path, "UPDATE CThing SET Name = 'changed' WHERE Count = 22");
    {
        CDBMethodGuard operation(&m_db, "Restore", CDBMethodGuard::READ);
        ASSERT_TRUE(reader.bRead("CThing", OidOf(22), row));
        EXPECT_EQ(row.values[1].strVal(), "changed");
        m_db.MethodExit();
    }
}
} // namespace
