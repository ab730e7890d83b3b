#pragma once
// Internal to the database layer: SQLite results turned into database error
// codes, statements, and binding and reading of variant values.

#include "persist/DB.h"
#include "persist/Exception.h"
#include "platform/Variant.h"

#include <sqlite3.h>

namespace engine
{
// The database error code of an SQLite result (extended codes understood).
long JetCode(int rc, const char* message);
// The text of an SQLite failure on db (none: the result's own text): the
// engine's message, but for a write that failed on the process's file-size
// limit its reason with the limit in bytes.
CString Message(sqlite3* db, int rc);
// Throws CDaoException for an SQLite failure on db.
[[noreturn]] void Throw(sqlite3* db, int rc);
[[noreturn]] void Throw(long code, const CString& description);
// Throws CDaoException for the system error err of a file operation on path
// (3044 for a path that leads nowhere, 3051 for one refused, 3043 else);
// an empty path leaves the description to the error's text alone, for a
// caller whose message names the file already.
[[noreturn]] void ThrowErrno(const CString& path, int err);

// A prepared statement: one of its own, finalized when it goes, or one of
// the database's statement cache, reset (bindings cleared) when it goes.
class Statement
{
public:
    Statement(sqlite3* db, const CString& sql);
    Statement(CDB& db, const CString& sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    sqlite3_stmt* get() const { return m_stmt; }
    // Binds params to '?' 1, 2, ... With copy false, texts and blocks are
    // bound in place: params must then outlive every step of the statement.
    void Bind(const DBParams& params, bool copy = true);
    void Bind(int index, const COleVariant& value);
    // Next row: true for a row, false at the end; throws on failure.
    bool Step();
    void Reset() noexcept;

private:
    sqlite3* m_db;
    sqlite3_stmt* m_stmt = nullptr;
    bool m_bOwned = true;
};

// Prepares one statement (no second one may follow); throws on failure.
sqlite3_stmt* Prepare(sqlite3* db, const CString& sql, unsigned flags = 0);

// Texts and blocks are copied by the engine, or (copy false) bound in place.
void BindValue(sqlite3* db, sqlite3_stmt* stmt, int index, const COleVariant& value,
               bool copy = true);
// Column value of the current row as a variant of type vt (by the declared type).
COleVariant ReadValue(sqlite3_stmt* stmt, int column, VARTYPE vt);
// The variant type of a declared column type.
VARTYPE TypeOfDeclared(const char* declared);
// True when the declared type is exactly one of the names TypeOfDeclared
// knows (so that its column affinity follows from the variant type).
bool bExactDeclared(const char* declared);
// What ReadValue gives for a column of type vt (declared exactly) after
// value was bound to it and stored: true with stored set when that follows
// from the value alone (a value of the column's own kind), false otherwise.
bool bStoredValue(const COleVariant& value, VARTYPE vt, COleVariant& stored);
} // namespace engine
