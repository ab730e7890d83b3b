// The setup window over the default library and test shows the receivers
// folder and an ambient list by the views they store.

#include "devices/MeasurementResources.h"
#include "lexicon/Lexicon.h"
#include "ordovan/Session.h"
#include "ordovan/SignalList.h"
#include "ordovan/TreeNodePair.h"
#include "testsupport/FakeApplication.h"
#include "testsupport/RecordingTarget.h"
#include "vistal/DefaultTrees.h"
#include "vistal/ViewClasses.h"
#include "vistal/ui/setup/AmbientListGridCtrl.h"
#include "vistal/ui/setup/AmbientListView.h"
#include "vistal/ui/setup/NameCollectionView.h"
#include "vistal/ui/setup/TestSetupTreeView.h"
#include "vistal/ui/setup/TestSetupView.h"

#include <gtest/gtest.h>

#include <QListWidget>
#include <QPushButton>

#include <memory>

namespace
{
TEST(SetupWindowViewsTest, ReceiversAndAmbientListsShowTheirOwnViews)
{
    ASSERT_TRUE(LexSetLanguage("ENU"));
    CFakeApplication app;
    CRecordingTarget main;
    std::unique_ptr<CMeasurementResources> library(pCreateDefaultSystemResources());
    std::unique_ptr<CSession> session(pCreateDefaultTestSetup());
    auto* list = new CSignalList();
    list->SetName("A1");
    // Type 361 and the CAmbientListView class are what make the tree show this list with the
    // ambient-list view, checked at 717.
    list->SetType(361);
    list->SetViewRTClass(VIEW_CLASS(CAmbientListView));
    auto* ambient = new CSignal(30e6, -50);
    ambient->SetAmbient(true);
    list->Insert(std::vector<CSignal*>{ambient}, nullptr);
    // Hanging the list under the library's "Ambient Lists" folder makes it reachable in the pair
    // as "Ambient Lists^A1".
    library->pGetNodeFromPath("Ambient Lists", 0, 0)->AddSubNode(list);
    session->SetResources(library.get());
    auto pair = std::make_unique<CTreeNodePair>(true);
    pair->SetFirst(library.get());
    pair->SetSecond(session.get());
    // The session must know the pair as well as the library before the setup view is displayed
    // over them.
    session->SetResourcesAndSetup(pair.get());
    app.m_pSession = session.get();
    app.m_pTreeNodePair = pair.get();
    // Views reach the session, the pair and the main window through the fake application, so these
    // must be set before the view is built.
    app.m_pMainWnd = &main;
    {
        CTestSetupView view;
        view.resize(800, 500);
        CTestSetupTreeView::SetFirstSelection(false);
        view.Display(session.get(), library.get(), pair.get());
        CTestSetupTreeView& tree = *view.pGetTreeView();

        // The default library's receivers folder has no prototypes, so the name view lists
        // nothing, turns Add off and hides Delete.
        tree.DisplayPropertyView(pair->pGetNodeFromPath("Equipment^Receivers", 0, 0));
        auto* receivers = dynamic_cast<CNameCollectionView*>(tree.pGetPropertyView());
        ASSERT_NE(receivers, nullptr);
        EXPECT_EQ(receivers->GetList().count(), 0);
        EXPECT_FALSE(receivers->findChild<QPushButton*>("1000")->isEnabled());
        EXPECT_TRUE(receivers->findChild<QPushButton*>("1047")->isHidden());

        tree.DisplayPropertyView(pair->pGetNodeFromPath("Ambient Lists^A1", 0, 0));
        auto* ambients = dynamic_cast<CAmbientListView*>(tree.pGetPropertyView());
        ASSERT_NE(ambients, nullptr);
        // One row, for the single ambient signal inserted above.
        EXPECT_EQ(ambients->GetGrid().Grid().GetRowCount(), 1u);
    }
    // The view is already gone at the block's end; the session then drops its links to the pair
    // and the library before the pair is freed.
    session->SetResourcesAndSetup(nullptr);
    session->SetResources(nullptr);
    pair.reset();
    app.m_pSession = nullptr;
    app.m_pTreeNodePair = nullptr;
    app.m_pMainWnd = nullptr;
}
} // namespace
