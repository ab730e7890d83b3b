// The main window's handling of the messages a running test, its processes
// and the libraries send it: the run's status in the status bar and the
// progress bar, the modeless dialogs of a run, the graph and list views, the
// tool-bar boxes, captures for the report and the receiver's hand-over.

#include "lexicon/Lexicon.h"
#include "mainapp/GraphListView.h"
#include "mainapp/ISetupHelpView.h"
#include "mainapp/ISetupSummary.h"
#include "mainapp/ISignalMeasurementPromptDlg.h"
#include "mainapp/MainAppApp.h"
#include "mainapp/MainAppTexts.h"
#include "mainapp/MainFrame.h"
#include "mainapp/PromptContinueDlg.h"
#include "mainapp/ReportedHandler.h"
#include "mainapp/SnapshotRtf.h"
#include "ordovan/Session.h"
#include "ordovan/SignalList.h"
#include "platform/MessageQueue.h"
#include "processes/snapwell/CaptureProcess.h"
#include "processes/tallier/MeasureProcess.h"
#include "toolwell/MessageFunctions.h"
#include "toolwell/TestStatus.h"
#include "toolwell/UserMessages.h"
#include "toolwell/ui/ProgressBar.h"
#include "vistal/ui/graph/CompositeTraceView.h"
#include "vistal/ui/signallist/SignalListView.h"
#include "widgery/ui/QtText.h"

#include <QCheckBox>
#include <QProgressBar>

namespace
{
// The status-bar pane of the progress bar.
constexpr int PROGRESS_PANE = 1;

// The first of wParam's two 16-bit halves.
constexpr unsigned int LowWord(WPARAM wParam)
{
    return static_cast<unsigned int>(wParam & 0xFFFF);
}
} // namespace

void CMainFrame::SetViewCaptures(ViewCaptureFn graph, ViewCaptureFn list)
{
    m_graphCapture = std::move(graph);
    m_listCapture = std::move(list);
}

void CMainFrame::AddReceiverCommands()
{
    const auto notRunning = [this](CCmdUI& cmd) { EnableIfNotRunning(cmd); };
    // A failure is told as every command's (OnCommand).
    m_commands.Add(
        ID_RECEIVER_REMOTE, [this] { OnReceiverRemote(); }, notRunning);
    m_commands.Add(
        ID_RECEIVER_LOCAL, [this] { OnReceiverLocal(); }, notRunning);
}

bool CMainFrame::bOnRunMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    bool handled = true;
    reported_handler::Run(this, [&] { handled = bDispatchRunMessage(message, wParam, lParam); });
    return handled;
}

bool CMainFrame::bDispatchRunMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_TEST_STATUS:
        OnTestStatus(reinterpret_cast<const CTestStatus*>(lParam));
        break;
    case WM_PROMPT_CONTINUE:
    {
        // A prompt opens even without a text record (then empty).
        const auto text = TakeMessageRecord<CString>(lParam);
        OnPromptContinue(text ? text->c_str() : nullptr);
        break;
    }
    case WM_SIGNAL_MEASUREMENT_PROMPT:
        if (const auto record = TakeMessageRecord<CMeasurePromptRecord>(lParam))
            OnSignalMeasurementPrompt(&record->info);
        break;
    case WM_OK_SKIP_PROMPT:
        if (lParam)
            m_pDialogs->RunOkSkip(*this, *reinterpret_cast<MEASURE_SKIP_UPDATE*>(lParam));
        break;
    case WM_TUNE_OPTION_CHANGED:
        OnTuneOptionChanged(lParam != 0);
        break;
    case WM_DEMOD_OPTION_CHANGED:
        OnDemodOptionChanged(lParam != 0);
        break;
    case WM_CAPTURE_FOR_REPORT:
        CaptureForReport(pGetSession(), reinterpret_cast<const CCaptureProcess*>(lParam),
                         m_graphCapture, m_listCapture);
        break;
    case WM_GET_GRAPH_RTF:
        if (lParam && m_graphCapture)
            *reinterpret_cast<CString*>(lParam) = m_graphCapture();
        break;
    case WM_GET_LIST_RTF:
        if (lParam && m_listCapture)
            *reinterpret_cast<CString*>(lParam) = m_listCapture();
        break;
    case WM_CHANGE_OUTLOOK_FOLDER:
        SelectOutlookFolder(static_cast<int>(lParam));
        break;
    case WM_SETUP_SUMMARY_UPDATE:
        if (m_pSetupSummary)
            m_pSetupSummary->Update();
        break;
    case WM_ACTIVE_PATH_CHANGED:
        FillActivePathCombo();
        break;
    case WM_TEST_DIALOG_CLOSED:
        m_pTestDlg = nullptr;
        break;
    case WM_SET_HELP_VIEW:
        if (m_pSetupView)
            m_pSetupView->SetHelpView(static_cast<unsigned int>(wParam),
                                      static_cast<unsigned int>(lParam));
        break;
    case WM_SET_FRAME_TEXT:
        if (lParam)
            SetTestFilePath(CString(reinterpret_cast<const char*>(lParam)));
        break;
    case WM_SEND_LIMIT_AND_AMP_CORRECTION:
        if (CSession* test = pGetSession(); test && test->pGetActivePath())
            SendLimitsAndCorrections();
        break;
    case WM_RECEIVER_LOCAL:
        m_receiver.OnReceiverLocalRequest(pGetSession(), lParam != 0);
        break;
    case WM_SIGNAL_UPDATED:
        OnSignalUpdated(reinterpret_cast<CSignal*>(lParam));
        break;
    case WM_FRAME_NO_OP:
        break;
    case WM_PROCESS_STATUS:
    {
        // The record (and its text) is freed here, with or without a test;
        // the views borrow it for their synchronous WM_TEST_STATUS.
        const auto status = TakeMessageRecord<CTestStatus>(lParam);
        if (CSession* test = pGetSession(); status && test)
            test->MessageAllViews(nullptr, WM_TEST_STATUS, 0, lParam);
        break;
    }
    case WM_END_WAIT_CURSOR:
        user_messages::Get().EndWaitCursor();
        break;
    case WM_CREATE_TEST_DIALOG:
        CreateTestDialog(lParam ? MEASURE_TEXTS : SWEEP_TEXTS, true);
        break;
    case WM_UNMEASURED_SIGNALS:
        if (lParam)
            m_pDialogs->RunUnmeasuredSignals(*this,
                                             *reinterpret_cast<std::vector<CSignal*>*>(lParam),
                                             reinterpret_cast<const CFreqRange*>(wParam));
        break;
    case WM_CONTINUE_COMPLETE:
    case WM_PAUSE_COMPLETE:
    case WM_INIT_TEST_BUTTONS:
    case WM_TEST_DIALOG_PAUSE_BUTTONS_OFF:
    case WM_TEST_DIALOG_ABORT:
        // The test-in-progress dialog runs the request of the same number.
        if (m_pTestDlg)
            m_pTestDlg->GetTarget().SendMessage(message);
        break;
    case WM_TEST_DIALOG_CONTINUE:
        // A prompt's answer: a run without a test-in-progress dialog (a
        // sequence) goes on as the tool bar's Start resumes it.
        if (m_pTestDlg)
            m_pTestDlg->GetTarget().SendMessage(message);
        else
            ContinuePausedRun();
        break;
    case WM_INIT_PROMPT_BUTTONS:
        if (m_pSignalPromptDlg)
            m_pSignalPromptDlg->InitButtons();
        break;
    case WM_UPDATE_CMDUI_IDLE:
        if (lParam)
            EnableIfIdle(*reinterpret_cast<CCmdUI*>(lParam));
        break;
    case WM_UPDATE_CMDUI_NOT_RUNNING:
        if (lParam)
            EnableIfNotRunning(*reinterpret_cast<CCmdUI*>(lParam));
        break;
    case WM_GET_COMMAND_KEY:
        if (lParam)
            *reinterpret_cast<CString*>(lParam) =
                FromQString(sGetCommandKey(static_cast<unsigned int>(wParam)));
        break;
    case WM_PARENTNOTIFY:
        OnParentNotify(wParam, lParam);
        break;
    default:
        return bOnViewMessage(message, wParam, lParam);
    }
    return true;
}

void CMainFrame::OnTestStatus(const CTestStatus* pStatus)
{
    if (!m_pProgressBar)
    {
        // Made once, by the first status, whatever its state.
        m_pProgressBar = new CProgressBar;
        m_pProgressBar->setParent(this);
        m_pProgressBar->Create("", 100, 100, true, PROGRESS_PANE);
    }
    if (!pStatus)
        return;
    try
    {
        const int state = pStatus->m_eState;
        if (state != CTestStatus::PROGRESS)
        {
            SetRunState(state);
            // The labels the run's redraws placed are stored now.
            if (CCompositeTraceView* graph =
                    m_pGraphListView ? m_pGraphListView->pGetGraphView() : nullptr;
                graph && state == CTestStatus::FINISHED)
                graph->RunEnded();
            if (state == CTestStatus::FINISHED && m_pTestDlg)
            {
                m_pTestDlg->GetTarget().PostMessage(WM_CLOSE, 0, 0);
                m_pTestDlg = nullptr;
            }
            if (state == CTestStatus::ERROR)
            {
                // The next Sweep or Measure shows its dialog again.
                if (m_sRunSelection == LexLoadString(mainapp_texts::IDS_SWEEP))
                    m_bSweepConfigured = 0;
                else if (m_sRunSelection == LexLoadString(mainapp_texts::IDS_MEASURE))
                    m_bMeasureConfigured = 0;
            }
            if (state != CTestStatus::PAUSED)
                ClosePrompts();
        }
        if (pStatus->m_pText)
            SetStatusText(*pStatus->m_pText);
        if (pStatus->m_dValue > 0.0)
            m_pProgressBar->SetPos(static_cast<int>(pStatus->m_dValue));
        if (state != CTestStatus::RUNNING && state != CTestStatus::PAUSED &&
            state != CTestStatus::PROGRESS && m_pProgressBar->bHasWindow())
            m_pProgressBar->Clear();
    }
    catch (const std::exception&) // a status that cannot be shown changes nothing else
    {
    }
}

void CMainFrame::ClosePrompts()
{
    delete m_pPromptDlg;
    m_pPromptDlg = nullptr;
    m_pSignalPromptDlg.reset();
}

void CMainFrame::OnPromptContinue(const char* pszText)
{
    m_pPromptDlg = new CPromptContinueDlg(this, this);
    m_pPromptDlg->SetMessage(CString(pszText ? pszText : ""));
    m_pPromptDlg->show();
    m_pPromptDlg->activateWindow();
}

void CMainFrame::OnSignalMeasurementPrompt(const MEASURE_PROMPT_INFO* pInfo)
{
    if (!pInfo)
        return;
    if (!m_pSignalPromptDlg)
        m_pSignalPromptDlg.reset(m_pDialogs->pCreateSignalMeasurementPrompt());
    if (m_pSignalPromptDlg)
        m_pSignalPromptDlg->Display(CString(pInfo->pszPrompt ? pInfo->pszPrompt : ""),
                                    pInfo->pProcess, this);
}

void CMainFrame::OnParentNotify(WPARAM wParam, LPARAM lParam)
{
    if (LowWord(wParam) != WM_DESTROY)
        return;
    auto* window = reinterpret_cast<QWidget*>(lParam);
    if (m_pPromptDlg && window == static_cast<QWidget*>(m_pPromptDlg))
        m_pPromptDlg = nullptr;
    // The prompt ends itself; the window only lets go of it.
    if (m_pSignalPromptDlg && window == m_pSignalPromptDlg->pGetWindow())
        static_cast<void>(m_pSignalPromptDlg.release());
}

void CMainFrame::OnTuneOptionChanged(bool bOn)
{
    if (!m_btnTune || !m_btnDemod)
        return;
    m_btnTune->setChecked(bOn);
    m_btnDemod->setEnabled(bOn);
}

void CMainFrame::OnDemodOptionChanged(bool bOn)
{
    if (!m_btnDemod)
        return;
    if (bOn)
        m_btnDemod->setEnabled(true);
    m_btnDemod->setChecked(bOn);
}

void CMainFrame::OnSignalUpdated(CSignal* pSignal)
{
    CSession* test = pGetSession();
    CSignalList* list = test ? test->pGetSignalList() : nullptr;
    if (!list || !pSignal)
        return;
    // The run posted the signal: it is touched only while the list still
    // holds it (it may have been freed meanwhile).
    if (!list->bHolds(pSignal))
        return;
    // During a run the run has moved the signal itself; the list is not
    // changed from here then.
    if (test->bMayEdit(CSession::EDIT_TEST))
        list->UpdateFrequency(pSignal);
    list->Update(pSignal, nullptr);
    // The run's last notice for now: the list follows it at once instead of
    // at the event loop's next turn. Notices still queued behind it (a
    // burst) are followed together, once the last of them is handled.
    if (!CMessageQueue::Current()->bDeliveryWaiting())
        if (CSignalListView* view = pGetSignalListView())
            view->FollowDueNotices();
}

void CMainFrame::OnReceiverLocal()
{
    m_receiver.OnReceiverLocal(pGetSession());
}

void CMainFrame::OnReceiverRemote()
{
    m_receiver.OnReceiverRemote(pGetSession());
}

void CMainFrame::SendLimitsAndCorrections()
{
    m_receiver.SendLimitsAndCorrections(pGetSession());
}
