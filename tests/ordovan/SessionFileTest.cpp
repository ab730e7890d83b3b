// The test document in its file: saved, closed and reopened; the record lock
// that keeps a second user (another database object or another process) out.

#include "NodeHelpers.h"
#include "SessionFixture.h"

#include "devices/ProxyNode.h"
#include "devices/SignalPath.h"
#include "devices/TestResourceFolder.h"
#include "ordovan/AmbientListFolder.h"
#include "ordovan/CompositeTrace.h"
#include "ordovan/Signal.h"
#include "ordovan/SignalList.h"
#include "ordovan/TestSetup.h"
#include "persist/EMCException.h"
#include "persist/RecordLock.h"

#include <sqlite3.h>

#include <sys/wait.h>
#include <unistd.h>

namespace
{
// Round-trips a CSession through a test database file and checks what comes back. FillTest builds
// a session with every stored part set, SaveTestAs writes it to m_path or to a file under m_dir,
// and OpenTest from SessionFixture reads it back, reporting refusals through m_messages. Lock
// tests hold the file open with a second CDB, or with a forked child process that signals over
// pipes, and expect the open to be refused. Proxy-node tests check that the file stores embedded
// copies of linked library nodes while the in-memory session keeps its links. The last test reads
// column names straight from the sqlite file to pin the table layout.
CTestResourceFolder* NewResourceFolder(const char* name)
{
    // The folder is returned without a parent; each caller hands it to a session setter or to
    // AddSubNode.
    auto* folder = new CTestResourceFolder(false);
    folder->SetName(name);
    return folder;
}

// A test with every stored part filled.
void FillTest(CSession& test)
{
    test.SetName("EMI 1");
    test.SetTestName("EMI 1");
    test.SetSetupName("Setup 7");
    test.SetOperatorName("Operator");
    test.SetCustomerName("Customer");
    test.SetEUTDescription("Device under test");
    test.SetProjectNumber("P-42");
    // The CRLF pair lets the reopen check prove that line breaks in Notes survive storage.
    test.SetNotes("line 1\r\nline 2");
    test.SetShowHeader(true);
    // Created and modified differ in every field, so swapped columns would fail the reopen checks.
    test.SetCreatedDateTime(COleDateTime(2024, 5, 6, 7, 8, 9));
    test.SetModifiedDateTime(COleDateTime(2024, 5, 7, 8, 9, 10));
    test.SetPercentFreqUncert(12.5f);
    test.SetActivePath("Path 1", false);
    CTuneSettings tune;
    tune.m_lTune = 1;
    tune.m_dSpan = 1.5e6;
    tune.m_nDemod = 2;
    // These three tune values are compared one by one after the reopen.
    test.SetTuneSettings(tune);

    auto* lines = NewResourceFolder("Limit Lines");
    test.SetLimitLines(lines);
    // Class B is added after the folder is given to the session; the reopened Limit Lines must
    // list it as its only child.
    lines->AddSubNode(NewResourceFolder("Class B"));
    test.SetEquipment(NewResourceFolder("Equipment"));
    test.SetPaths(NewResourceFolder("Signal Paths"));
    auto* ambients = new CAmbientListFolder(false);
    ambients->SetName("Ambient Lists");
    test.SetAmbientLists(ambients);

    auto* sequence = new CSequence(false);
    sequence->SetName("Test Sequence");
    test.SetSequence(sequence);
    // Four steps in a fixed order; the reopen expects the same order, so the sequence must be
    // stored ordered.
    for (const char* step : {"Sweep A", "Add peaks", "Measure", "Sweep B"})
        sequence->AddSubNode(new CStoredStep(step));
    test.SetInteractiveCompositeSweep(new CStoredStep("Sweep"));
    test.SetInteractiveMeasure(new CStoredStep("Signal Measurement"));
    test.SetInteractiveReport(new CStoredStep("Report"));
    // The interactive process is the very same object as the composite sweep, so afterwards the
    // run selection reads "Sweep", as the first test asserts.
    test.SetInteractiveProcess(test.pGetInteractiveCompositeSweep());

    // The color 0x00FF00 is checked again after the shallow read.
    test.Insert(new CCompositeTrace("Trace 1", 0x00FF00, TRACETYPE_MEASURED, 0.0, 0.0));
    std::vector<CSignal*> signals{new CSignal(30e6, -50.0f), new CSignal(80e6, -45.0f)};
    // Two signals of the test's own; the proxy tests later see four once two linked ambients are
    // added.
    test.Insert(signals);
    test.InsertSnapshot("Snap 1", "{\\rtf1 first}");
    // A graph capture is inserted only to show that, unlike the snapshot, it is not written to the
    // file.
    test.InsertGraphCapture("Graph 1", "{\\rtf1 graph}");
}
} // namespace

using SessionFileTest = SessionFixture;

TEST_F(SessionFileTest, ReopenedTestShowsWhatWasSaved)
{
    {
        // The session and its CDB live only in this block, so both are destroyed before OpenTest
        // reads the file; while they live, IsLocked reports the lock.
        CSession test(false);
        FillTest(test);
        ASSERT_EQ(test.sGetActiveRunSel(), "Sweep");
        CDB db;
        SaveTestAs(test, db, m_path);
        EXPECT_TRUE(test.IsLocked(&db));
    }

    std::unique_ptr<CDB> db;
    std::unique_ptr<CSession> test = OpenTest(m_path, db);
    ASSERT_TRUE(test);
    // An empty message list means the open posted neither a warning nor a refusal.
    EXPECT_TRUE(m_messages.GetTexts().empty());
    EXPECT_EQ(test->sGetTestName(), "EMI 1");
    EXPECT_EQ(test->sGetSetupName(), "Setup 7");
    EXPECT_EQ(test->sGetOperatorName(), "Operator");
    EXPECT_EQ(test->sGetCustomerName(), "Customer");
    EXPECT_EQ(test->sGetEUTDescription(), "Device under test");
    EXPECT_EQ(test->sGetProjectNumber(), "P-42");
    EXPECT_EQ(test->sGetNotes(), "line 1\r\nline 2");
    EXPECT_TRUE(test->bGetShowHeader());
    EXPECT_EQ(test->GetCreatedDateTime(), COleDateTime(2024, 5, 6, 7, 8, 9));
    EXPECT_EQ(test->GetModifiedDateTime(), COleDateTime(2024, 5, 7, 8, 9, 10));
    EXPECT_FLOAT_EQ(test->fGetPercentFreqUncert(), 12.5f);
    EXPECT_EQ(test->sGetActivePath(), "Path 1");
    EXPECT_EQ(test->GetTuneSettings().m_lTune, 1);
    EXPECT_DOUBLE_EQ(test->GetTuneSettings().m_dSpan, 1.5e6);
    EXPECT_EQ(test->GetTuneSettings().m_nDemod, 2);

    // Folders in key order, the test their parent.
    EXPECT_EQ(SubNodeNames(test.get()),
              (std::vector<std::string>{"Limit Lines", "Equipment", "Signal Paths", "Ambient Lists",
                                        "Test Sequence"}));
    // Each restored folder must point back to the reopened session as its parent, not just be
    // listed under it.
    NODEPOS pos;
    for (CTreeNode* child = test->pGetFirstSubNode(pos); child; child = test->pGetNextSubNode(pos))
        EXPECT_EQ(child->pGetParent(), test.get());
    EXPECT_EQ(SubNodeNames(test->pGetLimitLines()), (std::vector<std::string>{"Class B"}));
    // The ambient folder has to come back with its own type, not as a plain resource folder.
    EXPECT_NE(dynamic_cast<CAmbientListFolder*>(test->pGetAmbientLists()), nullptr);

    // The sequence in its order; the run selection chose the interactive sweep.
    EXPECT_EQ(SubNodeNames(test->pGetSequence()),
              (std::vector<std::string>{"Sweep A", "Add peaks", "Measure", "Sweep B"}));
    // The stored selection "Sweep" is resolved on reopen to the composite sweep step, which also
    // becomes the interactive process.
    EXPECT_EQ(test->sGetActiveRunSel(), "Sweep");
    ASSERT_NE(test->pGetInteractiveCompositeSweep(), nullptr);
    EXPECT_EQ(test->pGetInteractiveCompositeSweep()->sGetName(), "Sweep");
    EXPECT_EQ(test->pGetInteractiveProcess(), test->pGetInteractiveCompositeSweep());
    ASSERT_NE(test->pGetInteractiveReport(), nullptr);
    EXPECT_EQ(test->pGetInteractiveReport()->sGetName(), "Report");
    // FillTest never sets a trace-to-list step, so its stored reference must restore as null.
    EXPECT_EQ(test->pGetInteractiveTraceToList(), nullptr);

    // Traces and signals, under the reopened test's lock.
    CCompositeTrace* trace = test->pGetCompositeTrace("Trace 1");
    ASSERT_NE(trace, nullptr);
    // The trace and the signal list share the session's data lock, so both are guarded by that one
    // lock.
    EXPECT_EQ(trace->pGetLock(), &test->GetDataLock());
    ASSERT_NE(test->pGetSignalList(), nullptr);
    EXPECT_EQ(test->pGetSignalList()->size(), 2u);
    EXPECT_EQ(test->pGetSignalList()->pGetLock(), &test->GetDataLock());

    // Snapshots are stored, captures are not.
    std::vector<CString> names;
    // Both name lists are appended to one vector; getting only "Snap 1" proves the capture list is
    // empty after the reopen.
    test->GetSnapshotNames(names);
    test->GetGraphCaptureNames(names);
    EXPECT_EQ(names, (std::vector<CString>{"Snap 1"}));
    CString text;
    test->GetSnapshot("Snap 1", text);
    EXPECT_EQ(text, "{\\rtf1 first}");
}

TEST_F(SessionFileTest, MeasureSelectionComesBackAsTheInteractiveMeasurement)
{
    {
        CSession test(false);
        FillTest(test);
        // The selection is changed from the default "Sweep" so that the reopen must map "Measure"
        // to the measure step instead.
        test.SetActiveRunSel("Measure");
        CDB db;
        SaveTestAs(test, db, m_path);
    }
    std::unique_ptr<CDB> db;
    std::unique_ptr<CSession> test = OpenTest(m_path, db);
    ASSERT_TRUE(test);
    EXPECT_EQ(test->sGetActiveRunSel(), "Measure");
    EXPECT_EQ(test->pGetInteractiveProcess(), test->pGetInteractiveMeasure());
}

TEST_F(SessionFileTest, TestStaysLockedAfterSaveAndSaveAs)
{
    CSession test(false);
    FillTest(test);
    CDB first;
    SaveTestAs(test, first, m_path);
    // Save runs on the same CDB that SaveTestAs used, and afterwards the lock is still held there.
    test.Save(&first, true, true); // a plain save keeps the lock
    EXPECT_TRUE(test.IsLocked(&first));

    const CString otherPath((m_dir / "other.tdb").string());
    CDB second;
    // SaveTestAs to a second file; the session is then locked through the new CDB.
    SaveTestAs(test, second, otherPath);
    EXPECT_TRUE(test.IsLocked(&second));

    // Another user of the new file reads nothing and gets no lock.
    {
        CDB db;
        db.Open(otherPath);
        // A second session on its own CDB stands for another user of the new file.
        CSession intruder(false);
        intruder.SetInMemory(false);
        intruder.SetOID(db.GetRootOID());
        // Restore with these flags must not throw while the file is locked; it reads no fields and
        // takes no lock, leaving the name empty and the sequence null.
        EXPECT_NO_THROW(intruder.Restore(&db, true, false));
        EXPECT_FALSE(intruder.IsLocked(&db));
        EXPECT_TRUE(intruder.sGetTestName().IsEmpty());
        EXPECT_EQ(intruder.pGetSequence(), nullptr);
    }
    std::unique_ptr<CDB> db;
    // OpenTest returns null and posts exactly one message carrying the in-use text.
    EXPECT_FALSE(OpenTest(otherPath, db));
    const std::vector<CString> texts = m_messages.GetTexts();
    ASSERT_EQ(texts.size(), 1u);
    // Find returns -1 when the text is absent, so this checks that the message contains it.
    EXPECT_NE(texts[0].Find("Database in use by another user . . . Failed to lock the database "
                            "for exclusive use. Try again."),
              -1);
}

TEST_F(SessionFileTest, OpenRefusedWhileAnotherProcessHoldsTheTest)
{
    {
        CSession test(false);
        FillTest(test);
        CDB db;
        SaveTestAs(test, db, m_path);
    }
    // The child answers on held; release stays empty until the parent lets the child close the
    // test.
    int held[2];
    int release[2];
    ASSERT_EQ(::pipe(held), 0);
    ASSERT_EQ(::pipe(release), 0);
    const pid_t child = ::fork();
    ASSERT_NE(child, -1);
    // Only the child process runs this branch; fork returns 0 there.
    if (child == 0)
    {
        // The other program: opens the test and keeps it until told.
        char answer = 'n';
        // answer stays 'n' unless the child really got the lock, so the parent fails instead of
        // testing an unlocked file.
        try
        {
            CDB db;
            db.Open(m_path);
            CSession test(false);
            test.SetInMemory(false);
            test.SetOID(db.GetRootOID());
            // The child opens the file the way the intruder above does, through its own CDB.
            test.Restore(&db, true, false);
            if (test.IsLocked(&db))
                answer = 'y';
            (void)!::write(held[1], &answer, 1);
            // The child blocks here, keeping the lock, until the parent writes to release.
            char go = 0;
            (void)!::read(release[0], &go, 1);
        }
        catch (...)
        {
            (void)!::write(held[1], &answer, 1);
        }
        ::_exit(0);
    }
    char answer = 0;
    // This read blocks until the child has answered; one byte must arrive.
    ASSERT_EQ(::read(held[0], &answer, 1), 1);
    ASSERT_EQ(answer, 'y');

    std::unique_ptr<CDB> db;
    // While the child holds the lock the open is refused with exactly one message.
    EXPECT_FALSE(OpenTest(m_path, db));
    const std::vector<CString> texts = m_messages.GetTexts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_NE(texts[0].Find(Text(4922).c_str()), -1);

    const char go = 'g';
    // This wakes the child, which leaves its try block and frees the session and CDB holding the
    // lock.
    ASSERT_EQ(::write(release[1], &go, 1), 1);
    int status = 0;
    // Waiting for the child to exit makes sure the lock is gone before the next open.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // fork copied all four descriptors, so the parent still holds both ends of each pipe and
    // closes them here.
    for (int fd : {held[0], held[1], release[0], release[1]})
        ::close(fd);

    // Once the other program has let go, the test opens.
    std::unique_ptr<CSession> test = OpenTest(m_path, db);
    ASSERT_TRUE(test);
    EXPECT_EQ(test->sGetTestName(), "EMI 1");
}

TEST_F(SessionFileTest, SavedFileHoldsCopiesWhileTheTestKeepsItsLinks)
{
    // The library: a limit line and an ambient list with two ambient signals.
    CMeasurementResources library(false);
    library.SetName("System Resources");
    auto* libraryLines = AddNamed(library, new CFolder(false), "Limit Lines");
    auto* lineA = AddNamed(*libraryLines, new CFolder(false), "Line A");
    auto* libraryAmbients = AddNamed(library, new CFolder(false), "Ambient Lists");
    // Site is the ambient list that the test links to; its two signals are flagged ambient.
    auto* ambientList = AddNamed(*libraryAmbients, new CSignalList(false), "Site");
    for (double freq : {100e6, 200e6})
    {
        auto* signal = new CSignal(freq, -60.0f);
        signal->SetAmbient(true);
        ambientList->AmbientInsert(signal);
    }

    {
        CSession test(false);
        FillTest(test);
        // The library is attached so that proxies made with SetResourceNode can be resolved
        // against it.
        test.SetResources(&library);
        auto* lineLink = new CProxyNode(false);
        lineLink->SetResourceNode(lineA, lineA->sGetPathFromRoot());
        test.pGetLimitLines()->AddSubNode(lineLink);
        auto* listLink = new CProxyNode(false);
        listLink->SetResourceNode(ambientList, ambientList->sGetPathFromRoot());
        test.pGetAmbientLists()->AddSubNode(listLink);
        EXPECT_EQ(test.pGetSignalList()->size(), 4u); // two of the test, two ambients
        // The list link embeds the session's own signal list, which now holds the test's two
        // signals plus the two ambients.
        listLink->SetEmbeddedResource(test.pGetSignalList(), false);

        CDB db;
        SaveTestAs(test, db, m_path);
        // After the save the line link in memory holds no copy and still resolves to Line A in the
        // library, while the list link keeps the session list and is clean.
        EXPECT_EQ(lineLink->pGetEmbeddedResource(), nullptr);
        EXPECT_EQ(listLink->pGetEmbeddedResource(), test.pGetSignalList());
        EXPECT_FALSE(listLink->IsDirty(false));
        EXPECT_EQ(lineLink->pGetLinkedNode(&library), lineA);
    }

    std::unique_ptr<CDB> db;
    std::unique_ptr<CSession> test = OpenTest(m_path, db);
    ASSERT_TRUE(test);
    NODEPOS pos;
    // The reopened Limit Lines holds Class B first and the link second, in the order they were
    // added.
    CTreeNode* first = test->pGetLimitLines()->pGetFirstSubNode(pos);
    CTreeNode* second = test->pGetLimitLines()->pGetNextSubNode(pos);
    auto* lineLink = dynamic_cast<CProxyNode*>(second);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(lineLink, nullptr);
    // The reopened session has no library attached, so the link carries the copy of Line A that
    // was stored in the file.
    ASSERT_NE(lineLink->pGetEmbeddedResource(), nullptr);
    EXPECT_EQ(lineLink->pGetEmbeddedResource()->sGetName(), "Line A");

    NODEPOS ambientPos;
    auto* listLink =
        dynamic_cast<CProxyNode*>(test->pGetAmbientLists()->pGetFirstSubNode(ambientPos));
    ASSERT_NE(listLink, nullptr);
    // The ambient link again shows the session's signal list, whose size of four includes the
    // stored ambients.
    EXPECT_EQ(listLink->pGetEmbeddedResource(), test->pGetSignalList());
    EXPECT_EQ(test->pGetSignalList()->size(), 4u);
    test->SetResources(nullptr);
}

TEST_F(SessionFileTest, SavedFileKeepsExactlyTheDevicesItsPathsUse)
{
    // The library: two cables, and a path through the first.
    CMeasurementResources library(false);
    library.SetName("System Resources");
    auto* equipment = AddNamed(library, new CFolder(false), "Equipment");
    auto* cables = AddNamed(*equipment, new CFolder(false), "Cables");
    for (const char* name : {"Cable 1", "Cable 2"})
        AddNamed(*cables, new CFolder(false), name);
    auto* paths = AddNamed(library, new CFolder(false), "Signal Paths");
    auto* path = AddNamed(*paths, new CSignalPath(false), "Path 1");
    auto* cableLink = new CProxyNode(false);
    // Only Cable 1 is linked from the path; Cable 2 is never used by it.
    CTreeNode* cable1 = cables->pGetSubNode("Cable 1", 0, 0);
    cableLink->SetResourceNode(cable1, cable1->sGetPathFromRoot());
    path->AddSubNode(cableLink);

    {
        CSession test(false);
        FillTest(test);
        test.SetResources(&library);
        // The test's own Cables folder starts with a device no path uses.
        auto* testCables = AddNamed(*test.pGetEquipment(), new CFolder(false), "Cables");
        AddNamed(*testCables, new CFolder(false), "Old Cable");
        auto* pathLink = new CProxyNode(false);
        pathLink->SetResourceNode(path, path->sGetPathFromRoot());
        test.pGetSubNode("Signal Paths", 0, 0)->AddSubNode(pathLink);

        CDB db;
        SaveTestAs(test, db, m_path);
        // In memory the test links again and holds no cloned device.
        EXPECT_EQ(pathLink->pGetEmbeddedResource(), nullptr);
        EXPECT_TRUE(SubNodeNames(testCables).empty());
    }

    std::unique_ptr<CDB> db;
    std::unique_ptr<CSession> test = OpenTest(m_path, db);
    ASSERT_TRUE(test);
    // The node path separates folder names with a caret.
    CTreeNode* testCables = test->pGetNodeFromPath("Equipment^Cables", 0, 0);
    ASSERT_NE(testCables, nullptr);
    // The file keeps the device the path uses, Cable 1, and neither Cable 2 nor Old Cable.
    EXPECT_EQ(SubNodeNames(testCables), (std::vector<std::string>{"Cable 1"}));
    NODEPOS pos;
    auto* pathLink =
        dynamic_cast<CProxyNode*>(test->pGetSubNode("Signal Paths", 0, 0)->pGetFirstSubNode(pos));
    ASSERT_NE(pathLink, nullptr);
    auto* copy = dynamic_cast<CSignalPath*>(pathLink->pGetEmbeddedResource());
    ASSERT_NE(copy, nullptr);
    // The stored copy of the path holds a node named Cable 1 as its only child.
    EXPECT_EQ(SubNodeNames(copy), (std::vector<std::string>{"Cable 1"}));
}

TEST_F(SessionFileTest, AmbientLinkStoredWithACopyShowsTheTestsOwnList)
{
    {
        CSession test(false);
        FillTest(test);
        auto* link = new CProxyNode(false);
        link->SetName("Site");
        auto* copy = new CSignalList(false);
        copy->SetName("Site");
        // The link owns its own copy of an ambient list here, unlike the proxy test, which
        // embedded the session list.
        link->SetEmbeddedResource(copy, true);
        test.pGetAmbientLists()->AddSubNode(link);
        CDB db;
        SaveTestAs(test, db, m_path);
    }
    std::unique_ptr<CDB> db;
    std::unique_ptr<CSession> test = OpenTest(m_path, db);
    ASSERT_TRUE(test);
    NODEPOS pos;
    auto* link = dynamic_cast<CProxyNode*>(test->pGetAmbientLists()->pGetFirstSubNode(pos));
    ASSERT_NE(link, nullptr);
    // The stored copy gave way to the test's list (and was freed).
    EXPECT_EQ(link->pGetEmbeddedResource(), test->pGetSignalList());
}

TEST_F(SessionFileTest, AFailedSaveLeavesTheChangedAmbientLinkDirty)
{
    {
        CSession test(false);
        FillTest(test);
        auto* link = new CProxyNode(false);
        link->SetName("Site");
        test.pGetAmbientLists()->AddSubNode(link);
        CDB db;
        // The link is saved with no embedded resource; after reopen it still points at the
        // session's signal list.
        SaveTestAs(test, db, m_path);
    }
    std::unique_ptr<CDB> db;
    std::unique_ptr<CSession> test = OpenTest(m_path, db);
    ASSERT_TRUE(test);
    NODEPOS pos;
    auto* link = dynamic_cast<CProxyNode*>(test->pGetAmbientLists()->pGetFirstSubNode(pos));
    ASSERT_NE(link, nullptr);
    ASSERT_EQ(link->pGetEmbeddedResource(), test->pGetSignalList());

    // The user renames the link; another user holds its row, so the save fails.
    link->SetName("Site 2");
    link->SetDirty(true, false);
    CDB other;
    other.Open(m_path);
    int holder = 0;
    // The second CDB locks the lock-file offset computed from the link's OID, so the save cannot
    // write that row.
    other.pGetLockFile()->Lock(CRecordLockFile::nOffsetOf(link->GetOID().GetValue()), &holder);
    // The save must fail with CEMCException, and the dirty flags of the link and the session must
    // both survive the failure.
    EXPECT_THROW(test->Save(db.get(), true, true), CEMCException);
    EXPECT_TRUE(link->IsDirty(false)) << "the rename is not in the file";
    EXPECT_TRUE(test->IsDirty(false));
}

TEST_F(SessionFileTest, TestReadShallowlyReadsItsTracesOnDemand)
{
    {
        CSession test(false);
        FillTest(test);
        // A second trace; the names read back list Trace 2 ahead of Trace 1.
        test.Insert(new CCompositeTrace("Trace 2", 0x0000FF, TRACETYPE_MEASURED, 0.0, 0.0));
        CDB db;
        SaveTestAs(test, db, m_path);
    }
    // As when traces are imported from another test file: the second test
    // gets its database and is read shallowly.
    auto* db = new CDB();
    db->Open(m_path);
    CSession other(false);
    other.SetDB(db);
    other.SetInMemory(false);
    other.SetOID(db->GetRootOID());
    // Restore with these flags reads the session shallowly, with traces loaded only when asked
    // for.
    other.Restore(db, false, true);

    std::vector<CString> names;
    other.GetCompositeTraceNames(names);
    EXPECT_EQ(names, (std::vector<CString>{"Trace 2", "Trace 1"}));
    CCompositeTrace* trace = other.pGetCompositeTrace("Trace 1");
    ASSERT_NE(trace, nullptr);
    // Asking for a trace by name loads it, so it is in memory afterwards, with its stored color
    // and under the session's data lock.
    EXPECT_TRUE(trace->bInMemory());
    EXPECT_EQ(trace->GetColor(), 0x00FF00u);
    EXPECT_EQ(trace->pGetLock(), &other.GetDataLock());
    // An unknown name gives null.
    EXPECT_EQ(other.pGetCompositeTrace("Trace 3"), nullptr);
}

TEST_F(SessionFileTest, StoredColumnsOfTheTestAndOfASetup)
{
    {
        CSession test(false);
        FillTest(test);
        CDB db;
        SaveTestAs(test, db, m_path);
        auto* setup = new CTestSetup(false);
        CDB setupDB;
        // The setup gets its own file, created before the save; the setup is deleted once the save
        // is done.
        setupDB.Create(CString((m_dir / "setup.rdb").string()), true);
        setup->Save(&setupDB, true, true);
        delete setup;
    }
    auto columns = [](const std::filesystem::path& file, const char* table)
    {
        std::vector<std::string> names;
        sqlite3* con = nullptr;
        EXPECT_EQ(sqlite3_open(file.c_str(), &con), SQLITE_OK);
        sqlite3_stmt* st = nullptr;
        const std::string sql = std::string("SELECT name FROM pragma_table_info('") + table + "')";
        EXPECT_EQ(sqlite3_prepare_v2(con, sql.c_str(), -1, &st, nullptr), SQLITE_OK);
        while (st && sqlite3_step(st) == SQLITE_ROW)
            names.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        // sqlite3_finalize accepts a null statement and does nothing.
        sqlite3_finalize(st);
        sqlite3_close(con);
        return names;
    };
    const std::vector<std::string> test = columns(m_dir / "test.tdb", "CSession");
    const std::vector<std::string> expectedTest = {"Setup Name",
                                                   "Operator Name",
                                                   "Test Name",
                                                   "Customer Name",
                                                   "EUT Description",
                                                   "Project Number",
                                                   "Notes",
                                                   "Created Time",
                                                   "Modified Time",
                                                   "Paths OID",
                                                   "Limit Lines OID",
                                                   "Ambient Lists OID",
                                                   "Sequence OID",
                                                   "Interactive Composite Sweep OID",
                                                   "Interactive Measure OID",
                                                   "Interactive Report OID",
                                                   "Interactive Trace to List OID",
                                                   "Interactive List Process OID",
                                                   "Interactive Graph Process OID",
                                                   "Composite Traces OID",
                                                   "Signal List OID",
                                                   "Active Path Name",
                                                   "Snapshots OID",
                                                   "Active Run Selection",
                                                   "Equipment OID",
                                                   "Show Header",
                                                   "Tune Settings OID",
                                                   "Percent of Freq Uncert"};
    ASSERT_GE(test.size(), expectedTest.size());
    // Only the trailing columns are compared, so any columns stored ahead of them are not pinned
    // by this test.
    EXPECT_EQ(std::vector<std::string>(test.end() - expectedTest.size(), test.end()), expectedTest);
    const std::vector<std::string> setup = columns(m_dir / "setup.rdb", "CTestSetup");
    const std::vector<std::string> expectedSetup = {"Description", "Active Path",
                                                    "Active Run Selection", "Test Setup OID",
                                                    "Percent Of Freq Uncert"};
    // The setup table is checked the same way, by its last five columns only.
    ASSERT_GE(setup.size(), expectedSetup.size());
    EXPECT_EQ(std::vector<std::string>(setup.end() - expectedSetup.size(), setup.end()),
              expectedSetup);
}
