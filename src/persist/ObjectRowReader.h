#pragma once
// CObjectRowReader: reads the row of an object by its identifier from its
// class table, for the restores of one database (CDB owns one; internal to
// the persistence layer).
//
// A deep restore asks for rows in the order in which a save wrote them (a
// parent, then its members and elements, each table's rows in rowid order),
// so the reader reads ahead: when a row that a look-up by identifier found
// follows closely on the one it gave before from that table, it also reads
// the next rows of the table in rowid order (16 at first, doubling up to
// 1,024, and never much more than 1 MiB of texts and blocks at once) and
// answers the next look-ups from them. A look-up it cannot answer so is one
// indexed query, and it stops reading ahead in that table until the order
// is sequential again. Rows are read ahead only from a table whose "OID"
// has a unique index (every class table this program makes has one), so a
// row read ahead is the row the look-up would find.
//
// The rows read ahead belong to one transaction: the database drops them
// when it writes, rolls back, ends its outermost operation or closes
// (Drop); outside a transaction the reader reads ahead nothing.
//
// Data: per table, the rows read ahead in rowid order with the position of
// the next one expected (a look-up in table order takes it without a search;
// a look-up out of order builds a hash index of the rest), and the state of
// its read-ahead. Used by the thread that runs the database's operation.

#include "persist/Recordset.h"
#include "platform/String.h"
#include "platform/Variant.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class CDB;

class CObjectRowReader
{
public:
    struct Row
    {
        std::int64_t rowid = 0;
        std::vector<COleVariant> values; // the table's columns, as a recordset shows them
    };

    explicit CObjectRowReader(CDB& db) : m_db(db) {}
    CObjectRowReader(const CObjectRowReader&) = delete;
    CObjectRowReader& operator=(const CObjectRowReader&) = delete;

    // The row of table whose "OID" is oid, as "SELECT * FROM table WHERE
    // "OID" = ?" gives it first; false when there is none. A failure of the
    // engine (a missing table: 3078) throws CDaoException.
    bool bRead(const CString& table, std::int64_t oid, Row& row);
    // Forgets every row read ahead.
    void Drop() noexcept;
    bool bHoldsRows() const { return m_bHoldsRows; }

    static constexpr unsigned FIRST_WINDOW = 16;
    static constexpr unsigned LAST_WINDOW = 1024;
    static constexpr std::size_t WINDOW_BYTES = 1 << 20;
    // A found row counts as following the last one given when its rowid is
    // above it by at most this much.
    static constexpr std::int64_t NEAR_ROWS = 8;
    static constexpr std::int64_t NONE = INT64_MIN;

private:
    struct Ahead
    {
        std::int64_t oid = 0; // 0: a row no look-up finds
        bool taken = false;
        Row row;
    };
    struct Table
    {
        std::shared_ptr<const CRecordsetLayout> layout;
        std::vector<Ahead> ahead; // rows read ahead, in rowid order
        std::size_t next = 0;     // the first of them not taken
        // Positions of the rows not taken by identifier; made at the first
        // look-up out of order.
        std::unordered_map<std::int64_t, std::size_t> index;
        std::int64_t lastGiven = NONE; // rowid of the row given last
        std::int64_t aheadEnd = 0;     // rowid of the last row read ahead
        unsigned window = 0;           // rows to read ahead next; 0: none
        int unique = -1;               // "OID" unique: 1, not: 0, not known: -1
    };

    bool bReadByIndex(const CString& table, Table& t, std::int64_t oid, Row& row);
    // The row of oid among those read ahead (taken out); false when absent.
    static bool bTakeAhead(Table& t, std::int64_t oid, Row& row);
    void ReadAhead(const CString& table, Table& t);
    bool bUniqueOID(const CString& table);
    static Row ReadRow(sqlite3_stmt* stmt, const CRecordsetLayout& layout);

    CDB& m_db;
    std::unordered_map<std::string, Table> m_tables;
    bool m_bHoldsRows = false;
};
