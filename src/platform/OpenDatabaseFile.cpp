/*
 * Keeps the process's list of registered database files and of descriptors whose closing is put
 * off. Register records the file's device and inode under a new serial. Close keeps a descriptor
 * instead of closing it when bHasOpen matches its file. Unregister removes its entry, then closes
 * each kept descriptor whose file no registration holds any more, after releasing the mutex.
 */
#include "platform/OpenDatabaseFile.h"

#include <mutex>
#include <string>
#include <vector>

#include <unistd.h>

namespace
{
// Compares device and inode, so two paths naming one file match.
struct FileIdentity
{
    dev_t device;
    ino_t inode;
    bool operator==(const FileIdentity&) const = default;
};

FileIdentity IdentityOf(const struct stat& info)
{
    return {info.st_dev, info.st_ino};
}

struct DatabaseEntry
{
    std::uint64_t serial;
    FileIdentity file;
    std::string path;
};

struct KeptDescriptor
{
    int fd;
    FileIdentity file;
};

struct OpenFiles
{
    std::mutex mutex;
    std::vector<DatabaseEntry> databases;
    std::vector<KeptDescriptor> kept;
    std::uint64_t lastSerial = 0;

    // Whether a registered connection has the file open, or its index is
    // that file. Called with the mutex held.
    bool bHasOpen(const FileIdentity& file) const
    {
        for (const DatabaseEntry& entry : databases)
        {
            if (entry.file == file)
                return true;
            struct stat index;
            if (::stat((entry.path + "-shm").c_str(), &index) == 0 && IdentityOf(index) == file)
                return true;
        }
        return false;
    }
};

// The process's list, never destroyed: a database may be closed while the
// program's statics go.
OpenFiles& TheOpenFiles()
{
    static OpenFiles* const list = new OpenFiles;
    return *list;
}
} // namespace

void COpenDatabaseFile::Register(const char* path)
{
    // Ends any former entry first, so a failed stat leaves the object with no entry.
    Unregister();
    struct stat info;
    if (!path || !*path || ::stat(path, &info) != 0)
        return;
    OpenFiles& list = TheOpenFiles();
    const std::lock_guard lock(list.mutex);
    // Pre-increment: serials start at 1, leaving 0 to mean no entry.
    m_nEntry = ++list.lastSerial;
    list.databases.push_back({m_nEntry, IdentityOf(info), path});
}

void COpenDatabaseFile::Unregister() noexcept
{
    if (m_nEntry == 0)
        return;
    OpenFiles& list = TheOpenFiles();
    std::vector<int> closing;
    {
        const std::lock_guard lock(list.mutex);
        std::erase_if(list.databases,
                      [this](const DatabaseEntry& entry) { return entry.serial == m_nEntry; });
        // Runs after this entry is gone, so a descriptor is closed only when no other registration
        // of its file is left.
        std::erase_if(list.kept,
                      [&](const KeptDescriptor& kept)
                      {
                          if (list.bHasOpen(kept.file))
                              return false;
                          closing.push_back(kept.fd);
                          return true;
                      });
    }
    m_nEntry = 0;
    for (const int fd : closing)
        ::close(fd);
}

bool COpenDatabaseFile::bIsOpen(const struct stat& info)
{
    OpenFiles& list = TheOpenFiles();
    const std::lock_guard lock(list.mutex);
    return list.bHasOpen(IdentityOf(info));
}

void COpenDatabaseFile::Close(int fd, const struct stat& info) noexcept
{
    if (fd < 0)
        return;
    OpenFiles& list = TheOpenFiles();
    {
        const std::lock_guard lock(list.mutex);
        // Checked and kept under the same lock as Unregister's scan, so a registration ending
        // meanwhile either sees this descriptor or ended before the check.
        if (list.bHasOpen(IdentityOf(info)))
        {
            list.kept.push_back({fd, IdentityOf(info)});
            return;
        }
    }
    ::close(fd);
}
