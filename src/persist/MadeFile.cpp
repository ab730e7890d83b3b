#include "persist/MadeFile.h"

#include "persist/Engine.h"
#include "persist/RecordLock.h"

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

// An empty file or one that begins as a database of the engine does.
bool bEmptyOrDatabase(const std::string& path)
{
    static constexpr char HEADER[] = "SQLite format 3";
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    char bytes[sizeof HEADER] = {};
    const ssize_t n = ::read(fd, bytes, sizeof bytes);
    ::close(fd);
    return n == 0 || (n == static_cast<ssize_t>(sizeof HEADER) &&
                      std::memcmp(bytes, HEADER, sizeof HEADER) == 0);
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
        const std::string build = it->path().string();
        const CString targetPath((it->path().parent_path() / target).string());
        struct stat st;
        if (::lstat(build.c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
            ::stat((targetPath + ".lck").c_str(), &st) != 0 ||
            CRecordLockFile::bIsOpenElsewhere(targetPath) || !bEmptyOrDatabase(build))
            continue;
        ::unlink(build.c_str());
    }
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
