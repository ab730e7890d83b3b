// The test document in memory: defaults, dirty marking of the header, tree
// children, run selection and the data lock shared with traces and signals.

#include "SessionFixture.h"

#include "devices/TestResourceFolder.h"
#include "ordovan/CompositeTrace.h"
#include "ordovan/SignalList.h"
#include "ordovan/TreeNodePair.h"
#include "platform/Messages.h"
#include "support/Folder.h"
#include "testsupport/RecordingTarget.h"

#include <functional>
#include <memory>
#include <stdexcept>

// MFC's DYNCREATE macro gives CStoredStep run-time class information under CProcess and a factory
// that builds it by class, which the session's process handling can rely on.
IMPLEMENT_DYNCREATE(CStoredStep, CProcess)

namespace
{
// A folder that reports its destruction.
class CWatchedFolder : public CTestResourceFolder
{
public:
    // The flag is held by reference, so the bool passed in must outlive the folder. The test reads
    // that flag to learn whether the session deleted the folder.
    CWatchedFolder(const char* name, bool& destroyed)
        : CTestResourceFolder(false), m_destroyed(destroyed)
    {
        SetName(name);
    }
    // Setting the caller's flag here is the only sign the test gets that a setter of the session
    // destroyed the folder it held before.
    ~CWatchedFolder() override { m_destroyed = true; }

private:
    // This is a reference, not a copy, so the destructor writes straight into the test's local
    // bool.
    bool& m_destroyed;
};
} // namespace

using SessionTest = SessionFixture;

TEST_F(SessionTest, NewTestHasTheDefaults)
{
    // The times taken before and after construction bracket the creation stamp. The checks use
    // "not earlier" and "not later" so that an equal time still passes.
    const COleDateTime before = COleDateTime::GetCurrentTime();
    CSession test(false);
    const COleDateTime after = COleDateTime::GetCurrentTime();

    EXPECT_EQ(test.sGetActiveRunSel(), "Test Sequence");
    EXPECT_FLOAT_EQ(test.fGetPercentFreqUncert(), 20.0f);
    EXPECT_EQ(test.GetRcvTraceColor(), 0xFF0000u);
    EXPECT_TRUE(test.bGetAutoAddResources());
    EXPECT_FALSE(test.bGetShowHeader());
    // A new test is stamped once, so its created and modified times are the same value.
    EXPECT_EQ(test.GetCreatedDateTime(), test.GetModifiedDateTime());
    EXPECT_FALSE(test.GetCreatedDateTime() < before);
    EXPECT_FALSE(after < test.GetCreatedDateTime());
    EXPECT_EQ(test.nGetTraceCreateStatus(), 0);
    EXPECT_TRUE(test.sGetTestName().IsEmpty());
    EXPECT_FALSE(test.bGetProcessAborting());
    ASSERT_NE(test.pGetSignalList(), nullptr);
    EXPECT_EQ(test.pGetSignalList()->size(), 0u);
    EXPECT_NE(test.pGetUndoMgr(), nullptr);
    EXPECT_EQ(test.pGetSequence(), nullptr);
    EXPECT_EQ(test.pGetDB(), nullptr);
    // The NODEPOS is the cursor that pGetFirstSubNode fills in. A null result means the new test
    // has no children yet.
    NODEPOS pos;
    EXPECT_EQ(test.pGetFirstSubNode(pos), nullptr);
    // The signal list works under the test's lock.
    EXPECT_EQ(test.pGetSignalList()->pGetLock(), &test.GetDataLock());
}

TEST_F(SessionTest, HeaderSettersMarkDirtyOnlyOnChange)
{
    CSession test(false);
    const COleDateTime other(2020, 1, 2, 3, 4, 5);
    // This is the same moment as the created time but marked invalid. Setting it as the modified
    // time then differs only in status, which proves that the status alone counts as a change.
    COleDateTime invalid = test.GetCreatedDateTime();
    invalid.SetStatus(COleDateTime::invalid);
    struct Case
    {
        const char* name;
        std::function<void(CSession&)> sameValue;
        std::function<void(CSession&)> newValue;
    };
    // Every case first sets the value the new test already has and then a different one. Most
    // names start empty, so "" is their same value. The setup name is read back instead.
    const Case cases[] = {
        {"setup", [](CSession& t) { t.SetSetupName(t.sGetSetupName()); },
         [](CSession& t) { t.SetSetupName("Setup"); }},
        {"operator", [](CSession& t) { t.SetOperatorName(""); },
         [](CSession& t) { t.SetOperatorName("Op"); }},
        {"test", [](CSession& t) { t.SetTestName(""); }, [](CSession& t) { t.SetTestName("T"); }},
        {"customer", [](CSession& t) { t.SetCustomerName(""); },
         [](CSession& t) { t.SetCustomerName("C"); }},
        {"eut", [](CSession& t) { t.SetEUTDescription(""); },
         [](CSession& t) { t.SetEUTDescription("E"); }},
        {"project", [](CSession& t) { t.SetProjectNumber(""); },
         [](CSession& t) { t.SetProjectNumber("P"); }},
        {"notes", [](CSession& t) { t.SetNotes(""); }, [](CSession& t) { t.SetNotes("N"); }},
        {"created", [](CSession& t) { t.SetCreatedDateTime(t.GetCreatedDateTime()); },
         [&](CSession& t) { t.SetCreatedDateTime(other); }},
        {"modified status", [](CSession& t) { t.SetModifiedDateTime(t.GetModifiedDateTime()); },
         [&](CSession& t) { t.SetModifiedDateTime(invalid); }},
        {"show header", [](CSession& t) { t.SetShowHeader(false); },
         [](CSession& t) { t.SetShowHeader(true); }},
        {"active path", [](CSession& t) { t.SetActivePath("", false); },
         [](CSession& t) { t.SetActivePath("Path 1", false); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The dirty flag is cleared before each case, so the check after sameValue sees only what
        // that one setter did.
        test.SetDirty(false, false);
        c.sameValue(test);
        EXPECT_FALSE(test.IsDirty(false));
        c.newValue(test);
        EXPECT_TRUE(test.IsDirty(false));
    }
    // The frequency uncertainty is the exception to the rule above: it marks the test dirty even
    // when it is set to its current value.
    test.SetDirty(false, false);
    test.SetPercentFreqUncert(test.fGetPercentFreqUncert());
    EXPECT_TRUE(test.IsDirty(false));
}

// The children come out in a fixed order: limit lines, equipment, paths, ambients, sequence. That
// order does not depend on the order of the setters.
TEST_F(SessionTest, TreeChildrenInKeyOrderOneUnderEachKey)
{
    CSession test(false);
    bool firstLinesGone = false;
    bool secondLinesGone = false;
    auto* lines = new CWatchedFolder("Lines A", firstLinesGone);
    test.SetSequence(new CSequence(false));
    test.pGetSequence()->SetName("Seq");
    test.SetAmbientLists(new CTestResourceFolder(false));
    test.pGetAmbientLists()->SetName("Ambients");
    test.SetLimitLines(lines);
    // A null folder leaves no child under that key, so only three names are listed.
    test.SetPaths(nullptr);
    EXPECT_EQ(SubNodeNames(&test), (std::vector<std::string>{"Lines A", "Ambients", "Seq"}));
    EXPECT_EQ(lines->pGetParent(), &test);

    test.SetDirty(false, false);
    // Setting the folder the test already holds changes nothing: the folder is not deleted and the
    // header is not marked dirty.
    test.SetLimitLines(lines);
    EXPECT_FALSE(firstLinesGone);
    EXPECT_FALSE(test.IsDirty(false));

    // Replacing the folder with a different one deletes the old folder at once and marks the test
    // dirty.
    test.SetLimitLines(new CWatchedFolder("Lines B", secondLinesGone));
    EXPECT_TRUE(firstLinesGone);
    EXPECT_TRUE(test.IsDirty(false));
    auto* equipment = new CTestResourceFolder(false);
    equipment->SetName("Equipment");
    test.SetEquipment(equipment);
    auto* paths = new CTestResourceFolder(false);
    paths->SetName("Paths");
    test.SetPaths(paths);
    EXPECT_EQ(SubNodeNames(&test),
              (std::vector<std::string>{"Lines B", "Equipment", "Paths", "Ambients", "Seq"}));
    // The names of the children under a session cannot be edited in place.
    EXPECT_FALSE(test.bAllowSubNodeNameEdit());
}

TEST_F(SessionTest, AReplacedFolderOrSequenceIsAnnouncedSoTheMergedTreeFollowsIt)
{
    // The library and the test merged, both with a "Paths" folder, the
    // merged tree walked so that its pair of the two folders exists.
    CFolder library(false);
    auto* libPaths = new CFolder(false);
    libPaths->SetName("Paths");
    library.AddSubNode(libPaths);
    CSession test(false);
    auto* oldPaths = new CTestResourceFolder(false);
    oldPaths->SetName("Paths");
    test.SetPaths(oldPaths);
    // The pair merges its two trees by child name. Listing its children makes the child pair for
    // "Paths", whose two sides are checked below.
    auto pair = std::make_unique<CTreeNodePair>(true);
    pair->SetFirst(&library);
    pair->SetSecond(&test);
    ASSERT_EQ(SubNodeNames(pair.get()), (std::vector<std::string>{"Paths"}));
    NODEPOS pos;
    auto* paths = dynamic_cast<CTreeNodePair*>(pair->pGetFirstSubNode(pos));
    ASSERT_NE(paths, nullptr);
    ASSERT_EQ(paths->pGetSecond(), oldPaths);

    // The old folder is deleted; the pair now holds the new one (under the
    // sanitizers, the pair's destruction below reads no freed node).
    auto* newPaths = new CTestResourceFolder(false);
    newPaths->SetName("Paths");
    // The session announces the replacement, so the child pair's second side moves to newPaths.
    // Without that, the pair would still point at the deleted oldPaths.
    test.SetPaths(newPaths);
    EXPECT_EQ(paths->pGetFirst(), libPaths);
    EXPECT_EQ(paths->pGetSecond(), newPaths);
    EXPECT_EQ(SubNodeNames(pair.get()), (std::vector<std::string>{"Paths"}));

    // The same for the sequence, which only the test has.
    auto* oldSequence = new CSequence(false);
    oldSequence->SetName("Seq A");
    test.SetSequence(oldSequence);
    EXPECT_EQ(SubNodeNames(pair.get()), (std::vector<std::string>{"Paths", "Seq A"}));
    auto* newSequence = new CSequence(false);
    newSequence->SetName("Seq B");
    test.SetSequence(newSequence);
    EXPECT_EQ(SubNodeNames(pair.get()), (std::vector<std::string>{"Paths", "Seq B"}));
    // The pair is destroyed here, while test and library still hold the replacement nodes, so a
    // stale pointer would be read at this point.
    pair.reset();
}

TEST_F(SessionTest, ViewsOfTheTreeExceptTheSender)
{
    CSession test(false);
    auto* folder = new CTestResourceFolder(false);
    test.SetLimitLines(folder);
    CRecordingTarget first;
    CRecordingTarget second;
    // A view added to the child folder is passed up to the test. The test's MessageAllViews
    // therefore reaches it too.
    folder->AddView(&first); // passed up to the test
    test.AddView(&second);
    // The sender is skipped, so first gets nothing even though it is registered through the
    // folder. Only second counts the message.
    test.MessageAllViews(&first, WM_TREENODE_MODIFIED, 0, 0);
    EXPECT_EQ(first.nCount(WM_TREENODE_MODIFIED), 0u);
    EXPECT_EQ(second.nCount(WM_TREENODE_MODIFIED), 1u);
    test.RemoveView(&second);
    // A null sender skips no one. The message from the folder reaches first but not second, which
    // was removed.
    folder->MessageAllViews(nullptr, WM_TREENODE_MODIFIED, 0, 0);
    EXPECT_EQ(first.nCount(WM_TREENODE_MODIFIED), 1u);
    EXPECT_EQ(second.nCount(WM_TREENODE_MODIFIED), 1u);
}

TEST_F(SessionTest, RunSelectionFollowsTheInteractiveProcess)
{
    CSession test(false);
    test.SetSequence(new CSequence(false));
    auto* sweep = new CStoredStep("Sweep");
    auto* measure = new CStoredStep("Signal Measurement");
    test.SetInteractiveCompositeSweep(sweep);
    test.SetInteractiveMeasure(measure);

    // Choosing an interactive process sets the run selection to that process's name.
    test.SetInteractiveProcess(measure);
    EXPECT_EQ(test.sGetActiveRunSel(), "Measure");
    EXPECT_EQ(test.pGetInteractiveProcess(), measure);
    test.SetInteractiveProcess(sweep);
    // The sweep's selection is compared with resource text rather than a literal, so it follows
    // the loaded language.
    EXPECT_EQ(test.sGetActiveRunSel(), Text(1093));
    test.SetInteractiveProcess(nullptr);
    EXPECT_EQ(test.sGetActiveRunSel(), "Test Sequence");

    // The mapping also runs in reverse: the selection name picks the interactive process, and
    // "Test Sequence" clears it.
    test.SetActiveRunSel("Measure");
    EXPECT_EQ(test.pGetInteractiveProcess(), measure);
    test.SetActiveRunSel("Sweep");
    EXPECT_EQ(test.pGetInteractiveProcess(), sweep);
    test.SetActiveRunSel("Test Sequence");
    EXPECT_EQ(test.pGetInteractiveProcess(), nullptr);

    // A replaced interactive process is deleted; the same one stays.
    test.SetInteractiveMeasure(measure);
    EXPECT_EQ(test.pGetInteractiveMeasure(), measure);
    test.SetInteractiveMeasure(new CStoredStep("Other"));
    EXPECT_EQ(test.pGetInteractiveMeasure()->sGetName(), "Other");
}

TEST_F(SessionTest, TracesGoFrontFirstUnderTheTestLock)
{
    CSession test(false);
    auto* older = new CCompositeTrace("A", 1, TRACETYPE_MEASURED, 0.0, 0.0);
    auto* newer = new CCompositeTrace("B", 2, TRACETYPE_MEASURED, 0.0, 0.0);
    // Insert returns the trace that is stored, and it gives each trace the test's data lock.
    EXPECT_EQ(test.Insert(older), older);
    EXPECT_EQ(test.Insert(newer), newer);
    test.SetDirty(false, false);
    CCompositeTrace sameName("A", 3, TRACETYPE_MEASURED, 0.0, 0.0);
    // A trace whose name is already present is not taken in. The stored one is returned and the
    // header stays clean, so the stack object is never owned by the test.
    EXPECT_EQ(test.Insert(&sameName), older);
    EXPECT_FALSE(test.IsDirty(false));

    std::vector<CString> names;
    test.GetCompositeTraceNames(names);
    // The names come out newest first, because each insert goes to the front.
    EXPECT_EQ(names, (std::vector<CString>{"B", "A"}));
    EXPECT_EQ(test.pGetCompositeTrace("A"), older);
    EXPECT_EQ(test.pGetCompositeTrace("C"), nullptr);
    EXPECT_EQ(older->pGetLock(), &test.GetDataLock());
    EXPECT_EQ(newer->pGetLock(), &test.GetDataLock());
}

TEST_F(SessionTest, CapturesAndSnapshotsByName)
{
    CSession test(false);
    using Insert = void (CSession::*)(const CString&, const CString&);
    using Get = void (CSession::*)(const CString&, CString&) const;
    using Names = void (CSession::*)(std::vector<CString>&) const;
    using Delete = bool (CSession::*)(const CString&);
    using Rename = void (CSession::*)(const CString&, const CString&);
    struct Kind
    {
        const char* name;
        Insert insert;
        Get get;
        Names names;
        Delete erase;
        Rename rename;
        bool bDeleteMarksDirty;
    };
    // Each row points at one kind's member functions, so all three kinds pass the same checks.
    // Only deleting a graph capture leaves the header clean.
    const Kind kinds[] = {
        {"graph", &CSession::InsertGraphCapture, &CSession::GetGraphCapture,
         &CSession::GetGraphCaptureNames, &CSession::bDeleteGraphCapture,
         &CSession::RenameGraphCapture, false},
        {"list", &CSession::InsertListCapture, &CSession::GetListCapture,
         &CSession::GetListCaptureNames, &CSession::bDeleteListCapture,
         &CSession::RenameListCapture, true},
        {"snapshot", &CSession::InsertSnapshot, &CSession::GetSnapshot, &CSession::GetSnapshotNames,
         &CSession::bDeleteSnapshot, &CSession::RenameSnapshot, true},
    };
    for (const Kind& kind : kinds)
    {
        SCOPED_TRACE(kind.name);
        test.SetDirty(false, false);
        (test.*kind.insert)("B", "b text");
        EXPECT_TRUE(test.IsDirty(false));
        (test.*kind.insert)("A", "a text");
        (test.*kind.insert)("A", "ignored"); // the stored text stays
        CString text = "untouched";
        (test.*kind.get)("missing", text);
        EXPECT_EQ(text, "untouched");
        (test.*kind.get)("A", text);
        EXPECT_EQ(text, "a text");

        (test.*kind.rename)("A", "A"); // its own name: the text stays
        (test.*kind.rename)("A", "B"); // a name present: refused
        (test.*kind.get)("B", text);
        EXPECT_EQ(text, "b text");
        (test.*kind.rename)("A", "C");
        std::vector<CString> names;
        (test.*kind.names)(names);
        EXPECT_EQ(names, (std::vector<CString>{"B", "C"}));
        (test.*kind.get)("C", text);
        EXPECT_EQ(text, "a text");

        test.SetDirty(false, false);
        // Deleting returns whether the name was present. A missing name changes nothing.
        EXPECT_FALSE((test.*kind.erase)("missing"));
        EXPECT_TRUE((test.*kind.erase)("B"));
        EXPECT_EQ(test.IsDirty(false), kind.bDeleteMarksDirty);
    }
    // Unlike insert, UpdateSnapshot replaces the text stored under a name that is already present.
    test.UpdateSnapshot("C", "new text");
    CString text;
    test.GetSnapshot("C", text);
    EXPECT_EQ(text, "new text");
}

TEST_F(SessionTest, EveryViewHearsOfAChangeWhenOneOfThemFails)
{
    CSession test(false);
    CMeasurementResources library(false);
    struct Root
    {
        const char* name;
        CTreeNode& node;
    } roots[] = {{"test", test}, {"library", library}};
    for (const Root& root : roots)
    {
        SCOPED_TRACE(root.name);
        CRecordingTarget first, failing, last;
        // This view throws from its handler. MessageAllViews must swallow the exception and still
        // reach the view added after it.
        failing.SetHandler([](UINT, WPARAM, LPARAM) -> LRESULT
                           { throw std::runtime_error("view failed"); });
        for (CRecordingTarget* view : {&first, &failing, &last})
            root.node.AddView(view);
        EXPECT_NO_THROW(root.node.MessageAllViews(nullptr, WM_TREENODE_MODIFIED, 0, 0));
        for (CRecordingTarget* view : {&first, &failing, &last})
        {
            EXPECT_EQ(view->nCount(WM_TREENODE_MODIFIED), 1u);
            // The views are locals of this loop pass, so they are removed before they go out of
            // scope while the root still lives.
            root.node.RemoveView(view);
        }
    }
}
