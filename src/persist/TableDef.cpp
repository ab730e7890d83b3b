/*
 * Collects a table's name, fields and indexes in memory, checking each as it is added, and touches
 * the database only in Append. Append builds one CREATE TABLE plus one CREATE INDEX per index and
 * runs them inside one transaction. Create and Close clear earlier fields and indexes, so one
 * object can describe several tables in turn.
 */
#include "persist/TableDef.h"

#include "persist/Engine.h"

CTableDef::CTableDef(CDB* db) : m_pDB(db) {}

// Each declared name carries a keyword that SQLite reads for affinity (INT, REAL, DOUB, BLOB,
// TEXT): CURRENCY_INT stores integers and DATETIME_REAL stores reals. An unknown code throws
// instead of returning.
CString CTableDef::DeclaredType(short type, long size)
{
    switch (type)
    {
    case dbBoolean:
        return "BOOLEAN_INT";
    case dbByte:
        return "BYTE_INT";
    case dbInteger:
        return "SHORT_INT";
    case dbLong:
        return "LONG_INT";
    case dbCurrency:
        return "CURRENCY_INT";
    case dbSingle:
        return "SINGLE_REAL";
    case dbDouble:
        return "DOUBLE";
    case dbDate:
        return "DATETIME_REAL";
    case dbBinary:
        return "BINARY_BLOB";
    case dbText:
        // A size of 0 or less falls back to 255: size 0 gives TEXT(255), size 50 gives TEXT(50).
        return CString::Formatted("TEXT(%ld)", size > 0 ? size : 255L);
    case dbLongBinary:
        return "LONGBINARY_BLOB";
    case dbMemo:
        return "MEMO_TEXT";
    default:
        engine::Throw(JET_RESERVED, CString::Formatted("Unknown field type %d.", type));
    }
}

void CTableDef::Create(const CString& name)
{
    if (name.IsEmpty())
        engine::Throw(JET_RESERVED, "A table needs a name.");
    m_strName = name;
    m_fields.clear();
    m_indexes.clear();
}

// Both overloads end in the one below, so the checks live in one place; the info's other members
// keep their defaults, so the field is not required.
void CTableDef::CreateField(const CString& name, short type, long size, long attributes)
{
    CDaoFieldInfo info;
    info.m_strName = name;
    info.m_nType = type;
    info.m_lSize = size;
    info.m_lAttributes = attributes;
    CreateField(info);
}

void CTableDef::CreateField(const CDaoFieldInfo& info)
{
    DeclaredType(info.m_nType, info.m_lSize); // rejects unknown types now
    if (info.m_strName.IsEmpty())
        engine::Throw(JET_RESERVED, "A field needs a name.");
    // Names compare case-insensitively: adding ID after Id throws.
    for (const CDaoFieldInfo& f : m_fields)
        if (f.m_strName.CompareNoCase(info.m_strName) == 0)
            engine::Throw(JET_FIELD_DEFINED_TWICE,
                          CString::Formatted("The field %s is defined twice.", info.m_strName));
    m_fields.push_back(info);
}

void CTableDef::CreateIndex(const CDaoIndexInfo& info)
{
    // Index field names are not checked against the table's fields here; a wrong one fails only
    // when Append runs its statement.
    if (info.m_strName.IsEmpty() || info.m_fields.empty())
        engine::Throw(JET_RESERVED, "An index needs a name and a field.");
    m_indexes.push_back(info);
}

void CTableDef::Append()
{
    if (m_strName.IsEmpty() || m_fields.empty())
        engine::Throw(JET_RESERVED, "The table definition has no name or no field.");
    CString sql = "CREATE TABLE " + CDB::sQuoteName(m_strName) + " (";
    for (size_t i = 0; i < m_fields.size(); ++i)
    {
        const CDaoFieldInfo& f = m_fields[i];
        if (i)
            sql += ", ";
        sql += CDB::sQuoteName(f.m_strName) + " " + DeclaredType(f.m_nType, f.m_lSize);
        // A primary key field, and a required one, must hold a value.
        bool notNull = f.m_bRequired;
        // Any primary index that names the field, matched case-insensitively, makes it NOT NULL.
        for (const CDaoIndexInfo& index : m_indexes)
            if (index.m_bPrimary)
                for (const CDaoIndexFieldInfo& field : index.m_fields)
                    if (field.m_strName.CompareNoCase(f.m_strName) == 0)
                        notNull = true;
        if (notNull)
            sql += " NOT NULL";
    }
    sql += ")";

    // The table statement runs first so that every index's ON clause finds its table.
    std::vector<CString> statements{sql};
    for (const CDaoIndexInfo& index : m_indexes)
    {
        // Index names are per database: made unique by the table's name.
        CString create =
            (index.m_bPrimary || index.m_bUnique) ? "CREATE UNIQUE INDEX " : "CREATE INDEX ";
        // Table Orders with index ByDate gives the index name Orders:ByDate.
        create += CDB::sQuoteName(m_strName + ":" + index.m_strName) + " ON " +
                  CDB::sQuoteName(m_strName) + " (";
        for (size_t i = 0; i < index.m_fields.size(); ++i)
        {
            if (i)
                create += ", ";
            create += CDB::sQuoteName(index.m_fields[i].m_strName) +
                      (index.m_fields[i].m_bDescending ? " DESC" : " ASC");
        }
        create += ")";
        // Rows with NULL in any of the index's fields are left out of it, making it a partial
        // index.
        if (index.m_bIgnoreNulls)
        {
            create += " WHERE ";
            for (size_t i = 0; i < index.m_fields.size(); ++i)
            {
                if (i)
                    create += " AND ";
                create += CDB::sQuoteName(index.m_fields[i].m_strName) + " IS NOT NULL";
            }
        }
        statements.push_back(create);
    }

    // All or nothing.
    m_pDB->BeginTrans();
    try
    {
        for (const CString& statement : statements)
            m_pDB->Execute(statement);
    }
    catch (...)
    {
        try
        {
            m_pDB->Rollback();
        }
        catch (const CException& e)
        {
            // The first failure is the one thrown; this one is recorded.
            m_pDB->AddError("Rollback", &e);
        }
        throw;
    }
    // Reached only when every statement ran; a throw from the commit itself goes to the caller.
    m_pDB->CommitTrans();
}

// With the name empty again, Append throws until Create names a new table.
void CTableDef::Close() noexcept
{
    m_strName.Empty();
    m_fields.clear();
    m_indexes.clear();
}
