#pragma once
// Test doubles for runs: a scripted process that logs what the run does to
// it, a recording instrument hook, and a fixture with a user-interface thread
// (headless loop) that owns the main window, which is also the test's view.

#include "lexicon/Lexicon.h"
#include "ordovan/Process.h"
#include "ordovan/RunDevices.h"
#include "ordovan/Sequence.h"
#include "ordovan/Session.h"
#include "platform/Event.h"
#include "platform/MessageQueue.h"
#include "testsupport/FakeApplication.h"
#include "testsupport/FakeMainWindow.h"
#include "testsupport/HeadlessLoop.h"
#include "testsupport/RecordingUserMessages.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A log shared by the worker and the test.
class CRunLog
{
public:
    void Add(std::string entry)
    {
        std::lock_guard lock(m_mutex);
        m_entries.push_back(std::move(entry));
    }
    std::vector<std::string> Get() const
    {
        std::lock_guard lock(m_mutex);
        return m_entries;
    }
    void Clear()
    {
        std::lock_guard lock(m_mutex);
        m_entries.clear();
    }

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_entries;
};

// A step of nSegments segments with CheckEvents (true, true) after each. It
// can stop before a segment at a gate (telling the test it got there), do
// work of the test's in each segment, loop until stopped, or throw after a
// segment; it can tell the test that it was destroyed.
class CScriptedProcess : public CProcess
{
public:
    struct Gate
    {
        int nSegment;
        CEvent reached;
        CEvent open;
    };

    CScriptedProcess(const char* name, CRunLog& log, int nSegments = 2, bool enabled = true)
        : CProcess(0, name, enabled, false), m_log(log), m_nSegments(nSegments)
    {
    }
    ~CScriptedProcess() override
    {
        if (m_pDestroyed)
            *m_pDestroyed = true;
    }

    void Start() override
    {
        m_log.Add(sGetName().str() + " start");
        m_bInteractiveSeen = bGetInteractive();
        m_pParentSeen = pGetParent();
        for (int i = 0; m_bEndless || i < m_nSegments; ++i)
        {
            for (Gate* gate : m_gates)
            {
                if (gate->nSegment == i)
                {
                    gate->reached.Set();
                    gate->open.Wait();
                }
            }
            if (m_eachSegment)
                m_eachSegment(i);
            CheckEvents(true, true);
            if (m_throwAfter && i == m_nThrowAfter)
                m_throwAfter();
            if (m_bEndless)
                std::this_thread::yield();
        }
        m_log.Add(sGetName().str() + " end");
    }
    void CheckResources() override {}
    long lGetExecutionTime() override { return 0; }
    bool bGetResources() override
    {
        m_log.Add(sGetName().str() + " get");
        return m_bResourcesAvailable;
    }
    void ReleaseResources() override { m_log.Add(sGetName().str() + " release"); }
    void Restore() override { m_log.Add(sGetName().str() + " restore"); }
    using CProcess::Restore;
    void PostProcessing() override { m_log.Add(sGetName().str() + " post"); }

    std::vector<Gate*> m_gates;
    bool m_bEndless = false;
    int m_nThrowAfter = 0;
    std::function<void()> m_throwAfter;
    // Runs in each segment before the check for requests (worker thread).
    std::function<void(int)> m_eachSegment;
    // Set when the process is destroyed.
    bool* m_pDestroyed = nullptr;
    bool m_bResourcesAvailable = true;
    bool m_bInteractiveSeen = false;
    CTreeNode* m_pParentSeen = nullptr;

private:
    CRunLog& m_log;
    int m_nSegments;
};

// Records the instrument requests of runs with the thread that made them.
class CRecordingRunDevices : public IRunDevices
{
public:
    CRecordingRunDevices() { run_devices::Install(this); }
    ~CRecordingRunDevices() override { run_devices::Install(nullptr); }

    void SignalAbort(CSession& session, CRunAbortRight&) override { Add("abort", session); }
    void EndAbort(CSession& session) override { Add("end abort", session); }
    void Release(CSession& session, bool) override { Add("release", session); }

    struct Call
    {
        std::string what;
        std::thread::id thread;
        bool bRunActive; // whether the test's run still counted as active
    };
    std::vector<Call> Get() const
    {
        std::lock_guard lock(m_mutex);
        return m_calls;
    }

private:
    void Add(const char* what, const CSession& session)
    {
        const bool active = !session.bMayEdit();
        std::lock_guard lock(m_mutex);
        m_calls.push_back(Call{what, std::this_thread::get_id(), active});
    }
    mutable std::mutex m_mutex;
    std::vector<Call> m_calls;
};

// One status as the main window saw it.
struct SeenStatus
{
    std::string text;
    int state;
    const CTreeNode* node;
    friend bool operator==(const SeenStatus&, const SeenStatus&) = default;
};

inline std::ostream& operator<<(std::ostream& out, const SeenStatus& s)
{
    return out << "{\"" << s.text << "\", " << s.state << ", " << s.node << "}";
}

class RunFixture : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(LexSetLanguage("ENU")); }

    void SetUp() override
    {
        m_pMainWnd = std::make_unique<CFakeMainWindow>(m_loop.Queue());
        m_pMainWnd->SetViews({m_pMainWnd.get()});
        m_pMainWnd->SetHandler(
            [this](UINT message, WPARAM, LPARAM lParam)
            {
                if (message == WM_RECEIVER_LOCAL)
                    m_runEnded.Set();
                if (message == WM_CONTINUE_COMPLETE)
                    m_continued.Set();
                if (const auto* status = PeekMessageRecord<CTestStatus>(lParam);
                    message == WM_PROCESS_STATUS && status &&
                    status->m_eState == CTestStatus::PAUSED)
                    m_pausedShown.Set();
                return LRESULT(0);
            });
        m_app.m_pMainWnd = m_pMainWnd.get();
        m_pSession = new CSession(false);
        m_pSequence = new CSequence(false);
        m_pSession->SetSequence(m_pSequence);
        m_app.m_pSession = m_pSession;
    }

    void TearDown() override
    {
        DeleteSession();
        m_loop.Invoke([this] { m_pMainWnd.reset(); });
    }

    // A new test with an empty sequence in place of the one held.
    void NewSession()
    {
        DeleteSession();
        m_pSession = new CSession(false);
        m_pSequence = new CSequence(false);
        m_pSession->SetSequence(m_pSequence);
        m_app.m_pSession = m_pSession;
    }

    void DeleteSession()
    {
        delete m_pSession;
        m_pSession = nullptr;
        m_pSequence = nullptr;
        m_app.m_pSession = nullptr;
    }

    // The views see the run from now on (tree changes made before are not recorded).
    void Watch() { m_pSession->AddView(m_pMainWnd.get()); }

    CScriptedProcess* pAddProcess(const char* name, int nSegments = 2, bool enabled = true)
    {
        auto* process = new CScriptedProcess(name, m_log, nSegments, enabled);
        m_pSequence->AddSubNode(process);
        return process;
    }

    // Waits until the main window has had n WM_RECEIVER_LOCAL in all; false
    // when a run hangs.
    bool bWaitForRunEnds(size_t n)
    {
        while (m_pMainWnd->nCount(WM_RECEIVER_LOCAL) < n)
        {
            if (!m_runEnded.Wait(std::chrono::seconds(60)))
                return false;
        }
        return true;
    }

    std::vector<SeenStatus> Statuses() const
    {
        std::vector<SeenStatus> seen;
        for (const auto& s : m_pMainWnd->GetStatuses())
            seen.push_back(SeenStatus{s.sText.str(), s.eState, s.pNode});
        return seen;
    }

    // The lParam of every WM_RECEIVER_LOCAL, in order.
    std::vector<LPARAM> RunEnds() const
    {
        std::vector<LPARAM> ends;
        for (const auto& r : m_pMainWnd->GetReceived())
        {
            if (r.message == WM_RECEIVER_LOCAL)
                ends.push_back(r.lParam);
        }
        return ends;
    }

    // True when the last message the main window got is WM_RECEIVER_LOCAL.
    bool bEndsWithRunEnd() const
    {
        auto received = m_pMainWnd->GetReceived();
        return !received.empty() && received.back().message == WM_RECEIVER_LOCAL;
    }

    CHeadlessLoop m_loop;
    CRecordingUserMessages m_messages;
    CFakeApplication m_app;
    std::unique_ptr<CFakeMainWindow> m_pMainWnd;
    CSession* m_pSession = nullptr;
    CSequence* m_pSequence = nullptr;
    CRunLog m_log;
    CEvent m_runEnded;
    CEvent m_continued;
    // Set when a step's "Paused" reaches the main window.
    CEvent m_pausedShown;
};
