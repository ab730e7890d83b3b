#pragma once
// Shared by the database tests: the numbered texts of the persistence layer
// (6000 to 6021), a temporary folder, and direct SQLite access for looking into
// files the way the sqlite3 shell shows them.

#include "persist/DB.h"
#include "persist/EMCException.h"
#include "platform/ResourceStrings.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <unistd.h>

namespace dbtest
{
inline void InstallTexts()
{
    static const std::map<unsigned, const char*> texts = {
        {6000, "Error creating the database"},
        {6001, "Error creating the main relations in the database."},
        {6002, "Error - Could not open the database"},
        {6003, "Error - Invalid  database file version"},
        {6004, "Error - Could not open CLSID table"},
        {6005, "Error - Get CLS name for ID"},
        {6006, "Error - Failed to create a new OID"},
        {6007, "Error - OID recordset creation"},
        {6008, "Error - Set Root OID"},
        {6009, "Problem creating object table"},
        {6010, "Problem creating index for %1"},
        {6011, "Problem adding class table map for"},
        {6012, "Could not restore object of type %1 OID"},
        {6013, "Restore locking error"},
        {6014, "Unable to create object of class %1"},
        {6015, "Cannot restore object with invalid OID"},
        {6016, "Ignoring objects with invalid OID"},
        {6017, "Problem adding class to class ID table -%1"},
        {6018, "Invlaid Object pointer."},
        {6019, "Database not open"},
        {6020, "Resource database is missing!"},
        {6021, "Could not open the database for exclusive use. Make sure that no other "
               "applications are accessing the selected database and try again."},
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

// A fresh folder for the test's files, removed afterwards.
class TempDir
{
public:
    TempDir()
    {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "persistdb-XXXXXX").string();
        m_path = ::mkdtemp(pattern.data());
    }
    ~TempDir() { std::filesystem::remove_all(m_path); }
    CString File(const char* name) const { return CString((m_path / name).string()); }

private:
    std::filesystem::path m_path;
};

// Runs SQL on the file through a connection of its own; the text of the
// first column of every row, joined by '|'.
inline std::string Sql(const CString& path, const std::string& sql)
{
    sqlite3* db = nullptr;
    std::string out;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK)
    {
        sqlite3_busy_timeout(db, 5000);
        sqlite3_exec(
            db, sql.c_str(),
            [](void* arg, int n, char** values, char**)
            {
                auto& s = *static_cast<std::string*>(arg);
                for (int i = 0; i < n; ++i)
                {
                    if (!s.empty())
                        s += '|';
                    s += values[i] ? values[i] : "NULL";
                }
                return 0;
            },
            &out, nullptr);
    }
    sqlite3_close(db);
    return out;
}

// Every byte of the file at path (empty when it cannot be read).
inline std::string Bytes(const CString& path)
{
    std::ifstream in(path.str(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The message of the CEMCException that f throws; empty when none is thrown.
template <class F> std::string Thrown(F f)
{
    try
    {
        f();
    }
    catch (const CEMCException& e)
    {
        return e.sGetErrorMessage().str();
    }
    return {};
}

class DBTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InstallTexts();
        m_provider = CDB::GetClassInfoProvider();
    }
    // Puts back the class information the library installed.
    void TearDown() override { CDB::SetClassInfoProvider(m_provider); }

    CDB::ClassInfoProvider m_provider;

    TempDir m_dir;
};
} // namespace dbtest
