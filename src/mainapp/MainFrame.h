#pragma once
// CMainFrame: the main window of the program. Its client area is the
// splitter CGfxSplitterWnd holding the graph/list view (CGraphListView),
// which the application hands out as the graph view and the list view. It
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
// by SetSetupView for the current test and a library, or an empty page. The
// window owns neither the summary nor the view.
//
// Closing the window asks whether to save a modified test (the test itself
// or one of its interactive processes) and stays open on Cancel or when the
// save did not happen. When it closes, it first asks the application to stop
// a running test (the close handler given at construction), so nothing the
// worker uses is destroyed while it runs. The destructor asks the command
// logger to quit through its bus name.
//
// User-interface thread only.

#include "platform/MessageTarget.h"
#include "platform/String.h"

#include <QMainWindow>

#include <array>
#include <functional>

class CFlatComboBox;
class CGfxSplitterWnd;
class CToolBarEx;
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

class CMainFrame : public QMainWindow, public CMessageTarget
{
public:
    // The new-test command.
    static constexpr unsigned int ID_FILE_NEW = 32771;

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
    void SetSetupView(ISetupHelpView* pView) { m_pSetupView = pView; }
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

    // Runs a command of the window (the new-test command and the recent-file
    // entries); false when the window does not handle it.
    bool OnCommand(unsigned int nId);

    // --- The current test ----------------------------------------------------
    void CloseTest();
    // pSession is the application's current test.
    void AttachSession(CSession* pSession);
    // True when a new test was made and attached; false when the user
    // cancelled, no library was available or the save asked for failed.
    bool NewTestFromSetup(bool bAskSave);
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
    // modified.
    bool bIsTestModified() const;

    // Copied from the attached test's list settings.
    bool m_bHighlightMarkers = false;
    bool m_bAmpMarkers = false;
    // The setup folder the setup choice starts in and updates.
    CString m_sSetupFolderPath;

protected:
    void closeEvent(QCloseEvent* pEvent) override;

private:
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
    // Stores the run selection in the current test.
    void OnRunSelectionChanged();
    bool bCreateToolBars();
    bool bCreateStatusBar();
    void CreateToolBarControls();

    std::function<void()> m_onClose;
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
    CGfxSplitterWnd* m_pSplitter = nullptr;
    CGraphListView* m_pGraphListView = nullptr;
    ISetupSummary* m_pSetupSummary = nullptr;
    ISetupHelpView* m_pSetupView = nullptr;
};
