/*
 * Holds one row of a class table for writing. Values are set per column with Set or SetBlock, and
 * the stored values and rowid are read by bFind or given by At. Insert hands everything to the
 * database, while Update writes, by rowid, only the set columns other than the identifier column.
 * The SQL texts for a find and for a full update are cached on the shared layout, so every row of
 * one layout reuses them.
 */
#include "persist/ObjectRow.h"

#include "persist/Engine.h"

#include <algorithm>

// Every column starts Null and unset, so Insert and Update pass on only what Set or SetBlock
// marked.
CObjectRow::CObjectRow(std::shared_ptr<const CRecordsetLayout> layout)
    : m_pLayout(std::move(layout)), m_values(m_pLayout->columns.size(), COleVariant::Null()),
      m_set(m_pLayout->columns.size(), false)
{
}

void CObjectRow::Check(int column) const
{
    if (column < 0 || column >= static_cast<int>(m_values.size()))
        engine::Throw(JET_ITEM_NOT_FOUND, CString::Formatted("No field at position %d.", column));
}

CString CObjectRow::sFindText(const std::vector<int>& columns) const
{
    const CRecordsetLayout& layout = *m_pLayout;
    // Only one column list is cached; a different list rebuilds the text and replaces the cache.
    if (!layout.findByOID.IsEmpty() && layout.findColumns == columns)
        return layout.findByOID;
    CString text("SELECT rowid");
    for (const int c : columns)
        text += ", " + CDB::sQuoteName(layout.columns[static_cast<std::size_t>(c)].name);
    text += " FROM " + CDB::sQuoteName(layout.table) + " WHERE \"OID\" = ?";
    layout.findColumns = columns;
    layout.findByOID = text;
    return text;
}

bool CObjectRow::bFind(CDB& db, std::int64_t oid, const std::vector<int>& columns)
{
    for (const int c : columns)
        Check(c);
    engine::Statement st(db, sFindText(columns));
    st.Bind(1, COleVariant::Currency(oid));
    m_bFound = false;
    // The last row of the identifier, as a recordset positioned by MoveLast
    // takes it (the unique index of a class table allows one).
    while (st.Step())
    {
        m_bFound = true;
        // Result column 0 is the rowid, and requested column i is result column i + 1.
        m_nRowID = sqlite3_column_int64(st.get(), 0);
        // Columns that were not asked for stay Null in the stored copy.
        m_stored.assign(m_values.size(), COleVariant::Null());
        for (std::size_t i = 0; i < columns.size(); ++i)
        {
            const auto c = static_cast<std::size_t>(columns[i]);
            m_stored[c] =
                engine::ReadValue(st.get(), static_cast<int>(i) + 1, m_pLayout->columns[c].type);
        }
    }
    // Reset at once: a statement left unreset keeps its read snapshot.
    st.Reset();
    return m_bFound;
}

void CObjectRow::At(std::int64_t rowid)
{
    m_nRowID = rowid;
    m_bFound = true;
}

void CObjectRow::Old(int column, COleVariant& value) const
{
    Check(column);
    // Before any bFind, every old value reads as Null.
    if (m_stored.empty())
        value = COleVariant::Null();
    else
        value = m_stored[static_cast<std::size_t>(column)];
}

void CObjectRow::Set(int column, COleVariant&& value)
{
    Check(column);
    m_values[static_cast<std::size_t>(column)] = std::move(value);
    m_set[static_cast<std::size_t>(column)] = true;
}

void CObjectRow::SetBlock(int column, const void* data, std::size_t size)
{
    Check(column);
    // Only the pointer is kept, so the data must stay alive until Insert or Update runs.
    m_blocks.push_back({column, data, size});
    m_set[static_cast<std::size_t>(column)] = true;
}

void CObjectRow::Insert(CDB& db) const
{
    db.InsertRow(*m_pLayout, m_values, m_set, m_blocks);
}

CString CObjectRow::sUpdateText(std::vector<int>& written) const
{
    const CRecordsetLayout& layout = *m_pLayout;
    for (std::size_t c = 0; c < m_set.size(); ++c)
        if (m_set[c] && static_cast<int>(c) != layout.oidColumn)
            written.push_back(static_cast<int>(c));
    // The cached full update fits only when every column except the identifier was set: with 5
    // columns including the OID, that means 4 written columns.
    const bool all = written.size() + (layout.oidColumn >= 0 ? 1 : 0) == layout.columns.size();
    if (all && !layout.updateAll.IsEmpty())
        return layout.updateAll;
    CString assignments;
    for (const int c : written)
    {
        if (!assignments.IsEmpty())
            assignments += ", ";
        assignments += CDB::sQuoteName(layout.columns[static_cast<std::size_t>(c)].name) + " = ?";
    }
    const CString text =
        "UPDATE " + CDB::sQuoteName(layout.table) + " SET " + assignments + " WHERE rowid = ?";
    if (all)
        layout.updateAll = text;
    return text;
}

void CObjectRow::Update(CDB& db) const
{
    if (!m_bFound)
        engine::Throw(JET_NO_CURRENT_RECORD, "No current record.");
    std::vector<int> written;
    const CString sql = sUpdateText(written);
    if (written.empty())
        return; // nothing but the identifier it was found by
    DBParams params;
    params.reserve(written.size() + 1);
    std::vector<CDBBlock> blocks;
    for (const int c : written)
    {
        params.push_back(m_values[static_cast<std::size_t>(c)]);
        const auto block = std::find_if(m_blocks.begin(), m_blocks.end(),
                                        [c](const CDBBlock& b) { return b.index == c; });
        if (block != m_blocks.end())
            blocks.push_back({static_cast<int>(params.size()), block->data, block->size});
    }
    params.push_back(COleVariant::Currency(m_nRowID));
    // Zero rows changed means the row that was found is gone.
    if (db.Execute(sql, params, blocks) == 0)
        engine::Throw(JET_RECORD_DELETED, "The record is deleted.");
}
