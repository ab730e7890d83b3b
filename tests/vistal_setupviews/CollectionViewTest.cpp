// The collection views over folders with prototypes: what the list offers,
// which buttons are on, Add and Delete, and the limit view's Type combo.

#include "vistal/ui/setup/LimitCollectionView.h"
#include "vistal/ui/setup/NameCollectionView.h"

#include "devices/MeasurementResources.h"
#include "lexicon/Lexicon.h"
#include "support/Folder.h"
#include "support/ProtoNode.h"
#include "support/TreeNode.h"
#include "testsupport/FakeApplication.h"
#include "vistal/DefaultTrees.h"
#include "widgery/ui/QtText.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QListWidget>
#include <QPushButton>

#include <memory>
#include <string>
#include <vector>

namespace
{
CProtoNode* Proto(const char* name, bool readOnly)
{
    auto* proto = new CProtoNode;
    proto->SetName(name);
    proto->SetObjectRTClass(RUNTIME_CLASS(CFolder));
    proto->SetReadOnly(readOnly);
    return proto;
}

// Reads the rows top to bottom, so each comparison checks both what the view offers and the order
// it offers it in.
std::vector<std::string> Entries(const QListWidget& list)
{
    std::vector<std::string> names;
    for (int i = 0; i < list.count(); ++i)
        names.push_back(list.item(i)->text().toStdString());
    return names;
}

// Walks the folder's real sub-nodes, not its prototypes, with a NODEPOS cursor, and appends " ro"
// to read-only ones. A test can then see whether a node added from a read-only prototype kept that
// flag.
std::vector<std::string> SubNodes(CTreeNode& folder)
{
    std::vector<std::string> names;
    NODEPOS pos{};
    for (CTreeNode* node = folder.pGetFirstSubNode(pos); node; node = folder.pGetNextSubNode(pos))
        names.push_back(node->sGetName().str() + (node->bIsReadOnly() ? " ro" : ""));
    return names;
}

// Expects at least one exact match for the name, since front() is taken unchecked; making the item
// current is what drives the button states read afterwards.
void Select(QListWidget& list, const char* name)
{
    list.setCurrentItem(list.findItems(name, Qt::MatchExactly).front());
}

struct Buttons
{
    // The views give their buttons no accessor, so Add and Delete are found by their object names,
    // "1000" and "1047".
    explicit Buttons(QWidget& view)
        : add(view.findChild<QPushButton*>("1000")), remove(view.findChild<QPushButton*>("1047"))
    {
    }
    // Add, Delete enabled; Delete shown.
    std::vector<bool> States() const
    {
        // The order is fixed for every comparison: Add enabled, Delete enabled, Delete visible.
        return {add->isEnabled(), remove->isEnabled(), !remove->isHidden()};
    }
    QPushButton* add;
    QPushButton* remove;
};

class CollectionViewTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(LexSetLanguage("ENU")); }

    CFakeApplication m_app;
};

TEST_F(CollectionViewTest, ReceiversOfTheDefaultLibraryOfferNothing)
{
    std::unique_ptr<CMeasurementResources> library(pCreateDefaultSystemResources());
    // Joins two lexicon strings with the "^" path separator to reach the default library's
    // receivers folder; the lookup depends on the ENU language set for the suite.
    CTreeNode* receivers =
        library->pGetNodeFromPath(LexLoadString(337) + "^" + LexLoadString(338), 0, 0);
    ASSERT_NE(receivers, nullptr);
    CNameCollectionView view;
    view.DisplayObject(receivers);
    EXPECT_EQ(view.GetList().count(), 0);
    // With nothing to offer, both buttons are off and Delete is hidden.
    EXPECT_EQ(Buttons(view).States(), (std::vector<bool>{false, false, false}));
}

TEST_F(CollectionViewTest, NameViewAddsFromAnyPrototypeAndDeletesWritableOnes)
{
    CFolder folder;
    folder.SetName("Devices");
    folder.AddProtoSubNode(Proto("Zeta", false));
    folder.AddProtoSubNode(Proto("Alpha", true));
    CProtoNode* fallback = Proto("Default", false);
    // The default prototype is left out of the list, so only two of the three names appear below.
    fallback->SetDefaultProto(true);
    folder.AddProtoSubNode(fallback);

    CNameCollectionView view;
    view.DisplayObject(&folder);
    const Buttons buttons(view);
    // "Alpha" comes before "Zeta" although it was added after it, because the list is sorted by
    // name.
    EXPECT_EQ(Entries(view.GetList()), (std::vector<std::string>{"Alpha", "Zeta"}));
    // With nothing selected, both buttons are off but Delete stays shown.
    EXPECT_EQ(buttons.States(), (std::vector<bool>{false, false, true}));

    Select(view.GetList(), "Alpha");
    // A read-only prototype can be added from but not deleted.
    EXPECT_EQ(buttons.States(), (std::vector<bool>{true, false, true}));
    buttons.add->click();
    // The node made from read-only "Alpha" carries no " ro", so the read-only mark stays on the
    // prototype.
    EXPECT_EQ(SubNodes(folder), (std::vector<std::string>{"Alpha"}));

    Select(view.GetList(), "Zeta");
    EXPECT_EQ(buttons.States(), (std::vector<bool>{true, true, true}));
    // Delete removes the prototype itself, from both the list and the folder.
    buttons.remove->click();
    EXPECT_EQ(Entries(view.GetList()), (std::vector<std::string>{"Alpha"}));
    EXPECT_EQ(folder.pGetProtoSubNode(CString("Zeta")), nullptr);
}

TEST_F(CollectionViewTest, LimitViewListsTheFolderChosenAndAddsToTheShownOne)
{
    CFolder parent;
    auto* linesA = new CFolder;
    linesA->SetName("Lines A");
    linesA->AddProtoSubNode(Proto("P2", false));
    linesA->AddProtoSubNode(Proto("P1", false));
    auto* linesB = new CFolder;
    linesB->SetName("Lines B");
    linesB->AddProtoSubNode(Proto("Q", false));
    parent.AddSubNode(linesA);
    parent.AddSubNode(linesB);

    CLimitCollectionView view;
    view.DisplayObject(linesA);
    const Buttons buttons(view);
    // The Types combo starts on the folder being displayed; its entries are that folder's parent's
    // sub-folders, so index 1 below is "Lines B".
    EXPECT_EQ(view.GetTypes().currentText().toStdString(), "Lines A");
    EXPECT_EQ(Entries(view.GetList()), (std::vector<std::string>{"P1", "P2"}));

    Select(view.GetList(), "P1");
    EXPECT_EQ(buttons.States(), (std::vector<bool>{true, true, true}));
    view.GetTypes().setCurrentIndex(1);
    // Setting the index is followed by a direct call to the handler, which relists from "Lines B"
    // and leaves nothing selected.
    view.OnSelChangeType();
    EXPECT_EQ(Entries(view.GetList()), (std::vector<std::string>{"Q"}));
    EXPECT_EQ(buttons.States(), (std::vector<bool>{false, false, true}));

    Select(view.GetList(), "Q");
    buttons.add->click();
    // Add puts the node into the displayed "Lines A", not into "Lines B", the folder chosen in the
    // combo.
    EXPECT_EQ(SubNodes(*linesA), (std::vector<std::string>{"Q"}));
    buttons.remove->click();
    // Delete takes the prototype from the folder that lists it, and "Lines A"'s own prototypes
    // stay.
    EXPECT_EQ(linesB->pGetProtoSubNode(CString("Q")), nullptr);
    EXPECT_NE(linesA->pGetProtoSubNode(CString("P1")), nullptr);
}

TEST_F(CollectionViewTest, BothViewsListNamesInReadingOrderWhateverTheirCase)
{
    const std::vector<std::string> added = {"zeta", "LISN 2", "Alpha", "beta", "Limit B", "Gamma"};
    // The sort ignores case: "limit b" precedes "lisn 2" because 'm' < 's', whereas byte order
    // would put "LISN 2" first ('S' < 'm') and all capitals before "beta" and "zeta".
    const std::vector<std::string> expected = {"Alpha",   "beta",   "Gamma",
                                               "Limit B", "LISN 2", "zeta"};
    for (const bool bLimitView : {false, true})
    {
        CFolder parent;
        auto* folder = new CFolder;
        folder->SetName("Lines");
        for (const std::string& name : added)
            folder->AddProtoSubNode(Proto(name.c_str(), false));
        // The folder gets a parent here because the limit view fills its Types combo from the
        // parent.
        parent.AddSubNode(folder);
        if (bLimitView)
        {
            CLimitCollectionView view;
            view.DisplayObject(folder);
            EXPECT_EQ(Entries(view.GetList()), expected) << "limit view";
        }
        else
        {
            CNameCollectionView view;
            view.DisplayObject(folder);
            EXPECT_EQ(Entries(view.GetList()), expected) << "name view";
        }
    }
}
} // namespace
