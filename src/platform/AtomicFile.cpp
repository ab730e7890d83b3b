#include "platform/AtomicFile.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// The text a reservation begins with.
constexpr std::string_view RESERVATION =
    "This name is reserved for a file being saved. 5c1e0b7a93d2f864: ";

bool WriteAll(int fd, std::string_view bytes);

// What a reservation made for the file at from holds.
std::string sReservationOf(const std::string& from)
{
    const size_t slash = from.rfind('/');
    return std::string(RESERVATION) + (slash == std::string::npos ? from : from.substr(slash + 1)) +
           "\n";
}

// Where the file system takes neither a rename that refuses to replace nor a
// hard link: the name is reserved with a file of its own, made only where none
// is, and the file renamed over that reservation while the name still holds
// it. A failure removes the reservation (only while the name holds it).
int nRenameOverReservation(const std::string& from, const std::string& to)
{
    const int fd = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return errno;
    struct stat reserved;
    int err = ::fstat(fd, &reserved) == 0 ? 0 : errno;
    errno = 0;
    if (err == 0 && !WriteAll(fd, sReservationOf(from)))
        err = errno != 0 ? errno : EIO;
    ::close(fd);
    struct stat now;
    const auto stillReserved = [&]
    {
        return ::lstat(to.c_str(), &now) == 0 && now.st_dev == reserved.st_dev &&
               now.st_ino == reserved.st_ino;
    };
    if (err == 0)
    {
        if (!stillReserved())
            return EEXIST; // another program's file took the name meanwhile
        if (::rename(from.c_str(), to.c_str()) == 0)
            return 0;
        err = errno;
    }
    if (stillReserved())
        ::unlink(to.c_str());
    return err;
}

bool WriteAll(int fd, std::string_view bytes)
{
    const char* p = bytes.data();
    size_t left = bytes.size();
    while (left > 0)
    {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

// Makes the rename durable. Some file systems cannot sync a folder; the file
// itself is already in place then, so that is not a failure.
void SyncFolder(const std::string& path)
{
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    const int fd =
        ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0)
    {
        (void)::fsync(fd);
        ::close(fd);
    }
}
} // namespace

namespace atomic_file
{
bool bIsReservation(const std::string& path, std::string* pFrom) noexcept
{
    // The name of a file in the same folder: at most a name's length.
    constexpr size_t NAME_BYTES = 255;
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
        st.st_size < static_cast<off_t>(RESERVATION.size() + 2) ||
        st.st_size > static_cast<off_t>(RESERVATION.size() + NAME_BYTES + 1))
        return false;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    std::string bytes(RESERVATION.size() + NAME_BYTES + 2, '\0');
    const ssize_t n = ::pread(fd, bytes.data(), bytes.size(), 0);
    ::close(fd);
    if (n < static_cast<ssize_t>(RESERVATION.size() + 2))
        return false;
    bytes.resize(static_cast<size_t>(n));
    if (!bytes.starts_with(RESERVATION) || bytes.back() != '\n')
        return false;
    const std::string name =
        bytes.substr(RESERVATION.size(), bytes.size() - RESERVATION.size() - 1);
    if (name.find_first_of(std::string("/\n\0", 3)) != std::string::npos || name == "." ||
        name == "..")
        return false;
    if (pFrom)
        *pFrom = name;
    return true;
}

void RemoveReservation(const std::string& path) noexcept
{
    struct stat before;
    if (::lstat(path.c_str(), &before) != 0 || !bIsReservation(path))
        return;
    struct stat now;
    if (::lstat(path.c_str(), &now) == 0 && now.st_dev == before.st_dev &&
        now.st_ino == before.st_ino)
        ::unlink(path.c_str());
}

mode_t nNewFileMode(mode_t requested)
{
    // The mask is read from the kernel's status of this process: umask()
    // itself can only be read by changing it, which would race with other
    // threads creating files.
    mode_t mask = 022;
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("Umask:", 0) == 0)
        {
            mask = static_cast<mode_t>(std::strtoul(line.c_str() + 6, nullptr, 8));
            break;
        }
    return requested & 0777 & ~mask & ~S_IWOTH;
}

mode_t nReplacementMode(const std::string& path, mode_t requested)
{
    struct stat info;
    if (::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode))
        return info.st_mode & 0777 & ~S_IWOTH;
    return nNewFileMode(requested);
}

bool bReplace(const std::string& path, std::string_view bytes, mode_t mode, int& errorNumber)
{
    errorNumber = 0;
    std::string temp = path + ".tmp-XXXXXX";
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0)
    {
        errorNumber = errno;
        return false;
    }
    bool ok = ::fchmod(fd, mode) == 0 && WriteAll(fd, bytes) && ::fsync(fd) == 0;
    if (!ok)
        errorNumber = errno;
    if (::close(fd) != 0 && ok)
    {
        ok = false;
        errorNumber = errno;
    }
    if (ok && ::rename(temp.c_str(), path.c_str()) != 0)
    {
        ok = false;
        errorNumber = errno;
    }
    if (!ok)
    {
        ::unlink(temp.c_str());
        return false;
    }
    SyncFolder(path);
    return true;
}

int nRenameNoReplace(const std::string& from, const std::string& to)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    // The file system cannot refuse in a rename: a new link refuses a name
    // that is taken.
    if (::link(from.c_str(), to.c_str()) == 0)
    {
        // The file has its name; the one it was built under goes. Should
        // that fail, the new name goes again: never two names of one file.
        if (::unlink(from.c_str()) == 0)
            return 0;
        const int err = errno;
        ::unlink(to.c_str());
        return err;
    }
    if (errno != EPERM && errno != EOPNOTSUPP && errno != ENOSYS && errno != EMLINK)
        return errno;
    return nRenameOverReservation(from, to);
}
} // namespace atomic_file
