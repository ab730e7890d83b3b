/*
 * Exercises the undo manager's bounded stack, where pushing past the capacity or shrinking it
 * deletes the oldest items with their objects. Emptying the stack hands the objects back to their
 * owner, while clearing it deletes them. Contents are handed out either peeked in reverse order or
 * popped in pushed order, and each item kind gives its own menu text. The later tests undo tree
 * nodes and traces into a session. Counted signals bump a test-local counter when destroyed, so
 * each test reads deletions as a number. The tree-node tests take a node out of its folder, then
 * push it with path info from sMakeTreeNodesInfo, then call Undo.
 */
#include "SignalsFixture.h"

#include <memory>

namespace
{
// A signal that counts its destructions.
class CCountedSignal : public CSignal
{
public:
    // The signal defaults to 1 MHz with an amplitude of 1.0. The counter is held by reference, so
    // it must outlive every signal the manager may still delete.
    explicit CCountedSignal(int& deaths, double freq = 1e6) : CSignal(freq, 1.0f), m_deaths(deaths)
    {
    }
    ~CCountedSignal() override { ++m_deaths; }

private:
    int& m_deaths;
};

// Wraps one object in the vector form that Push takes for an item's contents.
std::vector<CPersists*> One(CPersists* object)
{
    return {object};
}
} // namespace

TEST(UndoManager, TheStackKeepsAtMostItsCapacityAndDeletesWhatFallsOut)
{
    int deaths = 0;
    CUndoManager undo;
    EXPECT_EQ(undo.nGetStackCapacity(), 10);
    std::vector<CSignal*> pushed;
    // Eleven pushes meet a capacity of ten, so the eleventh push drops the first item and deletes
    // its signal, leaving deaths at 1.
    for (int i = 0; i < 11; ++i)
    {
        pushed.push_back(new CCountedSignal(deaths, 1e6 * (i + 1)));
        undo.Push(UNDO_SIGNAL, One(pushed.back()));
    }
    EXPECT_EQ(undo.nGetStackSize(), 10u);
    EXPECT_EQ(deaths, 1); // the first item and its signal
    std::vector<CSignal*> top;
    // Peeking leaves the item on the stack; the top is the latest push, pushed[10].
    undo.pPeekUndoItem()->GetUndoContents(top);
    EXPECT_EQ(top, (std::vector<CSignal*>{pushed[10]}));

    // Shrinking deletes the oldest.
    undo.SetStackCapacity(3);
    // Going from 10 items to 3 deletes 7 more, so deaths is 1 + 7 = 8 and pushed[8] to pushed[10]
    // remain.
    EXPECT_EQ(undo.nGetStackSize(), 3u);
    EXPECT_EQ(deaths, 8);
    // The test takes the returned item into a unique_ptr and so owns it from here on; it holds
    // pushed[8], the oldest left.
    std::unique_ptr<CUndoItem> oldest(undo.pGetOldestUndoItem());
    std::vector<CSignal*> held;
    oldest->GetUndoContents(held);
    EXPECT_EQ(held, (std::vector<CSignal*>{pushed[8]}));

    // A capacity below 1 counts as 1.
    for (int capacity : {0, -4})
    {
        // Both 0 and -4 are clamped to 1, so the second of the two pushes below drops the first.
        undo.SetStackCapacity(capacity);
        EXPECT_EQ(undo.nGetStackCapacity(), 1);
        undo.Push(UNDO_SIGNAL, One(new CCountedSignal(deaths)));
        undo.Push(UNDO_SIGNAL, One(new CCountedSignal(deaths)));
        EXPECT_EQ(undo.nGetStackSize(), 1u);
    }

    // Empty contents push nothing; a ready item is pushed even when empty.
    undo.SetStackCapacity(5);
    const std::size_t before = undo.nGetStackSize();
    // An empty contents vector adds no item, but a ready-made CUndoItem is pushed even though it
    // holds nothing.
    undo.Push(UNDO_SIGNALS, std::vector<CPersists*>{});
    EXPECT_EQ(undo.nGetStackSize(), before);
    undo.Push(new CUndoItem());
    EXPECT_EQ(undo.nGetStackSize(), before + 1);
}

TEST(UndoManager, EmptyStackLeavesTheObjectsClearStackDeletesThem)
{
    int deaths = 0;
    auto* kept = new CCountedSignal(deaths);
    {
        CUndoManager undo;
        undo.Push(UNDO_SIGNAL, One(kept));
        // EmptyStack drops the item without deleting kept, which the test deletes itself at the
        // end. ClearStack below does delete its two signals, so deaths reaches 2.
        undo.EmptyStack();
        EXPECT_EQ(undo.nGetStackSize(), 0u);
        undo.Push(UNDO_SIGNAL, One(new CCountedSignal(deaths)));
        undo.Push(UNDO_SIGNAL, One(new CCountedSignal(deaths)));
        undo.ClearStack();
        EXPECT_EQ(deaths, 2);
        undo.Push(UNDO_SIGNAL, One(new CCountedSignal(deaths)));
    }
    EXPECT_EQ(deaths, 3); // the manager's destructor deletes what it holds
    delete kept;
}

TEST(UndoManager, ContentsHandedOutAndTypedViews)
{
    int deaths = 0;
    CUndoManager undo;
    std::vector<CPersists*> signals{new CCountedSignal(deaths, 1e6),
                                    new CCountedSignal(deaths, 2e6),
                                    new CCountedSignal(deaths, 3e6)};
    // The three signals are pushed as one item of kind UNDO_SIGNALS.
    undo.Push(UNDO_SIGNALS, signals);
    std::vector<CSignal*> reversed;
    // Peeked contents come out in reverse push order: 3 MHz, 2 MHz, then 1 MHz.
    undo.pPeekUndoItem()->GetUndoContents(reversed);
    EXPECT_EQ(reversed, (std::vector<CSignal*>{static_cast<CSignal*>(signals[2]),
                                               static_cast<CSignal*>(signals[1]),
                                               static_cast<CSignal*>(signals[0])}));
    std::vector<CPersists*> out;
    // Called on the manager, GetUndoContents pops the top item and hands out its objects in pushed
    // order, deleting none, so the caller must delete them.
    undo.GetUndoContents(out);
    EXPECT_EQ(out, signals);
    EXPECT_EQ(undo.nGetStackSize(), 0u);
    EXPECT_EQ(deaths, 0);
    for (CPersists* object : out)
        delete object;

    // The result is the index of the first exact match: 1 for "B" in {A, B, B}, and -1 when
    // nothing matches, as with "b", so case counts.
    EXPECT_EQ(CUndoManager::nSearchTrace("B", {"A", "B", "B"}), 1);
    EXPECT_EQ(CUndoManager::nSearchTrace("b", {"A", "B"}), -1);
}

TEST_F(SignalsTest, MenuTextOfTheNextUndoAndItemsOfOtherKinds)
{
    CUndoManager& undo = m_session.m_undo;
    EXPECT_EQ(undo.sGetNextUndoItemName(), "");
    int deaths = 0;
    // An item of kind 1244 gives empty menu text; undoing it deletes its signal and inserts
    // nothing into the session.
    undo.Push(1244, One(new CCountedSignal(deaths)));
    EXPECT_EQ(undo.sGetNextUndoItemName(), "");
    undo.Undo(); // dropped, nothing restored
    EXPECT_EQ(undo.nGetStackSize(), 0u);
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(m_session.m_signals.size(), 0u);
    // Tree-node and trace items each give their own menu text for the top of the stack.
    undo.Push(UNDO_TREE_NODES, One(new CTreeNode()));
    EXPECT_EQ(undo.sGetNextUndoItemName(), "Undo Tree Node(s)");
    undo.Push(UNDO_TRACE, One(new CCompositeTrace()));
    EXPECT_EQ(undo.sGetNextUndoItemName(), "Undo Trace");
}

// ---------------------------------------------------------------- tree nodes

class UndoTreeNodesTest : public SignalsTest
{
protected:
    void SetUp() override
    {
        SignalsTest::SetUp();
        m_root.SetName("Root");
        m_folder = new CFolder();
        m_folder->SetName("Limits, old");
        m_root.AddSubNode(m_folder);
        // The session's resources point at this local root, which is where Undo looks for the
        // folder by its path.
        m_session.m_pResources = &m_root;
    }

    // Takes the node out of its folder and pushes it for undo, the way the
    // tree views delete a node.
    void DeleteToUndo(CTreeNode* node)
    {
        // The folder's path is read before the node leaves it; a restored node is expected to come
        // back into this folder.
        const CString path = m_folder->sGetPathFromRoot();
        m_folder->RemoveSubNode(node);
        m_session.m_undo.Push(UNDO_TREE_NODES, CUndoManager::sMakeTreeNodesInfo(path, 3),
                              One(node));
    }

    CFolder m_root;
    CFolder* m_folder = nullptr;
};

TEST_F(UndoTreeNodesTest, ARenamedNodeComesBackUnderItsNewNameWhateverTheSeparator)
{
    auto* node = new CTreeNode();
    node->SetName("Line A");
    m_folder->AddSubNode(node);
    // The node is renamed and made read-only before deletion. Undo must bring it back under the
    // new name with read-only cleared.
    node->SetName("Line A, renamed");
    node->SetReadOnly(true);
    DeleteToUndo(node);
    EXPECT_EQ(m_folder->pGetSubNode("Line A, renamed", 0, 0), nullptr);

    {
        // An export may have changed this thread's element separator; the
        // undo information does not depend on it.
        CEMCString::SeparatorScope comma(',');
        // The folder's name contains a comma, so restoring through its path must hold up while the
        // thread's separator is a comma.
        m_session.m_undo.Undo();
    }
    CTreeNode* restored = m_folder->pGetSubNode("Line A, renamed", 0, 0);
    ASSERT_NE(restored, nullptr);
    // Undo inserts a new node rather than the pushed pointer; the stack is empty afterwards.
    EXPECT_NE(restored, node);
    EXPECT_FALSE(restored->bIsReadOnly());
    EXPECT_EQ(restored->pGetParent(), m_folder);
    EXPECT_EQ(m_session.m_autoAddCalls, (std::vector<bool>{false, true}));
    EXPECT_EQ(m_mainWnd->nGetOutlookFolder(), 0);
    EXPECT_EQ(m_session.m_undo.nGetStackSize(), 0u);
}

TEST_F(UndoTreeNodesTest, ANodeWhoseNameIsTakenOrWhoseFolderIsGoneIsDeleted)
{
    auto* node = new CTreeNode();
    node->SetName("Line A");
    m_folder->AddSubNode(node);
    DeleteToUndo(node);
    auto* newcomer = new CTreeNode();
    newcomer->SetName("Line A");
    m_folder->AddSubNode(newcomer);
    // "Line A" is now taken by the newcomer, so Undo does not add the pushed node. The folder
    // keeps a single node, and no auto-add calls are recorded.
    m_session.m_undo.Undo();
    NODEPOS pos;
    int count = 0;
    for (CTreeNode* n = m_folder->pGetFirstSubNode(pos); n; n = m_folder->pGetNextSubNode(pos))
        ++count;
    EXPECT_EQ(count, 1);
    EXPECT_EQ(m_folder->pGetSubNode("Line A", 0, 0), newcomer);
    EXPECT_TRUE(m_session.m_autoAddCalls.empty());

    // The folder path names no folder any more.
    auto* orphan = new CTreeNode();
    orphan->SetName("Orphan");
    // "Root^Gone" names no folder under the root, so the orphan is not inserted anywhere, and the
    // item still leaves the stack.
    m_session.m_undo.Push(UNDO_TREE_NODES, CUndoManager::sMakeTreeNodesInfo("Root^Gone", 1),
                          One(orphan));
    m_session.m_undo.Undo();
    EXPECT_EQ(m_folder->pGetSubNode("Orphan", 0, 0), nullptr);
    EXPECT_EQ(m_session.m_undo.nGetStackSize(), 0u);
}

TEST_F(UndoTreeNodesTest, ClearTreeNodesUndoKeepsTheOtherItemsInOrder)
{
    int deaths = 0;
    CUndoManager& undo = m_session.m_undo;
    auto* first = new CCountedSignal(deaths, 1e6);
    auto* second = new CCountedSignal(deaths, 2e6);
    undo.Push(UNDO_SIGNAL, One(first));
    undo.Push(UNDO_TREE_NODES, CUndoManager::sMakeTreeNodesInfo("Root", 0), One(new CTreeNode()));
    undo.Push(UNDO_SIGNAL, One(second));
    undo.Push(UNDO_TREE_NODES, CUndoManager::sMakeTreeNodesInfo("Root", 0), One(new CTreeNode()));
    // Both tree-node items go, while the two signal items keep their order with second on top, and
    // neither signal is deleted.
    undo.ClearTreeNodesUndo();
    ASSERT_EQ(undo.nGetStackSize(), 2u);
    std::vector<CSignal*> held;
    undo.pPeekUndoItem()->GetUndoContents(held);
    EXPECT_EQ(held, (std::vector<CSignal*>{second}));
    EXPECT_EQ(deaths, 0);
    // The signals count into this test's local: they go before it does.
    undo.ClearStack();
    EXPECT_EQ(deaths, 2);
}

// ---------------------------------------------------------------- traces

TEST_F(SignalsTest, TracesComeBackUnlessTheirNameWasTaken)
{
    auto* taken = new CCompositeTrace("Sweep 1", 0xFF, TRACETYPE_MEASURED, 0.0, 0.0);
    auto* free = new CCompositeTrace("Sweep 2", 0xFF, TRACETYPE_MEASURED, 0.0, 0.0);
    auto* twin = new CCompositeTrace("Sweep 2", 0xFF, TRACETYPE_MEASURED, 0.0, 0.0);
    m_session.Insert(new CCompositeTrace("Sweep 1", 0xFF, TRACETYPE_MEASURED, 0.0, 0.0));
    // "Sweep 1" is already in the session, so taken is not restored. Only free comes back, while
    // twin shares its name; it goes to the front of the traces and is the only one shown.
    m_session.m_undo.Push(UNDO_TRACE, std::vector<CPersists*>{taken, free, twin});
    m_session.m_undo.Undo();
    std::vector<CString> names;
    m_session.GetCompositeTraceNames(names);
    EXPECT_EQ(names, (std::vector<CString>{"Sweep 2", "Sweep 1"}));
    EXPECT_EQ(m_session.m_traces.front(), free);
    EXPECT_EQ(m_mainWnd->GetShownTraces(), (std::vector<LPARAM>{reinterpret_cast<LPARAM>(free)}));
    EXPECT_EQ(m_mainWnd->nGetOutlookFolder(), 1);
}
