#pragma once
// CTableDef: a table definition under construction. Create names it,
// CreateField and CreateIndex describe it, Append creates the table and its
// indexes in the database (one step: all or nothing).
//
// Field types are the database field type codes (DB_FIELD_TYPE); each gets a
// declared SQL type with the right affinity (DeclaredType). Index names are
// made unique per table: "<table>:<index name>". The fields of a primary
// index do not accept NULL (3058). Failures throw CDaoException.

#include "persist/DB.h"
#include "platform/String.h"

#include <vector>

enum DB_FIELD_TYPE : short
{
    dbBoolean = 1,
    dbByte = 2,
    dbInteger = 3,
    dbLong = 4,
    dbCurrency = 5,
    dbSingle = 6,
    dbDouble = 7,
    dbDate = 8,
    dbBinary = 9,
    dbText = 10,
    dbLongBinary = 11,
    dbMemo = 12
};

struct CDaoFieldInfo
{
    CString m_strName;
    short m_nType = 0;
    long m_lSize = 0;
    long m_lAttributes = 0;
    short m_nOrdinalPosition = 0;
    bool m_bRequired = false;
    bool m_bAllowZeroLength = true;
    long m_lCollatingOrder = 0;
    CString m_strForeignName, m_strSourceField, m_strSourceTable, m_strValidationRule,
        m_strValidationText, m_strDefaultValue;
};

struct CDaoIndexFieldInfo
{
    CString m_strName;
    bool m_bDescending = false;
};

struct CDaoIndexInfo
{
    CString m_strName;
    std::vector<CDaoIndexFieldInfo> m_fields;
    bool m_bPrimary = false;
    bool m_bUnique = false;
    bool m_bIgnoreNulls = false;
};

class CTableDef
{
public:
    explicit CTableDef(CDB* db);
    CTableDef(const CTableDef&) = delete;
    CTableDef& operator=(const CTableDef&) = delete;

    void Create(const CString& name);
    void CreateField(const CString& name, short type, long size, long attributes = 0);
    void CreateField(const CDaoFieldInfo& info);
    void CreateIndex(const CDaoIndexInfo& info);
    // Creates the table and its indexes.
    void Append();
    void Close() noexcept;

    const CString& sGetName() const { return m_strName; }
    // The declared SQL type of a field type ("CURRENCY_INT", "TEXT(50)", ...).
    static CString DeclaredType(short type, long size);

private:
    CDB* m_pDB;
    CString m_strName;
    std::vector<CDaoFieldInfo> m_fields;
    std::vector<CDaoIndexInfo> m_indexes;
};
