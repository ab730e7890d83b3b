#include "persist/DBFileState.h"

#include <sqlite3.h>

#include <algorithm>
#include <new>
#include <sys/stat.h>

namespace
{
bool bSameTime(const timespec& a, const timespec& b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// The first page of a file of size bytes; nothing when it cannot be read.
std::optional<std::string> FirstPage(sqlite3_file* file, std::int64_t size) noexcept
{
    try
    {
        std::string bytes(
            static_cast<std::size_t>(std::min<std::int64_t>(size, CDBFileState::PAGE_BYTES)), '\0');
        if (!bytes.empty() && file->pMethods->xRead(file, bytes.data(),
                                                    static_cast<int>(bytes.size()), 0) != SQLITE_OK)
            return std::nullopt;
        return bytes;
    }
    catch (const std::bad_alloc&)
    {
        return std::nullopt;
    }
}
} // namespace

sqlite3_file* CDBFileState::MainFile(sqlite3* connection) noexcept
{
    sqlite3_file* file = nullptr;
    if (!connection ||
        sqlite3_file_control(connection, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK ||
        !file || !file->pMethods)
        return nullptr;
    return file;
}

std::optional<CDBFileState> CDBFileState::Take(sqlite3_file* file, const CString& path) noexcept
{
    struct stat st;
    if (!file || !file->pMethods || ::stat(path.c_str(), &st) != 0)
        return std::nullopt;
    CDBFileState state;
    state.m_device = st.st_dev;
    state.m_inode = st.st_ino;
    state.m_modified = st.st_mtim;
    state.m_changed = st.st_ctim;
    sqlite3_int64 size = 0;
    if (file->pMethods->xFileSize(file, &size) != SQLITE_OK)
        return std::nullopt;
    state.m_nSize = size;
    std::optional<std::string> page = FirstPage(file, size);
    if (!page)
        return std::nullopt;
    state.m_firstPage = std::move(*page);
    // What was read is the handle's file; the identity is the path's. They
    // are one file only while the path still names the handle's file: the
    // engine looks at the path now, after the stat above.
    int moved = 0;
    if (file->pMethods->xFileControl(file, SQLITE_FCNTL_HAS_MOVED, &moved) != SQLITE_OK || moved)
        return std::nullopt;
    return state.bIdentityAt(path) ? std::optional(std::move(state)) : std::nullopt;
}

bool CDBFileState::bIdentityAt(const CString& path) const noexcept
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && st.st_dev == m_device && st.st_ino == m_inode;
}

bool CDBFileState::bInLog() const noexcept
{
    // The header's file format versions: 2 for a write-ahead log.
    constexpr std::size_t WRITE_VERSION = 18;
    return m_firstPage.size() > WRITE_VERSION && m_firstPage[WRITE_VERSION] == 2;
}

bool CDBFileState::bStillAt(sqlite3_file* file, const CString& path, bool bBytes) noexcept
{
    struct stat st;
    if (::stat(path.c_str(), &st) != 0 || st.st_dev != m_device || st.st_ino != m_inode ||
        st.st_size != m_nSize)
        return false;
    if (!bBytes && bSameTime(st.st_mtim, m_modified) && bSameTime(st.st_ctim, m_changed))
        return true;
    // Written, touched or its mode changed: the first page tells.
    if (!file || !file->pMethods)
        return false;
    const std::optional<std::string> page = FirstPage(file, m_nSize);
    if (!page || *page != m_firstPage)
        return false;
    m_modified = st.st_mtim;
    m_changed = st.st_ctim;
    return true;
}
