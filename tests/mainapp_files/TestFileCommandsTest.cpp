// The test file commands: the save (whole into a new file put in place of
// the target, or in place), failures that leave both files and the test as
// they were, opening, Import Traces and Save Setup.

#include "FilesFixture.h"
#include "TestFileSupport.h"

#include "devices/MeasurementResources.h"
#include "lexicon/Lexicon.h"
#include "mainapp/ShellDialogs.h"
#include "mainapp/TestFileCommands.h"
#include "ordovan/CompositeTrace.h"
#include "ordovan/TestSetup.h"
#include "persist/EMCException.h"
#include "persist/OID.h"
#include "persist/RecordLock.h"
#include "testsupport/ChildProcess.h"
#include "testsupport/NonRegularFiles.h"
#include "toolwell/UserMessages.h"
#include "vistal/DefaultTrees.h"
#include "vistal/ui/common/FileDialog.h"
#include "vistal/ui/setup/SetupChooser.h"

#include <QStatusBar>

#include <chrono>
#include <functional>
#include <memory>
#include <sqlite3.h>
#include <sys/stat.h>

namespace test_files
{
namespace
{
// True when another program opening the file would be told it is in use
// (its locking restore finds the test's root held), as another instance of
// this program opens it.
bool bHeldElsewhere(const std::string& path)
{
    CDB db(CDB::JOURNAL::ROLLBACK);
    db.Open(path);
    CSession test(false);
    test.SetInMemory(false);
    test.SetOID(db.GetRootOID());
    test.Restore(&db, true, false);
    const bool held = !test.IsLocked(&db);
    db.Close();
    return held;
}

// A test file of the default test with traces of these names.
void WriteTraces(const std::string& path, const std::vector<const char*>& names)
{
    std::unique_ptr<CSession> test(pCreateDefaultTestSetup());
    for (const char* name : names)
        AddTrace(*test, name);
    CDB db;
    db.Create(path, true);
    test->Save(&db, true, true);
    db.SetRootOID(test->GetOID());
    db.Close();
}

ino_t Inode(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// The engine's own check of the file, "ok" when it finds nothing wrong.
std::string IntegrityCheck(const std::string& path)
{
    sqlite3* db = nullptr;
    std::string result = "not opened";
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK)
    {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr);
        result = st && sqlite3_step(st) == SQLITE_ROW
                     ? reinterpret_cast<const char*>(sqlite3_column_text(st, 0))
                     : sqlite3_errmsg(db);
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return result;
}

std::vector<std::string> TraceNames(CSession& test)
{
    return ContentOf(test).traces;
}

bool bContains(const std::vector<std::string>& names, const std::string& name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Answers the setup chooser from the test and records the folder names.
class ScriptedChooser : public ISetupChooser
{
public:
    ScriptedChooser() { setup_chooser::Install(this); }
    ~ScriptedChooser() override { setup_chooser::Install(nullptr); }
    CTestSetup* pShowNew(CTreeNode*, CString&) override { return nullptr; }
    CTestSetup* pShowSave(CTreeNode*, CString&) override { return m_pSetup; }
    void ShowManage(CTreeNode*, CString&) override { ++m_nManaged; }
    CTestSetup* m_pSetup = nullptr;
    int m_nManaged = 0;
};

class TestFileCommandsTest : public CommandsFixture
{
protected:
    void SetUp() override
    {
        CommandsFixture::SetUp();
        Test().SetSetupName("Setup A");
    }
    std::string Caption() { return Frame().windowTitle().toStdString(); }
};
} // namespace

TEST_F(TestFileCommandsTest, FirstSaveAsksForAFileTheSecondNotAndSaveAsNumbersOn)
{
    m_dialogs.m_files = {File("A.tdb")};
    ASSERT_TRUE(m_files->SaveTestFile(false));
    Test().SetNotes("second");
    ASSERT_TRUE(m_files->SaveTestFile(false));

    ASSERT_EQ(m_dialogs.m_asked.size(), 1u);
    const FILE_DIALOG& asked = m_dialogs.m_asked[0];
    EXPECT_FALSE(asked.bOpen);
    EXPECT_EQ(asked.sDefExt, "tdb");
    EXPECT_EQ(asked.sFilter, "Test Files (*.tdb)|*.tdb||");
    EXPECT_EQ(asked.nFlags, CFileDialog::OFN_HIDEREADONLY | CFileDialog::OFN_OVERWRITEPROMPT);
    EXPECT_EQ(asked.sInitialFolder, m_app.m_options.m_sTestFilesDirectory);
    EXPECT_EQ(ReadBack(File("A.tdb")).notes, "second");
    EXPECT_FALSE(Test().IsDirty(true));
    EXPECT_FALSE(Test().bSavingTest());
    EXPECT_EQ(Frame().sGetTestFilePath(), File("A.tdb"));
    EXPECT_TRUE(bHeldElsewhere(File("A.tdb")));

    CDB first;
    first.Open(File("A.tdb"));
    first.SetLastOID();
    const std::int64_t lastOfA = first.nGetRememberedLastOID();
    first.Close();
    SaveAs(File("B.tdb"));
    CDB second;
    second.Open(File("B.tdb"));
    EXPECT_GT(COID::nCounterOf(second.GetRootOID().GetValue()), lastOfA);
    second.Close();
    EXPECT_FALSE(bHeldElsewhere(File("A.tdb")));
    EXPECT_TRUE(bHeldElsewhere(File("B.tdb")));
}

TEST_F(TestFileCommandsTest, SaveAsOntoTheOpenFileReplacesItAndCaptionsIt)
{
    AddTrace(Test(), "Peak");
    SaveAs(File("Run1.tdb"));
    EXPECT_EQ(Caption(), "Z3107K - Run1.tdb [Test Setup: Setup A]");

    Test().SetNotes("replaced");
    SaveAs(File("Run1.tdb"));
    EXPECT_EQ(ReadBack(File("Run1.tdb")), ContentOf(Test()));
    EXPECT_EQ(ReadBack(File("Run1.tdb")).notes, "replaced");
    EXPECT_TRUE(bHeldElsewhere(File("Run1.tdb")));
    EXPECT_EQ(FolderNames(), (std::vector<std::string>{"Resources.rdb", "Resources.rdb.lck",
                                                       "Run1.tdb", "Run1.tdb.lck"}));
}

// A Save As over an existing file that fails, by another user holding the
// target or by a failing write: false and reported, the target's bytes and
// the folder as they were, the test modified with its file, name and lock;
// the next save writes the whole test.
TEST_F(TestFileCommandsTest, FailedSaveAsOverAFileKeepsFilesAndTest)
{
    struct Case
    {
        const char* prefix;
        bool bHoldTarget;
        bool bFailWrite;
    };
    for (const Case& c : {Case{"held", true, false}, Case{"failing", false, true}})
    {
        SCOPED_TRACE(c.prefix);
        const std::string current = File((std::string(c.prefix) + "Current.tdb").c_str());
        const std::string target = File((std::string(c.prefix) + "Target.tdb").c_str());
        AddTrace(Test(), c.prefix);
        SaveAs(target);
        SaveAs(current);
        const std::string targetBytes = Bytes(target);
        const std::vector<std::string> folder = FolderNames();
        // Another instance of the program, which keeps test files in the
        // rollback journal.
        CDB holder(CDB::JOURNAL::ROLLBACK);
        if (c.bHoldTarget)
            holder.Open(target);

        Test().SetNotes(c.prefix);
        m_files->m_bFail = c.bFailWrite;
        SaveAs(target, false);
        m_files->m_bFail = false;
        holder.Close();

        EXPECT_EQ(Bytes(target), targetBytes);
        EXPECT_EQ(FolderNames(), folder);
        ASSERT_FALSE(m_messages.GetIds().empty());
        EXPECT_EQ(m_messages.GetIds().back(), 4825u);
        EXPECT_TRUE(Test().IsDirty(true));
        EXPECT_FALSE(Test().bSavingTest());
        EXPECT_EQ(Frame().sGetTestFilePath(), current);
        EXPECT_EQ(Test().sGetTestName(), current);
        EXPECT_TRUE(bHeldElsewhere(current));

        // The next plain save writes the whole test into its own file, and
        // the next Save As the target.
        ASSERT_TRUE(m_files->SaveTestFile(false));
        EXPECT_EQ(ReadBack(current), ContentOf(Test()));
        SaveAs(target);
        EXPECT_EQ(ReadBack(target), ContentOf(Test()));
        EXPECT_TRUE(bHeldElsewhere(target));
    }
}

// A save to a new file that fails, first Save of a new test, Save As to a
// new name or onto a file that had no lock file: no file of its own is left
// behind (neither the database nor its lock file), and the test stays
// modified.
TEST_F(TestFileCommandsTest, AFailedSaveToANewFileLeavesNoFileBehind)
{
    const std::vector<std::string> folder = FolderNames();
    m_files->m_bFail = true;
    SaveAs(File("First.tdb"), false);
    EXPECT_EQ(FolderNames(), folder);
    EXPECT_TRUE(Test().IsDirty(true));

    m_files->m_bFail = false;
    SaveAs(File("Saved.tdb"));
    const std::vector<std::string> saved = FolderNames();
    Test().SetNotes("failing");
    m_files->m_bFail = true;
    SaveAs(File("Other.tdb"), false);
    EXPECT_EQ(FolderNames(), saved);
    EXPECT_TRUE(Test().IsDirty(true));

    // Onto a file with no lock file beside it (a copy of a test): the lock
    // file the save made for that name goes with it.
    std::filesystem::copy_file(File("Saved.tdb"), File("Copy.tdb"));
    const std::vector<std::string> copied = FolderNames();
    SaveAs(File("Copy.tdb"), false);
    EXPECT_EQ(FolderNames(), copied);
    EXPECT_TRUE(Test().IsDirty(true));
    m_files->m_bFail = false;
}

// A plain Save after the open file's name was taken away (removed with its
// logs, moved away, or replaced by another test file): the user is told,
// naming the path (asked, for another file at the path, and answers Yes),
// and the whole test goes to the path anew. Once another
// test is open nothing holds the path any more (no lock of the old file
// stays), and the test opened again from the path holds the edit.
TEST_F(TestFileCommandsTest, SaveOverALostFileWritesTheWholeTestToItsPathAnew)
{
    namespace fs = std::filesystem;
    const auto removeWithLogs = [](const std::string& path)
    {
        for (const char* suffix : {"", "-wal", "-shm"})
            fs::remove(path + suffix);
    };
    struct Case
    {
        const char* name;
        std::function<void(const std::string& path)> lose;
        unsigned int nMessage;
    };
    const Case cases[] = {
        {"removed", removeWithLogs, 11240},
        {"moved", [&](const std::string& path) { fs::rename(path, File("Moved.tdb")); }, 11240},
        {"replaced",
         [&](const std::string& path)
         {
             WriteTraces(File("Other.tdb"), {"Other"});
             fs::rename(File("Other.tdb"), path);
         },
         11241},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string path = File((std::string(c.name) + ".tdb").c_str());
        AddTrace(Test(), c.name);
        SaveAs(path);
        c.lose(path);
        const size_t shownBefore = m_messages.GetIds().size();

        Test().SetNotes(c.name);
        m_messages.AnswerBox(IDYES);
        ASSERT_TRUE(m_files->SaveTestFile(false));
        const std::vector<unsigned int> ids = m_messages.GetIds();
        ASSERT_EQ(ids.size(), shownBefore + 1);
        EXPECT_EQ(ids.back(), c.nMessage);
        EXPECT_NE(m_messages.GetTexts().back().str().find(path), std::string::npos);
        EXPECT_EQ(ReadBack(path), ContentOf(Test()));
        EXPECT_TRUE(bHeldElsewhere(path));
        EXPECT_FALSE(Test().IsDirty(true));

        WriteTraces(File("Next.tdb"), {});
        ASSERT_NE(m_app.OpenTestFile(File("Next.tdb")), nullptr);
        EXPECT_FALSE(CRecordLockFile::bIsOpenElsewhere(path));
        ASSERT_NE(m_app.OpenTestFile(path), nullptr);
        EXPECT_EQ(Test().sGetNotes(), c.name);
        EXPECT_TRUE(bContains(TraceNames(Test()), c.name));
        Frame().SetTestFilePath(path);
    }
}

// A plain Save after another file took the open file's place: the user is
// asked before it is replaced; No leaves that file byte-identical, says so,
// and keeps the test modified under its path. A later Save asks again.
TEST_F(TestFileCommandsTest, SaveOverAReplacedFileAsksAndNoKeepsThatFile)
{
    namespace fs = std::filesystem;
    const std::string path = File("Replaced.tdb");
    AddTrace(Test(), "Mine");
    SaveAs(path);
    WriteTraces(File("Other.tdb"), {"Other"});
    fs::rename(File("Other.tdb"), path);
    const std::string otherBytes = Bytes(path);
    const std::vector<std::string> folder = FolderNames();

    Test().SetNotes("kept");
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        SCOPED_TRACE(attempt);
        const size_t shownBefore = m_messages.GetIds().size();
        m_messages.AnswerBox(IDNO);
        EXPECT_FALSE(m_files->SaveTestFile(false));
        const std::vector<unsigned int> ids = m_messages.GetIds();
        ASSERT_EQ(ids.size(), shownBefore + 2);
        EXPECT_EQ(ids[shownBefore], 11241u);
        EXPECT_EQ(ids.back(), 11242u);
        EXPECT_NE(m_messages.GetTexts().back().str().find(path), std::string::npos);
        EXPECT_EQ(Bytes(path), otherBytes);
        EXPECT_EQ(FolderNames(), folder);
        EXPECT_TRUE(Test().IsDirty(true));
        EXPECT_FALSE(Test().bSavingTest());
        EXPECT_EQ(Frame().sGetTestFilePath(), path);
    }
}

// Another program writes another test over the open file in place (the same
// file, new bytes), after a save in place left this test's last pages in the
// engine's log: Save asks as for a replaced file. No leaves the other test's
// bytes as they are, and so does closing the program without saving; Yes
// writes this whole test there, a file that opens as this test and passes
// the engine's check.
TEST_F(TestFileCommandsTest, SaveAfterTheFileWasWrittenOverInPlaceAsksAndNeverMixesTwoTests)
{
    struct Case
    {
        const char* name;
        int answer;
    };
    // Yes first: No ends with the program closed.
    for (const Case& c : {Case{"Taken", IDYES}, Case{"Kept", IDNO}})
    {
        SCOPED_TRACE(c.name);
        const std::string path = File((std::string(c.name) + ".tdb").c_str());
        AddTrace(Test(), c.name);
        SaveAs(path);
        Test().SetNotes("saved in place");
        ASSERT_TRUE(m_files->SaveTestFile(false));
        WriteTraces(File("Other.tdb"), {"Other"});
        const Content other = ReadBack(File("Other.tdb"));
        const ino_t inode = Inode(path);
        WriteOverInPlace(File("Other.tdb"), path);
        ASSERT_EQ(Inode(path), inode);
        const std::string otherBytes = Bytes(path);

        Test().SetNotes(c.name);
        const size_t shownBefore = m_messages.GetIds().size();
        m_messages.AnswerBox(c.answer);
        EXPECT_EQ(m_files->SaveTestFile(false), c.answer == IDYES);
        const std::vector<unsigned int> ids = m_messages.GetIds();
        ASSERT_GT(ids.size(), shownBefore);
        EXPECT_EQ(ids[shownBefore], 11241u);
        if (c.answer == IDYES)
        {
            EXPECT_EQ(ids.size(), shownBefore + 1);
            EXPECT_EQ(IntegrityCheck(path), "ok");
            EXPECT_EQ(ReadBack(path), ContentOf(Test()));
            EXPECT_TRUE(bHeldElsewhere(path));
            EXPECT_FALSE(Test().IsDirty(true));
            continue;
        }
        EXPECT_EQ(ids.back(), 11242u);
        EXPECT_TRUE(Bytes(path) == otherBytes);
        EXPECT_TRUE(Test().IsDirty(true));

        m_messages.AnswerBox(IDNO);
        EXPECT_TRUE(Frame().close());
        m_app.ExitInstance();
        EXPECT_TRUE(Bytes(path) == otherBytes);
        EXPECT_EQ(ReadBack(path), other);
        EXPECT_EQ(IntegrityCheck(path), "ok");
    }
}

// A failed Save As to a path without a database whose lock file another
// program holds: the save takes away the file it made, and nothing of the
// other program's; its lock file stays, the same file, still held.
TEST_F(TestFileCommandsTest, AFailedSaveAsLeavesAnotherProgramsLockFileHeld)
{
    const std::string target = File("Target.tdb");
    CRecordLockFile other(target);
    const ino_t lockFile = Inode(target + ".lck");
    const std::vector<std::string> folder = FolderNames();

    m_files->m_bFail = true;
    SaveAs(target, false);
    m_files->m_bFail = false;

    EXPECT_EQ(FolderNames(), folder);
    EXPECT_EQ(Inode(target + ".lck"), lockFile);
    EXPECT_TRUE(CRecordLockFile::bIsOpenElsewhere(target));
    EXPECT_TRUE(Test().IsDirty(true));
}

// A lost file whose path cannot take the test (its folder gone, found so
// before the save's write or during it; or the whole write at the path
// failing): after what went wrong is said once, the Save As dialog asks for
// another place, the test's file name filled in; cancelled, nothing is saved
// and the test stays modified, and its next save asks again.
TEST_F(TestFileCommandsTest, SaveOverALostFileAsksForAnotherPlaceWhereItsPathFails)
{
    namespace fs = std::filesystem;
    const std::string folder = File("gone");
    const auto gone = [&] { fs::remove_all(folder); };
    struct Case
    {
        const char* name;
        bool bDuringTheWrite; // the folder goes while the save writes
        bool bWriteFails;     // the whole write at the path fails (the file removed)
        std::vector<unsigned int> told;
    };
    const Case cases[] = {
        {"folder gone before the write", false, false, {11252u}},
        {"folder gone during the write", true, false, {11252u}},
        {"the whole write at the path failing", false, true, {11240u, 4825u}},
    };
    int n = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        fs::create_directory(folder);
        const std::string path = folder + "/Lost.tdb";
        SaveAs(path);
        if (c.bDuringTheWrite)
            m_files->m_before = gone;
        else if (c.bWriteFails)
        {
            fs::remove(path);
            m_files->m_bFail = true;
        }
        else
            gone();

        Test().SetNotes("cancelled");
        m_dialogs.m_asked.clear();
        const std::vector<unsigned int> before = m_messages.GetIds();
        ASSERT_FALSE(m_files->SaveTestFile(false));
        m_files->m_bFail = false;
        EXPECT_FALSE(m_files->m_before) << "the write began";
        ASSERT_EQ(m_dialogs.m_asked.size(), 1u);
        EXPECT_EQ(m_dialogs.m_asked[0].sFileName, "Lost.tdb");
        EXPECT_FALSE(m_dialogs.m_asked[0].bOpen);
        const std::vector<unsigned int> ids = m_messages.GetIds();
        // Said once, before another place is asked for.
        EXPECT_EQ(std::vector<unsigned int>(ids.begin() + before.size(), ids.end()), c.told);
        EXPECT_TRUE(Test().IsDirty(true));
        EXPECT_EQ(Frame().sGetTestFilePath(), path);

        const std::string elsewhere = File(("Elsewhere" + std::to_string(++n) + ".tdb").c_str());
        m_dialogs.m_files = {elsewhere};
        ASSERT_TRUE(m_files->SaveTestFile(false));
        ASSERT_EQ(m_dialogs.m_asked.size(), 2u);
        EXPECT_EQ(m_dialogs.m_asked[1].sFileName, "Lost.tdb");
        EXPECT_EQ(Frame().sGetTestFilePath(), elsewhere);
        EXPECT_EQ(ReadBack(elsewhere).notes, "cancelled");
        EXPECT_TRUE(bHeldElsewhere(elsewhere));
        EXPECT_FALSE(Test().IsDirty(true));
        EXPECT_FALSE(fs::exists(path));
        fs::remove_all(folder);
    }
}

TEST_F(TestFileCommandsTest, OpenOnlyAfterTheSaveQuestionAndOnlyAFileThatOpened)
{
    SaveAs(File("Other.tdb"));
    AddTrace(Test(), "Mine");
    SaveAs(File("Mine.tdb"));
    std::ofstream(File("junk.tdb")) << "not a test";
    CSession* mine = &Test();
    struct Case
    {
        const char* what;
        int answer; // to the save question
        bool bSaveFails;
        size_t nOpenDialogs;
    };
    for (const Case& c :
         {Case{"cancel", IDCANCEL, false, 0}, Case{"yes, save fails", IDYES, true, 0},
          Case{"no, not a test file", IDNO, false, 1}})
    {
        SCOPED_TRACE(c.what);
        Test().SetNotes(c.what);
        m_dialogs.m_asked.clear();
        m_messages.AnswerBox(c.answer);
        m_files->m_bFail = c.bSaveFails;
        m_dialogs.m_files = {File("junk.tdb")};
        m_files->OnTestOpen();
        m_files->m_bFail = false;
        EXPECT_EQ(m_dialogs.m_asked.size(), c.nOpenDialogs);
        EXPECT_EQ(&Test(), mine);
        EXPECT_TRUE(Test().IsDirty(true));
        EXPECT_EQ(Frame().sGetTestFilePath(), File("Mine.tdb"));
        EXPECT_EQ(Test().sGetTestName(), File("Mine.tdb"));
    }

    m_messages.AnswerBox(IDNO);
    m_dialogs.m_files = {File("Other.tdb")};
    m_files->OnTestOpen();
    EXPECT_NE(&Test(), mine);
    EXPECT_EQ(Frame().sGetTestFilePath(), File("Other.tdb"));
    EXPECT_EQ(Caption(), "Z3107K - Other.tdb [Test Setup: Setup A]");
    ASSERT_FALSE(m_dialogs.m_asked.empty());
    EXPECT_TRUE(m_dialogs.m_asked.back().bOpen);
}

// File > Open, a recent file and Import Traces hand the database only a
// regular file: a folder, a FIFO nobody writes, a socket or a device is
// refused at once with a message naming it, the current test stays as it
// was, and nothing is made beside the named file.
TEST_F(TestFileCommandsTest, TestFilesAreReadOnlyFromRegularFiles)
{
    SaveAs(File("Mine.tdb"));
    CSession* mine = &Test();
    const NonRegularFiles special(m_folder.Path());
    const std::vector<std::string> names = FolderNames();
    struct Road
    {
        const char* name;
        std::function<void(const std::string&)> open;
    };
    const Road roads[] = {
        {"File > Open",
         [this](const std::string& path)
         {
             m_dialogs.m_files = {path};
             Frame().OnCommand(CTestFileCommands::ID_TEST_OPEN);
         }},
        {"a recent file",
         [this](const std::string& path)
         {
             m_app.AddToRecentFileList(path);
             m_app.OnOpenRecentFile(CMainAppApp::ID_FILE_MRU_FIRST);
         }},
        {"Import Traces",
         [this](const std::string& path)
         {
             m_dialogs.m_files = {path};
             Frame().OnCommand(CTestFileCommands::ID_IMPORT_TRACES);
         }},
    };
    for (const Road& road : roads)
        for (const NonRegularFiles::Entry& entry : special.Entries())
        {
            SCOPED_TRACE(std::string(road.name) + ", " + entry.what);
            const size_t shown = m_messages.GetIds().size();
            EXPECT_FALSE(special.bWaitedOnAPipe([&] { road.open(entry.path); }))
                << "the database waited on the pipe";
            EXPECT_EQ(&Test(), mine);
            EXPECT_FALSE(Test().IsDirty(true));
            EXPECT_EQ(Frame().sGetTestFilePath(), File("Mine.tdb"));
            ASSERT_EQ(m_messages.GetIds().size(), shown + 1);
            EXPECT_EQ(m_messages.GetIds().back(), 4825u);
            EXPECT_NE(m_messages.GetTexts().back().Find(
                          ("\"" + entry.path + "\" is not a file.").c_str()),
                      -1)
                << m_messages.GetTexts().back().str();
        }
    EXPECT_EQ(FolderNames(), names);
    // A refused recent file leaves the list.
    for (const CString& recent : m_app.GetRecentFiles())
        for (const NonRegularFiles::Entry& entry : special.Entries())
            EXPECT_NE(recent.str(), entry.path);
}

// Open of the test's own file after No to the save question goes back to
// what was saved last (the last save in place included): this program's own
// hold on the file does not refuse it.
TEST_F(TestFileCommandsTest, OpenOfTheOwnFileAfterNoGoesBackToWhatWasSaved)
{
    const std::string path = File("Mine.tdb");
    AddTrace(Test(), "Mine");
    SaveAs(path);
    Test().SetNotes("saved in place");
    ASSERT_TRUE(m_files->SaveTestFile(false));
    Test().SetNotes("edited");
    AddTrace(Test(), "Dropped");
    CSession* edited = &Test();

    const size_t shownBefore = m_messages.GetIds().size();
    m_messages.AnswerBox(IDNO);
    m_dialogs.m_files = {path};
    m_files->OnTestOpen();

    const std::vector<unsigned int> ids = m_messages.GetIds();
    EXPECT_EQ(std::vector<unsigned int>(ids.begin() + shownBefore, ids.end()),
              (std::vector<unsigned int>{4824u}));
    EXPECT_NE(&Test(), edited);
    EXPECT_EQ(Test().sGetNotes(), "saved in place");
    EXPECT_EQ(TraceNames(Test()), (std::vector<std::string>{"Mine"}));
    EXPECT_FALSE(Test().IsDirty(true));
    EXPECT_EQ(Frame().sGetTestFilePath(), path);
    EXPECT_TRUE(bHeldElsewhere(path));
}

TEST_F(TestFileCommandsTest, ImportedTracesTakeTheFirstFreeNumberedName)
{
    struct Case
    {
        const char* name;
        std::vector<const char*> held; // besides the name itself
        int nImports;
        std::vector<std::string> expected;
    };
    for (const Case& c : {Case{"Peak", {}, 2, {"Peak [1]", "Peak [2]"}},
                          Case{"Sweep", {"Sweep [1]"}, 1, {"Sweep [2]"}}, Case{"Fresh", {}, 1, {}}})
    {
        SCOPED_TRACE(c.name);
        if (std::string(c.name) != "Fresh")
            AddTrace(Test(), c.name);
        for (const char* name : c.held)
            AddTrace(Test(), name);
        const std::string other = File((std::string(c.name) + ".tdb").c_str());
        WriteTraces(other, {"Other", c.name});
        m_dialogs.m_ticks = {true, false}; // newest first: the name, then "Other"
        for (int i = 0; i < c.nImports; ++i)
        {
            m_dialogs.m_files = {other};
            m_files->OnImportTraces();
        }
        for (const std::string& name : c.expected)
            EXPECT_TRUE(bContains(TraceNames(Test()), name)) << name;
        EXPECT_TRUE(bContains(TraceNames(Test()), c.name));
        EXPECT_FALSE(bContains(TraceNames(Test()), "Other"));
    }
    ASSERT_FALSE(m_dialogs.m_asked.empty());
    const FILE_DIALOG& asked = m_dialogs.m_asked.back();
    EXPECT_TRUE(asked.bOpen);
    EXPECT_EQ(asked.sTitle, "Select Test File to Import Traces [Overlay]");
    EXPECT_EQ(asked.nFlags, CFileDialog::OFN_HIDEREADONLY | CFileDialog::OFN_FILEMUSTEXIST |
                                CTestFileCommands::OFN_EXPLORER);
    EXPECT_EQ(m_dialogs.m_selectCaptions.back(), "Select Test File to Import Traces [Overlay]");
    EXPECT_EQ(m_dialogs.m_listed, (std::vector<std::string>{"Fresh", "Other"}));
}

TEST_F(TestFileCommandsTest, ImportWithNothingTickedStillRefreshesTheGraph)
{
    AddTrace(Test(), "Shown");
    CCompositeTrace* shown = Test().pGetCompositeTrace("Shown");
    Graph().ShowTrace(shown);
    Graph().RefreshTraces();
    Graph().HideAllSubsets();
    WriteTraces(File("Other.tdb"), {"Other"});
    m_dialogs.m_files = {File("Other.tdb")};
    m_dialogs.m_ticks = {false};
    m_files->OnImportTraces();

    EXPECT_EQ(TraceNames(Test()), (std::vector<std::string>{"Shown"}));
    for (const auto& subset : Graph().GetSubsetInfo())
        EXPECT_NE(subset.pObject, static_cast<CObject*>(shown));
}

// Import Traces only reads the other file: cancelled or done, it leaves
// nothing beside it (a lock file that was there stays).
TEST_F(TestFileCommandsTest, ImportLeavesNothingBesideTheFileItReads)
{
    struct Case
    {
        const char* name;
        bool bSelectOk;      // else the list of traces cancelled
        bool bLockFileThere; // left by the program that wrote the file
    };
    for (const Case& c : {Case{"Cancelled", false, false}, Case{"Done", true, false},
                          Case{"BesideItsLockFile", true, true}})
    {
        SCOPED_TRACE(c.name);
        const std::string other = File((std::string(c.name) + ".tdb").c_str());
        WriteTraces(other, {c.name});
        if (!c.bLockFileThere)
            std::filesystem::remove(other + ".lck");
        const std::vector<std::string> names = FolderNames();
        m_dialogs.m_files = {other};
        m_dialogs.m_bSelectOk = c.bSelectOk;
        m_files->OnImportTraces();

        EXPECT_EQ(bContains(TraceNames(Test()), c.name), c.bSelectOk);
        EXPECT_EQ(FolderNames(), names);
    }
    m_dialogs.m_bSelectOk = true;
}

// The other file is read although another user holds it, and what came
// from it is stored as new objects of this test's file.
TEST_F(TestFileCommandsTest, ImportReadsAHeldFileIntoTestsOwnFile)
{
    AddTrace(Test(), "Mine");
    SaveAs(File("Mine.tdb"));
    WriteTraces(File("Held.tdb"), {"Theirs", "Also theirs"});
    CDB holder;
    holder.Open(File("Held.tdb"));
    CSession holding(false);
    holding.SetInMemory(false);
    holding.SetOID(holder.GetRootOID());
    holding.Restore(&holder, true, false);
    ASSERT_TRUE(holding.IsLocked(&holder));

    m_dialogs.m_files = {File("Held.tdb")};
    m_dialogs.m_ticks = {};
    m_files->OnImportTraces();
    ASSERT_TRUE(m_files->SaveTestFile(false));
    holder.Close();

    const std::vector<std::string> saved = ReadBack(File("Mine.tdb")).traces;
    for (const char* name : {"Mine", "Theirs", "Also theirs"})
        EXPECT_TRUE(bContains(saved, name)) << name;
    EXPECT_EQ(saved.size(), 3u);
    EXPECT_EQ(ReadBack(File("Held.tdb")).traces.size(), 2u);
}

TEST_F(TestFileCommandsTest, SaveSetupWithoutMismatchesAsksNothing)
{
    m_app.OpenResourceDatabase();
    ASSERT_NE(m_app.m_pResources, nullptr);
    ScriptedChooser chooser;
    auto* setup = new CTestSetup(false);
    setup->SetName("Saved");
    m_app.m_pResources->pGetTestSetups()->AddSubNode(setup);
    chooser.m_pSetup = setup;
    Test().SetPercentFreqUncert(7.5f);
    m_files->OnSaveSetup();

    EXPECT_TRUE(m_dialogs.m_selectCaptions.empty());
    EXPECT_EQ(setup->fGetPercentFreqUncert(), 7.5f);
    EXPECT_EQ(Frame().statusBar()->currentMessage().toStdString(), "Done");
}

TEST_F(TestFileCommandsTest, PageSetupTakesTheChosenMarginsAndCancelKeepsThem)
{
    const CPageRect before = m_app.GetPageMargins();
    m_files->OnPageSetup(); // the page dialog cancelled
    EXPECT_EQ(m_app.GetPageMargins(), before);

    // One inch and half an inch, in twips whichever unit the dialog shows.
    m_dialogs.m_pageMarginsMm = QMarginsF(25.4, 12.7, 25.4, 12.7);
    m_files->OnPageSetup();
    EXPECT_EQ(m_app.GetPageMargins(), (CPageRect{1440, 720, 1440, 720}));
}
} // namespace test_files
