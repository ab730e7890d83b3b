/*
 * Turns the engine's result codes and messages into the program's error codes and exceptions, and
 * moves variants in and out of prepared statements. Prepare and Statement run exactly one
 * statement each, either owned or taken from the database's cache. BindValue writes a variant into
 * a parameter. TypeOfDeclared maps a column's declared type to the variant type that ReadValue
 * reads it back as. bStoredValue predicts the value a column of that type gives back for a bound
 * value, so a caller can tell when that value is known without reading the row.
 */
#include "persist/Engine.h"

#include "persist/CommitWatch.h"
#include "platform/FileSizeLimit.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <new>

namespace engine
{
namespace
{
bool Contains(const char* text, const char* part)
{
    return text && std::strstr(text, part) != nullptr;
}
} // namespace

// Exact extended codes come first: the low byte of SQLITE_CONSTRAINT_UNIQUE is plain
// SQLITE_CONSTRAINT, which the second switch does not name and would map to JET_RESERVED. Every
// other code is judged by its primary code (rc & 0xff), so any SQLITE_IOERR_* maps to JET_DISK_IO.
long JetCode(int rc, const char* message)
{
    switch (rc)
    {
    case SQLITE_CONSTRAINT_UNIQUE:
    case SQLITE_CONSTRAINT_PRIMARYKEY:
        return JET_DUPLICATE_KEY;
    case SQLITE_CONSTRAINT_NOTNULL:
        return JET_NULL_IN_KEY;
    default:
        break;
    }
    switch (rc & 0xff)
    {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return JET_ENGINE_BUSY;
    case SQLITE_NOTADB:
        return JET_UNRECOGNIZED_FORMAT;
    case SQLITE_CORRUPT:
        return JET_CORRUPT;
    case SQLITE_FULL:
        return JET_DISK_FULL;
    case SQLITE_READONLY:
        return JET_READ_ONLY;
    case SQLITE_IOERR:
        return JET_DISK_IO;
    case SQLITE_CANTOPEN:
        return JET_CANNOT_OPEN;
    case SQLITE_RANGE:
        return JET_UNKNOWN_NAME;
    // A plain SQLITE_ERROR carries no detail, so the message text picks the code. Unmatched texts,
    // or a null message, give JET_RESERVED.
    case SQLITE_ERROR:
        if (Contains(message, "no such table"))
            return JET_NO_SUCH_TABLE;
        // Tested before the general "already exists" so that an index clash is not reported as an
        // existing table.
        if (Contains(message, "index") && Contains(message, "already exists"))
            return JET_INDEX_EXISTS;
        if (Contains(message, "already exists"))
            return JET_TABLE_EXISTS;
        if (Contains(message, "no such column"))
            return JET_UNKNOWN_NAME;
        if (Contains(message, "syntax error") || Contains(message, "incomplete input") ||
            Contains(message, "unrecognized token"))
            return JET_SYNTAX;
        return JET_RESERVED;
    default:
        return JET_RESERVED;
    }
}

// Falls back to the generic text of the code when there is no connection to ask for its last
// message.
CString Message(sqlite3* db, int rc)
{
    // The engine says "disk I/O error" for a write past the file-size limit:
    // the reason and the limit tell the user what to change. The system
    // error is that of the failed call itself (commit_watch keeps it, for a
    // failed commit too), never one left over from an earlier failure.
    if ((rc & 0xff) == SQLITE_IOERR && commit_watch::nFailedErrno() == EFBIG)
        return file_size_limit::sReason();
    const char* message = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    return message ? message : "";
}

// Running out of memory becomes CMemoryException rather than a database error. Every other failure
// carries both the mapped code and the message it was mapped from.
void Throw(sqlite3* db, int rc)
{
    if ((rc & 0xff) == SQLITE_NOMEM)
        throw CMemoryException();
    const CString message = Message(db, rc);
    throw CDaoException(JetCode(rc, message), message, "SQLite");
}

void Throw(long code, const CString& description)
{
    throw CDaoException(code, description, "SQLite");
}

// Missing or malformed paths give JET_INVALID_PATH; permission and read-only filesystem errors
// give JET_CANNOT_OPEN; any other errno gives JET_DISK_IO. The path, when given, prefixes the
// system's text.
void ThrowErrno(const CString& path, int err)
{
    long code = JET_DISK_IO;
    if (err == ENOENT || err == ENOTDIR || err == ENAMETOOLONG)
        code = JET_INVALID_PATH;
    else if (err == EACCES || err == EPERM || err == EROFS)
        code = JET_CANNOT_OPEN;
    if (path.IsEmpty())
        throw CDaoException(code, CString(std::strerror(err)));
    throw CDaoException(code, CString::Formatted("%s: %s", path, std::strerror(err)));
}

// Only one statement is accepted. Trailing blanks and semicolons are skipped, so "SELECT 1;"
// passes, but "SELECT 1; SELECT 2" throws. SQL with nothing to run gives a null statement with
// SQLITE_OK and is rejected as empty.
sqlite3_stmt* Prepare(sqlite3* db, const CString& sql, unsigned flags)
{
    if (!db)
        Throw(JET_INVALID_OPERATION, "The database is not open.");
    sqlite3_stmt* stmt = nullptr;
    const char* tail = nullptr;
    // The length counts the terminating zero, so the engine may read the text up to and including
    // it.
    int rc = sqlite3_prepare_v3(db, sql.c_str(), sql.GetLength() + 1, flags, &stmt, &tail);
    if (rc != SQLITE_OK)
        Throw(db, rc);
    if (!stmt)
        Throw(JET_SYNTAX, "The statement is empty.");
    while (tail && *tail &&
           (*tail == ' ' || *tail == '\t' || *tail == '\r' || *tail == '\n' || *tail == ';'))
        ++tail;
    if (tail && *tail)
    {
        // The statement is finalized before the throw, otherwise it would leak.
        sqlite3_finalize(stmt);
        Throw(JET_SYNTAX, "Only one statement is allowed.");
    }
    return stmt;
}

Statement::Statement(sqlite3* db, const CString& sql) : m_db(db), m_stmt(Prepare(db, sql)) {}

// A cached statement belongs to the database's cache: this wrapper does not finalize it.
Statement::Statement(CDB& db, const CString& sql)
    : m_db(db.GetConnection()), m_stmt(db.pCachedStatement(sql)), m_bOwned(false)
{
}

// A cached statement is reset and its bindings cleared, so the next user of the cache finds it
// unbound and at its start.
Statement::~Statement()
{
    if (m_bOwned)
        sqlite3_finalize(m_stmt);
    else
    {
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
    }
}

// Engine parameters count from 1, so params[0] binds ?1.
void Statement::Bind(const DBParams& params, bool copy)
{
    for (size_t i = 0; i < params.size(); ++i)
        BindValue(m_db, m_stmt, static_cast<int>(i) + 1, params[i], copy);
}

void Statement::Bind(int index, const COleVariant& value)
{
    BindValue(m_db, m_stmt, index, value);
}

// True for each row and false when done. On failure the statement is reset before throwing, so a
// cached one can be run again. The message comes from the connection.
bool Statement::Step()
{
    int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    sqlite3_reset(m_stmt);
    Throw(m_db, rc);
}

void Statement::Reset() noexcept
{
    sqlite3_reset(m_stmt);
}

// With copy the engine takes its own copy of text and blob bytes (SQLITE_TRANSIENT). Without it,
// the variant's buffer must stay alive and unchanged until the statement is reset or rebound.
void BindValue(sqlite3* db, sqlite3_stmt* stmt, int index, const COleVariant& value, bool copy)
{
    const sqlite3_destructor_type keep = copy ? SQLITE_TRANSIENT : SQLITE_STATIC;
    int rc = SQLITE_OK;
    switch (value.GetType())
    {
    case VT_EMPTY:
    case VT_NULL:
        rc = sqlite3_bind_null(stmt, index);
        break;
    case VT_I2:
        rc = sqlite3_bind_int(stmt, index, value.iVal());
        break;
    case VT_I4:
        rc = sqlite3_bind_int(stmt, index, value.lVal());
        break;
    case VT_R4:
        rc = sqlite3_bind_double(stmt, index, value.fltVal());
        break;
    case VT_R8:
    case VT_DATE:
        rc = sqlite3_bind_double(stmt, index, value.dblVal());
        break;
    case VT_CY:
        rc = sqlite3_bind_int64(stmt, index, value.cyVal());
        break;
    // True is stored as -1, false as 0.
    case VT_BOOL:
        rc = sqlite3_bind_int(stmt, index, value.boolVal() != 0 ? -1 : 0);
        break;
    case VT_UI1:
        rc = sqlite3_bind_int(stmt, index, value.bVal());
        break;
    case VT_BSTR:
        rc = sqlite3_bind_text(stmt, index, value.strVal().c_str(), value.strVal().GetLength(),
                               keep);
        break;
    // An empty block is bound as a zero-length blob: binding a blob whose data pointer is null
    // would store NULL instead.
    case VT_ARRAY | VT_UI1:
        if (value.arrayVal().empty())
            rc = sqlite3_bind_zeroblob(stmt, index, 0);
        else
            rc = sqlite3_bind_blob64(stmt, index, value.arrayVal().data(), value.arrayVal().size(),
                                     keep);
        break;
    // Any other variant type throws before anything is bound.
    default:
        Throw(JET_RESERVED, CString::Formatted("Values of variant type %u cannot be stored.",
                                               static_cast<unsigned>(value.GetType())));
    }
    if (rc != SQLITE_OK)
        Throw(db, rc);
}

// A NULL column always gives a null variant, whatever vt asks for. With VT_EMPTY the type follows
// the engine's storage class of this value.
COleVariant ReadValue(sqlite3_stmt* stmt, int column, VARTYPE vt)
{
    const int storage = sqlite3_column_type(stmt, column);
    if (storage == SQLITE_NULL)
        return COleVariant::Null();
    if (vt == VT_EMPTY)
    {
        switch (storage)
        {
        case SQLITE_INTEGER:
        {
            const sqlite3_int64 v = sqlite3_column_int64(stmt, column);
            // Integers outside the 32-bit range become currency. For example, 3000000000 is read
            // as VT_CY and 5 as VT_I4.
            vt = (v >= INT32_MIN && v <= INT32_MAX) ? VARTYPE(VT_I4) : VARTYPE(VT_CY);
            break;
        }
        case SQLITE_FLOAT:
            vt = VT_R8;
            break;
        case SQLITE_BLOB:
            vt = VT_ARRAY | VT_UI1;
            break;
        default:
            vt = VT_BSTR;
            break;
        }
    }
    switch (vt)
    {
    case VT_I2:
        return COleVariant(static_cast<short>(sqlite3_column_int64(stmt, column)));
    case VT_I4:
        return COleVariant(static_cast<int>(sqlite3_column_int64(stmt, column)));
    case VT_BOOL:
        return COleVariant(sqlite3_column_int64(stmt, column) != 0);
    case VT_UI1:
        return COleVariant(static_cast<unsigned char>(sqlite3_column_int64(stmt, column)));
    case VT_CY:
        return COleVariant::Currency(sqlite3_column_int64(stmt, column));
    case VT_R4:
        return COleVariant(static_cast<float>(sqlite3_column_double(stmt, column)));
    case VT_R8:
        return COleVariant(sqlite3_column_double(stmt, column));
    case VT_DATE:
        return COleVariant(COleDateTime(sqlite3_column_double(stmt, column)));
    case VT_ARRAY | VT_UI1:
    {
        // An empty blob yields a null pointer with 0 bytes, giving an empty vector.
        const auto* p = static_cast<const unsigned char*>(sqlite3_column_blob(stmt, column));
        const int n = sqlite3_column_bytes(stmt, column);
        return COleVariant(std::vector<unsigned char>(p, p + (p ? n : 0)));
    }
    default:
    {
        const auto* p = sqlite3_column_text(stmt, column);
        const int n = sqlite3_column_bytes(stmt, column);
        // A null text pointer is an allocation failure only when the connection says so. Otherwise
        // the value is read as empty text.
        if (!p && sqlite3_errcode(sqlite3_db_handle(stmt)) == SQLITE_NOMEM)
            throw CMemoryException();
        return COleVariant(
            CString(reinterpret_cast<const char*>(p ? p : (const unsigned char*)""), n));
    }
    }
}

// Declared names are compared case-insensitively and must match in full, except that any "TEXT("
// prefix means text. Unknown or missing declarations give VT_EMPTY, so ReadValue picks the type
// per value.
VARTYPE TypeOfDeclared(const char* declared)
{
    if (!declared)
        return VT_EMPTY;
    CString d(declared);
    d.MakeUpper();
    if (d == "CURRENCY_INT")
        return VT_CY;
    if (d == "SHORT_INT")
        return VT_I2;
    if (d == "LONG_INT")
        return VT_I4;
    if (d == "BOOLEAN_INT")
        return VT_BOOL;
    if (d == "BYTE_INT")
        return VT_UI1;
    if (d == "SINGLE_REAL")
        return VT_R4;
    if (d == "DOUBLE")
        return VT_R8;
    if (d == "DATETIME_REAL")
        return VT_DATE;
    if (d == "MEMO_TEXT" || d.Left(5) == "TEXT(")
        return VT_BSTR;
    if (d == "BINARY_BLOB" || d == "LONGBINARY_BLOB")
        return VT_ARRAY | VT_UI1;
    return VT_EMPTY;
}

// True only for a recognised declaration written in its exact form. For "TEXT(" this means at
// least one digit and nothing but digits before the closing bracket. For example, "TEXT(50)"
// passes, while "TEXT()" (6 characters) and "TEXT(5a)" fail.
bool bExactDeclared(const char* declared)
{
    if (!declared || TypeOfDeclared(declared) == VT_EMPTY)
        return false;
    CString d(declared);
    d.MakeUpper();
    if (d.Left(5) != "TEXT(")
        return true;
    // "TEXT(n)": digits and the closing bracket only.
    const std::string& s = d.str();
    if (s.size() < 7 || s.back() != ')')
        return false;
    for (size_t i = 5; i + 1 < s.size(); ++i)
        if (s[i] < '0' || s[i] > '9')
            return false;
    return true;
}

// On true, stored is what ReadValue would give for value in a column of type vt; false means the
// stored value cannot be predicted here. A null or empty value is always stored as NULL.
bool bStoredValue(const COleVariant& value, VARTYPE vt, COleVariant& stored)
{
    const VARTYPE type = value.GetType();
    if (type == VT_EMPTY || type == VT_NULL)
    {
        stored = COleVariant::Null();
        return true;
    }
    // Integer columns (integer affinity) keep a bound integer as it is.
    const bool integerColumn =
        vt == VT_CY || vt == VT_I2 || vt == VT_I4 || vt == VT_BOOL || vt == VT_UI1;
    if (integerColumn)
    {
        // The bound integer is taken as BindValue binds it, then narrowed as ReadValue narrows it.
        // For example, a true VT_BOOL binds -1 and reads back as true from a VT_BOOL column, while
        // 70000 in a VT_I2 column comes back as the short cast of 70000.
        std::int64_t bound = 0;
        switch (type)
        {
        case VT_I2:
            bound = value.iVal();
            break;
        case VT_I4:
            bound = value.lVal();
            break;
        case VT_CY:
            bound = value.cyVal();
            break;
        case VT_BOOL:
            bound = value.boolVal() != 0 ? -1 : 0;
            break;
        case VT_UI1:
            bound = value.bVal();
            break;
        // A text or real bound into an integer column may be converted by the column's affinity,
        // so it is not predicted.
        default:
            return false;
        }
        switch (vt)
        {
        case VT_I2:
            stored = COleVariant(static_cast<short>(bound));
            break;
        case VT_I4:
            stored = COleVariant(static_cast<int>(bound));
            break;
        case VT_BOOL:
            stored = COleVariant(bound != 0);
            break;
        case VT_UI1:
            stored = COleVariant(static_cast<unsigned char>(bound));
            break;
        default:
            stored = COleVariant::Currency(bound);
            break;
        }
        return true;
    }
    // Real columns (real affinity) keep a bound number; NaN is stored as
    // NULL, and a negative zero is left to the engine.
    if (vt == VT_R4 || vt == VT_R8 || vt == VT_DATE)
    {
        double bound = 0;
        if (type == VT_R4)
            bound = value.fltVal();
        else if (type == VT_R8 || type == VT_DATE)
            bound = value.dblVal();
        else
            return false;
        if (std::isnan(bound) || (bound == 0 && std::signbit(bound)))
            return false;
        if (vt == VT_R4)
            stored = COleVariant(static_cast<float>(bound));
        else if (vt == VT_R8)
            stored = COleVariant(bound);
        else
            stored = COleVariant(COleDateTime(bound));
        return true;
    }
    // Texts in text columns and blocks in blob columns stay as they are.
    if (vt == VT_BSTR && type == VT_BSTR)
    {
        stored = value;
        return true;
    }
    if (vt == (VT_ARRAY | VT_UI1) && type == (VT_ARRAY | VT_UI1))
    {
        stored = value;
        return true;
    }
    // Every other pairing, such as text into a blob column, is left unpredicted.
    return false;
}
} // namespace engine
