// A test sequence on a real X display: a sweep, then a signal measurement
// that prompts before each signal, run with Run Test Sequence (which makes no
// test-in-progress window). Every answer given in the prompt with the mouse
// or the keyboard, Measure, Skip, Delete and Return in its text box, leads to
// the next signal's prompt and after the last one to "Done", without any
// other command; the run is never left paused without a prompt.

#include "ordovan/Band.h"
#include "ordovan/Sequence.h"
#include "ordovan/Session.h"
#include "ordovan/Signal.h"
#include "ordovan/SignalList.h"
#include "platform/MessageQueue.h"
#include "processes/tallier/MeasureProcess.h"
#include "support/ReceiverState.h"
#include "testsupport/QtTestSupport.h"
#include "testsupport/SimulatedMainWindowFixture.h"
#include "testsupport/SimulatedSweepTest.h"
#include "vistal/ui/run/SignalMeasurementPromptDlg.h"
#include "widgery/ui/QtText.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace prompt_answers_on_display
{
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;
using P = CSignalMeasurementPromptDlg;

constexpr int ACTIVATION_WAIT_MS = 60000;
constexpr float OLD_AMP = -100.0f;

enum ANSWER
{
    MEASURE,
    SKIP,
    DELETE,
    RETURN_IN_TEXT
};
const char* const ANSWER_NAMES[] = {"Measure", "Skip", "Delete", "Return in the text box"};

class PromptAnswersOnDisplay : public SimulatedMainWindowFixture<>
{
protected:
    void SetUp() override
    {
        if (!ui_test::pRealDisplay())
            GTEST_SKIP() << "no X display for real input (scripts/test starts one)";
        SimulatedMainWindowFixture::SetUp();
        if (HasFatalFailure())
            return;
        const simulated_sweep::Parts parts = simulated_sweep::Build(Test());
        // The receiver as the library keeps the simulated one, so that
        // handing it to its front panel sends it nothing.
        parts.pReceiver->SetModel("ZR-Simulator");
        Test().SetActivePath("Path 1", false);
        simulated_sweep::AddBand(*parts.pSweep, 30e6, 60e6);
        m_pMeasure = new CMeasureProcess;
        m_pMeasure->SetName("Measure");
        m_pMeasure->SetPromptBeforeMeasure(true);
        m_pMeasure->SetPromptMessage("Connect the probe");
        parts.pSequence->AddSubNode(m_pMeasure);
        auto* band = new CBand;
        band->SetName("Band 1");
        m_pMeasure->AddSubNode(band);
        band->SetStartFreq(30e6);
        band->SetStopFreq(200e6);
        band->SetPath("Path 1");
        for (unsigned int i = 0; i < 3; ++i)
            band->SetReceiverStateEnabled(i, i == 0);
        QObject::connect(Frame().statusBar(), &QStatusBar::messageChanged, &Frame(),
                         [this](const QString& text)
                         { m_statuses.push_back(FromQString(text).str()); });
        Frame().show();
        Frame().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&Frame(), ACTIVATION_WAIT_MS));
    }

    static bool bDeliverUntil(const std::function<bool()>& condition)
    {
        const Clock::time_point end = Clock::now() + 60s;
        for (;;)
        {
            CMessageQueue::Current()->DeliverPending();
            QApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            if (condition())
                return true;
            if (Clock::now() > end)
                return false;
            std::this_thread::sleep_for(5ms);
        }
    }

    // The prompt on the screen, once its buttons take an answer.
    P* pAnswerablePrompt()
    {
        for (QWidget* window : QApplication::topLevelWidgets())
            if (auto* prompt = dynamic_cast<P*>(window); prompt && prompt->isVisible())
            {
                auto* measure = ui_test::pFindControl<QPushButton>(prompt, P::IDC_MEASURE);
                if (measure && measure->isEnabled())
                    return prompt;
            }
        return nullptr;
    }
    bool bRunOver()
    {
        return !Test().pGetSequence()->bIsRunning() &&
               Frame().nGetRunState() == CMainFrame::RUN_IDLE;
    }

    // Gives the answer with the mouse or the keyboard in the active prompt.
    static void Answer(P& prompt, ANSWER answer)
    {
        // The prompt has the focus of the window system (a window of the
        // main window's counts as active while the main window has it).
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return QGuiApplication::focusWindow() == prompt.windowHandle(); },
                            ACTIVATION_WAIT_MS));
        if (answer == RETURN_IN_TEXT)
        {
            auto* text = ui_test::pFindControl<QPlainTextEdit>(&prompt, P::IDC_PROMPT);
            ASSERT_NE(text, nullptr);
            QTest::mouseClick(text->viewport(), Qt::LeftButton);
            QTest::keyClicks(QApplication::focusWidget(), "ok");
            ASSERT_EQ(QApplication::focusWidget(), text);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            return;
        }
        const int nId = answer == MEASURE ? P::IDC_MEASURE
                        : answer == SKIP  ? P::IDC_SKIP
                                          : P::IDC_DELETE;
        auto* button = ui_test::pFindControl<QPushButton>(&prompt, nId);
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
    }

    CMeasureProcess* m_pMeasure = nullptr;
    std::vector<std::string> m_statuses;
};
} // namespace prompt_answers_on_display

using prompt_answers_on_display::PromptAnswersOnDisplay;

TEST_F(PromptAnswersOnDisplay, EveryAnswerLeadsToTheNextPromptAndToDone)
{
    using namespace prompt_answers_on_display;
    // One answer a signal, in ascending frequency.
    for (const std::vector<ANSWER>& answers :
         {std::vector<ANSWER>{MEASURE, SKIP, DELETE}, std::vector<ANSWER>{RETURN_IN_TEXT, SKIP},
          std::vector<ANSWER>{SKIP, RETURN_IN_TEXT}})
    {
        // The signals, one a prompt, at their old amplitude.
        std::vector<CSignal*> old;
        Test().pGetSignalList()->GetSignalList(nullptr, old);
        Test().Delete(old);
        std::vector<CSignal*> signals;
        for (size_t i = 0; i < answers.size(); ++i)
            signals.push_back(Test().Insert(new CSignal(48e6 * double(i + 1), OLD_AMP)));
        m_pMeasure->SetSignals(signals);
        m_statuses.clear();
        ASSERT_TRUE(Frame().OnCommand(CMainFrame::ID_RUN_TEST_SEQUENCE));
        EXPECT_EQ(Frame().m_pTestDlg, nullptr);

        for (size_t i = 0; i < answers.size(); ++i)
        {
            SCOPED_TRACE(std::to_string(i) + " " + ANSWER_NAMES[answers[i]]);
            P* prompt = nullptr;
            ASSERT_TRUE(bDeliverUntil([&] { return (prompt = pAnswerablePrompt()) != nullptr; }))
                << "no prompt; the run is " << (m_statuses.empty() ? "" : m_statuses.back());
            const QPointer<P> answered(prompt);
            Answer(*prompt, answers[i]);
            // The prompt goes with its answer, and the run goes on.
            ASSERT_TRUE(bDeliverUntil([&] { return !answered || !answered->isVisible(); }));
        }
        ASSERT_TRUE(bDeliverUntil([this] { return bRunOver(); }))
            << "the run is " << (m_statuses.empty() ? "" : m_statuses.back());
        EXPECT_EQ(pAnswerablePrompt(), nullptr);
        ASSERT_FALSE(m_statuses.empty());
        EXPECT_EQ(m_statuses.back(), "Done");

        std::vector<CSignal*> listed;
        Test().pGetSignalList()->GetSignalList(nullptr, listed);
        size_t kept = 0;
        for (size_t i = 0; i < answers.size(); ++i)
        {
            SCOPED_TRACE(ANSWER_NAMES[answers[i]]);
            const bool inList = std::find(listed.begin(), listed.end(), signals[i]) != listed.end();
            EXPECT_EQ(inList, answers[i] != DELETE);
            if (!inList)
                continue;
            ++kept;
            const bool measured = answers[i] == MEASURE || answers[i] == RETURN_IN_TEXT;
            EXPECT_EQ(signals[i]->fGetPeakAmp() != OLD_AMP, measured);
        }
        EXPECT_EQ(listed.size(), kept);
    }
}
