#include "persist/ReplacedFile.h"

#include "persist/DBFileState.h"
#include "persist/Engine.h"
#include "platform/OpenDatabaseFile.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// How long the settling waits for a commit another program is making.
constexpr int SETTLE_WAIT_MS = 1000;

bool bExists(const CString& path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

bool bBusy(int rc)
{
    return (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED;
}
} // namespace

void CReplacedFile::Fail(long code, const CString& why)
{
    Release(false);
    throw CDaoException(code, why);
}

void CReplacedFile::Settle(const CString& path)
{
    Release(false);
    m_strPath = path;
    struct stat st;
    if (::stat(path.c_str(), &st) != 0)
    {
        if (errno != ENOENT)
            engine::ThrowErrno(path, errno);
        // Nothing at the path: what lies beside it belongs to no file.
        RemoveSideFilesOfNoFile();
        return;
    }
    if (!S_ISREG(st.st_mode))
        return; // no database, and the rename refuses to replace it
    const bool beside = bExists(path + "-journal") || bExists(path + "-wal");
    int rc = sqlite3_open_v2(path.c_str(), &m_pConnection, SQLITE_OPEN_READWRITE, nullptr);
    if (rc == SQLITE_OK)
    {
        sqlite3_extended_result_codes(m_pConnection, 1);
        sqlite3_busy_timeout(m_pConnection, SETTLE_WAIT_MS);
        // The engine's first read rolls a hot journal back into the file.
        rc = sqlite3_exec(m_pConnection, "PRAGMA schema_version", nullptr, nullptr, nullptr);
    }
    if (rc == SQLITE_OK)
    {
        LockOldFile();
        return;
    }
    const CString message(m_pConnection ? sqlite3_errmsg(m_pConnection) : sqlite3_errstr(rc));
    if (bBusy(rc))
        Fail(JET_FILE_IN_USE, "The file is being written by another program.");
    if (bExists(path + "-journal"))
        Fail(engine::JetCode(rc, message.c_str()),
             CString::Formatted("Another program left a write to the file unfinished, and it "
                                "cannot be undone: %s",
                                message));
    if (beside)
        Fail(engine::JetCode(rc, message.c_str()), message);
    // No database of the engine's (or none this user may read), and nothing
    // of the engine's beside it: nothing to settle.
    Release(false);
    m_strPath = path;
}

void CReplacedFile::LockOldFile()
{
    // The log goes into the file (the engine checkpoints nothing of a file
    // in the rollback journal), so that no log of the old file is ever
    // applied to the new one.
    int rc = sqlite3_wal_checkpoint_v2(m_pConnection, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr,
                                       nullptr);
    if (bBusy(rc))
        Fail(JET_FILE_IN_USE, "The file is being read or written by another program "
                              "through its log.");
    // The write lock, or (a file this user may not write) the read lock
    // with nobody else holding the write lock.
    const bool readOnly = sqlite3_db_readonly(m_pConnection, "main") == 1;
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(m_pConnection,
                          readOnly ? "BEGIN; PRAGMA schema_version" : "BEGIN IMMEDIATE", nullptr,
                          nullptr, nullptr);
    sqlite3_file* file = CDBFileState::MainFile(m_pConnection);
    int reserved = 0;
    if (rc == SQLITE_OK && readOnly && file)
        rc = file->pMethods->xCheckReservedLock(file, &reserved);
    if (rc == SQLITE_OK && reserved)
        rc = SQLITE_BUSY;
    if (bBusy(rc))
        Fail(JET_FILE_IN_USE, "The file is being written by another program.");
    if (rc != SQLITE_OK)
        Fail(engine::JetCode(rc, sqlite3_errmsg(m_pConnection)),
             CString(sqlite3_errmsg(m_pConnection)));
    // Under the lock, a journal the engine left is no hot one (it would have
    // rolled that back) and nobody writes through it: it goes.
    RemoveSideFiles(false);
}

void CReplacedFile::RemoveSideFiles(bool bAll)
{
    for (const char* suffix : {"-journal", "-wal", "-shm"})
    {
        if (!bAll && std::strcmp(suffix, "-journal") != 0)
            continue;
        const CString side = m_strPath + suffix;
        if (::unlink(side.c_str()) != 0 && errno != ENOENT)
        {
            const int err = errno;
            Fail(err == EACCES || err == EPERM || err == EROFS ? JET_CANNOT_OPEN : JET_DISK_IO,
                 CString::Formatted("%s, left beside the file, cannot be removed: %s", side,
                                    std::strerror(err)));
        }
    }
}

void CReplacedFile::RemoveSideFilesOfNoFile()
{
    const CString index = m_strPath + "-shm";
    struct stat st;
    if (::lstat(index.c_str(), &st) == 0)
    {
        // This process's engine has it open (its descriptor is never opened
        // and closed beside the engine's), or another user holds a lock on it.
        bool used = !S_ISREG(st.st_mode) || COpenDatabaseFile::bIsOpen(st);
        const int fd =
            used ? -1 : ::open(index.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0)
        {
            struct flock fl = {};
            fl.l_type = F_WRLCK;
            fl.l_whence = SEEK_SET;
            used = ::fcntl(fd, F_OFD_GETLK, &fl) != 0 || fl.l_type != F_UNLCK;
            ::close(fd);
        }
        if (used)
            Fail(JET_FILE_IN_USE, "Another program uses the log kept beside the file's name.");
    }
    // A writer makes its journal only once its file is at the path: a
    // journal found while still no file is there is no live writer's.
    if (bExists(m_strPath + "-journal") && bExists(m_strPath))
        Fail(JET_FILE_IN_USE, "Another program put a file at the name meanwhile.");
    RemoveSideFiles(true);
}

void CReplacedFile::Release(bool bReplaced) noexcept
{
    if (m_pConnection)
    {
        if (!sqlite3_get_autocommit(m_pConnection))
            sqlite3_exec(m_pConnection, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close_v2(m_pConnection);
        m_pConnection = nullptr;
    }
    // The old file's log and index, which the engine leaves while another
    // program still has the old file open, are not the new file's. Named
    // in a buffer of their own: this runs once the new file has the name,
    // where no want of memory may fail anything.
    if (bReplaced && !m_strPath.IsEmpty())
    {
        char side[PATH_MAX + sizeof "-wal"];
        for (const char* suffix : {"-wal", "-shm"})
            if (std::snprintf(side, sizeof side, "%s%s", m_strPath.c_str(), suffix) <
                static_cast<int>(sizeof side))
                ::unlink(side);
    }
    m_strPath.Empty();
}
