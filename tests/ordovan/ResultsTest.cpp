// The test's results as the user interface asks for them: composite traces
// (order, naming rules, deletion with undo), limit lines and margins,
// captures and snapshots, signals, ambients and the questions to the
// signal-list view.

#include "ResultsFixture.h"

#include "devices/MeasurementResources.h"
#include "devices/ProxyNode.h"
#include "devices/TestResourceFolder.h"
#include "ordovan/Session.h"
#include "ordovan/Signal.h"
#include "ordovan/SignalList.h"
#include "ordovan/UndoManager.h"
#include "platform/Messages.h"
#include "support/FreqRange.h"
#include "support/LimitLine.h"
#include "testsupport/HeadlessLoop.h"
#include "testsupport/RecordingTarget.h"

#include <memory>
#include <mutex>
#include <shared_mutex>

namespace
{
// Each test gets its own session, made the application's current test in SetUp and unset in
// TearDown, so nothing afterwards refers to the destroyed member.
class ResultsTest : public ResultsFixture
{
protected:
    void SetUp() override { m_app.m_pSession = &m_test; }
    void TearDown() override { m_app.m_pSession = nullptr; }

    // The composite trace names in the session's order; the tests below show new traces at the
    // front.
    std::vector<CString> TraceNames()
    {
        std::vector<CString> names;
        m_test.GetCompositeTraceNames(names);
        return names;
    }

    CSession m_test{false};
};

// A limit line (a plain line of that name).
CLimitLine* NewLine(const char* name)
{
    auto* line = new CLimitLine(false);
    line->SetName(name);
    return line;
}

// A limit line that reports its destruction.
class CWatchedLine : public CLimitLine
{
public:
    // The flag is held by reference and must outlive the line; the destructor sets it, so a test
    // can see that a replacement deleted the old line.
    CWatchedLine(const char* name, bool& destroyed) : CLimitLine(false), m_destroyed(destroyed)
    {
        SetName(name);
    }
    ~CWatchedLine() override { m_destroyed = true; }

private:
    bool& m_destroyed;
};
} // namespace

TEST_F(ResultsTest, NewTracesGoFirstAndKeepTheNamingRules)
{
    m_test.Insert(NewTrace("A", 1, {{100.0, 5.0f}, {200.0, 1.0f}}));
    m_test.Insert(NewTrace("B", 2, {{100.0, 8.0f}, {200.0, -4.0f}}));
    m_test.Insert(NewTrace("C", 3, {{100.0, -20.0f}}));

    struct Case
    {
        const char* name;
        TRACETYPE type;
        float at100; // amplitude shown at 100 Hz for the new trace's own type
        float at200;
    };
    // Max hold of A and B (and a name that names nothing): the upper envelope;
    // min hold: the lower envelope.
    const Case cases[] = {{"Max", TRACETYPE_MAX, 8.0f, 1.0f}, {"Min", TRACETYPE_MIN, 5.0f, -4.0f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Cleared first, so the check below proves that creating the trace marks the test dirty.
        m_test.SetDirty(false, false);
        // "missing" names no trace and is ignored. Max takes the larger value at each point: 8 at
        // 100 Hz, 1 at 200 Hz; Min the smaller: 5 and -4.
        m_test.CreateMaxMinHoldComposite({"A", "B", "missing"}, c.name, 0x00FF00, c.type);
        EXPECT_TRUE(m_test.IsDirty(false));
        CCompositeTrace* made = m_test.pGetCompositeTrace(c.name);
        ASSERT_NE(made, nullptr);
        // The new trace is placed first.
        EXPECT_EQ(TraceNames().front(), c.name);
        EXPECT_EQ(made->eGetType(), c.type);
        EXPECT_EQ(made->GetColor(), 0x00FF00u);
        // The name is placed at 0, 0, unlike the 0.5 the source traces were given.
        EXPECT_EQ(made->dGetNameX(), 0.0);
        EXPECT_EQ(made->dGetNameY(), 0.0);
        EXPECT_FLOAT_EQ(made->fGetAmpAtFreq(100.0, c.type, false), c.at100);
        EXPECT_FLOAT_EQ(made->fGetAmpAtFreq(200.0, c.type, false), c.at200);
    }
    // The sources are unchanged.
    EXPECT_FLOAT_EQ(m_test.pGetCompositeTrace("A")->fGetAmpAtFreq(100.0, TRACETYPE_MAX, false),
                    5.0f);

    // A - B: A's values less B's at A's points.
    m_test.CreateAminusBComposite(*m_test.pGetCompositeTrace("B"), *m_test.pGetCompositeTrace("A"),
                                  "B-A", 0x0000FF);
    // B passed first and A second give B's values less A's: 8 - 5 = 3 at 100 Hz and -4 - 1 = -5 at
    // 200 Hz.
    CCompositeTrace* ab = m_test.pGetCompositeTrace("B-A");
    ASSERT_NE(ab, nullptr);
    EXPECT_EQ(ab->eGetType(), TRACETYPE_AB);
    EXPECT_EQ(ab->GetColor(), 0x0000FFu);
    EXPECT_FLOAT_EQ(ab->fGetAmpAtFreq(100.0, TRACETYPE_AB, false), 3.0f);
    EXPECT_FLOAT_EQ(ab->fGetAmpAtFreq(200.0, TRACETYPE_AB, false), -5.0f);
    // Newest first: each created trace went ahead of those already there.
    EXPECT_EQ(TraceNames(), (std::vector<CString>{"B-A", "Min", "Max", "C", "B", "A"}));

    // Refused without effect: a first name that names no trace, or a new name
    // in use (the trace of that name stays as it was; the copy is freed).
    m_test.SetDirty(false, false);
    // Refused because the first name, "missing", names no trace, even though A exists.
    m_test.CreateMaxMinHoldComposite({"missing", "A"}, "New", 7, TRACETYPE_MAX);
    m_test.CreateMaxMinHoldComposite({}, "New", 7, TRACETYPE_MAX);
    // Refused because C is in use, as is the A - B attempt below; C keeps its colour 3 and its
    // -20.
    m_test.CreateMaxMinHoldComposite({"A", "B"}, "C", 7, TRACETYPE_MAX);
    m_test.CreateAminusBComposite(*m_test.pGetCompositeTrace("A"), *m_test.pGetCompositeTrace("B"),
                                  "C", 7);
    // None of the four refused calls marked the test dirty.
    EXPECT_FALSE(m_test.IsDirty(false));
    EXPECT_EQ(TraceNames().size(), 6u);
    unsigned long colour = 0;
    ASSERT_TRUE(m_test.GetColorForTraceName("C", colour));
    EXPECT_EQ(colour, 3u);
    EXPECT_FALSE(m_test.GetColorForTraceName("missing", colour));
    EXPECT_FLOAT_EQ(m_test.pGetCompositeTrace("C")->fGetAmpAtFreq(100.0, TRACETYPE_MAX, false),
                    -20.0f);
}

TEST_F(ResultsTest, DeletedTraceGoesToTheUndoStackAndComesBack)
{
    CCompositeTrace* a = m_test.Insert(NewTrace("A", 1, {{100.0, 5.0f}}));
    m_test.Insert(NewTrace("B", 2, {{100.0, 6.0f}}));
    CCompositeTrace stranger("X", 0, TRACETYPE_MEASURED, 0, 0);
    // A trace that is not in the test is not removed and leaves no undo item.
    EXPECT_FALSE(m_test.bRemove(&stranger));
    EXPECT_FALSE(m_test.bDeleteCompositeTrace("missing"));
    EXPECT_EQ(m_test.pGetUndoMgr()->nGetStackSize(), 0u);

    m_test.SetDirty(false, false);
    EXPECT_TRUE(m_test.bDeleteCompositeTrace("A"));
    EXPECT_TRUE(m_test.IsDirty(false));
    EXPECT_EQ(TraceNames(), (std::vector<CString>{"B"}));
    CUndoItem* item = m_test.pGetUndoMgr()->pPeekUndoItem();
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(m_test.pGetUndoMgr()->sGetNextUndoItemName(), "Undo Trace");

    // Undo puts back the very same object, so the deleted trace was held on the undo stack rather
    // than freed.
    m_test.pGetUndoMgr()->Undo();
    EXPECT_EQ(m_test.pGetCompositeTrace("A"), a);
    EXPECT_EQ(TraceNames().size(), 2u);
    // Undoing removes the item, leaving the stack empty.
    EXPECT_EQ(m_test.pGetUndoMgr()->nGetStackSize(), 0u);
}

TEST_F(ResultsTest, SignalForAFrequencyOfANamedTrace)
{
    m_test.Insert(NewTrace("A", 1, {{100.0, 5.0f}, {200.0, 7.0f}}));
    // A name that is not in the test gives no signal.
    EXPECT_EQ(m_test.pCreateSignalForFreq(150.0, "missing"), nullptr);
    // 150 Hz lies between A's points at 100 and 200 Hz, so a signal is made; the caller owns it.
    std::unique_ptr<CSignal> signal(m_test.pCreateSignalForFreq(150.0, "A"));
    ASSERT_NE(signal, nullptr);
    EXPECT_EQ(m_test.pCreateSignalForFreq(300.0, "A"), nullptr); // above the trace
}

TEST_F(ResultsTest, LimitLinesOfTheFolderAndItsSubFolders)
{
    // Without a limit-line folder nothing is found and nothing is taken.
    std::unique_ptr<CLimitLine> loose(NewLine("Loose"));
    // Without a folder the line is returned but not taken, so loose keeps ownership.
    EXPECT_EQ(m_test.Insert(loose.get()), loose.get());
    EXPECT_FALSE(m_test.bDelete(loose.get()));
    EXPECT_FALSE(m_test.bDeleteLimitLine("Loose"));

    auto* folder = new CTestResourceFolder(false);
    folder->SetName("Limit Lines");
    m_test.SetLimitLines(folder);
    bool oldGone = false;
    folder->AddSubNode(new CWatchedLine("L1", oldGone));
    auto* sub = new CTestResourceFolder(false);
    sub->SetName("Sub");
    folder->AddSubNode(sub);
    sub->AddSubNode(NewLine("L2"));
    folder->AddSubNode(NewLine("L3"));

    std::vector<CString> names;
    m_test.GetLimitLineNames(names);
    // Sub-folders are searched too: L2 in Sub comes between L1 and L3.
    EXPECT_EQ(names, (std::vector<CString>{"L1", "L2", "L3"}));
    std::vector<CLimitMargin> margins;
    m_test.GetLimitMargins(margins);
    ASSERT_EQ(margins.size(), 3u);
    for (const CLimitMargin& margin : margins)
    {
        EXPECT_TRUE(margin.bGetUsed());
        // Every line found gets a used margin of -6.
        EXPECT_EQ(margin.nGetMargin(), -6);
    }
    EXPECT_EQ(margins[1].sGetName(), "L2");
    ASSERT_NE(m_test.pGetLimitLine("L2"), nullptr);

    // A line of a name present replaces the old one, which is deleted; the
    // same line again changes nothing.
    CLimitLine* replacement = NewLine("L1");
    // Replacing L1 deletes the old line, as the watched flag shows.
    EXPECT_EQ(m_test.Insert(replacement), replacement);
    EXPECT_TRUE(oldGone);
    EXPECT_EQ(m_test.pGetLimitLine("L1"), replacement);
    // Inserting the line already present leaves the folder unchanged.
    EXPECT_EQ(m_test.Insert(replacement), replacement);
    // The replacement went to the end of the folder, after Sub and L3.
    EXPECT_EQ(SubNodeNames(folder), (std::vector<std::string>{"Sub", "L3", "L1"}));

    // Deleting by name or by line works on the nodes directly in the folder
    // only: the line in the sub-folder and a line elsewhere stay.
    EXPECT_FALSE(m_test.bDeleteLimitLine("L2"));
    EXPECT_FALSE(m_test.bDelete(m_test.pGetLimitLine("L2")));
    EXPECT_FALSE(m_test.bDelete(loose.get()));
    EXPECT_TRUE(m_test.bDeleteLimitLine("L3"));
    EXPECT_TRUE(m_test.bDelete(replacement));
    EXPECT_EQ(SubNodeNames(folder), (std::vector<std::string>{"Sub"}));
    // The lookup still finds L2 through the sub-folder.
    EXPECT_NE(m_test.pGetLimitLine("L2"), nullptr);
}

TEST_F(ResultsTest, CapturesAndSnapshotsAddRenameReplaceDelete)
{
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
    };
    // One table of member pointers, so the same steps run for graph captures, list captures and
    // snapshots.
    const Kind kinds[] = {
        {"graph", &CSession::InsertGraphCapture, &CSession::GetGraphCapture,
         &CSession::GetGraphCaptureNames, &CSession::bDeleteGraphCapture,
         &CSession::RenameGraphCapture},
        {"list", &CSession::InsertListCapture, &CSession::GetListCapture,
         &CSession::GetListCaptureNames, &CSession::bDeleteListCapture,
         &CSession::RenameListCapture},
        {"snapshot", &CSession::InsertSnapshot, &CSession::GetSnapshot, &CSession::GetSnapshotNames,
         &CSession::bDeleteSnapshot, &CSession::RenameSnapshot},
    };
    for (const Kind& kind : kinds)
    {
        SCOPED_TRACE(kind.name);
        // The default text shows when get leaves its output untouched, i.e. when the name is
        // absent.
        auto text = [&](const char* name)
        {
            CString out = "<none>";
            (m_test.*kind.get)(name, out);
            return out;
        };
        auto names = [&]
        {
            std::vector<CString> out;
            (m_test.*kind.names)(out);
            return out;
        };
        (m_test.*kind.insert)("One", "one");
        (m_test.*kind.insert)("Two", "two");

        // Renames that would lose a text change nothing, not even the dirty
        // mark: onto itself, onto another name present, from a name absent.
        m_test.SetDirty(false, false);
        (m_test.*kind.rename)("One", "One");
        (m_test.*kind.rename)("One", "Two");
        (m_test.*kind.rename)("Absent", "Three");
        // Each of the three renames was refused without marking the test dirty.
        EXPECT_FALSE(m_test.IsDirty(false));
        EXPECT_EQ(text("One"), "one");
        EXPECT_EQ(text("Two"), "two");
        EXPECT_EQ(names(), (std::vector<CString>{"One", "Two"}));

        // A free name takes the text over.
        (m_test.*kind.rename)("One", "Zero");
        EXPECT_TRUE(m_test.IsDirty(false));
        // Only the new name holds the text now.
        EXPECT_EQ(text("One"), "<none>");
        EXPECT_EQ(text("Zero"), "one");
        EXPECT_EQ(names(), (std::vector<CString>{"Two", "Zero"}));

        EXPECT_TRUE((m_test.*kind.erase)("Two"));
        // A second delete of the same name finds nothing.
        EXPECT_FALSE((m_test.*kind.erase)("Two"));
        EXPECT_TRUE((m_test.*kind.erase)("Zero"));
        EXPECT_TRUE(names().empty());
    }

    // A snapshot's text is replaced only by UpdateSnapshot, never by a
    // second insert; an update of a name absent adds nothing.
    m_test.InsertSnapshot("Shot", "first");
    // The second insert under a name in use keeps the first text.
    m_test.InsertSnapshot("Shot", "second");
    CString text;
    m_test.GetSnapshot("Shot", text);
    EXPECT_EQ(text, "first");
    m_test.UpdateSnapshot("Shot", "third");
    // Updating a name that is absent adds nothing: only Shot is listed.
    m_test.UpdateSnapshot("Absent", "x");
    m_test.GetSnapshot("Shot", text);
    EXPECT_EQ(text, "third");
    std::vector<CString> names;
    m_test.GetSnapshotNames(names);
    EXPECT_EQ(names, (std::vector<CString>{"Shot"}));
}

TEST_F(ResultsTest, DeletedSignalsGoToTheUndoStack)
{
    CSignalList* list = m_test.pGetSignalList();
    CSignal* a = m_test.Insert(new CSignal(100.0, 1.0f));
    CSignal* b = m_test.Insert(new CSignal(200.0, 2.0f));
    CSignal* c = m_test.Insert(new CSignal(300.0, 3.0f));
    ASSERT_EQ(list->size(), 3u);
    CUndoManager* undo = m_test.pGetUndoMgr();

    // One signal: the test becomes dirty even when the signal is not there.
    CSignal stranger(400.0, 4.0f);
    m_test.SetDirty(false, false);
    m_test.Delete(&stranger);
    // A single delete marks the test dirty even when the signal was not in the list, and in that
    // case pushes no undo item.
    EXPECT_TRUE(m_test.IsDirty(false));
    EXPECT_EQ(undo->nGetStackSize(), 0u);
    m_test.Delete(a);
    EXPECT_EQ(list->size(), 2u);
    // Deleting a signal that was there leaves one undo item.
    EXPECT_EQ(undo->sGetNextUndoItemName(), "Undo Signal");

    // Several: one item of those that were there; no dirty marking.
    m_test.SetDirty(false, false);
    // Neither an empty list nor a list of absent signals pushes an item: the stack stays at 1.
    m_test.Delete(std::vector<CSignal*>{});
    m_test.Delete(std::vector<CSignal*>{&stranger});
    EXPECT_EQ(undo->nGetStackSize(), 1u);
    // One item for b and c only; stranger was not in the list.
    m_test.Delete(std::vector<CSignal*>{b, &stranger, c});
    EXPECT_FALSE(m_test.IsDirty(false));
    EXPECT_EQ(list->size(), 0u);
    EXPECT_EQ(undo->nGetStackSize(), 2u);
    EXPECT_EQ(undo->sGetNextUndoItemName(), "Undo Signals");
    // Each undo restores one item: b and c first, then a.
    undo->Undo();
    EXPECT_EQ(list->size(), 2u);
    undo->Undo();
    EXPECT_EQ(list->size(), 3u);
}

TEST_F(ResultsTest, AmbientsGoToAndLeaveTheLinkedLibraryList)
{
    CMeasurementResources library(false);
    library.SetName("Library");
    auto* libFolder = new CFolder(false);
    // The library folder is found by the resource text, so both folders take that name.
    libFolder->SetName(Text(CSession::IDS_AMBIENT_LISTS));
    library.AddSubNode(libFolder);
    auto* libList = new CSignalList(false);
    libList->SetName("Site");
    libFolder->AddSubNode(libList);

    {
        // Kept in a block so the test is destroyed before the library it links to.
        CSession test(false);
        test.SetResources(&library);
        // Without an ambient-list folder nothing happens.
        CSignal measured(150.0e6, -40.0f);
        measured.SetTraceName("Sweep");
        // The test has no ambient-list folder yet, so nothing reaches the library list.
        test.InsertAmbient({&measured});
        EXPECT_EQ(libList->size(), 0u);

        auto* ambients = new CTestResourceFolder(false);
        ambients->SetName(Text(CSession::IDS_AMBIENT_LISTS));
        auto* link = new CProxyNode(false);
        // The link's path joins the library name, the folder name and the list name with "^".
        link->SetResourceNode(libList, CString("Library^") + libFolder->sGetName() + "^Site");
        ambients->AddSubNode(link);
        test.SetAmbientLists(ambients);

        // A copy of the signal goes into the linked library list.
        test.InsertAmbient({&measured});
        ASSERT_EQ(libList->size(), 1u);
        std::vector<CSignal*> inLibrary;
        libList->GetSignalList(nullptr, inLibrary);
        ASSERT_EQ(inLibrary.size(), 1u);
        CSignal* copy = inLibrary.front();
        EXPECT_NE(copy, &measured);
        // The copy is marked ambient and not potentially ambient, and its trace name is cleared;
        // the measured signal keeps its own values.
        EXPECT_TRUE(copy->bGetAmbient());
        EXPECT_EQ(copy->eGetPotentialAmbient(), SIGSTATUS_NO);
        EXPECT_EQ(copy->sGetTraceName(), "");
        EXPECT_EQ(measured.sGetTraceName(), "Sweep");
        EXPECT_FALSE(measured.bGetAmbient());

        test.SetDirty(false, false);
        // Removing the copy from the library list empties it and marks the test dirty.
        test.DeleteAmbientsFromAmbientList({copy});
        EXPECT_EQ(libList->size(), 0u);
        EXPECT_TRUE(test.IsDirty(false));
    }
}

TEST_F(ResultsTest, InsertingAnAmbientWithoutAListMakesOneFromTheLibraryPrototype)
{
    CMeasurementResources library(false);
    library.SetName("Library");
    auto* libFolder = new CFolder(false);
    libFolder->SetName(Text(CSession::IDS_AMBIENT_LISTS));
    library.AddSubNode(libFolder);
    auto* proto = new CSignalList(false);
    proto->SetName("Ambient List");
    // Only a prototype list is in the library folder, and no list is linked from the test.
    libFolder->AddProtoSubNode(proto);
    {
        CSession test(false);
        test.SetResources(&library);
        auto* ambients = new CTestResourceFolder(false);
        ambients->SetName(Text(CSession::IDS_AMBIENT_LISTS));
        test.SetAmbientLists(ambients);

        CSignal measured(150.0e6, -40.0f);
        // With no list to take it, a list is made from the prototype in the library folder under
        // "Untitled Ambient List" and holds the signal.
        test.InsertAmbient({&measured});
        auto* made = dynamic_cast<CSignalList*>(SubNode(libFolder, "Untitled Ambient List"));
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->size(), 1u);
    }
}

TEST_F(ResultsTest, QuestionsToTheListViewAreAnsweredOnItsThreadWithoutTheLock)
{
    // A separate thread with its own loop stands in for the view's user-interface thread.
    CHeadlessLoop ui;
    // The view is created on that thread, so its messages are handled there.
    auto view = ui.Invoke([&] { return std::make_unique<CRecordingTarget>(ui.Queue()); });
    CSignal answer(1.0, 1.0f);
    CFreqRange range;
    const void* rangeSeen = nullptr;
    view->SetHandler(
        [&](UINT, WPARAM wParam, LPARAM lParam)
        {
            // The view reads the signals under the test's lock, which the
            // asking thread must not hold.
            std::shared_lock lock(m_test.GetDataLock());
            // wParam carries the range, if any; lParam the caller's vector, to which one answer is
            // appended.
            rangeSeen = reinterpret_cast<const void*>(wParam);
            reinterpret_cast<std::vector<CSignal*>*>(lParam)->push_back(&answer);
            return LRESULT(0);
        });

    // No view yet: nothing is asked.
    std::vector<CSignal*> signals;
    // With no view set, nothing is asked and the vector stays empty.
    m_test.GetViewedSignals(signals);
    EXPECT_TRUE(signals.empty());

    m_app.m_pListView = view.get();
    m_test.SetMainFrame(nullptr);
    m_test.GetViewedSignals(signals);
    m_test.GetSelectedSignals(signals);
    // The viewed and selected questions pass no range.
    EXPECT_EQ(rangeSeen, nullptr);
    // The range question passes the range's address through wParam.
    m_test.GetSignalsFromRange(signals, range);
    EXPECT_EQ(rangeSeen, &range);
    // The vector is never cleared, so the three answers add up to three entries.
    EXPECT_EQ(signals, (std::vector<CSignal*>{&answer, &answer, &answer}));
    EXPECT_EQ(view->GetMessages(),
              (std::vector<UINT>{WM_GET_VIEWED_SIGNALS, WM_GET_SELECTED_SIGNALS,
                                 WM_GET_SIGNALS_FROM_RANGE}));
    // Every question was answered on the view's own thread.
    for (const auto& received : view->GetReceived())
        EXPECT_EQ(received.thread, ui.ThreadId());

    m_app.m_pListView = nullptr;
    m_test.SetMainFrame(nullptr);
    // The view is destroyed on the thread that created it.
    ui.Invoke([&] { view.reset(); });
}
