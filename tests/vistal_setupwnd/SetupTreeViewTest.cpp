// The setup tree and its property pane over the default library and test:
// the announced help, remembered selections per section, the node each kind
// of pair shows, enabling ambient lists, a refusing view keeping the user,
// a failing restore, and "Use resource database version".

#include "vistal/ui/setup/TestSetupTreeView.h"

#include "devices/Device.h"
#include "devices/MeasurementResources.h"
#include "devices/ProxyNode.h"
#include "devices/SignalPath.h"
#include "lexicon/Lexicon.h"
#include "ordovan/Session.h"
#include "ordovan/SignalList.h"
#include "ordovan/TreeNodePair.h"
#include "persist/DB.h"
#include "persist/EMCException.h"
#include "support/Folder.h"
#include "support/LimitLine.h"
#include "support/Menu.h"
#include "testsupport/FakeApplication.h"
#include "testsupport/LibraryWrite.h"
#include "testsupport/QtTestSupport.h"
#include "testsupport/RecordingTarget.h"
#include "testsupport/StoredLibrary.h"
#include "testsupport/TempFolder.h"
#include "vistal/DefaultTrees.h"
#include "vistal/ViewClasses.h"
#include "vistal/ui/common/BlankView.h"
#include "vistal/ui/common/ViewFactory.h"
#include "vistal/ui/setup/DeviceView.h"
#include "vistal/ui/setup/LimitLineView.h"
#include "vistal/ui/setup/ResourceSelectionView.h"
#include "vistal/ui/setup/TestSetupView.h"
#include "vistal/ui/setup/TreeNodeCtrl.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSplitter>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

// A view that refuses every update, for a node of its own class.
IMPLEMENT_VIEW_CLASS(CRefusingView, VIEW_CLASS(CTreeNodeView))

namespace
{
class CRefusingView : public CTreeNodeView
{
public:
    explicit CRefusingView(QWidget* parent) : CTreeNodeView(DEFAULT_TEMPLATE, parent)
    {
        new QLineEdit(this);
    }
    const CRuntimeClass* GetRuntimeClass() const override { return VIEW_CLASS(CRefusingView); }
    void DisplayObject(CTreeNode* node) override { m_pNode = node; }
    bool bUpdateObject() override
    {
        ++m_nAsked;
        return false;
    }
    int m_nAsked = 0;
};
const view_factory::Binding refusingBinding(VIEW_CLASS(CRefusingView), [](QWidget* parent)
                                            { return new CRefusingView(parent); });

// A folder whose reading from its database fails.
class CUnreadableFolder : public CFolder
{
public:
    CDB* pGetDB() const override { return &m_db; }
    void Restore(CDB*, bool, bool) override { throw CEMCException("row is gone"); }

private:
    mutable CDB m_db;
};

// The default library with two limit lines, a device, a signal path and
// two ambient lists, the default test, and the pair of both shown in the
// test setup view, as the application holds them.
class SetupTreeViewTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(LexSetLanguage("ENU")); }

    void SetUp() override
    {
        m_library.reset(pCreateDefaultSystemResources());
        m_session.reset(pCreateDefaultTestSetup());
        Add("Limit Lines", new CLimitLine(), "L1", 360, VIEW_CLASS(CLimitLineView));
        Add("Limit Lines", new CLimitLine(), "L2", 360, VIEW_CLASS(CLimitLineView));
        Add("Equipment^PreAmps", new CDevice(), "D1", 351, VIEW_CLASS(CDeviceView));
        Add("Signal Paths", new CSignalPath(), "P1", 368, VIEW_CLASS(CResourceSelectionView));
        Add("Ambient Lists", new CSignalList(), "A1", 361, VIEW_CLASS(CAmbientListView));
        Add("Ambient Lists", new CSignalList(), "A2", 361, VIEW_CLASS(CAmbientListView));
        m_session->SetResources(m_library.get());
        m_pair = std::make_unique<CTreeNodePair>(true);
        m_pair->SetFirst(m_library.get());
        m_pair->SetSecond(m_session.get());
        m_session->SetResourcesAndSetup(m_pair.get());
        m_app.m_pSession = m_session.get();
        m_app.m_pTreeNodePair = m_pair.get();
        m_app.m_pMainWnd = &m_main;
        m_view = std::make_unique<CTestSetupView>();
        m_view->resize(800, 500);
        CTestSetupTreeView::SetFirstSelection(false);
    }

    void TearDown() override
    {
        m_view.reset();
        m_session->SetResourcesAndSetup(nullptr);
        m_session->SetResources(nullptr);
        m_pair.reset();
        m_app.m_pSession = nullptr;
        m_app.m_pTreeNodePair = nullptr;
        m_app.m_pMainWnd = nullptr;
    }

    void Add(const char* folder, CTreeNode* node, const char* name, unsigned int type,
             const CRuntimeClass* view)
    {
        node->SetName(name);
        node->SetType(type);
        node->SetViewRTClass(view);
        m_library->pGetNodeFromPath(folder, 0, 0)->AddSubNode(node);
    }

    void Display() { m_view->Display(m_session.get(), m_library.get(), m_pair.get()); }
    CTestSetupTreeView& Tree() const { return *m_view->pGetTreeView(); }
    CTreeNodeCtrl& Ctrl() const { return Tree().GetTree(); }
    CTreeNode* Pair(const char* path) const { return m_pair->pGetNodeFromPath(path, 0, 0); }
    CTreeNode* Library(const char* path) const { return m_library->pGetNodeFromPath(path, 0, 0); }
    CTreeNodeView* Pane() const { return Tree().pGetPropertyView(); }
    // The library, its pane and the views on it go, before the case closes
    // the library's file.
    void CloseLibrary()
    {
        Tree().DisplayPropertyView(nullptr);
        m_view.reset();
        m_session->SetResourcesAndSetup(nullptr);
        m_session->SetResources(nullptr);
        m_pair.reset();
        m_library.reset();
    }

    // Selects the node as the user does (the control tells the view).
    void Click(CTreeNode* node)
    {
        QTreeWidgetItem* item = Ctrl().hGetItemFromNode(node, true);
        ASSERT_NE(item, nullptr);
        Ctrl().setCurrentItem(item);
    }
    void Section(const char* name) { Tree().SelectNode(name, false, false, false, 0, 0); }
    std::string Top() const
    {
        return Ctrl().topLevelItemCount() ? Ctrl().topLevelItem(0)->text(0).toStdString() : "";
    }

    CFakeApplication m_app;
    CRecordingTarget m_main;
    std::unique_ptr<CMeasurementResources> m_library;
    std::unique_ptr<CSession> m_session;
    std::unique_ptr<CTreeNodePair> m_pair;
    std::unique_ptr<CTestSetupView> m_view;
};

TEST_F(SetupTreeViewTest, DisplayAnnouncesLimitLinesAndSectionsRememberFromTheSecondSelection)
{
    CTestSetupTreeView::SetFirstSelection(true);
    Display();
    ASSERT_EQ(m_main.GetReceived().size(), 1u);
    EXPECT_EQ(m_main.GetReceived()[0].message, WM_SET_HELP_VIEW);
    EXPECT_EQ(m_main.GetReceived()[0].wParam, 348u);
    EXPECT_EQ(m_main.GetReceived()[0].lParam, 3507);
    EXPECT_EQ(Top(), "Limit Lines");
    // Showing the same again does nothing.
    Display();
    EXPECT_EQ(m_main.GetReceived().size(), 1u);

    // The first selection since the start is not remembered; the next is.
    const struct
    {
        const char* selected;
        CTreeNode* reselected;
    } cases[] = {{"Limit Lines^L2", nullptr}, {"Limit Lines^L2", Pair("Limit Lines^L2")}};
    for (const auto& c : cases)
    {
        Section("Limit Lines");
        Click(Pair(c.selected));
        Section("Equipment");
        EXPECT_EQ(Top(), "Equipment");
        Section("Limit Lines");
        EXPECT_EQ(Ctrl().pGetSelectedNode(), c.reselected);
    }
    // Ambient lists and the test sequence share one memory: the list's path
    // is not found in the sequence.
    Section("Ambient Lists");
    Click(Pair("Ambient Lists^A1"));
    Section("Test Sequence");
    EXPECT_EQ(Ctrl().pGetSelectedNode(), nullptr);
    // An unknown section leaves the tree as it was.
    Section("No Such Section");
    EXPECT_EQ(Top(), "Test Sequence");
}

TEST_F(SetupTreeViewTest, EachKindOfPairShowsItsNodeAndThePaneChangesOnlyWithTheClass)
{
    m_session->AddResource(Library("Limit Lines^L1"));
    auto* link = dynamic_cast<CProxyNode*>(m_session->pGetNodeFromPath("Limit Lines^L1", 0, 0));
    ASSERT_NE(link, nullptr);
    link->EmbedResource(m_library.get(), false);
    m_session->AddResource(Library("Signal Paths^P1"));
    Display();

    const struct
    {
        const char* pair;
        CTreeNode* shown;
        const CRuntimeClass* view;
    } cases[] = {
        {"Limit Lines^L1", link->pGetEmbeddedResource(), VIEW_CLASS(CLimitLineView)},
        {"Limit Lines", Library("Limit Lines"), VIEW_CLASS(CBlankView)},
        {"Signal Paths^P1", Library("Signal Paths^P1"), VIEW_CLASS(CResourceSelectionView)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pair);
        Tree().DisplayPropertyView(Pair(c.pair));
        EXPECT_EQ(Tree().pGetShownNode(), c.shown);
        const CRuntimeClass* expected =
            view_factory::bIsBound(c.view) ? c.view : VIEW_CLASS(CBlankView);
        ASSERT_NE(Pane(), nullptr);
        EXPECT_EQ(Pane()->GetRuntimeClass(), expected);
    }
    // The path's folder: the resource selection targets the pair and offers
    // the library's equipment.
    auto* selection = dynamic_cast<CResourceSelectionView*>(Pane());
    ASSERT_NE(selection, nullptr);
    EXPECT_EQ(selection->pGetNode(), Pair("Signal Paths^P1"));
    EXPECT_EQ(selection->sGetTitle().str(), "Select Equipment From Resources");

    // Two nodes of one class share the pane's view.
    Tree().DisplayPropertyView(Pair("Limit Lines"));
    const QWidget* blank = Pane();
    Tree().DisplayPropertyView(Pair("Equipment"));
    EXPECT_EQ(Pane(), blank);
    // The test's signal list is shown by the ambient-list view's class.
    Tree().DisplayPropertyView(m_session->pGetSignalList());
    EXPECT_EQ(Tree().pGetShownNode(), m_session->pGetSignalList());
}

TEST_F(SetupTreeViewTest, EnablingASecondAmbientListDisablesTheFirstAndAddsIt)
{
    m_view->show();
    Display();
    Section("Ambient Lists");
    for (const char* list : {"Ambient Lists^A1", "Ambient Lists^A2"})
    {
        // Space on the selected item toggles its state, as a click on it.
        Click(Pair(list));
        QKeyEvent space(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, " ");
        QApplication::sendEvent(&Ctrl(), &space);
    }
    EXPECT_FALSE(Pair("Ambient Lists^A1")->bIsEnabled());
    EXPECT_TRUE(Pair("Ambient Lists^A2")->bIsEnabled());
    NODEPOS pos;
    CTreeNode* folder = m_session->pGetAmbientLists();
    ASSERT_NE(folder, nullptr);
    CTreeNode* held = folder->pGetFirstSubNode(pos);
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->sGetName().str(), "A2");
    EXPECT_EQ(folder->pGetNextSubNode(pos), nullptr);
}

TEST_F(SetupTreeViewTest, ARefusingViewKeepsTheUserTheClickIntoTheTreeIsEaten)
{
    auto* refusing = new CFolder();
    refusing->SetName("Refuses");
    refusing->SetViewRTClass(VIEW_CLASS(CRefusingView));
    Library("Limit Lines")->AddSubNode(refusing);
    m_view->show();
    Display();

    // Each case selects a node, makes its view refuse what the user typed
    // and tells how many refusals the user has seen.
    const struct
    {
        const char* node;
        std::function<void(CTreeNodeView&)> refuse;
        std::function<size_t(CTreeNodeView&)> refusals;
    } cases[] = {
        {"Limit Lines^Refuses",
         [](CTreeNodeView& view) { view.findChild<QLineEdit*>()->setText("typed"); },
         [](CTreeNodeView& view)
         { return static_cast<size_t>(dynamic_cast<CRefusingView&>(view).m_nAsked); }},
        // A limit line without a name on graph, the error answered OK.
        {"Limit Lines^L1",
         [](CTreeNodeView& view)
         { ui_test::pFindControl<QLineEdit>(&view, CLimitLineView::IDC_NAME_ON_GRAPH)->clear(); },
         [](CTreeNodeView&) { return ui_test::Messages().GetShown().size(); }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.node);
        ui_test::ResetMessages();
        Click(Pair(c.node));
        CTreeNodeView* view = Pane();
        ASSERT_NE(view, nullptr);
        c.refuse(*view);
        view->setFocus();
        QApplication::processEvents();

        QTreeWidgetItem* other = Ctrl().hGetItemFromNode(Pair("Limit Lines^L2"), true);
        const QPoint at = Ctrl().visualItemRect(other).center();
        QMouseEvent press(QEvent::MouseButtonPress, at, Ctrl().viewport()->mapToGlobal(at),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(Ctrl().viewport(), &press);
        EXPECT_EQ(c.refusals(*view), 1u);
        EXPECT_EQ(Ctrl().pGetSelectedNode(), Pair(c.node));
        EXPECT_EQ(Pane(), view);
        // The next case starts with no node shown, so no edit is pending.
        Tree().DisplayPropertyView(nullptr);
    }
}

TEST_F(SetupTreeViewTest, AFailingRestoreIsReportedAndTheNodeStillShown)
{
    CUnreadableFolder unreadable;
    unreadable.SetName("Unreadable");
    Display();
    Tree().DisplayPropertyView(&unreadable);
    EXPECT_EQ(ui_test::Messages().GetIds(), std::vector<unsigned int>{4825});
    ASSERT_EQ(ui_test::Messages().GetTexts().size(), 1u);
    EXPECT_NE(ui_test::Messages().GetTexts()[0].str().find("row is gone"), std::string::npos);
    EXPECT_EQ(Tree().pGetShownNode(), &unreadable);
    EXPECT_EQ(Pane()->GetRuntimeClass(), VIEW_CLASS(CBlankView));
    Tree().DisplayPropertyView(nullptr);
}

TEST_F(SetupTreeViewTest, UseResourceDatabaseVersionGivesTheTestTheLibraryVersion)
{
    CTreeNode* device = Library("Equipment^PreAmps^D1");
    CTreeNode* copy = device->pClone();
    m_session->pGetNodeFromPath("Equipment^PreAmps", 0, 0)->AddSubNode(copy);
    Display();
    Section("Equipment");
    Click(Pair("Equipment^PreAmps^D1"));
    EXPECT_EQ(Tree().pGetShownNode(), copy);

    CMenu menu;
    Ctrl().FillContextMenu(menu);
    bool bOffered = false;
    for (int i = 0; i < menu.GetMenuItemCount(); ++i)
        bOffered |= menu.GetItem(i).nID == CTestSetupTreeView::ID_USE_RESOURCE_VERSION &&
                    menu.GetItem(i).strText.str() == "Use resource database version";
    EXPECT_TRUE(bOffered);

    EXPECT_TRUE(Ctrl().OnCommand(CTestSetupTreeView::ID_USE_RESOURCE_VERSION, 0));
    // The pane shows the library's device; the test's copy is gone.
    EXPECT_EQ(Tree().pGetShownNode(), device);
    EXPECT_EQ(Pane()->pGetNode(), device);
    EXPECT_EQ(m_session->pGetNodeFromPath("Equipment^PreAmps^D1", 0, 0), nullptr);
    // Clicking on after it touches nothing freed.
    Click(Pair("Equipment^PreAmps"));
    EXPECT_TRUE(Tree().bUpdateObject());
}
TEST_F(SetupTreeViewTest, UseResourceDatabaseVersionRefreshesTheTestsOwnAmbientList)
{
    m_session->AddResource(Library("Ambient Lists^A1"));
    NODEPOS pos;
    auto* link = dynamic_cast<CProxyNode*>(m_session->pGetAmbientLists()->pGetFirstSubNode(pos));
    ASSERT_NE(link, nullptr);
    CSignalList* own = m_session->pGetSignalList();
    link->SetEmbeddedResource(own, false);
    Display();
    Section("Ambient Lists");
    Click(Pair("Ambient Lists^A1"));
    EXPECT_EQ(Tree().pGetShownNode(), own);

    EXPECT_TRUE(Ctrl().OnCommand(CTestSetupTreeView::ID_USE_RESOURCE_VERSION, 0));
    // The list left the link and stays the test's (the session frees it).
    EXPECT_EQ(link->pGetEmbeddedResource(), nullptr);
    EXPECT_EQ(m_session->pGetSignalList(), own);
    EXPECT_EQ(own->sGetName(), m_session->pGetSignalList()->sGetName());
    EXPECT_EQ(Tree().pGetShownNode(), Library("Ambient Lists^A1"));
}
} // namespace

// The library in a file that another program (a connection and a tree of
// its own) shares: a device whose pane holds the user's edits while the
// other program changes its correction table is not written over from the
// pane when the user leaves it; the user is told, and the pane shows the
// device as the other program saved it. Unchanged elsewhere, the pane's
// edits are written as always, without a word.
TEST_F(SetupTreeViewTest, PaneEditsOfADeviceAnotherProgramChangedAreToldNotWrittenOver)
{
    TempFolder folder;
    const CString file((folder.Path() / "Resources.rdb").string());
    CDB db;
    db.Create(file, false);
    m_library->Save(&db, true, true);
    CDB otherDb;
    otherDb.Open(file);
    CMeasurementResources other;
    other.SetInMemory(false);
    other.SetOID(otherDb.GetRootOID());
    other.Restore(&otherDb, false, true);
    m_view->show();
    Display();

    for (const bool bChangedElsewhere : {false, true})
    {
        SCOPED_TRACE(bChangedElsewhere);
        ui_test::ResetMessages();
        // A box waits until the library's transaction has ended: another
        // program is never kept from writing while a box is open.
        ui_test::Messages().OnShown([&db] { EXPECT_FALSE(db.bInTransaction()); });
        Section("Equipment");
        Click(Pair("Equipment^PreAmps^D1"));
        CTreeNodeView* pane = Pane();
        ASSERT_NE(pane, nullptr);
        const std::string typed = bChangedElsewhere ? "Typed later" : "Typed";
        auto* model = ui_test::pFindControl<QLineEdit>(pane, CDeviceView::IDC_MODEL);
        ASSERT_NE(model, nullptr);
        model->setText(QString::fromStdString(typed));
        if (bChangedElsewhere)
        {
            auto* device =
                dynamic_cast<CDevice*>(other.pGetNodeFromPath("Equipment^PreAmps^D1", 0, 0));
            ASSERT_NE(device, nullptr);
            device->Restore(&otherDb, false, false);
            StoreInLibrary(*device,
                           [&]
                           {
                               device->pGetAmpCorrection()->Insert(CFreqAmp(1e8, 4.5f, false));
                               device->pGetAmpCorrection()->SetDirty(true, true);
                           });
        }
        Click(Pair("Equipment^PreAmps"));

        auto* shown = dynamic_cast<CDevice*>(Library("Equipment^PreAmps^D1"));
        ASSERT_NE(shown, nullptr);
        if (!bChangedElsewhere)
        {
            EXPECT_TRUE(ui_test::Messages().GetIds().empty());
            EXPECT_EQ(shown->GetModel(), "Typed");
            continue;
        }
        EXPECT_EQ(ui_test::Messages().GetIds(), std::vector<unsigned int>{11300});
        EXPECT_EQ(shown->GetModel(), "Typed");
        EXPECT_FLOAT_EQ(shown->fGetCorrectionAtFreq(1e8, AMP_DB), 4.5f);
        auto* stored = dynamic_cast<CDevice*>(other.pGetNodeFromPath("Equipment^PreAmps^D1", 0, 0));
        stored->SetInMemory(false);
        stored->Restore(&otherDb, false, false);
        EXPECT_EQ(stored->GetModel(), "Typed");
        EXPECT_FLOAT_EQ(stored->fGetCorrectionAtFreq(1e8, AMP_DB), 4.5f);
    }
    CloseLibrary();
    otherDb.Close();
    db.Close();
}

namespace
{
// The library of the test below saved into a file, and another program on
// that file: a connection and a tree of its own. It gives up at once where
// this program holds the library's write lock.
struct OtherProgram
{
    explicit OtherProgram(CMeasurementResources& library)
        : file((folder.Path() / "Resources.rdb").string())
    {
        db.Create(file, false);
        library.Save(&db, true, true);
        otherDb.Open(file);
        otherDb.SetBusyWait([](int) { return false; });
        root.SetInMemory(false);
        root.SetOID(otherDb.GetRootOID());
        root.Restore(&otherDb, false, true);
    }
    ~OtherProgram()
    {
        otherDb.Close();
        db.Close();
    }
    // The device as the file holds it now, read by the other program.
    CDevice* Device(const char* path)
    {
        root.TakeOutsideChanges();
        auto* device = dynamic_cast<CDevice*>(root.pGetNodeFromPath(path, 0, 0));
        if (device)
        {
            device->SetInMemory(false);
            device->Restore(&otherDb, false, false);
        }
        return device;
    }
    // The names of the folder's nodes in the file's order.
    std::vector<std::string> Stored(const char* path) const
    {
        return StoredFolderNames(file.str(), path);
    }

    TempFolder folder;
    CString file;
    CDB db;
    CDB otherDb;
    CMeasurementResources root;
};

// The other program stores a new make for the device at path, in its
// library's one write.
void StoreOtherMake(OtherProgram& other, const char* path, const CString& make)
{
    CDevice* device = other.Device(path);
    ASSERT_NE(device, nullptr);
    StoreInLibrary(*device, [&] { device->SetMake(make); });
}
} // namespace

// A rename, a move, a pane's write and a pane's import, as the user makes
// them in the tree: each takes what other programs stored since this
// program last read the library (a new make of the device) and writes in the
// library's one write, so that change is never written over, and the user's
// change is stored. (That no commit comes between the take and the write is
// the write lock's, taken before the take: SharedLibraryTest.)
TEST_F(SetupTreeViewTest, AnotherProgramsCommitBeforeTheWriteIsNeverWrittenOver)
{
    Add("Equipment^PreAmps", new CDevice(), "D2", 351, VIEW_CLASS(CDeviceView));
    OtherProgram other(*m_library);
    m_view->show();
    Display();
    Section("Equipment");

    const struct
    {
        const char* name;
        std::function<void()> act;
        // D1's path afterwards, and the devices' order in the file.
        const char* d1;
        std::vector<std::string> order;
    } cases[] = {
        {"move",
         [this]
         {
             Click(Pair("Equipment^PreAmps^D2"));
             Ctrl().OnCommand(CTreeNodeCtrl::ID_MOVE_UP, 0);
         },
         "Equipment^PreAmps^D1",
         {"D2", "D1"}},
        {"pane",
         [this]
         {
             Click(Pair("Equipment^PreAmps^D1"));
             auto* model = ui_test::pFindControl<QLineEdit>(Pane(), CDeviceView::IDC_MODEL);
             ASSERT_NE(model, nullptr);
             model->setText("Typed");
             Click(Pair("Equipment^PreAmps"));
         },
         "Equipment^PreAmps^D1",
         {"D2", "D1"}},
        {"rename",
         [this]
         {
             Click(Pair("Equipment^PreAmps^D1"));
             Ctrl().editItem(Ctrl().hGetItemFromNode(Pair("Equipment^PreAmps^D1"), true));
             auto* editor = Ctrl().viewport()->findChild<QLineEdit*>();
             ASSERT_NE(editor, nullptr);
             editor->setText("Renamed");
             QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
             QApplication::sendEvent(editor, &enter);
             QApplication::processEvents(); // the editor commits on the next turn
         },
         "Equipment^PreAmps^Renamed",
         {"D2", "Renamed"}},
        {"import",
         [this, &other]
         {
             Click(Pair("Equipment^PreAmps^Renamed"));
             other.folder.WriteFile("serial.cbl", "[HEADER]\r\nSerial Number=S1\r\n");
             auto* pane = dynamic_cast<CDeviceView*>(Pane());
             ASSERT_NE(pane, nullptr);
             const CString path((other.folder.Path() / "serial.cbl").string());
             ASSERT_TRUE(pane->Import(path, SEPARATOR_COMMA));
         },
         "Equipment^PreAmps^Renamed",
         {"D2", "Renamed"}},
    };
    const char* d1Path = "Equipment^PreAmps^D1";
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const CString make = CString("Other make before the ") + c.name;
        StoreOtherMake(other, d1Path, make);
        c.act();

        EXPECT_EQ(other.Stored("Equipment^PreAmps"), c.order);
        CDevice* d1 = other.Device(c.d1);
        ASSERT_NE(d1, nullptr);
        EXPECT_EQ(d1->GetMake(), make) << "never written over";
        d1Path = c.d1;
    }
    EXPECT_EQ(other.Device("Equipment^PreAmps^Renamed")->GetModel(), "Typed");
    CloseLibrary();
}

// The device pane's Import of a device that another program changed while
// the pane held the user's edits: the user is told that those edits were
// dropped with the older copy (the pane shows the device as stored), the
// file's values come in on top of it, and leaving the pane writes them, the
// other program's change kept. Unchanged elsewhere, the edits and the file's
// values are written together without a word.
TEST_F(SetupTreeViewTest, AnImportIntoADeviceAnotherProgramChangedTellsOfTheDroppedEdits)
{
    OtherProgram other(*m_library);
    m_view->show();
    Display();

    for (const bool bChangedElsewhere : {false, true})
    {
        SCOPED_TRACE(bChangedElsewhere);
        ui_test::ResetMessages();
        Section("Equipment");
        Click(Pair("Equipment^PreAmps^D1"));
        auto* pane = dynamic_cast<CDeviceView*>(Pane());
        ASSERT_NE(pane, nullptr);
        const std::string typed = bChangedElsewhere ? "Typed later" : "Typed";
        const std::string serial = bChangedElsewhere ? "Imported later" : "Imported";
        other.folder.WriteFile("serial.cbl", "[HEADER]\r\nSerial Number=" + serial + "\r\n");
        const CString path((other.folder.Path() / "serial.cbl").string());
        ui_test::pFindControl<QLineEdit>(pane, CDeviceView::IDC_MODEL)
            ->setText(QString::fromStdString(typed));
        if (bChangedElsewhere)
        {
            CDevice* device = other.Device("Equipment^PreAmps^D1");
            StoreInLibrary(*device,
                           [&]
                           {
                               device->pGetAmpCorrection()->Insert(CFreqAmp(1e8, 4.5f, false));
                               device->pGetAmpCorrection()->SetDirty(true, true);
                           });
        }

        ASSERT_TRUE(pane->Import(path, SEPARATOR_COMMA));
        const std::vector<unsigned int> told =
            bChangedElsewhere ? std::vector<unsigned int>{11300} : std::vector<unsigned int>{};
        EXPECT_EQ(ui_test::Messages().GetIds(), told);
        EXPECT_EQ(ui_test::pFindControl<QLineEdit>(pane, CDeviceView::IDC_SERIAL)->text(),
                  QString::fromStdString(serial));
        Click(Pair("Equipment^PreAmps"));

        EXPECT_EQ(ui_test::Messages().GetIds(), told) << "the import is written, not dropped";
        CDevice* stored = other.Device("Equipment^PreAmps^D1");
        EXPECT_EQ(stored->GetSerialNumber(), serial);
        EXPECT_EQ(stored->GetModel(), "Typed");
        if (bChangedElsewhere)
        {
            EXPECT_FLOAT_EQ(stored->fGetCorrectionAtFreq(1e8, AMP_DB), 4.5f);
        }
    }
    CloseLibrary();
}

// A path of the test's own links pre-amplifier D1, which another program
// deletes (the test here keeps its copy) and then makes a pre-amplifier,
// which takes number 1 there (no path of the library names it), and renames.
// Here the tree shows the kept D1 and the other program's device each as
// itself, every item's label naming the device its pane shows; the path
// still names D1; and the test's next open lists D1 as a mismatch naming
// both devices.
TEST_F(SetupTreeViewTest, AKeptDeviceAndAnotherProgramsDeviceOfItsNumberAreShownApart)
{
    auto* own = new CSignalPath;
    own->SetName("Own");
    own->SetType(368);
    own->SetViewRTClass(VIEW_CLASS(CResourceSelectionView));
    CTreeNode* d1 = Library("Equipment^PreAmps^D1");
    auto* link = new CProxyNode;
    link->SetResourceNode(d1, d1->sGetPathFromRoot());
    own->CFolder::AddSubNode(link);
    m_session->pGetNodeFromPath("Signal Paths", 0, 0)->AddSubNode(own);
    OtherProgram other(*m_library);
    m_view->show();
    Display();
    Section("Equipment");
    Click(Pair("Equipment^PreAmps^D1"));

    // The other program's deletion, its New and its renaming, each taken
    // here as the program takes them.
    CTreeNode* otherPreAmps = other.root.pGetNodeFromPath("Equipment^PreAmps", 0, 0);
    CTreeNode* gone = other.Device("Equipment^PreAmps^D1");
    ASSERT_TRUE(otherPreAmps->RemoveSubNode(gone));
    delete gone;
    m_library->TakeOutsideChanges();
    ASSERT_EQ(Library("Equipment^PreAmps^D1"), nullptr);
    ASSERT_NE(m_session->pGetNodeFromPath("Equipment^PreAmps^D1", 0, 0), nullptr);
    auto* made = new CDevice;
    made->SetName("Untitled PreAmp");
    otherPreAmps->AddSubNode(made);
    ASSERT_EQ(made->nGetNumber(), 1);
    m_library->TakeOutsideChanges();
    StoreInLibrary(*made, [&] { made->SetName("Other Amp"); });
    m_library->TakeOutsideChanges();

    std::vector<std::string> labels;
    NODEPOS pos;
    CTreeNode* preAmps = Pair("Equipment^PreAmps");
    for (CTreeNode* item = preAmps->pGetFirstSubNode(pos); item;
         item = preAmps->pGetNextSubNode(pos))
    {
        labels.push_back(item->sGetName().str());
        Click(item);
        ASSERT_NE(Tree().pGetShownNode(), nullptr);
        EXPECT_EQ(Tree().pGetShownNode()->sGetName(), item->sGetName());
        EXPECT_EQ(Ctrl().hGetItemFromNode(item, true)->text(0).toStdString(),
                  item->sGetNameAndNumber().str());
    }
    std::sort(labels.begin(), labels.end());
    EXPECT_EQ(labels, (std::vector<std::string>{"D1", "Other Amp"}));
    NODEPOS first;
    EXPECT_EQ(own->pGetFirstSubNode(first)->sGetName(), "D1");

    std::vector<CString> mismatchNames, orphanNames;
    std::vector<CTreeNode*> mismatchNodes, orphanNodes;
    m_session->FindMismatchingResources(m_library.get(), mismatchNames, mismatchNodes, orphanNames,
                                        orphanNodes);
    ASSERT_EQ(mismatchNames.size(), 1u);
    EXPECT_EQ(mismatchNames.front().str(),
              "PreAmp 1 - D1 (the resource database holds PreAmp 1 - Other Amp under this number)");
    CloseLibrary();
}
