// Every command the main window offers in its menus and tool bars, where the
// window shows it enabled, has a handler: nothing a user can choose does
// nothing. Checked on the simulated receiver, idle, each menu as it is about
// to show (recent files and the undo entry are made then).

#include "testsupport/MainFrameCommandsFixture.h"

#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QWidgetAction>

#include <functional>
#include <string>
#include <vector>

class OfferedCommandsTest : public MainFrameCommandsFixture
{
};

TEST_F(OfferedCommandsTest, EveryEnabledCommandHasAHandler)
{
    std::vector<std::string> dead;
    size_t offered = 0;
    const auto check = [&](QAction* action, const std::string& where)
    {
        if (action->isSeparator() || action->menu() || qobject_cast<QWidgetAction*>(action))
            return;
        ++offered;
        const UINT id = action->data().toUInt();
        if (action->isEnabled() && !Frame().GetCommandMap().bHandles(id))
            dead.push_back(where + "/" + action->text().toStdString() + " (" + std::to_string(id) +
                           ")");
    };
    std::function<void(QMenu*, const std::string&)> walk =
        [&](QMenu* menu, const std::string& where)
    {
        Q_EMIT menu->aboutToShow();
        for (QAction* action : menu->actions())
        {
            if (action->menu())
                walk(action->menu(), where + "/" + action->text().toStdString());
            check(action, where);
        }
    };
    for (QAction* top : Frame().menuBar()->actions())
        if (top->menu())
            walk(top->menu(), top->text().toStdString());
    for (QToolBar* bar : Frame().findChildren<QToolBar*>())
        for (QAction* action : bar->actions())
            check(action, "tool bar " + bar->objectName().toStdString());
    EXPECT_GT(offered, 60u);
    EXPECT_TRUE(dead.empty()) << ::testing::PrintToString(dead);
}
