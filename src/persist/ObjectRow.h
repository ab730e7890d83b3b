#pragma once
// CObjectRow: one row of a class table as a save writes it (internal to the
// persistence layer). The save sets the values of the row's columns (blocks
// of bytes stay where the object keeps them and are bound in place); the row
// is then added (Insert), or written over the stored row of the object's
// identifier (Update), without reading the stored values first.
//
// Writing over a stored row: bFind reads the rowid of the object's row and
// only the stored values of the columns the save asks for (the identifiers
// of owned objects, which tell the objects a save replaces), or At names
// the row by its rowid; Update then writes every column set but "OID" (the
// identifier the row belongs to) by rowid, through statements the database
// keeps prepared, so an unchanged value costs the engine a comparison and no
// page write. The caller holds the row's record lock (CRowLock) from before
// bFind until the row is written.
//
// Data: the table's layout, per column its value and whether it is set, the
// blocks bound in place, the stored values read and the rowid of the row to
// write over. Used by the thread that runs the database's operation, within
// one save.

#include "persist/DB.h"
#include "persist/Recordset.h"
#include "platform/Variant.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class CObjectRow
{
public:
    explicit CObjectRow(std::shared_ptr<const CRecordsetLayout> layout);
    CObjectRow(const CObjectRow&) = delete;
    CObjectRow& operator=(const CObjectRow&) = delete;

    // Finds the stored row whose "OID" is oid and reads the stored values of
    // columns (positions in the layout); false when there is none. Throws
    // CDaoException when the engine fails.
    bool bFind(CDB& db, std::int64_t oid, const std::vector<int>& columns);
    // The stored row to write over is the one of rowid (no stored value read).
    void At(std::int64_t rowid);

    // The stored value of a column bFind read; null for any other column.
    void Old(int column, COleVariant& value) const;
    void Set(int column, COleVariant&& value);
    // The bytes must stay as they are until the row is written.
    void SetBlock(int column, const void* data, std::size_t size);

    // Adds the row: the columns set, in column order.
    void Insert(CDB& db) const;
    // Writes the columns set, but "OID", into the row bFind found (or At
    // named); throws CDaoException 3167 when that row is gone.
    void Update(CDB& db) const;

private:
    // Throws CDaoException 3265 for a position the table does not have.
    void Check(int column) const;
    // "SELECT rowid, <columns> FROM <table> WHERE "OID" = ?", kept with the
    // layout for the columns asked last.
    CString sFindText(const std::vector<int>& columns) const;
    // "UPDATE <table> SET <columns set but "OID"> = ? WHERE rowid = ?", the
    // text of every column kept with the layout; the columns written, in
    // parameter order.
    CString sUpdateText(std::vector<int>& written) const;

    std::shared_ptr<const CRecordsetLayout> m_pLayout;
    std::vector<COleVariant> m_values;
    std::vector<bool> m_set;
    std::vector<CDBBlock> m_blocks;    // index: the column
    std::vector<COleVariant> m_stored; // by column; empty until bFind
    std::int64_t m_nRowID = 0;
    bool m_bFound = false;
};
