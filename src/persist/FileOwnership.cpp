#include "persist/FileOwnership.h"

#include "platform/FileSizeLimit.h"

#include <sqlite3.h>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <utility>

namespace
{
// The connection's count of commits made by others; -1 when it cannot be
// read.
std::int64_t DataVersion(sqlite3* connection) noexcept
{
    sqlite3_stmt* st = nullptr;
    std::int64_t version = -1;
    if (sqlite3_prepare_v2(connection, "PRAGMA data_version", -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
        version = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
    return version;
}
} // namespace

bool CFileOwnership::bTake(sqlite3* connection, const CString& path)
{
    m_strPath = path;
    m_strFile = sqlite3_db_filename(connection, "main");
    m_pending.reset();
    m_bJournalLeft = false;
    m_bWhole = true;
    m_nDataVersion = DataVersion(connection);
    m_state = CDBFileState::Take(CDBFileState::MainFile(connection), path);
    // A commit of another connection while the state was read leaves no
    // state of the program's own.
    m_bChanged = !m_state || m_nDataVersion < 0 || DataVersion(connection) != m_nDataVersion;
    return !m_bChanged;
}

void CFileOwnership::Placed(CString&& path, CString&& file) noexcept
{
    m_strPath = std::move(path);
    m_strFile = std::move(file);
}

bool CFileOwnership::bIdentityAt(const CString& path) const noexcept
{
    return m_state && m_state->bIdentityAt(path);
}

CFileOwnership::Refusal CFileOwnership::GetRefusal() const noexcept
{
    Refusal refusal;
    // The folder first: where it takes no journal, its reason is the one
    // told, whatever the file's own mark.
    refusal.eFolder = write_refusal::eOfFolderOf(m_strFile.str(), refusal.nFolderError);
    if (refusal.eFolder == write_refusal::REFUSAL::NONE)
        refusal.eFile = write_refusal::eOf(m_strFile.str(), true);
    return refusal;
}

std::optional<CDaoException> CFileOwnership::RefusalFailure(const Refusal& refusal,
                                                            const std::string& file)
{
    if (refusal.eFolder != write_refusal::REFUSAL::NONE)
        return CDaoException(JET_CANNOT_OPEN,
                             CString(write_refusal::sFolderFailure(file, refusal.nFolderError)),
                             "SQLite");
    switch (refusal.eFile)
    {
    case write_refusal::REFUSAL::NONE:
        break;
    case write_refusal::REFUSAL::IMMUTABLE:
        return CDaoException(JET_CANNOT_OPEN,
                             CString::Formatted("%s: the file is marked immutable or append-only",
                                                std::strerror(EPERM)),
                             "SQLite");
    case write_refusal::REFUSAL::READ_ONLY:
        return CDaoException(JET_READ_ONLY,
                             "The file is read-only: its permissions do not let this user write it",
                             "SQLite");
    case write_refusal::REFUSAL::PAST_LIMIT:
        // Told as a write past the limit is: what the user may change.
        return CDaoException(JET_DISK_IO, file_size_limit::sReason(), "SQLite");
    }
    return std::nullopt;
}

void CFileOwnership::OwnWriteDone(sqlite3_file* file, bool bJournalLeft) noexcept
{
    m_bJournalLeft = bJournalLeft;
    if (m_bChanged || bJournalLeft)
        return;
    // A state that cannot be taken is no state of the program's own.
    m_pending = CDBFileState::Take(file, m_strPath);
    m_bChanged = !m_pending;
    // The file's own write lock is taken for commits in the rollback
    // journal, and in a log for turning it to that journal: the file then
    // holds everything.
    m_bWhole = true;
}

bool CFileOwnership::bStillOwnInLock(sqlite3_file* file) noexcept
{
    if (m_bChanged)
        return false;
    std::optional<CDBFileState>& last = m_pending ? m_pending : m_state;
    if (!last || !last->bStillAt(file, m_strPath, true))
        m_bChanged = true;
    return !m_bChanged;
}

void CFileOwnership::LogFolded(sqlite3_file* file, bool bWhole) noexcept
{
    OwnWriteDone(file);
    m_bWhole = bWhole;
}

bool CFileOwnership::bStill(sqlite3* connection, CDBFileState& state) noexcept
{
    const std::int64_t version = DataVersion(connection);
    if (version < 0)
        return false;
    sqlite3_file* file = CDBFileState::MainFile(connection);
    if (version == m_nDataVersion)
        return state.bStillAt(file, m_strPath);
    // The count moved: another connection committed, or the connection's
    // own write that failed was undone (the engine then forgets what it knew
    // of the file). In the rollback journal every commit rewrites the first
    // page (its change counter, and this program's mark in an own commit),
    // which tells the two apart; a commit into a log leaves the file's bytes
    // as they were.
    if (state.bInLog() || !state.bStillAt(file, m_strPath, true))
        return false;
    m_nDataVersion = version;
    return true;
}

void CFileOwnership::TakeOwnWrite(sqlite3* connection) noexcept
{
    std::optional<CDBFileState> pending = std::exchange(m_pending, std::nullopt);
    // The own write's state stands only when nothing else committed since
    // it: the own commits leave the data version as it was.
    if (!pending || m_bChanged)
        return;
    if (!bStill(connection, *pending))
        m_bChanged = true;
    else
        m_state = std::move(pending);
}

bool CFileOwnership::bChangedOutside(sqlite3* connection) noexcept
{
    // A read lets the engine roll an own journal left beside the file back,
    // where the folder now lets it go (the own unlock after it clears the
    // note). Still noted as left, the file holds the own write that its
    // journal undoes, unless another program took the journal (its read
    // rolled it back) or the file from the path.
    if (m_bJournalLeft)
        DataVersion(connection);
    struct stat st;
    const char* journal = sqlite3_filename_journal(sqlite3_db_filename(connection, "main"));
    if (m_bJournalLeft)
        return m_bChanged = m_bChanged || !m_state || !m_state->bIdentityAt(m_strPath) ||
                            !journal || ::stat(journal, &st) != 0;
    TakeOwnWrite(connection);
    if (m_bChanged || !m_state)
        return m_bChanged = true;
    // Nothing at the path: not the file written now, but no change of it
    // either (moved back, it is still the one last written).
    if (::stat(m_strPath.c_str(), &st) != 0 && errno == ENOENT)
        return true;
    return m_bChanged = !bStill(connection, *m_state);
}

bool CFileOwnership::bAdopt(sqlite3* connection) noexcept
{
    m_pending.reset();
    m_bJournalLeft = false;
    if (m_bChanged)
        return false;
    sqlite3_file* file = CDBFileState::MainFile(connection);
    m_nDataVersion = DataVersion(connection);
    // The file the connection has open is the one at the path (the engine
    // looks at the path after the comparison).
    int moved = 0;
    m_bChanged = !m_state || m_nDataVersion < 0 || !m_state->bStillAt(file, m_strPath, true) ||
                 !file ||
                 file->pMethods->xFileControl(file, SQLITE_FCNTL_HAS_MOVED, &moved) != SQLITE_OK ||
                 moved || DataVersion(connection) != m_nDataVersion;
    return !m_bChanged;
}
