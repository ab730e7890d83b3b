// The library root: its windows and clients, the test setups folder without
// a database, and the notifications when it goes.

#include "LibraryFixture.h"
#include "testsupport/RecordingTarget.h"

namespace
{
// Counts the rename notifications it receives, so a test can see how many times a client
// registered more than once is told of one change.
class CCountingClient : public CResourceClient
{
public:
    void ResourceRenamed(CTreeNode*, CString) override { ++m_nRenamed; }
    int m_nRenamed = 0;
};
} // namespace

class MeasurementResourcesTest : public LibraryFixture
{
};

TEST_F(MeasurementResourcesTest, WindowsAndClientsAsListed)
{
    // twice is registered two times, and sender passes itself as the message's sender, which the
    // expectations show gets nothing.
    CRecordingTarget twice, once, sender;
    m_root.AddView(&twice);
    m_root.AddView(&once);
    m_root.AddView(&twice);
    m_root.AddView(&sender);
    m_root.MessageAllViews(&sender, WM_TREENODE_MODIFIED, 0, 0);
    EXPECT_EQ(twice.nCount(WM_TREENODE_MODIFIED), 2u);
    EXPECT_EQ(once.nCount(WM_TREENODE_MODIFIED), 1u);
    EXPECT_EQ(sender.nCount(WM_TREENODE_MODIFIED), 0u);

    // One removal drops both registrations of twice: the rename below reaches it zero times.
    m_root.RemoveView(&twice);
    Node("Equipment^Cables")->SetName("Wires"); // a node's change reaches the root's windows
    EXPECT_EQ(twice.nCount(WM_TREENODE_RENAMED), 0u);
    EXPECT_EQ(once.nCount(WM_TREENODE_RENAMED), 1u);
    m_root.RemoveView(&once);
    m_root.RemoveView(&sender);

    CCountingClient client;
    // Registered twice, the client hears one rename twice (count 2), and a single RemoveClient
    // stops it hearing altogether, since the count stays at 2.
    m_root.AddClient(&client);
    m_root.AddClient(&client);
    Node("Equipment^Wires")->SetName("Cables");
    EXPECT_EQ(client.m_nRenamed, 2);
    m_root.RemoveClient(&client);
    Node("Equipment^Cables")->SetName("Wires");
    EXPECT_EQ(client.m_nRenamed, 2);
}

TEST_F(MeasurementResourcesTest, NeverSavedLibraryHasNoDatabase)
{
    EXPECT_EQ(m_root.pGetDB(), nullptr);
    // The setups folder exists without a database and has the root as its parent, yet a path
    // lookup below the root does not find it.
    CFolder* setups = m_root.pGetTestSetups();
    ASSERT_TRUE(setups);
    EXPECT_EQ(setups->sGetName(), "Test Setups");
    EXPECT_EQ(setups->pGetParent(), &m_root);
    EXPECT_EQ(Node("Test Setups"), nullptr); // not a sub-node
}

TEST_F(MeasurementResourcesTest, AGoingLibraryTellsItsWindows)
{
    CRecordingTarget window;
    {
        CMeasurementResources library;
        library.SetName("Library");
        auto* a = new CFolder;
        a->SetName("A");
        library.AddSubNode(a);
        auto* b = new CFolder;
        b->SetName("B");
        library.AddSubNode(b);
        library.AddView(&window);
    }
    // Only deletion messages are counted; the window may record others while the library lives.
    std::vector<LPARAM> deleted;
    for (const CRecordingTarget::Received& r : window.GetReceived())
        if (r.message == WM_TREENODE_DELETED)
            deleted.push_back(r.lParam);
    EXPECT_EQ(deleted.size(), 3u); // each folder, then the root
}
