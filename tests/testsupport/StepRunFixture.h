#pragma once
// A test with an empty sequence, run on the sequence's worker: a
// user-interface thread (headless loop) that owns the main window, which
// records what it gets and hands each message to the test's handler,
// recorded message boxes and the application object. For the small steps of
// a sequence, which talk to the user interface only.

#include "lexicon/Lexicon.h"
#include "ordovan/Process.h"
#include "ordovan/Sequence.h"
#include "ordovan/Session.h"
#include "platform/Event.h"
#include "testsupport/FakeApplication.h"
#include "testsupport/FakeMainWindow.h"
#include "testsupport/HeadlessLoop.h"
#include "testsupport/RecordingUserMessages.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class StepRunFixture : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(LexSetLanguage("ENU")); }

    void SetUp() override
    {
        m_pMainWnd =
            m_loop.Invoke([this] { return std::make_unique<CFakeMainWindow>(m_loop.Queue()); });
        m_pMainWnd->SetViews({m_pMainWnd.get()});
        m_pMainWnd->SetHandler(
            [this](UINT message, WPARAM, LPARAM lParam)
            {
                if (m_onMessage)
                    m_onMessage(message, lParam);
                if (message == WM_RECEIVER_LOCAL)
                    m_runEnded.Set();
                return LRESULT(0);
            });
        m_app.m_pMainWnd = m_pMainWnd.get();
        m_pSession = new CSession(false);
        m_pSequence = new CSequence(false);
        m_pSession->SetSequence(m_pSequence);
        m_app.m_pSession = m_pSession;
        // The test's views get the run's statuses.
        m_pSession->AddView(m_pMainWnd.get());
    }

    void TearDown() override
    {
        m_pSequence->StopAndWait();
        delete m_pSession;
        m_pSession = nullptr;
        m_pSequence = nullptr;
        m_app.m_pSession = nullptr;
        m_loop.Invoke(
            [this]
            {
                m_onMessage = nullptr;
                m_pMainWnd.reset();
            });
        m_app.m_pMainWnd = nullptr;
    }

    // Appends a step to the sequence (which owns it) and returns it.
    template <class T> T* pAdd(const char* name)
    {
        auto* step = new T(false);
        step->SetName(name);
        m_pSequence->AddSubNode(step);
        return step;
    }

    // Runs the sequence to its end; false when it hangs. failed tells whether
    // the run ended with an error. meanwhile runs on the test's thread once
    // the run has started (the operator's part).
    bool bRun(bool* failed = nullptr, const std::function<void()>& meanwhile = {})
    {
        const size_t before = m_pMainWnd->nCount(WM_RECEIVER_LOCAL);
        m_pSession->Start();
        if (meanwhile)
            meanwhile();
        while (m_pMainWnd->nCount(WM_RECEIVER_LOCAL) == before)
        {
            if (!m_runEnded.Wait(std::chrono::seconds(60)))
                return false;
        }
        m_pSequence->StopAndWait();
        if (failed)
            *failed = m_pMainWnd->GetReceived().back().lParam != 0;
        return true;
    }

    // How often the main window got the message.
    size_t nGot(UINT message) const { return m_pMainWnd->nCount(message); }

    // The texts of the statuses the main window passed on, in order.
    std::vector<std::string> StatusTexts() const
    {
        std::vector<std::string> texts;
        for (const CFakeMainWindow::Status& status : m_pMainWnd->GetStatuses())
            texts.push_back(status.sText.str());
        return texts;
    }

    CHeadlessLoop m_loop;
    CRecordingUserMessages m_messages;
    CFakeApplication m_app;
    std::unique_ptr<CFakeMainWindow> m_pMainWnd;
    // Called on the user-interface thread for every message the main window
    // gets, after it is recorded and before the main window's own handling.
    std::function<void(UINT, LPARAM)> m_onMessage;
    CEvent m_runEnded;
    CSession* m_pSession = nullptr;
    CSequence* m_pSequence = nullptr;
};
