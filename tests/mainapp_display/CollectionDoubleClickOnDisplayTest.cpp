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
#include "support/LimitLine.h"
#include "support/ProtoNode.h"
#include "testsupport/QtTestSupport.h"
#include "testsupport/SetupRoadFixture.h"
#include "vistal/ViewClasses.h"
#include "vistal/ui/setup/LimitCollectionView.h"
#include "vistal/ui/setup/NameCollectionView.h"
#include "widgery/ui/QtText.h"

#include <QApplication>
#include <QListWidget>
#include <QTest>

#include <dlfcn.h>

#include <functional>
#include <string>

namespace collection_double_click
{
constexpr int ACTIVE_WAIT_MS = 60000;

// The pointer and button of the X server, driven through its test extension
// on a connection of its own (the libraries are those every X installation
// has; they are loaded when the test runs).
class XPointer
{
public:
    explicit XPointer(const char* display)
    {
        m_x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
        m_xtst = dlopen("libXtst.so.6", RTLD_NOW | RTLD_LOCAL);
        if (!m_x11 || !m_xtst)
            return;
        Bind(m_x11, "XOpenDisplay", m_open);
        Bind(m_x11, "XCloseDisplay", m_close);
        Bind(m_x11, "XSync", m_sync);
        Bind(m_x11, "XDefaultRootWindow", m_root);
        Bind(m_x11, "XTranslateCoordinates", m_translate);
        Bind(m_xtst, "XTestFakeMotionEvent", m_motion);
        Bind(m_xtst, "XTestFakeButtonEvent", m_button);
        if (m_open && m_close && m_sync && m_root && m_translate && m_motion && m_button)
            m_display = m_open(display);
    }
    ~XPointer()
    {
        if (m_display)
            m_close(m_display);
        if (m_xtst)
            dlclose(m_xtst);
        if (m_x11)
            dlclose(m_x11);
    }
    XPointer(const XPointer&) = delete;
    XPointer& operator=(const XPointer&) = delete;

    bool bReady() const { return m_display != nullptr; }
    // The left button pressed and released twice at the point of the widget,
    // placed on the screen where the X server has its window (the window
    // manager may have moved it since Qt last heard).
    void DoubleClick(QWidget& widget, QPoint at)
    {
        QWidget& window = *widget.window();
        const QPoint inWindow = widget.mapTo(&window, at);
        int x = 0;
        int y = 0;
        unsigned long child = 0;
        m_translate(m_display, window.winId(), m_root(m_display), inWindow.x(), inWindow.y(), &x,
                    &y, &child);
        m_motion(m_display, -1, x, y, 0);
        for (int i = 0; i < 2; ++i)
        {
            m_button(m_display, 1, 1, 0);
            m_button(m_display, 1, 0, 0);
        }
        m_sync(m_display, 0);
    }

private:
    template <class F> static void Bind(void* library, const char* name, F& function)
    {
        function = reinterpret_cast<F>(dlsym(library, name));
    }

    void* m_x11 = nullptr;
    void* m_xtst = nullptr;
    void* m_display = nullptr;
    void* (*m_open)(const char*) = nullptr;
    int (*m_close)(void*) = nullptr;
    int (*m_sync)(void*, int) = nullptr;
    unsigned long (*m_root)(void*) = nullptr;
    int (*m_translate)(void*, unsigned long, unsigned long, int, int, int*, int*,
                       unsigned long*) = nullptr;
    int (*m_motion)(void*, int, int, int, unsigned long) = nullptr;
    int (*m_button)(void*, unsigned int, int, unsigned long) = nullptr;
};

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

class CollectionDoubleClickOnDisplayTest : public SetupRoadFixture
{
protected:
    void SetUp() override
    {
        if (!ui_test::pRealDisplay())
            GTEST_SKIP() << "no X display for real input (scripts/test starts one)";
        SetupRoadFixture::SetUp();
        if (HasFatalFailure())
            return;
        Frame().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&Frame(), ACTIVE_WAIT_MS));
    }

    static void Settle()
    {
        QApplication::processEvents();
        QApplication::sendPostedEvents();
    }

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
    XPointer pointer(ui_test::pRealDisplay());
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

        pointer.DoubleClick(*list->viewport(), list->visualItemRect(found.front()).center());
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
