// The main window's edit and view commands: exit, undo, copy, delete, clear
// test data, redisplay, the settings sheets, the list's marker switches,
// adding and inserting signals, peak search and stepping in the graph, the
// tool-bar switches, the setup summary, the options sheet, the setup wizard,
// the command logger and the quick tour; and their update rules.

#include "lexicon/Lexicon.h"
#include "mainapp/GraphListView.h"
#include "mainapp/ISetupSummary.h"
#include "mainapp/MainAppApp.h"
#include "mainapp/MainAppTexts.h"
#include "mainapp/MainFrame.h"
#include "mainapp/OutsidePrograms.h"
#include "mainapp/TestRunState.h"
#include "mainapp/TestSetupWindow.h"
#include "ordovan/Session.h"
#include "ordovan/SignalList.h"
#include "ordovan/UndoManager.h"
#include "persist/Exception.h"
#include "processes/plottel/GraphSettingsProcess.h"
#include "processes/rostel/ListSettingsProcess.h"
#include "support/GraphSettings.h"
#include "toolwell/MessageFunctions.h"
#include "toolwell/UserMessages.h"
#include "vistal/ui/common/FileDialog.h"
#include "vistal/ui/common/SwapView.h"
#include "vistal/ui/graph/CompositeTraceView.h"
#include "vistal/ui/signallist/SignalListView.h"
#include "widgery/ui/ToolBarEx.h"

#include <QApplication>

#include <array>
#include <utility>
#include <vector>

namespace
{
constexpr unsigned int ID_EDIT_UNDO = 32919;
constexpr unsigned int ID_EDIT_COPY = 32783;
constexpr unsigned int ID_EDIT_DELETE = 32785;
constexpr unsigned int ID_CLEAR_TEST_DATA = 32939;
// Commands of the menu without a handler: only their state is kept.
constexpr std::array<unsigned int, 2> IDLE_ONLY_COMMANDS = {32782, 32784};
constexpr std::array<unsigned int, 2> ID_OPEN_RESOURCE_LIBRARY = {32786, 32787};
constexpr unsigned int ID_REDISPLAY = 32793;
constexpr unsigned int ID_HIGHLIGHT_MARKERS = 32797;
constexpr unsigned int ID_AMPLITUDE_MARKERS = 32798;
constexpr std::array<unsigned int, 2> ID_GRAPH_SETTINGS = {32801, 32950};
constexpr std::array<unsigned int, 2> ID_LIST_SETTINGS = {32802, 32951};
constexpr unsigned int ID_SHOW_SETUP_SUMMARY = 32952;
constexpr unsigned int ID_ADD_SIGNAL = 32803;
constexpr unsigned int ID_INSERT_SIGNALS = 32805;
constexpr unsigned int ID_NEXT_POINT_LEFT = 32847;
constexpr unsigned int ID_NEXT_POINT_RIGHT = 32846;
constexpr unsigned int ID_COMMAND_LOGGER = 32806;
constexpr unsigned int ID_SETUP_WIZARD = 32955;
constexpr unsigned int ID_OPTIONS = 32810;
constexpr unsigned int ID_QUICK_TOUR = 32957;
// The peak searches by command.
constexpr std::array<std::pair<unsigned int, FIND_PEAK_TYPE>, 6> PEAK_COMMANDS = {{
    {32831, FIND_HIGHEST_PEAK},
    {32834, FIND_LOWEST_PEAK},
    {32832, FIND_NEXT_PEAK_HIGHER},
    {32833, FIND_NEXT_PEAK_LOWER},
    {32836, FIND_NEXT_PEAK_LEFT},
    {32837, FIND_NEXT_PEAK_RIGHT},
}};
// The tool-bar switches, in the order of CMainFrame::TOOLBAR_IDS.
constexpr std::array<unsigned int, 4> TOOLBAR_COMMANDS = {32878, 32879, 32880, 32881};

constexpr unsigned int IDS_CONFIRM_CLEAR = 571;      // "Confirm deletion of traces and signals"
constexpr unsigned int IDS_RESOURCE_CHANGE = 1313;   // the resource database takes effect later
constexpr unsigned int IDS_LANGUAGE_CHANGE = 1315;   // the language takes effect later
constexpr unsigned int IDS_ADD_SIGNAL_FAILED = 4918; // "%1 - Failed to add one or more signals..."
constexpr unsigned int IDS_ERROR_PREFIX = 4825;      // "Error:\n"
constexpr unsigned int IDS_LOGGER_FAILED = 11019;
constexpr unsigned int IDS_TOUR_FAILED = 11022;

int nShowBox(unsigned int nId, unsigned int nType, QWidget* pParent, const CString& text)
{
    CMessageBoxRequest box;
    box.sText = text;
    box.nType = nType;
    box.nId = nId;
    box.pParent = pParent;
    return user_messages::Get().nMessageBox(box);
}

void InformationBox(unsigned int nId)
{
    nShowBox(nId, MB_OK | MB_ICONINFORMATION, nullptr, LexLoadString(nId));
}

void ErrorBox(unsigned int nId)
{
    nShowBox(nId, MB_OK | MB_ICONSTOP, nullptr, LexLoadString(nId));
}

} // namespace

void CMainFrame::AddEditCommands()
{
    // Each update rule below takes the command's CCmdUI and sets its enabled state, and for the
    // switches its check mark; these three are shared by several commands.
    const auto notRunning = [this](CCmdUI& cmd) { EnableIfNotRunning(cmd); };
    const auto idle = [this](CCmdUI& cmd) { EnableIfIdle(cmd); };
    const auto always = [](CCmdUI& cmd) { cmd.bEnabled = true; };
    // Copy, Delete and Clear Test Data only while the right pane shows the
    // graph and the list.
    const auto onGraphList = [this](void (CMainFrame::*rule)(CCmdUI&) const)
    {
        return [this, rule](CCmdUI& cmd)
        {
            // A missing swap view, or one showing any pane other than the graph-and-list view,
            // disables the command without consulting the wrapped rule.
            if (m_pSwapView && m_pSwapView->GetActiveView() == m_pGraphListView)
                (this->*rule)(cmd);
            else
                cmd.bEnabled = false;
        };
    };
    m_commands.Add(
        ID_APP_EXIT, [this] { OnAppExit(); }, idle);
    // Undo while idle and the test has something to undo: the edit menu's
    // entry and the tool bar's button both show this.
    m_commands.Add(
        ID_EDIT_UNDO, [this] { OnEditUndo(); },
        [this](CCmdUI& cmd)
        {
            // The idle rule runs first and the checks after it can only turn the command off, so
            // Undo is enabled only when idle and the undo manager names a next item.
            EnableIfIdle(cmd);
            CSession* session = pGetSession();
            const CUndoManager* manager = session ? session->pGetUndoMgr() : nullptr;
            if (!manager || manager->sGetNextUndoItemName().IsEmpty())
                cmd.bEnabled = false;
        });
    m_commands.Add(
        ID_EDIT_COPY, [this] { OnEditCopy(); }, onGraphList(&CMainFrame::EnableIfNotRunning));
    m_commands.Add(
        ID_EDIT_DELETE, [this] { OnEditDelete(); }, onGraphList(&CMainFrame::EnableIfIdle));
    m_commands.Add(
        ID_CLEAR_TEST_DATA, [this] { OnClearTestData(); }, onGraphList(&CMainFrame::EnableIfIdle));
    // These ids get an empty handler and only the idle rule, so their state follows the run state
    // while nothing here acts on them.
    for (unsigned int nId : IDLE_ONLY_COMMANDS)
        m_commands.Add(nId, {}, idle);
    for (unsigned int nId : ID_OPEN_RESOURCE_LIBRARY)
        m_commands.Add(
            nId, [this] { OnOpenResourceLibrary(); }, always);
    m_commands.Add(
        ID_REDISPLAY, [this] { OnRedisplay(); }, always);
    for (unsigned int nId : ID_GRAPH_SETTINGS)
        m_commands.Add(
            nId, [this] { OnGraphSettings(); }, always);
    // The list settings sheet changes the settings a run applies to its
    // signal list: not while a run is active, by either of its ids.
    for (unsigned int nId : ID_LIST_SETTINGS)
        m_commands.Add(
            nId, [this] { OnListSettings(); },
            [this](CCmdUI& cmd)
            {
                // Idle enables and running or paused disables; any other state leaves bEnabled as
                // it came in.
                const int state = nTestRunState(*this);
                if (state == RUN_IDLE)
                    cmd.bEnabled = true;
                else if (state == RUN_RUNNING || state == RUN_PAUSED)
                    cmd.bEnabled = false;
            });
    m_commands.Add(
        ID_SHOW_SETUP_SUMMARY, [this] { OnShowSetupSummary(); }, always);
    m_commands.Add(
        ID_HIGHLIGHT_MARKERS, [this] { OnHighlightMarkers(); },
        [this](CCmdUI& cmd)
        {
            // The check mark mirrors the frame's flag, which OnHighlightMarkers flips.
            cmd.bEnabled = true;
            cmd.bChecked = m_bHighlightMarkers;
        });
    m_commands.Add(
        ID_AMPLITUDE_MARKERS, [this] { OnAmplitudeMarkers(); },
        [this](CCmdUI& cmd)
        {
            cmd.bEnabled = true;
            cmd.bChecked = m_bAmpMarkers;
        });
    m_commands.Add(
        ID_ADD_SIGNAL, [this] { OnAddSignal(); }, notRunning);
    m_commands.Add(
        ID_INSERT_SIGNALS, [this] { OnInsertSignals(); }, always);
    // The peak type is copied into each handler, so one OnFindPeak serves all six commands; these
    // and the point-stepping commands are added without an update rule.
    for (const auto& [nId, eType] : PEAK_COMMANDS)
        m_commands.Add(nId, [this, type = eType] { OnFindPeak(type); });
    m_commands.Add(ID_NEXT_POINT_LEFT, [this] { OnNextPointLeft(); });
    m_commands.Add(ID_NEXT_POINT_RIGHT, [this] { OnNextPointRight(); });
    for (std::size_t i = 0; i < TOOLBAR_COMMANDS.size(); ++i)
        m_commands.Add(
            TOOLBAR_COMMANDS[i], [this, i] { OnToggleToolBar(TOOLBAR_IDS[i]); },
            [this, i](CCmdUI& cmd)
            {
                // Every bar is enabled except the second of TOOLBAR_IDS, which is enabled only
                // while the test folder is selected; the check mark follows the bar's actual
                // visibility.
                cmd.bEnabled =
                    TOOLBAR_IDS[i] != TOOLBAR_IDS[1] || m_nOutlookFolder == OUTLOOK_TEST_FOLDER;
                cmd.bChecked = bIsToolBarShown(TOOLBAR_IDS[i]);
            });
    m_commands.Add(
        ID_COMMAND_LOGGER, [this] { OnCommandLogger(); }, always);
    m_commands.Add(
        ID_SETUP_WIZARD, [this] { OnSetupWizard(); }, idle);
    m_commands.Add(
        ID_OPTIONS, [this] { OnOptions(); }, notRunning);
    m_commands.Add(ID_QUICK_TOUR, [this] { OnQuickTour(); });
}

COutsidePrograms& CMainFrame::GetOutsidePrograms()
{
    // Created on first use and then kept, so the logger and the quick tour share one
    // COutsidePrograms.
    if (!m_pOutsidePrograms)
        m_pOutsidePrograms = std::make_unique<COutsidePrograms>();
    return *m_pOutsidePrograms;
}

void CMainFrame::OnAppExit()
{
    close();
}

void CMainFrame::OnEditUndo()
{
    CSession* session = pGetSession();
    // Without a session, or when the session refuses a test edit, nothing is undone.
    if (!session || session->bRefuseEdit(CSession::EDIT_TEST, this))
        return;
    if (CUndoManager* undo = session->pGetUndoMgr())
        undo->Undo();
}

void CMainFrame::OnEditCopy()
{
    CCompositeTraceView* graph = m_pGraphListView->pGetGraphView();
    // The graph copies only when it holds focus; otherwise the signal list, if present, copies
    // instead.
    if (graph && graph->InFocus())
        graph->CopyToClipboard();
    else if (CSignalListView* list = pGetSignalListView())
        list->CopyToClipBoard();
}

void CMainFrame::OnEditDelete()
{
    // Here a missing session does not block the delete; only a session that refuses a test edit
    // stops it.
    if (const CSession* session = pGetSession();
        session && session->bRefuseEdit(CSession::EDIT_TEST, this))
        return;
    CCompositeTraceView* graph = m_pGraphListView->pGetGraphView();
    if (graph && graph->InFocus())
    {
        graph->DeleteCurrentTrace();
        return;
    }
    CSignalListView* list = pGetSignalListView();
    // The list deletes its selected signals only while some widget of the application has focus.
    if (!list || !QApplication::focusWidget())
        return;
    // The wait cursor lasts until the method returns, covering the deletion.
    CWaitCursor wait;
    list->DeleteSelectedSignals();
}

void CMainFrame::OnClearTestData()
{
    // A run holds the traces and signals it writes: nothing is asked then.
    if (const CSession* session = pGetSession();
        session && session->bRefuseEdit(CSession::EDIT_TEST, this))
        return;
    // MB_DEFBUTTON2 makes the second button, Cancel, the default, so pressing Enter keeps the
    // data.
    const int answer = nShowBox(IDS_CONFIRM_CLEAR, MB_OKCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2,
                                this, LexLoadString(IDS_CONFIRM_CLEAR));
    // The session is read again after the modal box; a missing session or any answer other than OK
    // ends here.
    CSession* session = pGetSession();
    if (answer != IDOK || !session)
        return;
    // Traces are removed from the session before the graph hides and redraws, so the refresh finds
    // none left to show.
    std::vector<CString> names;
    session->GetCompositeTraceNames(names);
    for (const CString& name : names)
        session->bDeleteCompositeTrace(name);
    if (CCompositeTraceView* graph = m_pGraphListView->pGetGraphView())
    {
        graph->HideAllTraces();
        graph->RefreshTraces();
    }
    if (CSignalListView* list = pGetSignalListView())
        list->RemoveAllSignals();
    // The list view is emptied before the session's signal list deletes its signals.
    if (CSignalList* signals = session->pGetSignalList())
        signals->DeleteAll();
    // The undo stack is cleared last, so nothing is left to undo once the traces and signals are
    // gone.
    if (CUndoManager* undo = session->pGetUndoMgr())
        undo->ClearStack();
}

void CMainFrame::OnOpenResourceLibrary()
{
    // Only when both the database and the resources are already open is there nothing to do.
    if (m_pApp->m_pResourceDB && m_pApp->m_pResources)
        return;
    // Not under an active run, which reads the test's library.
    if (const CSession* session = pGetSession();
        session && session->bRefuseEdit(CSession::EDIT_TEST, this))
        return;
    try
    {
        m_pApp->OpenResourceDatabase();
    }
    catch (const CException& e)
    {
        // The wait cursor is ended before either message box so the box is not shown under it.
        user_messages::Get().EndWaitCursor();
        ExceptionMessage(IDS_ERROR_PREFIX, &e, this);
    }
    catch (const std::exception&)
    {
        user_messages::Get().EndWaitCursor();
        nShowBox(mainapp_texts::IDS_ERROR_OCCURRED, MB_OK | MB_ICONSTOP, this,
                 LexLoadString(mainapp_texts::IDS_ERROR_OCCURRED));
    }
}

void CMainFrame::OnRedisplay()
{
    CSession* session = pGetSession();
    CCompositeTraceView* graph = m_pGraphListView->pGetGraphView();
    if (!session || !graph)
        return;
    // The settings are saved before the subsets are hidden because the limit-line names read at
    // the end come from this copy.
    CGraphSettings settings;
    graph->GetGraphSettings(settings);
    graph->HideAllSubsets();
    std::vector<CString> names;
    session->GetCompositeTraceNames(names);
    // Every composite trace the session holds is shown again, in the order the session names them.
    for (const CString& name : names)
        graph->ShowTrace(session->pGetCompositeTrace(name));
    graph->RefreshTraces();

    if (CSignalListView* list = pGetSignalListView())
    {
        // The list is emptied and then refilled with the whole signal list through one
        // WM_INSERT_COL_SIGNALS message, whose LPARAM points at the local vector.
        list->RemoveAllSignals();
        if (CSignalList* signals = session->pGetSignalList())
        {
            std::vector<CSignal*> all;
            signals->GetSignalList(nullptr, all);
            list->SendMessage(WM_INSERT_COL_SIGNALS, 0, reinterpret_cast<LPARAM>(&all));
        }
    }
    // Names whose limit line the session no longer has are skipped; a second refresh draws the
    // limit lines added after the first one.
    for (const CString& name : settings.m_LimitLines)
        if (CLimitLine* line = session->pGetLimitLine(name))
            graph->ShowTrace(line);
    graph->RefreshTraces();
}

void CMainFrame::OnHighlightMarkers()
{
    // The flag flips even without a list view, so the menu's check mark still changes.
    m_bHighlightMarkers = !m_bHighlightMarkers;
    if (CSignalListView* list = pGetSignalListView())
    {
        list->SetHighlightMarkers(m_bHighlightMarkers);
        SelectOutlookFolder(OUTLOOK_TEST_FOLDER);
    }
    // Refreshes the command states so the check mark shows the new flag at once.
    UpdateCommandStates();
}

void CMainFrame::OnAmplitudeMarkers()
{
    m_bAmpMarkers = !m_bAmpMarkers;
    if (CSignalListView* list = pGetSignalListView())
    {
        list->SetAmplitudeMarkers(m_bAmpMarkers);
        SelectOutlookFolder(OUTLOOK_TEST_FOLDER);
    }
    UpdateCommandStates();
}

void CMainFrame::OnGraphSettings()
{
    // The test folder is selected even when there is no session and nothing else happens.
    SelectOutlookFolder(OUTLOOK_TEST_FOLDER);
    CSession* session = pGetSession();
    if (!session)
        return;
    CGraphSettingsProcess process;
    // The sheet needs the resource database, so it is opened when either part is missing, the
    // inverse of the early return in OnOpenResourceLibrary.
    if (!m_pApp->m_pResourceDB || !m_pApp->m_pResources)
        m_pApp->OpenResourceDatabase();
    // The graph shows what the sheet stored; the test keeps the graph's
    // settings in its interactive graph process, which the change marks
    // modified, so that closing asks before the settings are lost.
    if (m_pDialogs->bGraphSettingsSheet(*this, *session, process))
        CopyGraphSettingsToProcess();
}

void CMainFrame::OnListSettings()
{
    SelectOutlookFolder(OUTLOOK_TEST_FOLDER);
    CSession* session = pGetSession();
    // The sheet opens only when the session's interactive process is a CListSettingsProcess; the
    // sheet's result is not used.
    auto* process = session
                        ? dynamic_cast<CListSettingsProcess*>(session->pGetInteractiveRosteless())
                        : nullptr;
    if (process)
        m_pDialogs->bListSettingsSheet(*this, *session, *process);
}

void CMainFrame::OnShowSetupSummary()
{
    // Without a setup summary the command does nothing.
    if (m_pSetupSummary)
        m_pSetupSummary->DisplayWindow();
}

void CMainFrame::FocusGraph()
{
    // Focus is set only when the graph lacks it; the peak, step and add-signal commands call this
    // before acting on the graph.
    if (CCompositeTraceView* graph = m_pGraphListView->pGetGraphView(); graph && !graph->InFocus())
        graph->SetFocus();
}

void CMainFrame::OnAddSignal()
{
    // Adding signals is checked against the signal-cells edit kind, not the test edit kind the
    // delete and clear commands use.
    if (const CSession* session = pGetSession();
        session && session->bRefuseEdit(CSession::EDIT_SIGNAL_CELLS, this))
        return;
    try
    {
        SelectOutlookFolder(OUTLOOK_TEST_FOLDER);
        FocusGraph();
        CCompositeTraceView* graph = m_pGraphListView->pGetGraphView();
        if (!graph)
            return;
        DoExtraDbgMsg("Before calling graphview->onaddsignaltolist");
        graph->OnAddSignalToList();
        DoExtraDbgMsg("after calling graphview->onaddsignaltolist");
    }
    catch (const std::exception&)
    {
        // The message's %1 receives the text's own id, so a failure shows as "4918 - Failed to add
        // one or more signals...".
        const CString number = CString::Formatted("%u", IDS_ADD_SIGNAL_FAILED);
        nShowBox(IDS_ADD_SIGNAL_FAILED, MB_OK | MB_ICONSTOP, nullptr,
                 sGetMessageText(IDS_ADD_SIGNAL_FAILED, number.c_str()));
    }
}

void CMainFrame::OnInsertSignals()
{
    // Unlike OnAddSignal, the test folder is selected before the edit check, so a refused insert
    // still switches folders.
    SelectOutlookFolder(OUTLOOK_TEST_FOLDER);
    if (const CSession* session = pGetSession();
        session && session->bRefuseEdit(CSession::EDIT_SIGNAL_CELLS, this))
        return;
    m_pDialogs->InsertSignals(*this);
}

void CMainFrame::OnFindPeak(FIND_PEAK_TYPE eType)
{
    FocusGraph();
    if (CCompositeTraceView* graph = m_pGraphListView->pGetGraphView())
        graph->GraphFindPeak(eType);
}

void CMainFrame::OnNextPointLeft()
{
    FocusGraph();
    if (CCompositeTraceView* graph = m_pGraphListView->pGetGraphView())
        graph->NextDataPointLeft();
}

void CMainFrame::OnNextPointRight()
{
    FocusGraph();
    if (CCompositeTraceView* graph = m_pGraphListView->pGetGraphView())
        graph->NextDataPointRight();
}

void CMainFrame::OnToggleToolBar(unsigned int nBarId)
{
    // The same rule as the update handler: the second bar cannot be toggled outside the test
    // folder even if the command reaches here.
    if (nBarId == TOOLBAR_IDS[1] && m_nOutlookFolder != OUTLOOK_TEST_FOLDER)
        return;
    // The bar's new visibility is the opposite of what bIsToolBarShown reports, and the states are
    // refreshed so the check mark follows.
    if (CToolBarEx* bar = pGetToolBar(nBarId))
        bar->setVisible(!bIsToolBarShown(nBarId));
    UpdateCommandStates();
}

void CMainFrame::OnCommandLogger()
{
    if (!GetOutsidePrograms().bOpenLogger())
        ErrorBox(IDS_LOGGER_FAILED);
}

void CMainFrame::OnQuickTour()
{
    if (!GetOutsidePrograms().bStartTour())
        ErrorBox(IDS_TOUR_FAILED);
}

void CMainFrame::OnSetupWizard()
{
    m_pApp->GetShellSteps().bRunSetupWizard(*m_pApp);
}

void CMainFrame::OnOptions()
{
    CAppOptions& options = m_pApp->m_options;
    // A copy of the options is taken before the sheet edits them in place, for the comparisons
    // after OK.
    const CAppOptions before(options);
    auto* setup = dynamic_cast<CTestSetupWindow*>(m_pSetupView);
    // The options sheet gets the setup window's view only when the setup view is a
    // CTestSetupWindow, and nullptr otherwise.
    if (m_pDialogs->nOptionsSheet(*this, options, setup ? setup->pGetView() : nullptr) != IDOK)
        return;
    // The file dialogs start in the Test Files folder chosen.
    CFileDialog::SetStartFolder(options.m_sTestFilesDirectory);
    // Language and resource-file changes are detected against the copy and only announced, each in
    // its own information box.
    if (options.m_sLanguage != before.m_sLanguage)
        InformationBox(IDS_LANGUAGE_CHANGE);
    if (options.m_sResourceFile != before.m_sResourceFile)
        InformationBox(IDS_RESOURCE_CHANGE);
}
