#include "mainapp/TestFile.h"

#include "mainapp/ReaderWait.h"
#include "ordovan/Session.h"
#include "persist/ClearedOIDs.h"
#include "persist/DB.h"
#include "persist/DBMethodGuard.h"
#include "persist/Exception.h"
#include "persist/FileOwnership.h"
#include "persist/RecordLock.h"
#include "platform/WriteRefusal.h"
#include "toolwell/MessageFunctions.h"

#include <cstring>
#include <new>
#include <optional>

namespace
{
// "%1: the folder %2 takes no new file (it is read-only for this user, or
// marked immutable or append-only)."
constexpr unsigned int IDS_FOLDER_TAKES_NO_FILE = 11256;
} // namespace

CTestFile::CTestFile(std::unique_ptr<CDB> db) : m_pDB(std::move(db)) {}

CTestFile::~CTestFile()
{
    if (m_pDB)
        m_pDB->Close();
}

std::unique_ptr<CDB> CTestFile::NewDatabase()
{
    return std::make_unique<CDB>(CDB::JOURNAL::ROLLBACK);
}

void CTestFile::WriteTest(CSession& test, CDB& db)
{
    CDBMethodGuard guard(&db, "Save Test");
    test.Save(&db, true, true);
    if (!(db.GetRootOID() == test.GetOID()))
        db.SetRootOID(test.GetOID());
    db.MethodExit();
}

std::unique_ptr<CTestFile> CTestFile::Open(const CString& path)
{
    auto file = std::make_unique<CTestFile>(NewDatabase());
    file->m_pDB->Open(path);
    return file;
}

void CTestFile::TakeAsOwn()
{
    m_pOwnership = std::make_unique<CFileOwnership>();
    m_pDB->WatchOutsideChanges(*m_pOwnership);
}

bool CTestFile::IsOpen() const
{
    return m_pDB->IsOpen();
}

bool CTestFile::bIsFileAt(const CString& path) const
{
    return m_pDB->IsOpen() && ((m_pOwnership && m_pOwnership->bIdentityAt(path)) ||
                               CRecordLockFile::sResolvePath(m_pDB->sGetDBName()) ==
                                   CRecordLockFile::sResolvePath(path));
}

bool CTestFile::bChangedOutside()
{
    if (m_pDB->IsOpen())
        return m_pDB->bChangedOutside();
    // Closed (a reconnect that failed, a hand-over taken back that did not
    // open): opened again only onto the file last written, while the path
    // names it.
    if (!m_pOwnership || m_pOwnership->bKnownChanged() ||
        !m_pOwnership->bIdentityAt(m_pOwnership->sGetPath()))
        return true;
    try
    {
        m_pDB->Open(m_pOwnership->sGetPath(), m_pOwnership.get());
    }
    catch (const CException&)
    {
        // Another file, or the file as last written that could not be
        // opened now: the caller tells why.
        if (m_pOwnership->bKnownChanged())
            return true;
        throw;
    }
    return m_pDB->bChangedOutside();
}

CTestFile::IN_PLACE CTestFile::eSaveInPlace(const Writer& write, CReaderWait& wait,
                                            std::unique_ptr<CException>& failure)
{
    CDB& db = *m_pDB;
    // The engine could not undo a write it began into a marked file, nor
    // one into a file past the file-size limit, and a journal written beside
    // the file would stay there. The database checks again before each
    // attempt at its commit.
    if (RefuseWrite(failure))
        return IN_PLACE::FAILED;
    try
    {
        CReaderWait::Attach attach(db, wait);
        write(db);
    }
    catch (const CException& e)
    {
        // The file was moved, removed or replaced while it was written (the
        // engine refuses to write a moved file, and a commit into a file
        // changed outside is undone): nothing of it written.
        if (db.bChangedOutside())
            return IN_PLACE::CHANGED;
        if (db.bWaitedOut())
            return IN_PLACE::WAITED_OUT;
        // Marked immutable, append-only or read-only during the wait: the
        // commit was undone before anything was written.
        if (!RefuseWrite(failure))
            failure = e.Clone();
        return IN_PLACE::FAILED;
    }
    // Committed, but another program's read keeps part of it in the log
    // beside an older file: not saved until the file alone holds it.
    return !m_pOwnership || m_pOwnership->bFileHoldsAll() ? IN_PLACE::SAVED : IN_PLACE::KEPT_BESIDE;
}

bool CTestFile::RefuseWrite(std::unique_ptr<CException>& failure) const
{
    // Asked of the file the engine writes (a link followed) and of its
    // folder: the engine keeps what undoes the save in a journal it makes
    // beside that file and removes at the commit's end, so a folder that
    // takes no new name, or lets none go again (marked append-only), takes
    // no save either.
    if (!m_pOwnership)
        return false;
    std::optional<CDaoException> refused =
        CFileOwnership::RefusalFailure(m_pOwnership->GetRefusal(), m_pOwnership->sGetFile().str());
    if (!refused)
        return false;
    failure = std::make_unique<CDaoException>(std::move(*refused));
    return true;
}

bool CTestFile::bRefused(write_refusal::REFUSAL refusal, std::unique_ptr<CException>& failure)
{
    CFileOwnership::Refusal reason;
    reason.eFile = refusal;
    std::optional<CDaoException> refused = CFileOwnership::RefusalFailure(reason, std::string());
    if (!refused)
        return false;
    failure = std::make_unique<CDaoException>(std::move(*refused));
    return true;
}

void CTestFile::ReleaseChanged()
{
    // Neither reads nor writes the changed file: the counter is the one last
    // known, and closing leaves the file as it is.
    if (m_pDB->IsOpen())
    {
        m_pDB->SetLastOID();
        m_pDB->Close();
    }
    m_pOwnership.reset();
}

std::unique_ptr<CTestFile> CTestFile::SaveWhole(std::unique_ptr<CTestFile>& current, CSession& test,
                                                const CString& path, const Writer& write,
                                                std::unique_ptr<CException>& failure)
{
    // A file that refuses every write refuses its replacement as a whole too.
    if (bRefused(write_refusal::eOf(path.str()), failure))
        return nullptr;
    // So does a folder that takes no new name (or lets none go again): told
    // as the folder's, before any file beside the target is tried, in words
    // of a new file (the journal of a save in place plays no part here).
    int folderError = 0;
    if (write_refusal::eOfFolderOf(path.str(), folderError) != write_refusal::REFUSAL::NONE)
    {
        failure = std::make_unique<CDaoException>(
            JET_CANNOT_OPEN,
            sGetMessageText(IDS_FOLDER_TAKES_NO_FILE, std::strerror(folderError),
                            write_refusal::sFolderOf(path.str()).c_str()),
            "SQLite");
        return nullptr;
    }
    // What takes the new file once it has the name, made now: nothing after
    // the rename fails the save, for want of memory neither.
    auto file = std::make_unique<CTestFile>(nullptr);
    file->m_pOwnership = std::make_unique<CFileOwnership>();
    std::unique_ptr<CDB> db;
    if (current && !current->IsOpen())
    {
        // The closed database of a file let go of builds the new one: its
        // remembered counter is where the new file's identifiers go on.
        db = std::move(current->m_pDB);
        current.reset();
    }
    else
        db = NewDatabase();
    const COID oldRoot = test.GetOID();
    std::unique_ptr<CHandover> handover;
    // What the test's objects held before the new file's identifiers: given
    // back when the write fails, so that the test still names its rows in
    // the file it keeps, and its next save writes there in place.
    CClearedOIDs cleared;
    const auto undo = [&](const CException& e)
    {
        failure = e.Clone();
        // The new file built beside the target goes, and the target keeps
        // its bytes.
        db->Discard();
        cleared.Restore();
        if (!current)
            return;
        try
        {
            if (handover)
                handover->TakeBack(&test, oldRoot);
            else if (!oldRoot.IsEmpty() && !current->bChangedOutside() &&
                     !test.IsLocked(current->m_pDB.get()))
                test.bLock(current->m_pDB.get());
        }
        catch (const CException&)
        {
            // The file could not be opened again: the next save finds it
            // closed and writes the test whole, as for a lost file.
        }
    };
    try
    {
        if (current)
        {
            // The current file is replaced: it lets go of the path first,
            // or the replacement would find the file in use (remembering its
            // counter as it goes).
            handover = std::make_unique<CHandover>(current.get(), path);
            if (!handover->bHandedOver())
                current->m_pDB->SetLastOID();
            // The new file's identifiers go on after the last one of the
            // current file (Create keeps the counter remembered).
            db->SetRememberedLastOID(current->m_pDB->nGetRememberedLastOID());
        }
        db->Create(path, true, CDB::CREATE::BESIDE);
        test.ClearOIDs();
        write(*db);
        file->m_strNotDone = db->FinishCreate(file->m_pOwnership.get());
    }
    catch (const CException& e)
    {
        undo(e);
        return nullptr;
    }
    catch (const std::bad_alloc&)
    {
        undo(CMemoryException());
        return nullptr;
    }
    // The new file has the path, its connection adopted as the file placed
    // (or closed, to be opened again while the path names that file).
    current.reset();
    file->m_pDB = std::move(db);
    return file;
}

CTestFile::CHandover::CHandover(CTestFile* file, const CString& path)
{
    if (!file || !file->bIsFileAt(path))
        return;
    CDB& db = *file->m_pDB;
    m_pFile = file;
    // A file changed outside is not taken back at all: the test keeps its
    // counter, and its next save treats the file as another program's.
    m_bChanged = db.bChangedOutside();
    db.SetLastOID();
    db.Close();
}

void CTestFile::CHandover::TakeBack(CSession* test, const COID& root)
{
    if (!m_pFile || m_bChanged || !m_pFile->m_pOwnership)
        return;
    CDB& db = *m_pFile->m_pDB;
    // Opened again only onto the file last written: a file changed
    // meanwhile stays changed (the next save asks about it).
    db.Open(m_pFile->m_pOwnership->sGetPath(), m_pFile->m_pOwnership.get());
    if (test && !root.IsEmpty() && !db.bChangedOutside() && !test->IsLocked(&db))
        test->bLock(&db);
}
