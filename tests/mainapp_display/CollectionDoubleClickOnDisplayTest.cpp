// A double click on an entry of each collection list of the setup window,
// made on a real X display with real input: the X server's test extension
// moves the pointer and presses the button twice, and the program gets the
// events as from a mouse. Each adds one node, as Add does, selected in the
// tree with its own pane, and the program goes on: the folder clicked again
// shows its list. The equipment folders of another installation's library
// show their prototypes in the name collection view, a limit-line folder in
// the limit collection view; the receivers are the default library's.

#include "devices/Device.h"
#include "devices/MeasurementResources.h"
#include "lexicon/Lexicon.h"
#include "mainapp_display/DisplayRoadFixture.h"
#include "support/LimitLine.h"
#include "support/ProtoNode.h"
#include "testsupport/QtTestSupport.h"
#include "testsupport/XInput.h"
#include "vistal/ViewClasses.h"
#include "vistal/ui/setup/LimitCollectionView.h"
#include "vistal/ui/setup/NameCollectionView.h"
#include "widgery/ui/QtText.h"

#include <QApplication>
#include <QListWidget>
#include <QTest>

#include <functional>
#include <string>

namespace collection_double_click
{
constexpr int ACTIVE_WAIT_MS = DisplayRoadFixture::ACTIVE_WAIT_MS;

// A prototype of the object class, writable, shown with the view.
CProtoNode* pProto(const char* name, const CRuntimeClass* objectClass, const CRuntimeClass* view)
{
    auto* proto = new CProtoNode;
    proto->SetName(name);
    proto->SetObjectRTClass(objectClass);
    proto->SetViewRTClass(view);
    proto->SetReadOnly(false);
    return proto;
}

int nSubNodes(CTreeNode& folder)
{
    int n = 0;
    NODEPOS pos{};
    for (CTreeNode* node = folder.pGetFirstSubNode(pos); node; node = folder.pGetNextSubNode(pos))
        ++n;
    return n;
}

class CollectionDoubleClickOnDisplayTest : public DisplayRoadFixture
{
protected:
    // The list of the pane shown for the folder, whichever collection view
    // it is; null for another pane.
    QListWidget* pList()
    {
        if (auto* names = Pane<CNameCollectionView>())
            return &names->GetList();
        if (auto* limits = Pane<CLimitCollectionView>())
            return &limits->GetList();
        return nullptr;
    }
};

// The library's folder below Equipment of that name, made a collection of
// one writable device prototype of that name.
std::function<void(CMeasurementResources&)> DeviceCollection(unsigned int nFolder,
                                                             const char* prototype)
{
    return [nFolder, prototype](CMeasurementResources& library)
    {
        CTreeNode* folder =
            library.pGetNodeFromPath(LexLoadString(337) + "^" + LexLoadString(nFolder), 0, 0);
        ASSERT_NE(folder, nullptr) << nFolder;
        folder->SetViewRTClass(VIEW_CLASS(CNameCollectionView));
        folder->AddProtoSubNode(pProto(prototype, RUNTIME_CLASS(CDevice), VIEW_CLASS(CDeviceView)));
    };
}
} // namespace collection_double_click

using collection_double_click::CollectionDoubleClickOnDisplayTest;

TEST_F(CollectionDoubleClickOnDisplayTest, ADoubleClickInEachCollectionListAddsOneNodeAsAddDoes)
{
    using namespace collection_double_click;
    XInput pointer(ui_test::pRealDisplay());
    ASSERT_TRUE(pointer.bReady()) << "the X test extension could not be reached";
    const std::string limitFolder = "Limit Lines^Untitled Folder";
    struct Case
    {
        unsigned int folder; // below Equipment; 0 for the limit-line folder
        const char* entry;
        std::function<void(CMeasurementResources&)> make;
    };
    const Case cases[] = {
        {338, "ZR-Simulator", {}}, // Receivers, as the default library has them
        {339, "Amplifier 20 dB", DeviceCollection(339, "Amplifier 20 dB")},
        {378, "Antenna 30-300 MHz", DeviceCollection(378, "Antenna 30-300 MHz")},
        {341, "Cable 3 m", DeviceCollection(341, "Cable 3 m")},
        {342, "LISN 50 uH", DeviceCollection(342, "LISN 50 uH")},
        {346, "Absorbing Clamp", DeviceCollection(346, "Absorbing Clamp")},
        {0, "Class X",
         [&](CMeasurementResources& library)
         {
             // A limit-line folder made in the tree, a collection of one
             // limit line.
             SetupItem(setup_road::LIMIT_LINES);
             ASSERT_NE(Click("Limit Lines"), nullptr);
             ASSERT_TRUE(bMenuCommand("New Folder"));
             CTreeNode* limits = library.pGetNodeFromPath(limitFolder.c_str(), 0, 0);
             ASSERT_NE(limits, nullptr);
             limits->SetViewRTClass(VIEW_CLASS(CLimitCollectionView));
             limits->AddProtoSubNode(
                 pProto("Class X", RUNTIME_CLASS(CLimitLine), VIEW_CLASS(CLimitLineView)));
             ASSERT_NE(Click("Limit Lines"), nullptr);
         }},
    };
    for (const Case& c : cases)
    {
        const std::string path =
            c.folder ? (LexLoadString(337) + "^" + LexLoadString(c.folder)).str() : limitFolder;
        SCOPED_TRACE(path);
        if (c.make)
            c.make(Library());
        ASSERT_FALSE(HasFatalFailure());
        // The folder as the tree shows it: the library's with the test's.
        CTreeNode* folder = Pair().pGetNodeFromPath(path.c_str(), 0, 0);
        ASSERT_NE(folder, nullptr);
        SetupItem(c.folder ? setup_road::EQUIPMENT : setup_road::LIMIT_LINES);
        ASSERT_NE(Click(path.c_str()), nullptr);
        Settle();
        QListWidget* list = pList();
        ASSERT_NE(list, nullptr);
        const QList<QListWidgetItem*> found = list->findItems(c.entry, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1);
        list->scrollToItem(found.front());
        Settle();
        const int before = nSubNodes(*folder);

        ASSERT_TRUE(
            pointer.bClick(*list->viewport(), list->visualItemRect(found.front()).center(), 2));
        ASSERT_TRUE(QTest::qWaitFor([&] { return nSubNodes(*folder) != before; }, ACTIVE_WAIT_MS));
        Settle();
        EXPECT_EQ(nSubNodes(*folder), before + 1);
        // The new node is selected and shown in its own pane.
        CTreeNode* selected = Ctrl().pGetSelectedNode();
        ASSERT_NE(selected, nullptr);
        EXPECT_EQ(selected->pGetParent() ? selected->pGetParent()->sGetName()
                                         : CString("no parent"),
                  folder->sGetName());
        EXPECT_EQ(pList(), nullptr);
        // The program goes on: the folder shows its list again.
        ASSERT_NE(Click(path.c_str()), nullptr);
        Settle();
        ASSERT_NE(pList(), nullptr);
        EXPECT_EQ(pList()->findItems(c.entry, Qt::MatchExactly).size(), 1);
    }
    EXPECT_EQ(ui_test::Messages().GetTexts(), std::vector<CString>{});
}
