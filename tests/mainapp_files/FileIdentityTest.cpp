// The test file knows what its file is from the save that placed it to every
// later save, through the window's commands: a file put at the name between
// the rename and the reconnect, a connection the engine could open only for
// reading, a reopen that fails once, the own file moved away and back, a
// journal of the program's own that another program rolled back, a link
// re-pointed or left dangling, and a test in a folder the user may only
// read.

#include "FilesFixture.h"
#include "SyncFailure.h"
#include "TestFileSupport.h"

#include "lexicon/Lexicon.h"
#include "mainapp/MainAppTexts.h"
#include "testsupport/OrdinaryUser.h"

#include <QStatusBar>

#include <sqlite3.h>
#include <sys/stat.h>

#include <cerrno>
#include <fstream>
#include <string>
#include <vector>

namespace test_files
{
namespace fs = std::filesystem;

namespace
{
// The engine's own opens of one file fail while asked to: every open
// (FAIL_ALL), or the next read-write one alone, which the engine then makes
// again for reading only (FAIL_WRITE_ONCE), as for a file the user may not
// write at that moment.
class FailingOpens
{
public:
    enum MODE
    {
        NONE,
        FAIL_WRITE_ONCE,
        FAIL_ALL,
    };
    FailingOpens()
    {
        s_vfs = sqlite3_vfs_find("unix");
        s_real = reinterpret_cast<OpenCall>(s_vfs->xGetSystemCall(s_vfs, "open"));
        s_vfs->xSetSystemCall(s_vfs, "open", reinterpret_cast<sqlite3_syscall_ptr>(&Open));
    }
    ~FailingOpens()
    {
        s_mode = NONE;
        s_vfs->xSetSystemCall(s_vfs, "open", nullptr);
    }
    FailingOpens(const FailingOpens&) = delete;
    FailingOpens& operator=(const FailingOpens&) = delete;
    static void Set(const std::string& path, MODE mode)
    {
        s_path = path;
        s_mode = mode;
    }

private:
    using OpenCall = int (*)(const char*, int, int);
    static int Open(const char* path, int flags, int mode)
    {
        if (s_mode != NONE && s_path == path &&
            (s_mode == FAIL_ALL || (flags & O_ACCMODE) == O_RDWR))
        {
            if (s_mode == FAIL_WRITE_ONCE)
                s_mode = NONE;
            errno = EACCES;
            return -1;
        }
        return s_real(path, flags, mode);
    }
    static inline sqlite3_vfs* s_vfs = nullptr;
    static inline OpenCall s_real = nullptr;
    static inline std::string s_path;
    static inline MODE s_mode = NONE;
};

} // namespace

class FileIdentityTest : public CommandsFixture
{
protected:
    void Save(bool bExpected = true) { ASSERT_EQ(m_files->SaveTestFile(false), bExpected); }
    std::string Status() { return Frame().statusBar()->currentMessage().toStdString(); }
    std::string Done() { return LexLoadString(mainapp_texts::IDS_DONE).str(); }
    std::string LastText()
    {
        const auto texts = m_messages.GetTexts();
        return texts.empty() ? std::string() : texts.back().str();
    }
    // The file at path as the file system knows it: a save in place keeps
    // it.
    static ino_t Inode(const std::string& path)
    {
        struct stat st
        {
        };
        EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
        return st.st_ino;
    }
    // A Save that asks nothing, is Done and writes into the file at path in
    // place: the file then reads back as the test.
    void ExpectSavedInPlace(const std::string& path)
    {
        const ino_t inode = Inode(path);
        Test().SetNotes("saved in place");
        const size_t shownBefore = m_messages.GetIds().size();
        Save();
        EXPECT_EQ(ShownSince(shownBefore), std::vector<unsigned int>{});
        EXPECT_EQ(Status(), Done());
        EXPECT_EQ(Inode(path), inode);
        EXPECT_EQ(ReadBack(path), ContentOf(Test()));
    }
};

// Another program renames its file onto the name right after the Save As
// put the test there, before the test's file is opened again: the Save As
// says that the file could not be opened again, and the colleague's file is
// asked about at closing and at the next Save, whose No keeps its bytes.
TEST_F(FileIdentityTest, AFileRenamedOntoTheNameBeforeTheReconnectIsAskedAbout)
{
    const std::string colleague = File("Colleague.tdb");
    const std::string theirs = File("Theirs.tdb");
    const std::string file = File("Lab.tdb");
    Test().SetNotes("the colleague's");
    SaveAs(colleague);
    fs::copy_file(colleague, theirs);
    Test().SetNotes("mine");
    sync_failure::BeforeSyncOf(m_folder.Path().string(), [&] { fs::rename(theirs, file); });
    const size_t shownBefore = m_messages.GetIds().size();
    SaveAs(file);
    sync_failure::BeforeSyncOf("", nullptr);
    EXPECT_EQ(ShownSince(shownBefore), std::vector<unsigned int>{11255u});
    EXPECT_NE(LastText().find("could not be opened again"), std::string::npos) << LastText();
    ExpectClosingAndTheNextSaveAskAbout(file);
    EXPECT_EQ(ReadBack(file).notes, "the colleague's");
}

// The engine could open the file the Save As put in place only for reading
// (its read-write open refused once): the Save As says so after Done, and
// the next Save opens the file again for writing and writes it in place,
// asking nothing.
TEST_F(FileIdentityTest, AReadOnlyConnectionAtTheReconnectIsToldAndTheNextSaveWrites)
{
    const std::string file = File("Lab.tdb");
    FailingOpens opens;
    sync_failure::BeforeSyncOf(m_folder.Path().string(),
                               [&] { FailingOpens::Set(file, FailingOpens::FAIL_WRITE_ONCE); });
    const size_t shownBefore = m_messages.GetIds().size();
    SaveAs(file);
    sync_failure::BeforeSyncOf("", nullptr);
    EXPECT_EQ(ShownSince(shownBefore), std::vector<unsigned int>{11255u});
    EXPECT_NE(LastText().find("could not be opened again"), std::string::npos) << LastText();
    EXPECT_NE(LastText().find("reading only"), std::string::npos) << LastText();
    ExpectSavedInPlace(file);
}

// After a reconnect that failed (the file moved away in that moment and
// moved back), a Save whose opening of the file fails once says so and
// keeps the test modified; the test still knows its file: the next Save
// asks nothing and writes it in place.
TEST_F(FileIdentityTest, OneMoreFailedOpenAfterAFailedReconnectKeepsTheFile)
{
    const std::string file = File("Lab.tdb");
    const std::string moved = File("Moved.tdb");
    sync_failure::BeforeSyncOf(m_folder.Path().string(), [&] { fs::rename(file, moved); });
    size_t shownBefore = m_messages.GetIds().size();
    SaveAs(file);
    sync_failure::BeforeSyncOf("", nullptr);
    ASSERT_EQ(ShownSince(shownBefore), std::vector<unsigned int>{11255u});
    fs::rename(moved, file);

    FailingOpens opens;
    FailingOpens::Set(file, FailingOpens::FAIL_ALL);
    Test().SetNotes("not opened");
    shownBefore = m_messages.GetIds().size();
    Save(false);
    FailingOpens::Set(file, FailingOpens::NONE);
    const std::vector<unsigned int> told = ShownSince(shownBefore);
    EXPECT_EQ(std::count(told.begin(), told.end(), 11241u), 0);
    EXPECT_TRUE(Test().IsDirty(true));
    ExpectSavedInPlace(file);
}

// After a reconnect that failed (the file moved away in that moment and
// moved back), another program writes into the file in place: closing asks
// about it, and so does the next Save, whose No keeps its bytes.
TEST_F(FileIdentityTest, AWriteInPlaceWhileTheFileIsClosedIsAskedAboutAtClosing)
{
    const std::string file = File("Lab.tdb");
    const std::string moved = File("Moved.tdb");
    sync_failure::BeforeSyncOf(m_folder.Path().string(), [&] { fs::rename(file, moved); });
    const size_t shownBefore = m_messages.GetIds().size();
    SaveAs(file);
    sync_failure::BeforeSyncOf("", nullptr);
    ASSERT_EQ(ShownSince(shownBefore), std::vector<unsigned int>{11255u});
    fs::rename(moved, file);
    WriteHeaderInAnotherProcess(file);
    ExpectClosingAndTheNextSaveAskAbout(file);
}

// The test's own file moved away (closing then says it is gone) and moved
// back: it is the file last saved, and the next Save asks nothing.
TEST_F(FileIdentityTest, TheOwnFileMovedAwayAndBackIsTheTestsFile)
{
    const std::string file = File("Lab.tdb");
    const std::string moved = File("Moved.tdb");
    SaveAs(file);
    fs::rename(file, moved);
    const size_t shownBefore = m_messages.GetIds().size();
    m_messages.AnswerBox(IDCANCEL);
    EXPECT_FALSE(Frame().close());
    EXPECT_EQ(ShownSince(shownBefore), std::vector<unsigned int>{11253u});
    fs::rename(moved, file);
    ExpectSavedInPlace(file);
}

// A save whose journal its folder kept (the folder marked append-only as
// the journal was made, the mark lifted later), then another program opens
// the file, rolling that journal back, and commits to it: the next Save,
// long enough to write pages into the file before its commit, asks about
// the file, and No keeps that program's bytes.
TEST_F(FileIdentityTest, ALeftJournalRolledBackByAnotherProgramIsAskedAboutAtALongSave)
{
    const fs::path folder = File("marked");
    const std::string file = (folder / "Lab.tdb").string();
    fs::create_directories(folder);
    SaveAs(file);
    if (!bChattr("+a", folder.string()) || !bChattr("-a", folder.string()))
        GTEST_SKIP() << "the folder cannot be marked here";
    Test().SetNotes("left");
    sync_failure::BeforeSyncOf(file + "-journal",
                               [&] { EXPECT_TRUE(bChattr("+a", folder.string())); });
    size_t shownBefore = m_messages.GetIds().size();
    Save(false);
    sync_failure::BeforeSyncOf("", nullptr);
    ASSERT_TRUE(bChattr("-a", folder.string()));
    ASSERT_EQ(ShownSince(shownBefore), std::vector<unsigned int>{4825u});
    ASSERT_TRUE(fs::exists(file + "-journal"));

    SqlInAnotherProcess(file, "CREATE TABLE \"Theirs\" (\"Value\" INTEGER)");
    const std::string theirs = Bytes(file);
    AddSweptTrace(Test(), "Long", 400000);
    shownBefore = m_messages.GetIds().size();
    m_messages.AnswerBox(IDNO);
    Save(false);
    EXPECT_EQ(ShownSince(shownBefore), (std::vector<unsigned int>{11241u, 11242u}));
    EXPECT_TRUE(Bytes(file) == theirs);
}

// A test opened through a link that is then pointed at another file: Save
// As onto the open file's own name is a save of the test's own file
// (replacing it, Done); the file the link names now is left as it was.
TEST_F(FileIdentityTest, SaveAsOntoTheOpenFileThroughARepointedLinkIsTheTestsOwnFile)
{
    const std::string real = File("Real.tdb");
    const std::string other = File("Other.tdb");
    const std::string link = File("Link.tdb");
    Test().SetNotes("other");
    SaveAs(other);
    Test().SetNotes("real");
    SaveAs(real);
    fs::create_symlink(real, link);
    m_dialogs.m_files = {link};
    m_files->OnTestOpen();
    ASSERT_EQ(Frame().sGetTestFilePath().str(), link);
    fs::remove(link);
    fs::create_symlink(other, link);
    const std::string others = Bytes(other);

    Test().SetNotes("saved as");
    const size_t shownBefore = m_messages.GetIds().size();
    SaveAs(real);
    EXPECT_EQ(ShownSince(shownBefore), std::vector<unsigned int>{});
    EXPECT_EQ(Status(), Done());
    EXPECT_EQ(ReadBack(real), ContentOf(Test()));
    EXPECT_TRUE(Bytes(other) == others);
}

// A test opened through a link whose file was then moved away: the Save
// says that the file is written anew, and writes it where the link points,
// the link kept.
TEST_F(FileIdentityTest, ADanglingLinksSaveWritesTheLinksTarget)
{
    const fs::path real = File("real");
    const fs::path links = File("links");
    fs::create_directories(real);
    fs::create_directories(links);
    const std::string file = (real / "Lab.tdb").string();
    const std::string link = (links / "Lab.tdb").string();
    SaveAs(file);
    fs::create_symlink(file, link);
    m_dialogs.m_files = {link};
    m_files->OnTestOpen();
    ASSERT_EQ(Frame().sGetTestFilePath().str(), link);
    fs::rename(file, File("Moved.tdb"));

    Test().SetNotes("anew");
    const size_t shownBefore = m_messages.GetIds().size();
    Save();
    EXPECT_EQ(ShownSince(shownBefore), std::vector<unsigned int>{11240u});
    EXPECT_EQ(Status(), Done());
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(ReadBack(file), ContentOf(Test()));
    ExpectSavedInPlace(link);
}

// A colleague's test in a folder of mode 555, opened by an ordinary user:
// it opens and shows whole without a lock file beside it; its Save is
// refused before anything is written, naming the folder; Save As into a
// folder the user may write goes through.
TEST_F(FileIdentityTest, ATestInAFolderTheUserMayOnlyReadOpensAndIsSavedElsewhere)
{
    const fs::path archive = File("archive");
    const fs::path mine = File("mine");
    fs::create_directories(archive);
    fs::create_directories(mine);
    const std::string file = (archive / "Lab.tdb").string();
    AddTrace(Test(), "Archived");
    Test().SetNotes("archived");
    SaveAs(file);
    const Content archived = ContentOf(Test());
    SaveAs((mine / "Before.tdb").string());
    fs::remove(file + ".lck");
    if (!OrdinaryUser::bGive(archive) || !OrdinaryUser::bGive(mine) ||
        ::chmod(archive.c_str(), 0555) != 0)
        GTEST_SKIP() << "no ordinary user here";
    const std::string saved = Bytes(file);
    {
        OrdinaryUser user;
        if (!user.bActive())
            GTEST_SKIP() << "no ordinary user here";
        size_t shownBefore = m_messages.GetIds().size();
        m_dialogs.m_files = {file};
        m_files->OnTestOpen();
        EXPECT_EQ(ShownSince(shownBefore), std::vector<unsigned int>{});
        EXPECT_EQ(Frame().sGetTestFilePath().str(), file);
        EXPECT_EQ(ContentOf(Test()), archived);
        EXPECT_FALSE(fs::exists(file + ".lck"));

        Test().SetNotes("changed");
        shownBefore = m_messages.GetIds().size();
        Save(false);
        EXPECT_EQ(ShownSince(shownBefore), std::vector<unsigned int>{4825u});
        EXPECT_NE(LastText().find("the folder " + archive.string() + " cannot take the journal"),
                  std::string::npos)
            << LastText();
        EXPECT_TRUE(Test().IsDirty(true));

        shownBefore = m_messages.GetIds().size();
        SaveAs((mine / "Lab.tdb").string());
        EXPECT_EQ(ShownSince(shownBefore), std::vector<unsigned int>{});
        EXPECT_EQ(Status(), Done());
    }
    ::chmod(archive.c_str(), 0755);
    EXPECT_TRUE(Bytes(file) == saved);
    EXPECT_EQ(ReadBack((mine / "Lab.tdb").string()), ContentOf(Test()));
}
} // namespace test_files
