/*
 * Answers look-ups of an object's row by its identifier for restores, from a per-table buffer of
 * rows read ahead in rowid order when the look-ups follow the table's order, and otherwise by one
 * indexed query. bRead first tries bTakeAhead. A hit that takes the last buffered row starts the
 * next ReadAhead, with the window doubled. A miss drops the buffer and queries by index. It starts
 * reading ahead only when the found row lies a few rowids above the last one given, a transaction
 * is open and "OID" has a unique index. Every statement comes from the database's cache and is
 * reset and unbound on exit.
 */
#include "persist/ObjectRowReader.h"

#include "persist/DB.h"
#include "persist/Engine.h"

#include <algorithm>

namespace
{
// Resets a statement of the database's cache on every way out.
struct ResetOnExit
{
    sqlite3_stmt* stmt;
    // Runs also when engine::Throw leaves the scope, so a cached statement is never left mid-step
    // or still bound when its next user takes it.
    ~ResetOnExit()
    {
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
    }
};

// Adds each value's text length and block size; this sum is what WINDOW_BYTES limits.
std::size_t Bytes(const std::vector<COleVariant>& values)
{
    std::size_t n = 0;
    for (const COleVariant& v : values)
        n += static_cast<std::size_t>(v.strVal().GetLength()) + v.arrayVal().size();
    return n;
}
} // namespace

CObjectRowReader::Row CObjectRowReader::ReadRow(sqlite3_stmt* stmt, const CRecordsetLayout& layout)
{
    Row row;
    // Column 0 of "SELECT rowid, *" is the rowid, so column i of the layout sits at statement
    // column i + 1.
    row.rowid = sqlite3_column_int64(stmt, 0);
    row.values.reserve(layout.columns.size());
    for (size_t i = 0; i < layout.columns.size(); ++i)
        row.values.push_back(
            engine::ReadValue(stmt, static_cast<int>(i) + 1, layout.columns[i].type));
    return row;
}

bool CObjectRowReader::bTakeAhead(Table& t, std::int64_t oid, Row& row)
{
    // Ahead.oid 0 marks a row no look-up finds, so identifier 0 never matches one.
    if (oid == 0)
        return false;
    std::size_t at = t.next;
    // Fast path: the next expected row is the one asked for. Otherwise the index of the untaken
    // rows is built once. Example: oids [5, 6, 7] with next 0; asking 6 builds {5:0, 6:1, 7:2} and
    // takes position 1; next stays 0.
    if (at >= t.ahead.size() || t.ahead[at].oid != oid)
    {
        if (t.index.empty())
            for (std::size_t i = t.next; i < t.ahead.size(); ++i)
                if (!t.ahead[i].taken && t.ahead[i].oid != 0)
                    t.index.emplace(t.ahead[i].oid, i);
        const auto it = t.index.find(oid);
        if (it == t.index.end())
            return false;
        at = it->second;
        t.index.erase(it);
    }
    else if (!t.index.empty())
        t.index.erase(oid);
    row = std::move(t.ahead[at].row);
    t.ahead[at].taken = true;
    // Skips rows already taken out of order. Example: after 6 then 5 are taken, next moves from 0
    // to 2.
    while (t.next < t.ahead.size() && t.ahead[t.next].taken)
        ++t.next;
    return true;
}

bool CObjectRowReader::bRead(const CString& table, std::int64_t oid, Row& row)
{
    // A table seen for the first time gets lastGiven NONE and unique -1.
    Table& t = m_tables[table.str()];
    if (bTakeAhead(t, oid, row))
    {
        t.lastGiven = row.rowid;
        // The buffer's last row was taken, so the next window is read; rows left untaken are
        // dropped there.
        if (row.rowid == t.aheadEnd)
            ReadAhead(table, t);
        return true;
    }
    // A miss makes the buffered rows useless; they are dropped before the indexed query.
    t.ahead.clear();
    t.index.clear();
    t.next = 0;
    if (!bReadByIndex(table, t, oid, row))
        return false;
    // Example: last given 100, found 105: 5 <= NEAR_ROWS, so following; found 99 or 109 is not.
    const bool following =
        t.lastGiven != NONE && row.rowid > t.lastGiven && row.rowid - t.lastGiven <= NEAR_ROWS;
    t.lastGiven = row.rowid;
    t.aheadEnd = row.rowid;
    // Window 0 stops reading ahead in this table until a look-up follows in order again.
    t.window = 0;
    if (following && m_db.bInTransaction() && bUniqueOID(table))
    {
        t.window = FIRST_WINDOW;
        ReadAhead(table, t);
    }
    return true;
}

bool CObjectRowReader::bReadByIndex(const CString& table, Table& t, std::int64_t oid, Row& row)
{
    CDB::CachedStatement& entry = m_db.CachedEntryWithLayout(
        "SELECT rowid, * FROM " + CDB::sQuoteName(table) + " WHERE \"OID\" = ?");
    t.layout = entry.layout;
    sqlite3_stmt* stmt = entry.stmt;
    ResetOnExit reset{stmt};
    sqlite3_reset(stmt);
    sqlite3_bind_int64(stmt, 1, oid);
    const int rc = sqlite3_step(stmt);
    if (rc == SQLITE_DONE)
        return false;
    if (rc != SQLITE_ROW)
        engine::Throw(m_db.GetConnection(), rc);
    row = ReadRow(stmt, *t.layout);
    return true;
}

void CObjectRowReader::ReadAhead(const CString& table, Table& t)
{
    // Nothing is read without a window, a layout, or an "OID" column whose value can key the rows.
    if (t.window == 0 || !t.layout || t.layout->oidColumn < 0)
        return;
    // Rows read ahead before and not asked for are dropped.
    t.ahead.clear();
    t.index.clear();
    t.next = 0;
    CDB::CachedStatement& entry =
        m_db.CachedEntryWithLayout("SELECT rowid, * FROM " + CDB::sQuoteName(table) +
                                   " WHERE rowid > ? ORDER BY rowid LIMIT ?");
    // The same columns as the look-up by identifier (the table changed
    // meanwhile otherwise: nothing is read ahead).
    if (entry.layout->columns.size() != t.layout->columns.size())
        return;
    sqlite3_stmt* stmt = entry.stmt;
    ResetOnExit reset{stmt};
    sqlite3_reset(stmt);
    // Continues after the last row read ahead, or after the row just found when the read-ahead
    // starts.
    sqlite3_bind_int64(stmt, 1, t.aheadEnd);
    sqlite3_bind_int64(stmt, 2, t.window);
    const int oidColumn = t.layout->oidColumn + 1;
    std::size_t bytes = 0;
    int rc;
    // The byte limit is checked before each step, so one window can pass WINDOW_BYTES by one row's
    // texts and blocks. A cut window leaves aheadEnd at the last row read, and the next read
    // continues from there.
    while (bytes < WINDOW_BYTES && (rc = sqlite3_step(stmt)) == SQLITE_ROW)
    {
        Ahead& a = t.ahead.emplace_back();
        a.row = ReadRow(stmt, *t.layout);
        t.aheadEnd = a.row.rowid;
        bytes += Bytes(a.row.values);
        // Only an identifier stored as an integer is found by a look-up.
        if (sqlite3_column_type(stmt, oidColumn) == SQLITE_INTEGER)
            a.oid = sqlite3_column_int64(stmt, oidColumn);
        // Tells the database there is something for Drop to forget.
        m_bHoldsRows = true;
    }
    // Only a step that ended the loop is checked; a loop stopped by the byte limit has no error to
    // report.
    if (bytes < WINDOW_BYTES && rc != SQLITE_DONE && rc != SQLITE_ROW)
        engine::Throw(m_db.GetConnection(), rc);
    // 16, 32, 64 ... up to 1024. The window doubles also when the byte limit cut the read.
    t.window = std::min(t.window * 2, LAST_WINDOW);
}

// Cached per table in t.unique. The query looks for a unique, non-partial index whose comma-joined
// column list is exactly "OID" (case aside), so a multi-column index does not count.
bool CObjectRowReader::bUniqueOID(const CString& table)
{
    Table& t = m_tables[table.str()];
    if (t.unique < 0)
    {
        CDB::CachedStatement& entry = m_db.CachedEntry(
            "SELECT 1 FROM pragma_index_list(?) AS l WHERE l.\"unique\" AND l.partial = 0 AND "
            "(SELECT group_concat(name) FROM pragma_index_info(l.name)) = 'OID' COLLATE NOCASE");
        sqlite3_stmt* stmt = entry.stmt;
        ResetOnExit reset{stmt};
        sqlite3_reset(stmt);
        // SQLITE_STATIC needs the text to outlive the binding; ResetOnExit clears it before this
        // scope ends.
        sqlite3_bind_text(stmt, 1, table.c_str(), table.GetLength(), SQLITE_STATIC);
        const int rc = sqlite3_step(stmt);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE)
            engine::Throw(m_db.GetConnection(), rc);
        t.unique = rc == SQLITE_ROW ? 1 : 0;
    }
    return t.unique == 1;
}

void CObjectRowReader::Drop() noexcept
{
    // Clears lastGiven and the cached uniqueness too, so a later transaction starts each table
    // afresh.
    if (!m_bHoldsRows && m_tables.empty())
        return;
    m_tables.clear();
    m_bHoldsRows = false;
}
