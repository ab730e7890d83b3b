// The test's resources against the library: the reconciliation of a test's
// complete copies when it is opened, and the following of library changes.

#include "devices/LibraryFixture.h"
#include "devices/TestResourceFolder.h"
#include "ordovan/Session.h"
#include "ordovan/SignalList.h"
#include "platform/Messages.h"
#include "support/LimitLine.h"
#include "support/Segment.h"
#include "testsupport/FakeApplication.h"
#include "testsupport/FakeMainWindow.h"
#include "toolwell/AppAccess.h"

namespace
{
std::vector<std::string> Strings(const std::vector<CString>& names)
{
    std::vector<std::string> out;
    for (const CString& name : names)
        out.push_back(name.str());
    return out;
}

std::vector<std::string> SubNodeNames(CTreeNode* node)
{
    std::vector<std::string> names;
    NODEPOS pos;
    for (CTreeNode* sub = node ? node->pGetFirstSubNode(pos) : nullptr; sub;
         sub = node->pGetNextSubNode(pos))
        names.push_back(sub->sGetName().str());
    return names;
}

CTestResourceFolder* NewFolder(const char* name)
{
    auto* folder = new CTestResourceFolder;
    folder->SetName(name);
    return folder;
}
} // namespace

class SessionResourcesTest : public LibraryFixture
{
protected:
    void SetUp() override
    {
        LibraryFixture::SetUp();
        m_session.SetName("Test");
        m_session.SetLimitLines(NewFolder("Limit Lines"));
        CTestResourceFolder* equipment = NewFolder("Equipment");
        equipment->AddSubNode(NewFolder("Cables"));
        m_session.SetEquipment(equipment);
        m_session.SetPaths(NewFolder("Signal Paths"));
        m_app.m_pMainWnd = &m_main;
        SetApp(&m_app);
    }
    void TearDown() override
    {
        SetApp(nullptr);
        LibraryFixture::TearDown();
    }

    CLimitLine* AddLine(const char* name, unsigned short margin = 6)
    {
        auto* line = new CLimitLine(name, name, INTERPOLATION_LOG, INTERPOLATION_LINEAR, FREQ_MHZ,
                                    AMP_DBM, margin);
        line->Insert(CSegment(30, -50.0f, 1000, -50.0f));
        Node("Limit Lines")->AddSubNode(line);
        return line;
    }
    // A link of the test to a library node, embedding a copy of it.
    static CProxyNode* LinkWithCopy(CTreeNode* node,
                                    const std::function<void(CTreeNode&)>& edit = {})
    {
        CProxyNode* link = Link(node);
        CTreeNode* copy = node->pClone();
        if (edit)
            edit(*copy);
        link->SetEmbeddedResource(copy, true);
        return link;
    }
    static void Forget(CTreeNode* libraryNode)
    {
        libraryNode->pGetParent()->RemoveSubNode(libraryNode);
        delete libraryNode;
    }
    CTreeNode* TestCables() { return m_session.pGetNodeFromPath("Equipment^Cables", 0, 0); }

    CFakeApplication m_app;
    CFakeMainWindow m_main;
    CSession m_session;
};

TEST_F(SessionResourcesTest, OpeningFollowsEveryBranchAndLosesNothing)
{
    // The library, and the complete copies a test file brings along.
    CLimitLine* same = AddLine("Same");
    CLimitLine* changed = AddLine("Changed");
    CLimitLine* gone = AddLine("Gone", 3);
    CDevice* cable = AddDevice("Cables", "Cable 1", Flat(1e6, 1e9, 1.0f));
    CDevice* otherCable = AddDevice("Cables", "Cable 2", Flat(1e6, 1e9, 2.0f));
    CDevice* oldCable = AddDevice("Cables", "Old Cable", Flat(1e6, 1e9, 3.0f));
    CSignalPath* bench = AddPath("Bench", {Link(cable)});
    CSignalPath* mast = AddPath("Mast", {Link(cable)});

    CTreeNode* lines = m_session.pGetLimitLines();
    lines->AddSubNode(LinkWithCopy(same));
    lines->AddSubNode(LinkWithCopy(changed, [](CTreeNode& copy)
                                   { static_cast<CLimitLine&>(copy).SetMargin(9); }));
    lines->AddSubNode(LinkWithCopy(gone));
    TestCables()->AddSubNode(cable->pClone());
    CTreeNode* otherCopy = otherCable->pClone();
    static_cast<CDevice*>(otherCopy)->pGetAmpCorrection()->Insert(CFreqAmp(2e9, 5.0f, false));
    TestCables()->AddSubNode(otherCopy);
    TestCables()->AddSubNode(oldCable->pClone());
    CTreeNode* paths = const_cast<CTreeNode*>(m_session.pGetPaths());
    paths->AddSubNode(LinkWithCopy(bench));
    paths->AddSubNode(
        LinkWithCopy(mast, [&](CTreeNode& copy) { copy.AddSubNode(Link(otherCable)); }));
    Forget(gone);
    Forget(oldCable);
    m_session.SetResources(&m_root);

    std::vector<CString> mismatchNames, orphanNames;
    std::vector<CTreeNode*> mismatchNodes, orphanNodes;
    m_session.FindMismatchingResources(&m_root, mismatchNames, mismatchNodes, orphanNames,
                                       orphanNodes);
    EXPECT_EQ(Strings(mismatchNames),
              (std::vector<std::string>{"Changed", "Cable 2 - Cable 2", "Mast"}));
    EXPECT_EQ(Strings(orphanNames), (std::vector<std::string>{"Gone", "Cable 3 - Old Cable"}));
    ASSERT_EQ(mismatchNodes.size(), 3u);
    ASSERT_EQ(orphanNodes.size(), 2u);
    // Equal copies went back to the library.
    auto* sameLink = dynamic_cast<CProxyNode*>(lines->pGetSubNode("Same", 0, 0));
    ASSERT_NE(sameLink, nullptr);
    EXPECT_EQ(sameLink->pGetEmbeddedResource(), nullptr);
    EXPECT_EQ(dynamic_cast<CProxyNode*>(paths->pGetSubNode("Bench", 0, 0))->pGetEmbeddedResource(),
              nullptr);
    EXPECT_EQ(SubNodeNames(TestCables()), (std::vector<std::string>{"Cable 2", "Old Cable"}));
    // The differing copies stay until the user has chosen.
    EXPECT_NE(dynamic_cast<CProxyNode*>(mismatchNodes[0])->pGetEmbeddedResource(), nullptr);

    // The user keeps the library's data for every mismatch; the orphans go
    // into the library.
    m_session.DiscardEmbeddedResources(mismatchNames, mismatchNodes);
    EXPECT_TRUE(mismatchNodes.empty());
    EXPECT_EQ(
        dynamic_cast<CProxyNode*>(lines->pGetSubNode("Changed", 0, 0))->pGetEmbeddedResource(),
        nullptr);
    const size_t summariesBefore = m_main.nCount(WM_SETUP_SUMMARY_UPDATE);
    m_session.CopyResourcesToLibrary(&m_root, orphanNames, orphanNodes);
    EXPECT_TRUE(orphanNodes.empty());
    m_session.DiscardEmbeddedResources(orphanNames, orphanNodes);

    auto* goneInLibrary = dynamic_cast<CLimitLine*>(Node("Limit Lines^Gone"));
    ASSERT_NE(goneInLibrary, nullptr);
    EXPECT_EQ(goneInLibrary->nGetMargin(), 3);
    ASSERT_NE(Node("Equipment^Cables^Old Cable"), nullptr);
    // The test links to what it gave the library (auto-add), and says so.
    auto* goneLink = dynamic_cast<CProxyNode*>(lines->pGetSubNode("Gone", 0, 0));
    ASSERT_NE(goneLink, nullptr);
    EXPECT_EQ(goneLink->pGetEmbeddedResource(), nullptr);
    EXPECT_EQ(goneLink->pGetResourceNode(&m_root), goneInLibrary);
    EXPECT_GT(m_main.nCount(WM_SETUP_SUMMARY_UPDATE), summariesBefore);
    EXPECT_EQ(SubNodeNames(lines), (std::vector<std::string>{"Same", "Changed", "Gone"}));
    EXPECT_TRUE(SubNodeNames(TestCables()).empty());
}

TEST_F(SessionResourcesTest, FollowsTheLibrary)
{
    m_session.SetResources(&m_root);
    CTreeNode* lines = m_session.pGetLimitLines();

    // A line in a library sub-folder the test lacks: the folder comes first.
    auto* classes = new CFolder;
    classes->SetName("CISPR");
    classes->SetType(360);
    Node("Limit Lines")->AddSubNode(classes);
    auto* line = new CLimitLine("Class B", "B", INTERPOLATION_LOG, INTERPOLATION_LINEAR, FREQ_MHZ,
                                AMP_DBM, 6);
    classes->AddSubNode(line);
    EXPECT_EQ(SubNodeNames(lines), (std::vector<std::string>{"CISPR"}));
    EXPECT_EQ(SubNodeNames(lines->pGetSubNode("CISPR", 0, 0)),
              (std::vector<std::string>{"Class B"}));
    // Adding it again leaves one.
    m_session.AddResource(line);
    EXPECT_EQ(SubNodeNames(lines->pGetSubNode("CISPR", 0, 0)),
              (std::vector<std::string>{"Class B"}));

    // A path and a device reference of a path: removing the reference from
    // the library path leaves the test's path as it is.
    CDevice* cable = AddDevice("Cables", "Cable 1");
    CSignalPath* bench = AddPath("Bench", {});
    CProxyNode* reference = Link(cable);
    bench->CFolder::AddSubNode(reference);
    CTreeNode* paths = const_cast<CTreeNode*>(m_session.pGetPaths());
    EXPECT_EQ(SubNodeNames(paths), (std::vector<std::string>{"Bench"}));
    m_session.RemoveResource(reference);
    EXPECT_EQ(SubNodeNames(paths), (std::vector<std::string>{"Bench"}));

    // Deleting the line in the library deletes the test's link; deleting the
    // library's limit-line folder never deletes the test's own folder.
    classes->RemoveSubNode(line);
    delete line;
    EXPECT_TRUE(SubNodeNames(lines->pGetSubNode("CISPR", 0, 0)).empty());
    m_session.RemoveResource(Node("Limit Lines"));
    EXPECT_EQ(m_session.pGetLimitLines(), lines);
    EXPECT_EQ(SubNodeNames(lines), (std::vector<std::string>{"CISPR"}));

    // Without auto-add the library's additions stay out of the test.
    m_session.SetAutoAddResources(false);
    AddPath("Mast", {});
    EXPECT_EQ(SubNodeNames(paths), (std::vector<std::string>{"Bench"}));
}

TEST_F(SessionResourcesTest, AnAmbientListReplacesTheOneHeldAndMismatchesAreSeen)
{
    m_session.SetAmbientLists(NewFolder("Ambient Lists"));
    m_session.SetResources(&m_root);
    auto* first = new CSignalList;
    first->SetName("Site A");
    Node("Ambient Lists")->AddSubNode(first);
    auto* second = new CSignalList;
    second->SetName("Site B");
    Node("Ambient Lists")->AddSubNode(second);
    EXPECT_EQ(SubNodeNames(m_session.pGetAmbientLists()), (std::vector<std::string>{"Site B"}));

    // The "!" marks: a link's copy against its library node, a device
    // against the library's at its place.
    CLimitLine* line = AddLine("Class B");
    CProxyNode* equal = LinkWithCopy(line);
    CProxyNode* differing =
        LinkWithCopy(line, [](CTreeNode& copy) { static_cast<CLimitLine&>(copy).SetMargin(1); });
    CDevice* cable = AddDevice("Cables", "Cable 1", Flat(1e6, 1e9, 1.0f));
    CTreeNode* cableCopy = cable->pClone();
    TestCables()->AddSubNode(cableCopy);
    EXPECT_FALSE(m_session.bResourceMismatch(equal, &m_root));
    EXPECT_TRUE(m_session.bResourceMismatch(differing, &m_root));
    EXPECT_FALSE(m_session.bResourceMismatch(cableCopy, &m_root));
    static_cast<CDevice*>(cableCopy)->pGetAmpCorrection()->Insert(CFreqAmp(2e9, 5.0f, false));
    EXPECT_TRUE(m_session.bResourceMismatch(cableCopy, &m_root));
    delete equal;
    delete differing;
}
