// The test input on a real X display as the window system treats it: a
// click that the window system holds back for a while (as a window manager
// holds a click on a window it manages until it has focused and raised it,
// while keys go on past it) is taken in by the program before the settle
// after the click ends, and the click lands on the button it is aimed at.

#include "testsupport/QtTestSupport.h"
#include "testsupport/XInput.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>
#include <QWidget>

namespace
{
constexpr int SHOWN_WAIT_MS = 60000;
} // namespace

TEST(XInputOnDisplay, ASettleAfterAClickWaitsForTheClickTheWindowSystemHoldsBack)
{
    if (!ui_test::pRealDisplay())
        GTEST_SKIP() << "no X display for real input (scripts/test starts one)";
    XInput input(ui_test::pRealDisplay());
    ASSERT_TRUE(input.bReady()) << "the X test extension could not be reached";
    QWidget window;
    window.resize(200, 100);
    // A window of its own, whose clicks the test can hold back beside the
    // window manager's hold on the top-level window.
    auto* button = new QPushButton(QStringLiteral("Done"), &window);
    button->setGeometry(20, 20, 160, 60);
    button->setAttribute(Qt::WA_NativeWindow);
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, button, [&] { ++clicks; });
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window, SHOWN_WAIT_MS));

    input.HoldClicks(*button);
    ASSERT_TRUE(input.bClick(*button, button->rect().center()));
    // The click goes on a few rounds after it was held, long after the key
    // the settle sends has come.
    int heldRounds = 0;
    ASSERT_TRUE(input.bSettle(
        [&]
        {
            if (input.bClickHeld() && ++heldRounds == 3)
                input.LetHeldClickThrough();
        }))
        << "the program did not take in the click";
    EXPECT_EQ(heldRounds, 3);
    EXPECT_EQ(clicks, 1);
}
