// Links: resolution by path, type and number, the library root's path
// lookup, embedding and its states, the copy's notifications, validity and
// the test resource folder's lookups.

#include "LibraryFixture.h"
#include "testsupport/HeadlessLoop.h"
#include "testsupport/RecordingTarget.h"

#include <algorithm>
#include <optional>
#include <thread>

class ProxyNodeTest : public LibraryFixture
{
protected:
    // A test's folder (its own tree) holding links.
    std::unique_ptr<CTestResourceFolder> TestFolder(const std::vector<CTreeNode*>& nodes)
    {
        // The folder stands outside the library; the nodes go in through CFolder's own AddSubNode,
        // bypassing any override of the test folder.
        auto folder = std::make_unique<CTestResourceFolder>();
        folder->SetName("Signal Paths");
        for (CTreeNode* node : nodes)
            folder->CFolder::AddSubNode(node);
        return folder;
    }
};

TEST_F(ProxyNodeTest, PathsNameTheSameNodeWithOrWithoutTheLibrarysName)
{
    CTreeNode* cables = Node("Equipment^Cables");
    ASSERT_TRUE(cables);
    // The leading library name and an empty step between separators are both accepted, so three
    // spellings name Cables; an unknown step gives null.
    EXPECT_EQ(m_root.CTreeNode::pGetNodeFromPath("System Resources^Equipment^Cables", 0, 0),
              cables);
    EXPECT_EQ(m_root.CTreeNode::pGetNodeFromPath("Equipment^^Cables", 0, 0), cables);
    EXPECT_EQ(m_root.CTreeNode::pGetNodeFromPath("Equipment^Wires", 0, 0), nullptr);

    CDevice* cable = AddDevice("Cables", "RG-214");
    EXPECT_EQ(cable->sGetPathFromRoot(), "System Resources^Equipment^Cables^RG-214");
    std::unique_ptr<CProxyNode> link(Link(cable));
    // The root resolves the link by the path it stores, here the device's full path from the root.
    EXPECT_EQ(m_root.pGetNodeFromPath(link.get()), cable);
}

TEST_F(ProxyNodeTest, LinkToANumberedDeviceSurvivesItsRenaming)
{
    AddDevice("Cables", "Cable A");
    CDevice* second = AddDevice("Cables", "Cable B");
    // The folder numbers its devices in the order they are added and gives them its type, so the
    // second cable is number 2 of TYPE_CABLE.
    ASSERT_EQ(second->nGetNumber(), 2);
    ASSERT_EQ(second->nGetType(), static_cast<unsigned>(CDevice::TYPE_CABLE));
    CTreeNode* limitLines = Node("Limit Lines");
    auto* line = new CFolder;
    line->SetName("Class B");
    limitLines->AddSubNode(line);

    std::unique_ptr<CProxyNode> deviceLink(Link(second));
    std::unique_ptr<CProxyNode> nameLink(Link(line));
    second->SetName("Cable B renamed");
    line->SetName("Class B renamed");
    // After the renames, the device link still finds its node by type and number, while the folder
    // line of type 0 is lost; without a root nothing resolves.
    EXPECT_EQ(deviceLink->pGetLinkedNode(&m_root), second);
    EXPECT_EQ(nameLink->pGetLinkedNode(&m_root), nullptr); // type 0: found by name
    EXPECT_EQ(deviceLink->pGetLinkedNode(nullptr), nullptr);
}

TEST_F(ProxyNodeTest, ALinkRenamedRenamesItsPathsLastNameAndItsCopy)
{
    CDevice* cable = AddDevice("Cables", "Cable A");
    std::unique_ptr<CProxyNode> link(Link(cable));
    // Embedded first, so the rename reaches both the stored path's last name and the copy.
    link->EmbedResource(&m_root, false);
    link->SetName("Cable X");
    EXPECT_EQ(link->sGetResourcePath(), "System Resources^Equipment^Cables^Cable X");
    EXPECT_EQ(link->pGetEmbeddedResource()->sGetName(), "Cable X");

    CProxyNode other;
    // Here the stored path's last name differs from the linked device's name, and renaming the
    // link leaves the path as it was.
    other.SetResourceNode(cable, "System Resources^Equipment^Cables^Something else");
    other.SetName("Cable Y");
    EXPECT_EQ(other.sGetResourcePath(), "System Resources^Equipment^Cables^Something else");
}

TEST_F(ProxyNodeTest, ANodeOfTheLinksOwnTreeComesBeforeTheLibrarys)
{
    CDevice* cable = AddDevice("Cables", "Cable A");
    CProxyNode* link = Link(cable);
    // The test's own tree holds "Equipment^Cables" too.
    CTestResourceFolder test;
    test.SetName("Test");
    auto* equipment = new CTestResourceFolder;
    equipment->SetName("Equipment");
    test.CFolder::AddSubNode(equipment);
    auto* cables = new CTestResourceFolder;
    cables->SetName("Cables");
    equipment->CFolder::AddSubNode(cables);
    auto* own = new CDevice;
    own->SetName("Cable A");
    own->SetType(CDevice::TYPE_CABLE);
    own->SetNumber(1);
    cables->CFolder::AddSubNode(own);
    // Standing in the test's tree, the link resolves to the node of that tree rather than the
    // library's, for both lookups.
    test.CFolder::AddSubNode(link);
    EXPECT_EQ(link->pGetLinkedNode(&m_root), own);
    EXPECT_EQ(link->pGetResourceNode(&m_root), own);
}

TEST_F(ProxyNodeTest, EmbedUnembedAndReembedAPathAndItsLinks)
{
    CDevice* cable = AddDevice("Cables", "Cable A");
    CSignalPath* libraryPath = AddPath("Path 1", {Link(cable)});
    CProxyNode* pathLink = Link(libraryPath);
    auto folder = TestFolder({pathLink});

    // Embedding the folder copies the linked library path, and inside that copy the device link is
    // embedded too.
    folder->EmbedResources(&m_root);
    auto* copy = dynamic_cast<CSignalPath*>(pathLink->pGetEmbeddedResource());
    ASSERT_TRUE(copy);
    EXPECT_NE(copy, libraryPath);
    NODEPOS pos;
    // pos carries the walk's position; the path copy's first sub-node is its copied device link.
    auto* innerLink = dynamic_cast<CProxyNode*>(copy->pGetFirstSubNode(pos));
    ASSERT_TRUE(innerLink);
    CTreeNode* innerCopy = innerLink->pGetEmbeddedResource();
    ASSERT_TRUE(innerCopy); // deep: the path's device link got a copy too
    EXPECT_NE(innerCopy, cable);
    // While embedded, both the link and a lookup by name in the folder give the copy rather than
    // the library path.
    EXPECT_EQ(pathLink->pGetResourceNode(&m_root), copy);
    EXPECT_EQ(folder->pGetResource("Path 1", &m_root), copy);

    // Un-embedding parks the inner copies first; twice changes nothing more.
    folder->UnembedResources();
    EXPECT_EQ(innerLink->pGetEmbeddedResource(), nullptr);
    EXPECT_EQ(pathLink->pGetEmbeddedResource(), nullptr);
    EXPECT_EQ(pathLink->pGetResourceNode(&m_root), libraryPath);
    folder->UnembedResources();
    // Re-embedding brings back the very same parked copies, pointer for pointer, at both levels,
    // rather than copying the library again.
    folder->ReembedResources();
    EXPECT_EQ(pathLink->pGetEmbeddedResource(), copy);
    EXPECT_EQ(innerLink->pGetEmbeddedResource(), innerCopy);
}

TEST_F(ProxyNodeTest, CopiesAreNeverLostNorFreedTwice)
{
    CDevice* cable = AddDevice("Cables", "Cable A");
    // Embedding again over a parked copy frees the parked one (it was owned).
    {
        std::unique_ptr<CProxyNode> link(Link(cable));
        link->EmbedResource(&m_root, false);
        link->UnembedResource();
        link->EmbedResource(&m_root, false);
        // The last copy stays parked, and the link must free it when it goes at the block's end.
        link->UnembedResource();
    }
    // The parked copy given back as the embedded one is held once.
    {
        std::unique_ptr<CProxyNode> link(Link(cable));
        link->EmbedResource(&m_root, false);
        CTreeNode* copy = link->pGetEmbeddedResource();
        link->UnembedResource();
        link->SetEmbeddedResource(copy, true);
        EXPECT_EQ(link->pGetEmbeddedResource(), copy);
        link->UnembedResource();
        // Parking and re-embedding again return the same pointer, so the copy moved between the
        // two slots without being cloned or freed.
        link->ReembedResource();
        EXPECT_EQ(link->pGetEmbeddedResource(), copy);
    }
    // A copy the link does not own is not freed by it; its clone in a
    // copied link belongs to that link.
    CDevice notOwned;
    notOwned.SetName("Not owned");
    {
        std::unique_ptr<CProxyNode> link(Link(cable));
        // Embedded without ownership: the link must never free notOwned, which lives on the stack.
        link->SetEmbeddedResource(&notOwned, false);
        std::unique_ptr<CTreeNode> copied(link->pClone());
        auto* copiedLink = dynamic_cast<CProxyNode*>(copied.get());
        ASSERT_TRUE(copiedLink);
        ASSERT_TRUE(copiedLink->pGetEmbeddedResource());
        // The clone does not share notOwned but gets its own copy, owned by the cloned link.
        EXPECT_NE(copiedLink->pGetEmbeddedResource(), &notOwned);
        EXPECT_EQ(copiedLink->pGetEmbeddedResource()->pGetOwner(), copiedLink);
        link->UnembedResource();
    }
    EXPECT_EQ(notOwned.pGetOwner(), nullptr);
    // An owned parked copy outlives a copy the link is given without owning.
    {
        std::unique_ptr<CProxyNode> link(Link(cable));
        link->EmbedResource(&m_root, false);
        link->UnembedResource();
        link->SetEmbeddedResource(&notOwned, false);
    }
}

TEST_F(ProxyNodeTest, ReplacingTheCopyTellsTheViewsOnlyOfAChange)
{
    CRecordingTarget view;
    ScopedView shown(m_root, &view);
    CDevice* cable = AddDevice("Cables", "Cable A");
    CProxyNode* link = Link(cable);
    Node("Signal Paths")->AddSubNode(link);
    link->EmbedResource(&m_root, false);
    CTreeNode* copy = link->pGetEmbeddedResource();

    link->SetDirty(false, true);
    const size_t before = view.GetMessages().size();
    // Setting the copy it already holds is no change: the link stays clean and the views get no
    // message.
    link->SetEmbeddedResource(copy, true);
    EXPECT_FALSE(link->IsDirty(false));
    EXPECT_EQ(view.GetMessages().size(), before);

    CDevice replacement(*cable);
    // A different copy is a change: the link turns dirty and the views hear a deletion followed by
    // a modification, in that order.
    link->SetEmbeddedResource(&replacement, false);
    EXPECT_TRUE(link->IsDirty(false));
    const std::vector<UINT> messages = view.GetMessages();
    EXPECT_EQ(std::vector<UINT>(messages.begin() + before, messages.end()),
              (std::vector<UINT>{WM_TREENODE_DELETED, WM_TREENODE_MODIFIED}));
    EXPECT_EQ(copy->pGetOwner(), nullptr);
    delete copy; // the caller keeps the old copy
    // Dropping the stack replacement keeps the link, which lives on in the fixture's library, from
    // referring to it once it is gone.
    link->SetEmbeddedResource(nullptr, false);
}

TEST_F(ProxyNodeTest, ChangesOfTheCopyReachTheViewsSynchronouslyFromAWorker)
{
    CHeadlessLoop gui;
    // The view is made on the loop's thread and destroyed there at the end, and that is the thread
    // its messages are expected to arrive on.
    auto view = gui.Invoke([] { return std::make_unique<CRecordingTarget>(); });
    auto destroyView = [&] { gui.Invoke([&] { view.reset(); }); };
    std::optional<ScopedView> shown(std::in_place, m_root, view.get());
    CDevice* cable = AddDevice("Cables", "Cable A");
    CSignalPath* libraryPath = AddPath("Path 1", {Link(cable)});
    // The link stands in a folder of the library tree, whose windows hear
    // of its changes.
    auto* links = new CFolder;
    links->SetName("Links");
    m_root.AddSubNode(links);
    CProxyNode* pathLink = Link(libraryPath);
    links->AddSubNode(pathLink);
    pathLink->EmbedResource(&m_root, true);
    CTreeNode* copy = pathLink->pGetEmbeddedResource();
    ASSERT_TRUE(copy);

    std::vector<CRecordingTarget::Received> seen;
    std::thread worker(
        [&]
        {
            // A node added to the copy (through the link), then the copy renamed.
            pathLink->AddSubNode(NewDevice("Cable B", CDevice::TYPE_CABLE, {}));
            copy->SetName("Path 1 renamed");
            // Read on the worker right after the changes, so any message present here was
            // delivered before the worker's calls returned.
            seen = view->GetReceived();
        });
    worker.join();

    ASSERT_GE(seen.size(), 2u);
    const auto added = std::find_if(seen.begin(), seen.end(),
                                    [](const auto& r) { return r.message == WM_TREENODE_ADDED; });
    ASSERT_NE(added, seen.end());
    // The addition reached the view on the loop's thread even though the worker made it.
    EXPECT_EQ(added->thread, gui.ThreadId());
    EXPECT_EQ(seen.back().message, WM_TREENODE_RENAMED);
    // Renaming the copy renamed the link too.
    EXPECT_EQ(pathLink->sGetName(), "Path 1 renamed");
    // The view leaves the root's windows before it is destroyed, so nothing is sent to a destroyed
    // view.
    shown.reset();
    destroyView();
}

TEST_F(ProxyNodeTest, ALinkWithoutACopyHoldsNoSubNodes)
{
    CDevice* cable = AddDevice("Cables", "Cable A");
    std::unique_ptr<CProxyNode> link(Link(cable));
    CDevice offered;
    // Without an embedded copy the link refuses sub-nodes.
    EXPECT_FALSE(link->bCanAddSubNode(&offered));
    link->AddSubNode(NewDevice("Destroyed", CDevice::TYPE_CABLE, {})); // freed (ASan would tell)
    NODEPOS pos;
    EXPECT_EQ(link->pGetFirstSubNode(pos), nullptr);
}

TEST_F(ProxyNodeTest, ValidityFollowsTheLibrary)
{
    CDevice* cable = AddDevice("Cables", "Cable A");
    CSignalPath* libraryPath = AddPath("Path 1", {Link(cable)});
    CProxyNode* pathLink = Link(libraryPath);
    auto* lostLink = new CProxyNode;
    lostLink->SetResourceNode(AddDevice("Cables", "Cable B"),
                              "System Resources^Equipment^Cables^Gone");
    // Number 9 matches no cable either, Cable B being number 2, so neither the path nor the number
    // finds it.
    lostLink->SetNumber(9);
    auto folder = TestFolder({pathLink, lostLink});

    folder->UpdateValidity(&m_root);
    EXPECT_TRUE(pathLink->bIsValid());
    // The path link is valid against the library; the lost link, found neither way, is not.
    EXPECT_FALSE(lostLink->bIsValid());

    pathLink->EmbedResource(&m_root, true);
    folder->UpdateValidity(&m_root);
    EXPECT_TRUE(pathLink->bIsValid());
    // The library's path changes: the copy no longer matches it.
    libraryPath->CFolder::AddSubNode(NewDevice("Cable C", CDevice::TYPE_CABLE, {}));
    folder->UpdateValidity(&m_root);
    EXPECT_FALSE(pathLink->bIsValid());
}

TEST_F(ProxyNodeTest, ResourcesAreFoundByNameOneLevelDeepAtMost)
{
    CDevice* cable = AddDevice("Cables", "Cable A");
    auto folder = TestFolder({});
    auto* sub = new CTestResourceFolder;
    sub->SetName("Sub");
    folder->CFolder::AddSubNode(sub);
    sub->CFolder::AddSubNode(Link(cable));
    auto* deeper = new CTestResourceFolder;
    deeper->SetName("Deeper");
    sub->CFolder::AddSubNode(deeper);
    auto* hidden = new CDevice;
    hidden->SetName("Hidden");
    deeper->CFolder::AddSubNode(hidden);

    // A direct sub-folder is found by its name, and a link inside it resolves to the library cable
    // itself, not to the link; a node two folders down is not searched.
    EXPECT_EQ(folder->pGetResource("Sub", &m_root), sub);
    EXPECT_EQ(folder->pGetResource("Cable A", &m_root), cable);
    EXPECT_EQ(folder->pGetResource("Hidden", &m_root), nullptr);
}
