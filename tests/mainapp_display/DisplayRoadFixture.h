#pragma once
// The setup road's program on the real X display the tests run on, its main
// window active, so that focus, activation and input come as a window system
// gives them. A case is skipped where there is no display (scripts/test
// starts one).

#include "testsupport/QtTestSupport.h"
#include "testsupport/SetupRoadFixture.h"

#include <QApplication>
#include <QTest>

class DisplayRoadFixture : public SetupRoadFixture
{
public:
    // The longest wait for the window system (activation, focus), in ms.
    static constexpr int ACTIVE_WAIT_MS = 60000;

protected:
    void SetUp() override
    {
        if (!ui_test::pRealDisplay())
            GTEST_SKIP() << "no X display for real input (scripts/test starts one)";
        SetupRoadFixture::SetUp();
        if (HasFatalFailure())
            return;
        Frame().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&Frame(), ACTIVE_WAIT_MS));
    }

    // Events the window system has queued are handled.
    static void Settle()
    {
        QApplication::processEvents();
        QApplication::sendPostedEvents();
    }
};
