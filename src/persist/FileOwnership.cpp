#include "persist/FileOwnership.h"

CFileOwnership::CFileOwnership(sqlite3* connection, const CString& path) noexcept
    : m_strPath(path), m_state(CDBFileState::Take(connection, path)), m_bChanged(!m_state)
{
}

void CFileOwnership::RecordOwnWrite(sqlite3* connection) noexcept
{
    if (m_bChanged)
        return;
    m_state = CDBFileState::Take(connection, m_strPath);
    // A file that cannot be read any more is no longer the one written.
    m_bChanged = !m_state;
}

bool CFileOwnership::bChangedOutside(sqlite3* connection) noexcept
{
    if (!m_bChanged)
        m_bChanged = !m_state || !m_state->bStillAt(connection, m_strPath);
    return m_bChanged;
}
