#pragma once
// A database file in a fresh temporary folder of its own, deleted with the
// object: saving an object as the file's root, reading objects back, and
// direct SQLite access for looking into and changing the file. A fixture
// derives from ::testing::Test and from this; a test may also keep one.

#include "persist/DB.h"
#include "persist/EMCException.h"
#include "persist/OID.h"
#include "persist/Persists.h"

#include <filesystem>
#include <string>
#include <vector>

class TempDatabase
{
public:
    // Makes the folder (std::runtime_error when it cannot); fileName is the
    // name of the database file inside it. The file itself is not created.
    explicit TempDatabase(const char* fileName = "test.tdb");
    ~TempDatabase();
    TempDatabase(const TempDatabase&) = delete;
    TempDatabase& operator=(const TempDatabase&) = delete;

    // Creates the file and saves obj into it as its root; clearOIDs first
    // clears the identifiers obj (and what it holds) kept from another file,
    // markSaved afterwards marks obj and what it holds as not dirty.
    void SaveNew(CPersists& obj, bool clearOIDs, bool markSaved);

    // Saves obj again into the existing file.
    void SaveAgain(CPersists& obj);

    // Reads obj from the file under oid (the file's root when oid is empty),
    // marked not in memory first unless keepInMemory; shallow as in
    // CPersists::Restore. What the restore throws is passed on.
    void Restore(CPersists& obj, const COID& oid = COID(), bool keepInMemory = false,
                 bool shallow = false);

    // As Restore; the text of the CEMCException the restore threw, "" when
    // it threw none.
    std::string Load(CPersists& obj, const COID& oid = COID(), bool keepInMemory = false,
                     bool shallow = false);

    // Runs SQL on the file through a connection of its own. Without a blob
    // the text may hold several statements; with one, the blob is bound to
    // the first parameter of its one statement.
    void Sql(const std::string& sql, const std::vector<unsigned char>* blob = nullptr);

    // The values of the first column of a query's rows, as text ("NULL" for
    // a null value).
    std::vector<std::string> Column(const std::string& sql);

    // The column names of a table, in order.
    std::vector<std::string> Columns(const std::string& table);

    // The number of rows of a table, as text.
    std::string Count(const std::string& table);

    std::filesystem::path m_dir; // the folder
    CString m_path;              // the database file in it
};
