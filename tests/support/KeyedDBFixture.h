#pragma once
// Shared by the keyed-collection and settings tests: the English texts, a
// fresh database file a test, saving an object as the file's root and
// reading it back, and direct SQLite access for looking into and changing the
// file.

#include "lexicon/Lexicon.h"
#include "persist/DB.h"
#include "persist/EMCException.h"
#include "persist/Persists.h"
#include "platform/ResourceStrings.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

class KeyedDBFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(LexSetLanguage("ENU"));
        std::string pattern = (std::filesystem::temp_directory_path() / "keyed-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
        m_path = CString((m_dir / "test.tdb").string());
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }

    // Creates the file and saves obj into it as its root.
    void SaveNew(CPersists& obj)
    {
        CDB db;
        db.Create(m_path, true);
        ASSERT_TRUE(db.IsOpen());
        obj.ClearOIDs();
        obj.Save(&db, true, true);
        db.SetRootOID(obj.GetOID());
    }

    // Saves obj again into the existing file.
    void SaveAgain(CPersists& obj)
    {
        CDB db;
        db.Open(m_path);
        ASSERT_TRUE(db.IsOpen());
        obj.Save(&db, true, true);
    }

    // Reads the file's root into obj, marked not in memory first unless
    // inMemory. Returns the text of the CEMCException thrown, if any.
    std::string Load(CPersists& obj, bool inMemory = false)
    {
        CDB db;
        db.Open(m_path);
        EXPECT_TRUE(db.IsOpen());
        if (!inMemory)
            obj.SetInMemory(false);
        obj.SetOID(db.GetRootOID());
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

    void Sql(const std::string& sql)
    {
        sqlite3* con = nullptr;
        ASSERT_EQ(sqlite3_open(m_path.c_str(), &con), SQLITE_OK);
        char* error = nullptr;
        EXPECT_EQ(sqlite3_exec(con, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK)
            << (error ? error : "");
        sqlite3_free(error);
        sqlite3_close(con);
    }

    // The first column of a query's rows, as text.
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

    std::string Count(const std::string& table)
    {
        auto v = Column("SELECT count(*) FROM \"" + table + "\"");
        return v.empty() ? "" : v.front();
    }

    // The column names of a table, in order.
    std::vector<std::string> Columns(const std::string& table)
    {
        return Column("SELECT name FROM pragma_table_info('" + table + "') ORDER BY cid");
    }

    std::filesystem::path m_dir;
    CString m_path;
};
