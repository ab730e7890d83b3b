/*
 * Each call opens a connection of its own to the file, through CDB for objects and SQLite for raw
 * SQL; a failed ASSERT ends the void method at once.
 */
#include "testsupport/TempDatabase.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <stdexcept>
#include <system_error>

#include <unistd.h>

TempDatabase::TempDatabase(const char* fileName)
{
    // mkdtemp replaces the trailing XXXXXX in place with a unique suffix and creates the folder,
    // so pattern becomes its path.
    std::string pattern = (std::filesystem::temp_directory_path() / "emi-test-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make a temporary folder from " + pattern);
    m_dir = pattern;
    m_path = CString((m_dir / fileName).string());
}

TempDatabase::~TempDatabase()
{
    std::error_code error;
    // The error code keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(m_dir, error);
}

void TempDatabase::SaveNew(CPersists& obj, bool clearOIDs, bool markSaved)
{
    CDB db;
    db.Create(m_path, true);
    ASSERT_TRUE(db.IsOpen());
    if (clearOIDs)
        obj.ClearOIDs();
    obj.Save(&db, true, true);
    // A resource library makes itself the root of its new file.
    if (db.GetRootOID().IsEmpty())
        db.SetRootOID(obj.GetOID());
    db.FinishCreate();
    if (markSaved)
        obj.SetDirty(false, true);
}

void TempDatabase::SaveAgain(CPersists& obj)
{
    CDB db;
    db.Open(m_path);
    ASSERT_TRUE(db.IsOpen());
    obj.Save(&db, true, true);
}

void TempDatabase::Restore(CPersists& obj, const COID& oid, bool keepInMemory, bool shallow)
{
    CDB db;
    db.Open(m_path);
    ASSERT_TRUE(db.IsOpen());
    if (!keepInMemory)
        obj.SetInMemory(false);
    // An empty oid, as by the default argument, reads the root the file recorded at SaveNew.
    obj.SetOID(oid.IsEmpty() ? db.GetRootOID() : oid);
    obj.Restore(&db, false, shallow);
}

std::string TempDatabase::Load(CPersists& obj, const COID& oid, bool keepInMemory, bool shallow)
{
    try
    {
        // A failed ASSERT inside Restore returns without throwing, so Load then returns empty as
        // well; only CEMCException becomes text, any other exception passes on.
        Restore(obj, oid, keepInMemory, shallow);
    }
    catch (const CEMCException& e)
    {
        return e.sGetErrorMessage().str();
    }
    return {};
}

void TempDatabase::Sql(const std::string& sql, const std::vector<unsigned char>* blob)
{
    sqlite3* con = nullptr;
    ASSERT_EQ(sqlite3_open(m_path.c_str(), &con), SQLITE_OK);
    // Without a blob, sqlite3_exec runs every statement of the text in turn.
    if (!blob)
    {
        char* error = nullptr;
        EXPECT_EQ(sqlite3_exec(con, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK)
            << (error ? error : "");
        sqlite3_free(error);
        sqlite3_close(con);
        return;
    }
    sqlite3_stmt* st = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(con, sql.c_str(), -1, &st, nullptr), SQLITE_OK)
        << sqlite3_errmsg(con);
    if (st)
    {
        // Parameter indices start at 1; SQLITE_TRANSIENT makes SQLite copy the bytes, so the
        // vector need not outlive the statement.
        sqlite3_bind_blob(st, 1, blob->data(), static_cast<int>(blob->size()), SQLITE_TRANSIENT);
        EXPECT_EQ(sqlite3_step(st), SQLITE_DONE) << sqlite3_errmsg(con);
        sqlite3_finalize(st);
    }
    sqlite3_close(con);
}

std::vector<std::string> TempDatabase::Column(const std::string& sql)
{
    std::vector<std::string> values;
    sqlite3* con = nullptr;
    EXPECT_EQ(sqlite3_open(m_path.c_str(), &con), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(con, sql.c_str(), -1, &st, nullptr), SQLITE_OK)
        << sqlite3_errmsg(con);
    // A failed prepare leaves st null, so the loop runs no step and the list stays empty.
    while (st && sqlite3_step(st) == SQLITE_ROW)
    {
        const unsigned char* text = sqlite3_column_text(st, 0);
        values.emplace_back(text ? reinterpret_cast<const char*>(text) : "NULL");
    }
    sqlite3_finalize(st);
    sqlite3_close(con);
    return values;
}

std::vector<std::string> TempDatabase::Columns(const std::string& table)
{
    return Column("SELECT name FROM pragma_table_info('" + table + "') ORDER BY cid");
}

std::string TempDatabase::Count(const std::string& table)
{
    auto values = Column("SELECT count(*) FROM \"" + table + "\"");
    // An empty string means the query gave no row, as when the table does not exist and the
    // prepare fails.
    return values.empty() ? "" : values.front();
}
