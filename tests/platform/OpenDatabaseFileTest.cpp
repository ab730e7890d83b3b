// The files this process has open as databases: a descriptor a reader opened
// of one (put in place between the reader's stat and its open) is kept open,
// with the process's locks on the file, until no connection has the file
// open; any other descriptor is closed at once.

#include "platform/OpenDatabaseFile.h"

#include "testsupport/LockProbe.h"
#include "testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace
{
// A descriptor of the file at path for reading, described by info.
int OpenForReading(const std::string& path, struct stat& info)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0 && ::fstat(fd, &info) != 0)
    {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool bIsOpenDescriptor(int fd)
{
    return ::fcntl(fd, F_GETFD) != -1;
}
} // namespace

TEST(OpenDatabaseFileTest, ADescriptorOfAnOpenDatabaseIsKeptUntilTheLastConnectionCloses)
{
    TempFolder folder;
    folder.WriteFile("open.db", "0123456789");
    folder.WriteFile("other.txt", "text");
    const std::string database = (folder.Path() / "open.db").string();
    // The engine's lock, here the test's.
    const int engine = ::open(database.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(engine, 0);
    ASSERT_TRUE(bLockBytes(engine, F_RDLCK, 2, 4));
    COpenDatabaseFile first, second;
    first.Register(database.c_str());
    second.Register(database.c_str());

    struct stat info;
    const int other = OpenForReading((folder.Path() / "other.txt").string(), info);
    ASSERT_GE(other, 0);
    COpenDatabaseFile::Close(other, info);
    EXPECT_FALSE(bIsOpenDescriptor(other)) << "another file's descriptor is closed at once";

    const int reader = OpenForReading(database, info);
    ASSERT_GE(reader, 0);
    ASSERT_TRUE(COpenDatabaseFile::bIsOpen(info));
    COpenDatabaseFile::Close(reader, info);
    for (COpenDatabaseFile* connection : {&first, &second})
    {
        EXPECT_TRUE(bIsOpenDescriptor(reader));
        EXPECT_TRUE(bAnotherProcessSeesOurLock(database, F_RDLCK, 2, 4)) << "the lock was dropped";
        connection->Unregister();
    }
    EXPECT_FALSE(COpenDatabaseFile::bIsOpen(info));
    EXPECT_FALSE(bIsOpenDescriptor(reader)) << "kept after the last connection";
    // What the kept descriptor spared: closing it dropped the lock.
    EXPECT_FALSE(bAnotherProcessSeesOurLock(database, F_RDLCK, 2, 4));
    ::close(engine);
}
