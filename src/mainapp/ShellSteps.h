#pragma once
// IShellSteps: the steps of start-up that belong to other parts of the main
// window and the application: opening the resource library, the receiver
// setup wizard, attaching a test to the main window, offering a new test
// from a test setup (or opening the test file named at start in its place)
// and switching the outlook bar's folder. The application calls them in its
// start-up order. CShellSteps opens the library, attaches the test, opens a
// test file and offers the new test through the application and the main
// window and switches the outlook bar's folder there, and runs the receiver
// setup wizard without a parent window. Tests install recording fakes.
//
// User-interface thread only.

#include "platform/String.h"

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
    // Opens the test file as the window's Open opens a file the user chose;
    // true when it became the current test (a failure has been reported).
    virtual bool bOpenTestFile(CMainAppApp& app, const CString& path) = 0;
    // Offers a new test from a test setup; true when one was made.
    virtual bool bNewTestFromSetup(CMainAppApp& app, bool bAskToSave) = 0;
    // Switches the outlook bar to a folder.
    virtual void SelectOutlookFolder(CMainAppApp& app, int nFolder) = 0;
};

class CShellSteps : public IShellSteps
{
public:
    void OpenResourceDatabase(CMainAppApp& app) override;
    bool bRunSetupWizard(CMainAppApp& app) override;
    void AttachSession(CMainAppApp& app, CSession* pSession) override;
    bool bOpenTestFile(CMainAppApp& app, const CString& path) override;
    bool bNewTestFromSetup(CMainAppApp& app, bool bAskToSave) override;
    void SelectOutlookFolder(CMainAppApp& app, int nFolder) override;
};
