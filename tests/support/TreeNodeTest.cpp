/*
 * Tests CTreeNode: how its change notifications reach views, the owner and clients, which setters
 * mark it dirty or notify, how copies and equality treat its fields, and how its row is saved and
 * read. TreeNodeNotifyTest builds a root R with two views and two clients, and a node A below it
 * that has an owner. All of these write into one EventLog, so one comparison checks both who was
 * told and in what order. A node's notification goes to its root's views, then its own owner, then
 * its root's clients, and skips the sender given as the first argument.
 */
#include "TreeDBFixture.h"
#include "TreeTestRoot.h"

#include "persist/EMCException.h"
#include "support/TreeNode.h"
#include "support/TreeNodeViewClass.h"
#include "testsupport/HeadlessLoop.h"

#include <gtest/gtest.h>

namespace
{
// A class that stands for a property view (a class derived from the view base).
class CTestNodeView : public CObject
{
    DECLARE_DYNCREATE(CTestNodeView)
};
// Registered with the view base as its parent class, so SetViewRTClass accepts it and a load can
// find it by its stored name.
EMI_IMPLEMENT_RUNTIMECLASS_OF(CTestNodeView, VIEW_CLASS(CTreeNodeView),
                              &runtime_class::Create<CTestNodeView>)

// A root R with two views and two clients; node A hangs below R and has an
// owner. Every view and client writes into one log, so the order is seen.
class TreeNodeNotifyTest : public ::testing::Test
{
protected:
    TreeNodeNotifyTest()
    {
        // Only A gets a parent and an owner; B stays loose and serves as the second node in the
        // messages. Views and clients are registered on the root, where A's notifications look for
        // them.
        m_root.SetName("R");
        m_a.SetName("A");
        m_b.SetName("B");
        m_a.SetParent(&m_root);
        m_a.SetOwner(&m_owner);
        m_root.AddView(&m_v1);
        m_root.AddView(&m_v2);
        m_root.AddClient(&m_c1);
        m_root.AddClient(&m_c2);
    }

    // The log is declared before the views and clients that take it, so it is built before them.
    EventLog m_log;
    CTestTreeRoot<CTreeNode> m_root;
    CTreeNode m_a;
    CTreeNode m_b;
    CLoggingView m_v1{m_log, "v1"};
    CLoggingView m_v2{m_log, "v2"};
    CLoggingClient m_owner{m_log, "owner"};
    CLoggingClient m_c1{m_log, "c1"};
    CLoggingClient m_c2{m_log, "c2"};
};
} // namespace

TEST_F(TreeNodeNotifyTest, EachNotificationReachesViewsThenOwnerThenClients)
{
    struct Case
    {
        const char* name;
        std::function<void()> notify;
        EventLog expected;
    };
    // Each case clears the log, sends one notification from A and compares the whole log. A view's
    // entry carries both nodes given. The owner and clients are told of one node, and for a
    // modification that is the first node. When the second node is null, the view message repeats
    // the first (A/A).
    const std::vector<Case> cases = {
        {"added",
         [&] { m_a.UpdateViewsNodeAdded(nullptr, &m_root, &m_b); },
         {"v1 35040 R/B", "v2 35040 R/B", "owner added R/B", "c1 added R/B", "c2 added R/B"}},
        {"deleted",
         [&] { m_a.UpdateViewsNodeDeleted(nullptr, &m_b); },
         {"v1 35041 B", "v2 35041 B", "owner deleted B", "c1 deleted B", "c2 deleted B"}},
        {"modified, second given",
         [&] { m_a.UpdateViewsNodeModified(nullptr, &m_a, &m_b); },
         {"v1 35042 A/B", "v2 35042 A/B", "owner modified A", "c1 modified A", "c2 modified A"}},
        {"modified, no second",
         [&] { m_a.UpdateViewsNodeModified(nullptr, &m_a, nullptr); },
         {"v1 35042 A/A", "v2 35042 A/A", "owner modified A", "c1 modified A", "c2 modified A"}},
        {"renamed",
         [&] { m_a.UpdateViewsNodeRenamed(nullptr, &m_a, "Old"); },
         {"v1 35043 Old->A", "v2 35043 Old->A", "owner renamed Old->A", "c1 renamed Old->A",
          "c2 renamed Old->A"}},
        // The rename message carries the node whose operation runs (here the
        // root, which has no owner), the clients the node named.
        {"renamed through the root",
         [&] { m_root.UpdateViewsNodeRenamed(nullptr, &m_a, "Old"); },
         {"v1 35043 Old->R", "v2 35043 Old->R", "c1 renamed Old->A", "c2 renamed Old->A"}},
    };
    for (const Case& c : cases)
    {
        m_log.clear();
        c.notify();
        EXPECT_EQ(m_log, c.expected) << c.name;
    }
}

TEST_F(TreeNodeNotifyTest, TheSenderIsNotToldOfItsOwnChange)
{
    // Passing v1 as the sender leaves only v1 out; the owner and clients still hear.
    m_a.UpdateViewsNodeModified(&m_v1, &m_a, nullptr);
    EXPECT_EQ(m_log,
              (EventLog{"v2 35042 A/A", "owner modified A", "c1 modified A", "c2 modified A"}));

    m_log.clear();
    m_a.UpdateViewsNodeDeleted(&m_c2, &m_b);
    EXPECT_EQ(m_log, (EventLog{"v1 35041 B", "v2 35041 B", "owner deleted B", "c1 deleted B"}));

    m_log.clear();
    m_a.UpdateViewsNodeAdded(&m_owner, &m_root, &m_b);
    EXPECT_EQ(m_log, (EventLog{"v1 35040 R/B", "v2 35040 R/B", "c1 added R/B", "c2 added R/B"}));

    // An object that is both a view and a client is left out as both.
    CLoggingViewClient both(m_log, "both");
    // One object registered both as a view and as a client.
    m_root.AddView(&both);
    m_root.AddClient(&both);
    m_log.clear();
    // Cast to the view base so it can be passed as the sender; it is then skipped both as a view
    // and as a client.
    m_a.UpdateViewsNodeRenamed(static_cast<CLoggingView*>(&both), &m_a, "Old");
    EXPECT_EQ(m_log, (EventLog{"v1 35043 Old->A", "v2 35043 Old->A", "owner renamed Old->A",
                               "c1 renamed Old->A", "c2 renamed Old->A"}));

    // A view added twice is sent to once; a removed view hears nothing more.
    m_root.AddView(&m_v2);
    m_root.RemoveView(&m_v1);
    m_root.RemoveView(&both);
    m_root.RemoveClient(&both);
    m_log.clear();
    m_a.UpdateViewsNodeDeleted(nullptr, &m_b);
    EXPECT_EQ(m_log, (EventLog{"v2 35041 B", "owner deleted B", "c1 deleted B", "c2 deleted B"}));
}

TEST_F(TreeNodeNotifyTest, RenamingNotifiesOnlyWhenTheNameChanges)
{
    m_a.SetDirty(false, false);
    // The same name sends no message and leaves the node clean.
    m_a.SetName("A");
    EXPECT_TRUE(m_log.empty());
    EXPECT_FALSE(m_a.IsDirty(false));

    // Name comparison is case sensitive, so "a" counts as a rename and marks dirty.
    m_a.SetName("a"); // differs in case only
    EXPECT_TRUE(m_a.IsDirty(false));
    EXPECT_EQ(m_log, (EventLog{"v1 35043 A->a", "v2 35043 A->a", "owner renamed A->a",
                               "c1 renamed A->a", "c2 renamed A->a"}));
}

TEST_F(TreeNodeNotifyTest, SettersMarkDirtyAndNotifyOnlyOnChange)
{
    struct Case
    {
        const char* name;
        std::function<void()> set;
        bool dirty;
        bool notified;
    };
    // Each case starts clean with an empty log, and the cases run in order, each relying on the
    // state the one before left. Enable and SetValid notify as a modification of A. Default
    // prototype, flags, icon and view class only mark dirty. SetExpanded does neither.
    const std::vector<Case> cases = {
        {"enable an enabled node", [&] { m_a.Enable(true); }, false, false},
        {"disable", [&] { m_a.Enable(false); }, true, true},
        {"disable again", [&] { m_a.Enable(false); }, false, false},
        {"enable", [&] { m_a.Enable(true); }, true, true},
        {"invalidate", [&] { m_a.SetValid(false); }, true, true},
        {"invalidate again", [&] { m_a.SetValid(false); }, false, false},
        {"default prototype", [&] { m_a.SetDefaultProto(true); }, true, false},
        {"default prototype again", [&] { m_a.SetDefaultProto(true); }, false, false},
        {"same flags", [&] { m_a.SetFlags(m_a.lGetFlags()); }, false, false},
        {"other flags", [&] { m_a.SetFlags(m_a.lGetFlags() | CTreeNode::CAP_MOVE); }, true, false},
        {"icon", [&] { m_a.SetIconRsrcID(7); }, true, false},
        {"same icon", [&] { m_a.SetIconRsrcID(7, true); }, false, false},
        {"view class", [&] { m_a.SetViewRTClass(RUNTIME_CLASS(CTestNodeView)); }, true, false},
        {"same view class", [&] { m_a.SetViewRTClass(RUNTIME_CLASS(CTestNodeView)); }, false,
         false},
        {"expanded", [&] { m_a.SetExpanded(1); }, false, false},
    };
    for (const Case& c : cases)
    {
        m_a.SetDirty(false, false);
        m_log.clear();
        c.set();
        EXPECT_EQ(m_a.IsDirty(false), c.dirty) << c.name;
        EXPECT_EQ(!m_log.empty(), c.notified) << c.name;
        if (c.notified)
        {
            // A notifying setter sends v1 a modification naming A twice, as when no second node is
            // given.
            EXPECT_EQ(m_log.front(), "v1 35042 A/A") << c.name;
        }
    }
    EXPECT_TRUE(m_a.bIsEnabled());
    EXPECT_FALSE(m_a.bIsValid());
    EXPECT_TRUE(m_a.bIsDefaultProto());
    // After disabling and re-enabling, no disabled flag is left; invalid and default prototype are
    // kept as flags beside CAP_MOVE.
    EXPECT_EQ(m_a.lGetFlags(),
              CTreeNode::FLAG_INVALID | CTreeNode::FLAG_DEFAULT_PROTO | CTreeNode::CAP_MOVE);
    EXPECT_EQ(m_a.nGetIconRsrcID(), 7u);
    EXPECT_EQ(m_a.GetExpanded(), 1);
}

TEST_F(TreeNodeNotifyTest, ANodeWithoutParentTellsOnlyItsOwner)
{
    CTreeNode lone;
    lone.SetName("L");
    lone.SetOwner(&m_owner);
    // A node with no parent has no root, so the view added here is never told.
    lone.AddView(&m_v1); // nowhere to go
    lone.Enable(false);
    lone.UpdateViewsNodeAdded(nullptr, &lone, &m_b);
    // Enable(false) already sent the owner a modification before the added call. The owner gets
    // the added call under the node's own name, L.
    EXPECT_EQ(m_log, (EventLog{"owner modified L", "owner added L/B"}));
    EXPECT_EQ(lone.pGetDB(), nullptr);
    std::vector<CResourceClient*> clients;
    lone.GetClients(clients);
    EXPECT_TRUE(clients.empty());
    lone.Save(nullptr, true, true); // no database anywhere: nothing happens
    EXPECT_TRUE(lone.GetOID().IsEmpty());
}

TEST_F(TreeNodeNotifyTest, AViewOnAnotherThreadIsSentToSynchronously)
{
    CHeadlessLoop gui;
    EventLog guiLog;
    // The view is built on the loop's thread through Invoke.
    auto* view = gui.Invoke([&] { return new CLoggingView(guiLog, "gui"); });
    m_root.AddView(view);

    m_a.UpdateViewsNodeModified(nullptr, &m_a, &m_b);
    // The record on the sender's stack was read on the view's thread before
    // the call returned.
    EXPECT_EQ(guiLog, (EventLog{"gui 35042 A/B"}));
    ASSERT_EQ(view->GetReceived().size(), 1u);
    // The view handled the message on the loop's thread, not on the test's thread.
    EXPECT_EQ(view->GetReceived()[0].thread, gui.ThreadId());

    m_root.RemoveView(view);
    // The view is removed from the root before it is deleted on its own thread.
    gui.Invoke([&] { delete view; });
}

TEST_F(TreeNodeNotifyTest, AViewGoneWithoutRemovingItselfIsSkipped)
{
    auto* view = new CLoggingView(m_log, "gone");
    // The view is deleted without RemoveView; the notification skips it and reaches the others in
    // the usual order.
    m_root.AddView(view);
    delete view;
    m_a.UpdateViewsNodeDeleted(nullptr, &m_b);
    EXPECT_EQ(m_log, (EventLog{"v1 35041 B", "v2 35041 B", "owner deleted B", "c1 deleted B",
                               "c2 deleted B"}));
}

TEST_F(TreeNodeNotifyTest, OneFailingViewOrClientHidesTheChangeFromNoOther)
{
    // A view, the owner and a client that fail first, each before the others.
    std::function<void()> fail = [] { throw CEMCException("broken"); };
    // The struct keeps a reference to fail, so assigning fail later changes what the owner and
    // client throw.
    struct CFailingClient : CResourceClient
    {
        explicit CFailingClient(const std::function<void()>& f) : fail(f) {}
        void ResourceDeleted(CTreeNode*) override { fail(); }
        void ResourceModified(CTreeNode*) override { fail(); }
        const std::function<void()>& fail;
    } failingOwner(fail), failingClient(fail);
    CRecordingTarget failingView;
    failingView.SetHandler(
        [&](UINT, WPARAM, LPARAM) -> LRESULT
        {
            fail();
            return 0;
        });
    // A separate root, so the failing view and client are registered before v1 and c1.
    CTestTreeRoot<CTreeNode> root;
    m_a.SetParent(&root);
    m_a.SetOwner(&failingOwner);
    root.AddView(&failingView);
    root.AddView(&m_v1);
    root.AddClient(&failingClient);
    root.AddClient(&m_c1);

    // Each failing receiver throws CEMCException, which is caught so that v1 and c1 still hear.
    // The fixture's v2 and c2 are registered on the other root and stay silent.
    m_a.UpdateViewsNodeDeleted(nullptr, &m_b);
    EXPECT_EQ(m_log, (EventLog{"v1 35041 B", "c1 deleted B"}));

    // A run's stop request (a type of its own, not a failure) is not
    // swallowed: it ends the notification and reaches whoever made the change.
    enum class StopRequest
    {
        STOP
    };
    // fail is reassigned; the owner and client see the new thrower through their reference.
    fail = [] { throw StopRequest::STOP; };
    EXPECT_THROW(m_a.UpdateViewsNodeDeleted(nullptr, &m_b), StopRequest); // from the view
    // With the failing view removed, the stop request now comes from the owner.
    root.RemoveView(&failingView);
    EXPECT_THROW(m_a.UpdateViewsNodeModified(nullptr, &m_a, nullptr), StopRequest); // the owner
    // Detaches A from the local owner and root before those are destroyed at the end of the test,
    // since m_a outlives them.
    m_a.SetOwner(nullptr);
    m_a.SetParent(nullptr);
}

TEST(TreeNodeTest, CopiesTakeNameFlagsIconAndViewButNoPlaceInTheTree)
{
    CTestTreeRoot<CTreeNode> root;
    EventLog log;
    CLoggingClient owner(log, "owner");
    CTreeNode node;
    node.SetName("Cable");
    node.SetType(12);
    node.SetFlags(CTreeNode::CAP_DELETE | CTreeNode::FLAG_DISABLED);
    node.SetIconRsrcID(33);
    node.SetViewRTClass(RUNTIME_CLASS(CTestNodeView));
    node.SetParent(&root);
    node.SetOwner(&owner);
    node.SetExpanded(1);

    // pClone and the copy constructor both take name, type, flags, icon and view class. They do
    // not take the parent, owner, expanded state or OID.
    std::unique_ptr<CTreeNode> clone(node.pClone());
    CTreeNode copy(node);
    for (const CTreeNode* c : {clone.get(), &copy})
    {
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->sGetName(), "Cable");
        EXPECT_EQ(c->nGetType(), 12u);
        EXPECT_EQ(c->lGetFlags(), node.lGetFlags());
        EXPECT_EQ(c->nGetIconRsrcID(), 33u);
        EXPECT_EQ(c->pGetViewRTClass(), RUNTIME_CLASS(CTestNodeView));
        EXPECT_EQ(c->pGetParent(), nullptr);
        EXPECT_EQ(c->pGetOwner(), nullptr);
        EXPECT_EQ(c->GetExpanded(), 0);
        EXPECT_TRUE(c->GetOID().IsEmpty());
        EXPECT_TRUE(*c == node);
    }

    // Flags are not compared; icon, view class, name (with case) and type are.
    copy.SetFlags(0);
    // With the flags cleared, the copy still equals the node.
    EXPECT_TRUE(copy == node);
    copy.SetIconRsrcID(34);
    EXPECT_FALSE(copy == node);
    // A null view class makes the clone unequal.
    clone->SetViewRTClass(nullptr);
    EXPECT_TRUE(*clone != node);
    CTreeNode other(node);
    other.SetName("cable");
    // The name is compared with case, so "Cable" and "cable" differ.
    EXPECT_FALSE(other.bIsEqual(node));

    CNamedPersist named;
    named.SetName("Cable");
    named.SetType(12);
    // A plain CNamedPersist with the same name and type is not equal to the tree node.
    EXPECT_FALSE(node.bIsEqual(named));
    EXPECT_TRUE(node.bIsEqual(CTreeNode(node)));
}

TEST(TreeNodeTest, StoredMembersFollowTheNamedPartInOrder)
{
    CTreeNode node;
    std::vector<std::string> names;
    for (int i = 0; i < node.iGetNumProps(); ++i)
        names.emplace_back(node.sGetPropName(i));
    // The first three names come before the node's own icon, view class and flags; no column holds
    // the expanded state.
    EXPECT_EQ(names, (std::vector<std::string>{"Name", "Type", "Read Only", "Icon Resource ID",
                                               "View Class", "Flags"}));
    EXPECT_EQ(node.wGetClassID(), 43);
}

TEST_F(TreeDBFixture, ATreeNodeKeepsFlagsIconAndViewClassInItsRow)
{
    CTreeNode node;
    node.SetName("Probe");
    node.SetFlags(CTreeNode::CAP_PASTE | CTreeNode::FLAG_DEFAULT_PROTO);
    node.SetIconRsrcID(140);
    node.SetViewRTClass(RUNTIME_CLASS(CTestNodeView));
    node.SetExpanded(1);
    SaveNew(node);

    CTreeNode back;
    EXPECT_EQ(Load(back), "");
    EXPECT_EQ(back.sGetName(), "Probe");
    EXPECT_EQ(back.lGetFlags(), node.lGetFlags());
    EXPECT_EQ(back.nGetIconRsrcID(), 140u);
    EXPECT_EQ(back.pGetViewRTClass(), RUNTIME_CLASS(CTestNodeView));
    // The expanded state is not stored, so the loaded node has 0.
    EXPECT_EQ(back.GetExpanded(), 0);

    // A view class that no loaded library knows, or a loaded class that is
    // no view, gives no view class.
    for (const char* stored : {"CNoSuchView", "CTreeNode"})
    {
        // Replaces the stored view class name. The loaded node then has no view class, even though
        // one was set on it beforehand, while the other fields load as usual.
        Sql(std::string("UPDATE \"CTreeNode\" SET \"View Class\" = '") + stored + "'");
        CTreeNode unknown;
        unknown.SetViewRTClass(RUNTIME_CLASS(CTestNodeView));
        EXPECT_EQ(Load(unknown), "") << stored;
        EXPECT_EQ(unknown.pGetViewRTClass(), nullptr) << stored;
        EXPECT_EQ(unknown.sGetName(), "Probe") << stored;
    }
}
