// The test file as this program's own, through the window's commands: the
// file alone is the test as last saved (a byte copy of it reads back the
// same), a file renamed or moved while open keeps every save, another
// process opening the file beside an Import Traces of it changes nothing,
// the program's own saves are its own whatever held the file when it was
// opened, and an outside change stays one (through a failed Open or Save As
// of the own path) until the user has answered. A save that replaces a file
// keeps its group and mode, a failed save never removes a file another
// program put at the path, and a rename that fails is told by its own reason.

#include "FilesFixture.h"
#include "RenameWithoutFlags.h"
#include "TestFileSupport.h"

#include "mainapp/TestFile.h"
#include "persist/MadeFile.h"
#include "toolwell/UserMessages.h"

#include <QApplication>
#include <QProgressDialog>
#include <QStatusBar>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace test_files
{
namespace fs = std::filesystem;

// Counts the paint events of a widget.
class PaintCounter : public QObject
{
public:
    int m_nPaints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++m_nPaints;
        return false;
    }
};

class FileOwnershipTest : public CommandsFixture
{
protected:
    void Save(bool bExpected = true) { ASSERT_EQ(m_files->SaveTestFile(false), bExpected); }
    // The test edited and saved again: the Save asks about the file at path
    // (another file has taken its place), and No leaves its bytes.
    void ExpectTheNextSaveAsksAndNoKeepsTheFile(const std::string& path)
    {
        const std::string theirs = Bytes(path);
        Test().SetNotes("edited");
        const size_t shownBefore = m_messages.GetIds().size();
        m_messages.AnswerBox(IDNO);
        Save(false);
        EXPECT_EQ(ShownSince(shownBefore), (std::vector<unsigned int>{11241u, 11242u}));
        EXPECT_TRUE(Bytes(path) == theirs);
    }
    // Quits the program, answering the save question (when asked) with No.
    void Quit()
    {
        m_messages.AnswerBox(IDNO);
        EXPECT_TRUE(Frame().close());
        m_app.ExitInstance();
    }
};

// The file alone is the test as saved: a byte copy of it taken right after
// Save As and after a Save in place, with the program still running, reads
// back as the test.
TEST_F(FileOwnershipTest, AByteCopyOfTheFileAloneIsTheSavedTest)
{
    const std::string path = File("Mine.tdb");
    AddTrace(Test(), "First");
    SaveAs(path);
    EXPECT_EQ(ReadBackCopy(path, File("Copy.tdb")), ContentOf(Test()));

    Test().SetNotes("saved in place");
    AddTrace(Test(), "Second");
    Save();
    EXPECT_EQ(ReadBackCopy(path, File("Copy.tdb")), ContentOf(Test()));
    for (const char* suffix : {"-wal", "-journal"})
        EXPECT_FALSE(fs::exists(path + suffix)) << suffix;
}

// A test file renamed while open keeps every save: the next Save tells that
// the file is gone and writes the test anew at its path, and after the
// program ended the renamed file opens as the test as last saved there.
TEST_F(FileOwnershipTest, AFileRenamedWhileOpenKeepsEverySave)
{
    const std::string path = File("Mine.tdb");
    const std::string moved = File("Renamed.tdb");
    AddTrace(Test(), "First");
    SaveAs(path);
    AddTrace(Test(), "Content in place");
    Save();
    const Content beforeRename = ContentOf(Test());
    fs::rename(path, moved);

    Test().SetNotes("after the rename");
    const size_t shownBefore = m_messages.GetIds().size();
    Save();
    EXPECT_EQ(ShownSince(shownBefore), (std::vector<unsigned int>{11240u}));
    const Content afterRename = ContentOf(Test());
    Quit();

    EXPECT_EQ(ReadBack(moved), beforeRename);
    EXPECT_EQ(ReadBack(path), afterRename);
}

// The engine refuses to write a file that moved after the check before the
// write: the save takes the road of a lost file (told, and written whole at
// its path), and the moved file keeps what was saved into it.
TEST_F(FileOwnershipTest, ASaveInPlaceIntoAFileMovedMeanwhileWritesItAnew)
{
    const std::string path = File("Mine.tdb");
    const std::string moved = File("Moved.tdb");
    AddTrace(Test(), "First");
    SaveAs(path);
    const Content first = ContentOf(Test());

    AddTrace(Test(), "Second");
    m_files->m_before = [&] { fs::rename(path, moved); };
    const size_t shownBefore = m_messages.GetIds().size();
    Save();
    EXPECT_EQ(ShownSince(shownBefore), (std::vector<unsigned int>{11240u}));
    EXPECT_EQ(ReadBack(path), ContentOf(Test()));
    EXPECT_EQ(ReadBack(moved), first);
}

// Import Traces of the test's own file opens no descriptor of it beside the
// engine's, so the engine keeps its locks: another process that opens and
// closes the file afterwards changes nothing, and the next Saves ask nothing
// and land whole in the file.
TEST_F(FileOwnershipTest, ImportOfTheOwnFileAndAnotherProcessChangeNothing)
{
    const std::string path = File("Mine.tdb");
    AddTrace(Test(), "Mine");
    SaveAs(path);
    AddTrace(Test(), "Second");
    Save();

    m_dialogs.m_files = {path};
    m_dialogs.m_ticks = {true, false};
    m_files->OnImportTraces();
    OpenAndCloseInAnotherProcess(path);

    const size_t shownBefore = m_messages.GetIds().size();
    Test().SetNotes("after the import");
    Save();
    Test().SetNotes("saved again");
    Save();
    EXPECT_EQ(ShownSince(shownBefore), std::vector<unsigned int>{});
    EXPECT_EQ(ReadBackCopy(path, File("Copy.tdb")), ContentOf(Test()));
    const Content saved = ContentOf(Test());
    Quit();
    EXPECT_EQ(ReadBack(path), saved);
}

// A test file opened while another connection reads it (so that the engine
// cannot change its journal then), in the rollback journal or kept in a log:
// the program's own saves are its own, two Saves ask nothing, and the file
// alone is the test after each.
TEST_F(FileOwnershipTest, OwnSavesAreOwnWhateverHeldTheFileAtOpen)
{
    for (const char* journal : {"DELETE", "WAL"})
    {
        SCOPED_TRACE(journal);
        const std::string path = File((std::string(journal) + ".tdb").c_str());
        AddTrace(Test(), journal);
        SaveAs(path);
        // The test goes to another file: nothing holds the path any more.
        SaveAs(File("Elsewhere.tdb"));
        Sql(path, (std::string("PRAGMA journal_mode=") + journal).c_str());

        sqlite3* reader = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &reader), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(reader, "BEGIN; SELECT count(*) FROM sqlite_master", nullptr,
                               nullptr, nullptr),
                  SQLITE_OK);
        ASSERT_NE(m_app.OpenTestFile(path), nullptr);
        sqlite3_exec(reader, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(reader);
        Frame().SetTestFilePath(path);

        const size_t shownBefore = m_messages.GetIds().size();
        for (const char* notes : {"first save", "second save"})
        {
            Test().SetNotes(notes);
            Save();
            EXPECT_EQ(ReadBackCopy(path, File("Copy.tdb")), ContentOf(Test()));
        }
        EXPECT_EQ(ShownSince(shownBefore), std::vector<unsigned int>{});
    }
}

// The own file written over in place with another program's database (no
// test, or a library), then a failed Open of the same path (after No to the
// save question) or a failed Save As onto it: one message for the failure,
// and the file stays another program's: the next Save asks, No leaves its
// bytes, and so does quitting without saving.
struct OutsideChange
{
    const char* name;
    bool bLibrary; // else a plain database
    bool bOpen;    // else Save As
};

class OutsideChangeTest : public FileOwnershipTest,
                          public ::testing::WithParamInterface<OutsideChange>
{
};

TEST_P(OutsideChangeTest, StaysOneThroughAFailedOpenOrSaveAs)
{
    const OutsideChange& c = GetParam();
    const std::string path = File("Mine.tdb");
    const std::string other = File("Other.db");
    if (c.bLibrary)
        fs::copy_file(File("Resources.rdb"), other);
    else
        Sql(other, "CREATE TABLE \"Theirs\" (\"Name\" TEXT); INSERT INTO \"Theirs\" VALUES ('x')");
    AddTrace(Test(), "Mine");
    SaveAs(path);
    WriteOverInPlace(other, path);
    const std::string otherBytes = Bytes(path);

    Test().SetNotes("edited");
    size_t shownBefore = m_messages.GetIds().size();
    if (c.bOpen)
    {
        m_messages.AnswerBox(IDNO);
        m_dialogs.m_files = {path};
        m_files->OnTestOpen();
        EXPECT_EQ(ShownSince(shownBefore), (std::vector<unsigned int>{4824u, 4825u}));
    }
    else
    {
        m_files->m_bFail = true;
        SaveAs(path, false);
        m_files->m_bFail = false;
        EXPECT_EQ(ShownSince(shownBefore), (std::vector<unsigned int>{4825u}));
    }
    EXPECT_TRUE(Bytes(path) == otherBytes);

    shownBefore = m_messages.GetIds().size();
    m_messages.AnswerBox(IDNO);
    Save(false);
    EXPECT_EQ(ShownSince(shownBefore), (std::vector<unsigned int>{11241u, 11242u}));
    EXPECT_TRUE(Bytes(path) == otherBytes);
    Quit();
    EXPECT_TRUE(Bytes(path) == otherBytes);
}

INSTANTIATE_TEST_SUITE_P(Roads, OutsideChangeTest,
                         ::testing::Values(OutsideChange{"OpenOfAPlainDatabase", false, true},
                                           OutsideChange{"OpenOfALibrary", true, true},
                                           OutsideChange{"SaveAsOntoAPlainDatabase", false, false}),
                         [](const ::testing::TestParamInfo<OutsideChange>& info)
                         { return info.param.name; });

// Yes to replacing a file keeps that file's group and mode.
TEST_F(FileOwnershipTest, SaveAsOverAFileKeepsItsGroupAndMode)
{
    gid_t group = 4242;
    if (::geteuid() != 0)
    {
        gid_t groups[64];
        const int n = ::getgroups(64, groups);
        const auto other =
            std::find_if(groups, groups + std::max(n, 0), [](gid_t g) { return g != ::getegid(); });
        if (other == groups + std::max(n, 0))
            GTEST_SKIP() << "no second group to give the file";
        group = *other;
    }
    const std::string path = File("Shared.tdb");
    AddTrace(Test(), "Old");
    SaveAs(path);
    ASSERT_EQ(::chown(path.c_str(), static_cast<uid_t>(-1), group), 0);
    ASSERT_EQ(::chmod(path.c_str(), 0660), 0);

    SaveAs(File("Elsewhere.tdb"));
    SaveAs(path);
    struct stat st;
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_gid, group);
    EXPECT_EQ(st.st_mode & 07777, 0660u);
    EXPECT_EQ(ReadBack(path), ContentOf(Test()));
}

// Another program puts its own file at a new path while the save writes
// there (its Save As of the same name): whether the save's own write fails
// or not, the other program's file stays, the save says once that it did not
// save, naming the file (never the hidden one it built), and the test stays
// modified. The same where the file system's rename takes no flags (a
// network or user-space file system), and where it takes no hard links
// either, where a new name otherwise takes the test as anywhere else.
TEST_F(FileOwnershipTest, ASaveNeverRemovesOrReplacesAFileAnotherProgramPutAtThePath)
{
    struct Refused
    {
        ~Refused()
        {
            rename_flags::Refuse(false);
            rename_flags::RefuseLinks(false);
        }
    } refused;
    struct FileSystem
    {
        const char* name;
        bool bNoFlags;
        bool bNoLinks;
    };
    for (const FileSystem fileSystem :
         {FileSystem{"", false, false}, FileSystem{"Flagless", true, false},
          FileSystem{"Linkless", true, true}})
        for (const bool writeFails : {true, false})
        {
            SCOPED_TRACE(std::string(fileSystem.name) +
                         (writeFails ? " write fails" : " write goes through"));
            rename_flags::Refuse(fileSystem.bNoFlags);
            rename_flags::RefuseLinks(fileSystem.bNoLinks);
            const std::string name =
                std::string(fileSystem.name) + (writeFails ? "Contested" : "Raced") + ".tdb";
            const std::string path = File(name.c_str());
            const std::string theirs = File("Theirs.db");
            Sql(theirs, "CREATE TABLE \"Theirs\" (\"Name\" TEXT)");
            const std::string theirBytes = Bytes(theirs);
            AddTrace(Test(), name.c_str());
            m_files->m_before = [&] { fs::rename(theirs, path); };
            m_files->m_bFail = writeFails;
            const size_t shownBefore = m_messages.GetIds().size();
            const std::vector<std::string> before = FolderNames();
            SaveAs(path, false);
            m_files->m_bFail = false;
            EXPECT_EQ(ShownSince(shownBefore), std::vector<unsigned int>{4825u});
            const std::string told = m_messages.GetTexts().back().str();
            EXPECT_NE(told.find(path), std::string::npos) << told;
            EXPECT_EQ(told.find("/." + name + "-"), std::string::npos) << told;
            EXPECT_EQ(told.find(path), told.rfind(path)) << told;
            EXPECT_TRUE(Bytes(path) == theirBytes);
            EXPECT_TRUE(Test().IsDirty(true));
            std::vector<std::string> after = before;
            after.push_back(name);
            std::sort(after.begin(), after.end());
            after.erase(std::remove(after.begin(), after.end(), "Theirs.db"), after.end());
            EXPECT_EQ(FolderNames(), after);

            // With nothing in its way, the new name takes the test.
            const std::string fresh = File(("New" + name).c_str());
            SaveAs(fresh);
            EXPECT_EQ(ReadBack(fresh), ContentOf(Test()));
            EXPECT_EQ(IntegrityOf(fresh), "ok");
            EXPECT_FALSE(Test().IsDirty(true));
        }
}

// Where rename takes no flags, the new file is linked to its name and its
// build's name removed: when that removal fails, the save fails, naming the
// user's file, and leaves neither name; the next Save As goes through.
TEST_F(FileOwnershipTest, AFailedRemovalOfTheBuildsNameAfterTheLinkLeavesNoSecondName)
{
    struct Refused
    {
        ~Refused() { rename_flags::Refuse(false); }
    } refused;
    rename_flags::Refuse(true);
    const std::string path = File("Linked.tdb");
    AddTrace(Test(), "Linked");
    const std::vector<std::string> before = FolderNames();
    const size_t shownBefore = m_messages.GetIds().size();
    m_files->m_before = [] { rename_flags::FailNextHiddenUnlink(); };
    SaveAs(path, false);

    EXPECT_EQ(ShownSince(shownBefore), std::vector<unsigned int>{4825u});
    const std::string told = m_messages.GetTexts().back().str();
    EXPECT_NE(told.find(path), std::string::npos) << told;
    EXPECT_EQ(told.find("/.Linked.tdb-"), std::string::npos) << told;
    EXPECT_EQ(FolderNames(), before);
    EXPECT_TRUE(Test().IsDirty(true));

    SaveAs(path);
    EXPECT_EQ(ReadBack(path), ContentOf(Test()));
    std::vector<std::string> after = before;
    for (const char* name : {"Linked.tdb", "Linked.tdb.lck"})
        after.push_back(name);
    std::sort(after.begin(), after.end());
    EXPECT_EQ(FolderNames(), after);
}

// A rename that fails (another program removed the build right before it),
// onto a file and to a new name: the save fails with the rename's own
// reason, naming the user's file, never with the failure to take the build
// up again; the target as it was and nothing left beside it. The next Save
// As goes through.
TEST_F(FileOwnershipTest, AFailedRenameIsToldByItsOwnReason)
{
    struct Case
    {
        const char* name;
        bool bFileThere;
    };
    for (const Case& c : {Case{"OntoAFile", true}, Case{"ToANewName", false}})
    {
        SCOPED_TRACE(c.name);
        const std::string path = File((std::string(c.name) + ".tdb").c_str());
        AddTrace(Test(), c.name);
        if (c.bFileThere)
        {
            SaveAs(path);
            SaveAs(File("Mine.tdb"));
        }
        const std::string bytes = c.bFileThere ? Bytes(path) : std::string();
        const std::vector<std::string> before = FolderNames();
        Test().SetNotes(c.name);
        const size_t shownBefore = m_messages.GetIds().size();
        m_files->m_before = [] { rename_flags::RemoveAtNextRename(); };
        SaveAs(path, false);

        EXPECT_EQ(ShownSince(shownBefore), std::vector<unsigned int>{4825u});
        const std::string told = m_messages.GetTexts().back().str();
        EXPECT_NE(told.find("The test could not be saved to " + path), std::string::npos) << told;
        EXPECT_NE(told.find(std::strerror(ENOENT)), std::string::npos) << told;
        EXPECT_EQ(told.find("unable to open"), std::string::npos) << told;
        EXPECT_EQ(FolderNames(), before);
        EXPECT_TRUE(Bytes(path) == bytes);
        EXPECT_TRUE(Test().IsDirty(true));

        SaveAs(path);
        EXPECT_EQ(ReadBack(path), ContentOf(Test()));
    }
}

// Where rename takes no flags and links are refused, a save killed (a child
// process) right after it reserved the new name with a file of its own: the
// next Save As of that name takes the name without asking, says Done, and
// leaves nothing of the crash (neither the reservation nor the build it was
// made for). A user's own empty file of a name is still asked about.
TEST_F(FileOwnershipTest, ASaveAsTakesOverTheNameACrashLeftReservedWithoutAQuestion)
{
    struct Refused
    {
        ~Refused()
        {
            rename_flags::Refuse(false);
            rename_flags::RefuseLinks(false);
        }
    } refused;
    rename_flags::Refuse(true);
    rename_flags::RefuseLinks(true);
    const std::string path = File("Reserved.tdb");
    std::vector<std::string> names = FolderNames();
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0)
    {
        rename_flags::KillAtNextRename();
        CDB db(CDB::JOURNAL::ROLLBACK);
        db.Create(path.c_str(), true, CDB::CREATE::BESIDE);
        db.FinishCreate();
        ::_exit(1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    ASSERT_TRUE(fs::exists(path));
    const bool unasked = CMadeFile::bIsLeftReservation(path.c_str());

    AddTrace(Test(), "Reserved");
    const size_t shownBefore = m_messages.GetIds().size();
    SaveAs(path);

    EXPECT_TRUE(unasked);
    EXPECT_EQ(m_dialogs.m_asked.back().pReplacedUnasked, &CMadeFile::bIsLeftReservation);
    EXPECT_EQ(ShownSince(shownBefore), std::vector<unsigned int>{});
    EXPECT_EQ(Frame().statusBar()->currentMessage().toStdString(), "Done");
    EXPECT_EQ(ReadBack(path), ContentOf(Test()));
    EXPECT_EQ(IntegrityOf(path), "ok");
    for (const char* name : {"Reserved.tdb", "Reserved.tdb.lck"})
        names.push_back(name);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(FolderNames(), names);

    const std::string users = File("Users.tdb");
    std::ofstream(users).close();
    EXPECT_FALSE(m_dialogs.m_asked.back().pReplacedUnasked(users.c_str()));
}
} // namespace test_files

namespace test_files
{
// Another process's commit through the engine, or another program's write
// into the header, right after the save's own commit and before the save
// has ended: the next Save asks about the file, and No keeps its bytes.
TEST_F(FileOwnershipTest, AWriteRightAfterTheSaveCommitIsAskedAboutAtTheNextSave)
{
    struct Case
    {
        const char* name;
        std::function<void(const std::string& path)> write;
    };
    const Case cases[] = {
        {"Commit",
         [](const std::string& path) { SqlInAnotherProcess(path, "PRAGMA user_version=7"); }},
        {"HeaderWrite", [](const std::string& path) { WriteHeaderInAnotherProcess(path); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string path = File((std::string(c.name) + ".tdb").c_str());
        AddTrace(Test(), c.name);
        SaveAs(path);
        Test().SetNotes("saved");
        m_files->m_afterCommit = [&] { c.write(path); };
        Save();
        ExpectTheNextSaveAsksAndNoKeepsTheFile(path);
    }
}

// Another version of the same test (a copy that another run of the program
// opened and saved as often as this one saved its own, so of the same size
// and the same first page but for the mark of its last save) copied over the
// open file in place: the next Save asks about it, and No keeps its bytes.
TEST_F(FileOwnershipTest, AnotherVersionOfTheTestCopiedOverTheOpenFileIsAskedAbout)
{
    const std::string path = File("Mine.tdb");
    const std::string theirs = File("Theirs.tdb");
    AddTrace(Test(), "Shared");
    SaveAs(path);
    fs::copy_file(path, theirs);
    Test().SetNotes("mine");
    Save();
    {
        CFileOwnership dbOwn;
        CDB db(CDB::JOURNAL::ROLLBACK);
        db.Open(theirs);
        db.WatchOutsideChanges(dbOwn);
        CSession test(false);
        test.SetInMemory(false);
        test.SetOID(db.GetRootOID());
        test.Restore(&db, true, false);
        test.SetNotes("ours");
        test.SetModifiedDateTime(Test().GetModifiedDateTime());
        CTestFile::WriteTest(test, db);
        db.Close();
    }
    ASSERT_EQ(fs::file_size(path), fs::file_size(theirs));
    WriteOverInPlace(theirs, path);
    ExpectTheNextSaveAsksAndNoKeepsTheFile(path);
    EXPECT_EQ(ReadBack(path).notes, "ours");
}

// Another file renamed over the saved test (a sync tool putting its copy in
// place): closing asks, though nothing was changed since the save (what was
// saved lives only in the file the program still has open), and the next
// Save asks about the file at the path.
TEST_F(FileOwnershipTest, AFileRenamedOverTheSavedTestIsAskedAboutAtClosingAndAtTheNextSave)
{
    const std::string path = File("Mine.tdb");
    const std::string theirs = File("Theirs.db");
    AddTrace(Test(), "Mine");
    SaveAs(path);
    ASSERT_FALSE(Test().IsDirty(true));
    Sql(theirs, "CREATE TABLE \"Theirs\" (\"Name\" TEXT)");
    fs::rename(theirs, path);
    ExpectClosingAndTheNextSaveAskAbout(path);
}

// An unchanged test whose file was then removed, moved, replaced or written
// over by another program: closing and Open ask a question of their own
// that says what happened to the file, naming it (not "Test data has been
// modified"); Yes saves as Save does, No goes on without saving and leaves
// the path as it is, Cancel stays. A file as saved asks nothing. The last
// case closes the window.
TEST_F(FileOwnershipTest, LeavingAnUnchangedTestWhoseFileChangedAsksWhatHappened)
{
    const auto removed = [](const std::string& path) { fs::remove(path); };
    const auto moved = [this](const std::string& path) { fs::rename(path, File("Moved.tdb")); };
    const auto replaced = [this](const std::string& path)
    {
        Sql(File("Theirs.db"), "CREATE TABLE \"Theirs\" (\"Name\" TEXT)");
        fs::rename(File("Theirs.db"), path);
    };
    const auto writtenOver = [](const std::string& path)
    { SqlInAnotherProcess(path, "CREATE TABLE \"Theirs\" (\"Name\" TEXT)"); };
    struct Case
    {
        const char* name;
        std::function<void(const std::string& path)> change; // null: none
        bool bClose;                                         // else Open
        std::vector<int> answers;
        std::vector<unsigned int> told;
        bool bGoesOn; // the window closes, or Open asks for the file to open
        bool bSaved;  // the path holds the test afterwards
    };
    const Case cases[] = {
        {"as saved", nullptr, false, {}, {}, true, true},
        {"removed, Cancel", removed, true, {IDCANCEL}, {11253u}, false, false},
        {"moved, Yes", moved, false, {IDYES}, {11253u, 11240u}, true, true},
        {"replaced, Yes and No to replacing it",
         replaced,
         true,
         {IDYES, IDNO},
         {11254u, 11241u, 11242u},
         false,
         false},
        {"written over, Yes and Yes to replacing it",
         writtenOver,
         false,
         {IDYES, IDYES},
         {11254u, 11241u},
         true,
         true},
        {"removed, No", removed, false, {IDNO}, {11253u}, true, false},
        {"written over, No at closing", writtenOver, true, {IDNO}, {11254u}, true, false},
    };
    int n = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string path = File(("Left" + std::to_string(++n) + ".tdb").c_str());
        AddTrace(Test(), c.name);
        SaveAs(path);
        ASSERT_FALSE(Frame().bIsTestModified());
        if (c.change)
            c.change(path);
        const std::string after = Bytes(path);
        const size_t shownBefore = m_messages.GetIds().size();
        const size_t askedBefore = m_dialogs.m_asked.size();
        for (int answer : c.answers)
            m_messages.AnswerBox(answer);
        bool wentOn = false;
        if (c.bClose)
            wentOn = Frame().close();
        else
        {
            m_dialogs.m_files.clear(); // the file to open: Cancel
            Frame().OnCommand(CTestFileCommands::ID_TEST_OPEN);
            wentOn = m_dialogs.m_asked.size() > askedBefore;
        }

        EXPECT_EQ(ShownSince(shownBefore), c.told);
        if (!c.told.empty())
        {
            const std::string question = m_messages.GetTexts()[shownBefore].str();
            EXPECT_NE(question.find(path), std::string::npos) << question;
        }
        EXPECT_EQ(wentOn, c.bGoesOn);
        if (c.bSaved)
        {
            EXPECT_EQ(ReadBack(path), ContentOf(Test()));
            EXPECT_FALSE(Frame().bIsTestModified());
        }
        else
        {
            // The path as the other program left it; the test still to save.
            EXPECT_TRUE(Bytes(path) == after);
            EXPECT_TRUE(Frame().bIsTestModified());
        }
    }
}

// A Save while another program holds a read of the test file waits for it
// with the window drawing and the wait shown; stopped, it says once that the
// other program kept the file, leaves the file as saved before and the test
// modified, and the next Save after the reader has gone writes it. A change
// larger than the engine's cache waits the same way (the engine keeps it in
// memory while the reader holds the file, rather than writing it early).
TEST_F(FileOwnershipTest, ASaveBesideAHeldReadWaitsWithTheWindowDrawing)
{
    for (const bool large : {false, true})
    {
        SCOPED_TRACE(large);
        const std::string path = File(large ? "HeldLarge.tdb" : "Held.tdb");
        AddTrace(Test(), large ? "HeldLarge" : "Held");
        SaveAs(path);
        const Content saved = ContentOf(Test());
        Frame().show();
        QCoreApplication::processEvents();

        HeldRead reader(path);
        Test().SetNotes("edited");
        if (large)
        {
            for (const char* name : {"Large 1", "Large 2", "Large 3", "Large 4"})
                AddSweptTrace(Test(), name, 40000);
            // A small cache, so that the engine would write the change into
            // the file before its commit.
            ASSERT_EQ(sqlite3_exec(m_app.m_pTestFile->GetDB().GetConnection(),
                                   "PRAGMA cache_size=16", nullptr, nullptr, nullptr),
                      SQLITE_OK);
        }
        PaintCounter paints;
        Frame().installEventFilter(&paints);
        bool shown = false;
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout,
                         [&]
                         {
                             Frame().update();
                             for (QWidget* w : QApplication::topLevelWidgets())
                                 if (auto* wait = qobject_cast<QProgressDialog*>(w);
                                     wait && wait->objectName() == "ReaderWait" &&
                                     wait->isVisible())
                                 {
                                     shown = true;
                                     // Stopped once the window has drawn during the wait.
                                     if (paints.m_nPaints > 0)
                                         wait->cancel();
                                 }
                         });
        tick.start(10);
        const size_t shownBefore = m_messages.GetIds().size();
        Save(false);
        tick.stop();
        Frame().removeEventFilter(&paints);
        EXPECT_TRUE(shown);
        EXPECT_GT(paints.m_nPaints, 0);
        EXPECT_EQ(ShownSince(shownBefore), std::vector<unsigned int>{11251u});
        EXPECT_TRUE(Test().IsDirty(true));
        EXPECT_EQ(ReadBackCopy(path, File("Copy.tdb")), saved);

        reader.Release();
        Save();
        EXPECT_EQ(ShownSince(shownBefore).size(), 1u);
        EXPECT_EQ(ReadBackCopy(path, File("Copy.tdb")), ContentOf(Test()));
    }
}

// An older test kept in a log, opened and saved while another program holds
// a read of it: the save is not Done while the file alone lacks it (said
// once, the test stays modified); once the reader has gone, the next Save
// leaves the file alone as the test.
TEST_F(FileOwnershipTest, AnOldLogTestHeldByAReaderIsSavedOnlyWhenTheFileHoldsIt)
{
    const std::string path = File("Logged.tdb");
    AddTrace(Test(), "Logged");
    SaveAs(path);
    SaveAs(File("Elsewhere.tdb"));
    Sql(path, "PRAGMA journal_mode=WAL");

    HeldRead reader(path);
    ASSERT_NE(m_app.OpenTestFile(path), nullptr);
    Frame().SetTestFilePath(path);
    Test().SetNotes("edited beside a reader");
    const size_t shownBefore = m_messages.GetIds().size();
    Save(false);
    EXPECT_EQ(ShownSince(shownBefore), std::vector<unsigned int>{11249u});
    EXPECT_TRUE(Test().IsDirty(true));

    reader.Release();
    Save();
    EXPECT_EQ(ShownSince(shownBefore).size(), 1u);
    EXPECT_FALSE(Test().IsDirty(true));
    EXPECT_EQ(ReadBackCopy(path, File("Copy.tdb")), ContentOf(Test()));
    EXPECT_FALSE(fs::exists(path + "-wal"));
}
} // namespace test_files
