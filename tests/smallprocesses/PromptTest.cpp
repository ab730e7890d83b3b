// The prompt step run in a sequence against the main window's test double:
// the box that the worker waits on, the Continue/Cancel prompt that pauses
// the run until the operator answers, and the step's report text.

#include "processes/askel/PromptProcess.h"
#include "processes/plottel/GraphSettingsProcess.h"
#include "richtext/RichText.h"
#include "testsupport/StepRunFixture.h"
#include "toolwell/UserMessages.h"

#include <algorithm>

namespace
{
class Prompt : public StepRunFixture
{
protected:
    // A prompt of that style and message, then a step that shows whether the
    // run went on after it (its settings reach the main window).
    CPromptProcess* pAddPrompt(PROMPTSTYLE style, const char* message)
    {
        auto* prompt = pAdd<CPromptProcess>("Prompt");
        prompt->SetStyle(style);
        prompt->SetMessage(message);
        pAdd<CGraphSettingsProcess>("Graph Settings");
        return prompt;
    }

    // True when a text exactly equal to status is among StatusTexts().
    bool bSeen(const char* status) const
    {
        const std::vector<std::string> texts = StatusTexts();
        return std::find(texts.begin(), texts.end(), status) != texts.end();
    }
};
} // namespace

TEST_F(Prompt, OkStyleShowsABoxThatTheWorkerWaitsOn)
{
    // Runs once with a message and once with an empty one; the empty message must still show a
    // box.
    for (const char* message : {"Connect the antenna to port 2.", ""})
    {
        SCOPED_TRACE(message);
        TearDown();
        SetUp();
        // Boxes already recorded after SetUp are counted so that only this run's boxes are
        // checked.
        const size_t before = m_messages.GetShown().size();
        pAddPrompt(PROMPTSTYLE_OK, message);
        size_t boxesWhenTheRunWentOn = 0;
        // When the step after the prompt hands over its settings, records how many boxes were
        // shown by then; a count of 1 proves the box came before the run went on.
        m_onMessage = [&](UINT msg, LPARAM)
        {
            if (msg == WM_APPLY_GRAPH_SETTINGS)
                boxesWhenTheRunWentOn = m_messages.GetShown().size() - before;
        };
        bool failed = true;
        ASSERT_TRUE(bRun(&failed));
        EXPECT_FALSE(failed);

        const std::vector<CRecordingUserMessages::Shown> shown = m_messages.GetShown();
        ASSERT_EQ(shown.size(), before + 1);
        const CMessageBoxRequest& box = shown.back().request;
        EXPECT_EQ(box.sText, message);
        EXPECT_EQ(box.sCaption, "Prompt");
        // Only the button and icon bits are compared; other bits of nType are not checked.
        EXPECT_EQ(box.nType & (MB_TYPEMASK | MB_ICONMASK), MB_OK | MB_ICONINFORMATION);
        // The box is raised off both the test thread and the message-loop thread.
        EXPECT_NE(shown.back().thread, std::this_thread::get_id());
        EXPECT_NE(shown.back().thread, m_loop.ThreadId());
        EXPECT_EQ(boxesWhenTheRunWentOn, 1u);
        // An OK prompt neither asks the main window to continue nor pauses the run.
        EXPECT_EQ(nGot(WM_PROMPT_CONTINUE), 0u);
        EXPECT_FALSE(bSeen("Paused"));
    }
}

TEST_F(Prompt, ContinueCancelStylePausesTheRunUntilTheOperatorAnswers)
{
    struct Case
    {
        const char* message;
        bool bContinue;
        size_t nextStepRuns;
        const char* end;
    };
    // Continuing runs the next step once and ends with "Done"; cancelling skips it and ends with
    // the stop text.
    const Case cases[] = {
        {"Check the cables.", true, 1, "Done"},
        {"", true, 1, "Done"},
        {"Swap the antenna.", false, 0, "Execution stopped by user."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.message);
        TearDown();
        SetUp();
        const size_t before = m_messages.GetShown().size();
        pAddPrompt(PROMPTSTYLE_CONTINUE_CANCEL, c.message);
        CEvent paused;
        // Signals paused once a status message reports the PAUSED state; the answering callback
        // waits on it.
        m_onMessage = [&](UINT msg, LPARAM lParam)
        {
            if (const auto* status = PeekMessageRecord<CTestStatus>(lParam);
                msg == WM_PROCESS_STATUS && status && status->m_eState == CTestStatus::PAUSED)
                paused.Set();
        };

        // The operator answers once the run has paused behind the prompt.
        bool failed = true;
        // The callback runs alongside the run: it waits up to 60 seconds for the pause, checks
        // that the main window got the prompt and the next step has not run, then resumes with
        // Start or ends with Stop.
        ASSERT_TRUE(bRun(&failed,
                         [&]
                         {
                             ASSERT_TRUE(paused.Wait(std::chrono::seconds(60)));
                             EXPECT_EQ(m_pMainWnd->GetPrompts(), std::vector<CString>{c.message});
                             EXPECT_EQ(nGot(WM_APPLY_GRAPH_SETTINGS), 0u);
                             if (c.bContinue)
                                 m_pSession->Start();
                             else
                                 m_pSession->Stop();
                         }));
        EXPECT_FALSE(failed);
        EXPECT_EQ(nGot(WM_APPLY_GRAPH_SETTINGS), c.nextStepRuns);
        EXPECT_EQ(bSeen("Resuming from pause"), c.bContinue);
        // WM_CONTINUE_COMPLETE arrives once after resuming and not at all after stopping.
        EXPECT_EQ(nGot(WM_CONTINUE_COMPLETE), c.bContinue ? 1u : 0u);
        EXPECT_TRUE(bSeen(c.end));
        // This style shows no message box; the prompt goes to the main window instead.
        EXPECT_EQ(m_messages.GetShown().size(), before);
    }
}

TEST_F(Prompt, ReportShowsTheLabelAndTheMessageOnTheNextLine)
{
    CPromptProcess step;
    step.SetMessage("Connect the antenna.");
    EXPECT_TRUE(step.bReportable());
    CRichText report;
    ASSERT_TRUE(report.SetTextRTF(step.sGetReport(2)));
    // The label ends with a space and each line with \r\n.
    EXPECT_EQ(report.sGetPlainText().str(), "Prompt Message: \r\nConnect the antenna.\r\n");
    // Level 2: one inch.
    EXPECT_EQ(report.GetParagraphs().front().format.nLeftIndent, 1440);
}

TEST_F(Prompt, CopiesKeepMessageAndStyleButNotThePromptText)
{
    CPromptProcess step;
    EXPECT_EQ(step.eGetStyle(), PROMPTSTYLE_OK);
    step.SetMessage("Check the cables.");
    step.SetStyle(PROMPTSTYLE_CONTINUE_CANCEL);
    step.SetPrompt("shown in the view");
    // The copy constructor leaves the prompt text empty, while the assignment below copies it.
    CPromptProcess copy(step);
    EXPECT_EQ(copy.sGetMessage(), "Check the cables.");
    EXPECT_EQ(copy.eGetStyle(), PROMPTSTYLE_CONTINUE_CANCEL);
    EXPECT_EQ(copy.sGetPrompt(), "");
    CPromptProcess assigned;
    assigned = step;
    EXPECT_EQ(assigned.sGetPrompt(), "shown in the view");
    EXPECT_EQ(assigned.eGetStyle(), PROMPTSTYLE_CONTINUE_CANCEL);
}
