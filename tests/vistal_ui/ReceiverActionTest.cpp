// A receiver action of the user-interface thread and the user messages of
// another thread: the other thread never reaches the action, not while it
// lives and not while it ends (a run's worker showing its wait cursor or a
// box just as a dialog's Done ends its action), and what the action's own
// thread shows is still counted by it.

#include "vistal/ui/common/ReceiverAction.h"
#include "toolwell/MessageFunctions.h"
#include "toolwell/UserMessages.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

namespace
{
// The process's messages while a case runs: counts what reaches it, from
// any thread, and answers OK.
class CountingMessages : public IUserMessages
{
public:
    CountingMessages() : m_previous(user_messages::GetShared()) { user_messages::Install(this); }
    ~CountingMessages() override { user_messages::Install(&m_previous); }
    CountingMessages(const CountingMessages&) = delete;
    CountingMessages& operator=(const CountingMessages&) = delete;

    int nMessageBox(const CMessageBoxRequest&) override
    {
        ++m_nBoxes;
        return IDOK;
    }
    bool bErrorDialog(QWidget*, const CString&) override
    {
        ++m_nBoxes;
        return true;
    }
    void BeginWaitCursor() override { ++m_nCursors; }
    void EndWaitCursor() override { --m_nCursors; }

    std::atomic<int> m_nBoxes{0};
    std::atomic<int> m_nCursors{0};

private:
    IUserMessages& m_previous;
};

void ShowBox()
{
    CMessageBoxRequest request;
    request.sText = "worker";
    user_messages::Get().nMessageBox(request);
}
} // namespace

TEST(ReceiverActionTest, OnlyItsOwnThreadReachesTheAction)
{
    CountingMessages shared;
    CReceiverAction action(nullptr);
    // The action's own box is its own: a failed call that told of itself
    // adds nothing ("not online" would be a second box).
    EXPECT_FALSE(action.bCall(
        []
        {
            ShowBox();
            return false;
        }));
    EXPECT_EQ(shared.m_nBoxes.load(), 1);
    // Another thread's messages go to the process's messages directly.
    const IUserMessages* seen = nullptr;
    std::thread([&] { seen = &user_messages::Get(); }).join();
    EXPECT_EQ(seen, &shared);
}

// Another thread shows boxes and its wait cursor without a pause while the
// user-interface thread begins and ends actions (each a heap object, so
// that a call into one that has ended is a use of freed memory the
// sanitizer stops at). Every message reaches the process's messages.
TEST(ReceiverActionTest, AnotherThreadsMessagesWhileActionsBeginAndEnd)
{
    CountingMessages shared;
    std::atomic<bool> stop{false};
    std::atomic<int> calls{0};
    std::thread worker(
        [&]
        {
            while (!stop.load())
            {
                {
                    const CWaitCursor wait;
                    ShowBox();
                }
                ++calls;
            }
        });
    // The worker is at it before the first action begins.
    while (calls.load() == 0)
        std::this_thread::yield();
    for (int i = 0; i < 20000; ++i)
    {
        auto action = std::make_unique<CReceiverAction>(nullptr);
        action.reset();
    }
    stop = true;
    worker.join();
    EXPECT_EQ(shared.m_nBoxes.load(), calls.load());
    EXPECT_EQ(shared.m_nCursors.load(), 0);
}
