#include "persist/MadeFile.h"

#include "persist/Engine.h"
#include "persist/RecordLock.h"
#include "platform/AtomicFile.h"
#include "platform/OpenDatabaseFile.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// The suffix mkostemp puts after a build's name.
constexpr size_t BUILD_SUFFIX_CHARS = 6;

// The name of the target a file of this name was built for (CreateBeside:
// "." + name + "-XXXXXX"); empty when the name is no build's.
std::string TargetOfBuild(const std::string& name)
{
    if (name.size() < BUILD_SUFFIX_CHARS + 3 || name[0] != '.' ||
        name[name.size() - BUILD_SUFFIX_CHARS - 1] != '-')
        return std::string();
    for (size_t i = name.size() - BUILD_SUFFIX_CHARS; i < name.size(); ++i)
        if (!std::isalnum(static_cast<unsigned char>(name[i])))
            return std::string();
    return name.substr(1, name.size() - BUILD_SUFFIX_CHARS - 2);
}

// A database of the engine's whose header carries the build's mark.
bool bMarkedBuild(int fd)
{
    static constexpr char HEADER[] = "SQLite format 3";
    constexpr size_t MARK_AT = 68;
    unsigned char bytes[MARK_AT + 4] = {};
    if (::pread(fd, bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes) ||
        std::memcmp(bytes, HEADER, sizeof HEADER) != 0)
        return false;
    const std::uint32_t mark = static_cast<std::uint32_t>(bytes[MARK_AT]) << 24 |
                               static_cast<std::uint32_t>(bytes[MARK_AT + 1]) << 16 |
                               static_cast<std::uint32_t>(bytes[MARK_AT + 2]) << 8 |
                               static_cast<std::uint32_t>(bytes[MARK_AT + 3]);
    return mark == CMadeFile::BUILD_MARK;
}

// Removes the build at path while nobody uses it, as RemoveLeftBuilds says
// (bMarked: only a database carrying the build's mark). A file this process
// has open as a database is never opened and closed beside the engine (that
// would drop the engine's locks).
void RemoveUnusedBuild(const std::string& path, bool bMarked)
{
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1 ||
        COpenDatabaseFile::bIsOpen(st))
        return;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat now;
    struct flock fl = {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    const bool unused = ::fstat(fd, &now) == 0 && now.st_dev == st.st_dev &&
                        now.st_ino == st.st_ino && ::fcntl(fd, F_OFD_GETLK, &fl) == 0 &&
                        fl.l_type == F_UNLCK && (!bMarked || bMarkedBuild(fd));
    ::close(fd);
    if (unused && ::lstat(path.c_str(), &now) == 0 && now.st_dev == st.st_dev &&
        now.st_ino == st.st_ino && now.st_nlink == 1)
        ::unlink(path.c_str());
}
} // namespace

void CMadeFile::RemoveLeftBuilds(const CString& folder) noexcept
{
    namespace fs = std::filesystem;
    std::error_code error;
    for (fs::directory_iterator it(folder.str(), error), end; !error && it != end;
         it.increment(error))
    {
        const std::string target = TargetOfBuild(it->path().filename().string());
        if (target.empty())
            continue;
        // Only beside the lock file of its target, whose open lock nobody
        // holds.
        const CString targetPath((it->path().parent_path() / target).string());
        struct stat st;
        if (::stat((targetPath + ".lck").c_str(), &st) == 0 &&
            !CRecordLockFile::bIsOpenElsewhere(targetPath))
            RemoveUnusedBuild(it->path().string(), true);
    }
}

bool CMadeFile::bIsLeftReservation(const CString& path) noexcept
{
    return atomic_file::bIsReservation(path.str()) && !CRecordLockFile::bIsOpenElsewhere(path);
}

void CMadeFile::RemoveLeftReservation(const CString& path) noexcept
{
    std::string buildName;
    if (!atomic_file::bIsReservation(path.str(), &buildName) ||
        CRecordLockFile::bIsOpenElsewhere(path))
        return;
    // The build the reservation was made for, which the crash left beside
    // it (its mark already cleared for the rename), goes with it: a name of
    // a build of this very target, and nobody uses the file.
    const std::filesystem::path target(path.str());
    if (TargetOfBuild(buildName) == target.filename().string())
        RemoveUnusedBuild((target.parent_path() / buildName).string(), false);
    atomic_file::RemoveReservation(path.str());
}

void CMadeFile::Take(const CString& path, int fd)
{
    struct stat st;
    const int rc = ::fstat(fd, &st);
    const int err = errno;
    ::close(fd);
    if (rc != 0)
    {
        ::unlink(path.c_str());
        engine::ThrowErrno(path, err);
    }
    m_strPath = path;
    m_device = st.st_dev;
    m_inode = st.st_ino;
}

bool CMadeFile::bCreate(const CString& path)
{
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
    {
        if (errno == EEXIST)
            return false;
        engine::ThrowErrno(path, errno);
    }
    Take(path, fd);
    return true;
}

void CMadeFile::CreateBeside(const CString& target)
{
    const std::string& path = target.str();
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    std::string pattern = folder + "." + name + "-XXXXXX";
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0)
        engine::ThrowErrno(CString(folder.empty() ? std::string(".") : folder), errno);
    Take(CString(pattern), fd);
}

bool CMadeFile::bStillThere() const noexcept
{
    struct stat st;
    return !m_strPath.IsEmpty() && ::stat(m_strPath.c_str(), &st) == 0 && st.st_dev == m_device &&
           st.st_ino == m_inode;
}

void CMadeFile::Remove(std::initializer_list<const char*> sideFiles) noexcept
{
    if (bStillThere())
    {
        ::unlink(m_strPath.c_str());
        for (const char* suffix : sideFiles)
            ::unlink((m_strPath + suffix).c_str());
    }
    m_strPath.Empty();
}
