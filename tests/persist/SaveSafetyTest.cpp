// What a save must never do: report success for a save that failed, mix up
// the objects of two open files, lose the old file when its replacement
// fails, or leave records behind when it is killed.

#include "DBTestSupport.h"
#include "PersistsFixture.h"

#include "persist/ClassRegistry.h"
#include "persist/DBMethodGuard.h"
#include "persist/EMCException.h"
#include "persist/ObjectRowReader.h"
#include "persist/Recordset.h"
#include "testsupport/LimitedChild.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <functional>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

using dbtest::Bytes;
using dbtest::Sql;
using dbtest::Thrown;

namespace
{
// A leaf that runs a hook when it is saved (to fail, or to work on another
// file in the middle of a save).
class CPtHookLeaf : public CPtLeaf
{
    DECLARE_DYNCREATE(CPtHookLeaf)

public:
    explicit CPtHookLeaf(bool basePart = false) : CPtLeaf(basePart) {}
    WORD wGetClassID() const override { return 904; }
    void Save(CDB* db, bool release, bool force) override
    {
        // A copy: the hook may clear itself.
        if (const std::function<void(CDB*)> run = hook)
            run(db);
        CPtLeaf::Save(db, release, force);
    }
    static inline std::function<void(CDB*)> hook;
};
IMPLEMENT_DYNCREATE(CPtHookLeaf, CPtLeaf)

class SaveSafetyTest : public dbtest::DBTest
{
protected:
    void SetUp() override
    {
        DBTest::SetUp();
        if (!CDB::GetClassInfoProvider())
            CDB::SetClassInfoProvider(&CClassRegistry::GetClassInfo);
        m_path = m_dir.File("test.tdb");
    }
    void TearDown() override
    {
        CPtHookLeaf::hook = nullptr;
        DBTest::TearDown();
    }

    // A root with a hook leaf as its owned pointer.
    static std::unique_ptr<CPtAll> MakeRoot(const char* name, int value)
    {
        auto root = std::make_unique<CPtAll>();
        root->m_strName = name;
        root->m_nInt = value;
        root->m_pPointer = new CPtHookLeaf;
        root->m_pPointer->m_nValue = value;
        return root;
    }

    static void SaveAs(CPtAll& root, CDB& db, const CString& path)
    {
        db.Create(path, true);
        root.ClearOIDs();
        root.Save(&db, true, true);
        db.SetRootOID(root.GetOID());
        db.FinishCreate();
    }

    // The root of the file at path as it reads now.
    static std::unique_ptr<CPtAll> Reopen(const CString& path)
    {
        CDB db;
        db.Open(path);
        auto root = std::make_unique<CPtAll>();
        root->SetInMemory(false);
        root->SetOID(db.GetRootOID());
        root->Restore(&db, false, false);
        return root;
    }

    CString m_path;
};

TEST_F(SaveSafetyTest, AChildThatThrowsFailsTheWholeSave)
{
    auto root = MakeRoot("first", 1);
    CDB db;
    db.Create(m_path, false);
    root->Save(&db, true, true);
    db.SetRootOID(root->GetOID());

    // The child fails after the parent's row was written.
    root->m_nInt = 2;
    root->SetDirty(true, true);
    CPtHookLeaf::hook = [](CDB*) { throw CDaoException(3022, "injected"); };
    EXPECT_THROW(root->Save(&db, true, false), CDaoException);
    EXPECT_EQ(db.nGetFunctionCallDepth(), 0u);
    EXPECT_TRUE(root->IsDirty(false)) << "a failed save leaves the object dirty";

    // Nothing of the failed save is in the file; the next save writes all.
    CPtHookLeaf::hook = nullptr;
    EXPECT_EQ(Sql(m_path, "SELECT Int FROM CPtAll"), "1");
    root->Save(&db, true, false);
    db.Close();
    EXPECT_EQ(Reopen(m_path)->m_nInt, 2);
}

TEST_F(SaveSafetyTest, TwoOpenFilesWithTheSameIdentifiersKeepTheirOwnPasses)
{
    // Both files start their counters at the same value, so the two roots
    // and their leaves get the same identifiers.
    const CString libraryPath = m_dir.File("library.rdb");
    auto library = MakeRoot("library", 10);
    auto test = MakeRoot("test", 20);
    CDB libraryDB, testDB;
    SaveAs(*library, libraryDB, libraryPath);
    SaveAs(*test, testDB, m_path);
    ASSERT_EQ(library->m_pPointer->GetOID().GetValue(), test->m_pPointer->GetOID().GetValue());

    // Saves alternate, and in the middle of each the other file's objects
    // are read and saved (as a test saves copies of library resources).
    for (int round = 1; round <= 3; ++round)
    {
        test->m_nInt = 20 + round;
        test->m_pPointer->m_nValue = 200 + round;
        test->SetDirty(true, true);
        CPtHookLeaf::hook = [&](CDB* db)
        {
            if (db != &testDB)
                return;
            CPtHookLeaf::hook = nullptr;
            library->m_pPointer->m_nValue = 100 + round;
            library->SetDirty(true, true);
            library->Save(&libraryDB, true, false);
        };
        test->Save(&testDB, true, false);
        ASSERT_FALSE(CPtHookLeaf::hook) << "the hook ran";
    }
    testDB.Close();
    libraryDB.Close();
    EXPECT_EQ(Reopen(m_path)->m_pPointer->m_nValue, 203);
    EXPECT_EQ(Reopen(m_path)->m_nInt, 23);
    EXPECT_EQ(Reopen(libraryPath)->m_pPointer->m_nValue, 103);
}

TEST_F(SaveSafetyTest, ReplacingAFileKeepsTheOldOneUntilTheNewOneIsComplete)
{
    auto first = MakeRoot("first", 1);
    {
        CDB db;
        SaveAs(*first, db, m_path);
    }
    auto second = MakeRoot("second", 2);

    // A replacement that is never finished (the save failed, or the program
    // gave up) leaves the old file and no temporary file.
    {
        CDB db;
        db.Create(m_path, true);
        EXPECT_TRUE(db.bIsReplacing());
        second->ClearOIDs();
        second->Save(&db, true, true);
        EXPECT_EQ(Reopen(m_path)->m_strName, "first") << "still the old file";
    }
    EXPECT_EQ(Reopen(m_path)->m_strName, "first");

    // Finished: the new file is in place, under the same name, and the
    // root the save locked stays locked against other users.
    CDB db;
    db.Create(m_path, true);
    second->ClearOIDs();
    second->Save(&db, false, true);
    db.SetRootOID(second->GetOID());
    ASSERT_TRUE(second->IsLocked(&db));
    db.FinishCreate();
    EXPECT_FALSE(db.bIsReplacing());
    EXPECT_EQ(db.sGetDBName(), m_path);
    EXPECT_TRUE(second->IsLocked(&db));
    CDB other;
    other.Open(m_path);
    CPtAll probe;
    probe.SetOID(second->GetOID());
    EXPECT_NE(Thrown([&] { probe.bLock(&other); }).find("3260"), std::string::npos)
        << "a second user could lock the root";
    EXPECT_EQ(Reopen(m_path)->m_strName, "second");
    const std::filesystem::path folder = std::filesystem::path(m_path.str()).parent_path();
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        EXPECT_NE(entry.path().filename().string()[0], '.') << "left " << entry.path();
}

TEST_F(SaveSafetyTest, ASymbolicLinkAndTheRealPathShareTheFileAndItsLocks)
{
    const CString real = m_dir.File("real.tdb");
    const CString link = m_dir.File("link.tdb");
    auto root = MakeRoot("linked", 1);
    {
        CDB db;
        SaveAs(*root, db, real);
    }
    ASSERT_EQ(::symlink(real.c_str(), link.c_str()), 0);

    CDB holder;
    holder.Open(real);
    CPtAll held;
    held.SetOID(holder.GetRootOID());
    ASSERT_TRUE(held.bLock(&holder));
    // Through the link: the same lock, and no replacement while open.
    CDB other;
    other.Open(link);
    CPtAll probe;
    probe.SetOID(held.GetOID());
    EXPECT_NE(Thrown([&] { probe.bLock(&other); }).find("3260"), std::string::npos);
    other.Close();
    CDB creator;
    EXPECT_NE(Thrown([&] { creator.Create(link, true); }).find("3045"), std::string::npos);
    holder.Close();

    // Replaced through the link: the link stays a link to the new file.
    auto next = MakeRoot("replaced", 2);
    CDB db;
    SaveAs(*next, db, link);
    db.Close();
    EXPECT_TRUE(std::filesystem::is_symlink(link.str()));
    EXPECT_EQ(Reopen(real)->m_strName, "replaced");
}

TEST_F(SaveSafetyTest, AReplacementThatRunsOutOfDiskLeavesTheOldFileWhole)
{
    auto first = MakeRoot("first", 1);
    {
        CDB db;
        SaveAs(*first, db, m_path);
    }
    const std::string before = Sql(m_path, "SELECT Name, Int FROM CPtAll");

    // A child process whose files may not grow past 64 KiB builds a
    // replacement far larger than that.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        file_size_limit::IgnoreSignal();
        struct rlimit limit = {64 * 1024, 64 * 1024};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        auto big = MakeRoot("big", 2);
        big->m_strText = CString(std::string(1 << 20, 'x'));
        try
        {
            CDB db;
            SaveAs(*big, db, m_path);
        }
        catch (const CException&)
        {
            ::_exit(3); // the failure was reported
        }
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 3) << "the failed replacement was reported";
    EXPECT_EQ(Sql(m_path, "SELECT Name, Int FROM CPtAll"), before);
    EXPECT_EQ(Sql(m_path, "PRAGMA integrity_check"), "ok");
}

// A row so large that its pages spill into the file before the commit, in a
// process whose files may not grow: the write fails, told with its reason
// (the file too large), and the engine ends the whole transaction itself.
// What the save would write after it (the next object of the walk) must not
// go into the file on its own.
TEST_F(SaveSafetyTest, ASaveWhoseTransactionTheEngineEndedWritesNothingMore)
{
    {
        auto root = MakeRoot("root", 1);
        CDB db(CDB::JOURNAL::ROLLBACK);
        SaveAs(*root, db, m_path);
    }
    const std::string before = Bytes(m_path);
    const std::string leaves = Sql(m_path, "SELECT count(*) FROM CPtLeaf");

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        file_size_limit::IgnoreSignal();
        const rlim_t size = before.size() + (64 << 10);
        struct rlimit limit = {size, size};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        CDB db(CDB::JOURNAL::ROLLBACK);
        db.Open(m_path);
        CPtAll root;
        root.SetInMemory(false);
        root.SetOID(db.GetRootOID());
        root.Restore(&db, false, false);
        // The root's row first, then its leaf with 16 MiB of samples (its
        // pages spill), then a new leaf after it.
        root.m_nInt = 2;
        root.m_pPointer->m_samples.assign(4 << 20, 1.0f);
        root.m_pShared = new CPtLeaf;
        root.m_pShared->m_nValue = 2;
        root.SetDirty(true, true);
        int code = 0;
        try
        {
            root.Save(&db, true, false);
        }
        catch (const CEMCException& e)
        {
            // The failure was reported, with its reason.
            if (e.sGetErrorMessage().str().find("File too large") != std::string::npos)
                code = 3;
        }
        ::_exit(db.nGetFunctionCallDepth() == 0 ? code : 4);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 3) << "the failed save was reported with its reason";
    EXPECT_TRUE(Bytes(m_path) == before) << "the file is not byte for byte as last saved";
    EXPECT_EQ(Sql(m_path, "SELECT Int FROM CPtAll"), "1");
    EXPECT_EQ(Sql(m_path, "SELECT count(*) FROM CPtLeaf"), leaves);
    EXPECT_FALSE(std::filesystem::exists(m_path.str() + "-journal"));
}

// Once the engine has ended an operation's transaction (a row whose pages
// spill into a file that may not grow), no statement of the operation runs:
// each call that would run one fails at once with the engine's first
// failure, also where the engine's rollback removed the table the call
// names, and the ends of transactions begun before (a commit, a rollback)
// and a new one, and the operation tells that failure alone.
TEST_F(SaveSafetyTest, NoStatementOfAnOperationRunsOnceTheEngineEndedIt)
{
    {
        CDB db(CDB::JOURNAL::ROLLBACK);
        db.Create(m_path, false);
    }
    const rlim_t size = Bytes(m_path).size() + (64 << 10);
    const LimitedChild ended = RunUnderFileSizeLimit(
        size,
        [&](std::string& report)
        {
            CDB db(CDB::JOURNAL::ROLLBACK);
            db.Open(m_path);
            std::optional<CDaoException> first;
            int started = 0;
            try
            {
                CDBMethodGuard operation(&db, "Save");
                db.Execute("CREATE TABLE \"Made\" (\"OID\" CURRENCY_INT, \"Data\" LONGBINARY)");
                const std::vector<unsigned char> data(16 << 20, 1);
                // Two levels of transactions around the long row.
                db.BeginTrans();
                db.BeginTrans();
                try
                {
                    db.Execute("INSERT INTO \"Made\" VALUES (1, ?)", {},
                               {{1, data.data(), data.size()}});
                    report += "the long row was written\n";
                }
                catch (const CDaoException& e)
                {
                    first = e;
                    db.AddError("Insert", &e);
                }
                sqlite3_trace_v2(
                    db.GetConnection(), SQLITE_TRACE_STMT,
                    [](unsigned, void* count, void*, void*)
                    {
                        ++*static_cast<int*>(count);
                        return 0;
                    },
                    &started);
                const std::pair<const char*, std::function<void()>> calls[] = {
                    {"a recordset on the table made",
                     [&]
                     {
                         CRecordset rs(&db);
                         rs.Open(CRecordset::dbOpenTable, "Made");
                     }},
                    {"the layout of the table made", [&] { db.GetTableLayout("Made"); }},
                    {"a row of the table made",
                     [&]
                     {
                         CObjectRowReader::Row row;
                         db.GetRowReader().bRead("Made", 1, row);
                     }},
                    {"a read of the file's own table",
                     [&] { db.Execute("SELECT count(*) FROM \"_DBOID\""); }},
                    {"a definition",
                     [&] { db.Execute("CREATE TABLE \"Later\" (\"OID\" CURRENCY_INT)"); }},
                    {"the commit of the inner transaction", [&] { db.CommitTrans(); }},
                    {"the rollback of the outer transaction", [&] { db.Rollback(); }},
                    {"a transaction begun", [&] { db.BeginTrans(); }},
                };
                for (const auto& [name, call] : calls)
                {
                    try
                    {
                        call();
                        report += std::string(name) + ": went through\n";
                    }
                    catch (const CDaoException& e)
                    {
                        if (!first || e.lGetErrorCode() != first->lGetErrorCode() ||
                            e.sGetDescription() != first->sGetDescription())
                            report += std::string(name) + ": " + e.sGetDescription().str() + "\n";
                    }
                }
                // Operations of their own inside it record what they meet.
                if (!db.GetNewOID(904).IsEmpty())
                    report += "a new identifier was handed out\n";
                db.sGetClassName(904);
                db.GetRootOID();
                sqlite3_trace_v2(db.GetConnection(), 0, nullptr, nullptr);
                if (started != 0)
                    report += "statements run: " + std::to_string(started) + "\n";
                db.MethodExit();
                report += "the operation went through\n";
            }
            catch (const CEMCException& e)
            {
                if (first &&
                    e.sGetFailures() != CString::Formatted("%ld - %s\n", first->lGetErrorCode(),
                                                           first->sGetDescription()))
                    report += "told: " + e.sGetFailures().str();
            }
            return db.nGetFunctionCallDepth() == 0 ? 0 : 4;
        });
    ASSERT_TRUE(WIFEXITED(ended.status));
    EXPECT_EQ(WEXITSTATUS(ended.status), 0);
    const std::string& report = ended.report;
    EXPECT_EQ(report, "");
}

// A commit that rewrites nearly every page of a file of small pages in
// place (a long block of the same size), in a process whose files may not
// grow past the file's size: the file would fit, its journal (the old pages,
// each with its own record, and a header) would not. The commit fails before
// anything goes into the file, told with the reason and the limit, and
// nothing stays beside the file.
TEST_F(SaveSafetyTest, AJournalPastTheLimitIsToldWithTheLimit)
{
    {
        CDB db(CDB::JOURNAL::ROLLBACK);
        db.Create(m_path, false);
    }
    Sql(m_path, "PRAGMA page_size=512; VACUUM; CREATE TABLE \"Block\" (\"Data\" BLOB);"
                "INSERT INTO \"Block\" VALUES (zeroblob(1000000));");
    const std::string before = Bytes(m_path);
    const LimitedChild ended =
        RunUnderFileSizeLimit(before.size(),
                              [&](std::string& told)
                              {
                                  told = "nothing told";
                                  CDB db(CDB::JOURNAL::ROLLBACK);
                                  db.Open(m_path);
                                  const std::vector<unsigned char> data(1000000, 1);
                                  try
                                  {
                                      CDBMethodGuard operation(&db, "Save");
                                      db.Execute("UPDATE \"Block\" SET \"Data\" = ?", {},
                                                 {{1, data.data(), data.size()}});
                                      db.MethodExit();
                                  }
                                  catch (const CEMCException& e)
                                  {
                                      told = e.sGetFailures().str();
                                  }
                                  return 0;
                              });
    ASSERT_TRUE(WIFEXITED(ended.status));
    EXPECT_EQ(WEXITSTATUS(ended.status), 0);
    const std::string& told = ended.report;
    EXPECT_EQ(told, "3043 - File too large: this program may write files of at most " +
                        std::to_string(before.size()) + " bytes (its file-size limit)\n");
    EXPECT_TRUE(Bytes(m_path) == before) << "the file is not byte for byte as last saved";
    EXPECT_FALSE(std::filesystem::exists(m_path.str() + "-journal"));
}

// The file a replacement is built in, removed by someone else before it is
// put in place: the failure says so, and the old file stays.
TEST_F(SaveSafetyTest, ABuildRemovedBeforeItIsPutInPlaceIsToldAsRemoved)
{
    {
        auto first = MakeRoot("first", 1);
        CDB db;
        SaveAs(*first, db, m_path);
    }
    const std::string before = Bytes(m_path);
    auto second = MakeRoot("second", 2);
    CDB db;
    db.Create(m_path, true);
    second->ClearOIDs();
    second->Save(&db, true, true);
    const std::filesystem::path folder = std::filesystem::path(m_path.str()).parent_path();
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().filename().string().starts_with(".test.tdb-"))
            std::filesystem::remove(entry.path());
    const std::string told = Thrown([&] { db.FinishCreate(); });
    EXPECT_NE(told.find("being built for the save was removed"), std::string::npos) << told;
    EXPECT_EQ(told.find("unable to open"), std::string::npos) << told;
    EXPECT_TRUE(Bytes(m_path) == before);
}

// A class added by an operation that was undone is gone with it: a class
// added later at the same row of the class table is told by its own name and
// version, not by what the undone one read.
TEST_F(SaveSafetyTest, AClassAddedAfterAnUndoneOneIsToldByItsOwnName)
{
    CDB db(CDB::JOURNAL::ROLLBACK);
    db.Create(m_path, false);
    const auto addClass = [&](int id, const char* name, int version)
    {
        db.Execute(CString::Formatted("CREATE TABLE \"%s\" (\"OID\" CURRENCY_INT)", name));
        db.Execute("INSERT INTO \"_CLASSIDs\" VALUES (?, ?, ?)",
                   {COleVariant(static_cast<short>(id)), COleVariant(CString(name)),
                    COleVariant(static_cast<short>(version))});
    };
    EXPECT_NE(Thrown(
                  [&]
                  {
                      CDBMethodGuard operation(&db, "Save");
                      addClass(811, "ClassUndone", 3);
                      EXPECT_EQ(db.sGetClassName(811), "ClassUndone");
                      EXPECT_EQ(db.wGetClassVer(811), 3);
                      db.MethodExit("failed", CDaoException(3260, "locked"));
                  }),
              "");
    {
        CDBMethodGuard operation(&db, "Save");
        addClass(812, "ClassKept", 1);
        db.MethodExit();
    }
    EXPECT_EQ(Sql(m_path, "SELECT ClsId, ClsName, ClsVer FROM _CLASSIDs"), "812|ClassKept|1");
    EXPECT_EQ(db.sGetClassName(812), "ClassKept");
    EXPECT_EQ(db.wGetClassVer(812), 1);
    EXPECT_EQ(db.sGetClassName(811), "");
    EXPECT_EQ(db.wGetClassVer(811), 0);
}

TEST_F(SaveSafetyTest, ASaveKilledAtAnyMomentLeavesNoRecordsOfReplacedObjects)
{
    {
        auto root = MakeRoot("root", 0);
        CDB db;
        SaveAs(*root, db, m_path);
    }
    // Each save replaces the owned leaf; the old leaf's record must go in
    // the same transaction, or a kill between the two leaves it for good.
    std::mt19937 random(12345);
    for (int kill = 0; kill < 12; ++kill)
    {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0)
        {
            CDB db;
            db.Open(m_path);
            CPtAll root;
            root.SetInMemory(false);
            root.SetOID(db.GetRootOID());
            root.Restore(&db, false, false);
            for (int i = 0; i < 100; ++i)
            {
                delete root.m_pPointer;
                root.m_pPointer = new CPtHookLeaf;
                root.m_pPointer->m_nValue = i;
                root.SetDirty(true, false);
                root.Save(&db, true, false);
            }
            ::_exit(0);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(2000 + random() % 60000));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);

        EXPECT_EQ(Sql(m_path, "PRAGMA integrity_check"), "ok");
        EXPECT_EQ(Sql(m_path, "SELECT count(*) FROM CPtHookLeaf WHERE OID NOT IN "
                              "(SELECT \"Pointer OID\" FROM CPtAll)"),
                  "0")
            << "kill " << kill;
    }
}

TEST_F(SaveSafetyTest, AReadDoesNotWaitBehindAnotherProgramsWriter)
{
    auto root = MakeRoot("root", 1);
    {
        CDB db;
        SaveAs(*root, db, m_path);
    }
    CDB db;
    db.Open(m_path);
    // Another connection holds the write lock for the whole read.
    sqlite3* writer = nullptr;
    ASSERT_EQ(sqlite3_open(m_path.c_str(), &writer), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(writer, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    // Every time the engine would wait for the lock, it asks this handler.
    std::atomic<int> waits = 0;
    sqlite3_busy_handler(
        db.GetConnection(),
        [](void* count, int)
        {
            ++*static_cast<std::atomic<int>*>(count);
            return 0;
        },
        &waits);
    CPtAll back;
    back.SetInMemory(false);
    back.SetOID(db.GetRootOID());
    back.Restore(&db, false, false);
    EXPECT_EQ(back.m_strName, "root");
    EXPECT_EQ(waits.load(), 0);
    sqlite3_exec(writer, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(writer);
}

TEST_F(SaveSafetyTest, OneThreadAtATimeRunsOperationsOnAFile)
{
    auto root = MakeRoot("root", 1);
    CDB db;
    SaveAs(*root, db, m_path);

    // A worker's read waits while the main thread's operation runs.
    std::atomic<bool> read = false;
    std::thread worker;
    {
        CDBMethodGuard operation(&db, "long save");
        worker = std::thread(
            [&]
            {
                CPtAll back;
                back.SetInMemory(false);
                back.SetOID(root->GetOID());
                back.Restore(&db, false, false);
                read = true;
            });
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_FALSE(read.load()) << "the read ran inside another thread's operation";
        db.MethodExit();
    }
    worker.join();
    EXPECT_TRUE(read.load());

#ifndef NDEBUG
    // A statement run outside the operations while another thread runs one
    // is a programming fault that debug builds stop at once.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            CDBMethodGuard operation(&db, "held");
            std::thread([&] { db.Execute("SELECT 1"); }).join();
        },
        "used by a second thread");
#endif
}
} // namespace

namespace
{
TEST_F(SaveSafetyTest, ATreeReadBeforeARunNeedsNoLazyReadsLater)
{
    {
        auto root = MakeRoot("root", 7);
        root->m_embedded.m_strLabel = "embedded";
        CDB db;
        SaveAs(*root, db, m_path);
    }
    CDB db;
    db.Open(m_path);
    CPtAll back;
    back.SetInMemory(false);
    back.SetOID(db.GetRootOID());
    back.Restore(&db, false, true); // shallow: what the root owns is not read
    ASSERT_NE(back.m_pPointer, nullptr);
    ASSERT_FALSE(back.m_pPointer->bInMemory());
    // A new object in the tree (never saved) is left as it is.
    back.m_pShared = new CPtLeaf;
    back.m_pShared->m_nValue = 99;

    back.RestoreNotInMemory(&db);
    db.Close(); // nothing is read from the file any more
    EXPECT_TRUE(back.m_pPointer->bInMemory());
    EXPECT_EQ(back.m_pPointer->m_nValue, 7);
    EXPECT_EQ(back.m_embedded.m_strLabel, "embedded");
    EXPECT_EQ(back.m_pShared->m_nValue, 99);
    EXPECT_TRUE(back.m_pShared->GetOID().IsEmpty());
}
} // namespace
