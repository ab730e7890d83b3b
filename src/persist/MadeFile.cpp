#include "persist/MadeFile.h"

#include "persist/Engine.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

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
