#include "persist/DBFileState.h"

#include <sqlite3.h>

#include <algorithm>
#include <functional>
#include <new>
#include <string_view>
#include <sys/stat.h>
#include <vector>

namespace
{
constexpr std::int64_t CHUNK = 1 << 20;

// The hash of the bytes read so far with the next chunk's hash folded in.
std::size_t Fold(std::size_t hash, std::size_t chunk)
{
    return hash ^ (chunk + 0x9e3779b97f4a7c15ULL + (hash << 6) + (hash >> 2));
}

bool bSameTime(const timespec& a, const timespec& b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// The connection's handle of its main file, or null.
sqlite3_file* MainFile(sqlite3* connection)
{
    sqlite3_file* file = nullptr;
    if (!connection ||
        sqlite3_file_control(connection, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK ||
        !file || !file->pMethods)
        return nullptr;
    return file;
}
} // namespace

std::optional<std::size_t> CDBFileState::Hash(sqlite3* connection, std::int64_t size) noexcept
{
    sqlite3_file* file = MainFile(connection);
    if (!file)
        return std::nullopt;
    std::vector<char> buffer;
    try
    {
        buffer.resize(static_cast<std::size_t>(std::min<std::int64_t>(size, CHUNK)));
    }
    catch (const std::bad_alloc&)
    {
        return std::nullopt;
    }
    std::size_t hash = 0;
    for (std::int64_t offset = 0; offset < size; offset += CHUNK)
    {
        const int n = static_cast<int>(std::min<std::int64_t>(CHUNK, size - offset));
        if (file->pMethods->xRead(file, buffer.data(), n, offset) != SQLITE_OK)
            return std::nullopt;
        hash = Fold(hash, std::hash<std::string_view>{}(std::string_view(buffer.data(), n)));
    }
    return hash;
}

std::optional<CDBFileState> CDBFileState::Take(sqlite3* connection, const CString& path) noexcept
{
    struct stat st;
    sqlite3_file* file = MainFile(connection);
    if (!file || ::stat(path.c_str(), &st) != 0)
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
    const std::optional<std::size_t> hash = Hash(connection, size);
    if (!hash)
        return std::nullopt;
    state.m_nHash = *hash;
    return state;
}

bool CDBFileState::bStillAt(sqlite3* connection, const CString& path) noexcept
{
    struct stat st;
    if (::stat(path.c_str(), &st) != 0 || st.st_dev != m_device || st.st_ino != m_inode ||
        st.st_size != m_nSize)
        return false;
    if (bSameTime(st.st_mtim, m_modified) && bSameTime(st.st_ctim, m_changed))
        return true;
    // Written, touched or its mode changed: the bytes tell.
    const std::optional<std::size_t> hash = Hash(connection, m_nSize);
    if (!hash || *hash != m_nHash)
        return false;
    m_modified = st.st_mtim;
    m_changed = st.st_ctim;
    return true;
}
