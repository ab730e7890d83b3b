// Two programs on one resource library file, each with its own connection
// and its own tree (as two program processes hold it): what one adds to a
// folder (a node or a prototype) stays when the other adds to it after, both
// trees take the other's nodes, prototypes, renamings and correction tables
// when they next take the file's changes, and a library nobody else wrote is
// left as it is.

#include "LibraryFixture.h"
#include "persist/DB.h"
#include "testsupport/LibraryProgram.h"
#include "testsupport/LibraryWrite.h"
#include "testsupport/RecordingTarget.h"
#include "testsupport/TempFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace
{
// A program's library: its own connection to the file and the tree it read.
struct Program : LibraryProgram
{
    explicit Program(const std::string& file) : LibraryProgram(file) {}

    // The names of the folder's prototypes, as this program's tree holds them.
    std::vector<std::string> Protos(const char* path) { return ProtoNames(Node(path)); }
    static std::vector<std::string> ProtoNames(CTreeNode* folder)
    {
        std::vector<std::string> names;
        NODEPOS pos;
        for (CTreeNode* node = folder ? folder->pGetFirstProtoSubNode(pos) : nullptr; node;
             node = folder->pGetNextProtoSubNode(pos))
            names.push_back(node->sGetName().str());
        return names;
    }
    // A new device added to the folder, as New on the folder's menu adds it.
    CDevice* Add(const char* path, const char* name)
    {
        auto* device = new CDevice;
        device->SetName(name);
        Node(path)->AddSubNode(device);
        return device;
    }
};

constexpr const char* CABLES = "Equipment^Cables";

} // namespace

class SharedLibraryTest : public LibraryFixture
{
protected:
    void SetUp() override
    {
        LibraryFixture::SetUp();
        m_file = (m_folder.Path() / "Resources.rdb").string();
        m_db.Create(CString(m_file), false);
        m_root.Save(&m_db, true, true);
    }
    void TearDown() override
    {
        m_db.Close();
        LibraryFixture::TearDown();
    }

    // The folder's nodes as the file holds them, read by a program started now.
    std::vector<std::string> Stored(const char* path)
    {
        Program reader(m_file);
        return reader.Names(path);
    }

    TempFolder m_folder;
    std::string m_file;
    CDB m_db;
};

// Each program adds a cable to the folder, then each another: the file holds
// all four, and each tree holds all four once it has taken the file's
// changes; the windows of the library are told of the nodes the other added.
TEST_F(SharedLibraryTest, NodesTheOtherProgramAddedStayAndAreTaken)
{
    Program second(m_file);
    ASSERT_THAT(second.Names(CABLES), ::testing::IsEmpty());
    CRecordingTarget window;
    ScopedView shown(second.root, &window);

    AddDevice("Cables", "Cable3209");
    second.Add(CABLES, "Cable28041");
    AddDevice("Cables", "CableX");
    second.Add(CABLES, "CableY");

    const std::vector<std::string> all = {"Cable3209", "Cable28041", "CableX", "CableY"};
    EXPECT_THAT(Stored(CABLES), ::testing::UnorderedElementsAreArray(all));
    m_root.TakeOutsideChanges();
    second.root.TakeOutsideChanges();
    EXPECT_THAT(second.Names(CABLES), ::testing::UnorderedElementsAreArray(all));
    std::vector<std::string> first;
    NODEPOS pos;
    CTreeNode* cables = Node(CABLES);
    for (CTreeNode* node = cables->pGetFirstSubNode(pos); node; node = cables->pGetNextSubNode(pos))
        first.push_back(node->sGetName().str());
    EXPECT_EQ(first, Stored(CABLES));
    EXPECT_EQ(second.Names(CABLES), Stored(CABLES));
    // Two of its own, two the other program added.
    EXPECT_EQ(window.nCount(WM_TREENODE_ADDED), 4u);
}

// A node the other program removed leaves this program's tree (its windows
// told), and this program's next write of the folder does not bring it back.
// The new cable is numbered as the file stands: it takes the number the
// removed cable freed (no link names it) and so comes first.
TEST_F(SharedLibraryTest, ANodeTheOtherProgramRemovedLeavesTheTree)
{
    AddDevice("Cables", "Cable1");
    AddDevice("Cables", "Cable2");
    Program second(m_file);
    ASSERT_THAT(second.Names(CABLES), ::testing::ElementsAre("Cable1", "Cable2"));
    CRecordingTarget window;
    ScopedView shown(second.root, &window);

    CTreeNode* removed = Node("Equipment^Cables^Cable1");
    ASSERT_TRUE(Node(CABLES)->RemoveSubNode(removed));
    delete removed;
    second.Add(CABLES, "Cable3");

    EXPECT_THAT(second.Names(CABLES), ::testing::ElementsAre("Cable3", "Cable2"));
    EXPECT_THAT(Stored(CABLES), ::testing::ElementsAre("Cable3", "Cable2"));
    EXPECT_EQ(window.nCount(WM_TREENODE_DELETED), 1u);
}

// One program changes a device's correction table while the other holds the
// device; the other then renames it: the file keeps both changes, and the
// first takes the new name.
TEST_F(SharedLibraryTest, ACorrectionTableAndAnotherProgramsRenamingAreBothKept)
{
    CDevice* device = AddDevice("Cables", "Cable1", Flat(1e6, 1e9, 1.0f));
    Program second(m_file);
    auto* held = dynamic_cast<CDevice*>(second.Node("Equipment^Cables^Cable1"));
    ASSERT_TRUE(held);
    held->Restore(&second.db, false, false);
    ASSERT_FLOAT_EQ(held->fGetCorrectionAtFreq(1e8, AMP_DB), 1.0f);

    // As the device's pane writes its grid back.
    device->pGetAmpCorrection()->Insert(CFreqAmp(5e8, 7.0f, false));
    device->pGetAmpCorrection()->SetDirty(true, true);
    StoreInLibrary(*device);
    ASSERT_TRUE(second.Node(CABLES)->bWrite(
        [&]
        {
            ASSERT_TRUE(second.Node(CABLES)->bSetSubNodeName(held, "Cable Renamed"));
            held->Save(nullptr, true, false);
        }));

    Program reader(m_file);
    auto* stored = dynamic_cast<CDevice*>(reader.Node("Equipment^Cables^Cable Renamed"));
    ASSERT_TRUE(stored);
    stored->Restore(&reader.db, false, false);
    EXPECT_FLOAT_EQ(stored->fGetCorrectionAtFreq(5e8, AMP_DB), 7.0f);
    m_root.TakeOutsideChanges();
    EXPECT_EQ(device->sGetName(), "Cable Renamed");
    EXPECT_FLOAT_EQ(held->fGetCorrectionAtFreq(5e8, AMP_DB), 7.0f);
}

// Nobody else wrote: taking the file's changes touches nothing, not even a
// change of this program's not yet written.
TEST_F(SharedLibraryTest, ALibraryNobodyElseWroteIsLeftAsItIs)
{
    CDevice* device = AddDevice("Cables", "Cable1");
    CRecordingTarget window;
    ScopedView shown(m_root, &window);
    device->SetMake("Own make");
    m_root.TakeOutsideChanges();
    EXPECT_EQ(device->GetMake(), "Own make");
    EXPECT_TRUE(device->IsDirty(false));
    EXPECT_EQ(window.nCount(WM_TREENODE_MODIFIED) + window.nCount(WM_TREENODE_ADDED) +
                  window.nCount(WM_TREENODE_DELETED),
              0u);
}

// The other program adds a cable while this program's write holds the
// library, after it took the file's changes and before it writes the
// folder's list: the write lock is taken before the take, so the other
// program's commit cannot come in between. Its add is refused and told
// there, its cable is nowhere, and this program's write keeps what it took
// and its own.
TEST_F(SharedLibraryTest, ACommitBetweenTheTakeAndTheWriteIsNeverLost)
{
    AddDevice("Cables", "Cable1");
    Program second(m_file);
    ASSERT_THAT(second.Names(CABLES), ::testing::ElementsAre("Cable1"));
    // The other program gives up at once instead of waiting for the lock.
    second.db.SetBusyWait([](int) { return false; });
    bool bOtherAdded = true;
    const bool bWritten = Node(CABLES)->bWrite(
        [&]
        {
            auto other = std::make_unique<CDevice>();
            other->SetName("Cable2");
            bOtherAdded = second.Node(CABLES)->AddSubNode(other.get());
            if (bOtherAdded)
                other.release();
            AddDevice("Cables", "Cable3");
        });

    EXPECT_TRUE(bWritten);
    EXPECT_FALSE(bOtherAdded);
    EXPECT_THAT(Stored(CABLES), ::testing::ElementsAre("Cable1", "Cable3"));
    EXPECT_THAT(second.Names(CABLES), ::testing::ElementsAre("Cable1"));
    // Told once, once this program's write had ended.
    EXPECT_THAT(m_messages.GetIds(), ::testing::ElementsAre(4825u));
}

// The other program changes a signal path's own fields (its read-only mark
// and its flags), not its list: this program takes them as it takes a
// device's, and its windows are told.
TEST_F(SharedLibraryTest, ASignalPathsOwnFieldsChangedByTheOtherProgramAreTaken)
{
    CSignalPath* path = AddPath("Path1", {});
    Program second(m_file);
    CTreeNode* held = second.Node("Signal Paths^Path1");
    ASSERT_TRUE(held);
    ASSERT_FALSE(held->bIsReadOnly());
    CRecordingTarget window;
    ScopedView shown(second.root, &window);

    const unsigned long flags = path->lGetFlags() ^ CTreeNode::CAP_RENAME;
    path->SetFlags(flags);
    path->SetReadOnly(true);
    StoreInLibrary(*path);
    second.root.TakeOutsideChanges();

    EXPECT_EQ(held->lGetFlags(), flags);
    EXPECT_TRUE(held->bIsReadOnly());
    EXPECT_FALSE(held->IsDirty(false));
    EXPECT_EQ(window.nCount(WM_TREENODE_MODIFIED), 1u);
}

// What the other program does to the Cables folder's prototypes ("Template
// A" stored), then what this program, which read them before, does.
struct ProtoCase
{
    const char* name;
    bool otherRemoves; // the other program removes A, else adds B
    const char* step;  // this program: "add" C, "save" the folder's row, "take", "remove" A
    std::vector<std::string> stored; // the file's prototypes afterwards
    std::vector<std::string> shown;  // this program's
};
void PrintTo(const ProtoCase& c, std::ostream* os)
{
    *os << c.name;
}
const ProtoCase PROTO_CASES[] = {
    {"AddedThenAdd",
     false,
     "add",
     {"Template A", "Template B", "Template C"},
     {"Template A", "Template B", "Template C"}},
    {"AddedThenFolderWritten",
     false,
     "save",
     {"Template A", "Template B"},
     {"Template A", "Template B"}},
    {"AddedThenTaken", false, "take", {"Template A", "Template B"}, {"Template A", "Template B"}},
    {"RemovedThenAdd", true, "add", {"Template C"}, {"Template C"}},
    {"RemovedThenRemovedHere", true, "remove", {}, {}},
};

class SharedPrototypesTest : public SharedLibraryTest,
                             public ::testing::WithParamInterface<ProtoCase>
{
protected:
    static CTreeNode* Template(const char* name)
    {
        auto* proto = new CDevice;
        proto->SetName(name);
        return proto;
    }
};

// The folder's prototype list is taken as its sub-node list is: a write of
// this program's keeps what the other added and does not bring back what it
// removed, and this program's tree shows the list as the file holds it.
TEST_P(SharedPrototypesTest, ThePrototypeListKeepsWhatTheOtherProgramStored)
{
    const ProtoCase& c = GetParam();
    CTreeNode* cables = Node(CABLES);
    CTreeNode* ownA = Template("Template A");
    cables->AddProtoSubNode(ownA);
    Program second(m_file);
    ASSERT_THAT(second.Protos(CABLES), ::testing::ElementsAre("Template A"));
    CTreeNode* heldA = second.Node(CABLES)->pGetProtoSubNode("Template A");

    if (c.otherRemoves)
    {
        // As the collection pane's Delete removes it.
        cables->RemoveProtoSubNode(ownA);
        delete ownA;
    }
    else
        cables->AddProtoSubNode(Template("Template B"));

    CTreeNode* folder = second.Node(CABLES);
    const std::string step = c.step;
    if (step == "add")
        folder->AddProtoSubNode(Template("Template C"));
    else if (step == "save")
        StoreInLibrary(*folder); // as a renaming writes the folder's row
    else if (step == "take")
        second.root.TakeOutsideChanges();
    else if (step == "remove")
    {
        folder->RemoveProtoSubNode(heldA);
        delete heldA;
    }

    Program reader(m_file);
    EXPECT_EQ(reader.Protos(CABLES), c.stored);
    EXPECT_EQ(second.Protos(CABLES), c.shown);
}

INSTANTIATE_TEST_SUITE_P(Cases, SharedPrototypesTest, ::testing::ValuesIn(PROTO_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// A move in a folder the other program added to: the node changes places
// with its neighbour as the file holds the list (the other program's node
// included), and the other program's commit tried between the take and the
// swap is refused, not written over.
TEST_F(SharedLibraryTest, AMoveTakesTheOtherProgramsNodesFirstAndNoCommitComesBetween)
{
    AddDevice("Cables", "Cable1");
    CDevice* cable2 = AddDevice("Cables", "Cable2");
    Program second(m_file);
    second.Add(CABLES, "Cable3");
    second.db.SetBusyWait([](int) { return false; });
    bool moved = false;
    bool bMakeStored = true;
    ASSERT_TRUE(Node(CABLES)->bWrite(
        [&]
        {
            auto* device = dynamic_cast<CDevice*>(second.Node("Equipment^Cables^Cable1"));
            bMakeStored = device->bWrite(
                [&]
                {
                    device->SetMake("Other make");
                    device->Save(nullptr, true, false);
                });
            moved = Node(CABLES)->bMoveSubNodeDown(cable2);
        }));

    EXPECT_TRUE(moved);
    EXPECT_THAT(Stored(CABLES), ::testing::ElementsAre("Cable1", "Cable3", "Cable2"));
    EXPECT_FALSE(bMakeStored);
}

namespace
{
// An open test as the library's client while it lives: it uses the device
// numbers it was told to keep, of one type.
class CTestKeeping : public CResourceClient
{
public:
    CTestKeeping(CMeasurementResources& library, unsigned int type)
        : m_library(library), m_type(type)
    {
        m_library.AddClient(this);
    }
    ~CTestKeeping() override { m_library.RemoveClient(this); }
    CTestKeeping(const CTestKeeping&) = delete;
    CTestKeeping& operator=(const CTestKeeping&) = delete;

    void Keep(int number) { m_numbers.insert(number); }
    void NoteDeviceNumbersInUse(unsigned int type, std::set<int>& numbers) override
    {
        if (type == m_type)
            numbers.insert(m_numbers.begin(), m_numbers.end());
    }

private:
    CMeasurementResources& m_library;
    unsigned int m_type;
    std::set<int> m_numbers;
};

int Number(CTreeNode* node)
{
    return node ? node->nGetNumber() : -1;
}
} // namespace

// A device deleted in a folder of devices 1 and 2 frees number 1; what the
// folder gives next depends on whether anything still names that number: a
// library path's link or the open test (a client of the library) keeps it
// from new devices, a device put back whole (by Undo) takes it again, and
// in a replacement the device put aside takes the number of the one
// removed for it. Another program's new device skips the numbers the file's
// paths name and the devices this program added meanwhile.
TEST_F(SharedLibraryTest, ANewDeviceTakesNoNumberALinkStillNames)
{
    CTestKeeping test(m_root, CDevice::TYPE_PREAMP);
    const auto remove = [this](const char* folder, CTreeNode* device)
    {
        ASSERT_TRUE(Node(folder)->RemoveSubNode(device));
        delete device;
    };
    const auto add = [this](const char* folder, const char* name, bool whole, int number = 0)
    {
        auto* device = new CDevice;
        device->SetName(name);
        device->SetNumber(number);
        device->SetType(Node(folder)->nGetType());
        if (whole)
            Node(folder)->AddSubNodeAsIs(device);
        else
            Node(folder)->AddSubNode(device);
        return device;
    };
    enum NAMED_BY
    {
        NOTHING,
        LIBRARY_PATH,
        OPEN_TEST
    };
    struct Case
    {
        const char* what;
        const char* folder;
        NAMED_BY firstNamedBy;
        // After the first device of the folder was deleted; the device to
        // check the number of.
        std::function<CTreeNode*(const char* folder)> act;
        int number;
    } cases[] = {
        {"a library path links it", "Equipment^Cables", LIBRARY_PATH,
         [&](const char* folder) { return add(folder, "New", false); }, 3},
        {"the open test keeps it", "Equipment^PreAmps", OPEN_TEST,
         [&](const char* folder) { return add(folder, "New", false); }, 3},
        {"nothing names it", "Equipment^Transducers", NOTHING,
         [&](const char* folder) { return add(folder, "New", false); }, 1},
        {"the deleted device put back whole", "Equipment^LISNs", LIBRARY_PATH,
         [&](const char* folder) { return add(folder, "Back", true, 1); }, 1},
        {"a copy of the second device put whole", "Equipment^LISNs", LIBRARY_PATH,
         [&](const char* folder) { return add(folder, "Copy", true, 2); }, 3},
        {"the device a replacement put aside", "Equipment^Other Devices", LIBRARY_PATH,
         [&](const char* folder)
         {
             // Replace with: the second device's copy in the place of a
             // third, which goes back into the folder.
             CTreeNode* second = Node(folder)->pGetSubNode(CString(), Node(folder)->nGetType(), 2);
             CTreeNode* third = add(folder, "Third", false);
             std::unique_ptr<CTreeNode> copy(second->pClone());
             remove(folder, second);
             EXPECT_TRUE(Node(folder)->ReplaceSubNode(third, copy.get()));
             EXPECT_EQ(Number(copy.release()), 3);
             Node(folder)->AddSubNode(third);
             return third;
         },
         2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        if (!Node(c.folder)->pGetSubNode(CString(), Node(c.folder)->nGetType(), 1))
        {
            CTreeNode* first = add(c.folder, "First", false);
            add(c.folder, "Second", false);
            ASSERT_EQ(Number(first), 1);
            if (c.firstNamedBy == LIBRARY_PATH)
                AddPath(c.what, {Link(first)});
            else if (c.firstNamedBy == OPEN_TEST)
                test.Keep(1);
            remove(c.folder, first);
        }
        EXPECT_EQ(Number(c.act(c.folder)), c.number);
    }

    Program other(m_file);
    EXPECT_EQ(Number(other.Add(CABLES, "Other")), 4) << "1 linked, 2 and 3 held";
}
