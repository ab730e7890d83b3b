#include "persist/DBOperation.h"

#include "persist/ClassRegistry.h"
#include "persist/DB.h"
#include "persist/Engine.h"

#include <new>
#include <sqlite3.h>

namespace
{
// The operation's own savepoint, and the undo back to it: constant texts, so
// that ending an operation builds nothing.
constexpr const char* BEGIN_OPERATION = "SAVEPOINT emi_operation";
constexpr const char* UNDO_OPERATION = "ROLLBACK TO emi_operation";
} // namespace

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
        // The one road by which a file whose writes are guarded is written.
        // The engine's answer to the begin is kept for the caller: setting
        // the guard again replaces the connection's last error.
        m_db.LiftWriteGuard();
        if (!m_db.bExec("BEGIN IMMEDIATE"))
        {
            m_nBeginFailure = sqlite3_extended_errcode(connection);
            m_db.SetWriteGuard();
            return false;
        }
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
    if (!m_db.bExec(BEGIN_OPERATION))
    {
        m_nBeginFailure = sqlite3_extended_errcode(connection);
        m_db.bExec("ROLLBACK");
        m_db.SetWriteGuard();
        return false;
    }
    m_nChangesAtBegin = sqlite3_total_changes64(connection);
    m_transaction = kind;
    m_bSchemaChanged = false;
    m_ended.reset();
    m_nEndedRc = SQLITE_OK;
    if (!reading)
        m_db.KeepPendingCounter();
    return true;
}

bool CDBOperation::bTransactionHeld() const noexcept
{
    return bHoldsTransaction() && m_db.m_pConnection && !sqlite3_get_autocommit(m_db.m_pConnection);
}

void CDBOperation::NoteEnded() noexcept
{
    // The failure the connection last met is the one that ended the
    // transaction: it is noted before the operation's next statement would
    // run (CheckStatement).
    if (m_nEndedRc != SQLITE_OK || !bHoldsTransaction() || bTransactionHeld())
        return;
    const int rc = sqlite3_errcode(m_db.m_pConnection);
    m_nEndedRc = rc == SQLITE_OK ? SQLITE_ABORT_ROLLBACK : rc;
}

void CDBOperation::StatementFailed(const CDaoException& e)
{
    if (m_nEndedRc != SQLITE_OK || !bHoldsTransaction() || bTransactionHeld())
        return;
    m_ended.emplace(e);
    NoteEnded();
}

void CDBOperation::CheckStatement()
{
    NoteEnded();
    if (m_ended)
        throw *m_ended;
    if (m_nEndedRc != SQLITE_OK)
        engine::Throw(nullptr, m_nEndedRc);
}

bool CDBOperation::bFailed() const noexcept
{
    return bEnded() || (bHoldsTransaction() && !bTransactionHeld()) || !m_db.m_errors.empty();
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
    NoteEnded();
    const bool held = bTransactionHeld();
    const bool explicitOne = m_transaction == TRANSACTION::EXPLICIT;
    m_transaction = TRANSACTION::NONE;
    m_db.DropReadAhead();
    sqlite3* connection = m_db.m_pConnection;
    bool committed = false;
    if (held)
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
            const int undone = RollBack();
            if (rc == SQLITE_OK)
                rc = undone;
        }
    }
    else if (connection)
    {
        // The engine ended the transaction on its own: nothing of it holds,
        // and nothing is written now (the connection is in autocommit). A
        // commit asked for did not happen; the counter is kept by the next
        // transaction that writes.
        rc = m_nEndedRc;
        if (commit && record && m_ended)
            m_db.RecordError(*m_ended);
        else if (commit && record)
            m_db.RecordEngineError(rc);
        m_db.KeepCounterLater();
        // What the failed write left in the file is undone from the journal
        // (hot now) by the engine at its next read: made at once, so that
        // the file is as last committed from here on.
        m_db.bExec("PRAGMA schema_version");
    }
    m_db.CounterTransactionEnded();
    if (explicitOne)
        m_db.SetWriteGuard();
    // Tables made meanwhile are gone again: nothing made of them is used.
    if (!committed && m_bSchemaChanged)
        m_db.ForgetSchema();
    m_bSchemaChanged = false;
    return committed ? OUTCOME::COMMITTED : OUTCOME::ROLLED_BACK;
}

int CDBOperation::RollBack() noexcept
{
    // Undo the operation's changes but keep the identifiers handed out: the
    // counter is raised (and the mark written) in the same transaction as
    // the undo. When that fails (the commit may have released the savepoint,
    // or the disk takes nothing), the whole transaction is rolled back, and
    // the counter is kept by the next transaction that writes: nothing is
    // ever written outside a transaction.
    sqlite3* connection = m_db.m_pConnection;
    if (m_db.bExec(UNDO_OPERATION) && m_db.bKeepCounter() && m_db.bExec("COMMIT"))
        return SQLITE_OK;
    const int rc = sqlite3_errcode(connection);
    if (!sqlite3_get_autocommit(connection))
        m_db.bExec("ROLLBACK");
    m_db.KeepCounterLater();
    return rc;
}

CDBOperation::OUTCOME CDBOperation::Finish(bool ok) noexcept
{
    if (m_outcome != OUTCOME::RUNNING)
        return m_outcome;
    bool commit = ok && !bFailed();
    try
    {
        // Records of objects that left their owners go in the same
        // transaction as the save that dropped them.
        if (commit && m_bPassOpen)
            m_db.m_pPassRegistry->DeleteLeftObjects();
    }
    catch (const CException& e)
    {
        m_db.RecordError(e, "Delete");
    }
    catch (const std::bad_alloc&)
    {
        m_db.RecordError(CMemoryException(), "Delete");
    }
    if (commit && !m_db.bStoreCounter())
        m_db.RecordEngineError(sqlite3_errcode(m_db.m_pConnection));
    commit = commit && !bFailed();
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
