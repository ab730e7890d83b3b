#include "vistal/ui/common/TreeNodeView.h"

#include "lexicon/Lexicon.h"
#include "support/TreeNode.h"
#include "testsupport/QtTestSupport.h"
#include "vistal/ViewClasses.h"
#include "vistal/ui/common/BlankView.h"
#include "vistal/ui/common/ViewFactory.h"
#include "vistal/ui/setup/FrequencyView.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QVBoxLayout>

#include <functional>
#include <memory>

namespace
{
// A view with the re-entry guard whose update first runs what the test
// gives it (standing for a message box that moves the focus) and then
// writes its text into the node's name.
class CGuardedView : public CTreeNodeView
{
public:
    CGuardedView() : CTreeNodeView(142) {}
    void DisplayObject(CTreeNode* pNode) override { m_pNode = pNode; }
    bool bUpdateObject() override
    {
        const UpdateScope scope(*this);
        if (!scope.bEntered())
            return false;
        ++m_nWrites;
        if (m_duringUpdate)
            m_duringUpdate();
        m_pNode->SetName(m_sText);
        return true;
    }
    std::function<void()> m_duringUpdate;
    CString m_sText = "Edited";
    int m_nWrites = 0;
};

// A view whose only control is a check list of two unticked entries, as
// the trace lists of the sequence steps' views are.
class CCheckListView : public CTreeNodeView
{
public:
    CCheckListView() : CTreeNodeView(140)
    {
        auto* layout = new QVBoxLayout(this);
        m_pList = new QListWidget(this);
        layout->addWidget(m_pList);
        for (const char* name : {"Scan A", "Scan B"})
        {
            auto* item = new QListWidgetItem(name, m_pList);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Unchecked);
        }
    }
    void DisplayObject(CTreeNode* pNode) override { m_pNode = pNode; }
    bool bUpdateObject() override { return true; }

    // A click of the left button on the tick box of the entry, as the
    // window system hands it to the list's viewport.
    void ClickTick(int nRow)
    {
        QStyleOptionViewItem option;
        option.initFrom(m_pList->viewport());
        option.rect = m_pList->visualItemRect(m_pList->item(nRow));
        option.features =
            QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
        option.text = m_pList->item(nRow)->text();
        const QPoint at =
            m_pList->style()
                ->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, m_pList)
                .center();
        QWidget* viewport = m_pList->viewport();
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
        {
            QMouseEvent event(type, at, viewport->mapToGlobal(at), Qt::LeftButton,
                              type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                              Qt::NoModifier);
            QApplication::sendEvent(viewport, &event);
        }
    }
    bool bTicked(int nRow) const { return m_pList->item(nRow)->checkState() == Qt::Checked; }

    QListWidget* m_pList;
};

class ViewsTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(LexSetLanguage("ENU")); }
};
} // namespace

TEST_F(ViewsTest, BlankViewShowsAGoneNodeAndWritesNothing)
{
    CBlankView view;
    auto* label = ui_test::pFindControl<QLabel>(&view, 1137);
    ASSERT_NE(label, nullptr);
    view.DisplayObject(nullptr);
    EXPECT_EQ(view.sGetMessage(), "This item is no longer present in the resource database!");
    EXPECT_EQ(label->text(), "This item is no longer present in the resource database!");
    CTreeNode node(false);
    node.SetName("Cable");
    view.DisplayObject(&node);
    EXPECT_EQ(view.sGetMessage(), "");
    EXPECT_EQ(label->text(), "");
    EXPECT_EQ(view.pGetNode(), nullptr) << "the blank view keeps no node";
    EXPECT_TRUE(view.bUpdateObject());
    EXPECT_EQ(node.sGetName(), "Cable");
    EXPECT_EQ(view.objectName(), "201");
}

TEST_F(ViewsTest, ViewsAreMadeByTheirStoredClass)
{
    struct Case
    {
        const char* name;
        const char* made;
    };
    const Case cases[] = {
        {"CBlankView", "CBlankView"},
        {"CFrequencyView", "CFrequencyView"},
        {"CLimitLineView", "CLimitLineView"},
        {"CAmbientListView", "CAmbientListView"},
        {"CReportProcessView", "CReportProcessView"},
        {"CNoSuchView", "CBlankView"},   // an unknown name
        {"CFolder", "CBlankView"},       // a registered class that is no view
        {"CTreeNodeView", "CBlankView"}, // the abstract base
        {"", "CBlankView"},
    };
    for (const Case& c : cases)
    {
        std::unique_ptr<CTreeNodeView> view(view_factory::pCreateView(c.name));
        ASSERT_NE(view, nullptr) << c.name;
        EXPECT_STREQ(view->GetRuntimeClass()->m_lpszClassName, c.made) << c.name;
    }
    std::unique_ptr<CTreeNodeView> none(
        view_factory::pCreateView(static_cast<const CRuntimeClass*>(nullptr)));
    EXPECT_NE(dynamic_cast<CBlankView*>(none.get()), nullptr);
    EXPECT_TRUE(view_factory::bIsBound(VIEW_CLASS(CBlankView)));
    EXPECT_TRUE(view_factory::bIsBound(VIEW_CLASS(CReportProcessView)));

    // A node whose stored view class was refused has none: the blank view.
    CTreeNode node(false);
    std::unique_ptr<CTreeNodeView> forNode(view_factory::pCreateView(node.pGetViewRTClass()));
    EXPECT_NE(dynamic_cast<CBlankView*>(forNode.get()), nullptr);
}

TEST_F(ViewsTest, FrequencyViewKeepsItsPlaceholders)
{
    std::unique_ptr<CTreeNodeView> view(view_factory::pCreateView("CFrequencyView"));
    for (int id : {1316, 1317, 1388, 1389})
    {
        auto* label = ui_test::pFindControl<QLabel>(view.get(), id);
        ASSERT_NE(label, nullptr) << id;
        EXPECT_EQ(label->text(), "Static") << id;
    }
    EXPECT_NE(ui_test::pFindControl<QLineEdit>(view.get(), 1243), nullptr);
    EXPECT_NE(ui_test::pFindControl<QLineEdit>(view.get(), 1244), nullptr);
    CTreeNode node(false);
    node.SetName("Band");
    view->DisplayObject(&node);
    EXPECT_TRUE(view->bUpdateObject());
    EXPECT_EQ(node.sGetName(), "Band");
    EXPECT_TRUE(view->GetRuntimeClass()->IsDerivedFrom(VIEW_CLASS(CTreeNodeView)));
}

TEST_F(ViewsTest, TheReentryGuardRefusesANestedUpdate)
{
    CGuardedView view;
    CTreeNode node(false);
    node.SetName("Original");
    view.DisplayObject(&node);
    bool nested = true;
    view.m_duringUpdate = [&]
    {
        EXPECT_TRUE(view.bUpdateInProgress());
        view.m_sText = "Nested";
        nested = view.bUpdateObject();
        EXPECT_EQ(node.sGetName(), "Original") << "the nested update touched nothing";
        view.m_sText = "Edited";
    };
    EXPECT_TRUE(view.bUpdateObject());
    EXPECT_FALSE(nested);
    EXPECT_EQ(view.m_nWrites, 1);
    EXPECT_EQ(node.sGetName(), "Edited");
    EXPECT_FALSE(view.bUpdateInProgress());
    // The guard is given back on every way out.
    view.m_duringUpdate = [] { throw std::runtime_error("box failed"); };
    EXPECT_THROW(view.bUpdateObject(), std::runtime_error);
    EXPECT_FALSE(view.bUpdateInProgress());
}

// A click on an entry's tick box in a check list is the user's change,
// though the list's scroll area takes every click on its viewport for
// itself; while the gate is closed the click is eaten, the entry unticked.
TEST_F(ViewsTest, ATickClickedInACheckListIsAChangeAndTheClosedGateEatsIt)
{
    CCheckListView view;
    view.resize(240, 160);
    view.show();
    view.MarkShown();
    ASSERT_FALSE(view.bChangedByUser());
    view.ClickTick(1);
    ASSERT_TRUE(view.bTicked(1)) << "the click ticked the entry";
    EXPECT_TRUE(view.bChangedByUser());

    view.MarkShown();
    EXPECT_FALSE(view.bChangedByUser());
    view.SetEditGate([] { return false; });
    view.ClickTick(0);
    EXPECT_FALSE(view.bTicked(0));
    EXPECT_FALSE(view.bChangedByUser());
    view.SetEditGate({});
    view.ClickTick(0);
    EXPECT_TRUE(view.bTicked(0));
    EXPECT_TRUE(view.bChangedByUser());
}
