// The database's file: creating, opening, replacing and closing it, the
// engine's connection and journal, and the watch of the file as this
// program's own (CFileOwnership). The rest of CDB is in DB.cpp.

#include "persist/DB.h"

#include "persist/CommitWatch.h"
#include "persist/DBMethodGuard.h"
#include "persist/EMCException.h"
#include "persist/Engine.h"
#include "persist/FolderSync.h"
#include "persist/ObjectRowReader.h"
#include "persist/RecordLock.h"
#include "persist/Recordset.h"
#include "persist/ReplacedFile.h"
#include "persist/TableDef.h"
#include "platform/AtomicFile.h"
#include "platform/RegularFile.h"
#include "platform/ResourceStrings.h"
#include "platform/WriteRefusal.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <optional>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
constexpr int BUSY_TIMEOUT_MS = 5000;

// The engine's own size of the log at which a commit checkpoints it.
constexpr int CHECKPOINT_PAGES = 1000;

// The new file takes the old one's group where the user may give it (before
// its mode, which a change of group may clear bits of), so that the others
// of a shared folder keep their access; a new name the bits a file made
// there would have had.
void GiveOldFilesMode(const CString& file, const CString& old)
{
    struct stat st;
    if (::stat(old.c_str(), &st) != 0)
    {
        ::chmod(file.c_str(), atomic_file::nNewFileMode(0666));
        return;
    }
    if (::chown(file.c_str(), static_cast<uid_t>(-1), st.st_gid) != 0)
    {
        // Not a group of this user's: the new file keeps its own.
    }
    ::chmod(file.c_str(), st.st_mode & 07777);
}

// A line of what did not work after a new file took its name, built by
// build; none where there is no room to build it (the line is left out,
// never a failure of the replace).
template <class Build> CString sLineIfRoom(const Build& build) noexcept
{
    try
    {
        return build();
    }
    catch (const std::bad_alloc&)
    {
        return CString();
    }
}

CString FolderOf(const CString& path)
{
    const size_t slash = path.str().rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? CString("/") : CString(path.str().substr(0, slash));
}

// How long the engine waits for another user's lock in one call.
constexpr int BUSY_SLICE_MS = 10;

// The page size of a new file of this program alone (a test file).
constexpr int OWN_FILE_PAGE_BYTES = 16384;

// True when the connection keeps its commits in a write-ahead log.
bool bInLog(sqlite3* db) noexcept
{
    sqlite3_stmt* st = nullptr;
    bool wal = false;
    if (sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
    {
        const auto* mode = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        wal = mode && strcasecmp(mode, "wal") == 0;
    }
    sqlite3_finalize(st);
    return wal;
}

sqlite3* OpenConnection(const CString& path)
{
    sqlite3* db = nullptr;
    // A CDB is used by one thread at a time, so the engine's own lock
    // around every call on the connection is left out.
    // The engine's files go through the layer that reports the end of a
    // connection's own writes (CommitWatch.h).
    const int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                                   commit_watch::Name());
    if (rc != SQLITE_OK)
    {
        CString message = db ? CString(sqlite3_errmsg(db)) : CString(sqlite3_errstr(rc));
        sqlite3_close_v2(db);
        if ((rc & 0xff) == SQLITE_NOMEM)
            throw CMemoryException();
        throw CDaoException(engine::JetCode(rc, message), message, "SQLite");
    }
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, BUSY_TIMEOUT_MS);
    // Statement journals and temporary results stay in memory.
    sqlite3_exec(db, "PRAGMA temp_store=MEMORY", nullptr, nullptr, nullptr);
    return db;
}

// Why an open failed when the journal a save left beside the file (links
// resolved) is kept there by its folder (marked immutable or append-only,
// or not writable for this user): the engine could not end the journal's
// roll-back, which it tells as a disk I/O error. Nothing otherwise.
std::optional<CDaoException> FolderKeepingJournal(const CString& file)
{
    const std::string resolved = CRecordLockFile::sResolvePath(file).str();
    int err = 0;
    struct stat info;
    if (::stat((resolved + "-journal").c_str(), &info) != 0 ||
        write_refusal::eOfFolderOf(resolved, err) == write_refusal::REFUSAL::NONE)
        return std::nullopt;
    return CDaoException(JET_CANNOT_OPEN, CString(write_refusal::sFolderFailure(resolved, err)),
                         "SQLite");
}

} // namespace

// ---------------------------------------------------------------------------
// Closing

void CDB::Close()
{
    ClearErrors();
    ClearRegisteredRecordsets();
    m_pOIDRecordset.reset();
    m_pClassRecordset.reset();
    CloseConnection();
    DiscardBuild();
    m_bNewName = false;
    m_strName.Empty();
    m_created.Forget();
    m_pOwnership = nullptr;
    m_nKnownCounter = LAST_OID_SENTINEL;
    m_bWritesGuarded = false;
}

void CDB::Discard()
{
    ClearRegisteredRecordsets();
    m_pOIDRecordset.reset();
    m_pClassRecordset.reset();
    RemoveCreatedFile();
    Close();
}

bool CDB::bCreateStage(unsigned int nText, const std::function<void()>& stage)
{
    const auto abandon = [&](const CException& e)
    {
        RemoveCreatedFile();
        CloseConnection();
        DiscardBuild();
        MethodExit(resource_strings::Text(nText), &e);
    };
    try
    {
        stage();
        return true;
    }
    catch (const CException& e)
    {
        abandon(e);
    }
    catch (const std::bad_alloc&)
    {
        abandon(CMemoryException());
    }
    return false;
}

void CDB::RemoveCreatedFile() noexcept
{
    if (m_bNewName || bIsReplacing())
    {
        // The file built beside the name goes, and the lock file made for
        // that name with it while nobody else has it open (the one of a
        // file that was there before stays: this user did not make it).
        m_bNewName = false;
        CloseConnectionKeepingLocks();
        DiscardBuild();
        if (m_pLockFile)
            m_pLockFile->bRemoveIfUnshared();
        m_pLockFile.reset();
        return;
    }
    if (m_created.IsEmpty())
        return;
    CMadeFile created = m_created;
    m_created.Forget();
    // The engine removes its logs as the file's last user.
    CloseConnectionKeepingLocks();
    // A file another program put at the path meanwhile is theirs, and so is
    // the lock file then.
    const bool ours = created.bStillThere();
    created.Remove();
    if (ours && m_pLockFile)
        m_pLockFile->bRemoveIfUnshared();
    m_pLockFile.reset();
}

// ---------------------------------------------------------------------------
// The file as this program's own

void CDB::WatchOutsideChanges(CFileOwnership& own)
{
    std::lock_guard operation(m_operationMutex);
    if (!m_pConnection || bIsReplacing())
        return;
    SetJournal(true);
    own.bTake(m_pConnection, m_strName);
    m_pOwnership = &own;
    commit_watch::bWatch(m_pConnection, &CDB::OnOwnWrite, this);
}

bool CDB::bChangedOutside() noexcept
{
    std::lock_guard operation(m_operationMutex);
    if (!m_pOwnership || bIsReplacing())
        return false;
    // Without a connection nothing tells that the file is the one written.
    return !m_pConnection || m_pOwnership->bChangedOutside(m_pConnection);
}

std::int64_t CDB::nOthersCommits() noexcept
{
    std::lock_guard operation(m_operationMutex);
    if (!m_pConnection)
        return -1;
    sqlite3_stmt* st = nullptr;
    std::int64_t version = -1;
    if (sqlite3_prepare_v2(m_pConnection, "PRAGMA data_version", -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
        version = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
    return version;
}

bool CDB::bRefuseWrites() noexcept
{
    if (!m_pOwnership || !m_pConnection)
        return false;
    if (!m_pOwnership->bChangedOutside(m_pConnection))
    {
        // An older file still kept in a log is turned to the rollback
        // journal as soon as nobody else holds it.
        if (m_journal == JOURNAL::ROLLBACK && bInLog(m_pConnection))
            SetJournal(true);
        return false;
    }
    // Not a page more into another program's file: every write now fails
    // as one into a read-only database.
    bExec("PRAGMA query_only=1");
    return true;
}

void CDB::OnOwnWrite(void* self, sqlite3_file* file, bool bJournalLeft)
{
    if (CFileOwnership* ownership = static_cast<CDB*>(self)->m_pOwnership)
        ownership->OwnWriteDone(file, bJournalLeft);
}

int CDB::OnCommit(void* self)
{
    auto* db = static_cast<CDB*>(self);
    db->m_commitRefusal.reset();
    // Holding the write lock, before anything of the commit is written. A
    // transaction that already wrote pages into the file (its cache
    // spilled) was checked before it began writing.
    if (!db->m_pOwnership || !db->m_pMainFile || commit_watch::bWroteUnderLock(db->m_pMainFile))
        return 0;
    // A file changed outside since the last own write takes nothing (the
    // commit becomes a rollback), nor one that refuses the write since the
    // operation began (during a wait for another program's read): its marks,
    // its size past the file-size limit or its journal's folder would leave
    // the write or its undo half-done (GetRefusal). Undone now, before the
    // journal is made at its name (commit_watch) and anything is written
    // into the file, the undo leaves nothing beside the file.
    if (!db->m_pOwnership->bStillOwnInLock(db->m_pMainFile))
        return 1;
    const CFileOwnership::Refusal refusal = db->m_pOwnership->GetRefusal();
    if (!refusal.bAny())
        return 0;
    // Told as the save tells it, not as the engine's "constraint failed".
    db->m_commitRefusal = refusal;
    return 1;
}

int CDB::OnLogged(void* self, sqlite3* connection, const char* schema, int nPages)
{
    auto* db = static_cast<CDB*>(self);
    if (db->m_pOwnership)
    {
        // A file of this program alone that another user keeps in its log:
        // every commit goes into the file at once, unless a reader keeps
        // it in the log (nothing waits for that reader); never into a file
        // changed outside (its bytes are no longer those last written).
        if (db->m_pMainFile && db->m_pOwnership->bStillOwnInLock(db->m_pMainFile))
            db->FoldLog();
        return SQLITE_OK;
    }
    // As the engine's own checkpoint after a commit: what readers still use
    // stays in the log for a later one.
    if (nPages >= CHECKPOINT_PAGES)
        sqlite3_wal_checkpoint_v2(connection, schema, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    return SQLITE_OK;
}

void CDB::FoldLog() noexcept
{
    // Never waits for another user: a reader that keeps part of the log is
    // told through the ownership (bFileHoldsAll).
    const bool wait = m_bBusyNoWait;
    m_bBusyNoWait = true;
    const bool whole = sqlite3_wal_checkpoint_v2(m_pConnection, nullptr, SQLITE_CHECKPOINT_TRUNCATE,
                                                 nullptr, nullptr) == SQLITE_OK;
    m_bBusyNoWait = wait;
    if (m_pOwnership && m_pMainFile)
        m_pOwnership->LogFolded(m_pMainFile, whole);
}

int CDB::OnBusy(void* self, int nCalls)
{
    // Waits in slices up to the engine's usual time, or not at all while
    // the database must not wait (its commits then wait through the busy
    // wait of SetBusyWait, outside the engine).
    if (static_cast<CDB*>(self)->m_bBusyNoWait || nCalls * BUSY_SLICE_MS >= BUSY_TIMEOUT_MS)
        return 0;
    sqlite3_sleep(BUSY_SLICE_MS);
    return 1;
}

// ---------------------------------------------------------------------------
// The engine's connection

void CDB::Connect(const CString& file)
{
    m_pConnection = OpenConnection(file);
    m_openFile.Register(sqlite3_db_filename(m_pConnection, "main"));
    m_pMainFile = CDBFileState::MainFile(m_pConnection);
    sqlite3_busy_handler(m_pConnection, &CDB::OnBusy, this);
    sqlite3_commit_hook(m_pConnection, &CDB::OnCommit, this);
    sqlite3_wal_hook(m_pConnection, &CDB::OnLogged, this);
    if (!m_pOwnership)
        return;
    // The file of the watch goes on only where it is the one last written
    // (compared before anything is read through the engine, which could
    // roll a journal back into it), open for writing: the engine falls back
    // to reading a file it could not open for writing.
    const bool readOnly = sqlite3_db_readonly(m_pConnection, "main") == 1;
    if (!readOnly && m_pOwnership->bAdopt(m_pConnection))
    {
        commit_watch::bWatch(m_pConnection, &CDB::OnOwnWrite, this);
        return;
    }
    m_openFile.Unregister();
    sqlite3_close_v2(m_pConnection);
    m_pConnection = nullptr;
    m_pMainFile = nullptr;
    if (readOnly)
        engine::Throw(JET_READ_ONLY, "The file could be opened for reading only.");
    engine::Throw(JET_CANNOT_OPEN, "Another file took its name meanwhile.");
}

void CDB::SetJournal(bool own) noexcept
{
    // A file built beside the one it replaces is not anybody's file until
    // FinishCreate has synced it and put it in place: what undoes a failed
    // operation is kept in memory, and nothing is synced before then (a
    // crash leaves the old file whole and this one unnamed).
    if (bIsReplacing() || m_bNewName)
    {
        bExec("PRAGMA journal_mode=MEMORY");
        bExec("PRAGMA synchronous=OFF");
        return;
    }
    // Best effort: a read-only file keeps its journal mode.
    switch (m_journal)
    {
    case JOURNAL::LOG:
        bExec("PRAGMA journal_mode=WAL");
        bExec("PRAGMA synchronous=NORMAL");
        break;
    case JOURNAL::ROLLBACK:
        // Only a file of this program's own is turned over (a file being
        // opened is not, before it proved to be one). An old file kept in a
        // log is turned over only while nobody else has it open; nothing
        // waits for other users.
        if (own)
        {
            const bool wait = m_bBusyNoWait;
            m_bBusyNoWait = true;
            bExec("PRAGMA journal_mode=DELETE");
            m_bBusyNoWait = wait;
        }
        bExec("PRAGMA synchronous=FULL");
        break;
    case JOURNAL::AS_IS:
        break;
    }
    // Every connection of a guarded database refuses writes outside its
    // explicit transactions.
    SetWriteGuard();
}

void CDB::GuardWrites()
{
    m_bWritesGuarded = true;
    if (m_pConnection && sqlite3_get_autocommit(m_pConnection))
        SetWriteGuard();
}

void CDB::LiftWriteGuard() noexcept
{
    if (m_bWritesGuarded)
        bExec("PRAGMA query_only=0");
}

void CDB::SetWriteGuard() noexcept
{
    if (m_bWritesGuarded)
        bExec("PRAGMA query_only=1");
}

void CDB::SyncMainFile()
{
    if (!m_pMainFile)
        engine::Throw(JET_DISK_IO, "The database file cannot be reached.");
    if (const int rc = m_pMainFile->pMethods->xSync(m_pMainFile, SQLITE_SYNC_FULL); rc != SQLITE_OK)
        engine::Throw(m_pConnection, rc);
}

void CDB::DiscardBuild() noexcept
{
    m_build.Remove({"-wal", "-shm", "-journal"});
}

void CDB::CloseConnection() noexcept
{
    CloseConnectionKeepingLocks();
    m_pLockFile.reset();
    DropStaleLog();
}

void CDB::DropStaleLog() noexcept
{
    if (m_strStaleLog.IsEmpty())
        return;
    // Another user of the file shares the log: it stays for them.
    if (!CRecordLockFile::bIsOpenElsewhere(m_strStaleLog))
    {
        ::unlink((m_strStaleLog + "-wal").c_str());
        ::unlink((m_strStaleLog + "-shm").c_str());
    }
    m_strStaleLog.Empty();
}

void CDB::CloseConnectionKeepingLocks() noexcept
{
    DropReadAhead();
    m_pNewOIDStatement.reset();
    // A transaction still open ends through its operation: undone, the
    // identifiers it handed out kept used.
    if (m_operation)
        m_operation->ConnectionClosing();
    m_nSavepoints = 0;
    // The transaction's levels have ended with it, and their holds of the
    // operation lock.
    while (m_nTransactionHolds > 0)
        ReleaseTransactionHold();
    m_tablePlans.clear();
    for (auto& [sql, entry] : m_statementCache)
        sqlite3_finalize(entry.stmt);
    m_statementCache.clear();
    for (sqlite3_stmt* retired : m_retiredStatements)
        sqlite3_finalize(retired);
    m_retiredStatements.clear();
    if (m_pConnection)
    {
        // Nothing is written outside a transaction: the counter is kept by
        // the next one that writes this file.
        if (!sqlite3_get_autocommit(m_pConnection))
        {
            bExec("ROLLBACK");
            KeepCounterLater();
        }
        // What the connection last wrote is settled while the connection
        // can still tell it from another's commit. Closing would fold the
        // log into the file: a watched file is folded now, as a write of
        // this database, so that its next connection finds the file as
        // written. A file changed outside takes no checkpoint on closing,
        // and this database's log goes (CloseConnection).
        if (m_pOwnership && !m_pOwnership->bChangedOutside(m_pConnection) && bInLog(m_pConnection))
        {
            FoldLog();
            m_pOwnership->bChangedOutside(m_pConnection);
        }
        if (m_pOwnership && m_pOwnership->bKnownChanged() && bInLog(m_pConnection))
        {
            sqlite3_db_config(m_pConnection, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
            if (const char* file = sqlite3_db_filename(m_pConnection, "main"))
                m_strStaleLog = file;
        }
        m_nKnownCounter = nKnownCounter();
        // Closing writes nothing of this database's own any more.
        commit_watch::bWatch(m_pConnection, nullptr, nullptr);
        sqlite3_close_v2(m_pConnection);
        m_pConnection = nullptr;
        m_pMainFile = nullptr;
    }
    m_openFile.Unregister();
    // A transaction of its own, outside any operation, ended with the
    // connection.
    if (m_operation && m_nCallDepth == 0)
        m_operation.reset();
    m_bCounterHandedOut = false;
    m_nHighestCounter = 0;
    CounterTransactionEnded();
}

// ---------------------------------------------------------------------------
// Create and open

void CDB::Create(const CString& path, bool overwrite, CREATE where)
{
    CDBMethodGuard guard(this, "Create");
    Close();
    CString file; // where the new database is built
    if (!bCreateStage(6000, [&] { file = MakeFile(path, overwrite, where); }) ||
        !bCreateStage(6001, [this] { MakeTables(); }))
        return;
    CloseConnectionKeepingLocks();
    OpenFile(file, path);
    if (!IsOpen())
        RemoveCreatedFile();
    MethodExit();
}

CString CDB::MakeFile(const CString& path, bool overwrite, CREATE where)
{
    CString file = path;
    // A name a Create of it that never ended left reserved is no file of
    // anybody's: this Create takes the name as one that holds none.
    const CString resolved = CRecordLockFile::sResolvePath(path);
    CMadeFile::RemoveLeftReservation(resolved);
    struct stat st;
    const bool there = where == CREATE::BESIDE ? ::stat(path.c_str(), &st) == 0 : false;
    const bool created = where == CREATE::AT_PATH && m_created.bCreate(path);
    if ((there || (where == CREATE::AT_PATH && !created)) && !overwrite)
        throw CDaoException(JET_DATABASE_EXISTS,
                            CString::Formatted("The database %s already exists.", path));
    // What a Create into the folder that never ended left goes first
    // (before this one holds a name there).
    CMadeFile::RemoveLeftBuilds(FolderOf(resolved));
    // The open lock of the final name from now on: another program's
    // Create of it finds it in use and leaves the file alone.
    m_pLockFile = std::make_unique<CRecordLockFile>(path);
    m_bNewName = where == CREATE::BESIDE && !there;
    if (m_bNewName)
    {
        // Built beside the name, which takes the file only when it is
        // complete, and only while no other file has come to it.
        m_build.CreateBeside(CRecordLockFile::sResolvePath(path));
        file = m_build.sGetPath();
    }
    else if (!created)
    {
        // Replacing a file another user has open would leave that user
        // writing into a file nobody can open again.
        if (!m_pLockFile->bTryExclusiveOpen())
            throw CDaoException(JET_FILE_IN_USE,
                                CString::Formatted("The database %s is in use.", path));
        m_pLockFile->ShareOpen();
        // The old file stays whole until the new one is complete.
        m_build.CreateBeside(CRecordLockFile::sResolvePath(path));
        file = m_build.sGetPath();
    }
    // else: a journal or log left from an earlier file of this name is no
    // new file's. The engine removes them itself, under its own write lock
    // that any other user of the path meets, on its first read of the empty
    // file made here (a remnant of a file of that name, it finds); an index
    // left beside the name it sets up anew as the log's first user.
    Connect(file);
    SetJournal(true);
    return file;
}

void CDB::MakeTables()
{
    // A file of this program alone holds the test's traces, blocks of
    // hundreds of kilobytes each: pages larger than the engine's usual ones
    // write and read them in a quarter of the calls (measured: Save As of a
    // test of 128 MiB in half the time), for a few pages more per table.
    if (m_journal == JOURNAL::ROLLBACK)
        bExec(CString::Formatted("PRAGMA page_size=%d", OWN_FILE_PAGE_BYTES).c_str());
    // A build carries its mark from its first commit on, so that a crash
    // leaves no database of this program's under a build's name without it.
    if (bIsReplacing())
        engine::Statement(m_pConnection,
                          CString::Formatted("PRAGMA application_id=%u",
                                             static_cast<unsigned>(CMadeFile::BUILD_MARK)))
            .Step();
    CTableDef oidTable(this);
    oidTable.Create("_DBOID");
    oidTable.CreateField("LastOIDValue", dbCurrency, 8);
    oidTable.CreateField("DbVersion", dbDouble, 8);
    oidTable.CreateField("RootOID", dbCurrency, 8);
    oidTable.Append();
    oidTable.Close();

    CRecordset rs(this);
    rs.Open(CRecordset::dbOpenDynaset, "SELECT * FROM \"_DBOID\"");
    rs.AddNew();
    rs.SetFieldValue(0, COleVariant::Currency(m_nLastOID));
    rs.SetFieldValue(1, COleVariant(1.0));
    rs.SetFieldValue(2, COleVariant::Currency(0));
    rs.Update();
    rs.Close();

    CTableDef classTable(this);
    classTable.Create("_CLASSIDs");
    classTable.CreateField("ClsId", dbInteger, 2);
    classTable.CreateField("ClsName", dbText, 50);
    classTable.CreateField("ClsVer", dbInteger, 2);
    CDaoIndexInfo index;
    index.m_strName = "Main CLSID Index";
    index.m_fields.push_back({"ClsId", false});
    index.m_bPrimary = true;
    index.m_bUnique = true;
    index.m_bIgnoreNulls = false;
    classTable.CreateIndex(index);
    classTable.Append();
    classTable.Close();
}

void CDB::Open(const CString& path, CFileOwnership* own)
{
    CDBMethodGuard guard(this, "Open", CDBMethodGuard::READ);
    Close();
    m_pOwnership = own;
    OpenFile(path, path);
    if (own && IsOpen())
        bRefuseWrites();
    MethodExit();
}

CString CDB::FinishCreate(CFileOwnership* placed)
{
    std::lock_guard operation(m_operationMutex);
    if (m_build.IsEmpty() || !m_pConnection)
        return CString();
    if (m_nCallDepth != 0)
        engine::Throw(JET_INVALID_OPERATION, "A database operation is still running.");
    const CString target = CRecordLockFile::sResolvePath(m_strName);
    CRecordLockFile* locks = m_pLockFile.get();
    // The rows this database holds locked, parked with the database across
    // the change of connection.
    std::vector<std::int64_t> held;
    FolderSync folderSync;
    // Everything that can fail comes before the rename: a failure told
    // always means the target as it was.
    try
    {
        if (!locks)
            throw CDaoException(JET_CANNOT_OPEN, "The lock file of the database is not available.");
        // Nobody may have opened the old file meanwhile: while this user
        // holds the open lock alone, nobody can.
        if (!locks->bTryExclusiveOpen())
            throw CDaoException(JET_FILE_IN_USE,
                                CString::Formatted("The database %s is in use.", m_strName));
        struct ShareAgain
        {
            CRecordLockFile* locks;
            ~ShareAgain() { locks->ShareOpen(); }
        } shareAgain{locks};

        // The build's mark goes in its last commit before it takes the
        // name: a finished file, and every copy of it, carries none.
        engine::Statement(m_pConnection, "PRAGMA application_id=0").Step();
        // The new file whole on the disk, without a log of its own.
        if (sqlite3_wal_checkpoint_v2(m_pConnection, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr,
                                      nullptr) != SQLITE_OK)
            engine::Throw(m_pConnection, sqlite3_errcode(m_pConnection));
        SyncMainFile();
        const CString build = m_build.sGetPath();
        // What the file put in place is, known before its connection goes:
        // the connection to it after the rename, and every later one, goes
        // on only with this file (a build gone is told below).
        if (placed && !placed->bTake(m_pConnection, build) && m_build.bStillThere())
            engine::Throw(JET_DISK_IO, "The file being built for the save cannot be read.");
        // What lies at the path is settled under the engine's locks, and
        // the old file held, until the new file has the path.
        CReplacedFile replaced;
        replaced.Settle(target);

        if (placed)
            placed->Placed(CString(m_strName), CString(target));
        for (auto& [oid, rs] : m_lockRegistry)
            if (locks->bTransfer(CRecordLockFile::nOffsetOf(oid), rs.get(), this))
                held.push_back(oid);
        m_lockRegistry.clear();
        m_pOIDRecordset.reset();
        m_pClassRecordset.reset();
        CloseConnectionKeepingLocks();
        // What writes the new name to the disk once it is there.
        folderSync.Prepare(FolderOf(target), build);
        GiveOldFilesMode(build, target);

        // A name that held no file takes the new one only while it still
        // holds none: a file another program put there meanwhile stays.
        if (!m_build.bStillThere())
            throw CDaoException(JET_FILE_NOT_FOUND,
                                "The file being built for the save was removed meanwhile.");
        const int err = m_bNewName ? atomic_file::nRenameNoReplace(build.str(), target.str())
                        : ::rename(build.c_str(), target.c_str()) == 0 ? 0
                                                                       : errno;
        if (err != 0)
        {
            replaced.Release(false);
            folderSync.Drop();
            // The build is taken up again for whoever discards it; should
            // that fail too, the failure told is still the rename's.
            sReconnect(build, held);
            // The user's file is named (by whoever tells of the failure),
            // never the hidden one it was built in.
            engine::ThrowErrno(CString(), err);
        }
        replaced.Release(true);
    }
    catch (const CException& e)
    {
        AddError(resource_strings::Text(6000), &e);
        CEMCException failed(sGetErrorMessage(), 1);
        failed.SetFailures(sGetFailures());
        ClearErrors();
        throw failed;
    }
    // The new file has the name: nothing from here fails the replace, out
    // of memory included. What does not work is told as a line of a save
    // that went through; a line that cannot be built is left out.
    m_build.Forget();
    m_bNewName = false;
    m_pOwnership = placed;
    CString notDone = sLineIfRoom([&] { return folderSync.sSync(); });
    CString notReconnected = sReconnect(target, held);
    if (notDone.IsEmpty() || notReconnected.IsEmpty())
        return notDone.IsEmpty() ? std::move(notReconnected) : std::move(notDone);
    // Without room for the second line, the first is told alone.
    CString both = sLineIfRoom([&] { return notDone + "\n" + notReconnected; });
    return both.IsEmpty() ? std::move(notDone) : std::move(both);
}

CString CDB::sReconnect(const CString& file, const std::vector<std::int64_t>& held) noexcept
{
    bool opened = false;
    try
    {
        try
        {
            Connect(file);
            SetJournal(true);
            opened = true;
            RelockRows(held);
            return CString();
        }
        catch (const std::bad_alloc&)
        {
            throw CMemoryException();
        }
    }
    catch (const CException& e)
    {
        ClearErrors();
        // Closed on the file (its rows' locks kept with the database): its
        // next save opens it again.
        if (!opened)
            CloseConnectionKeepingLocks();
        return sLineIfRoom(
            [&]
            {
                return (opened ? "The rows of the test could not all be locked again: "
                               : "The file could not be opened again: ") +
                       e.sGetMessage();
            });
    }
}

void CDB::OpenFile(const CString& file, const CString& name)
{
    CDBMethodGuard guard(this, "Open", CDBMethodGuard::READ);
    // A file that does not open leaves nothing open, under its numbered
    // text.
    const auto fail = [this](unsigned int nText, const CException* e)
    {
        CloseConnection();
        DiscardBuild();
        MethodExit(resource_strings::Text(nText), e);
    };
    try
    {
        // The engine reads the file it is given, and would wait for good on
        // a pipe or a device (and put its journal and lock files beside it):
        // only a regular file is handed over.
        int err = 0;
        switch (regular_file::eCheck(file.str(), err))
        {
        case regular_file::STATUS::OK:
            break;
        case regular_file::STATUS::MISSING:
            if (err == ENOENT)
                throw CDaoException(JET_FILE_NOT_FOUND,
                                    CString::Formatted("The file %s does not exist.", name));
            engine::ThrowErrno(name, err);
        case regular_file::STATUS::NOT_REGULAR:
            throw CDaoException(
                JET_CANNOT_OPEN,
                regular_file::sFailureText(regular_file::STATUS::NOT_REGULAR, name, 0, 0));
        case regular_file::STATUS::OPEN_DATABASE: // never from a check
        case regular_file::STATUS::TOO_LARGE:
        case regular_file::STATUS::FAILED:
            engine::ThrowErrno(name, err);
        }
        Connect(file);
        // The schema read, so that a file that is no database fails here.
        engine::Statement(m_pConnection, "PRAGMA schema_version").Step();
        SetJournal(false);
        try
        {
            // A file only read gets no lock file made beside it; one that
            // is there is shared. A test in a place this user may only read
            // opens without one (its save in place is refused there).
            if (!m_pLockFile)
                m_pLockFile = std::make_unique<CRecordLockFile>(name, m_journal != JOURNAL::AS_IS,
                                                                m_journal == JOURNAL::ROLLBACK);
        }
        catch (const CDaoException&)
        {
            // Without the side file the database can be read; taking a row
            // lock fails (3051).
        }
    }
    catch (const CException& e)
    {
        // A journal kept beside the file by a folder that refuses to let it
        // go is told by the folder's reason rather than the engine's.
        const std::optional<CDaoException> folder = FolderKeepingJournal(file);
        return fail(6002, folder ? &*folder : &e);
    }
    catch (const std::bad_alloc&)
    {
        const CMemoryException memory;
        return fail(6002, &memory);
    }

    COleVariant version;
    COleVariant counter;
    try
    {
        CRecordset rs(this);
        rs.Open(CRecordset::dbOpenDynaset, "SELECT * FROM \"_DBOID\"", DBParams(),
                CRecordset::dbReadOnly);
        rs.MoveLast();
        rs.GetFieldValue(0, counter);
        rs.GetFieldValue(1, version);
        rs.Close();
    }
    catch (const CException& e)
    {
        // Not a file of this system (no "_DBOID", no row).
        return fail(6003, &e);
    }
    const double one = 1.0;
    double value = version.dblVal();
    if (version.GetType() != VT_R8 || std::memcmp(&value, &one, sizeof value) != 0)
        return fail(6003, nullptr);
    if (counter.GetType() == VT_CY)
        m_nKnownCounter = counter.cyVal();
    m_strName = name;
    MethodExit();
}
