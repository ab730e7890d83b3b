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
} // namespace

std::optional<CDBFileState> CDBFileState::Take(sqlite3* connection, const CString& path) noexcept
{
    struct stat st;
    if (!connection || ::stat(path.c_str(), &st) != 0)
        return std::nullopt;
    sqlite3_file* file = nullptr;
    if (sqlite3_file_control(connection, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK ||
        !file || !file->pMethods)
        return std::nullopt;
    CDBFileState state;
    state.m_device = st.st_dev;
    state.m_inode = st.st_ino;
    sqlite3_int64 size = 0;
    if (file->pMethods->xFileSize(file, &size) != SQLITE_OK)
        return std::nullopt;
    state.m_nSize = size;
    std::vector<char> buffer;
    try
    {
        buffer.resize(static_cast<std::size_t>(std::min<std::int64_t>(size, CHUNK)));
    }
    catch (const std::bad_alloc&)
    {
        return std::nullopt;
    }
    for (std::int64_t offset = 0; offset < size; offset += CHUNK)
    {
        const int n = static_cast<int>(std::min<std::int64_t>(CHUNK, size - offset));
        if (file->pMethods->xRead(file, buffer.data(), n, offset) != SQLITE_OK)
            return std::nullopt;
        state.m_nHash =
            Fold(state.m_nHash, std::hash<std::string_view>{}(std::string_view(buffer.data(), n)));
    }
    return state;
}
