// The merged tree of the resource library and the test: walks that match
// both sides by name, the signal paths that show one side only, the
// notifications that keep the merged tree in step, renaming through both
// sides, and the pair's ownership (not copyable; an undone pair goes with
// both of its nodes).

#include "ResultsFixture.h"

#include "devices/SignalPath.h"
#include "ordovan/TreeNodePair.h"
#include "ordovan/UndoManager.h"
#include "platform/Messages.h"
#include "support/Folder.h"
#include "testsupport/RecordingTarget.h"

#include <memory>
#include <type_traits>

static_assert(!std::is_copy_constructible_v<CTreeNodePair>, "a pair owns its sub-pairs");
static_assert(!std::is_copy_assignable_v<CTreeNodePair>, "a pair owns its sub-pairs");

namespace
{
// A node that reports its destruction.
class CWatchedNode : public CTreeNode
{
public:
    CWatchedNode(const char* name, bool& destroyed) : CTreeNode(false), m_destroyed(destroyed)
    {
        SetName(name);
    }
    ~CWatchedNode() override { m_destroyed = true; }

private:
    bool& m_destroyed;
};

// A node with a number, as devices have.
class CNumberedNode : public CTreeNode
{
public:
    CNumberedNode() : CTreeNode(false) {}
    CTreeNode* pClone() const override
    {
        auto* node = new CNumberedNode();
        node->SetName(sGetName());
        node->SetType(nGetType());
        node->SetNumber(m_nNumber);
        return node;
    }
    void SetNumber(int number) override { m_nNumber = number; }
    int nGetNumber() const override { return m_nNumber; }

private:
    int m_nNumber = 0;
};

CTreeNode* NewNode(const char* name, unsigned int type = 0, int number = 0)
{
    auto* node = new CNumberedNode();
    node->SetName(name);
    node->SetType(type);
    node->SetNumber(number);
    return node;
}

template <class T = CFolder> T* NewFolder(const char* name, std::vector<CTreeNode*> subs = {})
{
    auto* folder = new T(false);
    folder->SetName(name);
    for (CTreeNode* sub : subs)
        folder->AddSubNode(sub);
    return folder;
}

// The library and the test as two trees of folders, and the top pair with
// its own views showing both. Library: Limit Lines {L1, L2}, Signal Paths
// {P {D1, D2}, LibOnly {D1}}. Test: Limit Lines {L2, L3}, Signal Paths
// {P {D2, D3}}.
class TreeNodePairTest : public ResultsFixture
{
protected:
    void SetUp() override
    {
        const CString paths = Text(367);
        m_libLimits = NewFolder("Limit Lines", {NewNode("L1"), NewNode("L2")});
        m_testLimits = NewFolder("Limit Lines", {NewNode("L2"), NewNode("L3")});
        m_library.reset(NewFolder("Library", {m_libLimits}));
        m_library->AddSubNode(NewFolder(
            paths.c_str(), {NewFolder<CSignalPath>("P", {NewNode("D1", 7, 1), NewNode("D2", 7, 2)}),
                            NewFolder<CSignalPath>("LibOnly", {NewNode("D1", 7, 1)})}));
        m_test.reset(NewFolder("Test", {m_testLimits}));
        m_test->AddSubNode(
            NewFolder(paths.c_str(),
                      {NewFolder<CSignalPath>("P", {NewNode("D2", 7, 2), NewNode("D3", 7, 3)})}));
        m_pair = std::make_unique<CTreeNodePair>(true);
        m_pair->SetFirst(m_library.get());
        m_pair->SetSecond(m_test.get());
        m_pair->AddView(&m_view);
        m_app.m_pTreeNodePair = m_pair.get();
    }
    void TearDown() override
    {
        m_app.m_pTreeNodePair = nullptr;
        m_pair.reset();
    }

    CTreeNodePair* Pair(CTreeNode* parent, const char* name)
    {
        return dynamic_cast<CTreeNodePair*>(SubNode(parent, name));
    }

    std::unique_ptr<CFolder> m_library{nullptr};
    std::unique_ptr<CFolder> m_test{nullptr};
    CFolder* m_libLimits = nullptr;
    CFolder* m_testLimits = nullptr;
    std::unique_ptr<CTreeNodePair> m_pair;
    CRecordingTarget m_view;
};
} // namespace

TEST_F(TreeNodePairTest, WalksShowBothTreesMatchedByName)
{
    EXPECT_EQ(m_pair->sGetName(), "Library");
    const CString paths = Text(367);
    EXPECT_EQ(SubNodeNames(m_pair.get()), (std::vector<std::string>{"Limit Lines", paths.str()}));

    // The library's lines, then the test's lines that the library lacks.
    CTreeNodePair* limits = Pair(m_pair.get(), "Limit Lines");
    ASSERT_NE(limits, nullptr);
    EXPECT_EQ(limits->pGetFirst(), m_libLimits);
    EXPECT_EQ(limits->pGetSecond(), m_testLimits);
    EXPECT_EQ(SubNodeNames(limits), (std::vector<std::string>{"L1", "L2", "L3"}));
    EXPECT_EQ(Pair(limits, "L1")->pGetSecond(), nullptr);
    EXPECT_EQ(Pair(limits, "L2")->pGetFirst(), m_libLimits->pGetSubNode(CString("L2"), 0, 0));
    EXPECT_EQ(Pair(limits, "L2")->pGetSecond(), m_testLimits->pGetSubNode(CString("L2"), 0, 0));
    EXPECT_EQ(Pair(limits, "L3")->pGetFirst(), nullptr);

    // Under a test path only its devices (matched with the library's), under
    // a library-only path only the library's.
    CTreeNodePair* pathFolder = Pair(m_pair.get(), paths.c_str());
    CTreeNodePair* both = Pair(pathFolder, "P");
    ASSERT_TRUE(both->bSecondSubNodesOnly());
    EXPECT_EQ(SubNodeNames(both), (std::vector<std::string>{"D2", "D3"}));
    EXPECT_NE(Pair(both, "D2")->pGetFirst(), nullptr);
    CTreeNodePair* libOnly = Pair(pathFolder, "LibOnly");
    ASSERT_TRUE(libOnly->bFirstSubNodesOnly());
    EXPECT_EQ(SubNodeNames(libOnly), (std::vector<std::string>{"D1"}));

    // Walks on one level keep their own positions.
    NODEPOS outer, inner;
    CTreeNode* first = limits->pGetFirstSubNode(outer);
    EXPECT_EQ(limits->pGetFirstSubNode(inner), first);
    EXPECT_EQ(limits->pGetNextSubNode(outer)->sGetName(), "L2");
    EXPECT_EQ(limits->pGetNextSubNode(inner)->sGetName(), "L2");
}

TEST_F(TreeNodePairTest, FlagsAndEnabledStateComeFromBothSides)
{
    CTreeNodePair* limits = Pair(m_pair.get(), "Limit Lines");
    CTreeNode* l1 = Pair(limits, "L1")->pGetFirst();
    CTreeNode* libL2 = Pair(limits, "L2")->pGetFirst();
    CTreeNode* testL2 = Pair(limits, "L2")->pGetSecond();
    libL2->SetFlags(CTreeNode::CAP_DELETE);
    testL2->SetFlags(CTreeNode::CAP_RENAME);
    EXPECT_EQ(Pair(limits, "L2")->lGetFlags() & CTreeNode::FLAG_CAPABILITIES,
              CTreeNode::CAP_DELETE | CTreeNode::CAP_RENAME);
    EXPECT_TRUE(l1->bIsEnabled());
    EXPECT_FALSE(Pair(limits, "L1")->bIsEnabled()); // no second node
    EXPECT_TRUE(Pair(limits, "L2")->bIsEnabled());

    // Enabling a pair enables both nodes and tells the views once.
    Pair(limits, "L2")->Enable(false);
    EXPECT_FALSE(libL2->bIsEnabled());
    EXPECT_FALSE(testL2->bIsEnabled());
    EXPECT_FALSE(Pair(limits, "L2")->bIsEnabled());
    EXPECT_EQ(m_view.nCount(WM_TREENODE_MODIFIED), 1u);

    CTreeNodePair empty(false);
    EXPECT_FALSE(empty.bIsEnabled());
    EXPECT_EQ(SubNodeNames(&empty), std::vector<std::string>{});
}

TEST_F(TreeNodePairTest, ChangesOfEitherTreeReachTheMergedTreeAndItsViews)
{
    CTreeNodePair* limits = Pair(m_pair.get(), "Limit Lines");
    SubNodeNames(limits); // built

    // Added to the library: a new sub-pair, told to the views.
    m_libLimits->AddSubNode(NewNode("L4"));
    EXPECT_EQ(SubNodeNames(limits), (std::vector<std::string>{"L1", "L2", "L3", "L4"}));
    ASSERT_EQ(m_view.nCount(WM_TREENODE_ADDED), 1u);
    // Added to the test under a name the library has: the sub-pair takes it.
    CTreeNode* testL1 = NewNode("L1");
    m_testLimits->AddSubNode(testL1);
    EXPECT_EQ(SubNodeNames(limits).size(), 4u);
    EXPECT_EQ(Pair(limits, "L1")->pGetSecond(), testL1);

    // Deleting the library's node of a matched pair keeps the test's node.
    CTreeNode* libL2 = Pair(limits, "L2")->pGetFirst();
    m_libLimits->RemoveSubNode(libL2);
    delete libL2;
    ASSERT_NE(Pair(limits, "L2"), nullptr);
    EXPECT_EQ(Pair(limits, "L2")->pGetFirst(), nullptr);
    EXPECT_NE(Pair(limits, "L2")->pGetSecond(), nullptr);
    // Deleting the only node of a pair removes the pair, told to the views.
    CTreeNode* l4 = Pair(limits, "L4")->pGetFirst();
    const size_t deletedBefore = m_view.nCount(WM_TREENODE_DELETED);
    m_libLimits->RemoveSubNode(l4);
    delete l4;
    EXPECT_EQ(SubNodeNames(limits), (std::vector<std::string>{"L1", "L2", "L3"}));
    EXPECT_EQ(m_view.nCount(WM_TREENODE_DELETED), deletedBefore + 1);

    // Renaming a library node renames its test node and tells the views
    // about the pair.
    std::vector<std::pair<CString, LPARAM>> renamed;
    m_view.SetHandler(
        [&](UINT message, WPARAM wParam, LPARAM lParam)
        {
            // The old name lives on the sender's stack during the send only.
            if (message == WM_TREENODE_RENAMED)
                renamed.emplace_back(*reinterpret_cast<const CString*>(wParam), lParam);
            return LRESULT(0);
        });
    CTreeNodePair* l1 = Pair(limits, "L1");
    l1->pGetFirst()->SetName("L1 new");
    EXPECT_EQ(testL1->sGetName(), "L1 new");
    ASSERT_EQ(renamed.size(), 1u);
    EXPECT_EQ(renamed.front().first, "L1");
    EXPECT_EQ(renamed.front().second, reinterpret_cast<LPARAM>(l1));
    EXPECT_EQ(SubNodeNames(limits), (std::vector<std::string>{"L1 new", "L2", "L3"}));
}

TEST_F(TreeNodePairTest, EditsInTheMergedTreeEditBothTrees)
{
    CTreeNodePair* limits = Pair(m_pair.get(), "Limit Lines");

    // Renaming renames both nodes; when the test refuses (a name it has),
    // the library node gets its old name back.
    CTreeNodePair* l2 = Pair(limits, "L2");
    EXPECT_TRUE(limits->bSetSubNodeName(l2, "L2 new"));
    EXPECT_EQ(l2->pGetFirst()->sGetName(), "L2 new");
    EXPECT_EQ(l2->pGetSecond()->sGetName(), "L2 new");
    EXPECT_FALSE(limits->bSetSubNodeName(l2, "L3"));
    EXPECT_EQ(l2->pGetFirst()->sGetName(), "L2 new");
    EXPECT_EQ(l2->pGetSecond()->sGetName(), "L2 new");

    // A node added to the merged tree goes into the library (the first side).
    limits->AddSubNode(NewNode("L5"), Pair(limits, "L3"));
    EXPECT_EQ(SubNodeNames(limits), (std::vector<std::string>{"L1", "L2 new", "L5", "L3"}));
    EXPECT_NE(m_libLimits->pGetSubNode(CString("L5"), 0, 0), nullptr);
    EXPECT_EQ(m_testLimits->pGetSubNode(CString("L5"), 0, 0), nullptr);

    // Moving moves the pair and the real nodes.
    EXPECT_FALSE(limits->bCanMoveSubNodeUp(Pair(limits, "L1")));
    EXPECT_TRUE(limits->bMoveSubNodeUp(Pair(limits, "L5")));
    EXPECT_EQ(SubNodeNames(limits), (std::vector<std::string>{"L1", "L5", "L2 new", "L3"}));
    EXPECT_EQ(SubNodeNames(m_libLimits), (std::vector<std::string>{"L1", "L5", "L2 new"}));
}

TEST_F(TreeNodePairTest, ARemovedPairIsUndoneWithBothOfItsNodes)
{
    bool libGone = false, testGone = false;
    m_libLimits->AddSubNode(new CWatchedNode("W", libGone));
    m_testLimits->AddSubNode(new CWatchedNode("W", testGone));
    CTreeNodePair* limits = Pair(m_pair.get(), "Limit Lines");
    CTreeNodePair* w = Pair(limits, "W");
    ASSERT_NE(w, nullptr);
    ASSERT_NE(w->pGetSecond(), nullptr);

    // Removing takes the pair and both nodes out of the trees, deleting
    // nothing; the undo manager then frees all three.
    limits->RemoveSubNode(w);
    EXPECT_EQ(SubNode(limits, "W"), nullptr);
    EXPECT_EQ(SubNode(m_libLimits, "W"), nullptr);
    EXPECT_EQ(SubNode(m_testLimits, "W"), nullptr);
    EXPECT_FALSE(libGone || testGone);
    CUndoManager::DeleteTreeNodes(w);
    EXPECT_TRUE(libGone);
    EXPECT_TRUE(testGone);
}

TEST_F(TreeNodePairTest, CloneIsANewPairOverCopiesOfBothNodes)
{
    CTreeNodePair* l2 = Pair(Pair(m_pair.get(), "Limit Lines"), "L2");
    std::unique_ptr<CTreeNode> clone(l2->pClone());
    auto* pair = dynamic_cast<CTreeNodePair*>(clone.get());
    ASSERT_NE(pair, nullptr);
    ASSERT_NE(pair->pGetFirst(), nullptr);
    ASSERT_NE(pair->pGetSecond(), nullptr);
    EXPECT_NE(pair->pGetFirst(), l2->pGetFirst());
    EXPECT_NE(pair->pGetSecond(), l2->pGetSecond());
    EXPECT_EQ(pair->sGetName(), "L2");
    // The clone does not own the copies of plain nodes: they go with it here.
    std::unique_ptr<CTreeNode> first(pair->pGetFirst()), second(pair->pGetSecond());
    pair->SetFirst(nullptr);
    pair->SetSecond(nullptr);
}

TEST_F(TreeNodePairTest, RenamedDeviceIsRenamedInTheSignalPathsOfBothTrees)
{
    CTreeNode* device = NewNode("D2", 7, 2);
    m_library->AddSubNode(NewFolder("Equipment", {device}));
    // The tree shows the equipment and the paths.
    for (CTreeNode* top : {SubNode(m_pair.get(), "Equipment"), SubNode(m_pair.get(), Text(367))})
        for (CTreeNode* sub : {top, SubNode(top, "P"), SubNode(top, "LibOnly")})
            SubNodeNames(sub);
    CTreeNodePair* inPath = Pair(Pair(Pair(m_pair.get(), Text(367).c_str()), "P"), "D2");
    ASSERT_NE(inPath->pGetFirst(), nullptr);
    ASSERT_NE(inPath->pGetSecond(), nullptr);

    device->SetName("Preamp");
    EXPECT_EQ(inPath->pGetFirst()->sGetName(), "Preamp");
    EXPECT_EQ(inPath->pGetSecond()->sGetName(), "Preamp");
    // Other devices keep their names.
    EXPECT_EQ(SubNodeNames(Pair(Pair(m_pair.get(), Text(367).c_str()), "P")),
              (std::vector<std::string>{"Preamp", "D3"}));
    EXPECT_EQ(SubNodeNames(Pair(Pair(m_pair.get(), Text(367).c_str()), "LibOnly")),
              (std::vector<std::string>{"D1"}));
}
