// The Continue/Cancel prompt over a real run paused behind a prompt step:
// its texts, and what each button does to the run and tells the window.

#include "mainapp/PromptContinueDlg.h"
#include "lexicon/Lexicon.h"
#include "ordovan/Sequence.h"
#include "ordovan/Session.h"
#include "platform/Event.h"
#include "processes/askel/PromptProcess.h"
#include "testsupport/FakeApplication.h"
#include "testsupport/QtTestSupport.h"
#include "testsupport/RecordingTarget.h"
#include "toolwell/AppAccess.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <gtest/gtest.h>

#include <chrono>

namespace
{
// The main window: records what it gets, hands the run's statuses to a
// callback and opens nothing.
class MainWindow : public CRecordingTarget
{
public:
    // Called for each message before it is recorded, so the test can watch the run's statuses as
    // they arrive.
    std::function<void(UINT, LPARAM)> onMessage;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (onMessage)
            onMessage(message, lParam);
        return CRecordingTarget::WindowProc(message, wParam, lParam);
    }
};

// Delivers the user-interface thread's messages until done() or 120 s.
bool bPumpUntil(const std::function<bool()>& done)
{
    // A deadline, so a run that never reaches the state makes the calling assertion fail instead
    // of leaving the test hanging.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!done())
    {
        if (std::chrono::steady_clock::now() > end)
            return false;
        QApplication::processEvents();
        // processEvents does not carry out deferred deletes, so they are delivered here; without
        // this, a dialog deleted later would stay alive and its QPointer would never turn null.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        CMessageQueue::Current()->DeliverPending();
    }
    return true;
}
} // namespace

TEST(PromptContinueDlgTest, ShowsItsTextsAndTheStepsTextAsPlainText)
{
    ASSERT_TRUE(LexSetLanguage("ENU"));
    CPromptContinueDlg dlg(nullptr);
    dlg.SetMessage("<b>Connect</b> the antenna.");
    EXPECT_EQ(dlg.windowTitle(), "Prompt Continue/Cancel");
    EXPECT_EQ(ui_test::pFindControl<QPushButton>(&dlg, 1005)->text(), "Continue");
    EXPECT_EQ(ui_test::pFindControl<QPushButton>(&dlg, 2)->text(), "Cancel");
    EXPECT_EQ(ui_test::pFindControl<QLabel>(&dlg, 1006)->text(), "Message");
    auto* box = ui_test::pFindControl<QPlainTextEdit>(&dlg, 1004);
    EXPECT_TRUE(box->isReadOnly());
    // The markup is shown as it stands, not rendered, in a read-only box.
    EXPECT_EQ(box->toPlainText(), "<b>Connect</b> the antenna.");
    EXPECT_TRUE(ui_test::pFindControl<QPushButton>(&dlg, 1005)->isDefault());
    ui_test::SavePng(dlg, "prompt_continue_dlg");
}

TEST(PromptContinueDlgTest, ContinueResumesTheRunAndCancelStopsIt)
{
    ASSERT_TRUE(LexSetLanguage("ENU"));
    struct Case
    {
        int button;
        bool nextStepRan;
    };
    // The button number and whether the second step prompted: Continue (1005) lets the run reach
    // the second step, Cancel (2) stops it at the first.
    for (const Case& c : {Case{1005, true}, Case{2, false}})
    {
        SCOPED_TRACE(c.button);
        MainWindow main;
        CFakeApplication app;
        app.m_pMainWnd = &main;
        // The app is global and stays set until the end of the round, where it is cleared again.
        SetApp(&app);
        auto* test = new CSession(false);
        auto* sequence = new CSequence(false);
        test->SetSequence(sequence);
        app.m_pSession = test;
        // Registered as a view, so the main window receives the run's prompt and status messages.
        test->AddView(&main);
        auto* prompt = new CPromptProcess(false);
        prompt->SetName("Prompt");
        prompt->SetStyle(PROMPTSTYLE_CONTINUE_CANCEL);
        prompt->SetMessage("Swap the antenna.");
        sequence->AddSubNode(prompt);
        auto* next = new CPromptProcess(false);
        next->SetName("Next");
        next->SetStyle(PROMPTSTYLE_CONTINUE_CANCEL);
        sequence->AddSubNode(next);

        bool paused = false;
        main.onMessage = [&](UINT message, LPARAM lParam)
        {
            if (const auto* status = PeekMessageRecord<CTestStatus>(lParam);
                message == WM_PROCESS_STATUS && status && status->m_eState == CTestStatus::PAUSED)
                paused = true;
        };
        test->Start();
        // The run is now held at the first step's prompt, which has asked the window for exactly
        // one Continue prompt.
        ASSERT_TRUE(bPumpUntil([&] { return paused; }));
        ASSERT_EQ(main.nCount(WM_PROMPT_CONTINUE), 1u);

        // A QPointer turns null when the dialog is deleted, which the pump below waits for.
        QPointer<CPromptContinueDlg> dlg = new CPromptContinueDlg(&main);
        dlg->show();
        ui_test::pFindControl<QPushButton>(dlg.data(), c.button)->click();
        // The click tells the main window by a single WM_PARENTNOTIFY whose wParam is WM_DESTROY
        // and whose lParam is the dialog's widget, and then hides the dialog.
        ASSERT_EQ(main.nCount(WM_PARENTNOTIFY), 1u);
        const CRecordingTarget::Received told = main.GetReceived().back();
        EXPECT_EQ(told.wParam, WPARAM(WM_DESTROY));
        EXPECT_EQ(told.lParam, reinterpret_cast<LPARAM>(static_cast<QWidget*>(dlg.data())));
        EXPECT_FALSE(dlg->isVisible());

        // The second step prompts again only when the run went on.
        ASSERT_TRUE(bPumpUntil(
            [&] { return main.nCount(WM_PROMPT_CONTINUE) == (c.nextStepRan ? 2u : 1u) && !dlg; }));
        if (c.nextStepRan)
            test->Stop();
        sequence->StopAndWait();
        EXPECT_EQ(main.nCount(WM_PROMPT_CONTINUE), c.nextStepRan ? 2u : 1u);
        // The session is detached from the app before it is deleted, so the global app never
        // points at a freed test.
        app.m_pSession = nullptr;
        delete test;
        SetApp(nullptr);
    }
}
