// The fake main window stands in for the real one in the tests of every
// library above; these tests hold it to the main window's handling of status
// records and of the posted status record.

#include "testsupport/FakeMainWindow.h"

#include "platform/MessageQueue.h"
#include "testsupport/RecordingTarget.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
// A status record posted by a worker: the record with its own copy of the text.
struct PostedStatus : CTestStatus
{
    static inline std::atomic<int> freed{0};
    CString sText;
    PostedStatus(const CString& text, double value, RUN_STATE state)
        : CTestStatus(nullptr, value, state), sText(text)
    {
        m_pText = &sText;
    }
    ~PostedStatus() override { ++freed; }
};
} // namespace

TEST(FakeMainWindow, StatusRecordsMoveTextProgressAndRunState)
{
    CFakeMainWindow mainWnd;
    auto send = [&](const char* text, double value, CTestStatus::RUN_STATE state)
    {
        CString s(text ? text : "");
        CTestStatus status(text ? &s : nullptr, value, state);
        mainWnd.SendMessage(WM_TEST_STATUS, 0, reinterpret_cast<LPARAM>(&status));
    };
    send("Starting execution...", 0, CTestStatus::RUNNING);
    EXPECT_EQ(mainWnd.nGetRunState(), CTestStatus::RUNNING);
    send("Sweeping", 40, CTestStatus::PROGRESS);
    EXPECT_EQ(mainWnd.dGetProgress(), 40);
    send(nullptr, -1, CTestStatus::PROGRESS); // no text, no progress: both stay
    EXPECT_EQ(mainWnd.sGetStatusText(), "Sweeping");
    EXPECT_EQ(mainWnd.dGetProgress(), 40);
    EXPECT_EQ(mainWnd.nGetRunState(), CTestStatus::RUNNING);
    send("Paused", -1, CTestStatus::PAUSED);
    EXPECT_EQ(mainWnd.dGetProgress(), 40);
    send("Execution aborted due to error.", 0, CTestStatus::ERROR);
    EXPECT_EQ(mainWnd.dGetProgress(), 0);
    EXPECT_EQ(mainWnd.nGetRunState(), CTestStatus::ERROR);
}

TEST(FakeMainWindow, PostedStatusGoesToTheViewsAndIsFreedAfterwards)
{
    PostedStatus::freed = 0;
    CFakeMainWindow mainWnd;
    CFakeMainWindow view1, view2; // views that show status records
    mainWnd.SetViews({&view1, &view2});
    std::thread worker(
        [&]
        {
            mainWnd.PostMessage<CTestStatus>(
                WM_PROCESS_STATUS, 0,
                std::make_unique<PostedStatus>("Done", 0, CTestStatus::FINISHED));
        });
    worker.join();
    EXPECT_EQ(PostedStatus::freed.load(), 0);
    CMessageQueue::Current()->DeliverPending();
    EXPECT_EQ(PostedStatus::freed.load(), 1);
    for (CFakeMainWindow* view : {&view1, &view2})
    {
        auto statuses = view->GetStatuses();
        ASSERT_EQ(statuses.size(), 1u);
        EXPECT_EQ(statuses[0].sText, "Done");
        EXPECT_EQ(statuses[0].eState, CTestStatus::FINISHED);
    }
}
