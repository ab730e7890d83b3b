#pragma once
// What the test file tests share: what a test (file) holds as far as they
// look, its reading back as another reader does, another program writing
// over a file in place, and the window's test file commands with scripted
// writes, to which the window's own save goes (CommandsFixture).

#include "FilesFixture.h"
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

#include <gtest/gtest.h>

#include <chrono>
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

protected:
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
