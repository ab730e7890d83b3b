#pragma once
// CDBOperation: one operation of a database, from the transaction it begins
// to its end, and everything it changes beside the engine: its pass of the
// database's pass registry (the objects it wrote and their dirty marks),
// whether it changed the schema (so that the plans, layouts, prepared
// statements and class rows read meanwhile are forgotten when it is undone),
// the engine's count of changes when it began (a commit that changed
// something writes the file's mark), and what a caller attached to it (Keep:
// the copies a save embeds, given back once it has ended). The identifier
// counter is the database's: the operation only tells it where its
// transaction ends.
//
// The database makes one for its outermost operation (a CDBMethodGuard at
// depth 0) or for a transaction begun by BeginTrans outside one, and keeps it
// until the operation has ended. Every road that ends the transaction goes
// through EndTransaction: the operation's own end, an explicit commit or
// rollback, the engine's own rollback after an I/O error or a full disk, and
// a connection closed while it ran. The end is always in the same order: the
// put-off deletes of the pass (committing only), the counter row, commit or
// rollback (a rollback still keeps the counter past every identifier handed
// out and writes the mark, inside the transaction), the rows read ahead
// dropped, the schema caches forgotten when undone, the pass ended (an
// undone one marks what it wrote dirty again), then, as the operation's
// guard goes, what was attached to it released. Nothing of the end throws,
// and it builds no text of its own (a failure there is recorded only where
// the error list has room; the outcome tells it either way).
//
// The outcome is decided once, here: the operation has failed once a
// failure is recorded in the database's error list or the engine has ended
// its transaction on its own (a statement that failed while a row's pages
// spilled into the file: a full disk, an I/O error). From that moment the
// engine holds nothing of it, so no further statement of the operation runs:
// every one (a prepare, a read or a write) fails at once with the engine's
// first failure (CheckStatement), rather than being committed on its own or
// meeting what the engine's rollback left (tables made meanwhile are gone),
// and the walks of a save stop (bFailed).
//
// Threads: that of its database's operation (the operation lock is held).

#include "persist/Exception.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class CDB;

class CDBOperation
{
public:
    enum class OUTCOME
    {
        RUNNING,     // not ended yet
        COMMITTED,   // the transaction was committed (or none was open and all went well)
        ROLLED_BACK, // undone: the engine holds nothing of it
    };
    // How the operation's transaction was begun.
    enum class TRANSACTION
    {
        NONE,      // the operation runs without one of its own
        OPERATION, // by the operation, around a savepoint of its own
        EXPLICIT,  // by BeginTrans; CommitTrans or Rollback ends it
    };

    explicit CDBOperation(CDB& db) noexcept : m_db(db) {}
    ~CDBOperation() = default;
    CDBOperation(const CDBOperation&) = delete;
    CDBOperation& operator=(const CDBOperation&) = delete;

    // Begins the operation's pass.
    void BeginPass() noexcept;
    // Begins the operation's transaction, when the connection is not in one
    // already: a deferred one for a reading operation, one that takes the
    // write lock at once otherwise (kind OPERATION), or BEGIN IMMEDIATE for
    // an explicit one (false when that fails: nothing begun).
    bool bBeginTransaction(TRANSACTION kind, bool reading) noexcept;
    bool bHoldsTransaction() const { return m_transaction != TRANSACTION::NONE; }
    // The engine's code of the last begin that failed (the connection's
    // last error may be the program's own bookkeeping since).
    int nBeginFailure() const { return m_nBeginFailure; }
    TRANSACTION eTransaction() const { return m_transaction; }

    // True while the transaction the operation began is still open in the
    // engine: the one place that knows whether the engine ended it.
    bool bTransactionHeld() const noexcept;
    // Before any statement of the operation (its prepare, a read or a
    // write): throws the engine's failure that ended the operation's
    // transaction (CDaoException), so that nothing of the operation runs in
    // the engine's autocommit and nothing it would meet there is told.
    void CheckStatement();
    // A statement of the operation failed with e: when the engine ended the
    // transaction with it, e is the failure that decides the operation.
    void StatementFailed(const CDaoException& e);
    // The engine has ended the operation's transaction on its own.
    bool bEnded() const { return m_nEndedRc != 0; }
    // The operation will not commit: the engine ended its transaction, or a
    // failure is recorded.
    bool bFailed() const noexcept;

    // A statement that may change the schema ran in the transaction.
    void SchemaChanged() noexcept { m_bSchemaChanged = true; }
    // A part of the transaction (a savepoint) was undone: what it made of
    // the schema is gone again.
    void PartUndone() noexcept;

    // Ends the transaction as asked, or as the engine already ended it:
    // committed only when commit is true and the commit went through. The
    // first engine failure is recorded in the database's error list when
    // record is true; rc gives it to the caller. Without a transaction open
    // nothing is done (the outcome is as asked).
    OUTCOME EndTransaction(bool commit, bool record, int& rc) noexcept;
    // The connection closes while the transaction is open: it is undone.
    void ConnectionClosing() noexcept
    {
        int rc = 0;
        EndTransaction(false, false, rc);
    }
    // Ends the operation: with ok and no errors recorded, the put-off deletes
    // of its pass and the counter row, then the transaction (as
    // EndTransaction), then its pass.
    OUTCOME Finish(bool ok) noexcept;
    OUTCOME eOutcome() const { return m_outcome; }
    bool bPassOpen() const { return m_bPassOpen; }

    // Keeps release until the operation has ended (its pass with it); the
    // database then runs it told whether it committed. A release must not
    // throw. Throws std::bad_alloc (nothing kept then).
    void Keep(std::function<void(bool committed)> release);
    // What was kept, taken out to be run once the operation has ended.
    std::vector<std::function<void(bool)>> TakeKept() noexcept;

private:
    // Undoes the transaction: back to its savepoint, the counter kept past
    // every identifier handed out, the mark written, committed; all of it
    // rolled back when that fails (the counter then kept by the next writing
    // transaction). Records nothing: its failures are the program's own
    // bookkeeping, the reason of the undo is recorded by whoever asked for
    // it. The engine's first failure (0: none).
    int RollBack() noexcept;
    // Notes whether the engine has ended the transaction, and with what.
    void NoteEnded() noexcept;

    CDB& m_db;
    TRANSACTION m_transaction = TRANSACTION::NONE;
    OUTCOME m_outcome = OUTCOME::RUNNING;
    bool m_bPassOpen = false;
    bool m_bSchemaChanged = false;
    // The engine's count of changed rows when the transaction began.
    std::int64_t m_nChangesAtBegin = 0;
    std::vector<std::function<void(bool)>> m_kept;
    // Once the engine has ended the transaction on its own: its code, and
    // the failure a statement met then.
    int m_nEndedRc = 0;
    int m_nBeginFailure = 0;
    std::optional<CDaoException> m_ended;
};
