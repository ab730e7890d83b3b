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
// Closing the window first asks the application to stop a running test
// (the close handler given at construction), so nothing the worker uses is
// destroyed while it runs; the window closes whatever the answer.
//
// User-interface thread only.

#include "platform/MessageTarget.h"
#include "platform/String.h"

#include <QMainWindow>

#include <functional>

class CGfxSplitterWnd;
class CGraphListView;
class CListSettings;
class CMainAppApp;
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
    // The Tune and Demod boxes of the window.
    void SetTuneCheck(bool bCheck) { m_bTuneCheck = bCheck; }
    void SetDemodCheck(bool bCheck) { m_bDemodCheck = bCheck; }
    bool bGetTuneCheck() const { return m_bTuneCheck; }
    bool bGetDemodCheck() const { return m_bDemodCheck; }
    // Both boxes from the test's tune settings: Demod checked unless the
    // mode is off (1) or not set (0).
    void SetTuneChecksFrom(const CSession& session);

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

    std::function<void()> m_onClose;
    CMainAppApp* m_pApp = nullptr;
    CString m_sTestFilePath;
    bool m_bTuneCheck = false;
    bool m_bDemodCheck = false;
    CGfxSplitterWnd* m_pSplitter = nullptr;
    CGraphListView* m_pGraphListView = nullptr;
};
