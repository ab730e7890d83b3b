// The main window on the screen: its first placement from an empty profile,
// a stored placement that lies off every screen brought back onto one, and
// the outlook bar's tooltip floating over the window without changing its
// layout.

#include "vistal/ui/common/WindowPlacement.h"
#include "mainapp/EMCOutlookCtrl.h"
#include "mainapp/GfxSplitterWnd.h"
#include "mainapp/MainAppApp.h"
#include "mainapp/MainFrame.h"
#include "mainapp/RecordingSteps.h"
#include "platform/ProfileStore.h"
#include "testsupport/ConfigHome.h"
#include "testsupport/QtTestSupport.h"
#include "testsupport/RecordingUserMessages.h"
#include "vistal/ui/common/SwapView.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <gtest/gtest.h>

#include <vector>

namespace
{
class WindowPlacementTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_app.InitInstance()); }
    void TearDown() override { m_app.ExitInstance(); }

    CMainFrame& Frame() { return *m_app.pGetMainFrame(); }
    static QRect ScreenArea() { return QGuiApplication::primaryScreen()->availableGeometry(); }

    ConfigHome m_config;
    CRecordingUserMessages m_messages;
    RecordingSteps m_steps;
    CMainAppApp m_app{&m_steps};
};
} // namespace

// From an empty profile the window opens centred on its screen, with room
// around it for its frame and title bar.
TEST_F(WindowPlacementTest, FirstPlacementIsCentredAndWhollyVisible)
{
    const QRect area = ScreenArea();
    const QRect frame = Frame().frameGeometry();
    EXPECT_TRUE(area.contains(frame)) << frame.x() << "," << frame.y();
    EXPECT_GT(Frame().geometry().top(), area.top()) << "the title bar is on the screen";
    EXPECT_LE((Frame().geometry().center() - area.center()).manhattanLength(), 2);
}

// Stored placements: one that shows on a screen stays; one off every screen
// comes back centred on the window's screen, at its size cut to the screen.
TEST_F(WindowPlacementTest, StoredPlacementOffEveryScreenComesBackOntoOne)
{
    const QRect area = ScreenArea();
    struct Case
    {
        const char* name;
        QRect stored;
        bool bStays;
    };
    const Case cases[] = {
        {"on the screen", QRect(area.left() + 20, area.top() + 30, 400, 300), true},
        {"partly on the screen", QRect(area.right() - 100, area.top() + 30, 400, 300), true},
        {"right of every screen", QRect(area.right() + 500, 40, 400, 300), false},
        {"above every screen", QRect(30, area.top() - 2000, 400, 300), false},
        {"larger than the screen, far away", QRect(-9000, -9000, 5000, 4000), false},
    };
    for (const Case& c : cases)
    {
        CProfileStore profile(profile_keys::APPLICATION);
        ASSERT_TRUE(profile.WriteProfileInt("MainWindowPos", "ShowCmd", 9));
        ASSERT_TRUE(profile.WriteProfileInt("MainWindowPos", "Left", c.stored.left()));
        ASSERT_TRUE(profile.WriteProfileInt("MainWindowPos", "Top", c.stored.top()));
        ASSERT_TRUE(
            profile.WriteProfileInt("MainWindowPos", "Right", c.stored.left() + c.stored.width()));
        ASSERT_TRUE(
            profile.WriteProfileInt("MainWindowPos", "Bottom", c.stored.top() + c.stored.height()));
        ASSERT_TRUE(Frame().RestoreWindowPlacement(nullptr, "MainWindowPos", 0));
        const QRect placed = Frame().geometry();
        if (c.bStays)
        {
            EXPECT_EQ(placed.topLeft(), c.stored.topLeft()) << c.name;
            continue;
        }
        EXPECT_TRUE(area.contains(placed)) << c.name;
        EXPECT_LE((placed.center() - area.center()).manhattanLength(), 2) << c.name;
    }
}

// The tooltip of an outlook-bar item is a window of its own below the
// cursor: the splitter keeps its two panes and the graph and list keep their
// places while it shows.
TEST_F(WindowPlacementTest, OutlookTooltipFloatsWithoutChangingTheLayout)
{
    Frame().resize(1000, 700);
    Frame().show();
    Frame().SelectOutlookFolder(CMainFrame::OUTLOOK_TEST_FOLDER);
    QApplication::processEvents();
    CEMCOutlookCtrl& bar = *Frame().pGetOutlookBar();
    CGfxSplitterWnd& splitter = *Frame().pGetSplitter();
    const int nPanes = splitter.count();
    QWidget& right = *Frame().pGetSwapView();
    const QRect before = right.geometry();
    const QRect barBefore = bar.geometry();

    const QPoint item = bar.GetIconRect(0).center();
    QCursor::setPos(bar.mapToGlobal(item));
    QMouseEvent move(QEvent::MouseMove, item, bar.mapToGlobal(item), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(&bar, &move);
    bar.OnTimer(CGfxOutBarCtrl::TIMER_TOOLTIP);
    QApplication::processEvents();

    CEMCToolTip* tip = bar.pGetToolTip();
    ASSERT_NE(tip, nullptr);
    EXPECT_TRUE(tip->isWindow());
    EXPECT_TRUE(tip->isVisible());
    EXPECT_FALSE(tip->GetText().isEmpty());
    EXPECT_GT(tip->geometry().top(), bar.mapToGlobal(item).y()) << "below the cursor";
    EXPECT_EQ(splitter.count(), nPanes);
    EXPECT_EQ(right.geometry(), before);
    EXPECT_EQ(bar.geometry(), barBefore);

    // With --png: the window with the outlook bar's tooltip showing.
    EXPECT_TRUE(ui_test::SavePng(Frame(), "outlook-bar-tooltip"));
}

// The screen rule itself, over two screens side by side.
TEST(ScreenPlacementTest, KeepsWhatShowsAndMovesWhatDoesNot)
{
    const QRect left(0, 0, 1600, 1000);
    const QRect right(1600, 0, 1280, 1024);
    const std::vector<QRect> screens{left, right};
    struct Case
    {
        const char* name;
        QRect stored;
        bool bStored;
        QRect expected;
    };
    const Case cases[] = {
        {"first placement", QRect(0, 0, 640, 480), false, QRect(160, 100, 1280, 800)},
        {"on the second screen", QRect(2000, 100, 600, 400), true, QRect(2000, 100, 600, 400)},
        {"across both", QRect(1500, 100, 600, 400), true, QRect(1500, 100, 600, 400)},
        {"49 pixels showing", QRect(-551, 100, 600, 400), true, QRect(500, 300, 600, 400)},
        {"below both", QRect(100, 3000, 600, 400), true, QRect(500, 300, 600, 400)},
        {"too large", QRect(5000, 0, 3000, 2000), true, QRect(20, 20, 1560, 960)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(screen_placement::OnScreenRect(c.stored, c.bStored, left, screens), c.expected)
            << c.name;
}
