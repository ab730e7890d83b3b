#pragma once
// CDB: one open object database file (SQLite).
//
// A database file holds two bookkeeping tables:
//   "_DBOID"    ("LastOIDValue" CURRENCY_INT, "DbVersion" DOUBLE, "RootOID" CURRENCY_INT):
//               one row, the counter of the last identifier handed out, the
//               file version (always 1.0) and the root object's identifier;
//   "_CLASSIDs" ("ClsId" SHORT_INT, "ClsName" TEXT(50), "ClsVer" SHORT_INT),
//               unique index "_CLASSIDs:Main CLSID Index" on "ClsId": one row a
//               class or collection class that has a table in the file;
// and one table a persistent class and a collection class.
//
// Errors: every operation runs inside a CDBMethodGuard and records its
// failures (text and the causing exception) in the error list; the outermost
// operation throws them all as one CEMCException when it calls MethodExit.
// The outermost operation is one CDBOperation (DBOperation.h), which owns
// everything it changes beside the engine and ends it in one place: it runs
// in one SQLite transaction, committed when the operation ends without
// errors and rolled back when it ends with errors or by an exception
// (identifiers handed out meanwhile stay used: the counter is kept past
// them; plans and layouts of tables it made go with them); once the engine
// has ended that transaction on its own (a full disk, an I/O error), no
// further statement of the operation runs: each fails at once with that
// failure, and nothing it would meet after it is told; it is one pass of
// the database's own pass registry (pGetPassRegistry), and the records of
// objects that left their owners in a save are deleted inside the same
// transaction, before the commit.
//
// Identifiers: the database alone keeps the counter. GetNewOID raises the
// counter row in one statement. Once it has done so in the outermost
// operation's transaction, that transaction holds the write lock, so the
// operation's further identifiers are counted on in memory and the counter
// row is written once, before the commit; a rollback still keeps the counter
// past every identifier handed out, inside the transaction (where that
// cannot be done, the next writing transaction on that file does, also after
// it was closed and opened again). The counter is never written outside a
// transaction.
//
// Rows of objects are read by identifier through the row reader
// (GetRowReader), which reads ahead in table order while a restore follows
// it; what it read ahead is dropped when the database writes, a transaction
// ends or the outermost operation ends. Rows of every column are added
// through an insert kept prepared per table (InsertRow).
//
// Threads: a database is used by one thread at a time. Every operation holds
// the database's operation lock (a recursive mutex taken by the method
// guard), so the worker of a run that reads lazily (folders, links, traces)
// waits while the main thread saves, and vice versa. In debug builds a
// statement run without the lock while another thread holds it aborts.
//
// Journal: how the engine keeps a commit until it is in the file, chosen by
// whoever makes the database (JOURNAL). A shared file (the resource library)
// keeps a write-ahead log beside it (WAL, synchronous NORMAL), checkpointed
// at the engine's usual 1,000 pages and when the last user closes it. A file
// of this program alone (a test) keeps the rollback journal (synchronous
// FULL): every commit lands in the file itself, so the file alone is what
// was last committed (a copy of it is the whole test), a file moved while
// open keeps every commit (they go to the open file), and closing writes
// nothing; every commit of an operation or transaction that changed something
// writes a mark of its own into the file's header (a random value in
// user_version), so that a copy of the file that went its own way is never
// the file this database last wrote, however often both were saved. An old
// file with a log is turned to the rollback journal when it is taken as this
// program's own (WatchOutsideChanges) while nobody else has it open (tried
// again before each write); where another user keeps it in its log, each
// commit of this database is checkpointed into the file at once without
// waiting for that user, and the ownership tells whether the file alone holds
// it. A database that only reads files beside their owners leaves the file's
// journal as it is, and makes no lock file beside it (JOURNAL::AS_IS).
//
// Waiting for other users: the engine waits up to 5 s for another user's
// lock in any call, unless the caller gives its own wait (SetBusyWait): the
// engine then never waits, and a commit that another program's read keeps
// from the file is made again after each of the caller's waits, outside the
// engine, until the caller gives up (bWaitedOut).
//
// Replacing a file: Create over an existing file builds the new database
// under a temporary name beside it; FinishCreate, called once everything is
// saved, renames it over the old file (keeping the old file's mode and, where
// permitted, its group), which until then stays whole. Closing (or
// destroying) the database before that discards the new file. The record
// locks and their side file belong to the final name from the start, and the
// open lock on that name is taken as soon as a new file of that name is
// made, so another program's Create of that name meanwhile finds it in use.
// Create may also build a file for a name that holds none beside it
// (CREATE::BESIDE): the name takes it at FinishCreate only while it still
// holds no file, so a failure never has to remove anything at that name.
// A file and its journal are one: before the new file takes the name,
// FinishCreate settles what lies beside it (CReplacedFile): an old file's
// hot journal is rolled back into that old file by the engine and its log
// folded into it, the old file's write lock held until the rename; a
// journal or log at a name that holds no file goes. An old file that
// another program is writing, or whose hot journal cannot be rolled back,
// is not replaced (6000, the old file as it was). Create first removes
// the builds that a Create into the same folder which never ended left
// there (CMadeFile::RemoveLeftBuilds: databases that carry the build's
// mark, never a second name of a file). A commit into a file of this
// program's own that is marked immutable, append-only or read-only since
// the operation began, or whose journal's folder (the folder of the file the
// engine opened, a link followed) no longer lets the journal go, is undone
// before anything is written into the file, so that its undo leaves no
// journal.
//
// Record locks: rows are locked against other users with byte-range locks
// (F_OFD_SETLK) on the side file "<path>.lck": one byte per identifier, and a
// shared "open" lock on byte 0 held while the file is open. Create refuses to
// overwrite a file that is open elsewhere (6000 with code 3045). A file that
// Create made under its own name (none was there) is removed again when
// Create fails, or by Discard when what was to be written into it failed,
// only while the path still names the file Create made (CMadeFile); with it
// goes its lock side file, when Create made that too and nobody else has it
// open. Nothing that was there before Create is removed. A database that
// only reads (JOURNAL::AS_IS) makes no side file: it shares one that is
// there, and without one holds no open lock and takes no row lock. A test
// file in a place this user may only read (no side file can be made or
// written there) opens without one of its own: its rows are locked within
// this process, and its save in place is refused there anyway.
//
// Outside changes: the database of a file that this program holds alone (a
// test, kept by its open-test lock) watches the file once asked to
// (WatchOutsideChanges) until it is closed, through the ownership of the file
// that the caller (the test's file) owns and lends it: Open, FinishCreate
// and WatchOutsideChanges borrow it until Close, the hooks of the
// connection call it, and every connection opened on it meanwhile (a
// reconnect, a reopen) is adopted only when its file is the one last written
// and opened for writing. The ownership holds the state the database's own
// last write left, taken
// while the connection still holds the file's write lock (commit_watch), and
// the engine's count of other connections' commits. A watched file that
// anything else changed, replaced, moved or removed meanwhile takes nothing
// more of this database: a writing operation finds it changed and the
// connection is made read-only (writes then fail), a commit whose write lock
// finds it changed is made a rollback, a file kept in a
// log takes no checkpoint, none on closing either, and the log goes once the
// connection is closed (unless another user has the file open), so that the
// pages of this database are never applied to the other file by whoever
// opens it next. The engine itself refuses to write a rollback-journal file
// that was moved or removed (SQLITE_READONLY_DBMOVED).
//
// No descriptor of a file the engine holds open is ever opened and closed
// beside the engine's own (closing any descriptor of a file drops this
// process's POSIX locks on it, the engine's included): the file's checks go
// by its path (stat), its bytes and its sync through the engine's handle.
// The connection's file is registered as open (COpenDatabaseFile) while the
// connection is, so that the reads of files the user names refuse it.
//
// Class names read from a file are put into SQL only when the class
// information provider (installed by the class registry) knows them, and
// always quoted (sQuoteName); identifiers and other values are bound.
//
// Texts 6000 to 6008 are loaded through resource_strings::Load.
//
// The class is written in two files: DBFile.cpp (the file: create, open,
// replace, close, the connection and journal, the watch) and DB.cpp (the
// rest).

#include "persist/DBOperation.h"
#include "persist/Exception.h"
#include "persist/FileOwnership.h"
#include "persist/MadeFile.h"
#include "persist/OID.h"
#include "platform/OpenDatabaseFile.h"
#include "platform/String.h"
#include "platform/Variant.h"

#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <unordered_map>
#include <vector>

struct sqlite3;
struct sqlite3_file;
struct sqlite3_stmt;
namespace engine
{
class Statement;
}
class CClassRegistry;
class CObjectRowReader;
class CRecordset;
class CRecordLockFile;
struct CRecordsetLayout;

using DBParams = std::vector<COleVariant>;

// A block of bytes bound in place to the parameter at index (1-based) of a
// statement; the bytes must stay as they are until the statement has run.
struct CDBBlock
{
    int index;
    const void* data;
    std::size_t size;
};

// What the cascading delete needs to know about a class listed in a file.
struct CDBClassInfo
{
    enum KIND
    {
        CLASS_UNKNOWN,           // not known to this program: never used in SQL
        CLASS_OBJECT,            // a persistent class
        CLASS_VALUE_COLLECTION,  // a collection of values
        CLASS_OBJECT_COLLECTION, // a collection owning its element objects ("Collected OID" column
                                 // 1)
        CLASS_REFERENCE_COLLECTION // a collection of objects it does not own
    };
    KIND nKind = CLASS_UNKNOWN;
    // CLASS_OBJECT: the column positions (1 = first column after "OID") whose
    // values are identifiers of owned objects, in member order.
    std::vector<int> ownedColumns;
};

class CDB
{
public:
    // The seed counter of a new file: the lowest counter whose identifiers
    // still fit into 64 bits. Its first identifier has counter -922337203683.
    static constexpr std::int64_t LAST_OID_SENTINEL = -922337203684;

    // How the engine journals the commits of the file (see the class
    // comment).
    enum class JOURNAL
    {
        LOG,      // a write-ahead log beside the file: a shared file
        ROLLBACK, // each commit in the file itself: a file of this program alone
        AS_IS,    // the file's own journal left as it is, and no lock file
                  // made beside it: a file only read here
    };

    explicit CDB(JOURNAL journal = JOURNAL::LOG);
    virtual ~CDB();
    CDB(const CDB&) = delete;
    CDB& operator=(const CDB&) = delete;

    // Where Create builds a new file that no file stands at yet.
    enum class CREATE
    {
        AT_PATH, // under its own name at once
        BESIDE,  // beside it, taking the name at FinishCreate only while no
                 // other file has come to it
    };
    // Creates and formats a new file, then opens it. An existing file is
    // replaced only when overwrite is true and no other user has it open; the
    // new file is then built under a temporary name until FinishCreate.
    void Create(const CString& path, bool overwrite, CREATE where = CREATE::AT_PATH);
    // Puts a file that Create built under a temporary name in place of the
    // old one (and keeps the database open on it, with the rows it holds
    // locked), handing placed (when given) the identity of the file put in
    // place, which the database borrows from then on: the reconnect adopts
    // the file at the name only when it is that file. Throws CEMCException (6000) when
    // the new file cannot be put in place; the old file is then unchanged.
    // Once it is in place nothing fails: returns the lines of what did not
    // work after that (the folder's sync, the reconnect, the rows' locks;
    // the database closed when it could not open the file again as its
    // own), empty when everything did.
    CString FinishCreate(CFileOwnership* placed = nullptr);
    // True while a replacement built by Create waits for FinishCreate.
    bool bIsReplacing() const { return !m_build.IsEmpty(); }
    // Opens an existing file and tests its version (1.0). With own (borrowed
    // until Close), the file of that ownership opened again: refused, before
    // anything is read, unless the file opened is the one last written and
    // opened for writing.
    void Open(const CString& path, CFileOwnership* own = nullptr);
    // Closes everything (error list, held recordsets, the connection); the
    // remembered counter stays.
    void Close();
    // Closes the database and removes the file its Create made under the
    // final name (none was there before), for a first write into it that
    // failed, with the lock side file when that Create made it and no other
    // user has it open. A replacement being built goes, with the lock side
    // file as above; files that were there before Create stay.
    void Discard();
    // Watches the open file from now until Close as the file of this program
    // alone (see the class comment), through own (borrowed until Close): its
    // state is taken now, as just opened by this program.
    void WatchOutsideChanges(CFileOwnership& own);
    // True when the database watches its file and the file at its name is
    // no longer what it last wrote (anything else committed to it, wrote
    // over it, replaced, moved or removed it); once true it stays true until
    // Close. Reads one page of the file at most. True for a watched file
    // whose connection is closed (nothing tells it is the one written).
    bool bChangedOutside() noexcept;
    // The engine's count of the commits that other connections (other
    // programs) made to the file while this one had it open (PRAGMA
    // data_version): it changes whenever another program wrote, never with
    // this connection's own commits. -1 when it cannot be read (closed).
    std::int64_t nOthersCommits() noexcept;
    // The caller's wait for another program that keeps the file from taking
    // a commit (a read in progress): called outside the engine with the
    // number of waits so far, true to try the commit again. While one is
    // set, the engine never waits itself: other calls that meet another
    // program's lock fail at once. Empty: the engine's own bounded wait.
    void SetBusyWait(std::function<bool(int attempt)> wait);
    // True when the last commit failed because the busy wait gave up.
    bool bWaitedOut() const { return m_bWaitedOut; }
    void Repair() {}
    void Compact() {}
    bool IsOpen() const { return m_pConnection != nullptr; }
    CString sGetDBName() const { return m_strName; }

    COID GetRootOID();
    void SetRootOID(const COID& oid);
    // The next identifier for an object of that class: one atomic update of
    // the counter row, so identifiers are unique among all processes that
    // share the file. Empty after five failed attempts (6006).
    COID GetNewOID(WORD classId);
    // Class name / version from "_CLASSIDs"; empty text / 0 when not listed.
    virtual CString sGetClassName(WORD classId);
    virtual WORD wGetClassVer(WORD classId);
    // Deletes the object's row and, recursively, everything it owns, as the
    // values in the file say. Every identifier is deleted at most once.
    void Delete(const COID& oid);
    // As Delete, but an identifier for which keep gives true is left in
    // place with everything it owns.
    void Delete(const COID& oid, const std::function<bool(std::int64_t oid)>& keep);

    // Lock registry: recordsets left in edit mode, holding their object's
    // row locked. RegisterRecordset takes ownership of rs; when the
    // identifier already has an entry, that entry stays and rs (unless it is
    // the registered one) is closed and freed. Returns true when rs was added.
    bool RegisterRecordset(const COID& oid, CRecordset* rs);
    CRecordset* FindRecordset(const COID& oid);
    // Closes and frees the held recordset (its lock goes); false when absent.
    bool DeleteRecordset(const COID& oid);
    void ClearRegisteredRecordsets();

    // Remembers the current counter as the seed of the next Create (the
    // sentinel when that fails or the file is closed) / the sentinel. A
    // watched file changed outside is not read: the counter is then the one
    // this database last read or wrote.
    void SetLastOID();
    void ResetLastOID() { m_nLastOID = LAST_OID_SENTINEL; }
    // Remembers counter (another database's remembered one) as the seed of
    // the next Create.
    void SetRememberedLastOID(std::int64_t counter) { m_nLastOID = counter; }
    std::int64_t nGetRememberedLastOID() const { return m_nLastOID; }

    // True for a lock or sharing conflict (3006, 3009, 3046, 3052, 3158, 3164,
    // 3186 to 3189, 3202, 3211, 3212, 3218, 3225, 3260 to 3262, 3418, 3515, 3624).
    static bool bCheckLockingError(const CDaoException* e);
    static bool bCheckLockingError(const CDaoException& e) { return bCheckLockingError(&e); }

    // Error list and method tracing.
    // Records text and e (copied) when either is given; when the calling
    // operation is the outermost one and the list is not empty, empties the
    // list and throws CEMCException with the joined texts.
    void MethodExit(const CString& text = CString(), const CException* e = nullptr,
                    unsigned id = 0);
    void MethodExit(const CString& text, const CException& e, unsigned id = 0)
    {
        MethodExit(text, &e, id);
    }
    void AddError(const CString& text, const CException* e = nullptr);
    void AddError(const CString& text, const CException& e) { AddError(text, &e); }
    // True when the outermost operation now running will not commit (a
    // failure is recorded, or the engine ended its transaction): a walk that
    // writes stops here, for nothing more of it can be kept.
    bool bOperationFailed() const;
    void ClearErrors();
    short GetErrorCount() const { return static_cast<short>(m_errors.size()); }
    // Every entry: its text, then for an exception ": Out-of-memory",
    // ": File exception", ": Archive/Serialization exception",
    // ": Response to request for unsupported service",
    // ": Windows resource allocation exception" or ": <code> - <description>"
    // by its kind (without the ": " when the entry has no text), then "\n".
    // An engine failure met at several levels is listed once.
    CString sGetErrorMessage() const;
    // The same without the texts of entries that hold an exception: what
    // failed, not where (the failures a thrown CEMCException carries).
    CString sGetFailures() const;
    // Shows the joined text, when there is one, through the caller's message
    // box (in place of a parent window); the list stays.
    void ShowErrors(const std::function<void(const CString& text)>& messageBox) const;
    unsigned nGetFunctionCallDepth() const { return m_nCallDepth; }

    // The pass registry of this database's current operation.
    CClassRegistry* pGetPassRegistry() const { return m_pPassRegistry.get(); }
    // Keeps what the outermost operation now running made for itself (the
    // copies a save embeds into the objects it writes) until that operation
    // has ended, committed or rolled back, and its pass with it (a rollback
    // marks the objects it wrote dirty again, these among them): release
    // runs then, told whether the operation committed. Outside an operation
    // it runs at once, told false (no operation committed anything of it).
    // A release must not throw: it runs as the operation's guard goes, where
    // a failure could no longer be told, so an exception escaping it ends the
    // program. Throws std::bad_alloc before anything is kept: a caller keeps
    // its release before it makes what the release gives back.
    void KeepUntilOperationEnds(std::function<void(bool committed)> release);

    // Engine access for the persistence layer.
    // Runs one SQL statement with bound parameters ('?'); returns the number
    // of rows changed. Throws CDaoException.
    long Execute(const CString& sql, const DBParams& params = DBParams());
    // The same with blocks bound in place after the parameters.
    long Execute(const CString& sql, const DBParams& params, const std::vector<CDBBlock>& blocks);
    // The columns of a table as "SELECT * FROM table" shows them, kept with
    // the prepared statements of the table; throws CDaoException when the
    // table cannot be read (3078 when it does not exist).
    std::shared_ptr<const CRecordsetLayout> GetTableLayout(const CString& table);
    // The same, or null when the database holds no such table: the engine's
    // schema is asked, no statement is prepared for a missing table. Throws
    // CDaoException when the schema or the table cannot be read.
    std::shared_ptr<const CRecordsetLayout> FindTableLayout(const CString& table);
    // Adds a row to the table of layout: values[c] for every column c marked
    // in set (blocks, whose index is their column, bound in place instead of
    // their values). A row of every column runs a statement kept prepared.
    void InsertRow(const CRecordsetLayout& layout, const std::vector<COleVariant>& values,
                   const std::vector<bool>& set, const std::vector<CDBBlock>& blocks);
    // Transactions; they nest (savepoints inside the outermost transaction).
    // From BeginTrans to the CommitTrans or Rollback that matches it, the
    // calling thread holds the operation lock: another thread's operation
    // waits for the transaction's end instead of running inside it.
    void BeginTrans();
    void CommitTrans();
    void Rollback();
    bool bInTransaction() const;
    // From now on until Close, the file takes writes only inside a
    // transaction begun by BeginTrans: a file that several programs share is
    // written only through its owner's one write, which begins them, so a
    // write that goes around it (an operation's own transaction) fails at
    // its first statement as a write into a read-only database. The engine
    // refuses it (PRAGMA query_only, lifted for each explicit transaction
    // and set again at its end, whichever road ended it), on every
    // connection the database makes.
    void GuardWrites();
    bool bWritesGuarded() const { return m_bWritesGuarded; }
    // An SQL identifier in double quotes, embedded double quotes doubled.
    static CString sQuoteName(const CString& name);
    sqlite3* GetConnection() const { return m_pConnection; }
    // A prepared statement for sql from this database's cache (prepared on
    // first use, finalized by Close). For the database layer: a user resets
    // it before the next use. Throws CDaoException.
    sqlite3_stmt* pCachedStatement(const CString& sql);
    CRecordLockFile* pGetLockFile() const { return m_pLockFile.get(); }
    // Rows of objects by identifier, read ahead within the current
    // transaction (for restores that do not lock).
    CObjectRowReader& GetRowReader() { return *m_pRowReader; }

    // Installs the class information used by Delete (the class registry
    // installs it when the library is loaded). Without a provider, or for a
    // name it does not know, Delete deletes nothing.
    using ClassInfoProvider = std::function<CDBClassInfo(WORD classId, const CString& className)>;
    static void SetClassInfoProvider(ClassInfoProvider provider);
    static ClassInfoProvider GetClassInfoProvider();

private:
    friend class CDBMethodGuard;
    friend class CDBOperation;
    friend class CRecordset;
    friend class CObjectRowReader;

    // A prepared statement of the cache, with the shape of its rows once a
    // recordset asked for it, and the engine's count of its re-preparations
    // when that shape was taken.
    struct CachedStatement
    {
        sqlite3_stmt* stmt = nullptr;
        std::shared_ptr<const CRecordsetLayout> layout;
        int nReprepares = 0;
    };
    CachedStatement& CachedEntry(const CString& sql);
    // The same with the shape of its rows (a "SELECT rowid, ..." over one
    // table), asked anew when the engine prepared the statement again.
    CachedStatement& CachedEntryWithLayout(const CString& sql);
    // Per table: its "SELECT rowid, * FROM table" statement (for the layout)
    // and its insert of every column, prepared once a connection and dropped
    // when a statement changes the schema.
    struct TablePlan
    {
        CachedStatement* select = nullptr;
        sqlite3_stmt* insertAll = nullptr;
    };
    TablePlan& PlanOf(const CString& table);
    // The rows read ahead no longer hold: the database changed, or the
    // transaction ended.
    void DropReadAhead() noexcept;
    // A transaction that changed the schema was undone: the plans, layouts
    // and prepared statements made since may name tables that are gone.
    // Statements a recordset may still hold are kept until Close, never
    // used again; the class table's rows read meanwhile go with them.
    void ForgetSchema() noexcept;
    // Before every statement of the operation now running (its prepare, a
    // look-up in the statement cache or the table plans, a read, a write):
    // refused with the engine's failure once the engine has ended the
    // operation's transaction (CDBOperation::CheckStatement).
    void CheckStatement();
    // The failure CheckStatement throws now, or null: for the ends of a
    // transaction, which run nothing once the engine has ended it.
    std::exception_ptr EndedFailure() noexcept;
    // Runs a statement that writes for the operation now running (run: the
    // statement's one run, throwing CDaoException): refused as any other
    // statement (CheckStatement), and a failure that ends the transaction
    // decides the operation.
    template <class Run> auto Writing(Run run) -> decltype(run());

    CString sJoinErrors(bool withTexts) const;
    void MethodEntry(const CString& label, bool reading) noexcept;
    void MethodLeave(bool unwinding) noexcept;
    void LockOperation();
    void UnlockOperation() noexcept;
    // Debug builds: aborts when another thread runs an operation now.
    void CheckThread() const;
    void DiscardBuild() noexcept;
    // Syncs the connection's main file through the engine's handle.
    void SyncMainFile();

    // Closing a connection; the log of a watched file changed outside goes
    // once the connection and its locks are gone.
    void CloseConnection() noexcept;
    void CloseConnectionKeepingLocks() noexcept;
    void DropStaleLog() noexcept;
    // Opens the engine's connection to file, its commits reported to
    // OnCommit and OnLogged; the file of a watch borrowed is adopted (see
    // Open), or the connection closed again and CDaoException thrown.
    void Connect(const CString& file);
    // The journal of the open connection as the database's JOURNAL asks;
    // own: the file is this program's (made by it, or watched as its own),
    // and may be turned to the journal asked for.
    void SetJournal(bool own) noexcept;
    // A commit of this connection is about to be made, the write lock held:
    // refused (made a rollback) when the watched file changed outside.
    static int OnCommit(void* self);
    // The end of this connection's own writes into its file, the write lock
    // still held (commit_watch): the watched file's state.
    static void OnOwnWrite(void* self, sqlite3_file* file, bool bJournalLeft);
    // After a commit into the log: the checkpoint of the log once it holds
    // 1,000 pages, at once for a watched file (FoldLog), never into a
    // watched file changed outside.
    static int OnLogged(void* self, sqlite3* connection, const char* schema, int nPages);
    // Folds the log into the watched file without waiting for anyone; the
    // file's state after it, and whether the file now holds everything.
    void FoldLog() noexcept;
    // The engine's wait for another user's lock (m_bBusyNoWait: none).
    static int OnBusy(void* self, int nCalls);
    // COMMIT, made again after each busy wait the caller allows.
    int nCommit() noexcept;
    // Before a commit that writes a file of this program alone: a mark of
    // the commit's own, drawn at random, in the header's field left to
    // applications (user_version), so that no other version of the file
    // has the same first page.
    void WriteOwnMark() noexcept;
    // Before a write: true (and the connection made read-only) when the
    // watched file changed outside.
    bool bRefuseWrites() noexcept;
    // The counter as this database last read or wrote it.
    std::int64_t nKnownCounter() const noexcept;
    // The identifiers counted on in memory written into the counter row,
    // before a commit; false when that fails.
    bool bStoreCounter() noexcept;
    // The transaction that held the counter has ended: the next identifier
    // is taken from the row again.
    void CounterTransactionEnded() noexcept;
    // Removes the file Create made under its final name (see Discard).
    void RemoveCreatedFile() noexcept;
    // One stage of Create (6000 making the file, 6001 its tables): when it
    // fails, what Create made goes and the failure is recorded under the
    // stage's numbered text. False then.
    bool bCreateStage(unsigned int nText, const std::function<void()>& stage);
    // Create's stages: the file (connected; the path it is built at, beside
    // a file it replaces) and the database's own tables.
    CString MakeFile(const CString& path, bool overwrite, CREATE where);
    void MakeTables();
    // Opens file (the database itself, or the replacement being built) as
    // the database of that name: locks and the name belong to name.
    void OpenFile(const CString& file, const CString& name);
    void RelockRows(const std::vector<std::int64_t>& held);
    // The recordset of one of the file's own tables, made once, on its last
    // row (needsRow: a table without rows fails); the numbered text failure
    // is recorded when it cannot be made.
    bool bMakeTableRecordset(std::unique_ptr<CRecordset>& made, const char* sql, unsigned failure,
                             bool needsRow);
    // Opens file again, with the held rows locked; the line of what did not
    // work, empty when all did (or when there was no room to build it).
    CString sReconnect(const CString& file, const std::vector<std::int64_t>& held) noexcept;
    bool bMakeOIDRecordset();
    bool bMakeClassRecordset();
    bool bFindClass(WORD classId);
    void DeleteCascade(const COID& oid, std::set<std::int64_t>& visited,
                       const std::function<bool(std::int64_t)>& keep);
    void RecordEngineError(int rc) noexcept;
    // Records e after text (none: e alone) where the list cannot throw: a
    // failure without room to record it is told by the outcome alone.
    void RecordError(const CException& e, const char* text = nullptr) noexcept;
    // Raises the counter row past every identifier handed out, with the
    // file's mark, inside the transaction open now (false outside one: the
    // counter is then kept later).
    bool bKeepCounter() noexcept;
    // The counter could not be kept past the identifiers handed out: the
    // next writing transaction on this file keeps it, or the caller's.
    void KeepCounterLater() noexcept;
    void KeepPendingCounter() noexcept;
    bool bExec(const char* sql) noexcept;
    // Ends a transaction begun by BeginTrans at its outermost level through
    // its operation; rc: the first failure (0 when none).
    void EndExplicitTransaction(bool commit, int& rc) noexcept;
    // BeginTrans, CommitTrans and Rollback without their hold of the
    // operation lock.
    void BeginTransactionLevel();
    void CommitLevel();
    void RollbackLevel();
    template <class End> void EndTransactionLevel(End end);
    // The engine's refusal of writes outside explicit transactions, on a
    // database whose writes are guarded: lifted for one, set again after it.
    void LiftWriteGuard() noexcept;
    void SetWriteGuard() noexcept;
    // Releases the operation lock that one BeginTrans level held.
    void ReleaseTransactionHold() noexcept;

    struct Entry
    {
        CString text;
        std::unique_ptr<CException> exception;
    };

    sqlite3* m_pConnection = nullptr;
    COpenDatabaseFile m_openFile; // the connection's file, while it is open
    std::vector<Entry> m_errors;
    CString m_strName;
    const JOURNAL m_journal;
    CMadeFile m_build;   // the temporary file Create builds a replacement in
    CMadeFile m_created; // the file Create made under its final name
    // The watched file as this program's own, borrowed (WatchOutsideChanges,
    // Open, FinishCreate) until Close.
    CFileOwnership* m_pOwnership = nullptr;
    // Why OnCommit refused the commit it was last asked for, when the file
    // or its folder refused the write (told in place of the engine's text).
    std::optional<CFileOwnership::Refusal> m_commitRefusal;
    // The engine's handle of the connection's main file.
    sqlite3_file* m_pMainFile = nullptr;
    // Create builds beside a name that held no file (CREATE::BESIDE).
    bool m_bNewName = false;
    // The caller's busy wait; the engine does not wait while m_bBusyNoWait.
    std::function<bool(int)> m_busyWait;
    bool m_bBusyNoWait = false;
    bool m_bWaitedOut = false;
    // A rollback could not keep the counter past the identifiers handed out
    // (another program held the file): the file's name and that counter,
    // kept over a close and an open of the same file, until a writing
    // transaction has stored it (KeepPendingCounter).
    CString m_strPendingCounterFile;
    std::int64_t m_nPendingCounter = 0;
    CString m_strStaleLog; // the main file whose log is to go after closing
    // The counter as last read from the file or written to it.
    std::int64_t m_nKnownCounter = LAST_OID_SENTINEL;
    std::int64_t m_nLastOID = LAST_OID_SENTINEL;
    std::unique_ptr<CRecordset> m_pOIDRecordset;
    std::unique_ptr<CRecordset> m_pClassRecordset;
    std::map<std::int64_t, std::unique_ptr<CRecordset>> m_lockRegistry;
    unsigned m_nCallDepth = 0;
    // The outermost operation, or a transaction begun by BeginTrans outside
    // one, until it has ended.
    std::optional<CDBOperation> m_operation;
    std::unique_ptr<CClassRegistry> m_pPassRegistry;
    std::recursive_mutex m_operationMutex;
    std::atomic<std::thread::id> m_operationThread{};

    std::unique_ptr<CRecordLockFile> m_pLockFile;
    std::unique_ptr<engine::Statement> m_pNewOIDStatement;
    std::unordered_map<std::string, CachedStatement> m_statementCache;
    std::unordered_map<std::string, TablePlan> m_tablePlans;
    // Statements of a schema that was undone (ForgetSchema), finalized by Close.
    std::vector<sqlite3_stmt*> m_retiredStatements;
    int m_nSavepoints = 0; // BeginTrans levels
    // BeginTrans levels that hold the operation lock (those not yet matched
    // by CommitTrans or Rollback, whether or not the engine still has them).
    int m_nTransactionHolds = 0;
    // Writes only inside explicit transactions (GuardWrites).
    bool m_bWritesGuarded = false;
    // The highest counter handed out through this connection: a rollback
    // never takes the stored counter below it (identifiers stay unique).
    std::int64_t m_nHighestCounter = 0;
    bool m_bCounterHandedOut = false;
    // The transaction now open holds the counter row's write lock since it
    // raised the row to m_nHighestCounter: later identifiers are counted on
    // in memory (pending until the row is written before the commit).
    bool m_bCounterReserved = false;
    bool m_bCounterPending = false;
    std::unique_ptr<CObjectRowReader> m_pRowReader;
};
