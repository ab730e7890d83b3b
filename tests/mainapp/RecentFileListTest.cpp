// The recent-file list: four places newest first, kept in the profile and
// read back, a file named twice kept once, and the menu texts of entries.

#include "mainapp/RecentFileList.h"

#include "platform/ProfileStore.h"
#include "testsupport/ConfigHome.h"
#include "testsupport/CurrentFolder.h"
#include "testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>

namespace
{
// Builds the expected list in the given order, as a deque, so it compares directly with GetPaths.
std::deque<CString> Paths(std::initializer_list<const char*> paths)
{
    return std::deque<CString>(paths.begin(), paths.end());
}
} // namespace

// With four places: a, b, c give c b a; a again moves to the front, giving a c b; d gives d a c b;
// e pushes b out, leaving e d a c. Every Add returns true, the repeat included.
TEST(RecentFileList, NewestFirstOnceAtMostFourAndKeptInTheProfile)
{
    ConfigHome config;
    CRecentFileList list(4);
    for (const char* path :
         {"/t/a.tdb", "/t/b.tdb", "/t/c.tdb", "/t/a.tdb", "/t/d.tdb", "/t/e.tdb"})
        ASSERT_TRUE(list.Add(path));
    EXPECT_EQ(list.GetPaths(), Paths({"/t/e.tdb", "/t/d.tdb", "/t/a.tdb", "/t/c.tdb"}));
    CProfileStore profile(profile_keys::APPLICATION);
    EXPECT_EQ(profile.GetProfileString(CRecentFileList::SECTION, "File1"), "/t/e.tdb");
    EXPECT_EQ(profile.GetProfileString(CRecentFileList::SECTION, "File4"), "/t/c.tdb");
    EXPECT_EQ(profile.GetProfileString(CRecentFileList::SECTION, "File5", "none"), "none");

    // Read back by a later run; a removed entry leaves its place empty.
    CRecentFileList later(4);
    later.Read();
    EXPECT_EQ(later.GetPaths(), list.GetPaths());
    // The first Remove finds the path and writes the list back, so the three left take File1 to
    // File3 and File4 is gone; the second finds nothing and returns false.
    EXPECT_TRUE(later.Remove("/t/d.tdb"));
    EXPECT_FALSE(later.Remove("/t/d.tdb"));
    EXPECT_EQ(profile.GetProfileString(CRecentFileList::SECTION, "File4", "none"), "none");
    CRecentFileList third(4);
    third.Read();
    EXPECT_EQ(third.GetPaths(), Paths({"/t/e.tdb", "/t/a.tdb", "/t/c.tdb"}));

    // A list of another size reads only its places; empty and doubled
    // values are skipped.
    profile.WriteProfileString(CRecentFileList::SECTION, "File2", "");
    profile.WriteProfileString(CRecentFileList::SECTION, "File3", "/t/e.tdb");
    // With two places only File1 and File2 are read: File1 gives e, the empty File2 is skipped,
    // and File3 lies outside, so one path results.
    CRecentFileList two(2);
    two.Read();
    EXPECT_EQ(two.GetPaths(), Paths({"/t/e.tdb"}));
}

TEST(RecentFileList, ARelativePathIsKeptAsTheFullPathOfItsFile)
{
    ConfigHome config;
    TempFolder folder;
    CurrentFolder here(folder.Path());
    CRecentFileList list(4);
    // The relative path is resolved against the current folder, so the absolute form added next
    // names the same file and stays one entry.
    list.Add("sub/../Run1.tdb");
    list.Add((folder.Path() / "Run1.tdb").string());
    EXPECT_EQ(list.GetPaths(), std::deque<CString>{CString((folder.Path() / "Run1.tdb").string())});
}

TEST(RecentFileList, MenuTextNumbersTheEntryAndShortensThePath)
{
    struct Case
    {
        std::size_t index;
        const char* path;
        const char* here;
        const char* text;
    };
    // Index 0 shows as &1; a path inside the current folder shows only its file name, even with a
    // trailing separator on the folder; a long path keeps the root and its last parts around
    // /.../; a literal & is doubled so the menu does not read it as a shortcut mark; an empty
    // folder shows the full path.
    const Case cases[] = {
        {0, "/home/user/tests/Run1.tdb", "/home/user/tests", "&1 Run1.tdb"},
        {1, "/home/user/tests/Run1.tdb", "/home/user/tests/", "&2 Run1.tdb"},
        {2, "/home/user/Run1.tdb", "/home/user/tests", "&3 /home/user/Run1.tdb"},
        {3, "/home/user/emc/chamber/2024/october/Run1.tdb", "/", "&4 /.../2024/october/Run1.tdb"},
        {0, "/a/b/c/a-very-long-name-of-a-test-file.tdb", "/",
         "&1 a-very-long-name-of-a-test-file.tdb"},
        {0, "/t/R&D.tdb", "/t", "&1 R&&D.tdb"},
        {0, "/t/Run1.tdb", "", "&1 /t/Run1.tdb"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CRecentFileList::sGetMenuText(c.index, c.path, c.here).str(), c.text) << c.path;
}
