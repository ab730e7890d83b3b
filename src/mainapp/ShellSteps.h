#pragma once
// IShellSteps: the steps of start-up that belong to other parts of the main
// window and the application: opening the resource library, the receiver
// setup wizard, attaching a test to the main window, offering a new test
// from a test setup and switching the outlook bar's folder. The application
// calls them in its start-up order; CShellStandIns answers until the real
// steps exist, each taking its cancel or empty path (no library, no wizard,
// no setup chosen), so the program starts on the default test. Tests install
// recording fakes.
//
// User-interface thread only.

class CMainAppApp;
class CSession;

class IShellSteps
{
public:
    virtual ~IShellSteps() = default;
    // Opens, or creates and fills, the resource library into the
    // application's members; on failure the library stays null.
    virtual void OpenResourceDatabase(CMainAppApp& app) = 0;
    // Runs the receiver setup wizard modally; true when a wizard ran.
    virtual bool bRunSetupWizard(CMainAppApp& app) = 0;
    // Shows the test in the main window.
    virtual void AttachSession(CMainAppApp& app, CSession* pSession) = 0;
    // Offers a new test from a test setup; true when one was made.
    virtual bool bNewTestFromSetup(CMainAppApp& app, bool bAskToSave) = 0;
    // Switches the outlook bar to a folder.
    virtual void SelectOutlookFolder(CMainAppApp& app, int nFolder) = 0;
};

class CShellStandIns : public IShellSteps
{
public:
    void OpenResourceDatabase(CMainAppApp&) override {}
    bool bRunSetupWizard(CMainAppApp&) override { return false; }
    void AttachSession(CMainAppApp&, CSession*) override {}
    bool bNewTestFromSetup(CMainAppApp&, bool) override { return false; }
    void SelectOutlookFolder(CMainAppApp&, int) override {}
};
