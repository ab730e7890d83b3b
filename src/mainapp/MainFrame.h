#pragma once
// CMainFrame: the main window of the program. Its client area is the
// splitter CGfxSplitterWnd holding the outlook bar (CEMCOutlookCtrl, an
// eighth of the client width at creation) and the swap view (CSwapView),
// which shows either the graph/list view (CGraphListView, control 105),
// the view the application hands out as the graph view and the list view,
// or the setup pane (control 112) holding the setup view's window.
//
// Layout: the bar's folders Setup (0), Test (1) and Output (2) switch the
// right pane, tool bar 135 (hidden in Setup, shown again in Test when it
// was shown on leaving Test; Output leaves it) and the accelerator tables
// (205 in Setup, 129 elsewhere); the bar's items run the Test and Output
// commands or show the setup pages. Placements and tool-bar visibility are
// kept in the profile; the view menu lists the test's traces and limit
// lines at each opening, the File menu the application's recent files
// (greyed, as Open, unless the run state is idle). Keys run a command only
// while it is enabled, as its menu entry would. It
// is the message target of the main window; the messages of a running test
// reach it on the user-interface thread.
//
// Changing the test: CloseTest detaches and deletes the current test,
// AttachSession binds the current test to the window, its views, the library
// and the application's display units, NewTestFromSetup replaces the test by
// one made from a test setup the user picks (command ID_FILE_NEW). The
// objects themselves are the application's members; the frame works on the
// application given at construction. The caption while a test is attached is
// "Z3107K - <file name> [Test Setup: <setup>]".
//
// The signal list view of the list pane (when the pane is one) is told about
// the test in ShowTestInListPane and emptied in ClearListPane; they are the
// one place where the list pane of the graph/list view learns of a test.
//
// OnCreate builds the rest of the window after construction: the icon, the
// menu, four tool bars (file, view, receiver, run), the status bar with its
// message pane, a plain pane and the three lock-key indicators, the caption,
// the run-selection and signal-path combo boxes and the Tune and Demod boxes
// on the tool bars. The combo boxes are refilled from the current test by
// FillRunSelectionCombo and FillActivePathCombo. Last it makes the setup
// summary handed in by SetSetupSummary modeless, creates it from template 184
// and hides it; a summary that cannot be created is ignored.
//
// ShowSetupHelpView shows the "Test Setups" page of the setup view handed in
// by SetSetupView for the current test and a library, or an empty page.
// AttachSession shows the attached test on the view's header, setup display
// and "Test Setups" pages (the last in front); CloseTest empties the view
// before the test and its tree pair are deleted. The window owns neither the
// summary nor the view.
//
// Closing the window first asks the application to stop a running test (the
// close handler given at construction), so the test is saved only once no
// run changes it and nothing the worker uses is destroyed while it runs.
// Then the setup pane stores its edits; a value it refuses is told with the
// question whether to close without it (CRefusalQuestion). Then it asks
// whether to save a modified test (the test itself or one of its
// interactive processes) and stays open on Cancel or when the save did not
// happen. The destructor asks the command
// logger to quit through its bus name.
//
// Commands: the command map (CCommandMap) holds the window's commands and
// their enabled states; tool-bar buttons and menu entries run them and show
// the kept states, re-evaluated when the run state changes (SetRunState),
// after each command the window runs, at the end of the start-up and before
// a menu or tool bar shows them; the tool bars follow every re-evaluation,
// so a button is enabled exactly when its menu entry is. EnableIfNotRunning
// and EnableIfIdle are the two rules most commands are greyed by.
//
// Run commands: Sweep, Measure, Trace to List, Trace Math, Run Test
// Sequence, Start, Pause, Stop and the two repeat commands run the current
// test's interactive processes or its sequence. What Start runs is the run
// selection ("Test Sequence", "Measure" or "Sweep", compared with the string
// table's texts of the moment). The dialogs they open come from the dialog
// interface (IMainDialogs; CMainDialogs unless SetMainDialogs installs
// another). A new run's run-halted event is reset before the run starts, so
// a run that ends before its test-in-progress dialog exists keeps its end
// signal. Nothing here waits for the worker.
//
// Edit, view and receiver commands (MainFrameEdit.cpp, MainFrameReceiver.cpp)
// route a menu or tool-bar command to the graph, the signal list or a dialog
// of IMainDialogs. The receiver commands hold the active path's receiver only
// inside one command (devices/ReceiverHold.h); the command logger and the quick tour
// are started from the program folder (COutsidePrograms).
//
// Messages of a running test (MainFrameMessages.cpp, those of the views in
// MainFrameViewMessages.cpp): WindowProc hands the
// messages 35034 to 35105 and WM_PARENTNOTIFY to bOnRunMessage first. The
// run's statuses set the status text, the progress bar in pane 1 (made by the
// first status) and the run state, and end the run's dialogs: the
// Continue/Cancel prompt (m_pPromptDlg, a child the window deletes), the
// per-signal prompt (m_pSignalPromptDlg, owned) and the test-in-progress
// dialog (asked to close). A prompt that ends itself tells the window with
// WM_PARENTNOTIFY first. Process status records posted from the worker are
// the message's and are freed by the message layer. The receiver is handed
// back to its front panel and taken under bus control through
// CReceiverHandback (commands 32944 and 32945). The graph's and the list's
// rich-text captures come from SetViewCaptures until the views capture
// themselves; a capture for the report is joined in memory.
//
// User-interface thread only.

#include "mainapp/CommandMap.h"
#include "mainapp/DesktopOpener.h"
#include "mainapp/ISignalMeasurementPromptDlg.h"
#include "mainapp/ImageList.h"
#include "mainapp/MainDialogs.h"
#include "mainapp/ReceiverHandback.h"
#include "mainapp/SnapshotRtf.h"
#include "platform/MessageTarget.h"
#include "platform/String.h"
#include "vistal/ui/graph/PeakFinder.h"

#include <QMainWindow>

#include <array>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class CEMIReceiver;
class CFlatComboBox;
class COutsidePrograms;
class CGfxSplitterWnd;
class CToolBarEx;
class QToolBar;
class QCheckBox;
class QLabel;
class QMenu;
class CGraphListView;
class CListSettings;
class CMainAppApp;
class CMeasurementResources;
class ISetupHelpView;
class ISetupSummary;
class CSession;
class CSignalListView;
class CEMCOutlookCtrl;
class CObject;
class CSwapView;
class IDocumentOpener;
class QShortcut;
class CPromptContinueDlg;
class CProgressBar;
class CSignal;
class CTestStatus;
class CTreeNode;
class CTestFileCommands;
class COutputCommands;
struct MEASURE_PROMPT_INFO;

class CMainFrame : public QMainWindow, public CMessageTarget
{
public:
    // The new-test command.
    static constexpr unsigned int ID_FILE_NEW = 32771;
    // File > Exit.
    static constexpr unsigned int ID_APP_EXIT = 32781;
    // The run commands.
    static constexpr unsigned int ID_RUN_TEST_SEQUENCE = 32790;
    static constexpr unsigned int ID_TEST_SWEEP = 32791;
    static constexpr unsigned int ID_TEST_MEASURE = 32792;
    static constexpr unsigned int ID_TRACE_TO_LIST = 32804;
    static constexpr unsigned int ID_TEST_START = 32889;
    static constexpr unsigned int ID_TEST_PAUSE = 32890;
    static constexpr unsigned int ID_TEST_STOP = 32891;
    static constexpr unsigned int ID_TRACE_MATH = 32935;
    static constexpr unsigned int ID_REPEAT_SWEEP = 35083;
    static constexpr unsigned int ID_REPEAT_MEASURE = 35085;
    // Run states (the last run state of the test's status records).
    static constexpr int RUN_IDLE = 0;
    static constexpr int RUN_RUNNING = 1;
    static constexpr int RUN_PAUSED = 2;
    static constexpr int RUN_ERROR = 4;
    // The outlook bar's Test folder.
    static constexpr int OUTLOOK_TEST_FOLDER = 1;

    // pApp: the application whose test the window shows (null: a bare
    // window without test commands).
    explicit CMainFrame(std::function<void()> onClose = {}, CMainAppApp* pApp = nullptr);
    ~CMainFrame() override;

    // The tool bars, in the order they are made.
    static constexpr std::array<unsigned int, 4> TOOLBAR_IDS = {180, 135, 170, 183};
    // Control ids of the tool-bar controls.
    static constexpr unsigned int IDC_ACTIVE_PATH = 1008;
    static constexpr unsigned int IDC_RUN_SELECTION = 1010;
    static constexpr unsigned int IDC_PATH_LABEL = 1016;
    static constexpr unsigned int IDC_TUNE = 5000;
    static constexpr unsigned int IDC_DEMOD = 5002;

    static constexpr unsigned int IDR_MAIN_MENU = 129;
    static constexpr unsigned int IDD_SETUP_SUMMARY = 184;
    // The help key of the setup view's "Test Setups" page.
    static constexpr unsigned int IDH_TEST_SETUPS = 349;

    // Builds the icon, menu nMenuId, tool bars, status bar, caption,
    // tool-bar controls and the setup summary. 0, or -1 when the menu, a
    // tool bar or the status bar could not be made (start-up then ends).
    int OnCreate(unsigned int nMenuId = IDR_MAIN_MENU);
    // Before OnCreate; null: no setup summary.
    void SetSetupSummary(ISetupSummary* pSummary) { m_pSetupSummary = pSummary; }
    // The setup view; its window (when it has one) goes into the setup pane.
    void SetSetupView(ISetupHelpView* pView);
    // Shows the setup view's "Test Setups" page for the current test and
    // pResources, or an empty page for null; nothing without a setup view.
    void ShowSetupHelpView(CMeasurementResources* pResources);
    // Refill the two tool-bar combo boxes from the current test.
    void FillRunSelectionCombo();
    void FillActivePathCombo();

    CToolBarEx* pGetToolBar(unsigned int nBarId) const;
    CFlatComboBox* pGetRunSelectionCombo() const { return m_comboRunSelection; }
    CFlatComboBox* pGetActivePathCombo() const { return m_comboActivePath; }
    QMenu* pGetMenu() const { return m_menu; }

    CGfxSplitterWnd* pGetSplitter() const { return m_pSplitter; }
    CGraphListView* pGetGraphListView() const { return m_pGraphListView; }

    // Runs a command of the window (the new-test command, the recent-file
    // entries and the commands of the command map); false when the window
    // does not handle it.
    bool OnCommand(unsigned int nId);

    // --- Commands and run state ----------------------------------------------
    CCommandMap& GetCommandMap() { return m_commands; }
    // The test file commands (Open, Save, Import Traces...) and the output
    // commands (report, print, exports, snapshot); null for a bare window.
    CTestFileCommands* pGetFileCommands() const { return m_pFileCommands.get(); }
    COutputCommands* pGetOutputCommands() const { return m_pOutputCommands.get(); }
    // Re-evaluates every command and shows the states on the menu and the
    // tool bars.
    void UpdateCommandStates();
    int nGetRunState() const { return m_nRunState; }
    // Takes over a run state and re-evaluates the commands.
    void SetRunState(int nState);
    // Run state 0 or 2 enables, 1 disables, any other leaves the command.
    void EnableIfNotRunning(CCmdUI& cmd) const;
    // Enabled exactly in run state 0.
    void EnableIfIdle(CCmdUI& cmd) const;

    // The dialogs of the run commands; null restores CMainDialogs. The
    // caller keeps them alive.
    void SetMainDialogs(IMainDialogs* pDialogs) { m_pDialogs = pDialogs ? pDialogs : &m_dialogs; }
    IMainDialogs& GetMainDialogs() const { return *m_pDialogs; }

    // --- Run commands ----------------------------------------------------------
    void OnTestSweep();
    void OnTestMeasure();
    void OnTraceToList();
    void OnTraceMath();
    void OnRunTestSequence();
    // Start and Pause: a run with a test-in-progress dialog is resumed and
    // paused through the dialog's Continue and Pause, so that the dialog
    // follows these commands wherever they are given.
    void OnTestStart();
    void OnTestPause();
    // A prompt's answer where no test-in-progress dialog takes it: a paused
    // run goes on as the tool bar's Start resumes it; otherwise nothing.
    void ContinuePausedRun();
    void OnTestStop();
    void OnRepeatSweep();
    void OnRepeatMeasure();
    // Applies the combo box's selection to the test and m_sRunSelection;
    // ignored unless the run state is 0 or when nothing is selected.
    void OnRunSelectionChanged();
    // Selects the combo entry whose text is string nString exactly and
    // applies it; an absent text changes nothing.
    void SelectRunSelection(unsigned int nString);
    // When the sequence's interactive process is the test's interactive
    // sweep: its default band takes the active signal path (when there is
    // one) and the graph's visible frequency range.
    void ApplyGraphRangeToSweepBand();
    // Switches the outlook bar to a folder; when it changed, the window is
    // told as by a click on the folder's button (WM_OUTBAR_NOTIFY 5). Also
    // reached through WM_CHANGE_OUTLOOK_FOLDER.
    void SelectOutlookFolder(int nFolder);
    CString sGetRunSelection() const { return m_sRunSelection; }

    // 1 once the sweep (measurement) dialog was confirmed: Start then repeats
    // the run without it; the value before the last dialog comes back when
    // that dialog is cancelled.
    int m_bSweepConfigured = 0;
    int m_bPrevSweepConfigured = 0;
    int m_bMeasureConfigured = 0;
    int m_bPrevMeasureConfigured = 0;
    // The current run's test-in-progress dialog; null when there is none.
    // The dialog owns itself; the pointer is valid until it sends 35063.
    ITestInProgressDlg* m_pTestDlg = nullptr;

    // --- Messages of a running test (MainFrameMessages.cpp) ------------------
    static constexpr unsigned int ID_RECEIVER_REMOTE = 32944;
    static constexpr unsigned int ID_RECEIVER_LOCAL = 32945;
    // The test-in-progress dialog's texts for a sweep and a measurement.
    static constexpr IMainDialogs::PROGRESS_TEXTS SWEEP_TEXTS = {1298, 1296, 1291, 0};
    static constexpr IMainDialogs::PROGRESS_TEXTS MEASURE_TEXTS = {1297, 1295, 1292, 1};
    // Handles a message of a running test (35034 to 35105, WM_PARENTNOTIFY);
    // false for any other. A failure of a handler is reported, never passed.
    bool bOnRunMessage(UINT message, WPARAM wParam, LPARAM lParam);
    // WM_TEST_STATUS; the record belongs to the sender.
    void OnTestStatus(const CTestStatus* pStatus);
    void OnReceiverLocal();
    void OnReceiverRemote();
    void SendLimitsAndCorrections();
    // The rich texts of the graph's and the list's captures; empty: none.
    void SetViewCaptures(ViewCaptureFn graph, ViewCaptureFn list);
    // Null until the first status.
    CProgressBar* pGetProgressBar() const { return m_pProgressBar; }
    // The Continue/Cancel prompt (a child of the window), or null.
    CPromptContinueDlg* m_pPromptDlg = nullptr;
    // The per-signal prompt, or null.
    std::unique_ptr<ISignalMeasurementPromptDlg> m_pSignalPromptDlg;

    // --- Edit and view commands (MainFrameEdit.cpp) -------------------------
    void OnAppExit();
    void OnEditUndo();
    // The graph's when it has the focus, else the signal list's.
    void OnEditCopy();
    void OnEditDelete();
    // After OK to the question: the test's traces, signals and undo items go.
    void OnClearTestData();
    void OnOpenResourceLibrary();
    void OnRedisplay();
    // Invert the switch (also without a signal-list view) and hand it to the
    // view.
    void OnHighlightMarkers();
    void OnAmplitudeMarkers();
    void OnGraphSettings();
    void OnListSettings();
    void OnShowSetupSummary();
    void OnAddSignal();
    void OnInsertSignals();
    void OnFindPeak(FIND_PEAK_TYPE eType);
    void OnNextPointLeft();
    void OnNextPointRight();
    // Shows or hides tool bar nBarId; bar 135 only while the bar shows Test.
    void OnToggleToolBar(unsigned int nBarId);
    // Starts or reaches the command logger; 11019 when it cannot.
    void OnCommandLogger();
    void OnSetupWizard();
    // The options sheet; after OK 1315 when the language changed, then 1313
    // when the resource file did.
    void OnOptions();
    // Starts the quick tour; 11022 when it cannot.
    void OnQuickTour();
    // The command logger and the quick tour.
    COutsidePrograms& GetOutsidePrograms();

    // --- Receiver commands (MainFrameReceiver.cpp) --------------------------
    // The combo's path becomes the test's, without WM_ACTIVE_PATH_CHANGED.
    void OnActivePathChanged();
    void OnTuneOn();
    void OnTuneDemod();
    void SetReceiverPreamp(bool bOn);
    // Ends with the receiver-local command when the receiver was switched.
    void SetReceiverMaxHold(bool bOn);
    void OnReceiverMarker();
    void OnGetReceiverTrace();
    void ShowReceiverTrace();

    // --- Layout: outlook bar, right pane, placements, menus -------------------
    // The right pane's views and the outlook bar's folders.
    static constexpr unsigned int IDC_GRAPH_LIST_VIEW = 105;
    static constexpr unsigned int IDC_SETUP_VIEW = 112;
    static constexpr int OUTLOOK_SETUP_FOLDER = 0;
    static constexpr int OUTLOOK_OUTPUT_FOLDER = 2;
    // Accelerator tables: the Setup folder's, and the others'.
    static constexpr unsigned int IDR_SETUP_ACCEL = 205;
    static constexpr unsigned int IDR_MAIN_ACCEL = 129;
    // Commands of the group: the Setup items 0 to 6, the summary, about,
    // help, zoom out, and the ranges that show or hide traces (at most 201)
    // and limit lines (at most 200) by name.
    static constexpr std::array<unsigned int, 7> SETUP_ITEM_COMMANDS = {32940, 32928, 32929, 32930,
                                                                        32931, 32941, 32932};
    static constexpr unsigned int ID_SETUP_SUMMARY = 32942;
    static constexpr unsigned int ID_APP_ABOUT = 32814;
    static constexpr unsigned int ID_HELP_CONTENTS = 32956;
    static constexpr unsigned int ID_GRAPH_ZOOM_OUT = 32830;
    static constexpr unsigned int ID_TRACE_VISIBLE_FIRST = 40000;
    static constexpr unsigned int ID_LIMIT_VISIBLE_FIRST = 40201;
    static constexpr int MAX_MENU_TRACES = 201;
    static constexpr int MAX_MENU_LIMITS = 200;

    CEMCOutlookCtrl* pGetOutlookBar() const { return m_pOutlookBar; }
    CSwapView* pGetSwapView() const { return m_pSwapView; }
    // The right pane's setup view (it holds the setup view's window).
    QWidget* pGetSetupPane() const { return m_pSetupPane; }
    // The swap view shows pView; for the setup pane a key other than 0
    // first selects that page of the setup view. Remembered as the Setup
    // folder's view while the bar shows Setup.
    void ShowRightPaneView(QWidget* pView, unsigned int nKey);
    // As a click on the item of that folder.
    void SelectOutlookItem(int nFolder, int nItem);
    // WM_OUTBAR_NOTIFY: an item clicked (1) or the folder changed (5); a
    // setup page that cannot store its edits puts the bar back on Setup.
    LRESULT OnOutbarNotify(WPARAM wParam, LPARAM lParam);
    int nGetOutlookFolder() const { return m_nOutlookFolder; }
    unsigned int nGetAccelTable() const { return m_nAccelTable; }
    // The text of the key of the table in use that runs the command, as the
    // menus show it; empty when none does.
    QString sGetCommandKey(unsigned int nCommand) const;
    // The placement of a window (null: this one) in a profile section;
    // "ShowCmd" is stored with bits 9 set (9 normal, 11 maximised) and a
    // minimised window writes nothing. Dialog 184 (the setup summary) is
    // handed its placement to apply when first shown.
    bool RestoreWindowPlacement(QWidget* pWindow, const CString& section,
                                unsigned int nDialogId = 0);
    bool SaveWindowPlacement(QWidget* pWindow, const CString& section);
    // "ShownStatus" of section "ToolBar": bits of tool bars 180, 135, 170
    // and 183 (default 7; 183 always starts hidden).
    void LoadToolbarState();
    bool SaveToolbarState();
    // Docks a tool bar on the row of another, just to its right.
    void DockControlBarNextTo(QToolBar* pBar, QToolBar* pNeighbour);
    // The dynamic entries of pop-up nIndex of the menu before it shows: the
    // undo entry (1) and the trace, limit-line and zoom entries of the view
    // menu (2).
    void OnInitMenuPopup(QMenu* pPopup, int nIndex);
    // Opens the program's HTML guide, <program folder>/Help.html, with the
    // desktop's viewer; "Unable to open <path>" when it cannot.
    void OnHelpContents();
    // Null restores the desktop's opener; the caller keeps it alive.
    void SetDocumentOpener(IDocumentOpener* pOpener)
    {
        m_pOpener = pOpener ? pOpener : &m_desktopOpener;
    }

    // --- The current test ----------------------------------------------------
    void CloseTest();
    // pSession is the application's current test.
    void AttachSession(CSession* pSession);
    // True when a new test was made and attached; false when the user
    // cancelled, no library was available or the save asked for failed.
    // The new-test command (ID_FILE_NEW, enabled only while idle) runs it
    // with the save question.
    bool NewTestFromSetup(bool bAskSave);
    // The setup summary shows the current test afresh, and shows itself
    // when its "Show Always" box is ticked.
    void RefreshSetupSummary();
    // Whether the File menu's recent-file entries may be chosen now (only
    // while idle).
    bool bRecentFilesOffered() const;
    // Saves the current test (through the application's shell dialogs).
    bool SaveTestFile(bool bSaveAs);
    // When the current test is modified, asks whether to save it (Yes, No,
    // Cancel); false when the user cancelled or the save failed.
    bool bAskToSaveChanges();
    // "Z3107K - %1 [%3: %2]" with the test name cut after its last "/" or
    // "\", the setup name and "Test Setup"; each placeholder of the pattern
    // is replaced once, and text put in is not searched again.
    static CString sMakeCaption(const CString& testName, const CString& setupName);

    void SetStatusText(const CString& text);
    // The file the current test is saved to; empty for a test without one.
    void SetTestFilePath(const CString& path) { m_sTestFilePath = path; }
    CString sGetTestFilePath() const { return m_sTestFilePath; }
    // The Tune and Demod boxes of the window (from OnCreate on; before it
    // the boxes are clear and setting them does nothing).
    void SetTuneCheck(bool bCheck);
    void SetDemodCheck(bool bCheck);
    bool bGetTuneCheck() const;
    bool bGetDemodCheck() const;
    bool bIsDemodEnabled() const;
    // Both boxes from the test's tune settings: Tune checked when tune is
    // on; Demod enabled exactly when Tune is checked and checked unless the
    // mode is off (1) or not set (0).
    void SetTuneChecksFrom(const CSession& session);
    // True when the current test or one of its interactive processes is
    // modified, or when its file no longer holds what was saved into it
    // (changed, replaced, moved or removed behind the program).
    bool bIsTestModified() const;
    // Closes the window as the system's end asks (SIGTERM, SIGINT): without
    // the save question, a modified test left as its file holds it.
    void CloseForShutDown();

    // Copied from the attached test's list settings.
    bool m_bHighlightMarkers = false;
    bool m_bAmpMarkers = false;
    // The setup folder the setup choice starts in and updates.
    CString m_sSetupFolderPath;

protected:
    void closeEvent(QCloseEvent* pEvent) override;
    // Commands (WM_COMMAND) and command-state queries (WM_IDLEUPDATECMDUI)
    // of the tool bars.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    bool bDispatchRunMessage(UINT message, WPARAM wParam, LPARAM lParam);
    // The messages for the graph and list views (MainFrameViewMessages.cpp).
    bool bOnViewMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void AddReceiverCommands();
    void AddEditCommands();
    void AddReceiverToolCommands();
    // The path combo and the Tune and Demod boxes run their commands.
    void ConnectReceiverControls();
    // Gives the graph the focus when it lacks it.
    void FocusGraph();
    // The active path's receiver, claimed without waiting, model checked
    // (4897 otherwise), the call made, the claim given back and the
    // connection released. A refusal or failure of the check or the call
    // (another program's control, the server's end) is told once by the
    // receiver and ends it. True when the call was made.
    bool bSwitchReceiver(const std::function<void(CEMIReceiver&)>& call);
    // Deletes both prompts.
    void ClosePrompts();
    void OnPromptContinue(const char* pszText);
    void OnSignalMeasurementPrompt(const MEASURE_PROMPT_INFO* pInfo);
    void OnParentNotify(WPARAM wParam, LPARAM lParam);
    // A tree node was added, deleted, modified or renamed (the message).
    void OnTreeNodeChange(UINT message, CTreeNode* pNode);
    // The graph's settings into the test's interactive graph-settings
    // process, which is marked changed only when what it stores changes.
    void CopyGraphSettingsToProcess();
    void OnTuneOptionChanged(bool bOn);
    void OnDemodOptionChanged(bool bOn);
    void OnSignalUpdated(CSignal* pSignal);

    // The signal list view of the list pane; null while the pane is another.
    CSignalListView* pGetSignalListView() const;
    // The list pane shows the test's signal list with its list settings
    // (null when the test has none).
    void ShowTestInListPane(CSession* pSession, CListSettings* pSettings);
    // The list pane shows no signals and follows no list.
    void ClearListPane();
    void ApplyListSettings(CSession* pSession);
    void ApplyGraphSettings(CSession* pSession);
    // The new test built from the setup the user picked; null when none.
    CSession* pBuildTestFromChosenSetup();
    // Asks the save question; false on Cancel or when the save after Yes
    // did not happen.
    bool bAskAndSave();
    // The save question for the current test: 4824 for a test the user
    // changed; for an unchanged test whose file no longer holds what was
    // saved, a question that says whether the file is gone from its path
    // (removed or moved) or is there but changed or replaced.
    unsigned int nSaveQuestion() const;
    // Whether the user lets the window close: a run stopped first, the setup
    // pane's edits stored or dropped, the save question answered.
    bool bMayClose();
    // The run commands and their update rules in the command map.
    void AddRunCommands();
    // The new-test command.
    void AddSessionCommands();
    // The File menu's recent-file entries from the application's list,
    // before the menu shows.
    void UpdateRecentFileMenu(QMenu& menu);
    // Splitter, swap view with its two views, outlook bar.
    void OnCreateClient();
    void BuildOutlookBar();
    void OnOutlookItemClicked(int nItem);
    void OnSetupItem(int nItem);
    void OnOutlookFolderChanged(int nFolder);
    void LoadAccelTable(unsigned int nTable);
    // The menu entries show the keys of the table in use.
    void ShowMenuKeys();
    // Takes an entry made at an opening out of the menu and frees it (with
    // its sub-menu) once control is back in the event loop.
    static void RemoveMenuEntry(QMenu& menu, QAction* pEntry);
    bool bIsToolBarShown(unsigned int nBarId) const;
    void UpdateUndoEntry(QMenu& menu);
    void RebuildViewMenu(QMenu& menu);
    void AddObjectMenu(QMenu& menu, unsigned int nTitle, const std::vector<CString>& names,
                       unsigned int nFirstId, int nMaxEntries);
    // The trace or limit line a show/hide command names; null when gone.
    CObject* pGetMenuObject(unsigned int nId, bool* pbTrace) const;
    bool bIsObjectShown(unsigned int nId) const;
    void ToggleObjectShown(unsigned int nId);
    void AddLayoutCommands();
    // Resets the run-halted event and starts the test's sequence; false
    // (reported) when the test could not be read for the run.
    bool bStartNewRun(CSession& session);
    // Makes the test-in-progress dialog with the texts into m_pTestDlg and
    // shows it unless bShow is false.
    void CreateTestDialog(const IMainDialogs::PROGRESS_TEXTS& texts, bool bShow);
    // Presses that button of the test-in-progress dialog; false when there
    // is no dialog.
    bool bPressRunWindowButton(int nButton);
    // Warning 3526 when the run state is not 0; true then.
    bool bRefuseWhenNotIdle();
    CSession* pGetSession() const;
    bool bCreateToolBars();
    bool bCreateStatusBar();
    void CreateToolBarControls();

    std::function<void()> m_onClose;
    bool m_bShuttingDown = false;
    CMainAppApp* m_pApp = nullptr;
    CString m_sTestFilePath;
    QMenu* m_menu = nullptr;
    std::array<CToolBarEx*, 4> m_toolBars{};
    CFlatComboBox* m_comboActivePath = nullptr;
    CFlatComboBox* m_comboRunSelection = nullptr;
    QCheckBox* m_btnTune = nullptr;
    QCheckBox* m_btnDemod = nullptr;
    QLabel* m_staticPathLabel = nullptr;
    CString m_sRunSelection;
    // A child of the window, made by the first status.
    CProgressBar* m_pProgressBar = nullptr;
    CReceiverHandback m_receiver;
    ViewCaptureFn m_graphCapture;
    ViewCaptureFn m_listCapture;
    CGfxSplitterWnd* m_pSplitter = nullptr;
    CGraphListView* m_pGraphListView = nullptr;
    ISetupSummary* m_pSetupSummary = nullptr;
    // The layout. The bar, the swap view and the setup pane are Qt children
    // of the window; the bar borrows the image list, and its Setup items'
    // data point into m_outlookNodeNames.
    CEMCOutlookCtrl* m_pOutlookBar = nullptr;
    CImageList m_imageList;
    std::deque<CString> m_outlookNodeNames;
    CSwapView* m_pSwapView = nullptr;
    QWidget* m_pSetupPane = nullptr;
    QWidget* m_pSetupFolderView = nullptr;
    int m_nSetupItem = 0;
    int m_nOutlookFolder = OUTLOOK_TEST_FOLDER;
    bool m_bShowToolBar135 = false;
    unsigned int m_nAccelTable = 0;
    std::vector<QShortcut*> m_accelerators;
    // The names the view menu's show/hide commands stand for.
    std::map<unsigned int, CString> m_menuObjectNames;
    std::unique_ptr<COutsidePrograms> m_pOutsidePrograms;
    CDesktopOpener m_desktopOpener;
    IDocumentOpener* m_pOpener = &m_desktopOpener;
    ISetupHelpView* m_pSetupView = nullptr;
    CCommandMap m_commands;
    std::unique_ptr<CTestFileCommands> m_pFileCommands;
    std::unique_ptr<COutputCommands> m_pOutputCommands;
    int m_nRunState = RUN_IDLE;
    CMainDialogs m_dialogs;
    IMainDialogs* m_pDialogs = &m_dialogs;
};
