// The resource library of a new resource database and a new test's
// equipment folder: every node with what the builder sets, in order, as
// built and as read back from a new .rdb.

#include "TreeRows.h"

#include "devices/MeasurementResources.h"
#include "devices/TestResourceFolder.h"
#include "lexicon/Lexicon.h"
#include "testsupport/TempDatabase.h"
#include "vistal/DefaultTrees.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
// name|class|type|flags|read-only|icon|view class|class made by a prototype
const std::vector<std::string> LIBRARY = {
    "System Resources|CMeasurementResources|0|0|ro|144|-|-",
    "  Limit Lines|CFolder|360|0x2019|ro|144|-|-",
    "    P Folder|CFolder|360|0x1207d|ro|144|-|-",
    "      P Limit Line|CProtoNode|360|0x10000|ro|160|CLimitLineView|CLimitLine",
    "  Equipment|CFolder|337|0|ro|144|-|-",
    "    Receivers|CAutoDeviceFolder|350|0x400d|ro|144|CNameCollectionView|-",
    "      P Receiver|CProtoNode|0|0x10000|ro|155|CAutoDeviceView|CEMIReceiver",
    "    PreAmps|CDeviceFolder|351|0x608d|ro|144|-|-",
    "      P PreAmp|CProtoNode|0|0x10000|ro|204|CDeviceView|CDevice",
    "    Transducers|CDeviceFolder|379|0x608d|ro|144|-|-",
    "      P Transducer|CProtoNode|0|0x10000|ro|162|CDeviceView|CDevice",
    "    Cables|CDeviceFolder|353|0x608d|ro|144|-|-",
    "      P Cable|CProtoNode|0|0x10000|ro|163|CDeviceView|CDevice",
    "    LISNs|CDeviceFolder|354|0x608d|ro|144|-|-",
    "      P LISN|CProtoNode|0|0x10000|ro|202|CDeviceView|CDevice",
    "    Other Devices|CDeviceFolder|346|0x608d|ro|144|-|-",
    "      P Device|CProtoNode|0|0x10000|ro|200|CDeviceView|CDevice",
    "  Signal Paths|CFolder|0|0x2009|rw|144|-|-",
    "    P Signal Path|CProtoNode|368|0x10002|rw|167|CResourceSelectionView|CSignalPath",
    "  Ambient Lists|CFolder|361|0x200d|ro|144|-|-",
    "    P Ambient List|CProtoNode|361|0x10000|ro|161|CAmbientListView|CSignalList",
};

// This mirrors the library's Equipment subtree with the same names, types and icons. Here every
// folder is a CTestResourceFolder, none of them lists a prototype, and the sub-folders carry flags
// of their own.
const std::vector<std::string> TEST_EQUIPMENT = {
    "Equipment|CTestResourceFolder|337|0|ro|144|-|-",
    "  Receivers|CTestResourceFolder|350|0x400d|ro|144|-|-",
    "  PreAmps|CTestResourceFolder|351|0x400d|ro|144|-|-",
    "  Transducers|CTestResourceFolder|379|0x400d|ro|144|-|-",
    "  Cables|CTestResourceFolder|353|0x400d|ro|144|-|-",
    "  LISNs|CTestResourceFolder|354|0x400d|ro|144|-|-",
    "  Other Devices|CTestResourceFolder|346|0x400d|ro|144|-|-",
};

// The builders take node names from the lexicon, so English is set before each test. A failed
// switch stops the test before any tree is built.
class DefaultResources : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(LexSetLanguage("ENU")); }
};
} // namespace

TEST_F(DefaultResources, EveryNodeOfTheBuiltTrees)
{
    // The library is built in memory only. It is compared row by row, and pGetDB stays null
    // because nothing has been saved.
    std::unique_ptr<CMeasurementResources> library(pCreateDefaultSystemResources());
    EXPECT_EQ(TreeRows(*library), LIBRARY);
    EXPECT_EQ(library->pGetDB(), nullptr);
    // The test-setups folder yields none of the rows that TreeRows produces, so it is checked on
    // its own, by name.
    ASSERT_NE(library->pGetTestSetups(), nullptr);
    EXPECT_EQ(library->pGetTestSetups()->sGetName(), "Test Setups");

    std::unique_ptr<CTestResourceFolder> equipment(pCreateDefaultTestEquipment());
    EXPECT_EQ(TreeRows(*equipment), TEST_EQUIPMENT);
    NODEPOS pos;
    // This calls the CFolder version directly, skipping any override, to show that the folder
    // stores no prototypes of its own.
    EXPECT_EQ(equipment->CFolder::pGetFirstProtoSubNode(pos), nullptr);
}

TEST_F(DefaultResources, ANewResourceDatabaseReadsBackTheSameLibrary)
{
    TempDatabase file("Resources.rdb");
    {
        // The library is destroyed at the end of this scope, so the reload below can only get its
        // nodes from the file.
        std::unique_ptr<CMeasurementResources> library(pCreateDefaultSystemResources());
        file.SaveNew(*library, false, true);
    }
    // The library is built empty and filled by Load. An empty string from Load means no error.
    CMeasurementResources reopened(false);
    ASSERT_EQ(file.Load(reopened), "");
    EXPECT_EQ(TreeRows(reopened), LIBRARY);
    ASSERT_NE(reopened.pGetTestSetups(), nullptr);
    EXPECT_EQ(reopened.pGetTestSetups()->sGetName(), "Test Setups");
    NODEPOS pos;
    // The reread test-setups folder exists but has no sub-nodes, since a new resource database
    // holds no setups.
    EXPECT_EQ(reopened.pGetTestSetups()->pGetFirstSubNode(pos), nullptr);
}
