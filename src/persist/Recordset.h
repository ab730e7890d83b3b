#pragma once
// CRecordset: the recordset layer over SQLite prepared statements, with the
// operations the persistence code uses of a database recordset.
//
// Opening:
//   Open(dbOpenTable, "<table name>")            every row of the table, in rowid order
//   Open(dbOpenDynaset, "SELECT * FROM \"T\" WHERE \"OID\" = ?", {COleVariant::Currency(raw)})
// A dynaset source is one SELECT over one table; values are bound to its '?'
// parameters (never formatted into the text). Rows are addressed by rowid.
// Opening (and Requery) reads the rows and resets the statement at once, so no
// read snapshot stays pinned: the recordset shows the rows and values as they
// were then; Requery reads them again (also rows other processes added).
// Edit re-reads the current row after locking it.
//
// Fields are addressed by position: 0 is the table's first column.
// Field values are COleVariant; the declared column type decides the variant
// type (CURRENCY_INT -> VT_CY, SHORT_INT -> VT_I2, LONG_INT -> VT_I4,
// BOOLEAN_INT -> VT_BOOL, BYTE_INT -> VT_UI1, SINGLE_REAL -> VT_R4,
// DOUBLE -> VT_R8, DATETIME_REAL -> VT_DATE, TEXT(n)/MEMO_TEXT -> VT_BSTR,
// BINARY_BLOB/LONGBINARY_BLOB -> VT_ARRAY|VT_UI1); NULL gives VT_NULL.
//
// Locking: with pessimistic locking (the default), Edit locks the current
// row's object (the identifier in the table's "OID" column; tables without
// one lock their rows together) until Update, CancelUpdate, Close, or a move
// or Requery that leaves that object's row (Edit again on the same row keeps
// the lock; it is not released in between).
// A row another user (another process, or another recordset or CDB of this
// one) holds gives CDaoException 3260. A recordset in the database's lock
// registry (CDB::RegisterRecordset) keeps the lock of its row across Update
// and CancelUpdate until it is closed. Delete needs the lock too. With
// optimistic locking the lock is taken for the write in Update only.
//
// After Update of a new row (AddNew), the new row is the current row.
//
// Every failure throws CDaoException with a code of JET_ERROR.

#include "persist/DB.h"
#include "persist/Exception.h"
#include "platform/String.h"
#include "platform/Variant.h"

#include <cstdint>
#include <memory>
#include <vector>

struct sqlite3_stmt;

// The shape of the rows of one SELECT text: its table and columns. The
// database keeps it with the prepared statement, so that opening a recordset
// on a text seen before does not ask the engine about every column again.
struct CRecordsetLayout
{
    struct Column
    {
        CString name; // the table column it comes from
        VARTYPE type; // variant type by its declared type
        bool exact;   // declared exactly as one of the known types
    };
    CString table;
    std::vector<Column> columns;
    int oidColumn = -1; // position of the "OID" column, -1 without one
    // Texts made at first use: the insert of every column, the read of
    // one row by rowid, the write of every column but "OID" by rowid, and the
    // read of the rowid and some columns by "OID" (for findColumns).
    mutable CString insertAll;
    mutable CString selectRow;
    mutable CString updateAll;
    mutable CString findByOID;
    mutable std::vector<int> findColumns;
};

class CRecordset
{
public:
    enum OPEN_TYPE
    {
        dbOpenTable = 1,
        dbOpenDynaset = 2
    };
    enum OPEN_OPTION
    {
        dbReadOnly = 4,
        // Only for adding rows: the rows the source selects are not read
        // (the recordset starts empty), so opening costs no query.
        dbAppendOnly = 8,
        dbSeeChanges = 512
    };
    enum EDIT_MODE
    {
        dbEditNone = 0,
        dbEditInProgress = 1,
        dbEditAdd = 2
    };

    explicit CRecordset(CDB* db);
    // The shape of the rows of a prepared "SELECT rowid, ..." statement (the
    // columns after the rowid); throws CDaoException when they do not all
    // come from one table.
    static std::shared_ptr<const CRecordsetLayout> MakeLayout(sqlite3_stmt* stmt);
    // The insert of the columns marked changed (in column order, a '?'
    // each), "DEFAULT VALUES" for none; the text of every column is kept in
    // the layout.
    static CString sInsertText(const CRecordsetLayout& layout, const std::vector<bool>& changed);
    virtual ~CRecordset();
    CRecordset(const CRecordset&) = delete;
    CRecordset& operator=(const CRecordset&) = delete;

    void Open(int type, const CString& source, const DBParams& params = DBParams(),
              int options = 0);
    // Ends a pending edit (and its lock) and frees the statement.
    void Close() noexcept;
    bool IsOpen() const { return m_pStatement != nullptr; }
    CDB* pGetDatabase() const { return m_pDB; }
    // The table the rows come from, and the shape of the rows (null while closed).
    const CString& sGetTableName() const { return m_strTable; }
    std::shared_ptr<const CRecordsetLayout> GetLayout() const { return m_pLayout; }

    void SetLockingMode(bool pessimistic) { m_bPessimistic = pessimistic; }
    bool GetLockingMode() const { return m_bPessimistic; }

    // Position.
    bool IsBOF() const;
    bool IsEOF() const;
    void MoveFirst();
    void MoveLast();
    void MoveNext();
    void MovePrev();
    long GetRecordCount() const { return static_cast<long>(m_rows.size()); }
    // The rowid of the current row.
    std::int64_t GetRowID() const;

    // The first / next row after the current one whose values satisfy the
    // condition (an SQL expression over the table's columns with '?'
    // parameters, e.g. "\"ClsId\" = ?"); it becomes the current row. False
    // (position unchanged) when there is none.
    bool FindFirst(const CString& criteria, const DBParams& params = DBParams());
    bool FindNext(const CString& criteria, const DBParams& params = DBParams());

    // Reads the rows again with the same source and parameters; positioned on
    // the first row.
    void Requery();

    // Editing.
    void AddNew();
    void Edit();
    void Update();
    void CancelUpdate();
    // Deletes the current row; move to reach another one.
    void Delete();
    int GetEditMode() const { return m_nEditMode; }

    // Fields by position.
    short GetFieldCount() const { return static_cast<short>(Columns().size()); }
    CString sGetFieldName(int index) const;
    void GetFieldValue(int index, COleVariant& value) const;
    COleVariant GetFieldValue(int index) const;
    // Every field of the current row (of the edit buffer while editing), in
    // position order; valid until the recordset moves, edits or closes.
    const std::vector<COleVariant>& GetFieldValues() const;
    // Only while editing (AddNew or Edit).
    void SetFieldValue(int index, const COleVariant& value);
    void SetFieldValue(int index, COleVariant&& value);
    void SetFieldValue(int index, const char* text);
    void SetFieldValueNull(int index);

private:
    friend class CDB; // marks the recordsets of its lock registry

    using Column = CRecordsetLayout::Column;
    struct Row
    {
        std::int64_t rowid;
        std::vector<COleVariant> values;
    };

    const std::vector<Column>& Columns() const
    {
        static const std::vector<Column> none;
        return m_pLayout ? m_pLayout->columns : none;
    }
    void CheckOpen() const;
    void CheckCurrent() const;
    void CheckWritable() const;
    void ReadRows();
    bool bReadRow(std::int64_t rowid, std::vector<COleVariant>& values);
    // The row as stored after a write of every column from the edit buffer,
    // when that follows from the written values: the buffer is moved into
    // values. False (the buffer kept) otherwise.
    bool bTakeStoredRow(std::vector<COleVariant>& values);
    void DropEdit() noexcept;
    void EndEdit() noexcept;
    void KeepLockOfCurrent() noexcept;
    std::int64_t nLockKey(const std::vector<COleVariant>& values) const;
    void Lock(std::int64_t key);
    void Unlock() noexcept;
    bool bFind(const CString& criteria, const DBParams& params, long from);

    CDB* m_pDB;
    sqlite3_stmt* m_pStatement = nullptr; // from the database's statement cache
    CString m_strSQL;                     // its text
    DBParams m_params;
    CString m_strTable;
    int m_nOidColumn = -1; // position of the "OID" column, -1 without one
    bool m_bReadOnly = false;
    bool m_bPessimistic = true;
    std::shared_ptr<const CRecordsetLayout> m_pLayout; // null while closed
    std::vector<Row> m_rows;
    long m_nPos = 0;         // current row: -1 before the first, size() after the last
    bool m_bDeleted = false; // the current row was deleted
    int m_nEditMode = dbEditNone;
    std::vector<COleVariant> m_buffer;
    std::vector<bool> m_changed;
    bool m_bLocked = false;
    bool m_bHeld = false; // in the database's lock registry
    std::int64_t m_nLockKey = 0;
};
