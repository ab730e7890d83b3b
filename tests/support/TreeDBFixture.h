#pragma once
// A fresh database file for each test, saving an object as the file's root
// and reading it back, direct SQLite access for looking into and changing
// the file, and the numbered texts the tree and the persistence layer use.

#include "persist/DB.h"
#include "persist/EMCException.h"
#include "persist/Persists.h"
#include "platform/ResourceStrings.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

class TreeDBFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InstallTexts();
        std::string pattern = (std::filesystem::temp_directory_path() / "tree-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
        m_path = CString((m_dir / "test.tdb").string());
    }
    void TearDown() override
    {
        resource_strings::SetLoader({});
        std::filesystem::remove_all(m_dir);
    }

    static void InstallTexts()
    {
        static const std::map<unsigned, const char*> texts = {
            {363, "Copy of %1"},
            {364, "Copy (%1) of %2"},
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
    }

    // Creates the file and saves obj into it as its root.
    void SaveNew(CPersists& obj)
    {
        CDB db;
        db.Create(m_path, true);
        ASSERT_TRUE(db.IsOpen());
        obj.Save(&db, true, true);
        db.SetRootOID(obj.GetOID());
        obj.SetDirty(false, true);
    }

    // Reads the file's root into obj; the text of a CEMCException, if any.
    std::string Load(CPersists& obj, bool shallow = false)
    {
        CDB db;
        db.Open(m_path);
        EXPECT_TRUE(db.IsOpen());
        obj.SetInMemory(false);
        obj.SetOID(db.GetRootOID());
        try
        {
            obj.Restore(&db, false, shallow);
        }
        catch (const CEMCException& e)
        {
            return e.sGetErrorMessage().str();
        }
        return {};
    }

    // Runs one statement on the file through a connection of its own.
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

    std::filesystem::path m_dir;
    CString m_path;
};
