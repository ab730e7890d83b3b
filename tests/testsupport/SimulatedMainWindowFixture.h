#pragma once
// The start of the tests that drive the main window over the simulated
// receiver: an in-process asset server (with the simulator settings given)
// holding the simulator asset "Rx", the program started with the start-up
// steps Steps and the server as the one every connection reaches. The
// default steps leave out the library and the setup window (the tests give
// the attached test new folders behind the tree pair's back). Derived
// fixtures build the test's folders after SetUp; TearDown ends the program
// and removes the server source, so a derived fixture gives back what it
// holds of the server before calling it. Header-only; main thread only.

#include "devices/AssetServerConnection.h"
#include "mainapp/MainAppApp.h"
#include "mainapp/MainFrame.h"
#include "mainapp/ShellSteps.h"
#include "ordovan/Session.h"
#include "testsupport/AssetServerSetup.h"
#include "testsupport/EndMainProgram.h"
#include "testsupport/QuietShellSteps.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

// The program's start-up steps without the library and the setup window.
class NoLibraryShellSteps : public QuietShellSteps
{
public:
    void OpenResourceDatabase(CMainAppApp&) override {}
    void AttachSession(CMainAppApp& app, CSession* pSession) override
    {
        app.pGetMainFrame()->SetSetupView(nullptr);
        CShellSteps::AttachSession(app, pSession);
    }
};

template <class Steps = NoLibraryShellSteps>
class SimulatedMainWindowFixture : public ::testing::Test
{
protected:
    explicit SimulatedMainWindowFixture(
        const std::string& simulatorIni = SimulatorInstallation::QUICK_INI)
        : m_setup(simulatorIni)
    {
    }

    void SetUp() override
    {
        ASSERT_EQ(m_setup.server->AMAddNewAsset(AssetServerSetup::SimulatorAsset("Rx")), AS_S_OK);
        IKorbelServer* server = m_setup.server.get();
        CAssetServerConnection::SetServerSource(
            [server](const CString&)
            { return std::shared_ptr<IKorbelServer>(std::shared_ptr<void>(), server); });
        m_app.emplace(&m_steps);
        ASSERT_TRUE(m_app->InitInstance());
    }
    void TearDown() override { EndMainProgram(m_app); }

    CSession& Test() { return *m_app->m_pSession; }
    CMainFrame& Frame() { return *m_app->pGetMainFrame(); }

    AssetServerSetup m_setup;
    Steps m_steps;
    std::optional<CMainAppApp> m_app;
};
