// The per-signal prompts: the signal measurement prompt in a real
// measurement run that prompts before each signal (its answers reach the
// run through the hidden test-in-progress dialog's Continue, as from the
// main window), the OK/Skip question's text and answers, and the notice of
// the signals left out.

#include "RunDialogFixture.h"

#include "ordovan/SignalList.h"
#include "support/FreqRange.h"
#include "vistal/ui/run/OkSkipDlg.h"
#include "vistal/ui/run/SignalMeasurementPromptDlg.h"
#include "vistal/ui/run/UnMeasuredSignalsDlg.h"
#include "widgery/ui/QtText.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>

#include <algorithm>

namespace
{
using P = CSignalMeasurementPromptDlg;

class Prompts : public RunDialogFixture
{
protected:
    // The four prompt buttons as "MSTD" with '-' for a disabled one.
    static std::string PromptButtons(const P* prompt)
    {
        std::string s;
        for (const auto& [id, c] : {std::pair{P::IDC_MEASURE, 'M'}, std::pair{P::IDC_SKIP, 'S'},
                                    std::pair{P::IDC_STOP, 'T'}, std::pair{P::IDC_DELETE, 'D'}})
        {
            auto* button = ui_test::pFindControl<QPushButton>(prompt, id);
            s += button && button->isEnabled() ? c : '-';
        }
        return s;
    }
};
} // namespace

// A run that prompts before each signal: the main window makes the prompt on
// 35036 and enables it on 35101; before that all four buttons are off. The
// prompt shows its text as plain text and the current signal in the
// application's unit. Measure measures the signal, Skip passes over it,
// Delete takes it out of the signal list, each posting one 35100 (which the
// main window hands to the dialog's Continue); Stop posts none and the run
// stops. Every answer tells the main window (WM_PARENTNOTIFY) and the
// prompt goes.
TEST_F(Prompts, EachAnswerReachesTheRun)
{
    struct Case
    {
        int button;
        size_t continues;
        bool measured;
        bool listed;
        const char* endStatus;
    };
    for (const Case& c :
         {Case{P::IDC_MEASURE, 1, true, true, "Done"}, Case{P::IDC_SKIP, 1, false, true, "Done"},
          Case{P::IDC_DELETE, 1, false, false, "Done"},
          Case{P::IDC_STOP, 0, false, true, "Execution stopped by user."}})
    {
        SCOPED_TRACE(c.button);
        TearDown();
        SetUp();
        m_app.m_options.m_eFreqUnit = FREQ_MHZ;
        UseMeasurement();
        m_pMeasure->SetPromptBeforeMeasure(true);
        m_pMeasure->SetPromptMessage("<b>Check the cable</b> & go");
        CSignal* signal = m_pSession->Insert(new CSignal(48e6, -100.0f));
        m_pMeasure->SetSignals({signal});

        QPointer<P> prompt;
        std::string buttonsAtDisplay;
        LPARAM notified = 0;
        m_onMessage = [&](UINT message, WPARAM wParam, LPARAM lParam)
        {
            if (message == WM_SIGNAL_MEASUREMENT_PROMPT)
            {
                const auto* record = PeekMessageRecord<CMeasurePromptRecord>(lParam);
                ASSERT_NE(record, nullptr);
                const MEASURE_PROMPT_INFO* info = &record->info;
                prompt = new P;
                prompt->Display(info->pszPrompt, info->pProcess, m_pMainWnd.get());
                buttonsAtDisplay = PromptButtons(prompt);
            }
            else if (message == WM_INIT_PROMPT_BUTTONS && prompt)
            {
                // The buttons go on only once the worker has paused, having
                // given the receiver back: an answer may hand it over.
                EXPECT_TRUE(m_pSequence->bIsPaused());
                prompt->InitButtons();
            }
            else if (message == WM_PARENTNOTIFY && wParam == WM_DESTROY)
                notified = lParam;
        };
        MakeDialog(false)->hide();
        StartRun();
        ASSERT_TRUE(bPumpUntil([&] { return prompt && PromptButtons(prompt) == "MSTD"; }));
        EXPECT_EQ(buttonsAtDisplay, "----");
        EXPECT_EQ(
            FromQString(
                ui_test::pFindControl<QPlainTextEdit>(prompt.data(), P::IDC_PROMPT)->toPlainText()),
            "<b>Check the cable</b> & go");
        EXPECT_EQ(FromQString(
                      ui_test::pFindControl<QLabel>(prompt.data(), P::IDC_CURRENT_SIGNAL)->text()),
                  "Current Signal:48.000000 MHz");
        EXPECT_EQ(prompt->windowTitle(), "Signal Measurement Prompt");

        const auto* widget = static_cast<const QWidget*>(prompt.data());
        ui_test::pFindControl<QPushButton>(prompt.data(), c.button)->click();
        EXPECT_EQ(notified, reinterpret_cast<LPARAM>(widget));
        ASSERT_TRUE(bPumpUntil([&] { return nStatuses(c.endStatus) == 1; })) << StatusTexts();
        EXPECT_FALSE(prompt);
        EXPECT_EQ(nGot(WM_TEST_DIALOG_CONTINUE), c.continues);
        std::vector<CSignal*> listed;
        m_pSession->pGetSignalList()->GetSignalList(nullptr, listed);
        EXPECT_EQ(listed.size(), c.listed ? 1u : 0u);
        if (c.listed)
        {
            EXPECT_EQ(signal->fGetPeakAmp() > -90.0f, c.measured);
        }
    }
}

// The OK/Skip question in GHz: the frequency with three decimals and the
// unit name right after it, amplitudes with two decimals and their unit,
// an unset one empty; the caption and buttons.
TEST_F(Prompts, OkSkipQuestionShowsTheApplicationUnits)
{
    struct Case
    {
        int freqUnit;
        int ampUnit;
        const char* frequency;
        const char* before;
        const char* after;
    };
    const float oldAmps[3] = {-100.0f, NOVAL, -101.5f};
    const float newAmps[3] = {-62.0f, -63.25f, NOVAL};
    for (const Case& c : {Case{FREQ_GHZ, AMP_DBM, "Frequency = 0.048GHz \r\n",
                               "Peak = -100.00dBm, Quasi-Peak = , Avg = -101.50dBm\r\n",
                               "Peak = -62.00dBm, Quasi-Peak = -63.25dBm, Avg = .\r\n"},
                          Case{FREQ_KHZ, AMP_DBUV, "Frequency = 48000.000KHz \r\n",
                               "Peak = 6.99dBuV, Quasi-Peak = , Avg = 5.49dBuV\r\n",
                               "Peak = 44.99dBuV, Quasi-Peak = 43.74dBuV, Avg = .\r\n"}})
    {
        m_app.m_options.m_eFreqUnit = c.freqUnit;
        m_app.m_options.m_eAmpUnit = c.ampUnit;
        const CString question = COkSkipDlg::sBuildQuestion(48e6, oldAmps, newAmps);
        EXPECT_NE(question.Find(c.frequency), -1) << question.c_str();
        EXPECT_NE(question.Find(CString("Before measure: \r\n") + c.before), -1)
            << question.c_str();
        EXPECT_NE(question.Find(CString("After measure:\r\n") + c.after), -1) << question.c_str();
        EXPECT_NE(question.Find("Click Update to continue with the update of the signal or Skip."),
                  -1);
    }
    COkSkipDlg dlg(nullptr);
    EXPECT_EQ(dlg.windowTitle(), "Update or Skip Measured Signal");
    EXPECT_EQ(ui_test::pFindControl<QPushButton>(&dlg, COkSkipDlg::IDC_UPDATE)->text(), "Update");
    EXPECT_EQ(ui_test::pFindControl<QPushButton>(&dlg, COkSkipDlg::IDC_SKIP)->text(), "Skip");
}

// In a run that asks OK or Skip after each signal: Update takes the new
// values, Skip keeps the old ones, and Escape records no answer, so the
// signal keeps its values as the run had it.
TEST_F(Prompts, OkSkipAnswersReachTheRun)
{
    struct Case
    {
        const char* name;
        std::function<void(COkSkipDlg&)> answer;
        bool updated;
    };
    for (const Case& c : {Case{"update", [](COkSkipDlg& d) { d.OnUpdate(); }, true},
                          Case{"skip", [](COkSkipDlg& d) { d.OnSkip(); }, false},
                          Case{"escape",
                               [](COkSkipDlg& d)
                               {
                                   QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape,
                                                    Qt::NoModifier);
                                   QCoreApplication::sendEvent(&d, &escape);
                               },
                               false}})
    {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        UseMeasurement();
        m_pMeasure->SetUpdate(CMeasureProcess::UPDATE_PROMPT);
        m_app.m_options.m_eAmpUnit = AMP_DBM;
        CSignal* signal = m_pSession->Insert(new CSignal(48e6, -100.0f));
        m_pMeasure->SetSignals({signal});
        int result = -1;
        m_onMessage = [&](UINT message, WPARAM, LPARAM lParam)
        {
            if (message != WM_OK_SKIP_PROMPT)
                return;
            COkSkipDlg question(reinterpret_cast<MEASURE_SKIP_UPDATE*>(lParam));
            EXPECT_NE(question.sGetQuestion().Find("Peak = -100.00dBm"), -1);
            question.show();
            c.answer(question);
            result = question.result();
        };
        StartRun();
        ASSERT_TRUE(bPumpUntil([this] { return !m_pSequence->bIsRunning(); }));
        EXPECT_EQ(result, c.updated ? QDialog::Accepted : QDialog::Rejected);
        EXPECT_EQ(signal->fGetPeakAmp() != -100.0f, c.updated);
    }
}

// The left-out notice: the receiver range in MHz whatever the application's
// unit, the heading and the signal lines in that unit; a null list shows
// nothing.
TEST_F(Prompts, LeftOutNoticeGivesTheRangeInMHz)
{
    const CFreqRange range(9e3, 30e6);
    CSignal a(35e6, -50.0f);
    CSignal b(2e9, -50.0f);
    const std::vector<CSignal*> signals = {&a, nullptr, &b};
    struct Case
    {
        int unit;
        const char* lines;
    };
    for (const Case& c : {Case{FREQ_KHZ, "Frequency[KHz]\r\n35000.000000\r\n2000000.000000\r\n"},
                          Case{FREQ_GHZ, "Frequency[GHz]\r\n0.035000\r\n2.000000\r\n"}})
    {
        m_app.m_options.m_eFreqUnit = c.unit;
        UnMeasuredSignalsDlg dlg(&signals, nullptr, &range);
        const CString text = dlg.sGetText();
        EXPECT_NE(text.Find("input range (0.009000 MHz to 30.000000 MHz) of the receiver."), -1)
            << text.c_str();
        EXPECT_NE(text.Find(CString("dialog box.\r\n\r\n") + c.lines), -1) << text.c_str();
        EXPECT_EQ(dlg.windowTitle(), "Signals Not Measured");
    }
    UnMeasuredSignalsDlg empty(nullptr, nullptr, &range);
    EXPECT_TRUE(empty.sGetText().IsEmpty());
    EXPECT_TRUE(ui_test::pFindControl<QPlainTextEdit>(&empty, UnMeasuredSignalsDlg::IDC_LIST)
                    ->toPlainText()
                    .isEmpty());
}
