// The tree-node control's context menu over the default resource library and
// an open test: which entries the capability bits offer, routing through
// the owner, delete with and without undo, the held node of Copy through
// every way its node goes, new nodes from prototypes, replace, and the menu
// shown as a popup.

#include "vistal/ui/setup/TreeNodeCtrl.h"

#include "devices/MeasurementResources.h"
#include "devices/ProxyNode.h"
#include "devices/SignalPath.h"
#include "lexicon/Lexicon.h"
#include "ordovan/Session.h"
#include "ordovan/TreeNodePair.h"
#include "ordovan/UndoManager.h"
#include "support/Folder.h"
#include "support/LimitLine.h"
#include "support/Menu.h"
#include "testsupport/FakeApplication.h"
#include "testsupport/QtTestSupport.h"
#include "vistal/DefaultTrees.h"
#include "vistal/ui/setup/TreeNodeCtrlOwner.h"
#include "widgery/ui/QtText.h"
#include "widgery/ui/WindowRecords.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{
using Names = std::vector<std::string>;
using Ctrl = CTreeNodeCtrl;

// The menu as text: "text=id" per entry, "~" after a greyed one, "-" for a
// separator, "text>[...]" for a sub-menu; entries joined by "|".
std::string Describe(const CMenu& menu)
{
    // Recursive for sub-menus; e.g. an enabled Delete gives "Delete=2", a greyed Paste
    // "Paste=10~", and a sub-menu "Replace with>[P1=16384|P3=16386]".
    std::string text;
    for (int i = 0; i < menu.GetMenuItemCount(); ++i)
    {
        const CMenu::ITEM& item = menu.GetItem(i);
        // "|" goes only between entries, never before the first.
        if (!text.empty())
            text += "|";
        if (item.bSeparator)
            text += "-";
        else if (item.pPopup)
            text += item.strText.str() + ">[" + Describe(*item.pPopup) + "]";
        else
            text +=
                item.strText.str() + "=" + std::to_string(item.nID) + (item.bEnabled ? "" : "~");
    }
    return text;
}

// Records the owner's messages; adds entry 13 to every menu and answers
// WM_COMMAND for the ids in handled.
class CMenuOwner : public ITreeNodeCtrlOwner
{
public:
    // Every message is recorded in arrival order; the tests count them and check which commands
    // came.
    LRESULT OnTreeNodeMessage(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        messages.push_back(message);
        // The owner appends "Own" with id 13 to every menu it is offered, which is why each
        // expected menu ends in "Own=13".
        if (message == WM_TREENODE_ADD_COMMANDS_TO_MENU)
            reinterpret_cast<CMenu*>(lParam)->AppendMenu(13, "Own");
        if (message == WM_COMMAND)
        {
            commands.push_back(static_cast<UINT>(wParam));
            // Returning 1 for a handled id makes the control skip its own handling, as the
            // owner-first test checks.
            return handled.count(static_cast<UINT>(wParam)) ? 1 : 0;
        }
        return 0;
    }
    size_t nCount(UINT message) const
    {
        return std::count(messages.begin(), messages.end(), message);
    }
    std::vector<UINT> messages, commands;
    std::set<UINT> handled;
};

// A folder offering New over three prototypes, the middle one not marked
// as default.
class CProtoFolder : public CFolder
{
public:
    // Only New is offered. B is not a default prototype, so the menu lists New A=8192 and New
    // C=8194: the ids keep the prototype's index (0 and 2) and index 1 is left out.
    CProtoFolder()
    {
        SetName("Kit");
        SetFlags(CAP_NEW);
        for (const char* name : {"A", "B", "C"})
        {
            auto* proto = new CTreeNode();
            proto->SetName(name);
            proto->SetDefaultProto(name[0] != 'B');
            AddProtoSubNode(proto);
        }
    }
};

// A folder whose moves fail, holding a node that cannot be copied.
class CFailingFolder : public CFolder
{
public:
    // pClone returns null, so Duplicate of this node cannot make a copy.
    class CUncopyable : public CTreeNode
    {
    public:
        CTreeNode* pClone() const override { return nullptr; }
    };
    CFailingFolder()
    {
        SetName("Failing");
        auto* node = new CUncopyable();
        node->SetName("Uncopyable");
        AddSubNode(node);
    }
    // Every move up in this folder throws, so Move Up must report the failure and leave the order
    // as it was.
    bool bMoveSubNodeUp(CTreeNode*) override { throw std::runtime_error("locked"); }
};

class TreeNodeCtrlCommandsTest : public ::testing::Test
{
public: // the case tables' steps reach the fixture
    // The session is given the library and installed in the application, and the owner set, before
    // Display, so the control's messages reach the owner from the first one. The two New commands
    // then build Limit Lines > Untitled Folder > Untitled Limit Line.
    void SetUp() override
    {
        ASSERT_TRUE(LexSetLanguage("ENU"));
        m_library.reset(pCreateDefaultSystemResources());
        m_session = pCreateDefaultTestSetup();
        m_session->SetResourcesAndSetup(m_library.get());
        m_app.m_pSession = m_session;
        m_ctrl.SetOwner(&m_owner);
        m_ctrl.resize(320, 480);
        m_ctrl.Display(m_library.get(), 1);
        // Limit Lines > Untitled Folder > Untitled Limit Line, made by New.
        Run(Node("Limit Lines"), Ctrl::ID_NEW_FIRST);
        m_folder = Node("Limit Lines^Untitled Folder");
        Run(m_folder, Ctrl::ID_NEW_FIRST);
        m_line = Node("Limit Lines^Untitled Folder^Untitled Limit Line");
    }

    // The control is detached from the library before the session is deleted; tests call TearDown
    // then SetUp to rebuild the fixture for each case.
    void TearDown() override
    {
        m_ctrl.Display(nullptr, 0);
        CloseTest();
    }

    void CloseTest()
    {
        // The application's pointer is cleared before the session is deleted, so it never refers
        // to a deleted session.
        m_app.m_pSession = nullptr;
        delete m_session;
        m_session = nullptr;
    }

    // Paths join names with "^"; a missing node gives null, which the delete test relies on.
    CTreeNode* Node(const char* path) { return m_library->pGetNodeFromPath(path, 0, 0); }

    void Select(CTreeNode* node) { m_ctrl.SelectNode(node, false, false, false); }

    // Selects the node and runs a menu command on it.
    void Run(CTreeNode* node, UINT id)
    {
        Select(node);
        // A second argument of 0 marks a menu command; the owner-first test shows that 1 is left
        // to the window's default handling.
        m_ctrl.OnCommand(id, 0);
    }

    std::string Menu(CTreeNode* node)
    {
        // The menu is filled as the context menu would be, but never shown.
        Select(node);
        CMenu menu;
        m_ctrl.FillContextMenu(menu);
        return Describe(menu);
    }

    bool bPasteOffered(CTreeNode* node)
    {
        // "Paste=10|" matches only an enabled Paste: a greyed one reads "Paste=10~|". The trailing
        // "|" always exists, since Own follows.
        return Menu(node).find("Paste=10|") != std::string::npos;
    }

    Names Children(CTreeNode* node)
    {
        Names names;
        NODEPOS pos;
        for (CTreeNode* sub = node->pGetFirstSubNode(pos); sub; sub = node->pGetNextSubNode(pos))
            names.push_back(sub->sGetName().str());
        return names;
    }

    // A new device made by New in the folder, named name.
    CTreeNode* NewDevice(const char* folder, const char* name)
    {
        CTreeNode* parent = Node(folder);
        // The new node's name is not known beforehand, so the children before New are recorded and
        // the one not among them is the new node; null if New added nothing.
        std::set<CTreeNode*> before;
        NODEPOS pos;
        for (CTreeNode* sub = parent->pGetFirstSubNode(pos); sub;
             sub = parent->pGetNextSubNode(pos))
            before.insert(sub);
        Run(parent, Ctrl::ID_NEW_FIRST);
        NODEPOS again;
        for (CTreeNode* sub = parent->pGetFirstSubNode(again); sub;
             sub = parent->pGetNextSubNode(again))
            if (!before.count(sub))
            {
                sub->SetName(name);
                return sub;
            }
        return nullptr;
    }

    CFakeApplication m_app;
    std::unique_ptr<CMeasurementResources> m_library;
    CSession* m_session = nullptr;
    CMenuOwner m_owner;
    // Declared after m_library, so the control is destroyed before the library it displays.
    CTreeNodeCtrl m_ctrl;
    // Non-owning; a case that deletes the folder sets m_folder to null.
    CTreeNode* m_folder = nullptr;
    CTreeNode* m_line = nullptr;
};

struct MenuCase
{
    const char* name;
    std::function<CTreeNode*(TreeNodeCtrlCommandsTest&)> select;
    std::string expected;
};

TEST_F(TreeNodeCtrlCommandsTest, EntriesFollowTheCapabilityBitsThenHookThenOwner)
{
    auto* kit = new CProtoFolder();
    // Kit is under Signal Paths; Second goes after Untitled Folder, making the latter the first of
    // two limit folders.
    Node("Signal Paths")->AddSubNode(kit);
    auto* second = new CFolder();
    second->SetName("Second");
    Node("Limit Lines")->AddSubNode(second);
    const MenuCase cases[] = {
        {"default prototypes 0 and 2", [&](auto&) { return kit; },
         "New A=8192|New C=8194|-|Delete=2|Rename=4|Own=13"},
        {"first of two: nothing held, no way up", [](auto& t) { return t.m_folder; },
         "New Limit Line=8192|-|Paste=10~|Delete=2|Rename=4|Move Up=5~|Move Down=6|Own=13"},
        {"last of two: no way down", [&](auto&) { return second; },
         "Delete=2|Rename=4|Move Up=5|Move Down=6~|Own=13"},
        {"a leaf of a limit folder", [](auto& t) { return t.m_line; },
         "Delete=2|Copy=9|Duplicate=3|Rename=4|Move Up=5~|Move Down=6~|Own=13"},
    };
    for (const MenuCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Displayed again for each case so the tree has items for the nodes added above.
        m_ctrl.Display(m_library.get(), 1);
        EXPECT_EQ(Menu(c.select(*this)), c.expected);
    }
}

TEST_F(TreeNodeCtrlCommandsTest, ReplaceListsTheOtherSubNodesAndRemoveDeletes)
{
    NewDevice("Equipment^PreAmps", "P1");
    CTreeNode* p2 = NewDevice("Equipment^PreAmps", "P2");
    NewDevice("Equipment^PreAmps", "P3");
    // The Replace sub-menu lists P2's siblings P1 and P3; their ids skip position 1, P2's own.
    EXPECT_EQ(Menu(p2), "Delete=2|Replace with>[P1=16384|P3=16386]|Duplicate=3|Rename=4|Own=13");

    auto* path = new CSignalPath();
    path->SetName("Path");
    Node("Signal Paths")->AddSubNode(path);
    // CAP_REMOVE on the signal path makes its entry offer Remove under the same id 2 as Delete,
    // with nothing else of the control's own.
    path->SetFlags(CTreeNode::CAP_REMOVE);
    auto* entry = new CTreeNode();
    entry->SetName("Entry");
    path->AddSubNode(entry);
    m_ctrl.Display(m_library.get(), 1);
    EXPECT_EQ(Menu(entry), "Remove=2|Own=13");
    ui_test::Messages().AnswerBox(IDOK);
    // The Remove runs through ID_DELETE: one box, the entry gone, and one undo item.
    m_ctrl.OnCommand(Ctrl::ID_DELETE, 0);
    EXPECT_EQ(ui_test::Messages().GetIds(), std::vector<unsigned int>{579});
    EXPECT_TRUE(Children(path).empty());
    EXPECT_EQ(m_session->pGetUndoMgr()->nGetStackSize(), 1u);
}

struct DeleteCase
{
    const char* name;
    bool folder; // the limit folder, else its limit line
    bool byKey;  // the Delete key, else the menu command
    int answer;  // of the box
    unsigned int id;
    unsigned int type;
    const char* caption;
    bool deleted;
    size_t undoItems;
};

TEST_F(TreeNodeCtrlCommandsTest, DeleteAsksThenUndoesALeafOrDeletesAFolderForGood)
{
    // A leaf's box has Cancel as its default button; the folder's box has no default-button flag.
    const unsigned int leafBox = MB_OKCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2;
    const unsigned int folderBox = MB_OKCANCEL | MB_ICONQUESTION;
    // A deleted leaf leaves one undo item; a deleted folder leaves none, so it is gone for good; a
    // cancelled delete changes nothing.
    const DeleteCase cases[] = {
        {"leaf, OK", false, false, IDOK, 579, leafBox, "Z3107K", true, 1},
        {"leaf by key, OK", false, true, IDOK, 579, leafBox, "Z3107K", true, 1},
        {"leaf, Cancel", false, false, IDCANCEL, 579, leafBox, "Z3107K", false, 0},
        {"folder, OK", true, false, IDOK, 4807, folderBox, "Delete", true, 0},
        {"folder, Cancel", true, false, IDCANCEL, 4807, folderBox, "Delete", false, 0},
    };
    for (const DeleteCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        ui_test::ResetMessages();
        CTreeNode* victim = c.folder ? m_folder : m_line;
        Select(victim);
        ui_test::Messages().AnswerBox(c.answer);
        if (c.byKey)
        {
            // A key release, not a press, is sent: the Delete key acts on release.
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_Delete, Qt::NoModifier);
            QApplication::sendEvent(&m_ctrl, &release);
        }
        else
            m_ctrl.OnCommand(Ctrl::ID_DELETE, 0);
        const auto shown = ui_test::Messages().GetShown();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].request.nId, c.id);
        EXPECT_EQ(shown[0].request.sText, LexLoadString(c.id));
        EXPECT_EQ(shown[0].request.nType, c.type);
        EXPECT_EQ(shown[0].request.sCaption.str(), c.caption);
        const char* path = c.folder ? "Limit Lines^Untitled Folder"
                                    : "Limit Lines^Untitled Folder^Untitled Limit Line";
        EXPECT_EQ(Node(path) == nullptr, c.deleted);
        // The tree item goes with the node and comes back with Undo.
        EXPECT_EQ(m_ctrl.hGetItemFromNode(Node(path)) == nullptr, c.deleted);
        CUndoManager& undo = *m_session->pGetUndoMgr();
        ASSERT_EQ(undo.nGetStackSize(), c.undoItems);
        if (c.undoItems)
        {
            EXPECT_EQ(undo.pPeekUndoItem()->lGetClassIndicator(), UNDO_TREE_NODES);
            EXPECT_EQ(undo.pPeekUndoItem()->sGetUndoItemInfo().str(),
                      "System Resources^Limit Lines^Untitled Folder|0");
            // Undo puts the line back into the folder and gives it a tree item again.
            undo.Undo();
            EXPECT_EQ(Children(m_folder), Names{"Untitled Limit Line"});
            EXPECT_NE(m_ctrl.hGetItemFromNode(Node(path)), nullptr);
        }
    }
}

struct HeldCase
{
    const char* name;
    bool undoable; // the held line goes to the undo stack first (and pastes)
    std::function<void(TreeNodeCtrlCommandsTest&)> remove;
};

TEST_F(TreeNodeCtrlCommandsTest, PasteCopiesTheHeldNodeWhileItLivesAndIsGreyedAfter)
{
    // The first three cases first delete the held line to the undo stack and paste it from there,
    // then end its life; the last two end it without the undo stack.
    const HeldCase cases[] = {
        {"its undo item undone", true, [](auto& t) { t.m_session->pGetUndoMgr()->Undo(); }},
        {"its undo item dropped at capacity", true,
         [](auto& t)
         {
             CUndoManager& undo = *t.m_session->pGetUndoMgr();
             // With capacity 1, pushing another item drops the held line's item.
             undo.SetStackCapacity(1);
             undo.Push(UNDO_TREE_NODES, CUndoManager::sMakeTreeNodesInfo("Limit Lines", 0),
                       std::vector<CPersists*>{new CTreeNode()});
         }},
        {"the test closed", true, [](auto& t) { t.CloseTest(); }},
        {"its folder deleted for good", false,
         [](auto& t)
         {
             ui_test::Messages().AnswerBox(IDOK);
             t.Run(t.m_folder, Ctrl::ID_DELETE);
             // The folder and its line are deleted, so m_folder must not be used again.
             t.m_folder = nullptr;
         }},
        {"deleted in another window", false,
         [](auto& t)
         {
             // The line is removed and deleted behind the control's back, as another window would.
             t.m_folder->RemoveSubNode(t.m_line);
             delete t.m_line;
         }},
    };
    for (const HeldCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        auto* other = new CFolder();
        other->SetName("Other");
        other->SetFlags(CTreeNode::CAP_PASTE);
        Node("Limit Lines")->AddSubNode(other);
        // Other accepts Paste, but nothing is held yet, so Paste is greyed.
        EXPECT_FALSE(bPasteOffered(other));
        Run(m_line, Ctrl::ID_COPY);
        EXPECT_TRUE(bPasteOffered(other));
        if (c.undoable)
        {
            ui_test::Messages().AnswerBox(IDOK);
            Run(m_line, Ctrl::ID_DELETE);
            ASSERT_EQ(m_session->pGetUndoMgr()->nGetStackSize(), 1u);
            // The held line, now only on the undo stack, can still be pasted.
            EXPECT_TRUE(bPasteOffered(other));
            Run(other, Ctrl::ID_PASTE);
            EXPECT_EQ(Children(other), Names{"Untitled Limit Line"});
        }
        c.remove(*this);
        // However the held node's life ended, the control no longer holds it, Paste is greyed, and
        // a Paste run anyway adds nothing.
        EXPECT_EQ(m_ctrl.pGetHeldNode(), nullptr);
        EXPECT_FALSE(bPasteOffered(other));
        const size_t before = Children(other).size();
        Run(other, Ctrl::ID_PASTE);
        EXPECT_EQ(Children(other).size(), before);
    }
}

TEST_F(TreeNodeCtrlCommandsTest, NewMakesAWritableUntitledNodeFromThePrototype)
{
    auto* line = dynamic_cast<CLimitLine*>(m_line);
    ASSERT_NE(line, nullptr);
    EXPECT_FALSE(line->bIsReadOnly());
    EXPECT_FALSE(line->bIsDefaultProto());
    EXPECT_NE(m_ctrl.hGetItemFromNode(line), nullptr);
    // A second one gets a name of its own.
    Run(m_folder, Ctrl::ID_NEW_FIRST);
    EXPECT_EQ(Children(m_folder).size(), 2u);
    // An index without a prototype does nothing.
    Run(m_folder, Ctrl::ID_NEW_FIRST + 5);
    EXPECT_EQ(Children(m_folder).size(), 2u);
}

TEST_F(TreeNodeCtrlCommandsTest, ReplaceTakesTheSiblingsPlaceAndRenamesSignalPathEntries)
{
    CTreeNode* p1 = NewDevice("Equipment^PreAmps", "P1");
    NewDevice("Equipment^PreAmps", "P2");
    CTreeNode* p3 = NewDevice("Equipment^PreAmps", "P3");
    auto* path = new CSignalPath();
    path->SetName("Path");
    Node("Signal Paths")->AddSubNode(path);
    auto* link = new CProxyNode();
    // The signal path links to P1, so replacing P1 must rename the link.
    link->SetResourceNode(p1, p1->sGetPathFromRoot());
    path->AddSubNode(link);
    // A tree-node pair with the library as its first tree is installed in the application for this
    // test and removed at its end, before the local pair is destroyed.
    CTreeNodePair pair(true);
    pair.SetFirst(m_library.get());
    m_app.m_pTreeNodePair = &pair;
    m_ctrl.Display(m_library.get(), 1);
    Run(p3, Ctrl::ID_COPY);
    // P1's number, which the replacing copy must take over.
    const int number = p1->nGetNumber();

    // Replace entry 2 is P3, P3 being third among the siblings; the held copy of P3 is cleared by
    // the replace.
    Run(p1, Ctrl::ID_REPLACE_FIRST + 2);
    EXPECT_EQ(m_ctrl.pGetHeldNode(), nullptr);
    const Names names = Children(Node("Equipment^PreAmps"));
    ASSERT_EQ(names.size(), 3u);
    CTreeNode* copy = Node("Equipment^PreAmps")->pGetSubNode("P3", 0, 0);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->nGetNumber(), number);
    EXPECT_EQ(link->sGetName().str(), "P3");
    m_app.m_pTreeNodePair = nullptr;
    pair.SetFirst(nullptr);
}

TEST_F(TreeNodeCtrlCommandsTest, MovesExchangeNodesAndItemsKeepingTheSelection)
{
    auto* second = new CFolder();
    second->SetName("Second");
    Node("Limit Lines")->AddSubNode(second);
    m_ctrl.Display(m_library.get(), 1);
    QTreeWidgetItem* limitLines = m_ctrl.hGetItemFromNode(Node("Limit Lines"));
    // The second move down is refused by the parent: it is the last already.
    for (UINT id : {Ctrl::ID_MOVE_DOWN, Ctrl::ID_MOVE_DOWN})
        Run(m_folder, id);
    EXPECT_EQ(Children(Node("Limit Lines")), (Names{"Second", "Untitled Folder"}));
    // The tree items are exchanged with the nodes, and the selection follows the moved folder.
    EXPECT_EQ(m_ctrl.pGetNodeFromItem(limitLines->child(1)), m_folder);
    EXPECT_EQ(m_ctrl.pGetSelectedNode(), m_folder);
    Run(m_folder, Ctrl::ID_MOVE_UP);
    EXPECT_EQ(Children(Node("Limit Lines")), (Names{"Untitled Folder", "Second"}));
}

TEST_F(TreeNodeCtrlCommandsTest, ModelFailuresAreReportedAndLeaveTheTreeAsItWas)
{
    auto* failing = new CFailingFolder();
    Node("Signal Paths")->AddSubNode(failing);
    m_ctrl.Display(m_library.get(), 1);
    NODEPOS pos;
    CTreeNode* uncopyable = failing->pGetFirstSubNode(pos);
    const struct
    {
        UINT id;
        unsigned int message;
    } cases[] = {{Ctrl::ID_MOVE_UP, 4825}, {Ctrl::ID_DUPLICATE, 4808}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.id);
        ui_test::ResetMessages();
        Run(uncopyable, c.id);
        EXPECT_EQ(ui_test::Messages().GetIds(), std::vector<unsigned int>{c.message});
        EXPECT_EQ(Children(failing), Names{"Uncopyable"});
    }
}

TEST_F(TreeNodeCtrlCommandsTest, TheOwnerIsAskedFirstAndEnableAllAsksNoOwner)
{
    // The owner handles Delete and its own 13: neither reaches the control, so no box is shown and
    // the line stays.
    m_owner.handled = {Ctrl::ID_DELETE, 13};
    m_owner.commands.clear();
    for (UINT id : {13u, static_cast<UINT>(Ctrl::ID_DELETE)})
        Run(m_line, id);
    EXPECT_EQ(m_owner.commands, (std::vector<UINT>{13, Ctrl::ID_DELETE}));
    EXPECT_TRUE(ui_test::Messages().GetShown().empty());
    EXPECT_NE(Node("Limit Lines^Untitled Folder^Untitled Limit Line"), nullptr);

    m_owner.messages.clear();
    m_folder->Enable(false);
    m_line->Enable(false);
    // Enable All on the line enables its folder as well; Disable All on the folder disables the
    // line too.
    Run(m_line, Ctrl::ID_ENABLE_ALL);
    EXPECT_TRUE(m_folder->bIsEnabled());
    EXPECT_TRUE(m_line->bIsEnabled());
    Run(m_folder, Ctrl::ID_DISABLE_ALL);
    EXPECT_FALSE(m_folder->bIsEnabled());
    EXPECT_FALSE(m_line->bIsEnabled());
    // Neither command asks the owner about the change.
    EXPECT_EQ(m_owner.nCount(WM_TREENODE_ENABLE_CHANGING), 0u);
    // A command of a control goes to the window's default handling.
    EXPECT_FALSE(m_ctrl.OnCommand(Ctrl::ID_DELETE, 1));
}

TEST_F(TreeNodeCtrlCommandsTest, TheMenuOpensAsAPopupWhoseActionsCarryTheIds)
{
    m_ctrl.show();
    // Events are processed so the shown tree is laid out before an item's rectangle is taken.
    QApplication::processEvents();
    QTreeWidgetItem* item = m_ctrl.hGetItemFromNode(m_line);
    m_ctrl.scrollToItem(item);
    const QPoint at = m_ctrl.visualItemRect(item).center();
    std::vector<UINT> ids;
    // The timer fires inside the popup's own event loop, once the popup is active; Return on the
    // Copy action chooses it and ends the popup.
    QTimer::singleShot(0,
                       [&]
                       {
                           auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                           ASSERT_NE(popup, nullptr);
                           ui_test::SavePng(*popup, "TreeNodeCtrlMenu");
                           for (QAction* action : popup->actions())
                               if (!action->isSeparator())
                               {
                                   // Each action carries its command id in its data; separators
                                   // carry none.
                                   ids.push_back(action->data().toUInt());
                                   if (action->data().toUInt() == Ctrl::ID_COPY)
                                       popup->setActiveAction(action);
                               }
                           QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
                           QApplication::sendEvent(popup, &enter);
                       });
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, m_ctrl.viewport()->mapToGlobal(at));
    // The context-menu event at the line's centre selects the line before the menu opens.
    QApplication::sendEvent(m_ctrl.viewport(), &event);
    EXPECT_EQ(m_ctrl.pGetSelectedNode(), m_line);
    // The leaf's entries Delete, Copy, Duplicate, Rename, Move Up, Move Down and Own, without the
    // separators.
    EXPECT_EQ(ids, (std::vector<UINT>{2, 9, 3, 4, 5, 6, 13}));
    // Choosing Copy in the popup made the line the held node.
    EXPECT_EQ(m_ctrl.pGetHeldNode(), m_line);
}
} // namespace
