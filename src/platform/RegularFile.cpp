#include "platform/RegularFile.h"

#include "platform/OpenDatabaseFile.h"
#include "platform/ResourceStrings.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// "The file %1 cannot be read: %2", "The file %1 is larger than %2 bytes.",
// "it has nothing to read now and would keep the program waiting",
// ""%1" is a database open in this program, not a text file." and
// ""%1" is not a file."
constexpr unsigned int IDS_READ_FILE_FAILED = 11244;
constexpr unsigned int IDS_READ_FILE_TOO_LARGE = 11245;
constexpr unsigned int IDS_READ_WOULD_WAIT = 11246;
constexpr unsigned int IDS_READ_OPEN_DATABASE = 11247;
constexpr unsigned int IDS_READ_NOT_A_FILE = 11218;

bool bIsMissing(int errorNumber)
{
    return errorNumber == ENOENT || errorNumber == ENOTDIR;
}

// Opens the regular file at path for reading into fd, described by info.
// What the path names is asked first without opening it, so that no device
// is ever opened (an open alone starts some devices) and no database of this
// process is; the open does not wait, and the descriptor is asked again, for
// the file may have been replaced between the two. A descriptor opened is
// given back through COpenDatabaseFile::Close, also here on a failure.
regular_file::STATUS eOpenRegular(const std::string& path, int& fd, struct stat& info,
                                  int& errorNumber)
{
    using regular_file::STATUS;
    fd = -1;
    errorNumber = 0;
    if (::stat(path.c_str(), &info) != 0)
    {
        errorNumber = errno;
        return bIsMissing(errorNumber) ? STATUS::MISSING : STATUS::FAILED;
    }
    if (!S_ISREG(info.st_mode))
        return STATUS::NOT_REGULAR;
    if (COpenDatabaseFile::bIsOpen(info))
        return STATUS::OPEN_DATABASE;
    do
        fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
    {
        errorNumber = errno;
        return bIsMissing(errorNumber) ? STATUS::MISSING : STATUS::FAILED;
    }
    STATUS status = STATUS::OK;
    if (::fstat(fd, &info) != 0)
    {
        errorNumber = errno;
        status = STATUS::FAILED;
    }
    else if (!S_ISREG(info.st_mode))
        status = STATUS::NOT_REGULAR;
    else if (COpenDatabaseFile::bIsOpen(info))
        status = STATUS::OPEN_DATABASE;
    if (status != STATUS::OK)
    {
        COpenDatabaseFile::Close(fd, info);
        fd = -1;
    }
    return status;
}

// The text with %2 and then %1 replaced, so that no mark inside a path
// put in for %1 is replaced.
CString Filled(unsigned int id, const CString& first, const CString& second = CString())
{
    CString text = resource_strings::Text(id);
    text.Replace("%2", second.c_str());
    text.Replace("%1", first.c_str());
    return text;
}
} // namespace

namespace regular_file
{
STATUS eRead(const std::string& path, std::size_t maxBytes, std::string& bytes, int& errorNumber)
{
    bytes.clear();
    int fd = -1;
    struct stat info;
    const STATUS opened = eOpenRegular(path, fd, info, errorNumber);
    if (opened != STATUS::OK)
        return opened;

    STATUS status = STATUS::OK;
    std::string read;
    char chunk[16384];
    for (;;)
    {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
        {
            errorNumber = errno;
            status = STATUS::FAILED;
            break;
        }
        if (n == 0)
            break;
        if (read.size() + static_cast<std::size_t>(n) > maxBytes)
        {
            status = STATUS::TOO_LARGE;
            break;
        }
        read.append(chunk, static_cast<std::size_t>(n));
    }
    COpenDatabaseFile::Close(fd, info);
    if (status == STATUS::OK)
        bytes = std::move(read);
    return status;
}

STATUS eCheck(const std::string& path, int& errorNumber)
{
    // Asked by the path alone: a descriptor opened and closed here would
    // drop this process's POSIX locks on the file (a database engine that
    // has the file open holds them).
    errorNumber = 0;
    struct stat info;
    if (::stat(path.c_str(), &info) != 0)
    {
        errorNumber = errno;
        return bIsMissing(errorNumber) ? STATUS::MISSING : STATUS::FAILED;
    }
    return S_ISREG(info.st_mode) ? STATUS::OK : STATUS::NOT_REGULAR;
}

CString sFailureText(STATUS status, const CString& path, std::size_t maxBytes, int errorNumber)
{
    switch (status)
    {
    case STATUS::OK:
        return CString();
    case STATUS::NOT_REGULAR:
        return Filled(IDS_READ_NOT_A_FILE, path);
    case STATUS::OPEN_DATABASE:
        return Filled(IDS_READ_OPEN_DATABASE, path);
    case STATUS::TOO_LARGE:
        return Filled(IDS_READ_FILE_TOO_LARGE, path, CString::Formatted("%zu", maxBytes));
    case STATUS::MISSING:
    case STATUS::FAILED:
        break;
    }
    const CString reason = errorNumber == EAGAIN || errorNumber == EWOULDBLOCK
                               ? resource_strings::Text(IDS_READ_WOULD_WAIT)
                               : CString(std::strerror(errorNumber));
    return Filled(IDS_READ_FILE_FAILED, path, reason);
}

bool bRead(const CString& path, std::size_t maxBytes, std::string& bytes, CString& error)
{
    int errorNumber = 0;
    const STATUS status = eRead(path.str(), maxBytes, bytes, errorNumber);
    error = sFailureText(status, path, maxBytes, errorNumber);
    return status == STATUS::OK;
}
} // namespace regular_file
