// The main window decides the graph view's update requests: 35104 enables a
// command only while no test step runs, 35105 while none runs or the run is
// paused, disables it while one runs and leaves it otherwise.

#include "devices/AssetServerConnection.h"
#include "mainapp/GraphListView.h"
#include "mainapp/MainAppApp.h"
#include "mainapp/MainFrame.h"
#include "mainapp/ShellSteps.h"
#include "testsupport/AssetServerSetup.h"
#include "testsupport/QuietShellSteps.h"
#include "testsupport/RecordingUserMessages.h"
#include "testsupport/SimulatorInstallation.h"
#include "vistal/ui/graph/CompositeTraceView.h"

#include <gtest/gtest.h>

#include <optional>

namespace
{
// The start-up steps without the library and the outlook bar.
class QuietSteps : public QuietShellSteps
{
public:
    void OpenResourceDatabase(CMainAppApp&) override {}
    void SelectOutlookFolder(CMainAppApp&, int) override {}
};
} // namespace

TEST(FrameCommandRules, GraphCommandsFollowTheRunState)
{
    AssetServerSetup setup(SimulatorInstallation::QUICK_INI);
    IKorbelServer* server = setup.server.get();
    CAssetServerConnection::SetServerSource(
        [server](const CString&)
        { return std::shared_ptr<IKorbelServer>(std::shared_ptr<void>(), server); });
    CRecordingUserMessages messages;
    QuietSteps steps;
    std::optional<CMainAppApp> app;
    app.emplace(&steps);
    ASSERT_TRUE(app->InitInstance());
    CMainFrame& frame = *app->pGetMainFrame();
    CCompositeTraceView& graph = *frame.pGetGraphListView()->pGetGraphView();

    struct Case
    {
        int state;
        bool idle;       // re-sweep (35104)
        bool notRunning; // print (35105); nothing: left as it was
        std::optional<bool> leftAlone;
    };
    const Case cases[] = {
        {0, true, true, std::nullopt},
        {1, false, false, std::nullopt},
        {2, false, true, std::nullopt},
        {4, false, false, true},
    };
    for (const Case& c : cases)
    {
        frame.SetRunState(c.state);
        for (bool before : {false, true})
        {
            CCmdUI resweep{CCompositeTraceView::ID_RESWEEP, before};
            CCmdUI print{CCompositeTraceView::ID_PRINT_GRAPH, before};
            ASSERT_TRUE(graph.bOnUpdateCommand(resweep));
            ASSERT_TRUE(graph.bOnUpdateCommand(print));
            EXPECT_EQ(resweep.bEnabled, c.idle) << c.state;
            EXPECT_EQ(print.bEnabled, c.leftAlone ? before : c.notRunning) << c.state;
        }
    }
    app->ExitInstance();
    app.reset();
    CAssetServerConnection::SetServerSource({});
}
