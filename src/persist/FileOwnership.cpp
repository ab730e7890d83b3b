#include "persist/FileOwnership.h"

#include <sqlite3.h>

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

CFileOwnership::CFileOwnership(sqlite3* connection, const CString& path)
    : m_strPath(path), m_strFile(sqlite3_db_filename(connection, "main"))
{
    m_nDataVersion = DataVersion(connection);
    m_state = CDBFileState::Take(CDBFileState::MainFile(connection), path);
    // A commit of another connection while the state was read leaves no
    // state of the program's own.
    m_bChanged = !m_state || m_nDataVersion < 0 || DataVersion(connection) != m_nDataVersion;
}

void CFileOwnership::Placed(CString&& path, CString&& file) noexcept
{
    m_strPath = std::move(path);
    m_strFile = std::move(file);
}

bool CFileOwnership::bPathNamesFile() const noexcept
{
    return m_state && m_state->bIdentityAt(m_strPath);
}

CFileOwnership::Refusal CFileOwnership::GetRefusal() const noexcept
{
    Refusal refusal;
    refusal.eFile = write_refusal::eOfInPlace(m_strFile.str());
    if (refusal.eFile == write_refusal::REFUSAL::NONE)
        refusal.eFolder = write_refusal::eOfFolderOf(m_strFile.str(), refusal.nFolderError);
    return refusal;
}

void CFileOwnership::OwnWriteDone(sqlite3_file* file, bool bJournalLeft) noexcept
{
    m_bJournalLeft = bJournalLeft;
    if (m_bChanged || bJournalLeft)
        return;
    m_pending = CDBFileState::Take(file, m_strPath);
    m_bPending = true;
    // The file's own write lock is taken for commits in the rollback
    // journal, and in a log for turning it to that journal: the file then
    // holds everything.
    m_bWhole = true;
}

bool CFileOwnership::bStillOwnInLock(sqlite3_file* file) noexcept
{
    if (m_bChanged)
        return false;
    std::optional<CDBFileState>& last = m_bPending ? m_pending : m_state;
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
    if (!m_bPending)
        return;
    m_bPending = false;
    std::optional<CDBFileState> pending = std::move(m_pending);
    m_pending.reset();
    if (m_bChanged)
        return;
    // The own write's state stands only when nothing else committed since
    // it: the own commits leave the data version as it was.
    if (!pending || !bStill(connection, *pending))
        m_bChanged = true;
    else
        m_state = std::move(pending);
}

bool CFileOwnership::bChangedOutside(sqlite3* connection) noexcept
{
    // A read lets the engine roll its journal back, where the folder now
    // lets it go; until then the file is the one last written, with a write
    // of its own that its next reader undoes.
    if (m_bJournalLeft)
    {
        DataVersion(connection);
        if (m_bJournalLeft)
            return m_bChanged;
    }
    TakeOwnWrite(connection);
    if (!m_bChanged)
        m_bChanged = !m_state || !bStill(connection, *m_state);
    return m_bChanged;
}

void CFileOwnership::Resume(sqlite3* connection) noexcept
{
    m_pending.reset();
    m_bPending = false;
    if (m_bChanged)
        return;
    m_nDataVersion = DataVersion(connection);
    m_bChanged = !m_state || m_nDataVersion < 0 ||
                 !m_state->bStillAt(CDBFileState::MainFile(connection), m_strPath, true) ||
                 DataVersion(connection) != m_nDataVersion;
}
