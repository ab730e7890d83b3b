/*
 * Carries out start-up steps by forwarding each one to the application or its main frame. A step
 * that needs the frame does nothing, or returns false, while the application has none.
 */
#include "mainapp/ShellSteps.h"

#include "mainapp/MainAppApp.h"
#include "mainapp/MainFrame.h"
#include "mainapp/TestFileCommands.h"
#include "vistal/ui/setup/SetupWizard.h"

void CShellSteps::OpenResourceDatabase(CMainAppApp& app)
{
    app.OpenResourceDatabase();
}

bool CShellSteps::bRunSetupWizard(CMainAppApp&)
{
    // The wizard's result is not used: it ran, whatever the user chose.
    CSetupWizard wizard(nullptr);
    // The wizard runs modally, so this returns only after it closes.
    wizard.exec();
    return true;
}

void CShellSteps::AttachSession(CMainAppApp& app, CSession* pSession)
{
    if (CMainFrame* frame = app.pGetMainFrame())
        frame->AttachSession(pSession);
}

void CShellSteps::SelectOutlookFolder(CMainAppApp& app, int nFolder)
{
    if (CMainFrame* frame = app.pGetMainFrame())
        frame->SelectOutlookFolder(nFolder);
}

bool CShellSteps::bOpenTestFile(CMainAppApp& app, const CString& path)
{
    CMainFrame* frame = app.pGetMainFrame();
    // A missing frame or missing file commands short-circuits to false before anything is
    // dereferenced.
    CTestFileCommands* files = frame ? frame->pGetFileCommands() : nullptr;
    return files && files->bOpenTestFile(path);
}

bool CShellSteps::bNewTestFromSetup(CMainAppApp& app, bool bAskToSave)
{
    CMainFrame* frame = app.pGetMainFrame();
    return frame && frame->NewTestFromSetup(bAskToSave);
}
