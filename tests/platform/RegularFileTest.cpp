// Reading the files the user names: only a regular file is read, whole and
// within its bound; what else stands at a path is told apart without
// waiting on it.

#include "platform/RegularFile.h"

#include "platform/OpenDatabaseFile.h"
#include "platform/ResourceStrings.h"

#include "testsupport/LockProbe.h"
#include "testsupport/NonRegularFiles.h"
#include "testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

using regular_file::STATUS;

TEST(RegularFileTest, ReadsOnlyARegularFileWithinItsBound)
{
    TempFolder folder;
    folder.WriteFile("ten.txt", "0123456789");
    std::filesystem::create_symlink(folder.Path() / "ten.txt", folder.Path() / "link.txt");
    const NonRegularFiles special(folder.Path());
    const auto path = [&](const char* name) { return (folder.Path() / name).string(); };

    struct Case
    {
        const char* what;
        std::string path;
        std::size_t maxBytes;
        STATUS expected;
        std::string bytes;
        int errorNumber = 0;
    };
    std::vector<Case> cases = {
        {"a file", path("ten.txt"), 10, STATUS::OK, "0123456789"},
        {"a link to it", path("link.txt"), 10, STATUS::OK, "0123456789"},
        {"a byte too many", path("ten.txt"), 9, STATUS::TOO_LARGE, ""},
        {"nothing there", path("none.txt"), 10, STATUS::MISSING, "", ENOENT},
        {"below a file", path("ten.txt/x"), 10, STATUS::MISSING, "", ENOTDIR},
    };
    for (const NonRegularFiles::Entry& entry : special.Entries())
        cases.push_back({entry.what, entry.path, 10, STATUS::NOT_REGULAR, ""});

    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::string bytes = "left over";
        int errorNumber = -1;
        bool waited = special.bWaitedOnAPipe(
            [&] {
                EXPECT_EQ(regular_file::eRead(c.path, c.maxBytes, bytes, errorNumber), c.expected);
            });
        EXPECT_FALSE(waited) << "the read waited on the pipe";
        EXPECT_EQ(bytes, c.bytes);
        EXPECT_EQ(errorNumber, c.errorNumber);

        const STATUS checked = c.expected == STATUS::TOO_LARGE ? STATUS::OK : c.expected;
        waited = special.bWaitedOnAPipe(
            [&] { EXPECT_EQ(regular_file::eCheck(c.path, errorNumber), checked); });
        EXPECT_FALSE(waited) << "the check waited on the pipe";
        EXPECT_EQ(errorNumber, c.errorNumber);
    }
}

// The check of a file this process holds a POSIX lock on (as a database
// engine that has the file open does) keeps the lock: closing any descriptor
// of the file would drop it. Another process probes the lock afterwards.
TEST(RegularFileTest, TheCheckKeepsTheProcessLocksOnTheFile)
{
    TempFolder folder;
    folder.WriteFile("locked.db", "0123456789");
    const std::string path = (folder.Path() / "locked.db").string();
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(bLockBytes(fd, F_RDLCK, 2, 4));

    int errorNumber = -1;
    EXPECT_EQ(regular_file::eCheck(path, errorNumber), STATUS::OK);

    EXPECT_TRUE(bAnotherProcessSeesOurLock(path, F_RDLCK, 2, 4)) << "the lock was dropped";
    ::close(fd);
}

// A file this process has open as a database, by whichever name, or the
// index the engine keeps beside it, is refused unopened for as long as a
// connection has it open; the process's locks on it stay (the engine's, here
// a lock of the test). The check before the engine opens a file lets it
// pass: the engine may open a file a second time.
TEST(RegularFileTest, RefusesADatabaseThisProcessHasOpen)
{
    TempFolder folder;
    folder.WriteFile("open.db", "0123456789");
    folder.WriteFile("open.db-shm", "index");
    folder.WriteFile("copy.db", "0123456789");
    const auto path = [&](const char* name) { return (folder.Path() / name).string(); };
    std::filesystem::create_symlink(path("open.db"), path("link.db"));
    std::filesystem::create_hard_link(path("open.db"), path("other name.db"));
    const int fd = ::open(path("open.db").c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(bLockBytes(fd, F_RDLCK, 2, 4));
    COpenDatabaseFile connections[2];
    for (COpenDatabaseFile& connection : connections)
        connection.Register(path("open.db").c_str());

    struct Case
    {
        const char* what;
        std::string path;
        STATUS whileOpen;
    };
    const Case cases[] = {
        {"the file", path("open.db"), STATUS::OPEN_DATABASE},
        {"a link to it", path("link.db"), STATUS::OPEN_DATABASE},
        {"another name of it", path("other name.db"), STATUS::OPEN_DATABASE},
        {"its index", path("open.db-shm"), STATUS::OPEN_DATABASE},
        {"a copy of it", path("copy.db"), STATUS::OK},
    };
    // Open by two connections, then by one, then by none (a read may then
    // drop the lock).
    for (int connected = 2; connected >= 0; --connected)
    {
        if (connected < 2)
            connections[connected].Unregister();
        for (const Case& c : cases)
        {
            SCOPED_TRACE(std::string(c.what) + ", connections " + std::to_string(connected));
            std::string bytes = "left over";
            int errorNumber = -1;
            const STATUS expected = connected > 0 ? c.whileOpen : STATUS::OK;
            EXPECT_EQ(regular_file::eRead(c.path, 100, bytes, errorNumber), expected);
            EXPECT_EQ(bytes.empty(), expected != STATUS::OK);
            EXPECT_EQ(errorNumber, 0);
            EXPECT_EQ(regular_file::eCheck(c.path, errorNumber), STATUS::OK);
            if (connected > 0)
            {
                EXPECT_TRUE(bAnotherProcessSeesOurLock(path("open.db"), F_RDLCK, 2, 4))
                    << "the lock was dropped";
            }
        }
    }
    ::close(fd);
}

TEST(RegularFileTest, FailureTextsNameTheFileAndWhy)
{
    resource_strings::SetLoader(
        [](unsigned int id) -> std::optional<CString>
        {
            switch (id)
            {
            case 11218:
                return CString("\"%1\" is not a file.");
            case 11244:
                return CString("The file %1 cannot be read: %2");
            case 11245:
                return CString("The file %1 is larger than %2 bytes.");
            case 11246:
                return CString("it would wait");
            case 11247:
                return CString("\"%1\" is a database open here.");
            default:
                return std::nullopt;
            }
        });
    // A mark in the file's name stays as it is.
    const CString file("/tmp/a%2b");
    struct Case
    {
        STATUS status;
        int errorNumber;
        const char* expected;
    };
    for (const Case& c :
         {Case{STATUS::OK, 0, ""}, Case{STATUS::NOT_REGULAR, 0, "\"/tmp/a%2b\" is not a file."},
          Case{STATUS::OPEN_DATABASE, 0, "\"/tmp/a%2b\" is a database open here."},
          Case{STATUS::TOO_LARGE, 0, "The file /tmp/a%2b is larger than 5 bytes."},
          Case{STATUS::MISSING, ENOENT,
               "The file /tmp/a%2b cannot be read: No such file or directory"},
          Case{STATUS::FAILED, EAGAIN, "The file /tmp/a%2b cannot be read: it would wait"}})
        EXPECT_EQ(regular_file::sFailureText(c.status, file, 5, c.errorNumber).str(), c.expected);
    resource_strings::SetLoader(nullptr);
}
