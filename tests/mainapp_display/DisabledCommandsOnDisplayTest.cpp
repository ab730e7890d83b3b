// The main window's greyed commands on a real X display, reached as a user
// reaches them: the command's key, its tool-bar button clicked and its menu
// item clicked in the opened menu, all through the window system. While a
// run is running or paused, Undo, Delete and New reached by any of them do
// nothing and ask nothing; at idle the same roads undo, so the roads do
// reach the window.

#include "ordovan/Signal.h"
#include "ordovan/SignalList.h"
#include "ordovan/UndoManager.h"
#include "testsupport/MainFrameCommandsFixture.h"
#include "testsupport/QtTestSupport.h"
#include "widgery/ui/ToolBarEx.h"

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include <functional>
#include <string>
#include <vector>

namespace
{
constexpr int ACTIVATION_WAIT_MS = 60000;
constexpr unsigned int ID_EDIT_UNDO = 32919;
constexpr unsigned int ID_EDIT_DELETE = 32785;

enum ROAD
{
    KEY,
    TOOL_BAR,
    MENU
};
const char* const ROAD_NAMES[] = {"key", "tool-bar button", "menu item"};

class DisabledCommandsOnDisplayTest : public MainFrameCommandsFixture
{
protected:
    void SetUp() override
    {
        if (!ui_test::pRealDisplay())
            GTEST_SKIP() << "no X display for real input (scripts/test starts one)";
        MainFrameCommandsFixture::SetUp();
        if (HasFatalFailure())
            return;
        List()->AttachTest(&Test());
        // The Test folder, whose keys hold Undo and Delete.
        Frame().SelectOutlookFolder(CMainFrame::OUTLOOK_TEST_FOLDER);
        for (CToolBarEx* bar : Frame().findChildren<CToolBarEx*>())
            bar->show();
        Frame().show();
        Frame().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&Frame(), ACTIVATION_WAIT_MS));
    }

    static void Settle()
    {
        QApplication::processEvents();
        QApplication::sendPostedEvents();
    }

    // Three signals, the first row selected in the list (the focus
    // elsewhere), and a deleted fourth waiting on the undo stack.
    void Arrange()
    {
        std::vector<CSignal*> all;
        Test().pGetSignalList()->GetSignalList(nullptr, all);
        Test().Delete(all);
        for (double freq : {50e6, 100e6, 200e6, 300e6})
            Test().Insert(new CSignal(freq, 10.0f));
        Test().pGetUndoMgr()->ClearStack();
        Test().pGetSignalList()->GetSignalList(nullptr, all);
        Test().Delete(all.back());
        List()->AttachTest(&Test());
        List()->selectionModel()->clearSelection();
        List()->selectionModel()->select(List()->Grid().index(0, 0),
                                         QItemSelectionModel::Select | QItemSelectionModel::Rows);
        Frame().setFocus();
        Settle();
        Boxes();
    }
    // What the user sees of the test and what was asked of the user.
    std::string Seen()
    {
        std::vector<CSignal*> signals;
        Test().pGetSignalList()->GetSignalList(nullptr, signals);
        std::string text = "signals " + std::to_string(signals.size()) + ", undo " +
                           std::to_string(Test().pGetUndoMgr()->nGetStackSize());
        for (const std::string& box : Boxes())
            text += "; box " + box;
        for (const main_frame_commands::Log* log : {&m_dialogs.m_log, &m_steps.m_log})
            for (const std::string& entry : *log)
                text += "; " + entry;
        return text;
    }

    void Press(const QKeySequence& key)
    {
        ASSERT_EQ(key.count(), 1);
        const QKeyCombination combination = key[0];
        QTest::keyClick(&Frame(), combination.key(), combination.keyboardModifiers());
        Settle();
    }
    void ClickToolButton(unsigned int nId)
    {
        for (CToolBarEx* bar : Frame().findChildren<CToolBarEx*>())
        {
            const int index = bar->CommandToIndex(nId);
            if (index < 0 || bar->IsSeparator(index))
                continue;
            QWidget* button = bar->widgetForAction(bar->actions()[index]);
            ASSERT_NE(button, nullptr);
            ASSERT_TRUE(button->isVisible());
            // The user clicks once the button shows what its command allows
            // now (the bar follows a change of the test at its idle update).
            ASSERT_TRUE(QTest::qWaitFor(
                [&] { return button->isEnabled() == Frame().GetCommandMap().bEnabledNow(nId); },
                ACTIVATION_WAIT_MS));
            QTest::mouseClick(button, Qt::LeftButton);
            Settle();
            return;
        }
        FAIL() << "no tool-bar button " << nId;
    }
    // Opens the top menu that holds the command with a click on the menu
    // bar, clicks the command's item, and closes what is still open.
    void ClickMenuItem(unsigned int nId)
    {
        QMenuBar* bar = Frame().menuBar();
        for (QAction* top : bar->actions())
        {
            QMenu* menu = top->menu();
            QAction* item = nullptr;
            for (QAction* action : menu ? menu->actions() : QList<QAction*>())
                if (!action->menu() && action->data().toUInt() == nId)
                    item = action;
            if (!item)
                continue;
            QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier,
                              bar->actionGeometry(top).center());
            ASSERT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }, ACTIVATION_WAIT_MS));
            QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier,
                              menu->actionGeometry(item).center());
            Settle();
            if (menu->isVisible())
                QTest::keyClick(menu, Qt::Key_Escape);
            ASSERT_TRUE(QTest::qWaitFor([menu] { return !menu->isVisible(); }, ACTIVATION_WAIT_MS));
            Settle();
            return;
        }
        FAIL() << "no menu item " << nId;
    }
    void Reach(ROAD road, unsigned int nId, const QKeySequence& key)
    {
        switch (road)
        {
        case KEY:
            Press(key);
            break;
        case TOOL_BAR:
            ClickToolButton(nId);
            break;
        case MENU:
            ClickMenuItem(nId);
            break;
        }
    }
};
} // namespace

TEST_F(DisabledCommandsOnDisplayTest, AGreyedCommandDoesNothingByItsKeyButtonOrMenuItem)
{
    struct Command
    {
        const char* name;
        unsigned int nId;
        QKeySequence key;
    };
    const Command commands[] = {
        {"Undo", ID_EDIT_UNDO, QKeySequence(Qt::CTRL | Qt::Key_Z)},
        {"Delete", ID_EDIT_DELETE, QKeySequence(Qt::Key_Delete)},
        {"New", CMainFrame::ID_FILE_NEW, QKeySequence(Qt::CTRL | Qt::Key_N)},
    };
    for (ROAD road : {KEY, TOOL_BAR, MENU})
    {
        SCOPED_TRACE(ROAD_NAMES[road]);
        // The road reaches the window: at idle it undoes the deletion.
        Frame().SetRunState(CMainFrame::RUN_IDLE);
        Arrange();
        Reach(road, ID_EDIT_UNDO, commands[0].key);
        EXPECT_EQ(Seen(), "signals 4, undo 0");

        for (int state : {CMainFrame::RUN_RUNNING, CMainFrame::RUN_PAUSED})
        {
            SCOPED_TRACE(state == CMainFrame::RUN_RUNNING ? "running" : "paused");
            Frame().SetRunState(state);
            for (const Command& c : commands)
            {
                SCOPED_TRACE(c.name);
                Arrange();
                const std::string before = Seen();
                Reach(road, c.nId, c.key);
                EXPECT_EQ(Seen(), before);
            }
        }
    }
    Frame().SetRunState(CMainFrame::RUN_IDLE);
}
