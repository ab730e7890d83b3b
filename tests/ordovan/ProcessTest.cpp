/*
 * Drives CScriptedProcess through CheckEvents and Pause against run requests queued on the test
 * thread's own message queue, and checks the outcome, the process log, the requests left over and
 * the session's halted event. Queue posts the requests before the call; Drain empties the queue
 * afterwards and returns the run requests that were not taken. Drain also runs in TearDown so no
 * message leaks into the next test. Outcome turns a normal return, a status exception or a user
 * exception into one of three values, so each row of the table can state its result. Other tests
 * check the status reports sent to the main window and which session a process reports to.
 */
#include "RunFixture.h"

#include "persist/Exception.h"

#include <optional>

namespace
{
// CheckEvents and Pause run on the thread that calls them, against that
// thread's queue: here the test's own thread, with the requests queued first.
class Process : public RunFixture
{
protected:
    // Drains before the base teardown, so messages left by a failing case are gone before the next
    // test starts.
    void TearDown() override
    {
        Drain();
        RunFixture::TearDown();
    }

    // Takes every thread message (and a quit) from this thread's queue; the
    // run requests among them, in order.
    static std::vector<UINT> Drain()
    {
        std::vector<UINT> left;
        MSG msg;
        auto queue = CMessageQueue::Current();
        // Loops until the queue is empty; messages outside the run-request range, a quit among
        // them, are taken but not returned.
        while (queue->PeekMessage(msg, 0, 0, true))
        {
            // Relies on the run requests lying between WM_PROCESS_START and WM_PROCESS_STOP; START
            // - 1 and STOP + 1 fall outside and are dropped.
            if (msg.message >= WM_PROCESS_START && msg.message <= WM_PROCESS_STOP)
                left.push_back(msg.message);
        }
        return left;
    }

    static void Queue(const std::vector<UINT>& messages)
    {
        auto queue = CMessageQueue::Current();
        for (UINT message : messages)
        {
            // A quit needs PostQuitMessage; every other value is posted as a thread message.
            if (message == WM_QUIT)
                queue->PostQuitMessage(0);
            else
                queue->PostThreadMessage(message);
        }
    }
};

enum OUTCOME
{
    RETURNED,
    STOPPED,
    NO_RESOURCES
};

// Runs call and reports how it ended; a status exception must carry 0, checked on the spot.
template <class F> OUTCOME Outcome(F call)
{
    try
    {
        call();
        return RETURNED;
    }
    catch (CProcess::STATUS_EXCEPTION e)
    {
        EXPECT_EQ(e, 0);
        return STOPPED;
    }
    catch (const CUserException&)
    {
        // The table expects this outcome only for a resume with no resources.
        return NO_RESOURCES;
    }
}

constexpr UINT START = WM_PROCESS_START;
constexpr UINT PAUSE = WM_PROCESS_PAUSE;
// Lies inside the drained range, so Drain would report it if it were left queued.
constexpr UINT OTHER = WM_PROCESS_PAUSE + 1; // 35032
constexpr UINT STOP = WM_PROCESS_STOP;
} // namespace

TEST_F(Process, RunRequestsAreTakenStopFirstAndStaleResumesDropped)
{
    // Each row states what is queued, how the process is called and what must follow. Example,
    // "stop behind a stale resume": START then STOP are queued; the stop is taken first, so the
    // call throws (STOPPED), the log reads restore, release, post, START stays queued, and the
    // halted event is set.
    struct Case
    {
        const char* name;
        std::vector<UINT> queued;
        bool bCallPause; // Pause directly instead of CheckEvents (true, true)
        bool bAllowPause;
        bool bResources;
        OUTCOME outcome;
        std::vector<std::string> log;
        // Run requests still queued after the call, in order.
        std::vector<UINT> left;
        // Whether the session's halted event must be signalled.
        bool bRunEvent;
    } cases[] = {
        {"nothing", {}, false, true, true, RETURNED, {}, {}, false},
        {"unrelated message", {START - 1, STOP + 1}, false, true, true, RETURNED, {}, {}, false},
        {"stale resume dropped", {START, OTHER}, false, true, true, RETURNED, {}, {}, false},
        {"stop behind a stale resume",
         {START, STOP},
         false,
         true,
         true,
         STOPPED,
         {"restore", "release", "post"},
         {START},
         true},
        {"stop behind a pause",
         {PAUSE, STOP},
         false,
         true,
         true,
         STOPPED,
         {"restore", "release", "post"},
         {PAUSE},
         true},
        {"quit", {WM_QUIT}, false, true, true, STOPPED, {"restore", "release", "post"}, {}, true},
        {"pause not allowed stays",
         {PAUSE, START},
         false,
         false,
         true,
         RETURNED,
         {},
         {PAUSE, START},
         false},
        {"pause then resume",
         {PAUSE, START},
         false,
         true,
         true,
         RETURNED,
         {"release", "post", "get"},
         {},
         true},
        {"stale resume, pause, resume",
         {START, PAUSE, START},
         false,
         true,
         true,
         RETURNED,
         {"release", "post", "get"},
         {},
         true},
        {"extra pauses swallowed while paused",
         {PAUSE, PAUSE, OTHER, PAUSE, START},
         false,
         true,
         true,
         RETURNED,
         {"release", "post", "get"},
         {},
         true},
        // A stop of a paused step neither takes its resources again nor
        // restores: it unwinds as it is, whether or not they could be had.
        {"stop while paused", {STOP}, true, true, true, STOPPED, {"release", "post"}, {}, true},
        {"stop while paused, resources gone",
         {STOP},
         true,
         true,
         false,
         STOPPED,
         {"release", "post"},
         {},
         true},
        {"quit while paused counts as a stop",
         {WM_QUIT},
         true,
         true,
         true,
         STOPPED,
         {"release", "post"},
         {},
         true},
        {"resume, resources gone",
         {START},
         true,
         true,
         false,
         NO_RESOURCES,
         {"release", "post", "get"},
         {},
         true},
    };
    CEvent& halted = m_pSession->GetRunEvent(CSession::RUN_EVENT_HALTED);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_log.Clear();
        // The event would otherwise stay signalled from the previous case.
        halted.Reset();
        // A new process for each case, so no paused state or log carries over.
        CScriptedProcess process("P", m_log);
        process.m_bResourcesAvailable = c.bResources;
        Queue(c.queued);

        OUTCOME outcome = Outcome(
            [&]
            {
                if (c.bCallPause)
                    process.Pause();
                else
                    process.CheckEvents(c.bAllowPause, true);
            });

        EXPECT_EQ(outcome, c.outcome);
        std::vector<std::string> expected;
        for (const std::string& entry : c.log)
            expected.push_back("P " + entry);
        EXPECT_EQ(m_log.Get(), expected);
        // Also empties the queue, so the next case starts with nothing queued.
        EXPECT_EQ(Drain(), c.left);
        EXPECT_EQ(halted.TryWait(), c.bRunEvent);
    }
}

TEST_F(Process, PauseAndResumeReportToTheMainWindowOfTheCurrentTest)
{
    // Not in a tree: the process reports for the application's current test.
    CScriptedProcess process("P", m_log);
    Queue({PAUSE, START});
    process.CheckEvents(true, true);
    // The pause and resume reports reach the main window asynchronously; this waits up to a minute
    // for the final one.
    ASSERT_TRUE(m_continued.Wait(std::chrono::seconds(60)));

    EXPECT_EQ(Statuses(),
              (std::vector<SeenStatus>{{"Paused", CTestStatus::PAUSED, nullptr},
                                       {"Resuming from pause", CTestStatus::RUNNING, nullptr}}));
    for (const auto& status : m_pMainWnd->GetStatuses())
        EXPECT_EQ(status.dValue, -1.0);
    EXPECT_EQ(m_pMainWnd->GetMessages(),
              (std::vector<UINT>{WM_PROCESS_STATUS, WM_TEST_STATUS, WM_PROCESS_STATUS,
                                 WM_TEST_STATUS, WM_CONTINUE_COMPLETE}));

    // Without a test nothing is reported.
    m_app.m_pSession = nullptr;
    const CString text = "x";
    // With no current test this report is dropped.
    process.ShowStatus(&text, 50.0, CTestStatus::PROGRESS);
    // Messages to one target are delivered in the order they were posted.
    m_pMainWnd->PostMessage(WM_CONTINUE_COMPLETE, 0, 0);
    ASSERT_TRUE(m_continued.Wait(std::chrono::seconds(60)));
    // Still the two status messages of the pause and resume.
    EXPECT_EQ(m_pMainWnd->nCount(WM_PROCESS_STATUS), 2u);
}

TEST_F(Process, ProcessInATreeBelongsToItsTest)
{
    CScriptedProcess* process = pAddProcess("P");
    CSession other(false);
    // The application's current test now differs from the tree's.
    m_app.m_pSession = &other;
    // A process in a tree reports for the tree's own test, not the application's current one.
    EXPECT_EQ(process->pGetSession(), m_pSession);
    EXPECT_EQ(m_pSequence->pGetSession(), m_pSession);

    CScriptedProcess loose("Q", m_log);
    // A loose process follows the application's current test, while a loose sequence has none.
    EXPECT_EQ(loose.pGetSession(), &other);
    CSequence looseSequence(false);
    EXPECT_EQ(looseSequence.pGetSession(), nullptr);
    // Restores the fixture's test before teardown.
    m_app.m_pSession = m_pSession;
}
