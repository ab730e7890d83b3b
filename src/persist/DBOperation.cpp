#include "persist/DBOperation.h"

#include "persist/ClassRegistry.h"
#include "persist/DB.h"
#include "persist/Exception.h"

#include <new>
#include <sqlite3.h>

namespace
{
constexpr const char* OPERATION_SAVEPOINT = "emi_operation";
}

void CDBOperation::BeginPass() noexcept
{
    m_db.m_pPassRegistry->BeginPass();
    m_bPassOpen = true;
    m_outcome = OUTCOME::RUNNING;
}

bool CDBOperation::bBeginTransaction(TRANSACTION kind, bool reading) noexcept
{
    sqlite3* connection = m_db.m_pConnection;
    if (kind == TRANSACTION::NONE || bHoldsTransaction() || !connection ||
        !sqlite3_get_autocommit(connection))
        return false;
    if (kind == TRANSACTION::EXPLICIT)
    {
        if (!m_db.bExec("BEGIN IMMEDIATE"))
            return false;
    }
    // An operation that reads takes a deferred transaction: it does not
    // wait behind another program's writer. Others take the write lock at
    // once (IMMEDIATE): the operation may write after reading, and a
    // deferred transaction could not always be turned into a writing one.
    // When the write lock stays taken (or the file is read-only), a deferred
    // one still keeps the operation whole: a write it cannot make fails it,
    // and all it did is undone.
    else if ((reading || !m_db.bExec("BEGIN IMMEDIATE")) && !m_db.bExec("BEGIN"))
        return false; // runs without an enclosing transaction
    // The operation's own savepoint: undoing it keeps the transaction open
    // for the counter and the mark, committed on their own.
    if (!m_db.bExec((CString("SAVEPOINT ") + OPERATION_SAVEPOINT).c_str()))
    {
        m_db.bExec("ROLLBACK");
        return false;
    }
    m_nChangesAtBegin = sqlite3_total_changes64(connection);
    m_transaction = kind;
    m_bSchemaChanged = false;
    if (!reading)
        m_db.KeepPendingCounter();
    return true;
}

void CDBOperation::CounterTaken(bool reserved) noexcept
{
    m_bCounterReserved = reserved && bHoldsTransaction();
}

bool CDBOperation::bStoreCounter() noexcept
{
    if (!m_bCounterPending || !m_db.m_pConnection)
        return true;
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(m_db.m_pConnection,
                                "UPDATE \"_DBOID\" SET \"LastOIDValue\" = max(\"LastOIDValue\", ?) "
                                "WHERE rowid = (SELECT max(rowid) FROM \"_DBOID\")",
                                -1, &st, nullptr);
    if (rc == SQLITE_OK)
    {
        sqlite3_bind_int64(st, 1, m_db.m_nHighestCounter);
        rc = sqlite3_step(st);
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE)
        return false;
    m_bCounterPending = false;
    return true;
}

void CDBOperation::PartUndone() noexcept
{
    if (m_bSchemaChanged)
        m_db.ForgetSchema();
}

CDBOperation::OUTCOME CDBOperation::EndTransaction(bool commit, bool record, int& rc) noexcept
{
    rc = SQLITE_OK;
    if (!bHoldsTransaction())
        return commit ? OUTCOME::COMMITTED : OUTCOME::ROLLED_BACK;
    m_transaction = TRANSACTION::NONE;
    m_db.DropReadAhead();
    sqlite3* connection = m_db.m_pConnection;
    bool committed = false;
    if (connection && !sqlite3_get_autocommit(connection))
    {
        if (commit)
        {
            // A transaction that changed nothing writes nothing.
            if (sqlite3_total_changes64(connection) != m_nChangesAtBegin)
                m_db.WriteOwnMark();
            rc = m_db.nCommit();
            committed = rc == SQLITE_OK;
            if (!committed && record)
                m_db.RecordEngineError(rc);
        }
        if (!committed)
        {
            const int undone = RollBack(record);
            if (rc == SQLITE_OK)
                rc = undone;
        }
    }
    else if (connection)
    {
        // The engine ended the transaction on its own (an I/O error, a full
        // disk): nothing of it holds. A commit asked for did not happen.
        rc = sqlite3_errcode(connection);
        if (rc == SQLITE_OK)
            rc = SQLITE_ABORT_ROLLBACK;
        if (commit && record)
            m_db.RecordEngineError(rc);
        if (!m_db.bKeepCounter())
            m_db.KeepCounterLater();
    }
    m_bCounterReserved = false;
    m_bCounterPending = false;
    // Tables made meanwhile are gone again: nothing made of them is used.
    if (!committed && m_bSchemaChanged)
        m_db.ForgetSchema();
    m_bSchemaChanged = false;
    return committed ? OUTCOME::COMMITTED : OUTCOME::ROLLED_BACK;
}

int CDBOperation::RollBack(bool record) noexcept
{
    // Undo the operation's changes but keep the identifiers handed out: the
    // counter is raised in the same transaction as the undo. When undoing
    // to the savepoint fails, nothing of the operation may be committed:
    // the whole transaction is rolled back and the counter raised on its own.
    sqlite3* connection = m_db.m_pConnection;
    if (m_db.bExec((CString("ROLLBACK TO ") + OPERATION_SAVEPOINT).c_str()) && m_db.bKeepCounter())
    {
        if (m_db.m_bCounterHandedOut)
            m_db.WriteOwnMark();
        if (m_db.bExec("COMMIT"))
            return SQLITE_OK;
    }
    const int rc = sqlite3_errcode(connection);
    if (record)
        m_db.RecordEngineError(rc);
    if (!sqlite3_get_autocommit(connection))
        m_db.bExec("ROLLBACK");
    if (m_db.bKeepCounter())
        return rc;
    if (record)
        m_db.RecordEngineError(sqlite3_errcode(connection));
    // The next transaction that writes keeps the counter past them first,
    // also after the file was closed and opened again.
    m_db.KeepCounterLater();
    return rc;
}

CDBOperation::OUTCOME CDBOperation::Finish(bool ok) noexcept
{
    if (m_outcome != OUTCOME::RUNNING)
        return m_outcome;
    bool commit = ok && m_db.m_errors.empty();
    try
    {
        // Records of objects that left their owners go in the same
        // transaction as the save that dropped them.
        if (commit && m_bPassOpen)
            m_db.m_pPassRegistry->DeleteLeftObjects();
    }
    catch (const CException& e)
    {
        m_db.AddError("Delete", &e);
    }
    catch (const std::bad_alloc&)
    {
        m_db.AddError("Delete", CMemoryException());
    }
    if (commit && !bStoreCounter())
        m_db.RecordEngineError(sqlite3_errcode(m_db.m_pConnection));
    commit = commit && m_db.m_errors.empty();
    OUTCOME outcome = commit ? OUTCOME::COMMITTED : OUTCOME::ROLLED_BACK;
    // A transaction begun by BeginTrans around the operation is its
    // caller's to end.
    if (m_transaction == TRANSACTION::OPERATION)
    {
        int rc = SQLITE_OK;
        outcome = EndTransaction(commit, true, rc);
    }
    m_db.DropReadAhead();
    if (m_bPassOpen)
    {
        m_bPassOpen = false;
        m_db.m_pPassRegistry->EndPass(outcome == OUTCOME::COMMITTED);
    }
    m_outcome = outcome;
    return m_outcome;
}

void CDBOperation::Keep(std::function<void(bool committed)> release)
{
    m_kept.push_back(std::move(release));
}

std::vector<std::function<void(bool)>> CDBOperation::TakeKept() noexcept
{
    std::vector<std::function<void(bool)>> kept;
    kept.swap(m_kept);
    return kept;
}
