/*
 * Implements CRecordset: it reads every row of a one-table SELECT into memory and serves
 * positions, field reads, edits and row locks from that copy. Open turns the source into a "SELECT
 * rowid, ..." text and takes its prepared statement and row layout from the database's cache.
 * ReadRows then binds the parameters, steps the statement to its end and resets it. Moves walk
 * m_rows through m_nPos and m_bDeleted. AddNew or Edit fills m_buffer and m_changed; Update turns
 * them into an INSERT or UPDATE and then stores the written row back into m_rows. Locks go through
 * the database's CRecordLockFile, with this object as owner and one byte per OID.
 */
#include "persist/Recordset.h"

#include "persist/Engine.h"
#include "persist/RecordLock.h"

#include <algorithm>
#include <cctype>
#include <set>

namespace
{
// Marked [[noreturn]], so callers can use it as the last statement of a check.
[[noreturn]] void NoCurrentRecord()
{
    engine::Throw(JET_NO_CURRENT_RECORD, "No current record.");
}

// "SELECT ..." with the rowid added as the first result column.
CString WithRowID(const CString& sql)
{
    // Skips leading white space and needs a case-insensitive "SELECT" followed by white space. For
    // example, "  select * FROM T" gives "SELECT rowid, * FROM T". "SELECT" alone and "SELECTX"
    // both throw.
    const std::string& s = sql.str();
    size_t i = 0;
    while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i])))
        ++i;
    const CString keyword(s.substr(i, 6));
    if (keyword.CompareNoCase("SELECT") != 0 || i + 6 >= s.size() ||
        !std::isspace(static_cast<unsigned char>(s[i + 6])))
        engine::Throw(JET_SYNTAX, "A recordset is opened on one SELECT statement.");
    return CString("SELECT rowid,") + CString(s.substr(i + 6));
}
} // namespace

// The table and columns of a statement's rows (after the rowid column).
std::shared_ptr<const CRecordsetLayout> CRecordset::MakeLayout(sqlite3_stmt* stmt)
{
    // Column 0 is the added rowid, so the table is taken from column 1. A statement with only the
    // rowid column has no table and throws.
    const int count = sqlite3_column_count(stmt);
    const char* table = count > 1 ? sqlite3_column_table_name(stmt, 1) : nullptr;
    if (!table)
        engine::Throw(JET_SYNTAX, "A recordset shows the columns of one table.");
    auto layout = std::make_shared<CRecordsetLayout>();
    layout->table = table;
    for (int i = 1; i < count; ++i)
    {
        const char* t = sqlite3_column_table_name(stmt, i);
        const char* origin = sqlite3_column_origin_name(stmt, i);
        // Computed columns have no table or origin name, so they are rejected along with columns
        // of a second table.
        if (!t || !origin || layout->table != t)
            engine::Throw(JET_SYNTAX, "A recordset shows the columns of one table.");
        Column column;
        column.name = origin;
        const char* declared = sqlite3_column_decltype(stmt, i);
        column.type = engine::TypeOfDeclared(declared);
        column.exact = engine::bExactDeclared(declared);
        // Positions exclude the rowid column. In "SELECT rowid, OID, Name", OID is at i = 1 and is
        // stored as 0. Only the first OID column counts.
        if (layout->oidColumn < 0 && column.name.CompareNoCase("OID") == 0)
            layout->oidColumn = i - 1;
        layout->columns.push_back(std::move(column));
    }
    return layout;
}

CRecordset::CRecordset(CDB* db) : m_pDB(db) {}

CRecordset::~CRecordset()
{
    Close();
}

void CRecordset::Open(int type, const CString& source, const DBParams& params, int options)
{
    // Reopening first drops the previous rows, the pending edit and the lock.
    Close();
    sqlite3* connection = m_pDB ? m_pDB->GetConnection() : nullptr;
    if (!connection)
        engine::Throw(JET_INVALID_OPERATION, "The database is not open.");

    CString sql;
    // Any type other than dbOpenTable is taken as SELECT text.
    if (type == dbOpenTable)
        sql = "SELECT rowid, * FROM " + CDB::sQuoteName(source) + " ORDER BY rowid";
    else
        sql = WithRowID(source);

    // Statements are kept prepared by the database (one per text), with the
    // shape of their rows; a recordset binds its parameters whenever it reads.
    CDB::CachedStatement& entry = m_pDB->CachedEntryWithLayout(sql);
    sqlite3_stmt* stmt = entry.stmt;

    m_pStatement = stmt;
    m_strSQL = std::move(sql);
    m_pLayout = entry.layout;
    m_strTable = m_pLayout->table;
    m_nOidColumn = m_pLayout->oidColumn;
    m_params = params;
    m_bReadOnly = (options & dbReadOnly) != 0;
    // With dbAppendOnly no rows are read, yet m_pStatement is set. The recordset is open, empty,
    // and both BOF and EOF.
    if (options & dbAppendOnly)
        return;
    try
    {
        ReadRows();
    }
    catch (...)
    {
        // Close clears m_pStatement, so a failed read leaves the recordset closed rather than half
        // open.
        Close();
        throw;
    }
}

void CRecordset::Close() noexcept
{
    DropEdit();
    // Unlock runs while m_pDB is still set. m_bHeld is cleared, so a reopened recordset is no
    // longer marked as held.
    Unlock();
    m_bHeld = false;
    // The statement belongs to the database's cache (and was reset after
    // reading).
    m_pStatement = nullptr;
    m_strSQL.Empty();
    m_rows.clear();
    m_pLayout.reset();
    m_params.clear();
    m_strTable.Empty();
    m_nOidColumn = -1;
    m_nPos = 0;
    m_bDeleted = false;
}

void CRecordset::CheckOpen() const
{
    if (!m_pStatement)
        engine::Throw(JET_INVALID_OPERATION, "The recordset is not open.");
}

void CRecordset::CheckCurrent() const
{
    CheckOpen();
    if (m_bDeleted)
        engine::Throw(JET_RECORD_DELETED, "The record is deleted.");
    // A position of -1 (BOF) or size() (EOF) is not a current record.
    if (m_nPos < 0 || m_nPos >= static_cast<long>(m_rows.size()))
        NoCurrentRecord();
}

void CRecordset::CheckWritable() const
{
    CheckOpen();
    if (m_bReadOnly)
        engine::Throw(JET_OPERATION_NOT_SUPPORTED, "The recordset is read-only.");
}

void CRecordset::ReadRows()
{
    // Taken from the cache anew: other recordsets share it, and a closed
    // database has finalized it.
    m_pStatement = m_pDB->pCachedStatement(m_strSQL);
    // Another recordset sharing the cached statement may have left it stepped or bound, so it is
    // reset and cleared before the parameters are bound.
    sqlite3_reset(m_pStatement);
    sqlite3_clear_bindings(m_pStatement);
    for (size_t i = 0; i < m_params.size(); ++i)
        engine::BindValue(m_pDB->GetConnection(), m_pStatement, static_cast<int>(i) + 1,
                          m_params[i]);
    // Rows are gathered in a local vector, so a failed Requery keeps the old rows and position.
    std::vector<Row> rows;
    try
    {
        for (;;)
        {
            const int rc = sqlite3_step(m_pStatement);
            if (rc == SQLITE_DONE)
                break;
            if (rc != SQLITE_ROW)
                engine::Throw(m_pDB->GetConnection(), rc);
            Row row;
            // Column 0 is the rowid; the layout's column i is read from result column i + 1.
            row.rowid = sqlite3_column_int64(m_pStatement, 0);
            row.values.reserve(Columns().size());
            for (size_t i = 0; i < Columns().size(); ++i)
                row.values.push_back(
                    engine::ReadValue(m_pStatement, static_cast<int>(i) + 1, Columns()[i].type));
            rows.push_back(std::move(row));
        }
    }
    catch (...)
    {
        // The statement is reset on failure too, so no partly stepped statement stays in the
        // shared cache.
        sqlite3_reset(m_pStatement);
        throw;
    }
    // Reset at once: an unreset statement keeps its read snapshot.
    sqlite3_reset(m_pStatement);
    m_rows = std::move(rows);
    // The recordset is positioned on the first row; with no rows it is both BOF and EOF.
    m_nPos = 0;
    m_bDeleted = false;
}

CString CRecordset::sInsertText(const CRecordsetLayout& layout, const std::vector<bool>& changed)
{
    // An empty column list also counts as all changed. For columns (OID, Name) with changed {true,
    // false}, the text is INSERT INTO table (OID) VALUES (?).
    const bool all = std::find(changed.begin(), changed.end(), false) == changed.end();
    if (all && !layout.insertAll.IsEmpty())
        return layout.insertAll;
    CString names, marks;
    for (size_t i = 0; i < layout.columns.size(); ++i)
    {
        if (!changed[i])
            continue;
        if (!names.IsEmpty())
        {
            names += ", ";
            marks += ", ";
        }
        names += CDB::sQuoteName(layout.columns[i].name);
        marks += "?";
    }
    const CString sql =
        "INSERT INTO " + CDB::sQuoteName(layout.table) +
        (names.IsEmpty() ? CString(" DEFAULT VALUES") : " (" + names + ") VALUES (" + marks + ")");
    // Only the every-column text is kept in the (shared, mutable) layout; partial inserts are
    // built anew each time.
    if (all)
        layout.insertAll = sql;
    return sql;
}

bool CRecordset::bReadRow(std::int64_t rowid, std::vector<COleVariant>& values)
{
    // The text is built once per layout and reused by every recordset of the same source. It has
    // no rowid column, so values are read from index 0 here.
    CString& sql = m_pLayout->selectRow;
    if (sql.IsEmpty())
    {
        CString text("SELECT ");
        for (size_t i = 0; i < Columns().size(); ++i)
        {
            if (i)
                text += ", ";
            text += CDB::sQuoteName(Columns()[i].name);
        }
        text += " FROM " + CDB::sQuoteName(m_strTable) + " WHERE rowid = ?";
        sql = text;
    }
    engine::Statement st(*m_pDB, sql);
    st.Bind(1, COleVariant::Currency(rowid));
    if (!st.Step())
        return false;
    values.clear();
    for (size_t i = 0; i < Columns().size(); ++i)
        values.push_back(engine::ReadValue(st.get(), static_cast<int>(i), Columns()[i].type));
    st.Reset();
    return true;
}

bool CRecordset::bTakeStoredRow(std::vector<COleVariant>& values)
{
    // Converted values are made first; texts and blocks, which are stored as
    // they are, are then moved out of the buffer.
    std::vector<COleVariant> stored(Columns().size());
    std::vector<bool> same(Columns().size(), false);
    for (size_t i = 0; i < Columns().size(); ++i)
    {
        // Any column that is not set, or not declared exactly, means the stored form cannot be
        // inferred, and the caller re-reads the row.
        if (!m_changed[i] || !Columns()[i].exact)
            return false;
        const VARTYPE type = m_buffer[i].GetType();
        // Texts and byte arrays matching the column type are stored unchanged and can be moved.
        // Other values go through bStoredValue, which may refuse them.
        if ((type == VT_BSTR && Columns()[i].type == VT_BSTR) ||
            (type == (VT_ARRAY | VT_UI1) && Columns()[i].type == (VT_ARRAY | VT_UI1)))
            same[i] = true;
        else if (!engine::bStoredValue(m_buffer[i], Columns()[i].type, stored[i]))
            return false;
    }
    // Nothing leaves m_buffer until every column has passed. A false result therefore leaves the
    // buffer whole for the caller's fallback.
    for (size_t i = 0; i < Columns().size(); ++i)
        if (same[i])
            stored[i] = std::move(m_buffer[i]);
    values = std::move(stored);
    return true;
}

// ---------------------------------------------------------------------------
// Position

bool CRecordset::IsBOF() const
{
    CheckOpen();
    // After Delete the recordset is neither BOF nor EOF, even when the last row went. This lasts
    // until the next move.
    return !m_bDeleted && (m_rows.empty() || m_nPos < 0);
}

bool CRecordset::IsEOF() const
{
    CheckOpen();
    return !m_bDeleted && (m_rows.empty() || m_nPos >= static_cast<long>(m_rows.size()));
}

void CRecordset::MoveFirst()
{
    CheckOpen();
    // A move drops a pending edit without writing it.
    DropEdit();
    if (m_rows.empty())
        NoCurrentRecord();
    m_nPos = 0;
    m_bDeleted = false;
    // The held lock is released if the new row belongs to another object.
    KeepLockOfCurrent();
}

void CRecordset::MoveLast()
{
    CheckOpen();
    DropEdit();
    if (m_rows.empty())
        NoCurrentRecord();
    m_nPos = static_cast<long>(m_rows.size()) - 1;
    m_bDeleted = false;
    KeepLockOfCurrent();
}

void CRecordset::MoveNext()
{
    CheckOpen();
    DropEdit();
    if (m_bDeleted)
    {
        // The row after the deleted one already stands at its place.
        m_bDeleted = false;
        KeepLockOfCurrent();
        return;
    }
    // MoveNext from BOF (-1) reaches row 0; from the last row it reaches EOF. Only a move from EOF
    // throws.
    if (m_rows.empty() || m_nPos >= static_cast<long>(m_rows.size()))
        NoCurrentRecord();
    ++m_nPos;
    KeepLockOfCurrent();
}

void CRecordset::MovePrev()
{
    CheckOpen();
    DropEdit();
    // After Delete, --m_nPos lands on the row before the deleted one. From row 0 it reaches BOF
    // (-1).
    if (!m_bDeleted && (m_rows.empty() || m_nPos < 0))
        NoCurrentRecord();
    m_bDeleted = false;
    --m_nPos;
    KeepLockOfCurrent();
}

std::int64_t CRecordset::GetRowID() const
{
    CheckCurrent();
    return m_rows[static_cast<size_t>(m_nPos)].rowid;
}

bool CRecordset::bFind(const CString& criteria, const DBParams& params, long from)
{
    CheckOpen();
    DropEdit();
    // The condition runs over the whole table, not the recordset's source; its text is inserted as
    // given and only params are bound. The matches are then looked up among the rows held. For
    // example, rows with rowid 5, 9, 12 and matches {9, 12} from 0 give position 1.
    engine::Statement st(*m_pDB, "SELECT rowid FROM " + CDB::sQuoteName(m_strTable) + " WHERE (" +
                                     criteria + ")");
    st.Bind(params);
    std::set<std::int64_t> matches;
    while (st.Step())
        matches.insert(sqlite3_column_int64(st.get(), 0));
    st.Reset();
    // from is clamped at 0, so FindNext from BOF starts at the first row.
    for (long i = std::max(from, 0L); i < static_cast<long>(m_rows.size()); ++i)
    {
        if (matches.count(m_rows[static_cast<size_t>(i)].rowid))
        {
            m_nPos = i;
            m_bDeleted = false;
            KeepLockOfCurrent();
            return true;
        }
    }
    KeepLockOfCurrent();
    return false;
}

bool CRecordset::FindFirst(const CString& criteria, const DBParams& params)
{
    return bFind(criteria, params, 0);
}

bool CRecordset::FindNext(const CString& criteria, const DBParams& params)
{
    // After Delete the following row already sits at m_nPos, so the search starts there.
    return bFind(criteria, params, m_bDeleted ? m_nPos : m_nPos + 1);
}

void CRecordset::Requery()
{
    CheckOpen();
    DropEdit();
    ReadRows();
    KeepLockOfCurrent();
}

// ---------------------------------------------------------------------------
// Editing

std::int64_t CRecordset::nLockKey(const std::vector<COleVariant>& values) const
{
    // Without an OID column, every row shares the single TABLE_ROW_OFFSET byte.
    if (m_nOidColumn < 0 || m_nOidColumn >= static_cast<int>(values.size()))
        return CRecordLockFile::TABLE_ROW_OFFSET;
    const COleVariant& v = values[static_cast<size_t>(m_nOidColumn)];
    std::int64_t raw = 0;
    // An OID that is neither VT_CY nor VT_I4 (Null, for one) gives raw 0.
    if (v.GetType() == VT_CY)
        raw = v.cyVal();
    else if (v.GetType() == VT_I4)
        raw = v.lVal();
    return CRecordLockFile::nOffsetOf(raw);
}

void CRecordset::Lock(std::int64_t key)
{
    CRecordLockFile* file = m_pDB->pGetLockFile();
    if (!file)
        engine::Throw(JET_CANNOT_OPEN, "The lock file of the database is not available.");
    // At most one lock is held. A different key releases the old one first, even if taking the new
    // one then throws 3260. The same key is a no-op in the lock file.
    if (m_bLocked && m_nLockKey != key)
        Unlock();
    file->Lock(key, this);
    m_bLocked = true;
    m_nLockKey = key;
}

void CRecordset::Unlock() noexcept
{
    if (!m_bLocked)
        return;
    if (CRecordLockFile* file = m_pDB->pGetLockFile())
        file->Unlock(m_nLockKey, this);
    // Cleared even when the lock file is no longer available.
    m_bLocked = false;
}

void CRecordset::DropEdit() noexcept
{
    // Leaves any lock in place; EndEdit and the moves decide about it.
    m_nEditMode = dbEditNone;
    m_buffer.clear();
    m_changed.clear();
}

void CRecordset::EndEdit() noexcept
{
    DropEdit();
    // A recordset the database holds keeps its object locked until it is
    // closed: no other user can take the row between two of its edits.
    if (m_bHeld)
        KeepLockOfCurrent();
    else
        Unlock();
}

void CRecordset::KeepLockOfCurrent() noexcept
{
    if (!m_bLocked)
        return;
    // The lock stays only while the current row's object key equals the held key. Deleted rows,
    // BOF and EOF all release it.
    const bool current = !m_bDeleted && m_nPos >= 0 && m_nPos < static_cast<long>(m_rows.size()) &&
                         nLockKey(m_rows[static_cast<size_t>(m_nPos)].values) == m_nLockKey;
    if (!current)
        Unlock();
}

void CRecordset::AddNew()
{
    CheckWritable();
    EndEdit();
    // Every field starts as Null and unmarked; unmarked columns are left out of the INSERT, so the
    // table's defaults apply.
    m_buffer.assign(Columns().size(), COleVariant::Null());
    m_changed.assign(Columns().size(), false);
    m_nEditMode = dbEditAdd;
}

void CRecordset::Edit()
{
    CheckWritable();
    CheckCurrent();
    DropEdit();
    Row& row = m_rows[static_cast<size_t>(m_nPos)];
    // A lock this recordset holds on the row is kept, not taken anew (and
    // not given up when the edit fails).
    const bool heldBefore = m_bLocked && m_nLockKey == nLockKey(row.values);
    // In optimistic mode no lock is taken here; Update takes it.
    if (m_bPessimistic)
        Lock(nLockKey(row.values));
    try
    {
        // Edit what the row holds now (another user may have changed it).
        std::vector<COleVariant> values;
        if (!bReadRow(row.rowid, values))
            engine::Throw(JET_RECORD_DELETED, "The record is deleted.");
        // The cached row takes the fresh values, so later reads see them even if the edit is
        // cancelled.
        row.values = values;
    }
    catch (...)
    {
        if (!heldBefore)
            Unlock();
        throw;
    }
    m_buffer = row.values;
    // No field is marked, so Update writes only the fields set during this edit.
    m_changed.assign(Columns().size(), false);
    m_nEditMode = dbEditInProgress;
}

void CRecordset::Update()
{
    CheckWritable();
    if (m_nEditMode == dbEditNone)
        engine::Throw(JET_NOT_EDITING, "Update without AddNew or Edit.");
    sqlite3* connection = m_pDB->GetConnection();
    DBParams params;
    CString sql;
    if (m_nEditMode == dbEditAdd)
    {
        const bool all = std::find(m_changed.begin(), m_changed.end(), false) == m_changed.end();
        // With every column set, the cached text is used and the whole buffer is bound in column
        // order. Otherwise only the set values are bound, in the same order as sInsertText's
        // marks.
        sql = sInsertText(*m_pLayout, m_changed);
        if (!all)
            for (size_t i = 0; i < Columns().size(); ++i)
                if (m_changed[i])
                    params.push_back(m_buffer[i]);
        // total_changes64 also counts rows written by triggers. A difference of exactly 1 means
        // only the insert itself wrote.
        const sqlite3_int64 before = sqlite3_total_changes64(connection);
        // Every column in order: the edit buffer is bound as it is.
        m_pDB->Execute(sql, all ? m_buffer : params);
        const std::int64_t rowid = sqlite3_last_insert_rowid(connection);
        Row row;
        row.rowid = rowid;
        // Every column written and nothing else changed (no trigger): the
        // row holds what was written, so it is not read again.
        const bool stored =
            sqlite3_total_changes64(connection) - before == 1 && bTakeStoredRow(row.values);
        // Fallbacks in order: the values inferred from the buffer, the row read back, then the
        // buffer as written.
        if (!stored && !bReadRow(rowid, row.values))
            row.values = m_buffer;
        m_rows.push_back(std::move(row));
        // The new row becomes the current row.
        m_nPos = static_cast<long>(m_rows.size()) - 1;
        m_bDeleted = false;
        EndEdit();
        return;
    }

    // Moves drop the edit, so m_nPos is still the row Edit read.
    Row& row = m_rows[static_cast<size_t>(m_nPos)];
    // In optimistic mode the lock is taken only now; EndEdit releases it or keeps it for a held
    // recordset.
    if (!m_bPessimistic)
        Lock(nLockKey(row.values));
    CString assignments;
    for (size_t i = 0; i < Columns().size(); ++i)
    {
        if (!m_changed[i])
            continue;
        if (!assignments.IsEmpty())
            assignments += ", ";
        assignments += CDB::sQuoteName(Columns()[i].name) + " = ?";
        params.push_back(m_buffer[i]);
    }
    // With no field set, nothing is written and the edit just ends.
    if (!assignments.IsEmpty())
    {
        // The rowid is the last parameter, matching the WHERE clause after the assignments.
        params.push_back(COleVariant::Currency(row.rowid));
        sql = "UPDATE " + CDB::sQuoteName(m_strTable) + " SET " + assignments + " WHERE rowid = ?";
        const sqlite3_int64 before = sqlite3_total_changes64(connection);
        // A result of 0 means no row matched the rowid: another user deleted it.
        if (m_pDB->Execute(sql, params) == 0)
            engine::Throw(JET_RECORD_DELETED, "The record is deleted.");
        std::vector<COleVariant> values;
        if (sqlite3_total_changes64(connection) - before == 1 && bTakeStoredRow(values))
            row.values = std::move(values);
        else
            row.values = bReadRow(row.rowid, values) ? values : m_buffer;
    }
    EndEdit();
}

void CRecordset::CancelUpdate()
{
    EndEdit();
}

void CRecordset::Delete()
{
    CheckWritable();
    CheckCurrent();
    DropEdit();
    const Row& row = m_rows[static_cast<size_t>(m_nPos)];
    // Delete always takes the lock, whatever the locking mode. It is released right after, on
    // success and failure alike.
    Lock(nLockKey(row.values));
    try
    {
        if (m_pDB->Execute("DELETE FROM " + CDB::sQuoteName(m_strTable) + " WHERE rowid = ?",
                           {COleVariant::Currency(row.rowid)}) == 0)
            engine::Throw(JET_RECORD_DELETED, "The record is deleted.");
    }
    catch (...)
    {
        Unlock();
        throw;
    }
    Unlock();
    // After the erase, m_nPos names the following row (or EOF), which MoveNext and FindNext rely
    // on.
    m_rows.erase(m_rows.begin() + m_nPos);
    m_bDeleted = true;
}

// ---------------------------------------------------------------------------
// Fields

CString CRecordset::sGetFieldName(int index) const
{
    CheckOpen();
    if (index < 0 || index >= static_cast<int>(Columns().size()))
        engine::Throw(JET_ITEM_NOT_FOUND, CString::Formatted("No field at position %d.", index));
    return Columns()[static_cast<size_t>(index)].name;
}

void CRecordset::GetFieldValue(int index, COleVariant& value) const
{
    CheckOpen();
    if (index < 0 || index >= static_cast<int>(Columns().size()))
        engine::Throw(JET_ITEM_NOT_FOUND, CString::Formatted("No field at position %d.", index));
    // While editing, fields come from the buffer, even after AddNew at EOF with no current row.
    if (m_nEditMode != dbEditNone)
    {
        value = m_buffer[static_cast<size_t>(index)];
        return;
    }
    CheckCurrent();
    value = m_rows[static_cast<size_t>(m_nPos)].values[static_cast<size_t>(index)];
}

COleVariant CRecordset::GetFieldValue(int index) const
{
    COleVariant value;
    GetFieldValue(index, value);
    return value;
}

const std::vector<COleVariant>& CRecordset::GetFieldValues() const
{
    CheckOpen();
    if (m_nEditMode != dbEditNone)
        return m_buffer;
    CheckCurrent();
    return m_rows[static_cast<size_t>(m_nPos)].values;
}

void CRecordset::SetFieldValue(int index, const COleVariant& value)
{
    CheckOpen();
    if (m_nEditMode == dbEditNone)
        engine::Throw(JET_NOT_EDITING, "Update without AddNew or Edit.");
    if (index < 0 || index >= static_cast<int>(Columns().size()))
        engine::Throw(JET_ITEM_NOT_FOUND, CString::Formatted("No field at position %d.", index));
    m_buffer[static_cast<size_t>(index)] = value;
    // Only marked fields are written by Update, even when the value equals the old one.
    m_changed[static_cast<size_t>(index)] = true;
}

void CRecordset::SetFieldValue(int index, COleVariant&& value)
{
    CheckOpen();
    if (m_nEditMode == dbEditNone)
        engine::Throw(JET_NOT_EDITING, "Update without AddNew or Edit.");
    if (index < 0 || index >= static_cast<int>(Columns().size()))
        engine::Throw(JET_ITEM_NOT_FOUND, CString::Formatted("No field at position %d.", index));
    m_buffer[static_cast<size_t>(index)] = std::move(value);
    m_changed[static_cast<size_t>(index)] = true;
}

void CRecordset::SetFieldValue(int index, const char* text)
{
    // The text becomes a VT_BSTR variant and goes through the move overload.
    SetFieldValue(index, COleVariant(CString(text)));
}

void CRecordset::SetFieldValueNull(int index)
{
    SetFieldValue(index, COleVariant::Null());
}
