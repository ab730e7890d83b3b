#pragma once
// What the test file tests share: what a test (file) holds as far as they
// look, its reading back as another reader does (of the file alone too),
// another program or process writing over a file in place, committing to it,
// holding a read of it, killed in the middle of writing it or changing its
// attributes, the engine's integrity check of a file, and the window's test
// file commands with
// scripted writes, to which the window's own save goes (CommandsFixture).

#include "FilesFixture.h"
#include "mainapp/ReaderWait.h"
#include "mainapp/ShellDialogs.h"
#include "mainapp/TestFileCommands.h"
#include "ordovan/CompositeTrace.h"
#include "ordovan/Session.h"
#include "persist/DB.h"
#include "persist/DBMethodGuard.h"
#include "persist/EMCException.h"
#include "support/ReceiverState.h"
#include "support/Trace.h"
#include "testsupport/ChildProcess.h"
#include "testsupport/HeldRead.h"
#include "toolwell/UserMessages.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace test_files
{
// What a test file holds, as far as these tests look.
struct Content
{
    std::string notes;
    std::string setup;
    std::vector<std::string> traces;
    bool operator==(const Content&) const = default;
};

inline Content ContentOf(CSession& test)
{
    Content content{test.sGetNotes().str(), test.sGetSetupName().str(), {}};
    std::vector<CString> names;
    test.GetCompositeTraceNames(names);
    for (const CString& name : names)
        content.traces.push_back(name.str());
    return content;
}

// The test of a file, read without locks (and without changing its journal).
inline Content ReadBack(const std::string& path)
{
    CDB db(CDB::JOURNAL::AS_IS);
    db.Open(path);
    CSession test(false);
    test.SetInMemory(false);
    test.SetOID(db.GetRootOID());
    test.Restore(&db, false, false);
    Content content = ContentOf(test);
    db.Close();
    return content;
}

inline void AddTrace(CSession& test, const char* name)
{
    test.Insert(new CCompositeTrace(name, 0xFF, TRACETYPE_MEASURED, 0.0, 0.0));
}

// Adds a swept trace of points points (more bytes than the engine keeps in
// its cache for a handful of them).
inline void AddSweptTrace(CSession& test, const char* name, unsigned points)
{
    auto* trace = new CCompositeTrace(name, 0xFF, TRACETYPE_MEASURED, 0.0, 0.0);
    CTrace c1(points, nullptr, 0, 1, INTERPOLATION_LINEAR);
    CTrace c2(points, nullptr, 0, 1, INTERPOLATION_LINEAR);
    std::vector<float> amps(points, -80.0f);
    CReceiverState state;
    state.SetStartFreq(30e6);
    state.SetStopFreq(1e9);
    state.SetRBW(120e3f);
    trace->Insert(points, amps.data(), c1, c2, state);
    test.Insert(trace);
}

// A byte copy of the file alone, without anything beside it.
inline Content ReadBackCopy(const std::string& path, const std::string& copy)
{
    std::filesystem::remove(copy);
    std::filesystem::copy_file(path, copy);
    return ReadBack(copy);
}

// Runs one SQL text on the file at path through a connection of its own.
inline void Sql(const std::string& path, const char* sql)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

// Another process opens the file, runs sql on it and closes it again.
inline void SqlInAnotherProcess(const std::string& path, const char* sql)
{
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0)
    {
        sqlite3* db = nullptr;
        int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
        if (rc == SQLITE_OK)
            rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
        sqlite3_close(db);
        ::_exit(rc == SQLITE_OK ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

inline void OpenAndCloseInAnotherProcess(const std::string& path)
{
    SqlInAnotherProcess(path, "SELECT count(*) FROM sqlite_master");
}

// Another program that was writing the file is killed in the middle of its
// transaction (as by a crash or a power cut): it deleted a row of every table
// with a cache too small to hold the change, so that the engine wrote pages
// into the file, and the journal of the old pages (a hot journal) stays
// beside it.
inline void KillWriterMidTransaction(const std::string& path)
{
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0)
    {
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK ||
            sqlite3_exec(db, "PRAGMA cache_size=2; BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK)
            ::_exit(1);
        std::vector<std::string> tables;
        sqlite3_exec(
            db, "SELECT name FROM sqlite_master WHERE type='table'",
            [](void* names, int, char** values, char**)
            {
                static_cast<std::vector<std::string>*>(names)->push_back(values[0]);
                return 0;
            },
            &tables, nullptr);
        for (const std::string& table : tables)
        {
            const std::string sql = "DELETE FROM \"" + table +
                                    "\" WHERE rowid=(SELECT min(rowid) FROM \"" + table + "\")";
            if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
                ::_exit(1);
        }
        ::kill(::getpid(), SIGKILL);
        ::_exit(1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    std::error_code error;
    ASSERT_GT(std::filesystem::file_size(path + "-journal", error), 0u) << error.message();
}

// Another program changes a file's attributes (chattr): an immutable file
// or folder takes no write, not even root's. False when that cannot be done
// here (no chattr, or a file system without the flag).
inline bool bChattr(const std::string& flag, const std::string& path)
{
    for (const char* program : {"/usr/bin/chattr", "/bin/chattr"})
        if (std::filesystem::exists(program))
        {
            ChildProcess chattr(program, {flag, path});
            return chattr.Wait(std::chrono::seconds(60)) == 0;
        }
    return false;
}

// What the engine's integrity check says of the file at path, read from
// outside ("ok" for a whole database).
inline std::string IntegrityOf(const std::string& path)
{
    sqlite3* db = nullptr;
    std::string result = "cannot open";
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK)
    {
        result.clear();
        char* error = nullptr;
        sqlite3_exec(
            db, "PRAGMA integrity_check",
            [](void* out, int, char** values, char**)
            {
                *static_cast<std::string*>(out) += values[0] ? values[0] : "";
                return 0;
            },
            &result, &error);
        if (error)
            result += error;
        sqlite3_free(error);
    }
    sqlite3_close(db);
    return result;
}

// Another program writes a byte into the file's header, in place, without
// the engine. The byte is made other than the one there: it is the first of
// the own commits' mark (bytes 60 to 63), drawn at random, so that a fixed
// byte would now and then leave the header as it was.
inline void WriteHeaderInAnotherProcess(const std::string& path)
{
    char there = 0;
    {
        std::ifstream file(path, std::ios::binary);
        ASSERT_TRUE(file.seekg(60) && file.get(there)) << path;
    }
    char escape[8];
    std::snprintf(escape, sizeof escape, "\\%03o",
                  static_cast<unsigned>(static_cast<unsigned char>(~there)));
    ChildProcess dd("/bin/sh", {"-c", std::string("printf '") + escape + "' | dd of='" + path +
                                          "' bs=1 seek=60 conv=notrunc status=none"});
    ASSERT_EQ(dd.Wait(std::chrono::seconds(60)), 0);
}

// Another program writes the bytes of from over the file at to, in place:
// the same file (its inode kept), new bytes, as "cp" does.
inline void WriteOverInPlace(const std::string& from, const std::string& to)
{
    ChildProcess cp("/bin/cp", {from, to});
    ASSERT_EQ(cp.Wait(std::chrono::seconds(60)), 0);
}

// The commands with something another program does just before the test is
// written (m_before, once) or right after the save's commit, before the save
// has ended (m_afterCommit, once), and a write that fails after writing
// while m_bFail is set.
class ScriptedWrites : public CTestFileCommands
{
public:
    using CTestFileCommands::CTestFileCommands;
    std::function<void()> m_before;
    std::function<void()> m_afterCommit;
    bool m_bFail = false;
    // How long a Save waits for another program's read.
    std::chrono::milliseconds m_readerWaitBound = CReaderWait::BOUND;

protected:
    std::chrono::milliseconds ReaderWaitBound() const override { return m_readerWaitBound; }
    void WriteTest(CSession& test, CDB& db) override
    {
        if (m_before)
            std::exchange(m_before, nullptr)();
        if (m_afterCommit)
        {
            CDBMethodGuard save(&db, "Scripted save");
            CTestFileCommands::WriteTest(test, db);
            db.MethodExit(); // the commit
            std::exchange(m_afterCommit, nullptr)();
            return;
        }
        CTestFileCommands::WriteTest(test, db);
        if (m_bFail)
            throw CEMCException("Injected write failure", 1);
    }
};

// The program's shell dialogs with the window's save going to the commands
// under test.
class RoutedShellDialogs : public CShellDialogs
{
public:
    bool bSaveTestFile(CMainFrame&, bool bSaveAs) override
    {
        return m_pFiles->SaveTestFile(bSaveAs);
    }
    CTestFileCommands* m_pFiles = nullptr;
};
// The application with the test file commands under test (m_files), to
// which the window's own save goes.
class CommandsFixture : public FilesFixture
{
protected:
    void SetUp() override
    {
        FilesFixture::SetUp();
        m_files = std::make_unique<ScriptedWrites>(Frame(), m_app);
        m_shell.m_pFiles = m_files.get();
        m_app.SetShellDialogs(&m_shell);
    }
    // The numbers of the messages shown since shownBefore of them were.
    std::vector<unsigned int> ShownSince(size_t shownBefore) const
    {
        const std::vector<unsigned int> ids = m_messages.GetIds();
        return std::vector<unsigned int>(ids.begin() + std::min(shownBefore, ids.size()),
                                         ids.end());
    }
    // The file at path is another program's now: closing asks about it
    // (11254, answered Cancel), and so does the next Save (11241), whose No
    // (11242) keeps that file's bytes.
    void ExpectClosingAndTheNextSaveAskAbout(const std::string& path)
    {
        const std::string theirs = Bytes(path);
        const size_t shownBefore = m_messages.GetIds().size();
        m_messages.AnswerBox(IDCANCEL);
        EXPECT_FALSE(Frame().close());
        EXPECT_EQ(ShownSince(shownBefore), std::vector<unsigned int>{11254u});
        m_messages.AnswerBox(IDNO);
        EXPECT_FALSE(m_files->SaveTestFile(false));
        EXPECT_EQ(ShownSince(shownBefore), (std::vector<unsigned int>{11254u, 11241u, 11242u}));
        EXPECT_TRUE(Bytes(path) == theirs);
    }
    // Saves the current test as path (through the Save As dialog).
    void SaveAs(const std::string& path, bool bExpected = true)
    {
        m_dialogs.m_files.push_back(path);
        ASSERT_EQ(m_files->SaveTestFile(true), bExpected);
    }

    std::unique_ptr<ScriptedWrites> m_files;
    RoutedShellDialogs m_shell;
};
} // namespace test_files
