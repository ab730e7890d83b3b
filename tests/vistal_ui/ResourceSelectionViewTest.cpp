// The resource selection view over the default library's "Equipment" folder:
// title and button, the button enabled only for a node the target accepts,
// adding links by button and double click, pairs whose test side refuses,
// and replace mode.

#include "vistal/ui/setup/ResourceSelectionView.h"

#include "devices/MeasurementResources.h"
#include "devices/ProxyNode.h"
#include "lexicon/Lexicon.h"
#include "ordovan/TreeNodePair.h"
#include "support/Folder.h"
#include "testsupport/FakeApplication.h"
#include "testsupport/QtTestSupport.h"
#include "vistal/DefaultTrees.h"
#include "vistal/ui/common/ViewFactory.h"
#include "vistal/ui/setup/TreeNodeCtrl.h"
#include "widgery/ui/QtText.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>

#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{
using Names = std::vector<std::string>;

// A target folder that accepts the nodes named in accepted, refuses the
// others, and cannot tell (throws) for "LISNs".
class CPickyFolder : public CFolder
{
public:
    // The accepted names are moved in and matched against whole node names.
    explicit CPickyFolder(const char* name, std::set<std::string> accepted)
        : m_accepted(std::move(accepted))
    {
        SetName(name);
    }
    bool bCanAddSubNode(CTreeNode* node) override
    {
        // A throw here checks that the view treats a node the target cannot judge as refused: the
        // button stays off, a double click adds nothing, and no message is shown.
        if (node->sGetName() == "LISNs")
            throw std::runtime_error("cannot tell");
        return m_accepted.count(node->sGetName().str()) > 0;
    }

private:
    std::set<std::string> m_accepted;
};

// Lists the sub-node names in order, with "@" appended to each proxy node, so "Receivers@" is a
// link and not a copy.
Names Children(CTreeNode* node)
{
    Names names;
    NODEPOS pos;
    for (CTreeNode* sub = node->pGetFirstSubNode(pos); sub; sub = node->pGetNextSubNode(pos))
        names.push_back(sub->sGetName().str() + (dynamic_cast<CProxyNode*>(sub) ? "@" : ""));
    return names;
}

class ResourceSelectionViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(LexSetLanguage("ENU"));
        m_library.reset(pCreateDefaultSystemResources());
        // m_equipment points into the library held by m_library, which keeps it alive for the
        // whole test.
        m_equipment = m_library->pGetNodeFromPath("Equipment", 0, 0);
        m_view.resize(320, 400);
    }

    void Select(const char* name)
    {
        // Selects the child of "Equipment" with the given name; the three false flags are passed
        // as they stand.
        m_view.GetTree().SelectNode(m_equipment->pGetSubNode(name, 0, 0), false, false, false);
    }

    CFakeApplication m_app;
    std::unique_ptr<CMeasurementResources> m_library;
    CTreeNode* m_equipment = nullptr;
    // The target accepts only "Receivers" and "PreAmps", so "Cables" is refused and "LISNs"
    // throws.
    CPickyFolder m_target{"Target", {"Receivers", "PreAmps"}};
    // Declared last, the view is destroyed first, while the target and the library it shows still
    // exist.
    CResourceSelectionView m_view;
};

TEST_F(ResourceSelectionViewTest, TitleAndButtonFollowTheMode)
{
    struct
    {
        bool replace;
        const char* title;
        const char* button;
    } const cases[] = {
        {false, "Select Equipment From Resources", "Add"},
        {true, "Select Target From Resources", "Select"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.button);
        // In order, the arguments are the target, the root to pick from, null, and the mode;
        // replace mode changes the title and the button text.
        m_view.DisplayObject(&m_target, m_equipment, nullptr, c.replace);
        EXPECT_EQ(m_view.sGetTitle().str(), c.title);
        EXPECT_EQ(ui_test::pFindControl<QLabel>(&m_view, CResourceSelectionView::IDC_TITLE)
                      ->text()
                      .toStdString(),
                  c.title);
        EXPECT_EQ(m_view.GetButton().text().toStdString(), c.button);
        EXPECT_EQ(m_view.GetButton().objectName().toInt(), CResourceSelectionView::IDC_BUTTON);
        // Nothing is selected yet, so the button starts disabled in both modes.
        EXPECT_FALSE(m_view.GetButton().isEnabled());
        EXPECT_EQ(m_view.GetTree().topLevelItemCount(), 6);
    }
    // Creating the view from its class name through the factory gives the same template id.
    EXPECT_EQ(view_factory::pCreateView("CResourceSelectionView", &m_view)->nGetTemplate(),
              CResourceSelectionView::TEMPLATE);
}

TEST_F(ResourceSelectionViewTest, OnlyAnAcceptedNodeEnablesAddWhichAddsALinkOnce)
{
    m_view.DisplayObject(&m_target, m_equipment, nullptr, false);
    struct
    {
        const char* selected;
        bool enabled;
    } const cases[] = {{"Cables", false}, {"LISNs", false}, {"Receivers", true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.selected);
        Select(c.selected);
        EXPECT_EQ(m_view.GetButton().isEnabled(), c.enabled);
    }
    m_view.GetButton().click();
    EXPECT_EQ(Children(&m_target), Names{"Receivers@"});
    // After the add the button is disabled again, which keeps a second click from adding a second
    // link.
    EXPECT_FALSE(m_view.GetButton().isEnabled());
    auto* link = dynamic_cast<CProxyNode*>(m_target.pGetSubNode("Receivers", 0, 0));
    ASSERT_NE(link, nullptr);
    // The link resolves through the library to the same node it was made from.
    EXPECT_EQ(link->pGetLinkedNode(m_library.get()), m_equipment->pGetSubNode("Receivers", 0, 0));
}

TEST_F(ResourceSelectionViewTest, DoubleClickAddsOnlyAnAcceptedNode)
{
    m_view.DisplayObject(&m_target, m_equipment, nullptr, false);
    for (const char* name : {"Cables", "LISNs", "PreAmps"})
    {
        Select(name);
        // The node pointer travels in the message's LPARAM, just as the tree control sends it.
        m_view.OnTreeNodeMessage(WM_TREENODE_DBLCLK, 0,
                                 reinterpret_cast<LPARAM>(m_equipment->pGetSubNode(name, 0, 0)));
    }
    EXPECT_EQ(Children(&m_target), Names{"PreAmps@"});
    // Neither the refusal nor the throw shows a message.
    EXPECT_TRUE(ui_test::Messages().GetShown().empty());
}

TEST_F(ResourceSelectionViewTest, APairWhoseTestSideRefusesGetsTheLinkOnTheLibrarySideOnly)
{
    struct
    {
        const char* name;
        std::set<std::string> testAccepts;
        Names testSide;
    } const cases[] = {
        {"both sides accept", {"Receivers"}, {"Receivers@"}},
        {"the test side refuses", {}, {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CPickyFolder library("Library side", {"Receivers"});
        CPickyFolder test("Test side", c.testAccepts);
        {
            // The first side of the pair is the library side and the second is the test side; the
            // link on the library side is expected in both cases.
            CTreeNodePair target(true);
            target.SetFirst(&library);
            target.SetSecond(&test);
            m_view.DisplayObject(&target, m_equipment, nullptr, false);
            Select("Receivers");
            m_view.OnAdd();
            EXPECT_EQ(Children(&library), Names{"Receivers@"});
            EXPECT_EQ(Children(&test), c.testSide);
            // The view is cleared before the pair and both folders leave scope, so it keeps no
            // pointers to them.
            m_view.DisplayObject(nullptr, nullptr, nullptr, false);
        }
    }
}

TEST_F(ResourceSelectionViewTest, ReplaceModePutsTheLinkInPlaceOfTheFirstSubNode)
{
    // Replace mode puts the new link in place of "Old", the target's first sub node, and leaves
    // one child.
    auto* old = new CFolder();
    old->SetName("Old");
    m_target.AddSubNode(old);
    m_view.DisplayObject(&m_target, m_equipment, nullptr, true);
    Select("PreAmps");
    m_view.OnAdd();
    EXPECT_EQ(Children(&m_target), Names{"PreAmps@"});
    ui_test::SavePng(m_view, "ResourceSelectionView");
}
} // namespace
