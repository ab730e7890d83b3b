/*
 * Stands in for the start-up steps of other parts. Each override appends one line to m_log, so a
 * test can compare the whole order of calls with an expected list. Each override also answers with
 * its m_b flag, and all of these default to false. When the two hooks are set, they run right
 * after their log line with the application as it stands at that step, so a test can check or
 * change its state during start-up.
 */
#pragma once
// Start-up steps of other parts that record their calls, in order, with
// what the application holds at each, and answer as the test sets.

#include "mainapp/MainAppApp.h"
#include "mainapp/ShellSteps.h"
#include "ordovan/Session.h"

#include <functional>
#include <string>
#include <vector>

class RecordingSteps : public IShellSteps
{
public:
    void OpenResourceDatabase(CMainAppApp& app) override
    {
        m_log.push_back("library");
        if (m_atLibrary)
            m_atLibrary(app);
    }
    bool bRunSetupWizard(CMainAppApp&) override
    {
        m_log.push_back("wizard");
        return m_bWizardRuns;
    }
    void AttachSession(CMainAppApp&, CSession* pSession) override
    {
        m_log.push_back("attach " +
                        (pSession ? pSession->sGetTestName().str() : std::string("none")));
    }
    bool bOpenTestFile(CMainAppApp&, const CString& path) override
    {
        m_log.push_back("open " + path.str());
        return m_bFileOpens;
    }
    bool bNewTestFromSetup(CMainAppApp& app, bool bAskToSave) override
    {
        m_log.push_back(bAskToSave ? "new test asking" : "new test not asking");
        if (m_atNewTest)
            m_atNewTest(app);
        return m_bSetupChosen;
    }
    void SelectOutlookFolder(CMainAppApp&, int nFolder) override
    {
        m_log.push_back("outlook " + std::to_string(nFolder));
    }

    std::vector<std::string> m_log;
    bool m_bWizardRuns = false;
    bool m_bSetupChosen = false;
    bool m_bFileOpens = false;
    std::function<void(CMainAppApp&)> m_atLibrary;
    std::function<void(CMainAppApp&)> m_atNewTest;
};
