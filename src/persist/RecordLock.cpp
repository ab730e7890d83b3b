#include "persist/RecordLock.h"

#include "persist/Exception.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace
{
constexpr std::int64_t OID_LOCK_BASE = std::int64_t(1) << 62;

bool SetLock(int fd, short type, std::int64_t offset)
{
    struct flock fl;
    std::memset(&fl, 0, sizeof fl);
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = static_cast<off_t>(offset);
    fl.l_len = 1;
    fl.l_pid = 0;
    int rc;
    do
        rc = ::fcntl(fd, F_OFD_SETLK, &fl);
    while (rc != 0 && errno == EINTR);
    return rc == 0;
}

CString LockPath(const CString& databasePath)
{
    return CRecordLockFile::sResolvePath(databasePath) + ".lck";
}

CString RealPath(const CString& path)
{
    char resolved[PATH_MAX];
    if (!::realpath(path.c_str(), resolved))
        return CString();
    return CString(resolved);
}
} // namespace

CRecordLockFile::CRecordLockFile(const CString& databasePath, bool bMake, bool bReadOnlyPlace)
    : m_strPath(LockPath(databasePath))
{
    const CString& path = m_strPath;
    // Created here or there already: only a side file of its own may ever
    // be removed by this user.
    for (int attempt = 0; attempt < 3 && m_fd < 0; ++attempt)
    {
        m_fd = ::open(path.c_str(), O_RDWR | (bMake ? O_CREAT | O_EXCL : 0) | O_CLOEXEC, 0666);
        m_bCreated = bMake && m_fd >= 0;
        if (m_fd >= 0 || errno != EEXIST)
            break;
        // Removed in between: created anew on the next attempt.
        m_fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
        if (m_fd < 0 && errno != ENOENT)
            break;
    }
    // Why it could not be opened for writing: the reason told, should the
    // read-only open below fail as well (a lock file missing from a folder
    // that takes no new file fails that with ENOENT).
    const int writeErr = m_fd < 0 ? errno : 0;
    if (m_fd < 0) // read-only media: the open lock still works, row locks fail
        m_fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    // A place this user may only read (a folder's mode, a read-only mount)
    // takes no write of the database either: its rows are locked within
    // this process alone, and a side file that is there is shared.
    m_bRowsHere = bReadOnlyPlace && writeErr != 0 &&
                  (writeErr == EACCES || writeErr == EROFS || writeErr == EPERM) &&
                  (m_fd >= 0 || errno == ENOENT);
    if (m_fd < 0 && m_bRowsHere)
        return;
    if (m_fd < 0)
        throw CDaoException(JET_CANNOT_OPEN, CString::Formatted("Cannot open the lock file %s: %s",
                                                                path, std::strerror(writeErr)));
    if (!SetLock(m_fd, F_RDLCK, 0))
    {
        const int err = errno;
        ::close(m_fd);
        m_fd = -1;
        throw CDaoException(JET_FILE_IN_USE, CString::Formatted("Cannot lock the file %s: %s", path,
                                                                std::strerror(err)));
    }
}

CRecordLockFile::~CRecordLockFile()
{
    if (m_fd >= 0)
        ::close(m_fd); // drops every lock of this description
}

std::int64_t CRecordLockFile::nOffsetOf(std::int64_t oidRaw)
{
    return OID_LOCK_BASE + oidRaw / 10000;
}

void CRecordLockFile::Lock(std::int64_t offset, const void* owner)
{
    auto it = m_held.find(offset);
    if (it != m_held.end())
    {
        if (it->second == owner)
            return;
        throw CDaoException(JET_RECORD_LOCKED, "The record is locked by another user.");
    }
    if (!m_bRowsHere && !SetLock(m_fd, F_WRLCK, offset))
    {
        if (errno == EAGAIN || errno == EACCES)
            throw CDaoException(JET_RECORD_LOCKED, "The record is locked by another user.");
        throw CDaoException(JET_DISK_IO,
                            CString::Formatted("Cannot lock the record: %s", std::strerror(errno)));
    }
    m_held.emplace(offset, owner);
}

void CRecordLockFile::Unlock(std::int64_t offset, const void* owner) noexcept
{
    auto it = m_held.find(offset);
    if (it == m_held.end() || it->second != owner)
        return;
    if (!m_bRowsHere)
        SetLock(m_fd, F_UNLCK, offset);
    m_held.erase(it);
}

bool CRecordLockFile::bTransfer(std::int64_t offset, const void* from, const void* to) noexcept
{
    auto it = m_held.find(offset);
    if (it == m_held.end() || it->second != from)
        return false;
    it->second = to;
    return true;
}

bool CRecordLockFile::bTryExclusiveOpen() noexcept
{
    return m_fd >= 0 && SetLock(m_fd, F_WRLCK, 0);
}

void CRecordLockFile::ShareOpen() noexcept
{
    if (m_fd >= 0)
        SetLock(m_fd, F_RDLCK, 0);
}

bool CRecordLockFile::bRemoveIfUnshared() noexcept
{
    if (!m_bCreated || !bTryExclusiveOpen())
        return false;
    return ::unlink(m_strPath.c_str()) == 0;
}

CString CRecordLockFile::sResolvePath(const CString& databasePath)
{
    CString resolved = RealPath(databasePath);
    if (!resolved.IsEmpty())
        return resolved;
    // Not there yet: resolve the folder and keep the name. A link whose
    // file is gone names where that file is to be: the link is followed
    // (as far as the system follows links) and kept.
    std::string path = databasePath.str();
    for (int link = 0; link < 40; ++link)
    {
        std::error_code error;
        const std::filesystem::path target = std::filesystem::read_symlink(path, error);
        if (error)
            break;
        path = target.is_absolute() ? target.string()
                                    : (std::filesystem::path(path).parent_path() / target).string();
    }
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    resolved = RealPath(CString(folder));
    if (resolved.IsEmpty() || name.empty() || name == "." || name == "..")
        return databasePath;
    if (resolved.str() != "/")
        resolved += "/";
    return resolved + CString(name);
}

bool CRecordLockFile::bIsOpenElsewhere(const CString& databasePath)
{
    const int fd = ::open(LockPath(databasePath).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct flock fl;
    std::memset(&fl, 0, sizeof fl);
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = 0;
    fl.l_len = 1;
    const int rc = ::fcntl(fd, F_OFD_GETLK, &fl);
    ::close(fd);
    return rc == 0 && fl.l_type != F_UNLCK;
}
