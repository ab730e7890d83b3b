/*
 * Checks CProcessView through a small subclass. A new view has no session and reports the base's
 * runtime class, and the one-argument DisplayObject leaves what the two-argument call set. A
 * bUpdateObject called from inside another returns false without writing, while the outer one
 * completes and releases the guard.
 */
#include "vistal/ui/common/ProcessView.h"

#include "ordovan/Session.h"
#include "support/TreeNode.h"
#include "support/TreeNodeViewClass.h"
#include "vistal/ViewClasses.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
// A process view that shows a node's name and writes its text back as the
// name, under the re-entry guard, running what the test gives it first
// (standing for a message box that moves the focus).
class CTestProcessView : public CProcessView
{
public:
    CTestProcessView() : CProcessView(165) {}
    using CProcessView::DisplayObject;
    void DisplayObject(CTreeNode* pNode, CSession* pSession) override
    {
        m_pNode = pNode;
        m_pSession = pSession;
        m_sText = pNode->sGetName();
    }
    bool bUpdateObject() override
    {
        const UpdateScope scope(*this);
        if (!scope.bEntered())
            return false;
        if (m_duringUpdate)
            m_duringUpdate();
        m_pNode->SetName(m_sText);
        return true;
    }
    std::function<void()> m_duringUpdate;
    CString m_sText;
};
} // namespace

TEST(ProcessViewTest, TheOneArgumentFormShowsNothingAndANestedUpdateIsRefused)
{
    CSession test(false);
    CTreeNode shown(false);
    shown.SetName("Sweep");
    CTreeNode other(false);
    other.SetName("Other");
    CTestProcessView view;
    EXPECT_EQ(view.pGetSession(), nullptr);
    EXPECT_STREQ(view.GetRuntimeClass()->m_lpszClassName, "CProcessView");
    EXPECT_TRUE(view.GetRuntimeClass()->IsDerivedFrom(VIEW_CLASS(CTreeNodeView)));

    view.DisplayObject(&shown, &test);
    view.DisplayObject(&other);
    EXPECT_EQ(view.pGetNode(), &shown);
    EXPECT_EQ(view.pGetSession(), &test);
    EXPECT_EQ(view.m_sText, "Sweep");

    bool nested = true;
    view.m_sText = "Edited";
    view.m_duringUpdate = [&]
    {
        view.m_sText = "Nested";
        nested = view.bUpdateObject();
        EXPECT_EQ(shown.sGetName(), "Sweep") << "the nested update wrote nothing";
        // Restoring the text makes the outer call write Edited. Left at Nested, the name check
        // after it would fail.
        view.m_sText = "Edited";
    };
    EXPECT_TRUE(view.bUpdateObject());
    EXPECT_FALSE(nested);
    EXPECT_EQ(shown.sGetName(), "Edited");
    EXPECT_FALSE(view.bUpdateInProgress());
}
