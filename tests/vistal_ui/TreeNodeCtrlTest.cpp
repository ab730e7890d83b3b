// The tree-node control over the default resource library: where added items
// go, what removing selects, enabling and disabling through the state
// picture, renaming through the label editor, showing a tree and its
// expanded marks, and a node added by a worker while the user interface runs.

#include "vistal/ui/setup/TreeNodeCtrl.h"

#include "devices/MeasurementResources.h"
#include "lexicon/Lexicon.h"
#include "support/Folder.h"
#include "testsupport/FakeApplication.h"
#include "testsupport/QtTestSupport.h"
#include "testsupport/TempDatabase.h"
#include "toolwell/UserMessages.h"
#include "toolwell/ui/QtMessagePump.h"
#include "vistal/DefaultTrees.h"
#include "vistal/ui/setup/TreeNodeCtrlOwner.h"
#include "widgery/ui/QtText.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>

#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

namespace
{
using Names = std::vector<std::string>;

// A folder numbered within its parent (type 351 labels it "<type text> <n> -
// <name>") that shows its enabled state; its Enable can be set to fail.
class CNumberedNode : public CFolder
{
public:
    // A number of 0 leaves the folder's own type, so the node shows no number; Numbered relies on
    // this for the container "Box" and for every unnumbered child.
    CNumberedNode(const char* name, int number)
    {
        SetName(name);
        m_nNumber = number;
        if (number > 0)
            SetType(351);
    }
    void SetNumber(int number) override { m_nNumber = number; }
    int nGetNumber() const override { return m_nNumber; }
    bool bShowEnabledState() const override { return true; }
    // The throw comes before the base call, so a failing node keeps its old state; the enable
    // cases use this to stop the control's chain of changes partway.
    void Enable(bool enable) override
    {
        if (m_bFailEnable)
            throw std::runtime_error("locked");
        CFolder::Enable(enable);
    }
    // The enable cases arm this only after setting the start state, so the setup's own Enable
    // calls never throw.
    bool m_bFailEnable = false;

private:
    int m_nNumber = 0;
};

// Records what the control tells it and answers as the test sets.
class CRecordingOwner : public ITreeNodeCtrlOwner
{
public:
    // Every message is logged with its thread. For the get-enable and get-valid queries the answer
    // is written through wParam only when the test has put the node in the map; otherwise the
    // control's own value stays. The return value comes from answers, or 0 if none is set.
    LRESULT OnTreeNodeMessage(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        messages.push_back(message);
        threads.push_back(std::this_thread::get_id());
        auto* node = reinterpret_cast<CTreeNode*>(lParam);
        if (message == WM_TREENODE_GET_ENABLE && enabled.count(node))
            *reinterpret_cast<bool*>(wParam) = enabled[node];
        if (message == WM_TREENODE_GET_VALID && valid.count(node))
            *reinterpret_cast<bool*>(wParam) = valid[node];
        const auto answer = answers.find(message);
        return answer != answers.end() ? answer->second : 0;
    }
    void OnTreeNodeSelChanged(CTreeNode* node) override { selections.push_back(node); }
    void OnTreeNodeLabelEdited(CTreeNode* node) override { edited.push_back(node); }
    void OnTreeNodeClick(CTreeNode* node) override { Clicked('L', node); }
    void OnTreeNodeRightClick(CTreeNode* node) override { Clicked('R', node); }

    // A click as the owner hears it: the button, the node, the node then
    // selected and whether the node was then enabled.
    using Click = std::tuple<char, CTreeNode*, CTreeNode*, bool>;
    // The selection is read at the moment the owner hears the click. This lets the click test tell
    // whether the control changed the selection before passing the click on. With no ctrl set, the
    // selected node is recorded as null.
    void Clicked(char button, CTreeNode* node)
    {
        clicks.emplace_back(button, node, ctrl ? ctrl->pGetSelectedNode() : nullptr,
                            node && node->bIsEnabled());
    }

    size_t nCount(UINT message) const
    {
        return std::count(messages.begin(), messages.end(), message);
    }

    // Runs in step with threads, one entry per message; tests clear it after Display, so the
    // counts cover only the step under test.
    std::vector<UINT> messages;
    // The worker test checks each entry against the main thread.
    std::vector<std::thread::id> threads;
    std::map<UINT, LRESULT> answers;
    std::map<CTreeNode*, bool> enabled, valid;
    std::vector<CTreeNode*> selections, edited;
    std::vector<Click> clicks;
    // Stays null unless a test sets it; only the click test does.
    const CTreeNodeCtrl* ctrl = nullptr;
};

class TreeNodeCtrlTest : public ::testing::Test
{
protected:
    // The language comes first so the rename test can compare English message texts. The owner is
    // set before any Display, so no message escapes the record.
    void SetUp() override
    {
        ASSERT_TRUE(LexSetLanguage("ENU"));
        m_library.reset(pCreateDefaultSystemResources());
        m_ctrl.SetOwner(&m_owner);
        m_ctrl.resize(320, 480);
    }

    // Paths use '^' between folder names, as in "Equipment^Cables".
    CTreeNode* Node(const char* path) { return m_library->pGetNodeFromPath(path, 0, 0); }
    CFolder* Folder(const char* path) { return dynamic_cast<CFolder*>(Node(path)); }
    // Gives null for a node that has no item; Children then returns an empty list.
    QTreeWidgetItem* Item(CTreeNode* node) { return m_ctrl.hGetItemFromNode(node); }

    // A folder under parent holding nodes of these numbers (0: unnumbered),
    // named "n<number>" or "u<index>".
    CFolder* Numbered(CFolder* parent, const std::vector<int>& numbers)
    {
        // Callers that remove the box from its parent delete it themselves, which keeps the
        // library the same from case to case.
        auto* folder = new CNumberedNode("Box", 0);
        parent->AddSubNode(folder);
        for (size_t i = 0; i < numbers.size(); ++i)
        {
            // For example, {1, 2, 5} gives n1, n2, n5, and {0} gives u0. The index makes the names
            // of unnumbered nodes differ.
            std::string name =
                numbers[i] ? "n" + std::to_string(numbers[i]) : "u" + std::to_string(i);
            folder->AddSubNode(new CNumberedNode(name.c_str(), numbers[i]));
        }
        return folder;
    }

    // The names of the nodes of the item's children, in item order.
    Names Children(CTreeNode* node)
    {
        // Walks the items rather than the model, so the result shows where the control placed each
        // node. That order can differ from the model's.
        Names names;
        QTreeWidgetItem* item = Item(node);
        for (int i = 0; item && i < item->childCount(); ++i)
            names.push_back(m_ctrl.pGetNodeFromItem(item->child(i))->sGetName().str());
        return names;
    }

    // Walks the model's sub-nodes and returns null past the end; for example, index 2 of {1, 2, 5}
    // is n5.
    CTreeNode* Child(CFolder* folder, int index)
    {
        NODEPOS pos;
        CTreeNode* node = folder->pGetFirstSubNode(pos);
        while (node && index-- > 0)
            node = folder->pGetNextSubNode(pos);
        return node;
    }

    void Key(QWidget* target, QEvent::Type type, int key, Qt::KeyboardModifiers modifiers = {})
    {
        QKeyEvent event(type, key, modifiers);
        // sendEvent delivers at once, so the control has handled the key when Key returns.
        QApplication::sendEvent(target, &event);
    }

    // Members are destroyed in reverse order, so the control goes first, before the owner, the
    // library and the application it uses.
    CFakeApplication m_app;
    std::unique_ptr<CMeasurementResources> m_library;
    CRecordingOwner m_owner;
    CTreeNodeCtrl m_ctrl;
};

struct AddCase
{
    const char* name;
    int number;      // of the added node; 0: unnumbered
    // The model's order; the control may place a numbered node elsewhere.
    int beforeIndex; // the model inserts it before this sub-node; -1: last
    Names expected;
};

TEST_F(TreeNodeCtrlTest, AddedNodesTakeTheirPlaceAndTheOwnerHearsOnce)
{
    // "numbered 3" is appended last in the model yet lands between n2 and n5, so numbered items
    // are placed by number. The unnumbered node with beforeIndex 2 sits before n5 in the model and
    // shows after n2.
    const AddCase cases[] = {
        {"numbered 3 between 2 and 5", 3, -1, {"n1", "n2", "new", "n5"}},
        {"numbered 7 last", 7, -1, {"n1", "n2", "n5", "new"}},
        {"unnumbered after its model predecessor", 0, 2, {"n1", "n2", "new", "n5"}},
        {"unnumbered first", 0, 0, {"new", "n1", "n2", "n5"}},
        {"unnumbered last", 0, -1, {"n1", "n2", "n5", "new"}},
    };
    for (const AddCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case builds a fresh box and redisplays, and messages are cleared after Display, so
        // only the add itself is counted.
        CFolder* box = Numbered(Folder("Signal Paths"), {1, 2, 5});
        m_ctrl.Display(m_library.get(), 1);
        m_owner.messages.clear();
        CTreeNode* before = c.beforeIndex >= 0 ? Child(box, c.beforeIndex) : nullptr;
        box->AddSubNode(new CNumberedNode("new", c.number), before);
        EXPECT_EQ(Children(box), c.expected);
        EXPECT_EQ(m_owner.nCount(WM_TREENODE_ADDED), 1u);
        // Adding a node opens its folder's item.
        EXPECT_TRUE(Item(box)->isExpanded());
        Folder("Signal Paths")->RemoveSubNode(box);
        delete box;
    }
}

struct RemoveCase
{
    const char* name;
    int children;
    int removed;      // index of the selected child removed
    const char* next; // the node selected afterwards; null: the parent
};

TEST_F(TreeNodeCtrlTest, RemovingTheSelectedItemSelectsSiblingOrParent)
{
    // With n1..n3, removing index 1 (n2) selects n3, and removing index 2 selects n2. Removing the
    // only child selects "Box".
    const RemoveCase cases[] = {
        {"next sibling", 3, 1, "n3"},
        {"previous sibling when last", 3, 2, "n2"},
        {"parent of an only child", 1, 0, nullptr},
    };
    for (const RemoveCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<int> numbers;
        for (int i = 1; i <= c.children; ++i)
            numbers.push_back(i);
        CFolder* box = Numbered(Folder("Signal Paths"), numbers);
        m_ctrl.Display(m_library.get(), 1);
        CTreeNode* removed = Child(box, c.removed);
        // The node is selected before messages are cleared, so the count below covers only the
        // removal.
        m_ctrl.SelectNode(removed, false, false, false);
        m_owner.messages.clear();
        box->RemoveSubNode(removed);
        delete removed;
        CTreeNode* selected = m_ctrl.pGetSelectedNode();
        ASSERT_NE(selected, nullptr);
        EXPECT_EQ(selected->sGetName().str(), c.next ? c.next : "Box");
        // Once its last child is gone, the box shows no expand indicator; with children left it
        // keeps one.
        EXPECT_EQ(Item(box)->childIndicatorPolicy(), c.children == 1
                                                         ? QTreeWidgetItem::DontShowIndicator
                                                         : QTreeWidgetItem::ShowIndicator);
        EXPECT_EQ(m_owner.nCount(WM_TREENODE_DELETED), 1u);
        Folder("Signal Paths")->RemoveSubNode(box);
        delete box;
    }
}

// Only the first SelectNode reaches the owner. The model move, MoveNodeUp, ReplaceNode and a
// redisplay add no selection reports. After bMoveSubNodeUp the model order is n2, n1, so
// Child(box, 0) is then n2, and the items must end as n2, n1.
TEST_F(TreeNodeCtrlTest, OwnSelectionChangesStayAtTheControl)
{
    CFolder* box = Numbered(Folder("Signal Paths"), {1, 2});
    m_ctrl.Display(m_library.get(), 1);
    m_ctrl.SelectNode(Child(box, 1), false, false, false);
    ASSERT_EQ(m_owner.selections, std::vector<CTreeNode*>{Child(box, 1)});
    box->bMoveSubNodeUp(Child(box, 1));
    m_ctrl.MoveNodeUp(Child(box, 0));
    m_ctrl.ReplaceNode(Child(box, 0), Child(box, 0));
    m_ctrl.Display(m_library.get(), 1);
    EXPECT_EQ(m_owner.selections.size(), 1u);
    EXPECT_EQ(Children(box), (Names{"n2", "n1"}));
}

// A subtree A > B > C, all disabled unless told, shown and visible.
class EnableTest : public TreeNodeCtrlTest
{
protected:
    // Numbered with {0} makes m_a "Box" holding one unnumbered node "u0", which becomes m_b.
    // Disabling happens before Display, so the items start with the disabled picture.
    void SetUp() override
    {
        TreeNodeCtrlTest::SetUp();
        m_a = Numbered(Folder("Signal Paths"), {0});
        m_b = dynamic_cast<CFolder*>(Child(m_a, 0));
        m_c = new CNumberedNode("c", 0);
        m_b->AddSubNode(m_c);
        // The casts give the initializer list a single element type.
        for (CTreeNode* node : {(CTreeNode*)m_a, (CTreeNode*)m_b, m_c})
            node->Enable(false);
        m_ctrl.Display(m_library.get(), 1);
        m_ctrl.ExpandNode(m_a, true);
        m_ctrl.show();
    }

    // One letter per node in A, B, C order; for example, only A enabled gives "Edd".
    std::string States()
    {
        std::string s;
        for (CTreeNode* node : {(CTreeNode*)m_a, (CTreeNode*)m_b, m_c})
            s += node->bIsEnabled() ? "E" : "d";
        return s;
    }

    // Space on the selected item, as the user releases it.
    void Space(CTreeNode* node)
    {
        m_ctrl.SelectNode(node, false, false, false);
        // The release goes to the control itself, not its viewport.
        Key(&m_ctrl, QEvent::KeyRelease, Qt::Key_Space);
    }

    CFolder* m_a = nullptr;
    CFolder* m_b = nullptr;
    CTreeNode* m_c = nullptr;
};

struct EnableCase
{
    const char* name;
    const char* before; // A, B, C: E enabled, d disabled
    int toggled;        // 0 A, 1 B, 2 C
    LRESULT answer;     // to WM_TREENODE_ENABLE_CHANGING
    int failing;        // the node whose Enable throws; -1: none
    const char* after;
};

TEST_F(EnableTest, SpaceTogglesUnlessTheOwnerRefuses)
{
    // Toggling C in "ddd" enables its ancestors as well, giving "EEE". With B failing the result
    // is "Edd": A changes first, B throws, and C is never reached. Disabling A in "EEE" with B
    // failing gives "dEE". An answer of 1 to the changing message leaves everything as it was.
    const EnableCase cases[] = {
        {"enabling enables the ancestors", "ddd", 2, 0, -1, "EEE"},
        {"disabling changes the subtree only", "EEE", 1, 0, -1, "Edd"},
        {"enabling takes the subtree along", "ddd", 1, 0, -1, "EEE"},
        {"refused enable", "ddd", 2, 1, -1, "ddd"},
        {"refused disable", "EEE", 0, 1, -1, "EEE"},
        {"a failing ancestor ends the steps", "ddd", 2, 0, 1, "Edd"},
        {"a failing sub-node ends the steps", "EEE", 0, 0, 1, "dEE"},
    };
    for (const EnableCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        CTreeNode* nodes[] = {m_a, m_b, m_c};
        for (int i = 0; i < 3; ++i)
        {
            auto* node = dynamic_cast<CNumberedNode*>(nodes[i]);
            // The failure flag is cleared before the start state is set, then armed only on the
            // chosen node.
            node->m_bFailEnable = false;
            node->Enable(c.before[i] == 'E');
            node->m_bFailEnable = i == c.failing;
        }
        m_owner.answers[WM_TREENODE_ENABLE_CHANGING] = c.answer;
        m_owner.messages.clear();
        Space(nodes[c.toggled]);
        EXPECT_EQ(States(), c.after);
        // The owner is asked once per toggle, even when three nodes change.
        EXPECT_EQ(m_owner.nCount(WM_TREENODE_ENABLE_CHANGING), 1u);
        // The items' state pictures must match the model even after a throw part way.
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(Item(nodes[i])->data(0, CTreeNodeCtrl::STATE_ROLE).toInt(),
                      c.after[i] == 'E' ? CTreeNodeCtrl::STATE_ENABLED
                                        : CTreeNodeCtrl::STATE_DISABLED);
        // Every wait cursor raised during the toggle is taken down again, including on the
        // throwing path.
        EXPECT_EQ(ui_test::Messages().nWaitCursorDepth(), 0);
    }
}

TEST_F(EnableTest, AClickOnTheStatePictureTogglesAndKeepsTheSelection)
{
    m_ctrl.SelectNode(m_a, false, false, false);
    // An invalid rectangle would mean C shows no state picture, and the press below would miss it.
    const QRect state = m_ctrl.GetStatePictureRect(Item(m_c));
    ASSERT_TRUE(state.isValid());
    QMouseEvent press(QEvent::MouseButtonPress, state.center(),
                      m_ctrl.viewport()->mapToGlobal(state.center()), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(m_ctrl.viewport(), &press);
    // Pressing C's picture enables C and, through its ancestors, all three nodes.
    EXPECT_EQ(States(), "EEE");
    EXPECT_EQ(m_ctrl.pGetSelectedNode(), m_a);
}

TEST_F(EnableTest, ClicksGoOnToTheOwnerAfterTheControlsOwnHandling)
{
    m_owner.ctrl = &m_ctrl;
    m_ctrl.ShowRightButtonMenu(false);
    m_ctrl.SelectNode(m_a, false, false, false);
    const QPoint state = m_ctrl.GetStatePictureRect(Item(m_c)).center();
    const QPoint labelB = m_ctrl.visualItemRect(Item(m_b)).center();
    const QPoint labelC = m_ctrl.visualItemRect(Item(m_c)).center();
    // A point near the viewport's bottom, under the last item. The assertion ensures that presses
    // there hit no item, so the owner hears a null node.
    const QPoint below(labelB.x(), m_ctrl.viewport()->height() - 2);
    ASSERT_EQ(m_ctrl.itemAt(below), nullptr);
    const auto press = [this](QPoint at, Qt::MouseButton button)
    {
        QMouseEvent event(QEvent::MouseButtonPress, at, m_ctrl.viewport()->mapToGlobal(at), button,
                          button, Qt::NoModifier);
        QApplication::sendEvent(m_ctrl.viewport(), &event);
    };
    const auto rightClick = [this](QPoint at)
    {
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, m_ctrl.viewport()->mapToGlobal(at));
        QApplication::sendEvent(m_ctrl.viewport(), &event);
    };

    press(state, Qt::LeftButton);  // toggles c (with its ancestors), keeps a selected
    press(labelB, Qt::LeftButton); // selects b
    press(below, Qt::LeftButton);
    press(labelC, Qt::RightButton); // a button press is no right click
    rightClick(labelC);             // selects c
    rightClick(below);
    // The menu key opens no menu here and is no click.
    QContextMenuEvent key(QContextMenuEvent::Keyboard, labelB,
                          m_ctrl.viewport()->mapToGlobal(labelB));
    QApplication::sendEvent(m_ctrl.viewport(), &key);

    using Click = CRecordingOwner::Click;
    // The picture press reports c with a still selected, and c is by then enabled. The label press
    // on b selects b before the owner hears it. The press below reports null and keeps b. The
    // right-button press adds nothing. The context menu on c selects c first, then the one below
    // reports null. The keyboard menu event adds nothing.
    EXPECT_EQ(m_owner.clicks, (std::vector<Click>{{'L', m_c, m_a, true},
                                                  {'L', m_b, m_b, true},
                                                  {'L', nullptr, m_b, false},
                                                  {'R', m_c, m_c, true},
                                                  {'R', nullptr, m_c, false}}));
}

struct RenameCase
{
    const char* name;
    const char* text;
    LRESULT answer;   // to WM_TREENODE_NAME_CHANGING
    unsigned int box; // 0: none
    unsigned int icon;
    const char* finalName;
};

TEST_F(TreeNodeCtrlTest, RenamingThroughTheLabelEditor)
{
    // An empty name and a sibling's name each show a box and keep n3. An owner answer of 1 refuses
    // silently. An unchanged name tells the owner nothing. A new name renames the node and tells
    // the owner once.
    const RenameCase cases[] = {
        {"empty", "", 0, 4805, MB_ICONSTOP, "n3"},
        {"a sibling's name", "n4", 0, 4806, MB_ICONINFORMATION, "n3"},
        {"refused by the owner", "Fresh", 1, 0, 0, "n3"},
        {"unchanged", "n3", 0, 0, 0, "n3"},
        {"new name", "Fresh", 0, 0, 0, "Fresh"},
    };
    // Expected texts for each box id; they hold because SetUp chose the language.
    const std::map<unsigned int, const char*> texts = {
        {4805, "Please enter a name."}, {4806, "There is already an item with the same name."}};
    CFolder* paths = Folder("Signal Paths");
    for (const RenameCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case adds new n3 and n4 nodes; the library is rebuilt at the end so that names from
        // one case never clash with the next.
        auto* node = new CNumberedNode("n3", 3);
        paths->AddSubNode(node);
        paths->AddSubNode(new CNumberedNode("n4", 4));
        m_ctrl.Display(m_library.get(), 1);
        m_ctrl.show();
        m_owner.answers[WM_TREENODE_NAME_CHANGING] = c.answer;
        m_owner.edited.clear();
        // Kept to check whether the item's text changed after the edit.
        const QString label = Item(node)->text(0);
        m_ctrl.editItem(Item(node));
        auto* editor = m_ctrl.viewport()->findChild<QLineEdit*>();
        ASSERT_NE(editor, nullptr);
        // The editor starts from the bare name, not the label with its number.
        EXPECT_EQ(editor->text(), "n3");
        // Keys the window's shortcuts would take reach the editor; F5 stays a shortcut.
        for (auto [key, modifiers, taken] : {std::tuple{Qt::Key_Delete, Qt::NoModifier, true},
                                             std::tuple{Qt::Key_Return, Qt::NoModifier, true},
                                             std::tuple{Qt::Key_Escape, Qt::NoModifier, true},
                                             std::tuple{Qt::Key_S, Qt::ControlModifier, true},
                                             std::tuple{Qt::Key_F5, Qt::NoModifier, false}})
        {
            QKeyEvent shortcut(QEvent::ShortcutOverride, key, modifiers);
            // Starting from ignored, an accepted event means the editor claimed the key ahead of
            // the window's shortcuts.
            shortcut.ignore();
            QApplication::sendEvent(editor, &shortcut);
            EXPECT_EQ(shortcut.isAccepted(), taken) << key;
        }
        editor->setText(c.text);
        Key(editor, QEvent::KeyPress, Qt::Key_Return);
        QApplication::processEvents(); // the editor commits on the next turn
        // The closed editor is deleted now, so the next case's findChild cannot return it.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        const auto shown = ui_test::Messages().GetShown();
        if (c.box)
        {
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_EQ(shown[0].request.nId, c.box);
            EXPECT_EQ(shown[0].request.sText, texts.at(c.box));
            EXPECT_EQ(shown[0].request.nType & MB_ICONMASK, c.icon);
            EXPECT_EQ(shown[0].request.sCaption, "Z3107K");
        }
        else
            EXPECT_TRUE(shown.empty());
        EXPECT_EQ(node->sGetName(), c.finalName);
        // After any outcome, the item shows the model's name with its number.
        EXPECT_EQ(FromQString(Item(node)->text(0)), node->sGetNameAndNumber());
        // The item text changes exactly when the name did.
        EXPECT_EQ(Item(node)->text(0) == label, std::string(c.finalName) == "n3");
        EXPECT_EQ(m_owner.edited.size(), std::string(c.finalName) == "n3" ? 0u : 1u);
        ui_test::ResetMessages();
        // The display is cleared before the library is replaced, so the control no longer points
        // into the deleted one; paths is then fetched again from the new library.
        m_ctrl.Display(nullptr, 0);
        m_library.reset(pCreateDefaultSystemResources());
        paths = Folder("Signal Paths");
    }
}

TEST_F(TreeNodeCtrlTest, OnlyItemsUnderARenamingFolderAreEdited)
{
    m_ctrl.Display(m_library.get(), 1);
    m_ctrl.show();
    // An item under Equipment opens no editor when editItem is called.
    m_ctrl.editItem(Item(Folder("Equipment^Receivers")));
    EXPECT_EQ(m_ctrl.viewport()->findChild<QLineEdit*>(), nullptr);
}

// With a second argument of 0, the library's four folders are top-level items and paths omit the
// root, as in "Equipment^Cables". With 1 (see the next test), paths start at "System Resources". A
// null tree clears every item.
TEST_F(TreeNodeCtrlTest, DisplayShowsTheRootAloneWithoutSubNodes)
{
    CFolder empty;
    empty.SetName("Empty");
    m_ctrl.Display(&empty, 0);
    ASSERT_EQ(m_ctrl.topLevelItemCount(), 1);
    EXPECT_EQ(m_ctrl.pGetNodeFromItem(m_ctrl.topLevelItem(0)), &empty);
    m_ctrl.Display(m_library.get(), 0);
    EXPECT_EQ(m_ctrl.topLevelItemCount(), 4); // the library's folders
    EXPECT_EQ(m_ctrl.sGetNodePath(Node("Equipment^Cables")), "Equipment^Cables");
    m_ctrl.Display(nullptr, 0);
    EXPECT_EQ(m_ctrl.topLevelItemCount(), 0);
    EXPECT_EQ(m_ctrl.pGetTree(), nullptr);
}

TEST_F(TreeNodeCtrlTest, ExpandedMarksSurviveASwitch)
{
    m_ctrl.Display(m_library.get(), 1);
    // Expanding Receivers also opens Equipment, and both marks come back after showing another
    // tree.
    m_ctrl.ExpandNode(Node("Equipment^Receivers"), false);
    CFolder other;
    m_ctrl.Display(&other, 1);
    m_ctrl.Display(m_library.get(), 1);
    EXPECT_TRUE(Item(Node("Equipment"))->isExpanded());
    EXPECT_TRUE(Item(Node("Equipment^Receivers"))->isExpanded());
    EXPECT_FALSE(Item(Node("Limit Lines"))->isExpanded());
    EXPECT_EQ(m_ctrl.sGetNodePath(Node("Equipment^Receivers")),
              "System Resources^Equipment^Receivers");
}

TEST_F(TreeNodeCtrlTest, ExpandingAStoredNodeRebuildsItFromTheModel)
{
    // The library is saved to a temporary database first; the display is cleared before the
    // database and file go out of scope.
    TempDatabase file("Resources.rdb");
    CDB db;
    db.Create(file.m_path, true);
    m_library->Save(&db, true, true);
    db.FinishCreate();
    m_ctrl.Display(m_library.get(), 1);
    QTreeWidgetItem* equipment = Item(Node("Equipment"));
    m_ctrl.collapseItem(equipment);
    // takeChild removes only the item; the model keeps the node, and expanding builds all six
    // children from it again.
    delete equipment->takeChild(0); // the items have gone stale
    m_ctrl.expandItem(equipment);
    EXPECT_EQ(Children(Node("Equipment")),
              (Names{"Receivers", "PreAmps", "Transducers", "Cables", "LISNs", "Other Devices"}));
    m_ctrl.Display(nullptr, 0);
}

struct AnswerCase
{
    std::optional<bool> enabled, valid; // what the owner answers; none: the node's own
    int state;
    bool overlay;
};

TEST_F(TreeNodeCtrlTest, OwnerAnswersSetStatePictureAndOverlay)
{
    // An owner's false for enabled gives the disabled picture, and false for valid gives the
    // overlay. No answer leaves the node's own state: enabled, with no overlay.
    const AnswerCase cases[] = {
        {{}, {}, CTreeNodeCtrl::STATE_ENABLED, false},
        {false, {}, CTreeNodeCtrl::STATE_DISABLED, false},
        {{}, false, CTreeNodeCtrl::STATE_ENABLED, true},
        {false, false, CTreeNodeCtrl::STATE_DISABLED, true},
    };
    // An empty box; Display runs again in each case so the control asks the owner anew.
    CTreeNode* node = Numbered(Folder("Signal Paths"), {});
    for (const AnswerCase& c : cases)
    {
        m_owner.enabled.clear();
        m_owner.valid.clear();
        if (c.enabled)
            m_owner.enabled[node] = *c.enabled;
        if (c.valid)
            m_owner.valid[node] = *c.valid;
        m_ctrl.Display(m_library.get(), 1);
        EXPECT_EQ(Item(node)->data(0, CTreeNodeCtrl::STATE_ROLE).toInt(), c.state);
        EXPECT_EQ(Item(node)->data(0, CTreeNodeCtrl::OVERLAY_ROLE).toBool(), c.overlay);
    }
    // A known icon gives an index of 0 or more, while the unknown id 99999 gives -1.
    EXPECT_GE(CTreeNodeCtrl::nFindOrCreateImage(CTreeNodeCtrl::INVALID_ICON), 0);
    EXPECT_FALSE(CTreeNodeCtrl::GetStateImage(CTreeNodeCtrl::STATE_ENABLED).isNull());
    EXPECT_EQ(CTreeNodeCtrl::nFindOrCreateImage(99999), -1);
}

TEST_F(TreeNodeCtrlTest, ModelChangesReachTheItemAndTheOwner)
{
    auto* node = new CNumberedNode("Plain", 0);
    Folder("Signal Paths")->AddSubNode(node);
    m_ctrl.Display(m_library.get(), 1);
    m_ctrl.show();
    m_owner.messages.clear();
    // Changes made on the model reach the item without a redisplay, and each is reported to the
    // owner once.
    node->SetName("Renamed");
    node->SetValid(false);
    EXPECT_EQ(Item(node)->text(0), "Renamed");
    EXPECT_TRUE(Item(node)->data(0, CTreeNodeCtrl::OVERLAY_ROLE).toBool());
    EXPECT_EQ(m_owner.nCount(WM_TREENODE_RENAMED), 1u);
    EXPECT_EQ(m_owner.nCount(WM_TREENODE_MODIFIED), 1u);

    m_ctrl.SelectNode(node, false, false, false); // shown, its folder opened
    const QPoint at = m_ctrl.visualItemRect(Item(node)).center();
    // A double-click event alone, with no press before it, is enough for the owner to hear it.
    QMouseEvent click(QEvent::MouseButtonDblClick, at, m_ctrl.viewport()->mapToGlobal(at),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(m_ctrl.viewport(), &click);
    EXPECT_EQ(m_owner.nCount(WM_TREENODE_DBLCLK), 1u);
}

TEST_F(TreeNodeCtrlTest, ANodeAddedByAWorkerAppearsWhileTheGuiRuns)
{
    // Installed before the worker starts and removed only after join, so model changes from the
    // worker reach the control on the GUI thread. The checks expect two additions, one deletion,
    // only "From worker" left, and every owner message on the main thread.
    qt_message_pump::Install();
    CFolder* cables = Folder("Equipment^Cables");
    m_ctrl.Display(m_library.get(), 1);
    std::thread worker(
        [&]
        {
            auto* gone = new CFolder;
            gone->SetName("Gone");
            cables->AddSubNode(gone);
            auto* node = new CFolder;
            node->SetName("From worker");
            cables->AddSubNode(node);
            // The item goes before the node.
            cables->RemoveSubNode(gone);
            delete gone;
            // The quit is queued, so exec returns on a later turn of the GUI loop rather than
            // inside the worker.
            QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
        });
    QApplication::exec();
    worker.join();
    qt_message_pump::Uninstall();
    EXPECT_EQ(Children(cables), Names{"From worker"});
    EXPECT_EQ(m_owner.nCount(WM_TREENODE_ADDED), 2u);
    EXPECT_EQ(m_owner.nCount(WM_TREENODE_DELETED), 1u);
    for (std::thread::id thread : m_owner.threads)
        EXPECT_EQ(thread, std::this_thread::get_id());
}
} // namespace
