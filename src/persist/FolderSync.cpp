/*
 * Prepare opens a descriptor before the rename, sSync flushes through it and closes it, and Drop
 * closes it without a flush; a failed folder open leaves its errno in m_err for sSync to report.
 */
#include "persist/FolderSync.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

void FolderSync::Prepare(const CString& folder, const CString& file)
{
    m_strFolder = folder;
    m_fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (m_fd >= 0)
        return;
    m_err = errno;
    // As a fallback, the new file is opened without following a link, and sSync then uses syncfs
    // on it.
    m_fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    m_bWholeFileSystem = m_fd >= 0;
}

void FolderSync::Drop() noexcept
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

CString FolderSync::sSync()
{
    int err = m_fd < 0 ? m_err : 0;
    if (m_fd >= 0 && (m_bWholeFileSystem ? ::syncfs(m_fd) : ::fsync(m_fd)) != 0)
        err = errno;
    Drop();
    // A file system that keeps no sync of a folder has nothing to write.
    if (err == 0 || err == EINVAL)
        return CString();
    return CString::Formatted("The folder %s could not be written to the disk: %s", m_strFolder,
                              std::strerror(err));
}
