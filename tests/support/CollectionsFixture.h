#pragma once
// Shared by the collection tests: the program's English texts, a fresh
// database file a test (TempDatabase) kept open, reading an object back in
// a pass of its own, and a look at the rows of a collection table.

#include "lexicon/Lexicon.h"
#include "persist/DB.h"
#include "persist/EMCException.h"
#include "persist/Persists.h"
#include "persist/Recordset.h"
#include "testsupport/TempDatabase.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

// One row of a collection table, in table order.
struct CollRow
{
    std::int64_t rowid = 0;
    std::int64_t element = 0; // "Collected OID"
    long third = 0;           // the third column, 0 without one
};

class CollectionsFixture : public ::testing::Test, public TempDatabase
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(LexSetLanguage("ENU"));
        m_db.Create(m_path, true);
        ASSERT_TRUE(m_db.IsOpen());
    }
    void TearDown() override { m_db.Close(); }

    // Reads the object saved under oid into target, in a pass of its own,
    // as a file is opened.
    void Load(CPersists& target, const COID& oid, CDB* db = nullptr)
    {
        target.SetOID(oid);
        target.SetInMemory(false);
        target.Restore(db ? db : &m_db, false, false);
    }

    // The rows of table that belong to the collection, in table order.
    std::vector<CollRow> Rows(const char* table, const CPersists& collection)
    {
        std::vector<CollRow> rows;
        CRecordset rs(&m_db);
        rs.Open(CRecordset::dbOpenDynaset,
                "SELECT * FROM " + CDB::sQuoteName(table) + " WHERE \"OID\" = ? ORDER BY rowid",
                {COleVariant::Currency(collection.GetOID().GetValue())});
        for (; !rs.IsEOF(); rs.MoveNext())
        {
            CollRow row;
            row.rowid = rs.GetRowID();
            row.element = rs.GetFieldValue(1).cyVal();
            if (rs.GetFieldCount() > 2)
                row.third = rs.GetFieldValue(2).lVal();
            rows.push_back(row);
        }
        return rows;
    }

    // Whether the object's record is in its class table.
    bool HasRecord(const CPersists& obj) { return HasRecord(obj.GetClassNameA(), obj.GetOID()); }
    bool HasRecord(const CString& table, const COID& oid)
    {
        CRecordset rs(&m_db);
        rs.Open(CRecordset::dbOpenDynaset,
                "SELECT * FROM " + CDB::sQuoteName(table) + " WHERE \"OID\" = ?",
                {COleVariant::Currency(oid.GetValue())});
        return !rs.IsEOF();
    }

    // The text of the exception that op throws, "" when it throws none.
    template <class Op> CString Thrown(Op op)
    {
        try
        {
            op();
        }
        catch (const CEMCException& e)
        {
            return e.sGetErrorMessage();
        }
        return CString();
    }

    CDB m_db;
};

inline std::vector<std::int64_t> ElementsOf(const std::vector<CollRow>& rows)
{
    std::vector<std::int64_t> v;
    for (const CollRow& r : rows)
        v.push_back(r.element);
    return v;
}

inline std::vector<std::int64_t> RowIDsOf(const std::vector<CollRow>& rows)
{
    std::vector<std::int64_t> v;
    for (const CollRow& r : rows)
        v.push_back(r.rowid);
    return v;
}
