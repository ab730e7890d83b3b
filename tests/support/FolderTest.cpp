/*
 * Tests the folder nodes of a tree against a CTestTreeRoot<CFolder> named R, filled with plain,
 * numbered and folder nodes. The cases cover unique names for added nodes, where numbered and
 * other nodes are placed, search by name or by type and number, paths joined with ^, and walks
 * held in a NODEPOS. They also cover the events sent to views and clients, moves, storage in a
 * database file read back lazily or all at once, and deep copies. The tests never delete a node
 * still in a folder, only nodes taken out with RemoveSubNode or ReplaceSubNode. The last two tests
 * check CProtoNode clones and the reference counting of CTreeNodeList.
 */
#include "TreeDBFixture.h"
#include "TreeTestRoot.h"

#include "support/Folder.h"
#include "support/ProtoNode.h"
#include "support/TreeNodeList.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
// A node numbered within its folder (type and number decide its place).
class CNumNode : public CTreeNode
{
    // DECLARE_DYNCREATE with IMPLEMENT_DYNCREATE below lets this class be made from its runtime
    // class.
    DECLARE_DYNCREATE(CNumNode)

public:
    explicit CNumNode(bool basePart = false) : CTreeNode(true)
    {
        if (!basePart)
        {
            InitPersistence();
            CreateProps(false);
        }
    }
    // These overrides give the folder's ordering and its type-and-number search a stored number to
    // work with.
    void SetNumber(int number) override { m_nNumber = number; }
    int nGetNumber() const override { return m_nNumber; }

private:
    int m_nNumber = 0;
};
IMPLEMENT_DYNCREATE(CNumNode, CTreeNode)

// A node that counts the living objects of its class.
class CCountedNode : public CTreeNode
{
public:
    CCountedNode() { ++s_nLiving; }
    ~CCountedNode() override { --s_nLiving; }
    // One count shared by all instances, raised in the constructor and lowered in the destructor,
    // so a test can see how many nodes are alive.
    static inline int s_nLiving = 0;
};

CTreeNode* NewNode(const char* name)
{
    auto* node = new CTreeNode;
    node->SetName(name);
    return node;
}

CNumNode* NewNumbered(const char* name, unsigned type, int number)
{
    auto* node = new CNumNode;
    node->SetName(name);
    node->SetType(type);
    node->SetNumber(number);
    return node;
}

// Lists the sub-node names first to last, using a NODEPOS of its own.
std::vector<std::string> Names(CTreeNode& folder)
{
    std::vector<std::string> names;
    NODEPOS pos;
    for (CTreeNode* node = folder.pGetFirstSubNode(pos); node; node = folder.pGetNextSubNode(pos))
        names.push_back(node->sGetName().str());
    return names;
}

using Strings = std::vector<std::string>;

class FolderTest : public TreeDBFixture
{
protected:
    // The root's name R is the first piece of every path checked below.
    FolderTest() { m_root.SetName("R"); }
    CTestTreeRoot<CFolder> m_root;
};
} // namespace

TEST_F(FolderTest, AddedNodesGetUniqueNames)
{
    // Trace: the third "Limit" finds Limit and Copy of Limit taken, so it gets Copy (2) of Limit.
    // Each later one takes the next number.
    for (const char* name : {"Limit", "Copy of Limit", "Limit", "Limit", "Limit"})
        m_root.AddSubNode(NewNode(name));
    EXPECT_EQ(Names(m_root), (Strings{"Limit", "Copy of Limit", "Copy (2) of Limit",
                                      "Copy (3) of Limit", "Copy (4) of Limit"}));

    // Placeholders inside a name are not filled again.
    m_root.AddSubNode(NewNode("A%2"));
    m_root.AddSubNode(NewNode("A%2"));
    m_root.AddSubNode(NewNode("A%2"));
    // The third A%2 becomes Copy (2) of A%2, with the % kept exactly as typed.
    EXPECT_EQ(Names(m_root).back(), "Copy (2) of A%2");

    struct Case
    {
        const char* wanted;
        const char* current;
        const char* expected;
    };
    // These calls only ask for a name and add nothing. A node's current name is free for that
    // node, so it is kept when it is the wanted name or a copy of it. Otherwise the next free copy
    // number, 5 here, is used.
    for (const Case& c : {
             Case{"   ", "Mine", "Mine"}, // blanks only: the current name stays
             Case{"", "Mine", "Mine"},
             Case{"Limit", "Limit", "Limit"}, // the node's own name is free for it
             Case{"Limit", "Copy of Limit", "Copy of Limit"},
             Case{"Limit", "Copy (3) of Limit", "Copy (3) of Limit"},
             Case{"Limit", "Other", "Copy (5) of Limit"},
             Case{"Limit", "", "Copy (5) of Limit"},
             Case{" Limit", "", " Limit"}, // the wanted name is not trimmed
             Case{"Cable", "", "Cable"},
         })
    {
        EXPECT_EQ(m_root.sCreateUniqueName(c.wanted, c.current).str(), c.expected)
            << "'" << c.wanted << "' '" << c.current << "'";
    }

    // The texts come from the string table.
    resource_strings::SetLoader(
        [](unsigned id) -> std::optional<CString>
        {
            if (id == 363)
                return CString("Dup %1");
            if (id == 364)
                return CString("Dup%1 %2");
            return std::nullopt;
        });
    EXPECT_EQ(m_root.sCreateUniqueName("Cable", ""), "Cable");
    // With the texts above, the second Cable becomes Dup Cable and the third Dup2 Cable. The first
    // text fills %1 with the name; the second fills %1 with the count and %2 with the name.
    m_root.AddSubNode(NewNode("Cable"));
    m_root.AddSubNode(NewNode("Cable"));
    m_root.AddSubNode(NewNode("Cable"));
    EXPECT_EQ(Names(m_root).back(), "Dup2 Cable");
}

TEST_F(FolderTest, NumberedNodesAreOrderedOthersGoBeforeOrAtTheEnd)
{
    // All these nodes have type 3, so they are sorted by number. Equal numbers keep the order they
    // were added in, so Other five follows Five.
    m_root.AddSubNode(NewNumbered("Two", 3, 2));
    m_root.AddSubNode(NewNumbered("Five", 3, 5));
    m_root.AddSubNode(NewNumbered("Seven", 3, 7));
    m_root.AddSubNode(NewNumbered("Other five", 3, 5));
    m_root.AddSubNode(NewNumbered("One", 3, 1));
    EXPECT_EQ(Names(m_root), (Strings{"One", "Two", "Five", "Other five", "Seven"}));

    CTreeNode* five = m_root.pGetSubNode("Five", 0, 0);
    // A node to insert before is used only when it belongs to this folder. The node given with the
    // stranger is appended, and so is a number that comes with type 0.
    m_root.AddSubNode(NewNode("Before five"), five);
    CTreeNode stranger;
    m_root.AddSubNode(NewNode("Appended"),
                      &stranger);                    // before: not in the folder
    m_root.AddSubNode(NewNumbered("Untyped", 0, 3)); // a number without a type
    EXPECT_EQ(Names(m_root), (Strings{"One", "Two", "Before five", "Five", "Other five", "Seven",
                                      "Appended", "Untyped"}));

    // Search by type and number only when both are given.
    EXPECT_EQ(m_root.pGetSubNode("", 3, 5), five);
    // When type or number is 0 the name is used. Type 4 with number 7 matches no node and gives
    // null, even though Seven matches by name. Names are case sensitive.
    EXPECT_EQ(m_root.pGetSubNode("Seven", 5, 0)->sGetName(), "Seven");
    EXPECT_EQ(m_root.pGetSubNode("Seven", 4, 7), nullptr);
    EXPECT_EQ(m_root.pGetSubNode("seven", 0, 0), nullptr);
    EXPECT_EQ(m_root.pGetSubNode(five), five);
    EXPECT_EQ(m_root.pGetSubNode(&stranger), nullptr);
    for (CTreeNode* node : {five, m_root.pGetSubNode("Appended", 0, 0)})
        EXPECT_EQ(node->pGetParent(), &m_root);
}

TEST_F(FolderTest, PathsLeadFromTheRootToANode)
{
    auto* folder = new CFolder;
    folder->SetName("F");
    m_root.AddSubNode(folder);
    CTreeNode* node = NewNode("N");
    folder->AddSubNode(node);
    folder->AddSubNode(NewNumbered("Band", 9, 2));
    auto* inner = new CFolder;
    inner->SetName("R"); // a sub-folder named like the root
    m_root.AddSubNode(inner);
    CTreeNode* deep = NewNode("F");
    inner->AddSubNode(deep);

    EXPECT_EQ(node->sGetPathFromRoot(), "R^F^N");
    EXPECT_EQ(m_root.sGetPathFromRoot(), "R");

    // From the root, its own name may lead the path or be left out.
    EXPECT_EQ(m_root.pGetNodeFromPath("R^F^N", 0, 0), node);
    EXPECT_EQ(m_root.pGetNodeFromPath("F^N", 0, 0), node);
    EXPECT_EQ(m_root.pGetNodeFromPath("^R^^F^N^", 0, 0),
              node); // empty pieces skipped
    // The last piece x matches no name, yet Band is found by type 9 and number 2. Number 3 finds
    // nothing.
    EXPECT_EQ(m_root.pGetNodeFromPath("R^F^x", 9, 2)->sGetName(), "Band");
    EXPECT_EQ(m_root.pGetNodeFromPath("R^F^Band", 9, 3), nullptr);
    EXPECT_EQ(m_root.pGetNodeFromPath("R^X^N", 0, 0), nullptr);
    EXPECT_EQ(m_root.pGetNodeFromPath("", 0, 0), nullptr);
    // A single name is a sub-node's, even when it is the node's own.
    EXPECT_EQ(m_root.pGetNodeFromPath("R", 0, 0), inner);
    // From another node the first name is looked up as a sub-node.
    EXPECT_EQ(folder->pGetNodeFromPath("R^F^N", 0, 0), nullptr);
    // inner is itself named R; here the leading R is passed over and F is found under inner.
    EXPECT_EQ(inner->pGetNodeFromPath("R^F", 0, 0), deep);
}

TEST_F(FolderTest, NestedWalksOverOneFolderKeepTheirOwnPlace)
{
    for (const char* name : {"a", "b", "c"})
        m_root.AddSubNode(NewNode(name));
    std::string pairs;
    NODEPOS outer;
    // Each loop keeps its own NODEPOS, so the inner walk never moves the outer one, giving 3 × 3
    // pairs.
    for (CTreeNode* x = m_root.pGetFirstSubNode(outer); x; x = m_root.pGetNextSubNode(outer))
    {
        NODEPOS inner;
        for (CTreeNode* y = m_root.pGetFirstSubNode(inner); y; y = m_root.pGetNextSubNode(inner))
            pairs += x->sGetName().str() + y->sGetName().str() + " ";
    }
    EXPECT_EQ(pairs, "aa ab ac ba bb bc ca cb cc ");

    // A walk that removes the node it stands on ends inside the list.
    NODEPOS pos;
    int seen = 0;
    for (CTreeNode* x = m_root.pGetFirstSubNode(pos); x; x = m_root.pGetNextSubNode(pos))
    {
        ++seen;
        // Trace: a is removed, the next step lands on c, passing over b, and c is removed. The
        // walk then ends, so two nodes are seen and b remains. Removed nodes are deleted by the
        // test.
        m_root.RemoveSubNode(x);
        delete x;
    }
    EXPECT_EQ(seen, 2);
    EXPECT_EQ(Names(m_root), (Strings{"b"}));
}

TEST_F(FolderTest, ChangesAreNotifiedToViewsAndClients)
{
    EventLog log;
    CLoggingView view(log, "v");
    CLoggingClient client(log, "c");
    m_root.AddView(&view);
    m_root.AddClient(&client);

    CTreeNode* a = NewNode("A");
    m_root.AddSubNode(a);
    // Each change gives one line from the view and then one from the client. The view's line
    // starts with a number, the client's with a word.
    EXPECT_EQ(log, (EventLog{"v 35040 R/A", "c added R/A"}));

    log.clear();
    // Renaming a node to its own name succeeds with no event. A name already held by a sibling is
    // refused and the node keeps its name.
    EXPECT_TRUE(m_root.bSetSubNodeName(a, "A")); // its own name: nothing changes
    EXPECT_TRUE(log.empty());
    m_root.AddSubNode(NewNode("B"));
    log.clear();
    EXPECT_FALSE(m_root.bSetSubNodeName(a, "B"));
    EXPECT_EQ(a->sGetName(), "A");
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(m_root.bSetSubNodeName(a, "C"));
    EXPECT_EQ(log, (EventLog{"v 35043 A->C", "c renamed A->C"}));

    // A replacement named like the node it replaces is renamed, and takes the
    // number and type of the old node.
    log.clear();
    auto* numbered = NewNumbered("Band", 9, 4);
    m_root.AddSubNode(numbered);
    auto* replacement = NewNumbered("Band", 0, 0);
    log.clear();
    // Trace: numbered is still in the folder when the replacement is named, so Band is taken and
    // it becomes Copy of Band. The old node loses its parent and the test deletes it.
    m_root.ReplaceSubNode(numbered, replacement);
    EXPECT_EQ(log, (EventLog{"v 35042 Band/Copy of Band", "c modified Band"}));
    EXPECT_EQ(replacement->nGetNumber(), 4);
    EXPECT_EQ(replacement->nGetType(), 9u);
    EXPECT_EQ(replacement->pGetParent(), &m_root);
    EXPECT_EQ(numbered->pGetParent(), nullptr);
    EXPECT_EQ(Names(m_root), (Strings{"C", "B", "Copy of Band"}));
    delete numbered;

    log.clear();
    // Removal clears the parent and hands the node back to the caller, who deletes it.
    m_root.RemoveSubNode(a);
    EXPECT_EQ(log, (EventLog{"v 35041 C", "c deleted C"}));
    EXPECT_EQ(a->pGetParent(), nullptr);
    EXPECT_EQ(Names(m_root), (Strings{"B", "Copy of Band"}));
    delete a;

    // Prototypes come and go without notification.
    log.clear();
    auto* proto = new CProtoNode;
    proto->SetName("New cable");
    m_root.AddProtoSubNode(proto);
    EXPECT_EQ(m_root.pGetProtoSubNode("New cable"), proto);
    // Prototypes are found by name or by index counted among prototypes only; index 1 is past the
    // end. Names never lists them, so they stay out of sub-node walks.
    EXPECT_EQ(m_root.pGetProtoSubNode(0), proto);
    EXPECT_EQ(m_root.pGetProtoSubNode(1), nullptr);
    EXPECT_EQ(proto->pGetParent(), &m_root);
    m_root.RemoveProtoSubNode(proto);
    EXPECT_EQ(proto->pGetParent(), nullptr);
    EXPECT_EQ(m_root.pGetProtoSubNode(0), nullptr);
    EXPECT_TRUE(log.empty());
    delete proto;
}

TEST_F(FolderTest, MovingWithoutADatabaseSwapsInMemoryAndMarksDirty)
{
    for (const char* name : {"a", "b", "c"})
        m_root.AddSubNode(NewNode(name));
    CTreeNode* a = m_root.pGetSubNode("a", 0, 0);
    CTreeNode* c = m_root.pGetSubNode("c", 0, 0);
    CTreeNode stranger;

    // The first node cannot go up, the last cannot go down, and a node outside the folder cannot
    // move. Each failed move leaves the order as it was.
    EXPECT_FALSE(m_root.bCanMoveSubNodeUp(a));
    EXPECT_TRUE(m_root.bCanMoveSubNodeDown(a));
    EXPECT_FALSE(m_root.bCanMoveSubNodeDown(c));
    EXPECT_FALSE(m_root.bMoveSubNodeUp(a));
    EXPECT_FALSE(m_root.bMoveSubNodeDown(c));
    EXPECT_FALSE(m_root.bMoveSubNodeUp(&stranger));
    EXPECT_EQ(Names(m_root), (Strings{"a", "b", "c"}));

    // Dirtiness is cleared first, so the IsDirty check below can only come from the move.
    m_root.SetDirty(false, true);
    // A move swaps neighbours: c up gives a, c, b, then a down gives c, a, b.
    EXPECT_TRUE(m_root.bMoveSubNodeUp(c));
    EXPECT_EQ(Names(m_root), (Strings{"a", "c", "b"}));
    EXPECT_TRUE(m_root.IsDirty(true));
    EXPECT_TRUE(m_root.bMoveSubNodeDown(a));
    EXPECT_EQ(Names(m_root), (Strings{"c", "a", "b"}));
    EXPECT_FALSE(m_root.bCanMoveSubNodeUp(c));
}

TEST_F(FolderTest, WithADatabaseChangesAreWrittenAtOnceAndReadBackLazily)
{
    {
        CDB db;
        db.Create(m_path, true);
        // With m_pDB set, the Save below writes the whole tree. The root's OID is recorded so the
        // reopen further down can find the tree.
        m_root.m_pDB = &db;
        auto* folder = new CFolder;
        folder->SetName("F");
        m_root.AddSubNode(folder);
        folder->AddSubNode(NewNode("N1"));
        auto* sub = new CFolder;
        sub->SetName("Sub");
        folder->AddSubNode(sub);
        sub->AddSubNode(NewNode("Deep"));
        folder->AddSubNode(NewNode("N2"));
        auto* proto = new CProtoNode;
        proto->SetName("P");
        proto->SetObjectRTClass(RUNTIME_CLASS(CFolder));
        folder->AddProtoSubNode(proto);
        m_root.Save(nullptr, true, true);
        db.SetRootOID(m_root.GetOID());

        // Moves and removals go to the file at once, without a save.
        EXPECT_TRUE(folder->bMoveSubNodeDown(folder->pGetSubNode("N1", 0, 0)));
        CTreeNode* n2 = folder->pGetSubNode("N2", 0, 0);
        EXPECT_TRUE(folder->bMoveSubNodeUp(n2));
        EXPECT_EQ(Names(*folder), (Strings{"Sub", "N2", "N1"}));
        m_root.AddSubNode(NewNode("Gone"));
        CTreeNode* gone = m_root.pGetSubNode("Gone", 0, 0);
        m_root.RemoveSubNode(gone);
        delete gone;

        // A node that the file does not hold yet cannot change places there:
        // the move fails and nothing moves.
        m_root.m_pDB = nullptr;
        CTreeNode* unsaved = NewNode("Unsaved");
        m_root.AddSubNode(unsaved);
        m_root.m_pDB = &db;
        EXPECT_FALSE(m_root.bMoveSubNodeUp(unsaved));
        EXPECT_EQ(Names(m_root), (Strings{"F", "Unsaved"}));
        m_root.RemoveSubNode(unsaved);
        delete unsaved;
        // m_pDB is cleared before db goes out of scope at the end of this block, so the root is
        // not left pointing at it.
        m_root.m_pDB = nullptr;
    }
    // The removal reached the file without a save: no record named Gone is left.
    EXPECT_EQ(Column("SELECT COUNT(*) FROM \"CTreeNode\" WHERE \"Name\" = 'Gone'"), Strings{"0"});

    CDB db;
    db.Open(m_path);
    CTestTreeRoot<CFolder> root;
    root.m_pDB = &db;
    root.SetInMemory(false);
    root.SetOID(db.GetRootOID());
    // The last argument is true here: the folder's sub-nodes are not read yet, but on the first
    // walk.
    root.Restore(&db, false, true);

    EXPECT_EQ(Names(root), (Strings{"F"}));
    CTreeNode* folder = root.pGetSubNode("F", 0, 0);
    ASSERT_NE(folder, nullptr);
    EXPECT_EQ(folder->pGetParent(), &root);

    // The folder's nodes are read on the first walk, not before: a change in
    // the file made now is seen.
    Sql("UPDATE \"CTreeNode\" SET \"Name\" = 'N1 renamed' WHERE \"Name\" = 'N1'");
    EXPECT_EQ(Names(*folder), (Strings{"Sub", "N2", "N1 renamed"}));
    NODEPOS pos;
    for (CTreeNode* node = folder->pGetFirstSubNode(pos); node; node = folder->pGetNextSubNode(pos))
        EXPECT_EQ(node->pGetParent(), folder);

    // The path walk loads Sub and Deep as it goes, which is why Deep is in memory afterwards.
    CTreeNode* deep = root.pGetNodeFromPath("R^F^Sub^Deep", 0, 0);
    ASSERT_NE(deep, nullptr);
    EXPECT_EQ(deep->sGetPathFromRoot(), "R^F^Sub^Deep");
    EXPECT_TRUE(deep->bInMemory());

    auto* proto = dynamic_cast<CProtoNode*>(folder->pGetProtoSubNode("P"));
    ASSERT_NE(proto, nullptr);
    EXPECT_EQ(proto->pGetParent(), folder);
    EXPECT_EQ(proto->pGetObjectRTClass(), RUNTIME_CLASS(CFolder));

    // A deep restore reads the whole tree at once and gives every node its
    // parent: the walks then need no database.
    CTestTreeRoot<CFolder> whole;
    whole.SetInMemory(false);
    whole.SetOID(db.GetRootOID());
    // With the last argument false, the whole tree is read now with every parent set, so the walks
    // below need no database.
    whole.Restore(&db, false, false);
    CTreeNode* wholeDeep = whole.pGetNodeFromPath("R^F^Sub^Deep", 0, 0);
    ASSERT_NE(wholeDeep, nullptr);
    EXPECT_EQ(wholeDeep->sGetPathFromRoot(), "R^F^Sub^Deep");
    EXPECT_EQ(Names(*whole.pGetSubNode("F", 0, 0)), (Strings{"Sub", "N2", "N1 renamed"}));
    EXPECT_EQ(whole.pGetSubNode("F", 0, 0)->pGetProtoSubNode(0)->pGetParent(),
              whole.pGetSubNode("F", 0, 0));
}

TEST_F(FolderTest, CopiesCloneWhatIsInMemoryAndOwnIt)
{
    auto* folder = new CFolder;
    folder->SetName("F");
    folder->SetFlags(CTreeNode::CAP_RENAME);
    m_root.AddSubNode(folder);
    folder->AddSubNode(NewNode("a"));
    auto* sub = new CFolder;
    sub->SetName("Sub");
    folder->AddSubNode(sub);
    sub->AddSubNode(NewNode("deep"));
    auto* proto = new CProtoNode;
    proto->SetName("P");
    folder->AddProtoSubNode(proto);

    // The clone is a deep copy: new sub-nodes and a new prototype, each with the copy as its
    // parent. The copy has no parent of its own and keeps the CAP_RENAME flag.
    std::unique_ptr<CTreeNode> copy(folder->pClone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->pGetParent(), nullptr);
    EXPECT_TRUE(copy->bAllowSubNodeNameEdit());
    EXPECT_EQ(Names(*copy), (Strings{"a", "Sub"}));
    CTreeNode* copiedSub = copy->pGetSubNode("Sub", 0, 0);
    EXPECT_NE(copiedSub, sub);
    EXPECT_EQ(copiedSub->pGetParent(), copy.get());
    // A path from the copy starts with the copy's own name, F.
    EXPECT_EQ(copy->pGetNodeFromPath("F^Sub^deep", 0, 0)->pGetParent(), copiedSub);
    CTreeNode* copiedProto = copy->pGetProtoSubNode(0);
    EXPECT_NE(copiedProto, proto);
    EXPECT_NE(dynamic_cast<CProtoNode*>(copiedProto), nullptr);
    EXPECT_EQ(copiedProto->pGetParent(), copy.get());

    EXPECT_EQ(copy->nGetIconRsrcID(false), 144u);
    EXPECT_EQ(copy->nGetIconRsrcID(true), 145u);
    EXPECT_FALSE(copy->bShowEnabledState());
    // The root was never given CAP_RENAME, so it does not allow sub-node name edits.
    EXPECT_FALSE(m_root.bAllowSubNodeNameEdit());
}

TEST(ProtoNodeTest, ACloneIsANewObjectOfTheStoredClass)
{
    CProtoNode proto;
    // No object class is stored yet, so nothing is made.
    EXPECT_EQ(proto.pClone(), nullptr); // no class

    proto.SetName("Limit line");
    proto.SetType(21);
    proto.SetFlags(CTreeNode::CAP_DELETE | CTreeNode::FLAG_DEFAULT_PROTO);
    proto.SetIconRsrcID(150);
    proto.SetViewRTClass(RUNTIME_CLASS(CProtoNode));
    // Dirtiness is cleared here, so the check below shows that SetObjectRTClass marks it.
    proto.SetDirty(false, false);
    proto.SetObjectRTClass(RUNTIME_CLASS(CFolder));
    EXPECT_TRUE(proto.IsDirty(false));

    // The clone is a new object of the stored class, carrying the name, type, flags and view
    // class, with no parent.
    std::unique_ptr<CTreeNode> made(proto.pClone());
    ASSERT_NE(dynamic_cast<CFolder*>(made.get()), nullptr);
    EXPECT_EQ(made->sGetName(), "Limit line");
    EXPECT_EQ(made->nGetType(), 21u);
    EXPECT_EQ(made->lGetFlags(), proto.lGetFlags());
    EXPECT_EQ(made->pGetViewRTClass(), RUNTIME_CLASS(CProtoNode));
    EXPECT_EQ(made->pGetParent(), nullptr);

    // pCloneAsProto copies the prototype itself, stored class included, instead of making the
    // object it describes.
    std::unique_ptr<CTreeNode> copy(proto.pCloneAsProto());
    auto* protoCopy = dynamic_cast<CProtoNode*>(copy.get());
    ASSERT_NE(protoCopy, nullptr);
    EXPECT_EQ(protoCopy->pGetObjectRTClass(), RUNTIME_CLASS(CFolder));
    EXPECT_EQ(protoCopy->sGetName(), "Limit line");

    // A class that is no tree node makes nothing.
    proto.SetObjectRTClass(RUNTIME_CLASS(CTreeNodeList));
    EXPECT_EQ(proto.pClone(), nullptr);
}

TEST(TreeNodeListTest, TheLastReleaseFreesEveryNodeAndTheList)
{
    auto* list = new CTreeNodeList;
    auto* shared = new CCountedNode;
    // Each node raises the count when built; shared is one object listed twice, so two nodes are
    // alive.
    list->push_back(new CCountedNode);
    list->push_back(shared);
    list->push_back(shared); // listed twice, freed once
    EXPECT_EQ(CCountedNode::s_nLiving, 2);
    // AddRef returning 2 shows the list starts at 1. The first Release leaves it alive, and no
    // node is freed.
    EXPECT_EQ(list->AddRef(), 2u);
    EXPECT_EQ(list->Release(), 1u);
    EXPECT_EQ(CCountedNode::s_nLiving, 2);
    // RemoveNode takes out both entries of shared, 3 → 1. The last Release then frees only the
    // other node and the list, and the test deletes shared itself.
    list->RemoveNode(shared, nullptr);
    EXPECT_EQ(list->size(), 1u);
    EXPECT_EQ(list->Release(), 0u);
    EXPECT_EQ(CCountedNode::s_nLiving, 1);
    delete shared;
}
