// A file and its journal are one: a save that puts a new file at a path
// where another program left the engine's journal (its writer killed in the
// middle of a write) or is writing the file, through the window's commands.
// The old file's write is rolled back into that old file before the new one
// takes the path, a journal of no file goes, and a file another program is
// writing is not replaced: the save fails with the file as it was. Each
// checks the file from outside: whole, the test's, nothing beside it. A
// build of this program's that a crash left in a folder goes with the next
// save there, unless a save is building it.

#include "FilesFixture.h"
#include "TestFileSupport.h"

#include "toolwell/UserMessages.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace test_files
{
namespace fs = std::filesystem;

class LeftJournalTest : public CommandsFixture
{
protected:
    // The engine's side files at path.
    static std::vector<std::string> SideFilesOf(const std::string& path)
    {
        std::vector<std::string> side;
        for (const char* suffix : {"-journal", "-wal", "-shm"})
            if (fs::exists(path + suffix))
                side.push_back(path + suffix);
        return side;
    }
    // A test saved at path by this program, the current test then saved
    // elsewhere (Mine.tdb).
    void LeaveSavedTestAt(const std::string& path)
    {
        AddTrace(Test(), ("Old " + fs::path(path).filename().string()).c_str());
        SaveAs(path);
        SaveAs(File("Mine.tdb"));
    }
};

TEST_F(LeftJournalTest, ASaveSettlesWhatAnotherProgramLeftAtThePath)
{
    struct Road
    {
        const char* name;
        // Leaves the journal at path; the current test is then saved there.
        std::function<void(const std::string& path)> leave;
        bool bSaveAs = true; // else the test's own file, saved in place
    };
    const Road roads[] = {
        {"AFileWhoseWriterWasKilled",
         [&](const std::string& path)
         {
             LeaveSavedTestAt(path);
             KillWriterMidTransaction(path);
         }},
        {"AJournalWithoutItsFile",
         [&](const std::string& path)
         {
             const std::string gone = File("Gone.tdb");
             LeaveSavedTestAt(gone);
             KillWriterMidTransaction(gone);
             fs::rename(gone + "-journal", path + "-journal");
             fs::remove(gone);
         }},
        {"TheOwnFileWhoseOtherWriterWasKilled",
         [&](const std::string& path)
         {
             AddTrace(Test(), "Own");
             SaveAs(path);
             KillWriterMidTransaction(path);
         },
         false},
    };
    for (const Road& road : roads)
    {
        SCOPED_TRACE(road.name);
        const std::string path = File((std::string(road.name) + ".tdb").c_str());
        road.leave(path);
        Test().SetNotes(road.name);
        AddTrace(Test(), road.name);
        if (road.bSaveAs)
            SaveAs(path);
        else
        {
            // Should the file be found changed by the other program, it is
            // replaced with a Yes.
            m_messages.AnswerBox(IDYES);
            ASSERT_TRUE(m_files->SaveTestFile(false));
        }

        EXPECT_EQ(IntegrityOf(path), "ok");
        EXPECT_EQ(SideFilesOf(path), std::vector<std::string>{});
        EXPECT_EQ(ReadBackCopy(path, File("Copy.tdb")), ContentOf(Test()));
        EXPECT_FALSE(Test().IsDirty(true));
        // The program's next save of the file goes on from there.
        Test().SetNotes("again");
        ASSERT_TRUE(m_files->SaveTestFile(false));
        EXPECT_EQ(IntegrityOf(path), "ok");
        EXPECT_EQ(ReadBackCopy(path, File("Copy.tdb")), ContentOf(Test()));
    }
}

// Another program holds the file's write lock (its write under way): Save As
// does not replace the file, says why, and the test stays modified; once the
// other program has finished, Save As replaces it.
TEST_F(LeftJournalTest, ASaveAsOntoAFileAnotherProgramWritesFailsWithTheFileAsItWas)
{
    const std::string path = File("Written.tdb");
    LeaveSavedTestAt(path);
    const std::string before = Bytes(path);
    const std::vector<std::string> names = FolderNames();
    Test().SetNotes("new");
    auto writer = std::make_unique<HeldRead>(path, true);
    const size_t shownBefore = m_messages.GetIds().size();
    SaveAs(path, false);

    EXPECT_EQ(ShownSince(shownBefore), std::vector<unsigned int>{4825u});
    const std::string told = m_messages.GetTexts().back().str();
    EXPECT_NE(told.find("The file is being written by another program"), std::string::npos) << told;
    // The file named once, in the message's first line.
    EXPECT_EQ(told.find(path), told.rfind(path)) << told;
    EXPECT_TRUE(Bytes(path) == before);
    EXPECT_EQ(FolderNames(), names);
    EXPECT_TRUE(Test().IsDirty(true));
    EXPECT_EQ(Frame().sGetTestFilePath().str(), File("Mine.tdb"));

    writer.reset();
    SaveAs(path);
    EXPECT_EQ(IntegrityOf(path), "ok");
    EXPECT_EQ(ReadBack(path), ContentOf(Test()));
}

// A write another program left unfinished that the engine cannot roll back
// (the old file marked immutable after its writer was killed): Save As does
// not replace the file, says why, and leaves the file and its journal as
// they were, for the file's own recovery.
TEST_F(LeftJournalTest, ASaveAsOntoAFileWhoseLeftWriteCannotBeUndoneFailsWithTheFileAsItWas)
{
    const std::string path = File("Stuck.tdb");
    LeaveSavedTestAt(path);
    KillWriterMidTransaction(path);
    if (!bChattr("+i", path))
        GTEST_SKIP() << "no immutable file here";
    const std::string before = Bytes(path);
    const std::string journal = Bytes(path + "-journal");
    Test().SetNotes("new");
    const size_t shownBefore = m_messages.GetIds().size();
    SaveAs(path, false);
    bChattr("-i", path);

    EXPECT_EQ(ShownSince(shownBefore), std::vector<unsigned int>{4825u});
    const std::string told = m_messages.GetTexts().back().str();
    EXPECT_NE(told.find("Another program left a write to the file unfinished"), std::string::npos)
        << told;
    EXPECT_TRUE(Bytes(path) == before);
    EXPECT_TRUE(Bytes(path + "-journal") == journal);
    EXPECT_TRUE(Test().IsDirty(true));
    EXPECT_EQ(Frame().sGetTestFilePath().str(), File("Mine.tdb"));

    // Its recovery once the mark is gone: the engine rolls the write back
    // into the old file, which the new test then replaces.
    SaveAs(path);
    EXPECT_EQ(IntegrityOf(path), "ok");
    EXPECT_EQ(ReadBack(path), ContentOf(Test()));
    EXPECT_FALSE(fs::exists(path + "-journal"));
}

// What a save killed while building its file left (its build, or the build's
// second name of a file linked in place) goes with the next save into that
// folder; a build whose name a program holds open (here the test's own
// file) stays, and so does every file that is no build of this program's.
TEST_F(LeftJournalTest, BuildsACrashLeftGoWithTheNextSaveIntoTheFolder)
{
    const std::string own = File("Own.tdb");
    AddTrace(Test(), "Own");
    SaveAs(own);
    const auto leave = [&](const std::string& name, const std::string& bytes)
    { std::ofstream(File(name.c_str()), std::ios::binary) << bytes; };
    // A build of Left.tdb, whose lock file its killed program left.
    leave(".Left.tdb-Ab12Cd", Bytes(own));
    leave("Left.tdb.lck", "");
    // The build's second name of Linked.tdb, killed between link and unlink.
    leave("Linked.tdb", Bytes(own));
    leave("Linked.tdb.lck", "");
    fs::create_hard_link(File("Linked.tdb"), File(".Linked.tdb-Zz9Yy8"));
    // A build of the open test's own name, and files that are no builds.
    leave(".Own.tdb-Qw34Er", "");
    leave(".Notes.tdb-Xy56Zw", "not a database");
    leave(".Other-abcdef", "");

    SaveAs(File("Next.tdb"));

    const std::vector<std::string> names = FolderNames();
    for (const char* gone : {".Left.tdb-Ab12Cd", ".Linked.tdb-Zz9Yy8"})
        EXPECT_EQ(std::count(names.begin(), names.end(), gone), 0) << gone;
    for (const char* kept : {"Linked.tdb", ".Own.tdb-Qw34Er", ".Notes.tdb-Xy56Zw", ".Other-abcdef"})
        EXPECT_EQ(std::count(names.begin(), names.end(), kept), 1) << kept;
    EXPECT_EQ(IntegrityOf(File("Linked.tdb")), "ok");
}
} // namespace test_files
