// The test's resources against the library: the reconciliation of a test's
// complete copies when it is opened, and the following of library changes
// (additions, deletions, renames, and the changes of the linked ambient list).

#include "NodeHelpers.h"
#include "devices/LibraryFixture.h"
#include "devices/TestResourceFolder.h"
#include "lexicon/Lexicon.h"
#include "ordovan/Session.h"
#include "ordovan/SignalList.h"
#include "platform/Messages.h"
#include "support/LimitLine.h"
#include "support/Segment.h"
#include "testsupport/FakeApplication.h"
#include "testsupport/FakeMainWindow.h"
#include "testsupport/TempDatabase.h"
#include "toolwell/AppAccess.h"
#include "units/NoValueMarks.h"

#include <algorithm>
#include <functional>
#include <string>

namespace
{
long Count(const std::vector<std::string>& names, const std::string& name)
{
    return std::count(names.begin(), names.end(), name);
}

std::vector<std::string> Strings(const std::vector<CString>& names)
{
    std::vector<std::string> out;
    for (const CString& name : names)
        out.push_back(name.str());
    return out;
}

CTestResourceFolder* NewMemoryFolder(const char* name)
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
        m_session.SetLimitLines(NewMemoryFolder("Limit Lines"));
        CTestResourceFolder* equipment = NewMemoryFolder("Equipment");
        equipment->AddSubNode(NewMemoryFolder("Cables"));
        m_session.SetEquipment(equipment);
        m_session.SetPaths(NewMemoryFolder("Signal Paths"));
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
    // A limit-line sub-folder of the library.
    CFolder* AddFolder(const char* name)
    {
        auto* folder = new CFolder;
        folder->SetName(name);
        folder->SetType(360);
        Node("Limit Lines")->AddSubNode(folder);
        return folder;
    }
    // The line "Class B" (short name "B", no segments) in a library folder.
    static CLimitLine* AddClassB(CFolder& folder)
    {
        auto* line = new CLimitLine("Class B", "B", INTERPOLATION_LOG, INTERPOLATION_LINEAR,
                                    FREQ_MHZ, AMP_DBM, 6);
        folder.AddSubNode(line);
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
    CFolder* classes = AddFolder("CISPR");
    CLimitLine* line = AddClassB(*classes);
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

// A library device deleted while a path of the open test links it stays the
// test's own: the test keeps the copy its equipment holds, or takes a clone
// of the library's, so the path's correction is what it was (10 dB at 30 MHz
// to 16 dB at 60 MHz: 13.6 dB at 48 MHz), for a pre-amplifier, transducer,
// cable, LISN and other device alike; a device no path links goes from the
// test. The test's next open gives the kept devices back to the library as
// orphans, and the paths find them there.
TEST_F(SessionResourcesTest, ADeletedDeviceThatAPathLinksStaysTheTestsOwn)
{
    CTreeNode* equipment = m_session.pGetEquipment();
    for (const char* folder : {"PreAmps", "Transducers", "LISNs", "Other Devices"})
        equipment->AddSubNode(NewMemoryFolder(folder));
    m_session.SetResources(&m_root);
    struct Case
    {
        const char* folder;
        bool copyHeld; // the test's equipment holds a copy (a mismatch kept at open)
        bool linked;
        std::string name = {};
        CDevice* device = nullptr;
        float before = NOVAL;
    };
    std::vector<Case> cases = {{"PreAmps", false, true, {}},      {"Transducers", false, true, {}},
                               {"Cables", false, true, {}},       {"LISNs", false, true, {}},
                               {"Other Devices", true, true, {}}, {"Cables", true, false, {}}};
    // The library's devices and the paths first, so that each keeps its number.
    auto correctionOf = [this](const std::string& pathName)
    {
        float devicesPart = NOVAL, transducerPart = NOVAL;
        CSignalPath* path = m_session.pGetPath(pathName.c_str());
        return path ? path->fGetCorrectionAtFreq(48e6, AMP_DB, devicesPart, transducerPart, &m_root)
                    : -1.0f;
    };
    for (size_t i = 0; i < cases.size(); ++i)
    {
        Case& c = cases[i];
        c.name = std::string(c.folder) + " " + std::to_string(i + 1);
        c.device = AddDevice(c.folder, c.name.c_str(), {{30e6, 10.0f}, {60e6, 16.0f}});
        AddPath(c.name.c_str(),
                c.linked ? std::vector<CTreeNode*>{Link(c.device)} : std::vector<CTreeNode*>{});
        if (c.copyHeld)
            equipment->pGetSubNode(c.folder, 0, 0)->AddSubNode(c.device->pClone());
        c.before = correctionOf(c.name);
        EXPECT_NEAR(c.before, c.linked ? 13.6f : NOVAL, 1e-4f) << c.name;
    }

    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Node((std::string("Equipment^") + c.folder).c_str())->RemoveSubNode(c.device);
        delete c.device;
        EXPECT_EQ(Count(SubNodeNames(equipment->pGetSubNode(c.folder, 0, 0)), c.name),
                  c.linked ? 1 : 0);
        EXPECT_EQ(m_session.pGetPath(c.name.c_str())->pGetLinkWithoutDevice(&m_root), nullptr);
        EXPECT_NEAR(correctionOf(c.name), c.before, 1e-4f);
    }

    // The next open: the kept devices are orphans and go back to the library.
    std::vector<CString> mismatchNames, orphanNames;
    std::vector<CTreeNode*> mismatchNodes, orphanNodes;
    m_session.FindMismatchingResources(&m_root, mismatchNames, mismatchNodes, orphanNames,
                                       orphanNodes);
    EXPECT_TRUE(mismatchNames.empty()) << ::testing::PrintToString(Strings(mismatchNames));
    EXPECT_EQ(orphanNames.size(), 5u);
    m_session.CopyResourcesToLibrary(&m_root, orphanNames, orphanNodes);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string place = std::string("Equipment^") + c.folder + "^" + c.name;
        EXPECT_EQ(Node(place.c_str()) != nullptr, c.linked);
        EXPECT_EQ(m_session.pGetNodeFromPath(place.c_str(), 0, 0), nullptr);
        EXPECT_NEAR(correctionOf(c.name), c.before, 1e-4f);
    }
}

// A cable deleted from the library while the test's own path links it stays
// the test's (2 dB at 48 MHz), and keeps its number from new cables of the
// library: one deleted that nothing names gives its number 1 to the next
// new cable, but the kept cable's 2 is skipped. A cable another program
// made under number 2 meanwhile is another cable: its renaming leaves the
// kept cable's name, the path still measures with the kept table, and the
// next open lists the kept cable as a mismatch that names both.
TEST_F(SessionResourcesTest, AKeptDeviceKeepsItsNumberFromNewDevicesOfTheLibrary)
{
    ASSERT_TRUE(LexSetLanguage("ENU"));
    CDevice* unlinked = AddDevice("Cables", "Cable 1", Flat(1e6, 1e9, 1.0f));
    CDevice* linked = AddDevice("Cables", "Cable 2", Flat(1e6, 1e9, 2.0f));
    auto* own = new CSignalPath;
    own->SetName("Own");
    own->CFolder::AddSubNode(Link(linked));
    const_cast<CTreeNode*>(m_session.pGetPaths())->AddSubNode(own);
    m_session.SetResources(&m_root);
    const auto correction = [&]
    {
        float devicesPart = NOVAL, transducerPart = NOVAL;
        return own->fGetCorrectionAtFreq(48e6, AMP_DB, devicesPart, transducerPart, &m_root);
    };
    Forget(unlinked);
    Forget(linked);
    EXPECT_EQ(SubNodeNames(TestCables()), std::vector<std::string>{"Cable 2"});
    EXPECT_NEAR(correction(), 2.0f, 1e-4f);

    EXPECT_EQ(AddDevice("Cables", "New A")->nGetNumber(), 1);
    EXPECT_EQ(AddDevice("Cables", "New B")->nGetNumber(), 3);

    // Another program's cable under number 2, read in and renamed.
    CDevice* other = NewDevice("Untitled Cable", CDevice::TYPE_CABLE, Flat(1e6, 1e9, 7.0f));
    other->SetNumber(2);
    dynamic_cast<CFolder*>(Node("Equipment^Cables"))->CFolder::AddSubNode(other);
    other->SetName("Other Cable");
    EXPECT_EQ(SubNodeNames(TestCables()), std::vector<std::string>{"Cable 2"});
    EXPECT_EQ(SubNodeNames(own), std::vector<std::string>{"Cable 2"});
    EXPECT_NEAR(correction(), 2.0f, 1e-4f);

    std::vector<CString> mismatchNames, orphanNames;
    std::vector<CTreeNode*> mismatchNodes, orphanNodes;
    m_session.FindMismatchingResources(&m_root, mismatchNames, mismatchNodes, orphanNames,
                                       orphanNodes);
    EXPECT_EQ(Strings(mismatchNames),
              std::vector<std::string>{"Cable 2 - Cable 2 (the resource database holds Cable 2 - "
                                       "Other Cable under this number)"});
    EXPECT_TRUE(orphanNames.empty());
}

// A kept device goes back to the library at the next open under the number
// the test's links name it by, not in the first gap of the folder.
TEST_F(SessionResourcesTest, AKeptDeviceGoesBackToTheLibraryUnderItsOwnNumber)
{
    m_session.SetResources(&m_root);
    CDevice* first = AddDevice("Cables", "Cable 1");
    CDevice* linked = AddDevice("Cables", "Cable 2", Flat(1e6, 1e9, 2.0f));
    AddPath("Bench", {Link(linked)});
    Forget(first);
    Forget(linked);
    ASSERT_EQ(SubNodeNames(TestCables()), std::vector<std::string>{"Cable 2"});

    std::vector<CString> mismatchNames, orphanNames;
    std::vector<CTreeNode*> mismatchNodes, orphanNodes;
    m_session.FindMismatchingResources(&m_root, mismatchNames, mismatchNodes, orphanNames,
                                       orphanNodes);
    EXPECT_EQ(Strings(orphanNames), std::vector<std::string>{"Cable 2 - Cable 2"});
    m_session.CopyResourcesToLibrary(&m_root, orphanNames, orphanNodes);
    CTreeNode* back = Node("Equipment^Cables^Cable 2");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->nGetNumber(), 2);
    CSignalPath* bench = m_session.pGetPath("Bench");
    ASSERT_NE(bench, nullptr);
    EXPECT_EQ(bench->pGetLinkWithoutDevice(&m_root), nullptr);
}

TEST_F(SessionResourcesTest, AnAmbientListReplacesTheOneHeldAndMismatchesAreSeen)
{
    m_session.SetAmbientLists(NewMemoryFolder("Ambient Lists"));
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

TEST_F(SessionResourcesTest, ARenamedLibraryNodeMovesTheTestsLinksAndTheyReadBack)
{
    m_session.SetResources(&m_root);
    CTreeNode* lines = m_session.pGetLimitLines();
    CFolder* classes = AddFolder("CISPR");
    CLimitLine* line = AddClassB(*classes);
    CLimitLine* plain = AddLine("FCC");
    ASSERT_EQ(SubNodeNames(lines), (std::vector<std::string>{"CISPR", "FCC"}));

    // The test's link of a library line: its name, and the path it names.
    const auto linkOf = [&](const char* path)
    { return dynamic_cast<CProxyNode*>(m_session.pGetNodeFromPath(path, 0, 0)); };
    const struct
    {
        const char* what;
        CTreeNode* renamed;
        const char* newName;
        std::vector<std::string> folders; // the test's limit lines
        const char* linkPath;             // in the test, after the rename
        const char* libraryPath;          // the link's resource path
    } cases[] = {
        {"a limit-line folder",
         classes,
         "CISPR 22",
         {"CISPR 22", "FCC"},
         "Limit Lines^CISPR 22^Class B",
         "System Resources^Limit Lines^CISPR 22^Class B"},
        {"a line in it",
         line,
         "Class B (QP)",
         {"CISPR 22", "FCC"},
         "Limit Lines^CISPR 22^Class B (QP)",
         "System Resources^Limit Lines^CISPR 22^Class B (QP)"},
        {"a line at the top",
         plain,
         "FCC 15",
         {"CISPR 22", "FCC 15"},
         "Limit Lines^FCC 15",
         "System Resources^Limit Lines^FCC 15"},
        {"the folder back",
         classes,
         "CISPR",
         {"CISPR", "FCC 15"},
         "Limit Lines^CISPR^Class B (QP)",
         "System Resources^Limit Lines^CISPR^Class B (QP)"},
    };
    for (const auto& c : cases)
    {
        const CString oldName = c.renamed->sGetName();
        ASSERT_TRUE(c.renamed->pGetParent()->bSetSubNodeName(c.renamed, c.newName)) << c.what;
        c.renamed->UpdateViewsNodeRenamed(nullptr, c.renamed, oldName);
        EXPECT_EQ(SubNodeNames(lines), c.folders) << c.what;
        CProxyNode* link = linkOf(c.linkPath);
        ASSERT_NE(link, nullptr) << c.what;
        EXPECT_EQ(link->sGetResourcePath(), c.libraryPath) << c.what;
        EXPECT_EQ(link->pGetResourceNode(&m_root),
                  m_root.CTreeNode::pGetNodeFromPath(CString(c.libraryPath), 0, 0))
            << c.what;
        // One link a line: nothing was added beside the renamed one.
        for (CTreeNode* folder :
             {lines->pGetSubNode("CISPR", 0, 0), lines->pGetSubNode("CISPR 22", 0, 0)})
            if (folder)
            {
                EXPECT_EQ(SubNodeNames(folder).size(), 1u) << c.what;
            }
    }

    // Saved and opened again, the test's links find the renamed lines.
    TempDatabase file;
    file.SaveNew(m_session, true, true);
    CSession reopened(false);
    reopened.SetInMemory(false);
    file.Restore(reopened);
    reopened.SetResources(&m_root);
    EXPECT_EQ(SubNodeNames(reopened.pGetLimitLines()),
              (std::vector<std::string>{"CISPR", "FCC 15"}));
    for (const auto& [path, library] :
         {std::pair<const char*, CTreeNode*>{"Limit Lines^CISPR^Class B (QP)", line},
          std::pair<const char*, CTreeNode*>{"Limit Lines^FCC 15", plain}})
    {
        auto* link = dynamic_cast<CProxyNode*>(reopened.pGetNodeFromPath(path, 0, 0));
        ASSERT_NE(link, nullptr) << path;
        // The file carries a copy of the line; the link still names the
        // library's line at its new path.
        EXPECT_EQ(link->pGetLinkedNode(&m_root), library) << path;
    }
    reopened.SetResources(nullptr);
}

TEST_F(SessionResourcesTest, TheLinkedAmbientListsChangesReachTheTestsSignalList)
{
    m_session.SetAmbientLists(NewMemoryFolder("Ambient Lists"));
    m_session.SetResources(&m_root);
    auto* site = new CSignalList;
    site->SetName("Site A");
    Node("Ambient Lists")->AddSubNode(site);
    ASSERT_EQ(SubNodeNames(m_session.pGetAmbientLists()), (std::vector<std::string>{"Site A"}));
    CSignalList& mine = *m_session.pGetSignalList();

    // The frequencies of the test's signals, ascending.
    const auto frequencies = [&]
    {
        std::vector<CSignal*> copies;
        mine.GetSignalListCopy(copies);
        std::vector<double> found;
        for (CSignal* signal : copies)
        {
            found.push_back(signal->dGetFreq());
            delete signal;
        }
        return found;
    };
    auto* first = new CSignal(100e6, -40.0f);
    auto* second = new CSignal(200e6, -50.0f);
    const struct
    {
        const char* what;
        std::function<void()> change;
        std::vector<double> after;
    } cases[] = {
        {"signals added",
         [&] {
             site->Insert({first, second}, nullptr);
         },
         {100e6, 200e6}},
        {"a signal changed",
         [&]
         {
             CSignal moved(*second);
             moved.SetFreq(300e6);
             site->Modify({second}, {&moved}, nullptr);
         },
         {100e6, 300e6}},
        {"a signal removed", [&] { site->Delete({first}, nullptr); }, {300e6}},
        {"a list the test does not link to",
         [&]
         {
             auto* other = new CSignalList;
             other->SetName("Site B");
             m_session.SetAutoAddResources(false);
             Node("Ambient Lists")->AddSubNode(other);
             other->Insert({new CSignal(400e6, -30.0f)}, nullptr);
         },
         {300e6}},
    };
    for (const auto& c : cases)
    {
        c.change();
        EXPECT_EQ(frequencies(), c.after) << c.what;
    }
}
