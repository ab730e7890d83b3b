// The main window's run commands, the command map's update rules and the
// run selection.

#include "lexicon/Lexicon.h"
#include "mainapp/GraphListView.h"
#include "mainapp/ISetupHelpView.h"
#include "mainapp/MainAppApp.h"
#include "mainapp/MainAppTexts.h"
#include "mainapp/MainFrame.h"
#include "mainapp/TestRunState.h"
#include "ordovan/Band.h"
#include "ordovan/RunStart.h"
#include "ordovan/Sequence.h"
#include "ordovan/Session.h"
#include "processes/pekkel/TraceToRosteless.h"
#include "processes/plottel/TraceMathProcess.h"
#include "processes/rangor/CompositeSweepProcess.h"
#include "processes/tallier/MeasureProcess.h"
#include "toolwell/AppAccess.h"
#include "toolwell/MessageFunctions.h"
#include "toolwell/UserMessages.h"
#include "vistal/ui/graph/CompositeTraceView.h"
#include "vistal/ui/run/TestInProgressDlg.h"
#include "widgery/ui/FlatComboBox.h"
#include "widgery/ui/ToolBarEx.h"
#include "widgery/ui/WindowRecords.h"

#include <algorithm>
#include <vector>

namespace
{
// "Test Sequence", "Measure", "Sweep"
constexpr unsigned int IDS_TEST_SEQUENCE = 369;
// "The test is already running."
constexpr unsigned int IDS_TEST_RUNNING = 3526;
// "%1 - Failed to add trace peaks to signal list."
constexpr unsigned int IDS_TRACE_TO_LIST_FAILED = 4919;

} // namespace

// Null while the application object is missing; otherwise the session the application holds, which
// may itself be null.
CSession* CMainFrame::pGetSession() const
{
    return m_pApp ? m_pApp->m_pSession : nullptr;
}

// The idle rule enables a command only in RUN_IDLE, while the not-running rule also enables it in
// RUN_PAUSED. Trace-to-list and the test sequence may therefore be chosen during a pause, but
// Sweep, Measure and Trace Math may not.
void CMainFrame::AddRunCommands()
{
    const auto notRunning = [this](CCmdUI& cmd) { EnableIfNotRunning(cmd); };
    const auto idle = [this](CCmdUI& cmd) { EnableIfIdle(cmd); };
    // Start, Pause and Stop: the states that enable and disable each; any
    // other state leaves the button as it was.
    const auto byState = [this](std::vector<int> enabling, std::vector<int> disabling)
    {
        // Each rule keeps its own copies of the two lists. For Start, a state of RUN_PAUSED is
        // found in the enabling list and sets bEnabled true, and RUN_RUNNING is found in the
        // disabling list and sets it false.
        return [this, enabling, disabling](CCmdUI& cmd)
        {
            const int state = nTestRunState(*this);
            if (std::ranges::find(enabling, state) != enabling.end())
                cmd.bEnabled = true;
            else if (std::ranges::find(disabling, state) != disabling.end())
                cmd.bEnabled = false;
        };
    };
    m_commands.Add(
        ID_TEST_SWEEP, [this] { OnTestSweep(); }, idle);
    m_commands.Add(
        ID_TEST_MEASURE, [this] { OnTestMeasure(); }, idle);
    m_commands.Add(
        ID_TRACE_MATH, [this] { OnTraceMath(); }, idle);
    m_commands.Add(
        ID_TRACE_TO_LIST, [this] { OnTraceToList(); }, notRunning);
    m_commands.Add(
        ID_RUN_TEST_SEQUENCE, [this] { OnRunTestSequence(); }, notRunning);
    m_commands.Add(
        ID_TEST_START, [this] { OnTestStart(); }, byState({RUN_IDLE, RUN_PAUSED}, {RUN_RUNNING}));
    m_commands.Add(
        ID_TEST_PAUSE, [this] { OnTestPause(); }, byState({RUN_RUNNING}, {RUN_IDLE, RUN_PAUSED}));
    m_commands.Add(
        ID_TEST_STOP, [this] { OnTestStop(); }, byState({RUN_RUNNING, RUN_PAUSED}, {RUN_IDLE}));
    // These two commands are registered without an update rule; their handlers call
    // bRefuseWhenNotIdle themselves before starting anything.
    m_commands.Add(ID_REPEAT_SWEEP, [this] { OnRepeatSweep(); });
    m_commands.Add(ID_REPEAT_MEASURE, [this] { OnRepeatMeasure(); });
    // The run selection names what the next run runs: chosen only while no
    // run is active.
    m_commands.Add(
        IDC_RUN_SELECTION, [this] { OnRunSelectionChanged(); }, idle);
}

// A sequence that is running decides the state, paused or running, ahead of the frame's recorded
// state. The frame's own value is used only when no sequence runs.
int nTestRunState(const CMainFrame& frame)
{
    const CSession* session = ::pGetSession();
    const CSequence* sequence = session ? session->pGetSequence() : nullptr;
    if (sequence && sequence->bIsRunning())
        return sequence->bIsPaused() ? CMainFrame::RUN_PAUSED : CMainFrame::RUN_RUNNING;
    return frame.nGetRunState();
}

// States other than the three named leave bEnabled as the caller set it.
void CMainFrame::EnableIfNotRunning(CCmdUI& cmd) const
{
    const int state = nTestRunState(*this);
    if (state == RUN_IDLE || state == RUN_PAUSED)
        cmd.bEnabled = true;
    else if (state == RUN_RUNNING)
        cmd.bEnabled = false;
}

// Unlike EnableIfNotRunning, this always writes bEnabled, so any state but RUN_IDLE greys the
// command.
void CMainFrame::EnableIfIdle(CCmdUI& cmd) const
{
    cmd.bEnabled = nTestRunState(*this) == RUN_IDLE;
}

// The state is stored before the refresh, because every update rule reads it through
// nTestRunState.
void CMainFrame::SetRunState(int nState)
{
    m_nRunState = nState;
    UpdateCommandStates();
    if (m_pSetupView)
        m_pSetupView->RunStateChanged();
}

// All rules are evaluated once in m_commands, and the results are then pushed to the menu and to
// each tool bar.
void CMainFrame::UpdateCommandStates()
{
    m_commands.UpdateAll();
    if (m_menu)
        m_commands.ApplyToMenu(m_menu);
    for (CToolBarEx* bar : m_toolBars)
        if (bar)
            bar->OnIdleUpdateCmdUI();
}

// Returns false, meaning go ahead, only when the run state is idle and either there is no session
// or the session allows editing. Otherwise it warns and returns true.
bool CMainFrame::bRefuseWhenNotIdle()
{
    const CSession* session = pGetSession();
    if (nTestRunState(*this) == RUN_IDLE && (!session || session->bMayEdit()))
        return false;
    WarningMessage(IDS_TEST_RUNNING, this);
    return true;
}

bool CMainFrame::bStartNewRun(CSession& session)
{
    const bool started = run_start::bStartNewRun(session, this);
    // The commands grey at once, not with the run's first status record.
    UpdateCommandStates();
    return started;
}

// m_pTestDlg stays null if the dialogs factory returns none. With bShow false the dialog exists
// but is hidden.
void CMainFrame::CreateTestDialog(const IMainDialogs::PROGRESS_TEXTS& texts, bool bShow)
{
    m_pTestDlg = m_pDialogs->pCreateTestInProgress(*this, texts);
    if (m_pTestDlg)
        m_pTestDlg->ShowWindow(bShow);
}

// The configured flag is set before the sheet opens and is restored on cancel. On a first sweep
// that is cancelled, the flag goes 0, then 1, then back to 0, so the next Repeat Sweep opens the
// sheet again.
void CMainFrame::OnTestSweep()
{
    SelectOutlookFolder(OUTLOOK_TEST_FOLDER);
    if (bRefuseWhenNotIdle())
        return;
    CSession* session = pGetSession();
    if (!session)
        return;
    if (CCompositeTraceView* graph = m_pGraphListView->pGetGraphView(); graph && !graph->InFocus())
        graph->SetFocus();
    m_bPrevSweepConfigured = m_bSweepConfigured;
    m_bSweepConfigured = 1;
    SelectRunSelection(mainapp_texts::IDS_SWEEP);
    // A missing interactive sweep, or one of another type, is replaced by a new composite sweep
    // before the sheet opens.
    auto* sweep = dynamic_cast<CCompositeSweepProcess*>(session->pGetInteractiveCompositeSweep());
    if (!sweep)
    {
        session->SetInteractiveCompositeSweep(new CCompositeSweepProcess);
        sweep = dynamic_cast<CCompositeSweepProcess*>(session->pGetInteractiveCompositeSweep());
    }
    if (!sweep || !m_pDialogs->bSweepSheet(*this, *session, *sweep))
    {
        m_bSweepConfigured = m_bPrevSweepConfigured;
        return;
    }
    // The progress dialog is made only when the run actually started.
    if (bStartNewRun(*session))
        CreateTestDialog(SWEEP_TEXTS, true);
}

// No bStartNewRun call here: the sheet's OK starts the run.
void CMainFrame::OnTestMeasure()
{
    SelectOutlookFolder(OUTLOOK_TEST_FOLDER);
    if (bRefuseWhenNotIdle())
        return;
    CSession* session = pGetSession();
    if (!session)
        return;
    m_bPrevMeasureConfigured = m_bMeasureConfigured;
    m_bMeasureConfigured = 1;
    SelectRunSelection(mainapp_texts::IDS_MEASURE);
    // The sheet's OK starts the run; its end signal must not be lost
    // before the test-in-progress dialog exists.
    session->GetRunEvent(CSession::RUN_EVENT_HALTED).Reset();
    if (!m_pDialogs->bMeasureSheet(*this, *session, LexLoadString(mainapp_texts::IDS_MEASURE)))
    {
        m_bMeasureConfigured = m_bPrevMeasureConfigured;
        return;
    }
    // The run already started inside the sheet, so the commands are refreshed here.
    UpdateCommandStates();
    const auto* measure = dynamic_cast<CMeasureProcess*>(session->pGetInteractiveMeasure());
    // When the measurement prompts before measuring, the test-in-progress dialog is created
    // hidden.
    CreateTestDialog(MEASURE_TEXTS, !(measure && measure->bGetPromptBeforeMeasure()));
}

// Only RUN_RUNNING is refused, which matches this command's not-running update rule, so a paused
// run may still turn a trace into list entries.
void CMainFrame::OnTraceToList()
{
    if (nTestRunState(*this) == RUN_RUNNING)
    {
        WarningMessage(IDS_TEST_RUNNING, this);
        return;
    }
    CSession* session = pGetSession();
    try
    {
        SelectOutlookFolder(OUTLOOK_TEST_FOLDER);
        auto* process =
            session ? dynamic_cast<CTraceToRosteless*>(session->pGetInteractiveTraceToList())
                    : nullptr;
        if (!process)
            return;
        DoExtraDbgMsg("TraceToList: Before getting graph view");
        if (CCompositeTraceView* graph = m_pGraphListView->pGetGraphView();
            graph && !graph->InFocus())
            graph->SetFocus();
        DoExtraDbgMsg("TraceToList: After getting graph view");
        // The resource database is opened if either the database or the resources are missing.
        if (!m_pApp->m_pResourceDB || !m_pApp->m_pResources)
            m_pApp->OpenResourceDatabase();
        m_pDialogs->bTraceToList(*this, *session, *process);
    }
    catch (const std::exception&)
    {
        // The failure text is filled with the string id's own number as its %1.
        const CString number = CString::Formatted("%u", IDS_TRACE_TO_LIST_FAILED);
        CMessageBoxRequest box;
        box.sText = sGetMessageText(IDS_TRACE_TO_LIST_FAILED, number.c_str());
        box.nType = MB_OK | MB_ICONSTOP;
        box.nId = IDS_TRACE_TO_LIST_FAILED;
        box.pParent = this;
        user_messages::Get().nMessageBox(box);
    }
}

void CMainFrame::OnTraceMath()
{
    SelectOutlookFolder(OUTLOOK_TEST_FOLDER);
    CSession* session = pGetSession();
    if (!session)
        return;
    // The process lives only for the duration of the dialog call.
    CTraceMathProcess process;
    if (!m_pApp->m_pResourceDB || !m_pApp->m_pResources)
        m_pApp->OpenResourceDatabase();
    m_pDialogs->bTraceMath(*this, *session, process);
}

// A sequence run gets no test-in-progress dialog. Prompts answered during it therefore resume
// through ContinuePausedRun.
void CMainFrame::OnRunTestSequence()
{
    SelectOutlookFolder(OUTLOOK_TEST_FOLDER);
    if (bRefuseWhenNotIdle())
        return;
    CSession* session = pGetSession();
    if (!session)
        return;
    SelectRunSelection(IDS_TEST_SEQUENCE);
    bStartNewRun(*session);
}

// When paused, Start resumes. When idle, it rereads the combo and runs the chosen kind. Any other
// state does nothing.
void CMainFrame::OnTestStart()
{
    CSession* session = pGetSession();
    if (!session || !m_comboRunSelection || m_comboRunSelection->currentIndex() < 0)
        return;
    if (nTestRunState(*this) == RUN_PAUSED)
    {
        // A run with its control window resumes as by the window's Continue.
        if (!bPressRunWindowButton(CTestInProgressDlg::IDC_CONTINUE))
            session->Start();
        UpdateCommandStates();
        return;
    }
    if (nTestRunState(*this) != RUN_IDLE)
        return;
    OnRunSelectionChanged();
    // The header dialog's result is not checked: the sequence starts either way.
    if (m_sRunSelection == LexLoadString(IDS_TEST_SEQUENCE))
    {
        if (session->bGetShowHeader())
            m_pDialogs->bTestHeader(*this, *session);
        OnRunTestSequence();
    }
    else if (m_sRunSelection == LexLoadString(mainapp_texts::IDS_MEASURE))
        OnRepeatMeasure();
    else
        OnRepeatSweep();
}

// Checks the sequence, not the frame's state, because only a sequence runs without a
// test-in-progress dialog.
void CMainFrame::ContinuePausedRun()
{
    // Only a run that is paused now: a late answer never starts a new run.
    CSession* session = pGetSession();
    const CSequence* sequence = session ? session->pGetSequence() : nullptr;
    if (!sequence || !sequence->bIsRunning() || !sequence->bIsPaused())
        return;
    session->Start();
    UpdateCommandStates();
}

// Without a control window the session is paused directly.
void CMainFrame::OnTestPause()
{
    // A run with its control window pauses as by the window's Pause.
    if (bPressRunWindowButton(CTestInProgressDlg::IDC_PAUSE))
        return;
    if (CSession* session = pGetSession())
        session->Pause();
}

// Returns true whenever the dialog exists, whether or not the button's command was acted on. The
// button id travels as wParam.
bool CMainFrame::bPressRunWindowButton(int nButton)
{
    if (!m_pTestDlg)
        return false;
    m_pTestDlg->GetTarget().SendMessage(WM_COMMAND, static_cast<WPARAM>(nButton), 0);
    return true;
}

void CMainFrame::OnTestStop()
{
    if (CSession* session = pGetSession())
        session->Stop();
}

// A sweep never configured, or one whose sheet was cancelled, takes the full path through the
// sheet instead.
void CMainFrame::OnRepeatSweep()
{
    if (!m_bSweepConfigured)
    {
        OnTestSweep();
        return;
    }
    // The band is changed below: not while a run may read it.
    if (bRefuseWhenNotIdle())
        return;
    CSession* session = pGetSession();
    if (!session)
        return;
    SelectRunSelection(mainapp_texts::IDS_SWEEP);
    // The graph's visible range becomes the band's range before the run starts.
    ApplyGraphRangeToSweepBand();
    bStartNewRun(*session);
}

// Same fallback as OnRepeatSweep: the flag is cleared again on a cancelled sheet or on an ERROR
// status.
void CMainFrame::OnRepeatMeasure()
{
    if (!m_bMeasureConfigured)
    {
        OnTestMeasure();
        return;
    }
    if (bRefuseWhenNotIdle())
        return;
    CSession* session = pGetSession();
    if (!session)
        return;
    SelectRunSelection(mainapp_texts::IDS_MEASURE);
    // The signals are collected afresh, as the measurement dialogs do: the
    // ones of the last run may have been deleted since.
    if (auto* measure = dynamic_cast<CMeasureProcess*>(session->pGetInteractiveMeasure()))
        measure->SetSignals(measure->CollectSignals(*session));
    bStartNewRun(*session);
}

// Acts only when the interactive sweep is the session's current interactive process. An empty
// active path leaves the band's path as it was, and the band's range is overwritten only when a
// graph view exists.
void CMainFrame::ApplyGraphRangeToSweepBand()
{
    CSession* session = pGetSession();
    if (!session)
        return;
    CProcess* sweep = session->pGetInteractiveCompositeSweep();
    auto* process = dynamic_cast<CMeasurementProcess*>(sweep);
    if (!process || session->pGetInteractiveProcess() != sweep)
        return;
    CBand& band = process->GetDefaultBand();
    const CString path = session->sGetActivePath();
    if (!path.IsEmpty())
        band.SetPath(path);
    if (CCompositeTraceView* graph = m_pGraphListView->pGetGraphView())
    {
        double start = 0.0;
        double stop = 0.0;
        graph->GetActiveRange(&start, &stop);
        band.SetStartFreq(start);
        band.SetStopFreq(stop);
    }
}

// Ignored while a run is active or paused, and also when the combo has no current item. In those
// cases m_sRunSelection and the session keep the old selection.
void CMainFrame::OnRunSelectionChanged()
{
    if (nTestRunState(*this) != RUN_IDLE || !m_comboRunSelection ||
        m_comboRunSelection->currentIndex() < 0)
        return;
    m_sRunSelection = CString(m_comboRunSelection->currentText().toStdString());
    if (CSession* session = pGetSession())
        session->SetActiveRunSel(m_sRunSelection);
}

// The lexicon text must match a combo entry exactly, including case. If no entry matches, both the
// combo and the selection stay unchanged.
void CMainFrame::SelectRunSelection(unsigned int nString)
{
    if (!m_comboRunSelection)
        return;
    const QString text = QString::fromStdString(LexLoadString(nString).str());
    const int found =
        m_comboRunSelection->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (found < 0)
        return;
    m_comboRunSelection->setCurrentIndex(found);
    // Setting the index from code does not raise the combo's activated signal, so the selection is
    // taken over explicitly here.
    OnRunSelectionChanged();
}
