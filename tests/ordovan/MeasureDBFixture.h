#pragma once
// A fresh database file a test, saving an object as the file's root and
// reading objects back, and a look into the file through SQLite.

#include "persist/DB.h"
#include "persist/Persists.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

class MeasureDBFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "measure-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
        m_path = CString((m_dir / "test.tdb").string());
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

    // Reads obj (which has its OID) from the file; not in memory first
    // unless keepFlags.
    void Restore(CPersists& obj, bool keepFlags = false)
    {
        CDB db;
        db.Open(m_path);
        ASSERT_TRUE(db.IsOpen());
        if (!keepFlags)
            obj.SetInMemory(false);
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

    void Sql(const std::string& sql)
    {
        sqlite3* con = nullptr;
        ASSERT_EQ(sqlite3_open(m_path.c_str(), &con), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(con, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK)
            << sqlite3_errmsg(con);
        sqlite3_close(con);
    }

    std::filesystem::path m_dir;
    CString m_path;
};
