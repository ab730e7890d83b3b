// A database watching its file (the file of this program alone): its own
// writes, checkpoints of its log included, are no outside change; a file
// that another program wrote over in place, replaced or removed takes
// nothing more of it, neither from writes nor from closing, and no log of
// it is left for the next user of the path to apply.

#include "DBTestSupport.h"

#include "persist/DBMethodGuard.h"
#include "persist/EMCException.h"
#include "persist/Exception.h"
#include "persist/OID.h"
#include "testsupport/ChildProcess.h"
#include "testsupport/LimitedChild.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <vector>

using dbtest::Bytes;
using dbtest::DBTest;
using dbtest::Sql;

namespace
{
namespace fs = std::filesystem;

// A block of a few megabytes in a table of its own: more pages than the log
// takes before a commit checkpoints it.
void AddBlock(CDB& db, char fill)
{
    const std::vector<char> data(5 << 20, fill);
    db.Execute("INSERT INTO \"Blocks\" VALUES (?)", {}, {CDBBlock{1, data.data(), data.size()}});
}

// A second database, written and closed, as another program leaves it.
void MakeOther(const CString& path)
{
    CDB other;
    other.Create(path, true);
    other.Execute("CREATE TABLE \"Theirs\" (\"Name\" TEXT)");
    other.Execute("INSERT INTO \"Theirs\" VALUES ('theirs')");
    other.Close();
}

// Another program writes bytes at offset of the file, in place, without the
// engine (and without its locks).
void WriteBytesInAnotherProcess(const CString& path, long offset, const std::string& bytes)
{
    ChildProcess dd("/bin/sh", {"-c", "printf '" + bytes + "' | dd of='" + path.str() +
                                          "' bs=1 seek=" + std::to_string(offset) +
                                          " conv=notrunc status=none"});
    ASSERT_EQ(dd.Wait(std::chrono::seconds(60)), 0);
}

// A new file of this program alone with a table "Rows", watched.
void CreateWatched(CDB& db, CFileOwnership& own, const CString& path)
{
    db.Create(path, true);
    db.Execute("CREATE TABLE \"Rows\" (\"Value\" LONG_INT)");
    db.WatchOutsideChanges(own);
}

// An operation of its own that adds a row of "Rows" (one commit).
void SaveRow(CDB& db, int value)
{
    CDBMethodGuard guard(&db, "Save");
    db.Execute("INSERT INTO \"Rows\" VALUES (?)", {COleVariant(value)});
    db.MethodExit();
}

// Another program sets or lifts a flag of a file or folder (chattr); false
// when that cannot be done here.
bool bChattr(const char* flag, const std::string& path)
{
    if (!fs::exists("/usr/bin/chattr"))
        return false;
    ChildProcess change("/usr/bin/chattr", {flag, path});
    return change.Wait(std::chrono::seconds(60)) == 0;
}

// The byte as printf's octal escape (a backslash and three digits), for
// WriteBytesInAnotherProcess.
std::string OctalEscape(unsigned char byte)
{
    char escape[8];
    std::snprintf(escape, sizeof escape, "\\%03o", static_cast<unsigned>(byte));
    return escape;
}

void CopyInAnotherProcess(const CString& from, const CString& to)
{
    ChildProcess cp("/bin/cp", {from.str(), to.str()});
    ASSERT_EQ(cp.Wait(std::chrono::seconds(60)), 0);
}
} // namespace

TEST_F(DBTest, AWatchedFileChangedOutsideTakesNothingMore)
{
    struct Case
    {
        const char* name;
        std::function<void(const CString& path, const CString& other)> change;
        bool bFileStays;
    };
    const Case cases[] = {
        {"written over in place",
         [](const CString& path, const CString& other) { CopyInAnotherProcess(other, path); },
         true},
        {"replaced",
         [](const CString& path, const CString& other) { fs::rename(other.str(), path.str()); },
         true},
        {"removed", [](const CString& path, const CString&) { fs::remove(path.str()); }, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const CString path = m_dir.File("mine.tdb");
        const CString other = m_dir.File("other.tdb");
        MakeOther(other);
        CFileOwnership dbOwn;
        CDB db;
        db.Create(path, true);
        db.Execute("CREATE TABLE \"Blocks\" (\"Data\" LONGBINARY_BLOB)");
        db.WatchOutsideChanges(dbOwn);
        AddBlock(db, 'a');
        // The log was checkpointed into the file by the database itself.
        EXPECT_GT(fs::file_size(path.str()), std::uintmax_t(5 << 20));
        EXPECT_FALSE(db.bChangedOutside());
        const std::int64_t counter = COID::nCounterOf(db.GetNewOID(3).GetValue());

        c.change(path, other);
        const std::string bytes = Bytes(path);
        EXPECT_TRUE(db.bChangedOutside());
        // The counter as last written, without reading the other file.
        db.SetLastOID();
        EXPECT_EQ(db.nGetRememberedLastOID(), counter);
        // A write fails as one into a read-only database.
        EXPECT_THROW(AddBlock(db, 'b'), CDaoException);
        db.Close();

        EXPECT_EQ(fs::exists(path.str()), c.bFileStays);
        EXPECT_TRUE(Bytes(path) == bytes);
        EXPECT_FALSE(fs::exists((path + "-wal").str()));
        if (c.bFileStays)
        {
            EXPECT_EQ(Sql(path, "SELECT \"Name\" FROM \"Theirs\""), "theirs");
            EXPECT_EQ(Sql(path, "PRAGMA integrity_check"), "ok");
        }
        for (const CString& file : {path, other})
            for (const char* suffix : {"", "-wal", "-shm", ".lck"})
                fs::remove((file + suffix).str());
    }
}

// A file of this program alone in the rollback journal: every commit, in an
// operation, an explicit transaction or on its own, lands in the file itself
// (a copy of the file alone holds it, no log beside it) and is no outside
// change. A file moved while open keeps its commits, and the engine refuses
// to write it further.
TEST_F(DBTest, ARollbackFileHoldsEveryCommitAndOwnCommitsAreNoChange)
{
    const CString path = m_dir.File("mine.tdb");
    const CString copy = m_dir.File("copy.tdb");
    const CString moved = m_dir.File("moved.tdb");
    CFileOwnership dbOwn;
    CDB db(CDB::JOURNAL::ROLLBACK);
    db.Create(path, true);
    db.Execute("CREATE TABLE \"Blocks\" (\"Data\" LONGBINARY_BLOB)");
    db.WatchOutsideChanges(dbOwn);
    AddBlock(db, 'a');
    db.BeginTrans();
    AddBlock(db, 'b');
    db.CommitTrans();
    db.SetRootOID(db.GetNewOID(3));
    EXPECT_FALSE(db.bChangedOutside());
    EXPECT_FALSE(fs::exists((path + "-wal").str()));
    fs::copy_file(path.str(), copy.str());
    EXPECT_EQ(Sql(copy, "SELECT count(*) FROM \"Blocks\""), "2");

    // Moved within a transaction, past the database's own check: the
    // engine refuses the write (SQLITE_READONLY_DBMOVED).
    db.BeginTrans();
    fs::rename(path.str(), moved.str());
    EXPECT_THROW(AddBlock(db, 'c'), CDaoException);
    db.Close();
    EXPECT_EQ(Sql(moved, "SELECT count(*) FROM \"Blocks\""), "2");
    EXPECT_FALSE(fs::exists(path.str()));
}

// The watch handed over a Close and an Open of the same file keeps what it
// knew: a file changed outside stays changed (the open does not take its
// state anew), an unchanged one stays the program's own.
TEST_F(DBTest, AWatchHandedOverACloseKeepsAnOutsideChange)
{
    for (const bool change : {false, true})
    {
        SCOPED_TRACE(change);
        const CString path = m_dir.File(change ? "changed.tdb" : "kept.tdb");
        const CString other = m_dir.File("other.tdb");
        MakeOther(other);
        CFileOwnership dbOwn;
        CDB db(CDB::JOURNAL::ROLLBACK);
        db.Create(path, true);
        db.Execute("CREATE TABLE \"Blocks\" (\"Data\" LONGBINARY_BLOB)");
        db.WatchOutsideChanges(dbOwn);
        AddBlock(db, 'a');
        if (change)
            CopyInAnotherProcess(other, path);

        // The ownership outlives the connection: the file opened again is
        // compared with the one last written, never taken anew.
        db.Close();
        if (change)
        {
            EXPECT_THROW(db.Open(path, &dbOwn), CException);
            EXPECT_TRUE(dbOwn.bKnownChanged());
        }
        else
        {
            db.Open(path, &dbOwn);
            EXPECT_FALSE(db.bChangedOutside());
        }
        db.Close();
        for (const char* suffix : {"", ".lck"})
            fs::remove((other + suffix).str());
    }
}

// What another connection or program does to the file right after an own
// commit, before the operation that made it has ended: a commit through the
// engine and a write into the header are outside changes (the state is the
// one the commit left, taken while it still held the file's lock); a touch
// and a change of mode are not.
TEST_F(DBTest, AChangeRightAfterAnOwnCommitIsAnOutsideOneUnlessOnlyTimesOrMode)
{
    struct Case
    {
        const char* name;
        std::function<void(const CString& path)> change;
        bool bChanged;
    };
    const Case cases[] = {
        {"another connection's commit",
         [](const CString& path) { EXPECT_EQ(Sql(path, "PRAGMA user_version=7"), ""); }, true},
        {"another program's header write",
         [](const CString& path)
         {
             // The byte is made other than the one there: the own commit's
             // mark (bytes 60 to 63) is drawn at random, so a byte written
             // as it is would leave the header as it was.
             const auto there = static_cast<unsigned char>(Bytes(path).at(60));
             WriteBytesInAnotherProcess(path, 60, OctalEscape(static_cast<unsigned char>(~there)));
         },
         true},
        {"a touch",
         [](const CString& path) { ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), nullptr, 0), 0); },
         false},
        {"a change of mode", [](const CString& path) { ASSERT_EQ(::chmod(path.c_str(), 0600), 0); },
         false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const CString path = m_dir.File("mine.tdb");
        {
            CFileOwnership dbOwn;
            CDB db(CDB::JOURNAL::ROLLBACK);
            db.Create(path, true);
            db.Execute("CREATE TABLE \"Blocks\" (\"Data\" LONGBINARY_BLOB)");
            db.WatchOutsideChanges(dbOwn);
            {
                CDBMethodGuard guard(&db, "Save");
                AddBlock(db, 'a');
                db.MethodExit(); // the commit
                c.change(path);
            }
            EXPECT_EQ(db.bChangedOutside(), c.bChanged);
            // The next commit takes nothing into a changed file.
            if (c.bChanged)
                EXPECT_THROW(AddBlock(db, 'b'), CDaoException);
            else
                EXPECT_NO_THROW(AddBlock(db, 'b'));
            db.Close();
        }
        for (const char* suffix : {"", "-journal", ".lck"})
            fs::remove((path + suffix).str());
    }
}

// The state the database keeps of its file stays what a fresh look at the
// file would say, through a random run of its own writes of every kind
// (operations that go through or fail, explicit transactions committed or
// undone, writes on their own) mixed with touches and changes of mode: never
// a change, until another connection commits, and a change from then on,
// every write refused.
TEST_F(DBTest, TheKeptStateFollowsARandomRunOfOwnWritesTouchesAndOneOutsideCommit)
{
    for (unsigned seed = 1; seed <= 3; ++seed)
    {
        SCOPED_TRACE(seed);
        std::mt19937 random(seed);
        const CString path = m_dir.File("random.tdb");
        {
            CFileOwnership dbOwn;
            CDB db(CDB::JOURNAL::ROLLBACK);
            db.Create(path, true);
            db.Execute("CREATE TABLE \"Rows\" (\"Value\" LONG_INT)");
            db.WatchOutsideChanges(dbOwn);
            const int outsideAt = 20 + static_cast<int>(random() % 20);
            bool changed = false;
            for (int step = 0; step < 60; ++step)
            {
                SCOPED_TRACE(step);
                const auto write = [&](const std::function<void()>& own)
                {
                    if (changed)
                        EXPECT_THROW(own(), CException);
                    else
                        EXPECT_NO_THROW(own());
                };
                const DBParams value{COleVariant(step)};
                switch (step == outsideAt ? 7 : random() % 7)
                {
                case 0:
                    write([&] { db.Execute("INSERT INTO \"Rows\" VALUES (?)", value); });
                    break;
                case 1:
                    write(
                        [&]
                        {
                            CDBMethodGuard guard(&db, "Operation");
                            db.Execute("INSERT INTO \"Rows\" VALUES (?)", value);
                            db.MethodExit();
                        });
                    break;
                case 2:
                    write(
                        [&]
                        {
                            db.BeginTrans();
                            db.Execute("INSERT INTO \"Rows\" VALUES (?)", value);
                            db.CommitTrans();
                        });
                    break;
                case 3:
                    write(
                        [&]
                        {
                            db.BeginTrans();
                            db.Execute("INSERT INTO \"Rows\" VALUES (?)", value);
                            db.Rollback();
                        });
                    break;
                case 4:
                    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), nullptr, 0), 0);
                    break;
                case 5:
                    ASSERT_EQ(::chmod(path.c_str(), step % 2 ? 0600 : 0644), 0);
                    break;
                case 6:
                    // An operation that fails and is undone, what it handed
                    // out kept used.
                    write(
                        [&]
                        {
                            CDBMethodGuard guard(&db, "Failing");
                            db.GetNewOID(5);
                            db.Execute("INSERT INTO \"Rows\" VALUES (?)", value);
                            EXPECT_THROW(db.MethodExit("Failing", CDaoException(3260, "locked")),
                                         CEMCException);
                        });
                    break;
                case 7:
                    EXPECT_EQ(Sql(path, "INSERT INTO \"Rows\" VALUES (-1)"), "");
                    changed = true;
                    break;
                }
                EXPECT_EQ(db.bChangedOutside(), changed);
            }
            db.Close();
        }
        for (const char* suffix : {"", "-journal", ".lck"})
            fs::remove((path + suffix).str());
    }
}

// Another file renamed over the watched file while an own commit writes it
// (after the commit's own check, before it lets go of the file), of the same
// size as the file the commit leaves (a copy of it from before): the state
// the commit leaves is not taken for the file at the path, which is an
// outside change from then on.
TEST_F(DBTest, AFileRenamedOverTheOwnFileDuringAnOwnCommitIsAnOutsideChange)
{
    const CString path = m_dir.File("mine.tdb");
    const CString other = m_dir.File("other.tdb");
    CFileOwnership dbOwn;
    CDB db(CDB::JOURNAL::ROLLBACK);
    CreateWatched(db, dbOwn, path);
    SaveRow(db, 1);
    CopyInAnotherProcess(path, other);

    // In place of the database's own hook: the rename lands as the commit
    // begins to write.
    struct Rename
    {
        CString from;
        CString to;
    } rename{other, path};
    sqlite3_commit_hook(
        db.GetConnection(),
        [](void* context)
        {
            auto* r = static_cast<Rename*>(context);
            fs::rename(r->from.str(), r->to.str());
            return 0;
        },
        &rename);
    {
        CDBMethodGuard guard(&db, "Save");
        db.Execute("UPDATE \"Rows\" SET \"Value\" = 2");
        db.MethodExit();
    }
    EXPECT_TRUE(db.bChangedOutside());
    db.Close();
    EXPECT_EQ(Sql(path, "SELECT \"Value\" FROM \"Rows\""), "1");
}

// Two versions of one file that went their own ways, each saved as often
// since with rows of the same size: the same size and, but for the mark each
// own commit writes, the same first page. The other version copied over the
// watched file in place is an outside change.
TEST_F(DBTest, AnotherVersionOfTheFileSavedAsOftenIsAnOutsideChange)
{
    const CString path = m_dir.File("mine.tdb");
    const CString theirs = m_dir.File("theirs.tdb");
    CFileOwnership dbOwn;
    CDB db(CDB::JOURNAL::ROLLBACK);
    CreateWatched(db, dbOwn, path);
    CopyInAnotherProcess(path, theirs);
    {
        CFileOwnership otherOwn;
        CDB other(CDB::JOURNAL::ROLLBACK);
        other.Open(theirs);
        other.WatchOutsideChanges(otherOwn);
        SaveRow(other, 2);
        other.Close();
    }
    SaveRow(db, 1);
    ASSERT_FALSE(db.bChangedOutside());
    ASSERT_EQ(fs::file_size(path.str()), fs::file_size(theirs.str()));
    EXPECT_NE(Sql(path, "PRAGMA user_version"), Sql(theirs, "PRAGMA user_version"));

    CopyInAnotherProcess(theirs, path);
    EXPECT_TRUE(db.bChangedOutside());
    db.Close();
    EXPECT_EQ(Sql(path, "SELECT \"Value\" FROM \"Rows\""), "2");
}

// An own write that fails (the file made immutable meanwhile, which takes
// no write, not even root's) and is undone is no outside change: the engine
// forgets what it knew of the file, but its bytes are still the program's
// own. Once the file takes writes again, the next write is the program's.
TEST_F(DBTest, AnOwnWriteThatFailedAndWasUndoneIsNoOutsideChange)
{
    const auto chattr = [](const char* flag, const CString& path)
    { return bChattr(flag, path.str()); };
    const CString path = m_dir.File("mine.tdb");
    CFileOwnership dbOwn;
    CDB db(CDB::JOURNAL::ROLLBACK);
    CreateWatched(db, dbOwn, path);
    SaveRow(db, 1);
    if (!chattr("+i", path))
        GTEST_SKIP() << "no immutable files here";
    EXPECT_THROW(SaveRow(db, 2), CException);
    chattr("-i", path);
    EXPECT_FALSE(db.bChangedOutside());

    EXPECT_NO_THROW(SaveRow(db, 3));
    EXPECT_FALSE(db.bChangedOutside());
    db.Close();
    EXPECT_EQ(Sql(path, "SELECT group_concat(\"Value\") FROM \"Rows\""), "1,3");
    EXPECT_FALSE(fs::exists((path + "-journal").str()));
}

// The journal of an operation is at its name beside the file only from the
// operation's commit on: an operation undone before its commit, or whose
// commit the file's folder refuses (marked meanwhile, so that it would not
// let the journal go again), leaves nothing beside the file, and the file
// as it was; the next operation commits.
TEST_F(DBTest, AnOperationUndoneBeforeItsCommitLeavesNothingBesideTheFile)
{
    struct Case
    {
        const char* name;
        const char* flag; // set on the folder before the commit
        bool bUndone;     // the operation leaves by an exception
        const char* rows; // in the file afterwards
    };
    // Folders that cannot be marked here: the test is marked skipped, naming
    // them, once the other cases have run.
    std::string skipped;
    for (const Case c :
         {Case{"Committed", nullptr, false, "1,2"}, Case{"Undone", nullptr, true, "1"},
          Case{"InAnAppendOnlyFolder", "a", false, "1"},
          Case{"InAnImmutableFolder", "i", false, "1"}})
    {
        SCOPED_TRACE(c.name);
        const fs::path folder = fs::path(m_dir.File(c.name).str());
        fs::create_directory(folder);
        const CString path((folder / "mine.tdb").string());
        CFileOwnership dbOwn;
        CDB db(CDB::JOURNAL::ROLLBACK);
        CreateWatched(db, dbOwn, path);
        SaveRow(db, 1);
        const auto names = [&]
        {
            std::vector<std::string> in;
            for (const auto& entry : fs::directory_iterator(folder))
                in.push_back(entry.path().filename().string());
            std::sort(in.begin(), in.end());
            return in;
        };
        const std::vector<std::string> before = names();
        const std::string flag = c.flag ? c.flag : "";
        bool bJournalBeforeCommit = true;
        bool bFlagged = false;
        const auto save = [&]
        {
            CDBMethodGuard guard(&db, "Save");
            db.Execute("INSERT INTO \"Rows\" VALUES (?)", {COleVariant(2)});
            bJournalBeforeCommit = fs::exists((path + "-journal").str());
            bFlagged = !flag.empty() && bChattr(("+" + flag).c_str(), folder.string());
            if (c.bUndone)
                throw CUserException();
            db.MethodExit();
        };
        if (c.bUndone || c.flag)
            EXPECT_THROW(save(), CException);
        else
            EXPECT_NO_THROW(save());
        if (c.flag && !bFlagged)
        {
            skipped += std::string(" ") + c.name;
            continue;
        }
        EXPECT_FALSE(bJournalBeforeCommit);
        EXPECT_EQ(names(), before);
        if (bFlagged)
            bChattr(("-" + flag).c_str(), folder.string());
        EXPECT_FALSE(db.bChangedOutside());
        EXPECT_EQ(Sql(path, "SELECT group_concat(\"Value\") FROM \"Rows\""), c.rows);

        SaveRow(db, 3);
        db.Close();
        EXPECT_EQ(Sql(path, "SELECT group_concat(\"Value\") FROM \"Rows\""),
                  std::string(c.rows) + ",3");
        EXPECT_EQ(names(), before);
    }
    if (!skipped.empty())
        GTEST_SKIP() << "no such folder here:" << skipped;
}

// A commit into a watched file already larger than the process's file-size
// limit is refused by the database itself before anything is written (its
// undo could not be written back past the limit), and told as the save
// tells it: "File too large" with the limit in bytes, not the engine's
// refusal of the commit.
TEST_F(DBTest, ACommitIntoAFilePastTheLimitIsToldWithTheLimit)
{
    const CString path = m_dir.File("past.tdb");
    {
        CFileOwnership own;
        CDB db(CDB::JOURNAL::ROLLBACK);
        CreateWatched(db, own, path);
        SaveRow(db, 1);
    }
    const std::string before = Bytes(path);
    const rlim_t limit = before.size() - 1;
    const LimitedChild ended = RunUnderFileSizeLimit(limit,
                                                     [&](std::string& told)
                                                     {
                                                         told = "nothing told";
                                                         CFileOwnership own;
                                                         CDB db(CDB::JOURNAL::ROLLBACK);
                                                         db.Open(path);
                                                         db.WatchOutsideChanges(own);
                                                         try
                                                         {
                                                             SaveRow(db, 2);
                                                             told = "saved";
                                                         }
                                                         catch (const CEMCException& e)
                                                         {
                                                             told = e.sGetFailures().str();
                                                         }
                                                         return 0;
                                                     });
    ASSERT_TRUE(WIFEXITED(ended.status));
    EXPECT_EQ(WEXITSTATUS(ended.status), 0);
    EXPECT_EQ(ended.report, "3043 - File too large: this program may write files of at most " +
                                std::to_string(limit) + " bytes (its file-size limit)\n");
    EXPECT_TRUE(Bytes(path) == before) << "the file is no longer as last saved";
    EXPECT_EQ(Sql(path, "SELECT group_concat(\"Value\") FROM \"Rows\""), "1");
}
