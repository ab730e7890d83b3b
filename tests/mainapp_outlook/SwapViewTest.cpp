// The swap view shows one child at a time over its whole client area.

#include "vistal/ui/common/SwapView.h"

#include <QApplication>
#include <gtest/gtest.h>

TEST(SwapView, ShowsOneChildOverTheWholeAreaAndFollowsResizing)
{
    CSwapView swap;
    swap.resize(300, 200);
    auto* first = new QWidget(&swap);
    auto* second = new QWidget(&swap);
    first->hide();
    second->hide();
    swap.show();
    EXPECT_EQ(swap.GetActiveView(), nullptr);

    swap.SetActiveView(first);
    swap.SetActiveView(second);
    EXPECT_EQ(swap.GetActiveView(), second);
    EXPECT_FALSE(first->isVisible());
    EXPECT_TRUE(second->isVisible());
    EXPECT_EQ(second->geometry(), QRect(0, 0, 300, 200));

    swap.resize(420, 150);
    QApplication::processEvents();
    EXPECT_EQ(second->geometry(), QRect(0, 0, 420, 150));

    // A child that is gone is not touched again.
    delete second;
    swap.SetActiveView(first);
    EXPECT_TRUE(first->isVisible());
}
