// A file and its journal are one: a save that puts a new file at a path
// where another program left the engine's journal (its writer killed in the
// middle of a write) or is writing the file, through the window's commands.
// The old file's write is rolled back into that old file before the new one
// takes the path, a journal of no file goes, and a file another program is
// writing is not replaced: the save fails with the file as it was. Each
// checks the file from outside: whole, the test's, nothing beside it. A
// build of this program's that a crash left in a folder goes with the next
// save there; no file of the user's does.

#include "FilesFixture.h"
#include "TestFileSupport.h"

#include "toolwell/UserMessages.h"

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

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
    // A save of a test to target killed (a child process) right after its
    // database's tables were written into the file it builds beside the
    // target; that build's path.
    std::string LeaveCrashedBuild(const std::string& target)
    {
        const pid_t pid = ::fork();
        if (pid == 0)
        {
            CDB db(CDB::JOURNAL::ROLLBACK);
            db.Create(target.c_str(), true, CDB::CREATE::BESIDE);
            ::kill(::getpid(), db.IsOpen() ? SIGKILL : SIGTERM);
            ::_exit(1);
        }
        int status = 0;
        EXPECT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
        const fs::path path(target);
        const std::string prefix = "." + path.filename().string() + "-";
        for (const auto& entry : fs::directory_iterator(path.parent_path()))
            if (entry.path().filename().string().starts_with(prefix))
                return entry.path().string();
        ADD_FAILURE() << "no build of " << target;
        return std::string();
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
// (the old file's journal marked immutable after its writer was killed, so
// that the engine cannot take it over): Save As does not replace the file,
// says why, and leaves the file and its journal as they were, for the
// file's own recovery.
TEST_F(LeftJournalTest, ASaveAsOntoAFileWhoseLeftWriteCannotBeUndoneFailsWithTheFileAsItWas)
{
    const std::string path = File("Stuck.tdb");
    LeaveSavedTestAt(path);
    KillWriterMidTransaction(path);
    if (!bChattr("+i", path + "-journal"))
        GTEST_SKIP() << "no immutable file here";
    const std::string before = Bytes(path);
    const std::string journal = Bytes(path + "-journal");
    Test().SetNotes("new");
    const size_t shownBefore = m_messages.GetIds().size();
    SaveAs(path, false);
    bChattr("-i", path + "-journal");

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

// A log and its index at a name that holds no file, which another program
// still uses (its file moved away while it reads it through the log): Save
// As of that name leaves them to it, fails saying so, and the test stays
// modified; once the other program has let go, Save As takes the name.
TEST_F(LeftJournalTest, ASaveAsLeavesALogAnotherProgramUsesAtTheName)
{
    const std::string path = File("Moved.tdb");
    Sql(path, "PRAGMA journal_mode=WAL; CREATE TABLE \"Theirs\" (\"Name\" TEXT)");
    auto reader = std::make_unique<HeldRead>(path);
    fs::rename(path, File("Elsewhere.tdb"));
    const std::vector<std::string> beside = SideFilesOf(path);
    ASSERT_EQ(beside.size(), 2u);
    AddTrace(Test(), "Moved");
    const size_t shownBefore = m_messages.GetIds().size();
    SaveAs(path, false);

    EXPECT_EQ(ShownSince(shownBefore), std::vector<unsigned int>{4825u});
    const std::string told = m_messages.GetTexts().back().str();
    EXPECT_NE(told.find("Another program uses the log"), std::string::npos) << told;
    EXPECT_EQ(SideFilesOf(path), beside);
    EXPECT_FALSE(fs::exists(path));
    EXPECT_TRUE(Test().IsDirty(true));

    reader.reset();
    SaveAs(path);
    EXPECT_EQ(ReadBack(path), ContentOf(Test()));
    EXPECT_EQ(SideFilesOf(path), std::vector<std::string>{});
}

// What a save killed while building its file (a child process, its build
// half written) left goes with the next save into that folder. No file of
// the user's goes, whatever its name: copies of a test under hidden names
// of the form the program builds under, one another program reads, the
// user's second name (a hard link) of a closed test beside its lock file,
// an empty one, another program's database beside a lock file of its name;
// nor does a crash's build that another program reads. Each road into the
// folder: a first save, Save As, the whole write of a lost file.
TEST_F(LeftJournalTest, ASaveIntoAFolderRemovesOnlyBuildsACrashLeft)
{
    const std::string folder = File("lab");
    fs::create_directories(folder);
    const auto in = [&](const std::string& name) { return folder + "/" + name; };
    // A test this program saved there and let go of.
    {
        CDB lab(CDB::JOURNAL::ROLLBACK);
        lab.Create(in("Lab.tdb"), true, CDB::CREATE::BESIDE);
        lab.FinishCreate();
        ASSERT_TRUE(lab.IsOpen());
    }
    ASSERT_TRUE(fs::exists(in("Lab.tdb.lck")));
    for (const char* copy : {".Lab.tdb-backup", ".Lab.tdb-2024v1"})
        fs::copy_file(in("Lab.tdb"), in(copy));
    fs::create_hard_link(in("Lab.tdb"), in(".Lab.tdb-a1b2c3"));
    std::ofstream(in(".Lab.tdb-marker")).close();
    Sql(in(".Z.tdb-abc123"), "CREATE TABLE \"Photos\" (\"Name\" TEXT)");
    std::ofstream(in("Z.tdb.lck")).close();
    const HeldRead reading(in(".Lab.tdb-2024v1"));
    // A crash's build that another program reads stays while it does.
    const std::string read = LeaveCrashedBuild(in("Read.tdb"));
    const HeldRead readingBuild(read);
    std::vector<std::pair<std::string, std::string>> users;
    for (const char* name : {"Lab.tdb", ".Lab.tdb-backup", ".Lab.tdb-2024v1", ".Lab.tdb-a1b2c3",
                             ".Lab.tdb-marker", ".Z.tdb-abc123"})
        users.emplace_back(name, Bytes(in(name)));

    struct Road
    {
        const char* name;
        std::function<void()> save;
    };
    const Road roads[] = {
        {"AFirstSave",
         [&]
         {
             m_dialogs.m_files.push_back(in("First.tdb"));
             ASSERT_TRUE(m_files->SaveTestFile(false));
         }},
        {"SaveAs", [&] { SaveAs(in("Other.tdb")); }},
        {"TheWholeWriteOfALostFile",
         [&]
         {
             fs::remove(in("Other.tdb"));
             ASSERT_TRUE(m_files->SaveTestFile(false));
         }},
    };
    for (const Road& road : roads)
    {
        SCOPED_TRACE(road.name);
        const std::string crashed = LeaveCrashedBuild(in("Crash.tdb"));
        AddTrace(Test(), road.name);
        road.save();

        EXPECT_FALSE(fs::exists(crashed)) << crashed;
        EXPECT_TRUE(fs::exists(read));
        std::error_code error;
        EXPECT_TRUE(fs::equivalent(in(".Lab.tdb-a1b2c3"), in("Lab.tdb"), error)) << error.message();
        for (const auto& [name, bytes] : users)
            EXPECT_TRUE(fs::exists(in(name)) && Bytes(in(name)) == bytes) << name;
        EXPECT_EQ(ReadBack(Frame().sGetTestFilePath().str()), ContentOf(Test()));
    }
}
} // namespace test_files
