#pragma once
// CMainAppApp: the one application object of the main program. It starts the
// system (InitInstance), shuts it down (ExitInstance) and for the whole run
// owns what the libraries work on: the current test, the resource library
// and the two databases behind them, the tree pair that shows library and
// test in one tree, the asset server connection, the options, the page
// set-up, the copy buffer and two flags read from the profile. The libraries
// reach it through the application access (SetApp / pGetApp), which it
// implements; the public members keep their names and meanings because the
// steps that open libraries and tests write them directly.
//
// Ownership: the raw pointers below are owned and deleted at exit (tree pair
// first, as it holds the test and the library as its sides); the copy buffer
// holds pointers it never deletes. The main window is owned too and goes
// before anything else at exit, followed by the setup summary and the setup
// view it shows (the view's window lives in the main window and goes with it).
//
// Shut-down stops a running test first: the worker is asked to stop and
// waited for, at most STOP_WAIT, while the user-interface thread goes on
// delivering messages (the worker sends to it). A worker that does not end
// in time keeps the test, the tree pair and the library alive (they are
// left to the process's end) rather than being freed under it.
//
// The steps of start-up (library opening, wizard, attaching, new test,
// outlook bar) are reached through IShellSteps. The receiver setup wizard
// runs when the profile's "Run Wizard" is set and on a user's first start
// (no profile yet); after it ran, "Run Wizard" is 0 and the new test is
// offered without the save question. A test file named at start is opened
// in place of that offer; the offer follows when it does not open. The
// steps are CShellSteps unless a test installs others. The dialogs that
// opening and making a test need are reached through IShellDialogs
// (CShellDialogs unless one is installed).
//
// Test files: OpenTestFile opens a test with its record lock, reconciles
// its embedded resources with the library and makes it the current test;
// the application keeps the test's database as long as the test is current,
// which keeps the lock. The recent-file list holds the RECENT_FILES test
// files opened or saved last, newest first; it is read from the profile at
// start-up and kept there (CRecentFileList).
//
// User-interface thread only; a test run's worker reads the session, the
// options and the coupling flag.

#include "mainapp/RecentFileList.h"
#include "mainapp/ShellDialogs.h"
#include "mainapp/ShellSteps.h"
#include "platform/String.h"
#include "toolwell/AppOptions.h"
#include "toolwell/Application.h"

#include <chrono>
#include <deque>
#include <list>
#include <memory>

#include <locale.h>

class CAssetServerConnection;
class CDB;
class CTestFile;
class CMainFrame;
class CMeasurementResources;
class CProfileStore;
class CSession;
class CSetupSummaryWindow;
class CTestSetupWindow;
class CSignal;
class CTreeNodePair;
class QPrinter;

class CMainAppApp : public IApplication
{
public:
    // Profile values of the application's own key, kept in this section of
    // the application's profile.
    static constexpr const char* OWN_SECTION = "General";
    static constexpr const char* RUN_WIZARD = "Run Wizard";
    static constexpr const char* COUPLING_MESSAGE = "Coupling Message";
    static constexpr const char* DEBUG_MESSAGES = "Debug Messages";
    // How long shut-down waits for a running test to stop.
    static constexpr std::chrono::seconds STOP_WAIT{60};
    // The default page set-up, in twips.
    static constexpr CPageRect DEFAULT_MARGINS{1800, 1440, 1800, 1440};
    static constexpr CPageSize DEFAULT_PAPER{12240, 15840};

    // steps: the other parts' start-up steps (null: the stand-ins); the
    // caller keeps them alive.
    explicit CMainAppApp(IShellSteps* steps = nullptr);
    ~CMainAppApp() override;
    CMainAppApp(const CMainAppApp&) = delete;
    CMainAppApp& operator=(const CMainAppApp&) = delete;

    // The test file named on the command line: start-up opens it as the
    // window's Open does, in place of offering a new test; when it does not
    // open (reported), start-up goes on as without it. Call before
    // InitInstance; empty: none.
    void SetStartFile(const CString& path) { m_sStartFile = path; }
    // Start-up; installs the application access. Call once the QApplication
    // exists. False when the main window could not be made.
    bool InitInstance();
    // Shut-down: the main window (if still there), the owned objects, the
    // clean-up program. Returns the exit code given.
    int ExitInstance(int exitCode = 0);
    // Shows the about box modally.
    void OnAppAbout();

    // Stops a running test of the current session and waits for its worker
    // (at most STOP_WAIT, delivering messages); true when no worker is left.
    bool bStopRun();

    // True when the profile's file does not exist yet (a user's first
    // start); false when its place is not known.
    static bool bIsFirstStart(const CProfileStore& profile);

    // The locale's measurement system as the two characters "0" (metric) or
    // "1" (U.S.); "0" when it cannot be read.
    static CString sGetLocaleMeasure(locale_t locale);
    // 1 unless the measure's first character is '1'.
    static int nMetricOf(const CString& measure);

    CMainFrame* pGetMainFrame() const { return m_pMainFrame.get(); }

    // --- Resource library and test files ------------------------------------
    // The commands of the recent-file entries (the range the menu may use;
    // the list has RECENT_FILES entries).
    static constexpr unsigned int ID_FILE_MRU_FIRST = 57616;
    static constexpr unsigned int ID_FILE_MRU_LAST = 57631;
    static constexpr unsigned int RECENT_FILES = 4;
    // Opens the library the "Resource File" option names (a blank option
    // becomes "Resources.rdb"), creating it with the default library only
    // when the file does not exist; any other failure is reported and leaves
    // the file alone and the library null. Links library, tree pair and test.
    // Does nothing while the open test's run is active (the run reads the
    // library it started with).
    void OpenResourceDatabase();
    // Opens the test file locked, reconciles it with the library and makes it
    // the current test; null (reported, the current test kept) when it could
    // not be opened, restored or locked.
    CSession* OpenTestFile(const CString& path);
    // Opens the recent-file entry of the command (ID_FILE_MRU_FIRST + index)
    // after the save question; an entry that does not open leaves the list.
    // Always true (the command is handled).
    bool OnOpenRecentFile(unsigned int nId);
    // Puts the file in front of the recent-file list (and the profile).
    void AddToRecentFileList(const CString& path);
    const std::deque<CString>& GetRecentFiles() const { return m_recentFiles.GetPaths(); }
    // Deletes the current test, its database and the tree pair (each when
    // present) and clears the members; what fails there is left unreported.
    void DeleteTestObjects();
    // A new tree pair of the library and the current test into the member
    // (the caller has deleted the one before).
    void NewTreeNodePair();

    // The dialogs of opening and making tests; null restores CShellDialogs.
    // The caller keeps them alive.
    void SetShellDialogs(IShellDialogs* pDialogs) { m_pDialogs = pDialogs ? pDialogs : &m_dialogs; }
    IShellDialogs& GetShellDialogs() const { return *m_pDialogs; }
    // The start-up steps in use (the main window switches the outlook bar's
    // folder through them).
    IShellSteps& GetShellSteps() const { return *m_pSteps; }
    // The menu the main window is made with (129); a menu that does not
    // exist makes start-up end.
    void SetMainMenuId(unsigned int nMenuId) { m_nMainMenuId = nMenuId; }

    // --- IApplication ----------------------------------------------------
    CString sGetAppName() const override;
    CSession* pGetSession() override { return m_pSession; }
    CTreeNodePair* pGetTreeNodePair() override { return m_pTreeNodePair; }
    CAppOptions& GetOptions() override { return m_options; }
    std::list<CSignal*>& GetCopyBuffer() override { return m_copyBuffer; }
    CMessageTarget* pGetMainWnd() override;
    CMessageTarget* pGetGraphView() override;
    CMessageTarget* pGetListView() override;
    bool bGetDebugMessages() const override { return m_bDebugMessages; }
    bool bGetCouplingMessage() const override { return m_bCouplingMessage; }
    int nGetMetric() const override { return m_bMetric; }
    CPageRect GetPageMargins() const override { return m_rectPageMargins; }
    void SetPageMargins(const CPageRect& margins) override { m_rectPageMargins = margins; }
    CPageSize GetPaperSize() const override { return m_sizePaper; }
    void SetPaperSize(const CPageSize& paper) override { m_sizePaper = paper; }
    bool bRunPageSetupDialog(CPageSetupValues& values) override;
    // The page-setup dialog works on the application's printer itself, so the
    // printer chosen there is already the one in use.
    void SelectPageSetupPrinter() override {}

    int m_bMetric = 1;
    CPageRect m_rectPageMargins;
    CPageSize m_sizePaper;
    CAssetServerConnection* m_pAssetServerConnection = nullptr;
    CSession* m_pSession = nullptr;
    CDB* m_pResourceDB = nullptr;
    CMeasurementResources* m_pResources = nullptr;
    CTreeNodePair* m_pTreeNodePair = nullptr;
    CAppOptions m_options;
    // The current test's file (none for a test not saved yet).
    std::unique_ptr<CTestFile> m_pTestFile;
    std::list<CSignal*> m_copyBuffer;
    bool m_bDebugMessages = false;
    bool m_bCouplingMessage = false;

protected:
    // Starts the clean-up program of the program folder.
    virtual void StartCleanupProgram();
    // The measurement system of the user's locale (see sGetLocaleMeasure).
    virtual CString sGetUserMeasure();

private:
    void DeleteOwnedObjects();
    // Detaches the loaded library from the test and deletes it with the
    // tree pair.
    void DetachResources();
    // Gives the library to the test and builds the tree pair of both.
    void LinkResources();
    // Applies the user's answer on the test's resources that differ from
    // the library and copies those the library lacks into it.
    void ReconcileResources(CSession* pSession);
    QWidget* pGetMainWidget() const;

    CShellSteps m_standardSteps;
    IShellSteps* m_pSteps;
    CShellDialogs m_dialogs;
    IShellDialogs* m_pDialogs = &m_dialogs;
    unsigned int m_nMainMenuId = 129;
    CString m_sStartFile;
    CRecentFileList m_recentFiles{RECENT_FILES};
    // The setup summary the main window shows; it outlives the window.
    std::unique_ptr<CSetupSummaryWindow> m_pSetupSummary;
    // The setup view the main window shows in its setup pane; it outlives the
    // window.
    std::unique_ptr<CTestSetupWindow> m_pSetupView;
    std::unique_ptr<CMainFrame> m_pMainFrame;
    std::unique_ptr<QPrinter> m_pPrinter;
    bool m_bAccessInstalled = false;
};
