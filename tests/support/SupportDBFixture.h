#pragma once
// Shared by the support tests: a fresh database file a test, saving an
// object as the file's root and reading it back into another object, direct
// SQLite access for looking into and damaging the file, and the numbered
// texts the persistence layer records.

#include "persist/DB.h"
#include "persist/EMCException.h"
#include "persist/Persists.h"
#include "platform/ResourceStrings.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

class SupportDBFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        static const std::map<unsigned, const char*> texts = {
            {6014, "Unable to create object of class %1"},
            {6015, "Cannot restore object with invalid OID"},
            {6016, "Ignoring objects with invalid OID"},
        };
        resource_strings::SetLoader(
            [](unsigned id) -> std::optional<CString>
            {
                auto it = texts.find(id);
                if (it == texts.end())
                    return std::nullopt;
                return CString(it->second);
            });
        std::string pattern = (std::filesystem::temp_directory_path() / "support-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
        m_path = CString((m_dir / "test.tdb").string());
    }
    void TearDown() override
    {
        resource_strings::SetLoader({});
        std::filesystem::remove_all(m_dir);
    }

    // Creates the file and saves obj into it as its root, as a test is saved.
    void SaveNew(CPersists& obj)
    {
        CDB db;
        db.Create(m_path, true);
        ASSERT_TRUE(db.IsOpen());
        obj.ClearOIDs();
        obj.Save(&db, true, true);
        db.SetRootOID(obj.GetOID());
        obj.SetDirty(false, true);
    }

    // Saves obj again into the existing file.
    void SaveAgain(CPersists& obj)
    {
        CDB db;
        db.Open(m_path);
        ASSERT_TRUE(db.IsOpen());
        obj.Save(&db, true, true);
    }

    // Reads the file's root into obj (a fresh object of the root's class).
    // Returns the text of the CEMCException the restore threw, if any.
    std::string Load(CPersists& obj, const COID& oid = COID())
    {
        CDB db;
        db.Open(m_path);
        EXPECT_TRUE(db.IsOpen());
        obj.SetInMemory(false);
        obj.SetOID(oid.IsEmpty() ? db.GetRootOID() : oid);
        try
        {
            obj.Restore(&db, false, false);
        }
        catch (const CEMCException& e)
        {
            return e.sGetErrorMessage().str();
        }
        return {};
    }

    // Runs one statement on the file through a connection of its own; blob,
    // when given, is bound to the statement's first parameter.
    void Sql(const std::string& sql, const std::vector<unsigned char>* blob = nullptr)
    {
        sqlite3* con = nullptr;
        ASSERT_EQ(sqlite3_open(m_path.c_str(), &con), SQLITE_OK);
        sqlite3_stmt* st = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(con, sql.c_str(), -1, &st, nullptr), SQLITE_OK)
            << sqlite3_errmsg(con);
        if (blob)
            sqlite3_bind_blob(st, 1, blob->data(), static_cast<int>(blob->size()),
                              SQLITE_TRANSIENT);
        EXPECT_EQ(sqlite3_step(st), SQLITE_DONE) << sqlite3_errmsg(con);
        sqlite3_finalize(st);
        sqlite3_close(con);
    }

    // The values of the first column of a query's rows, as text.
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

    // The column names of a table, in order.
    std::vector<std::string> Columns(const std::string& table)
    {
        return Column("SELECT name FROM pragma_table_info('" + table + "') ORDER BY cid");
    }

    std::filesystem::path m_dir;
    CString m_path;
};
